// The left panel: palette, functions and the program's data.
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

void panel_izquierdo(Aplicacion& app);

}  // namespace tolvani
