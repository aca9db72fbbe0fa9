#include "marco/menus.hpp"

namespace tolvani {

void construir_menus(const MenuAbierto&, Aplicacion&, AccionDiferida&) {}

}  // namespace tolvani
