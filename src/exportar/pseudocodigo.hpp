// The whole program as Spanish structured pseudocode (Algoritmo ... FinAlgoritmo).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "modelo/cota.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// Texts of the blocks are written exactly as stored; the result ends with a
// line feed and every function is followed by one empty line.
std::string pseudocodigo_programa(const Programa& p);
// Same within `cota` (the lines and the text are charged to it), and
// writing stops once the text passes `maximo` bytes: a longer program gives
// somewhat more than `maximo` bytes, for the caller to cut.
std::string pseudocodigo_programa(const Programa& p, std::size_t maximo, Cota& cota);

// Appends the lines of `bloques` at `nivel` (four blanks per level).
void pseudocodigo_bloques(const std::vector<Bloque>& bloques, std::size_t nivel,
                          std::vector<std::string>& lineas);

}  // namespace tolvani
