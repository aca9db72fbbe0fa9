// Renaming a function through the whole program: call blocks and the calls
// written inside expressions, so a rename never leaves a call behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "modelo/tipos.hpp"

namespace tolvani {

// `texto` with every call of the function known as `clave` (an identifier
// followed, blanks allowed, by "(", compared as function names are: trimmed
// and lower-cased) written as `nuevo`. Text literals and numbers are left
// alone. True when anything changed.
bool renombrar_en_expresion(std::string& texto, std::string_view clave, std::string_view nuevo);

// Every expression field of the block (not its children) and its call
// block's callee, renamed as above. True when anything changed.
bool renombrar_en_bloque(Bloque& b, std::string_view clave, std::string_view nuevo);

// The whole program: every block of every function.
void renombrar_funcion(std::vector<Funcion>& funciones, std::string_view viejo, std::string_view nuevo);

}  // namespace tolvani
