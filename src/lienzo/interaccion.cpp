#include "lienzo/interaccion.hpp"

namespace tolvani {

// Places the canvas frame keeps for pointer editing, the run overlays, the
// header and the input box; until they are built the painter gets no hovered
// block, no active «+», no findings and no overlays.

void cabecera_lienzo(Aplicacion&) {}

void edicion_puntero_inicio(Aplicacion&, MarcoLienzo&) {}

void edicion_puntero_fin(Aplicacion&, MarcoLienzo&) {}

void caja_entrada(Aplicacion&, MarcoLienzo&) {}

}  // namespace tolvani
