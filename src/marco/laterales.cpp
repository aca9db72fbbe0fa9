#include "marco/laterales.hpp"

namespace tolvani {

void riel_lateral(Aplicacion&, bool) {}
void panel_flotante(Aplicacion&, bool, const Rectangulo&) {}

}  // namespace tolvani
