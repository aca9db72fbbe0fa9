#include "lienzo/interaccion.hpp"

namespace tolvani {

// Places the canvas frame keeps for the header and the input box. Pointer
// editing is in lienzo/edicion_puntero.cpp, the run overlays in
// lienzo/superposiciones.cpp.

void cabecera_lienzo(Aplicacion&) {}

void caja_entrada(Aplicacion&, MarcoLienzo&) {}

}  // namespace tolvani
