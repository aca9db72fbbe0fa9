#include "texto/lista.hpp"

#include "texto/texto.hpp"

namespace tolvani {

std::vector<std::string> dividir_lista(std::string_view texto) {
    std::vector<std::string> piezas;
    std::string actual;
    long profundidad = 0;
    char32_t comilla = 0;
    for (std::size_t i = 0; i < texto.size();) {
        std::size_t antes = i;
        char32_t c = siguiente_escalar(texto, i);
        std::string_view bytes = texto.substr(antes, i - antes);
        if (comilla != 0) {
            if (c == comilla) comilla = 0;
        } else if (c == '"' || c == '\'') {
            comilla = c;
        } else if (c == '(' || c == '[') {
            ++profundidad;
        } else if (c == ')' || c == ']') {
            --profundidad;
        } else if (c == ',' && profundidad == 0) {
            piezas.push_back(std::move(actual));
            actual.clear();
            continue;
        }
        actual += bytes;
    }
    piezas.push_back(std::move(actual));
    return piezas;
}

bool es_identificador(std::string_view texto) {
    if (texto.empty()) return false;
    std::size_t i = 0;
    if (!es_inicio_identificador(siguiente_escalar(texto, i))) return false;
    while (i < texto.size())
        if (!es_resto_identificador(siguiente_escalar(texto, i))) return false;
    return true;
}

}  // namespace tolvani
