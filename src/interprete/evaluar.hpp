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
// frame; never null on success. The pointer stays valid while the frame lives.
ResultadoEjecucion<Variable*> buscar_variable(Interprete& it, std::string_view nombre);
// The same for a variable node of one of the run's trees; the node remembers
// the variable it found for as long as the frame lives.
// Inline: the node's remembered place is checked on every read.
Variable* buscar_en_marco(Interprete& it, const Expresion::Var& v);
inline Variable* variable_del_marco(Interprete& it, const Expresion::Var& v) {
    // A frame is told apart by its place and its call number (never reused
    // within a run); its variables never move or go while it lives.
    if (!it.pila.empty()) {
        const Ambito& marco = it.pila.back();
        if (v.enlace.ambito == &marco && v.enlace.marca == marco.llamada) return static_cast<Variable*>(v.enlace.lugar);
    }
    return buscar_en_marco(it, v);
}
ResultadoEjecucion<Variable*> buscar_variable(Interprete& it, const Expresion::Var& v);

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
