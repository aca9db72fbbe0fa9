// The canvas's dot grid as one repeating texture instead of a circle per dot:
// a tile one grid step wide with one dot at its centre, stretched over the
// canvas area. Built here without a window; the window layer uploads it.
#pragma once

#include <cstdint>
#include <vector>

#include "lienzo/pintor.hpp"
#include "lienzo/vista.hpp"

namespace tolvani {

// The tile's side in texels for a grid step (about one texel per pixel).
int lado_tile_reticula(float paso);
// RGBA texels, white with the dot's coverage as alpha, so that the quad's
// colour gives each theme its dots. The dot has the radius of a grid dot on
// screen for the step `paso`, with the same soft one-pixel edge.
std::vector<std::uint8_t> tile_reticula(int lado, float paso);

// The same tile made opaque: the dots of colour `puntos` (premultiplied, as
// the painter's colours are) laid on the canvas's opaque `fondo` as the
// blending of the coverage tile over it would give, so that one quad paints
// the canvas's background and its grid.
std::vector<std::uint8_t> tile_reticula_sobre(int lado, float paso, ColorP fondo, ColorP puntos);

// Where the textured quad goes and its texture coordinates: the tile's
// centre falls on every dot of `r` over `area`.
struct CuadroReticula {
    RectP pantalla;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};
CuadroReticula cuadro_reticula(const RectP& area, const Reticula& r);

}  // namespace tolvani
