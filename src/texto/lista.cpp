/*
 * Splits comma lists and checks names, decoding the text as UTF-8 scalars so a multi-byte
 * character is never cut.
 */
#include "texto/lista.hpp"

#include "texto/texto.hpp"

namespace tolvani {

std::vector<std::string> dividir_lista(std::string_view texto) {
    std::vector<std::string> piezas;
    para_cada_pieza(texto, [&](std::string_view pieza) { piezas.emplace_back(pieza); });
    return piezas;
}

std::size_t fin_de_pieza(std::string_view texto, std::size_t desde) {
    // A piece ends only outside quotes and brackets, so each starts there.
    long profundidad = 0;
    char32_t comilla = 0;
    // An unmatched closing bracket leaves the depth below zero, and commas after it then stay
    // inside the piece.
    for (std::size_t i = desde; i < texto.size();) {
        const std::size_t antes = i;
        const char32_t c = siguiente_escalar(texto, i);
        if (comilla != 0) {
            if (c == comilla) comilla = 0;
        } else if (c == '"' || c == '\'') {
            comilla = c;
        } else if (c == '(' || c == '[') {
            ++profundidad;
        } else if (c == ')' || c == ']') {
            --profundidad;
        } else if (c == ',' && profundidad == 0) {
            // Returns the comma's own byte, so the caller resumes one past it; for "f(a,b),c" from
            // 0 this is 6.
            return antes;
        }
    }
    return texto.size();
}

bool es_identificador(std::string_view texto) {
    if (texto.empty()) return false;
    std::size_t i = 0;
    // The first scalar must be able to begin a name and each later one to continue it; an invalid
    // byte reads as U+FFFD.
    if (!es_inicio_identificador(siguiente_escalar(texto, i))) return false;
    while (i < texto.size())
        if (!es_resto_identificador(siguiente_escalar(texto, i))) return false;
    return true;
}

}  // namespace tolvani
