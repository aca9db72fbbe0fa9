// How tolvani_abrir hands the editor the very file it checked: open on this
// descriptor, named by this environment variable, so that the editor reads
// it instead of resolving the path again (a folder swapped for a link in
// between would lead elsewhere). The path still comes as the argument.
#pragma once

namespace tolvani {

inline constexpr const char* VARIABLE_ARCHIVO_HEREDADO = "TOLVANI_ARCHIVO_FD";
inline constexpr int FD_ARCHIVO_HEREDADO = 3;

}  // namespace tolvani
