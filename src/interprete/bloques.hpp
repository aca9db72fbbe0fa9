// Execution of the ten block kinds, and stores into variables and elements.
#pragma once

#include <cstddef>
#include <vector>

#include "expr/analizador.hpp"
#include "interprete/estado.hpp"

namespace tolvani {

struct CuerpoListo;
// The body of function `funcion` resolved for this run (the first call
// resolves it; later ones find it by index); none when the trees of its
// expressions do not fit in the run's memory budget.
const CuerpoListo* cuerpo_listo(Interprete& it, std::size_t funcion);
// Executes a body's blocks in order, stopping at the first failure.
ResultadoEjecucion<Hecho> ejecutar_cuerpo(Interprete& it, const CuerpoListo& cuerpo);

// Stores `valor` into the target (a plain name or name[index]) of the running
// frame; gives the value as stored, converted to the target's type.
ResultadoEjecucion<Valor> asignar_destino(Interprete& it, const Expresion& destino, const Valor& valor);

}  // namespace tolvani
