#include "lienzo/interaccion.hpp"

namespace tolvani {

// The place the canvas frame keeps for the run overlays; until it is built
// the painter gets no findings and no overlays. Pointer editing is in
// lienzo/edicion_puntero.cpp, the header in lienzo/cabecera.cpp, the input
// box in lienzo/caja_entrada.cpp.

void reunir_superposiciones(Aplicacion&, MarcoLienzo&) {}

}  // namespace tolvani
