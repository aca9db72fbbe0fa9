// The 28 builtin functions of the expression language, in the order in which
// they are searched and listed.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "expr/valor.hpp"

namespace tolvani {

// Takes exactly `aridad` evaluated arguments and a random number r in [0, 1).
using FuncionBuiltin = Resultado<Valor> (*)(std::span<const Valor> args, double r);

struct FuncionIncorporada {
    std::string_view nombre;                 // lower case
    std::vector<std::string_view> alias;     // lower case, possibly empty
    std::string_view descripcion;            // one line for the reference tab
    FuncionBuiltin funcion;
    std::size_t aridad;
    // Makes a text of at most this many times the bytes of the texts it is
    // given (a part or a copy once; case mapping three times: "ΐ" becomes
    // "Ϊ́"): a run leaves room for it before the call. 0: makes none.
    std::size_t veces_texto = 0;
};

extern const std::vector<FuncionIncorporada> FUNCIONES_INCORPORADAS;

// The row reached by a name already lower-cased (name first, then aliases,
// row by row), or null.
const FuncionIncorporada* buscar_incorporada(std::string_view nombre_minusculas);

}  // namespace tolvani
