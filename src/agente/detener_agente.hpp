// Stopping the assistant's turn (Esc while it is busy).
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

// Stops a running turn at once: the thread is told to stop and its output
// is discarded; a notice goes to the transcript and the last message back
// into an empty box. Does not wait for the thread.
void detener_agente(Aplicacion& app);

// What every way out of a turn resets (its end, a stop, a new
// conversation): the thread is told to stop and nothing more of it is read.
void terminar_turno(EstadoAgente& ea);

}  // namespace tolvani
