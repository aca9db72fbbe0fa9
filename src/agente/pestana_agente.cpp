#include "agente/pestana_agente.hpp"

namespace tolvani {

void pestana_agente(Aplicacion&) {}

}  // namespace tolvani
