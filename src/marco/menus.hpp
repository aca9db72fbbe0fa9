// The rows of the popup menus. A row that acts leaves its action in
// `accion`, run after the menu is closed.
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

void construir_menus(const MenuAbierto& menu, Aplicacion& app, AccionDiferida& accion);

}  // namespace tolvani
