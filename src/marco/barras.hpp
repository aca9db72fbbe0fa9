// The toolbar across the top and the status bar across the bottom.
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

void barra_superior(Aplicacion& app);
void barra_estado(Aplicacion& app);

}  // namespace tolvani
