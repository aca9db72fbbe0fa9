// Evaluation of expressions in the running frame of an interpreter. Runs on
// the interpreter thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "expr/analizador.hpp"
#include "expr/valor.hpp"
#include "interprete/estado.hpp"

namespace tolvani {

// The value of `e`. Calls of user functions go through llamar_funcion and may
// run whole functions (with their pauses) before this returns.
ResultadoEjecucion<Valor> evaluar_expresion(Interprete& it, const Expresion& e);
// The same into `v`; on failure false, with the failure in `f`.
bool evaluar_en_valor(Interprete& it, const Expresion& e, Valor& v, FalloEjecucion& f);

// The variable `nombre` (compared after Unicode lower-casing) of the running
// frame, found through its function's table of names; never null on success.
// The pointer stays valid while the frame lives.
ResultadoEjecucion<Variable*> buscar_variable(Interprete& it, std::string_view nombre);
// The same for a variable node of one of the run's trees, or null when it is
// not declared; the node keeps its slot in the table of the function that it
// was last read in.
// Inline: the node's slot is checked on every read.
Variable* buscar_en_marco(Interprete& it, const Expresion::Var& v);
inline Variable* variable_del_marco(Interprete& it, const Expresion::Var& v) {
    // The trees of a function's blocks have their slots from the moment its
    // body is resolved; other trees (conditions typed at a pause) find theirs
    // by name the first time.
    if (!it.pila.empty()) {
        Ambito& marco = it.pila.back();
        if (v.enlace.tabla == marco.tabla && v.enlace.ranura < marco.ranuras.size()) {
            auto& r = marco.ranuras[v.enlace.ranura];
            return r ? &*r : nullptr;
        }
    }
    return buscar_en_marco(it, v);
}
ResultadoEjecucion<Variable*> buscar_variable(Interprete& it, const Expresion::Var& v);

// Declares `var` in the running frame of a run driven by hand, with no
// blocks (tests, fuzzing): its name gets a slot in the function's table if it
// had none. Replaces a variable of the same name.
Variable& declarar_en_marco(Interprete& it, Variable var);

// A position from 0 to tamano - 1; `nombre` is shown in the messages.
ResultadoEjecucion<std::size_t> evaluar_indice(Interprete& it, const Expresion& posicion, std::size_t tamano,
                                               std::string_view nombre);

// A condition text, which must give a Lógico.
ResultadoEjecucion<bool> evaluar_condicion(Interprete& it, std::string_view texto);

// The same from a tree already parsed (or the failure of its text).
ResultadoEjecucion<bool> evaluar_condicion_arbol(Interprete& it,
                                                 const ResultadoEjecucion<std::shared_ptr<const Expresion>>& arbol);

// A for loop's from, to or step text, which must give a number.
ResultadoEjecucion<double> evaluar_numero(Interprete& it, std::string_view texto);
// The same from the tree of `texto`, already parsed (or its failure).
ResultadoEjecucion<double> evaluar_numero_arbol(Interprete& it,
                                                const ResultadoEjecucion<std::shared_ptr<const Expresion>>& arbol,
                                                std::string_view texto);

// One step of the builtins' generator: advances `estado` and gives r in [0, 1).
double siguiente_aleatorio(std::uint64_t& estado);

}  // namespace tolvani
