// The six example programs of the examples menu, built in code. Every build
// makes all ids anew, so two documents built from one example share no id.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "modelo/tipos.hpp"

namespace tolvani {

struct Ejemplo {
    std::string_view id;
    std::string_view titulo;  // as shown in the menu
    Programa (*construir)();
};

Programa ejemplo_saludo();
Programa ejemplo_mayor();
Programa ejemplo_factorial();
Programa ejemplo_promedio();
Programa ejemplo_adivina();
Programa ejemplo_fibonacci();

// In menu order; the menu opens one by its position 0 to 5.
extern const std::array<Ejemplo, 6> EJEMPLOS;

// Block and program constructors of the examples. Each block gets a fresh id,
// no breakpoint and an empty breakpoint condition.
Bloque bloque_si(std::string cond, std::vector<Bloque> yes, std::vector<Bloque> no);
// isArray false, size "10".
Bloque bloque_declarar(std::string names, TipoDato tipo);
Bloque bloque_asignar(std::string target, std::string expr);
Bloque bloque_entrada(std::string target, std::string prompt, bool required);
// "Main" with a fresh id, no parameters, return type None, no return variable.
Funcion funcion_main(std::vector<Bloque> body);
// Format "tolvani", version 1, author "Corvanel-Tec".
Programa programa_ejemplo(std::string title, std::string description,
                          std::vector<Funcion> functions);

}  // namespace tolvani
