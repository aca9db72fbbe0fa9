// The look a drawing is made in, passed as a value to whatever picks
// colours: the windowless core (the SVG image, the command line, the
// protocol tools) draws in the light look; the editor passes its setting.
#pragma once

#include <cstdint>

namespace tolvani {

enum class Tema : std::uint8_t { Claro, Oscuro };

constexpr Tema tema_de(bool oscuro) { return oscuro ? Tema::Oscuro : Tema::Claro; }

}  // namespace tolvani
