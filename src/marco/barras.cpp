#include "marco/barras.hpp"

namespace tolvani {

void barra_superior(Aplicacion&) {}
void barra_estado(Aplicacion&) {}

}  // namespace tolvani
