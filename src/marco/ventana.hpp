// The editor window: opens it, runs the editor in it until it is closed.
#pragma once

#include <filesystem>
#include <optional>

namespace tolvani {

// Opens the editor window with `archivo_inicial` (a program file to open,
// if any) and runs it on this thread until the window is closed. Returns
// the process exit code: 0 when the window was closed, 1 when it could not
// be opened (then "Error: …" has been written to standard error).
int ejecutar_ventana(std::optional<std::filesystem::path> archivo_inicial);

// The window's fixed options.
inline constexpr const char* TITULO_INICIAL = "Tolvani — CORVANEL-TEC S.A. de C.V.";
inline constexpr int ANCHO_INICIAL = 1440;
inline constexpr int ALTO_INICIAL = 900;
inline constexpr int ANCHO_MINIMO = 1100;
inline constexpr int ALTO_MINIMO = 700;

}  // namespace tolvani
