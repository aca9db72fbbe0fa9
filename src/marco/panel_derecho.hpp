// The right panel (its tabs) and the console below it, which the canvas
// also shows floating in the wide view.
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

void marco_panel_derecho(Aplicacion& app);
void panel_consola(Aplicacion& app);

}  // namespace tolvani
