#include "lienzo/interaccion.hpp"

namespace tolvani {

// Places the canvas frame keeps for the run overlays, the header and the
// input box; until they are built the painter gets no findings and no
// overlays. Pointer editing is in lienzo/edicion_puntero.cpp.

void cabecera_lienzo(Aplicacion&) {}

void reunir_superposiciones(Aplicacion&, MarcoLienzo&) {}

void caja_entrada(Aplicacion&, MarcoLienzo&) {}

}  // namespace tolvani
