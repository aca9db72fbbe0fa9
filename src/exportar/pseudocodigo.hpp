// The whole program as Spanish structured pseudocode (Algoritmo ... FinAlgoritmo).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "modelo/tipos.hpp"

namespace tolvani {

// Texts of the blocks are written exactly as stored; the result ends with a
// line feed and every function is followed by one empty line.
std::string pseudocodigo_programa(const Programa& p);

// Appends the lines of `bloques` at `nivel` (four blanks per level).
void pseudocodigo_bloques(const std::vector<Bloque>& bloques, std::size_t nivel,
                          std::vector<std::string>& lineas);

}  // namespace tolvani
