// Per-run caches of the interpreter: parsed expression texts, split name
// lists and the run's function-name table. Texts are keyed exactly as written
// (not trimmed, not lowered); a parse failure is cached too and is reported
// again, with the same message, each time its text is needed. Invisible to
// callers except for speed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "expr/analizador.hpp"
#include "interprete/estado.hpp"

namespace tolvani {

// analizar_expresion through the run's cache.
ResultadoEjecucion<std::shared_ptr<const Expresion>> analizar_en_cache(Interprete& it, std::string_view texto);
// analizar_argumentos through the run's cache.
ResultadoEjecucion<std::shared_ptr<const std::vector<Expresion>>> argumentos_en_cache(Interprete& it,
                                                                                     std::string_view texto);
// dividir_lista, each piece trimmed, empty pieces dropped.
std::shared_ptr<const std::vector<std::string>> nombres_en_cache(Interprete& it, std::string_view texto);

}  // namespace tolvani
