// Execution of the ten block kinds, and stores into variables and elements.
#pragma once

#include <vector>

#include "expr/analizador.hpp"
#include "interprete/estado.hpp"

namespace tolvani {

ResultadoEjecucion<Hecho> ejecutar_bloque(Interprete& it, const Bloque& b);
// Executes the blocks in order, stopping at the first failure.
ResultadoEjecucion<Hecho> ejecutar_bloques(Interprete& it, const std::vector<Bloque>& bloques);

// Stores `valor` into the target (a plain name or name[index]) of the running
// frame; gives the value as stored, converted to the target's type.
ResultadoEjecucion<Valor> asignar_destino(Interprete& it, const Expresion& destino, const Valor& valor);

}  // namespace tolvani
