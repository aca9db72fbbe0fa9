// The program document as the editor reads and writes it (files and backup).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/puertos.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// The program of a document text, or nothing with the reader's message in `error`.
std::optional<Programa> documento_a_programa(std::string_view texto, std::string& error);
// The program of the file at `ruta`, read whole as UTF-8 text: the one road
// of open, drop and import, so all three say the same on a failure (the
// system's text, the UTF-8 text or the reader's message, in `error`).
std::optional<Programa> leer_documento(const std::filesystem::path& ruta, std::string& error);
// The start file handed over already open (by the protocol server's
// tolvani_abrir, descriptor `fd`): the first leer_documento of `ruta` reads
// that descriptor, not whatever the path leads to by then, and closes it.
void heredar_archivo_inicial(const std::filesystem::path& ruta, int fd);
// The one filter of the dialogs that choose program files.
inline const FiltroArchivo FILTRO_TOLVANI{"Tolvani", "tolvani"};
// The document text of a program (pretty JSON, two-space indentation).
std::string programa_a_documento(const Programa& p);

}  // namespace tolvani
