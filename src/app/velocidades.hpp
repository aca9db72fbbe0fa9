// The run speeds offered by the toolbar; automatic stepping waits the row's
// milliseconds between two steps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tolvani {

struct Velocidad {
    std::string_view nombre;
    std::uint64_t ms_por_paso;  // 0: no pause between steps
};

inline constexpr std::array<Velocidad, 5> VELOCIDADES = {{
    {"Lento", 1100},
    {"Normal", 550},
    {"Rápido", 180},
    {"Turbo", 40},
    {"Instantáneo", 0},
}};

// The stored index as a row of VELOCIDADES: anything above the last row
// counts as the last one.
constexpr std::size_t indice_velocidad(std::uint64_t guardado) {
    return guardado >= VELOCIDADES.size() ? VELOCIDADES.size() - 1 : static_cast<std::size_t>(guardado);
}

}  // namespace tolvani
