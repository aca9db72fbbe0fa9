// The right panel (its tabs) and the console below it, which the canvas
// also shows floating in the wide view.
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

// The card with the tab bar and the current tab's body, then the console,
// in the space left in the current window.
void marco_panel_derecho(Aplicacion& app);
// The console in the space left in the current window: its whole width and
// height, or 46 points high while minimised.
void panel_consola(Aplicacion& app);

}  // namespace tolvani
