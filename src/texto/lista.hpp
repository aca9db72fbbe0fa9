// Two small text services of the expression language used on names and lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvani {

// Splits at commas outside quotes and brackets. Pieces are not trimmed; the
// result is never empty (an empty text gives one empty piece).
std::vector<std::string> dividir_lista(std::string_view texto);
// Where the piece of dividir_lista that starts at byte `desde` ends: the
// comma after it, or the text's size. For reading the pieces one by one.
std::size_t fin_de_pieza(std::string_view texto, std::size_t desde);

// A valid variable, parameter or function name (words of the language included).
bool es_identificador(std::string_view texto);

}  // namespace tolvani
