// The paused program's values written into an expression's text, for the
// canvas ("x > 3" shown as "5 > 3"). Pure text work: nothing is evaluated.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interprete/estado.hpp"

namespace tolvani {

struct ValorAnotado {
    // Replaces the variable's name ("?" for a variable without a value).
    std::string texto;
    // One text per array element, absent for an unset element; empty for a
    // variable that is not an array. Shared with the pause's snapshot, so
    // building a table never copies an array.
    TextosElementos elementos;
};

// Keyed by the lower-cased variable name.
using TablaValores = std::unordered_map<std::string, ValorAnotado>;

// The table of one frame of a pause: keyed by the lower-cased name, "?" for
// a variable without a value, the element texts of arrays as they are.
TablaValores tabla_de_valores(const std::vector<VariableVista>& variables);

// Names are matched without regard to case; quoted text is never touched;
// an array is shown only element by element ("v[i]" becomes the element's
// text when the index reads as a number within the array). Never fails.
std::string anotar_valores(std::string_view expresion, const TablaValores& tabla);

}  // namespace tolvani
