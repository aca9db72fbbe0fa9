#include "app/detener_agente.hpp"

namespace tolvani {

// Only the cancel flag for now: the turn thread reads it between requests.
void detener_agente(Aplicacion& app) { app.estado_agente.cancelar->store(true); }

}  // namespace tolvani
