// The file actions that may replace or change the current program. They wait
// in a confirmation while the program has unsaved changes, so the state keeps
// them as values.
#pragma once

#include <cstddef>
#include <filesystem>
#include <variant>

#include "modelo/tipos.hpp"

namespace tolvani {

// An action that may replace or change the current program; the variant
// index is the action's number.
namespace accion {
struct Nuevo {};
struct Ejemplo {
    std::size_t indice = 0;  // into EJEMPLOS, below 6
};
struct Abrir {};
struct AbrirRuta {
    std::filesystem::path ruta;
};
struct EliminarFuncion {
    IdBloque funcion;  // id, not name
};
}  // namespace accion
using AccionArchivo =
    std::variant<accion::Nuevo, accion::Ejemplo, accion::Abrir, accion::AbrirRuta, accion::EliminarFuncion>;

}  // namespace tolvani
