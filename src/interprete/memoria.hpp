// The memory budget of one run: the bytes that its arrays and texts hold.
// Linux overcommits, so a program that asks for too much is not refused by
// the allocator: it is stopped here, with "Memoria insuficiente para
// continuar la ejecución" on the block that asked, long before the machine
// runs short.
#pragma once

#include <cstddef>

#include "expr/valor.hpp"
#include "interprete/estado.hpp"

namespace tolvani {

inline constexpr std::size_t PRESUPUESTO_MEMORIA_EJECUCION = std::size_t{1} << 30;  // 1 GiB

// What one array element holds: its value, and its text slot in the pause
// views.
inline constexpr std::size_t BYTES_POR_ELEMENTO = sizeof(Elemento) + sizeof(TextosElementos::Texto);

// What a run holds for each block of a function it enters (the block
// resolved, its pause point and their lookups), charged before the function
// is first prepared: a body of a million comments takes some 200 MB.
inline constexpr std::size_t BYTES_PREPARACION_POR_BLOQUE = 256;

// Trace lines a controller keeps at most (the session's MAX_TRAZA): the run
// counts the last ones it sent as held.
inline constexpr std::size_t TRAZAS_RETENIDAS = 5000;

// The budget that runs started from now on use (PRESUPUESTO_MEMORIA_EJECUCION
// unless changed); tests and benchmarks set a smaller one.
std::size_t presupuesto_memoria();
void fijar_presupuesto_memoria(std::size_t bytes);

// How far past the run's bound a step may take the process before the run
// ends at its next check. No allocation is refused as it is made (the
// ceiling, TechoMemoria, only notes it): each large block and each copy of a
// text a step makes is charged before it is made, so what passes the bound
// is only what escapes those charges between two checks. 8 MiB of a GiB.
inline std::size_t margen_techo() { return presupuesto_memoria() / 128; }

}  // namespace tolvani
