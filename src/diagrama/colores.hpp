// Block captions, the caption cut, the colour groups and their colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "diagrama/tema.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// One-line caption of a block from its own fields (never its children);
// empty when the kind's main field is empty. Longer than `tope` bytes: only
// its beginning, up to one byte past `tope` (agregar_hasta), for a caller
// that shows no more.
std::string texto_bloque(const Bloque& b, std::size_t tope = SIZE_MAX);

// Longest caption kept whole, in Unicode scalar values.
inline constexpr std::size_t MAX_TEXTO_CAJA = 46;
// More than 46 scalars: the first 45 followed by "…".
std::string recortar_texto(std::string texto);

// Opaque RGBA colour.
struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color&) const = default;
};

// Colour groups 0..6: a block kind's is in its row of TIPOS_BLOQUE; group 5
// belongs to the function's start and end terminals.
inline constexpr std::uint8_t GRUPO_TERMINAL = 5;

std::uint8_t grupo_color(IndiceTipo t);

// The group's colour in look `tema`; only the terminals' group differs.
Color color_bloque(std::uint8_t grupo, Tema tema);

// Fill tinted toward look `tema`'s background by `intensidad` (0..1).
Color color_relleno(std::uint8_t grupo, float intensidad, Tema tema);

// "#rrggbb", lower-case.
std::string color_hex(Color c);

}  // namespace tolvani
