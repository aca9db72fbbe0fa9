// Standalone SVG image of one laid-out function, always in the light
// rendering whatever the editor's theme.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "diagrama/diagrama.hpp"
#include "modelo/cota.hpp"

namespace tolvani {

// The largest image the protocol server writes; a larger one is refused, as
// a program file past its own bound is.
inline constexpr std::size_t MAX_BYTES_SVG = std::size_t{64} << 20;
// Fewest bytes one block adds to the document (its box and caption lines
// alone take more): a function with more blocks than a bound allows cannot
// fit it, and is refused before it is laid out.
inline constexpr std::size_t MIN_BYTES_SVG_POR_BLOQUE = 160;

// The document as UTF-8 text, one element per line.
std::string diagrama_a_svg(const DiagramaFuncion& d, std::string_view titulo);
// Same, written only while it takes at most `maximo` bytes (nothing once it
// would pass them), looking at `cota`'s clock as it goes.
std::optional<std::string> diagrama_a_svg(const DiagramaFuncion& d, std::string_view titulo, std::size_t maximo,
                                          Cota& cota);

// "&" → "&amp;", "<" → "&lt;", ">" → "&gt;", '"' → "&quot;"; apostrophes stay.
std::string escapar_xml(std::string_view texto);

// What XML cannot carry: control characters (U+0000–U+001F, U+007F–U+009F)
// and U+FFFE/U+FFFF are left out; bytes that are not UTF-8 become U+FFFD.
std::string limpiar_para_xml(std::string_view texto);

// Number forms of the document.
std::string numero_svg(float v);        // shortest round trip, no exponent: 125, 124.5, 7.7
std::string numero_svg_punto(float v);  // one decimal, ties to even: 125.0
std::string numero_svg_entero(float v); // nearest whole, ties to even: 284.5 → 284

}  // namespace tolvani
