// Stopping the assistant's turn (Esc while it is busy).
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

// Tells the turn thread to stop; does not wait for it.
void detener_agente(Aplicacion& app);

}  // namespace tolvani
