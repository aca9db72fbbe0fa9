// The assistant's tab of the right panel.
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

// The body of the Agente tab: transcript, message box, model and key.
void pestana_agente(Aplicacion& app);

}  // namespace tolvani
