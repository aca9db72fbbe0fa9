// The kinds a test program lacks, checked against the table of kinds: a
// program meant to hold every kind keeps doing so when a kind is added.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "modelo/arbol.hpp"
#include "modelo/tipos.hpp"

namespace tolvani::prueba {

// The document words of the kinds with no block in `p`, in the table's order.
inline std::vector<std::string_view> tipos_ausentes(const Programa& p) {
    std::array<bool, NUM_TIPOS> hay{};
    for (const Funcion& f : p.functions) recorrer_bloques(f.body, [&](const Bloque& b) { hay[b.tipo.index()] = true; });
    std::vector<std::string_view> r;
    for (const FilaTipo& fila : TIPOS_BLOQUE)
        if (!hay[static_cast<std::size_t>(fila.tipo)]) r.push_back(fila.etiqueta);
    return r;
}

}  // namespace tolvani::prueba
