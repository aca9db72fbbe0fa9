#include "app/importar.hpp"

namespace tolvani {

void importar_funciones_dialogo(Aplicacion&) {}

}  // namespace tolvani
