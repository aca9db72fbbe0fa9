// The transient notice shown at the bottom of the window.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/puertos.hpp"

namespace tolvani {

enum class TipoAviso : std::uint8_t { Info = 0, Error = 1 };

struct Aviso {
    std::string texto;
    TipoAviso tipo = TipoAviso::Info;
    Instante desde{};
};

// A notice shows for this long after `desde`; at exactly this age it still shows.
inline constexpr std::chrono::milliseconds DURACION_AVISO{3200};
// While a notice shows, a frame is asked for at least this often.
inline constexpr std::chrono::milliseconds REPINTADO_AVISO{300};

inline bool aviso_vencido(const Aviso& a, Instante ahora) { return ahora - a.desde > DURACION_AVISO; }

}  // namespace tolvani
