// Whole-file reading of program files, shared by the command line, the
// protocol tools and the editor's open, drop and import.
#pragma once

#include <filesystem>
#include <string>

namespace tolvani {

// Reads the whole file as UTF-8 text. On failure returns false and puts the
// system's description of the failure (or "El archivo no es texto UTF-8
// válido") in `error`. Only regular files are read unless `cualquier_archivo`
// is set: a FIFO opened by the editor would otherwise freeze the interface.
// The command line sets it, so `tolvani --validar /dev/stdin` still works.
bool leer_texto_utf8(const std::filesystem::path& ruta, std::string& texto, std::string& error,
                     bool cualquier_archivo = false);

}  // namespace tolvani
