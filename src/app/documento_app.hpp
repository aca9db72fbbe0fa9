// The program document as the editor reads and writes it (files and backup).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/avisos_archivo.hpp"
#include "app/puertos.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// The program of a document text, or nothing with the reader's message in `error`.
std::optional<Programa> documento_a_programa(std::string_view texto, std::string& error);
// The program of the file at `ruta`, read whole as UTF-8 text: the one road
// of open, drop and import, so all three say the same on a failure. `motivo`
// gets the reason in the student's words, ready to follow the file's name
// ("el archivo no existe", "no es un programa de Tolvani (línea 1, columna 1)").
std::optional<Programa> leer_documento(const std::filesystem::path& ruta, std::string& motivo);
// The start file handed over already open (by the protocol server's
// tolvani_abrir, descriptor `fd`): the first leer_documento of `ruta` reads
// that descriptor, not whatever the path leads to by then, and closes it.
void heredar_archivo_inicial(const std::filesystem::path& ruta, int fd);
// The one filter of the dialogs that choose program files.
inline const FiltroArchivo FILTRO_TOLVANI{"Tolvani", "tolvani"};
// The document text of a program (pretty JSON, two-space indentation).
std::string programa_a_documento(const Programa& p);
// The same when it is within the bound its readers accept (MAX_BYTES_PROGRAMA),
// else nothing: a larger document is not written past the bound.
std::optional<std::string> documento_acotado(const Programa& p);
// Writes `texto` as the whole file at `ruta` (temporary file, then rename);
// nothing on success, else the reason in the student's words.
std::optional<std::string> escribir_texto_archivo(const std::filesystem::path& ruta, std::string_view texto,
                                                  OperacionArchivo op, bool privado = false);
// Same for a program document (save, backup), which is refused before
// anything is touched when it is over the size bound its readers accept.
std::optional<std::string> escribir_documento(const std::filesystem::path& ruta, std::string_view texto,
                                              bool privado = false);

}  // namespace tolvani
