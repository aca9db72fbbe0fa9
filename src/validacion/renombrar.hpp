// Renaming a function through the whole program: call blocks and the calls
// written inside expressions, so a rename never leaves a call behind.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "modelo/tipos.hpp"

namespace tolvani {

// Several renames made at once: a function's key (clave_funcion of its old
// name) to its new name. A call is renamed once, by the key it had, so
// "A"→"B" beside "B"→"C" never turns an "A" into a "C".
using Renombres = std::unordered_map<std::string, std::string>;

// `texto` with every call of the function known as `clave` (an identifier
// followed, blanks allowed, by "(", compared as function names are: trimmed
// and lower-cased) written as `nuevo`. Text literals and numbers are left
// alone. True when anything changed.
bool renombrar_en_expresion(std::string& texto, std::string_view clave, std::string_view nuevo);
bool renombrar_en_expresion(std::string& texto, const Renombres& renombres);

// Every expression field of the block (not its children) and its call
// block's callee, renamed as above. True when anything changed.
bool renombrar_en_bloque(Bloque& b, std::string_view clave, std::string_view nuevo);
bool renombrar_en_bloque(Bloque& b, const Renombres& renombres);

// The whole program: every block of every function.
void renombrar_funcion(std::vector<Funcion>& funciones, std::string_view viejo, std::string_view nuevo);

}  // namespace tolvani
