// A small program for the dialog tests: Main with a declaration, an
// assignment with a breakpoint, an if holding a call, and two functions.
#pragma once

#include <string>
#include <vector>

#include "modelo/tipos.hpp"

namespace tolvani::prueba {

// Fields between the id and the kind get false and an empty string; a1 below sets its breakpoint
// and condition itself afterwards.
inline Bloque blq(std::string id, TipoBloque t) { return Bloque{std::move(id), false, "", std::move(t)}; }

// Moves each argument into place; params defaults to empty, so a function built without it takes
// no parameters, as resta does.
inline Funcion fn(std::string id, std::string nombre, std::vector<Bloque> cuerpo, std::vector<Param> params = {}) {
    Funcion f;
    f.id = std::move(id);
    f.name = std::move(nombre);
    f.params = std::move(params);
    f.body = std::move(cuerpo);
    return f;
}

// Main holds four top-level blocks (d1, a1, si1, c2) with c1 inside the if's yes branch. The calls
// spell suma three ways (suma, SUMA, Suma), resta calls itself with no arguments, and the tests
// read these names exactly as written.
inline Programa programa_de_prueba() {
    Programa p;
    p.title = "Prueba";
    Bloque asignar = blq("a1", bloque::Asignar{"a", "n + 1"});
    asignar.breakpoint = true;
    asignar.breakpointCondition = "n > 1";
    std::vector<Bloque> si_yes;
    si_yes.push_back(blq("c1", bloque::Llamar{"suma", "1, 2"}));
    std::vector<Bloque> main;
    main.push_back(blq("d1", bloque::Declarar{"n, a", TipoDato::Integer, false, ""}));
    main.push_back(std::move(asignar));
    main.push_back(blq("si1", bloque::Si{"a > 0", std::move(si_yes), {}}));
    main.push_back(blq("c2", bloque::Llamar{"SUMA", "3, 4"}));
    p.functions.push_back(fn("main", "Main", std::move(main)));

    std::vector<Bloque> cuerpo_suma;
    cuerpo_suma.push_back(blq("c3", bloque::Llamar{"Suma", "x, y"}));
    cuerpo_suma.push_back(blq("o1", bloque::Salida{"x + y", true}));
    p.functions.push_back(fn("fsuma", "suma", std::move(cuerpo_suma), {Param{"x"}, Param{"y"}}));

    std::vector<Bloque> cuerpo_resta;
    cuerpo_resta.push_back(blq("c4", bloque::Llamar{"resta", ""}));
    p.functions.push_back(fn("fresta", "resta", std::move(cuerpo_resta)));
    return p;
}

// A function with 20 declared names v01 … v20.
inline std::vector<std::string> veinte_nombres() {
    std::vector<std::string> r;
    // Single digits get a leading zero: i = 5 gives "v05", i = 12 gives "v12".
    for (int i = 1; i <= 20; ++i) r.push_back(std::string("v") + (i < 10 ? "0" : "") + std::to_string(i));
    return r;
}

}  // namespace tolvani::prueba
