#include "agente/turno.hpp"

namespace tolvani {

void enviar_mensaje_agente(Aplicacion&, const std::string&) {}
void aplicar_eventos_agente(Aplicacion&) {}

}  // namespace tolvani
