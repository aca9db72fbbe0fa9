// The "--mcp" mode: one JSON-RPC message per line on stdin, replies on stdout.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace tolvani {

// Project root: TOLVANI_RAIZ when set and not empty, else the working
// directory, else "."; made canonical when possible.
std::filesystem::path raiz_del_proyecto();

// Serves until input ends, cannot be read (not UTF-8 included) or a reply
// cannot be written; always returns 0.
int ejecutar_servidor_mcp(std::istream& entrada, std::ostream& salida, std::ostream& errores);

}  // namespace tolvani
