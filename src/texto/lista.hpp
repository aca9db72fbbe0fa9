// Two small text services of the expression language used on names and lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvani {

// Splits at commas outside quotes and brackets. Pieces are not trimmed; the
// result is never empty (an empty text gives one empty piece).
std::vector<std::string> dividir_lista(std::string_view texto);

// A valid variable, parameter or function name (words of the language included).
bool es_identificador(std::string_view texto);

}  // namespace tolvani
