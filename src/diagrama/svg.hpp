// Standalone SVG image of one laid-out function, always in the light
// rendering whatever the editor's theme.
#pragma once

#include <string>
#include <string_view>

#include "diagrama/diagrama.hpp"

namespace tolvani {

// The document as UTF-8 text, one element per line.
std::string diagrama_a_svg(const DiagramaFuncion& d, std::string_view titulo);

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
