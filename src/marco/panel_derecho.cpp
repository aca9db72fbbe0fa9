#include "marco/panel_derecho.hpp"

namespace tolvani {

void marco_panel_derecho(Aplicacion&) {}
void panel_consola(Aplicacion&) {}

}  // namespace tolvani
