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

// The tree of an expression text of the run's program copy (only those:
// never a text that may go or change during the run), parsed the first time
// and then found by the text's address, for the whole run.
const ResultadoEjecucion<std::shared_ptr<const Expresion>>& arbol_del_programa(Interprete& it,
                                                                               const std::string& texto);
// analizar_expresion through the run's cache of texts from elsewhere
// (breakpoint conditions typed while paused).
ResultadoEjecucion<std::shared_ptr<const Expresion>> analizar_en_cache(Interprete& it, std::string_view texto);
// analizar_argumentos of a text of the program copy, kept as above.
const ResultadoEjecucion<std::shared_ptr<const std::vector<Expresion>>>& argumentos_en_cache(
    Interprete& it, const std::string& texto);
// dividir_lista of a text of the program copy, each piece trimmed, empty
// pieces dropped, kept as above.
const std::shared_ptr<const std::vector<std::string>>& nombres_en_cache(Interprete& it, const std::string& texto);

}  // namespace tolvani
