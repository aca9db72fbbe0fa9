// The notices of the editor's file actions: in Spanish, naming the file and
// saying what to do about it. The command line and the protocol server keep
// their own texts; these are only for the student at the window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tolvani {

enum class OperacionArchivo : std::uint8_t { Abrir, Guardar, Exportar, Importar };

// Why a file action failed, as the end of a sentence ("el archivo no
// existe"), for the system error `codigo` met while doing `op`. A code with
// no text of ours keeps the system's own description and its number.
std::string motivo_error_sistema(int codigo, OperacionArchivo op);

// "No se pudo {abrir|guardar|exportar|importar} "{file name}": {motivo}".
std::string aviso_fallo_archivo(OperacionArchivo op, const std::filesystem::path& ruta, std::string_view motivo);

// The reason given when a program file holds something else: the reader's
// message turned into "no es un programa de Tolvani (línea L, columna C)",
// the position kept when the reader gave one.
std::string motivo_no_es_programa(std::string_view mensaje_lector);

// The reason for a document over the size bound that every reader accepts.
std::string motivo_demasiado_grande();

}  // namespace tolvani
