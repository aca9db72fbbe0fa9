// The paused program's values written into an expression's text, for the
// canvas ("x > 3" shown as "5 > 3"). Pure text work: nothing is evaluated.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvani {

struct ValorAnotado {
    // Replaces the variable's name ("?" for a variable without a value).
    std::string texto;
    // One text per array element, absent for an unset element; empty for a
    // variable that is not an array.
    std::vector<std::optional<std::string>> elementos;
};

// Keyed by the lower-cased variable name.
using TablaValores = std::unordered_map<std::string, ValorAnotado>;

// Names are matched without regard to case; quoted text is never touched;
// an array is shown only element by element ("v[i]" becomes the element's
// text when the index reads as a number within the array). Never fails.
std::string anotar_valores(std::string_view expresion, const TablaValores& tabla);

}  // namespace tolvani
