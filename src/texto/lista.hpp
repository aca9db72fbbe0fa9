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
// f(piece) for each piece of dividir_lista in order, with no list made: a
// list of millions is never copied whole.
template <class F> void para_cada_pieza(std::string_view texto, F&& f) {
    for (std::size_t desde = 0;;) {
        const std::size_t hasta = fin_de_pieza(texto, desde);
        f(texto.substr(desde, hasta - desde));
        if (hasta == texto.size()) return;
        desde = hasta + 1;
    }
}

// A valid variable, parameter or function name (words of the language included).
bool es_identificador(std::string_view texto);

}  // namespace tolvani
