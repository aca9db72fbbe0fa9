// Importing the functions of another program into the open one.
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

// "Importar funciones…": asks for a file, reads it and appends its functions
// as one edit, with the notice that names them.
void importar_funciones_dialogo(Aplicacion& app);

}  // namespace tolvani
