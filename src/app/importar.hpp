// Importing the functions of another program into the open one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/aplicacion.hpp"

namespace tolvani {

// The name an imported function takes before clashes are looked at: every
// character that cannot continue an identifier becomes "_", an empty result
// is "Importada", and a result whose first character cannot begin an
// identifier gets a leading "_" (so "2x" and "²x" become "_2x" and "_²x").
std::string nombre_base_importado(std::string_view nombre);

// Appends to `destino` copies of the functions of `origen` that an import
// brings (all but Main; Main alone when it is the only one, named after the
// program's title), named so that no two functions share a name ignoring
// case, with fresh ids throughout and their calls among themselves following
// the new names. Returns the final names in order.
std::vector<std::string> importar_funciones(Programa& destino, const Programa& origen);

// The import of the file at `ruta` as one edit of the open program, with its
// notice; a file that cannot be read or is not a program changes nothing and
// says why.
void importar_funciones_de(Aplicacion& app, const std::filesystem::path& ruta);

// "Importar funciones…": asks for a file, reads it and appends its functions
// as one edit, with the notice that names them.
void importar_funciones_dialogo(Aplicacion& app);

}  // namespace tolvani
