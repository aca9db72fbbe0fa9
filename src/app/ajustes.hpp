// The user's persisted choices ("ajustes.json") and the configuration folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvani {

// Fields in the key order of the file. The member defaults are those of a
// file that cannot be used at all.
struct Ajustes {
    std::string modelo;
    std::vector<std::string> recientes;  // newest first
    std::uint64_t velocidad = 1;         // index into the speed table; may exceed it
    bool fijo_izq = true;
    bool fijo_der = true;
    bool depurar = true;
    bool consola_min = false;
    bool oscuro = false;
    bool operator==(const Ajustes&) const = default;
};

inline constexpr std::size_t MAX_RECIENTES = 8;

// $XDG_CONFIG_HOME/tolvani, else $HOME/.config/tolvani (HOME, else the
// password database). Worked out on every call; creates nothing. Absent only
// when no home folder can be found (then nothing is stored).
std::optional<std::filesystem::path> carpeta_ajustes();

// Creates the configuration folder (mode 0700) with any missing parents.
// Returns the folder, or nothing when it cannot be made.
std::optional<std::filesystem::path> crear_carpeta_ajustes();
// Same, giving the errno value of the failure in `codigo`.
std::optional<std::filesystem::path> crear_carpeta_ajustes(int& codigo);

// The settings from a file's text; nothing when the text is unusable.
std::optional<Ajustes> ajustes_de_texto(std::string_view texto);
// The file's text: pretty JSON, the eight keys in order, no final line break.
std::string ajustes_a_texto(const Ajustes& a);

// Reads "ajustes.json"; any failure gives the defaults. Never fails.
Ajustes leer_ajustes();
// Writes "ajustes.json" (whole, atomically); failures are ignored.
void guardar_ajustes(const Ajustes& a);
// Moves or puts the path at the front of the recent files (at most 8), then saves.
void agregar_reciente(Ajustes& a, const std::string& ruta);

}  // namespace tolvani
