// Block builders shared by the interpreter's benchmarks (ids "k0000001"...).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "modelo/tipos.hpp"

namespace tolvani::bench {

// Wraps a block kind in a Bloque with a fresh id. The static counter is shared by every call in
// the process, so each block gets the next number. The first id is "k0000001", because "%07d" pads
// the number to seven digits.
inline Bloque hacer(TipoBloque t) {
    static int siguiente_id = 0;  // unique across the process's programs
    Bloque b;
    char id[16];
    std::snprintf(id, sizeof id, "k%07d", ++siguiente_id);
    b.id = id;
    b.tipo = std::move(t);
    return b;
}
// An empty size leaves the flag false and stores "10" as the size. Any other size sets the flag
// and is kept as given.
inline Bloque declarar(std::string n, TipoDato t = TipoDato::Integer, std::string tam = "") {
    return hacer(bloque::Declarar{std::move(n), t, !tam.empty(), tam.empty() ? "10" : tam});
}
inline Bloque asignar(std::string d, std::string e) { return hacer(bloque::Asignar{std::move(d), std::move(e)}); }
inline Bloque mientras(std::string c, std::vector<Bloque> b) {
    return hacer(bloque::Mientras{std::move(c), std::move(b)});
}

}  // namespace tolvani::bench
