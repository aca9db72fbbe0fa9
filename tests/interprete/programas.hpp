// Small program builders for the interpreter and session tests. Block ids are
// "b1", "b2", ... in creation order; function ids are "f" + the name.
#pragma once

#include <string>
#include <vector>

#include "modelo/tipos.hpp"

namespace tolvani::prueba {

// Shared counter behind the block ids. Nothing here resets it, so ids keep growing across every
// builder call in the test binary.
inline int& contador_ids() {
    static int n = 0;
    return n;
}
// The id is taken before the kind is stored, so each built block gets a fresh id.
inline Bloque hacer(TipoBloque t) {
    Bloque b;
    b.id = "b" + std::to_string(++contador_ids());
    b.tipo = std::move(t);
    return b;
}
inline Bloque declarar(std::string nombres, TipoDato tipo = TipoDato::Integer, std::string tam = "") {
    // An empty size builds a scalar: the array flag is false and the size field still gets "10".
    // Any non-empty size, such as "5", builds an array of that size.
    return hacer(bloque::Declarar{std::move(nombres), tipo, !tam.empty(), tam.empty() ? "10" : tam});
}
inline Bloque asignar(std::string destino, std::string expr) { return hacer(bloque::Asignar{destino, expr}); }
inline Bloque leer(std::string destino, bool requerido = true, std::string mensaje = "") {
    return hacer(bloque::Entrada{destino, mensaje, requerido});
}
inline Bloque escribir(std::string expr, bool salto = true) { return hacer(bloque::Salida{expr, salto}); }
inline Bloque si(std::string cond, std::vector<Bloque> yes, std::vector<Bloque> no = {}) {
    return hacer(bloque::Si{cond, std::move(yes), std::move(no)});
}
inline Bloque mientras(std::string cond, std::vector<Bloque> cuerpo) {
    return hacer(bloque::Mientras{cond, std::move(cuerpo)});
}
inline Bloque hacer_mientras(std::string cond, std::vector<Bloque> cuerpo) {
    return hacer(bloque::HacerMientras{cond, std::move(cuerpo)});
}
// Arguments in order are the loop variable, the start, the end and the step, followed by the body.
inline Bloque para(std::string var, std::string desde, std::string hasta, std::string paso, std::vector<Bloque> cuerpo) {
    return hacer(bloque::Para{var, desde, hasta, paso, std::move(cuerpo)});
}
inline Bloque llamar(std::string nombre, std::string args) { return hacer(bloque::Llamar{nombre, args}); }
inline Bloque comentario(std::string t) { return hacer(bloque::Comentario{t}); }

// The id is "f" plus the name, so two functions with the same name get the same id.
inline Funcion funcion(std::string nombre, std::vector<Param> params, TipoRetorno ret, std::string var_ret,
                       std::vector<Bloque> cuerpo) {
    Funcion f;
    f.id = "f" + nombre;
    f.name = std::move(nombre);
    f.params = std::move(params);
    f.returnType = ret;
    f.returnVar = std::move(var_ret);
    f.body = std::move(cuerpo);
    return f;
}
// Main is always first in functions, with no parameters and no return type, and the other
// functions follow in the order given.
inline Programa programa(std::vector<Bloque> main, std::vector<Funcion> otras = {}) {
    Programa p;
    p.title = "prueba";
    p.functions.push_back(funcion("Main", {}, TipoRetorno::None, "", std::move(main)));
    for (auto& f : otras) p.functions.push_back(std::move(f));
    return p;
}

}  // namespace tolvani::prueba
