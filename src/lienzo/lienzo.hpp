// The canvas: the diagram of the visible function, in the centre of the window.
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

// Draws the floating console inside the area the canvas gives it. The frame
// passes the console panel in, so the canvas needs nothing above it.
using DibujoConsola = void (*)(Aplicacion&);

// The centre panel: the card, the canvas header and the canvas itself.
void panel_central(Aplicacion& app, DibujoConsola consola_flotante);

}  // namespace tolvani
