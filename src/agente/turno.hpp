// One assistant turn: the send step, the turn thread, and the intake of its
// events on the interface thread.
#pragma once

#include <string>

#include "app/aplicacion.hpp"

namespace tolvani {

// Sends the user's message (a turn thread starts); nothing happens while a
// turn runs or when the trimmed text is empty; with no key the key form opens.
void enviar_mensaje_agente(Aplicacion& app, const std::string& texto);

// Once per frame: takes the running turn's events; tool calls run here.
void aplicar_eventos_agente(Aplicacion& app);

}  // namespace tolvani
