// Small builders and one-line descriptions that make layout results
// comparable as tables of coordinates.
#pragma once

#include <string>
#include <vector>

#include "diagrama/diagrama.hpp"
#include "diagrama/svg.hpp"

namespace tolvani::prueba {

// The remaining two members take false and an empty string, so only the id and the kind vary
// between tests.
inline Bloque blq(std::string id, TipoBloque t) { return Bloque{std::move(id), false, "", std::move(t)}; }

// Id "f0" and name "Main" are what the expected box ids ("f0:start", "f0:end") and header texts in
// the tests rely on.
inline Funcion funcion_main(std::vector<Bloque> cuerpo) {
    Funcion f;
    f.id = "f0";
    f.name = "Main";
    f.body = std::move(cuerpo);
    return f;
}

// Uses numero_svg, so expected points read like "120,102" with no trailing zeros.
inline std::string p(float x, float y) { return numero_svg(x) + "," + numero_svg(y); }

// One code per trace kind: "L" and its points, "FA" and "FD" for the two arrows, "U" for a join,
// and "E" for a label. A label carries its block, text, (v)/(f), position and the two anchors as
// integers. Any alternative not checked above is taken as an Etiqueta, and std::get throws if it
// is not one.
inline std::string describir(const Trazo& t) {
    if (const auto* l = std::get_if<trazo::Linea>(&t)) {
        std::string r = "L";
        for (const auto& q : l->puntos) r += " " + p(q.x, q.y);
        return r;
    }
    if (const auto* a = std::get_if<trazo::FlechaAbajo>(&t)) return "FA " + p(a->p.x, a->p.y);
    if (const auto* a = std::get_if<trazo::FlechaDerecha>(&t)) return "FD " + p(a->p.x, a->p.y);
    if (const auto* u = std::get_if<trazo::Union>(&t)) return "U " + p(u->p.x, u->p.y);
    const auto& e = std::get<trazo::Etiqueta>(t);
    return "E " + e.bloque + " " + e.texto + (e.verdadero ? "(v)" : "(f)") + " " + p(e.x, e.y) + " " +
           std::to_string(e.ancla_h) + "/" + std::to_string(e.ancla_v);
}

inline std::vector<std::string> trazos(const DiagramaFuncion& d) {
    std::vector<std::string> r;
    for (const auto& t : d.trazos) r.push_back(describir(t));
    return r;
}

inline const char* nombre_rama(Rama r) {
    return r == Rama::Cuerpo ? "Cuerpo" : r == Rama::Verdadero ? "Verdadero" : "Falso";
}

// Each hole reads function/parent-or-"-"/index/branch followed by its point.
inline std::vector<std::string> huecos(const DiagramaFuncion& d) {
    std::vector<std::string> r;
    for (const auto& h : d.huecos)
        r.push_back(h.funcion + "/" + h.padre.value_or("-") + "/" + std::to_string(h.indice) + "/" +
                    nombre_rama(h.rama) + " " + p(h.x, h.y));
    return r;
}

inline std::vector<std::string> cajas(const DiagramaFuncion& d) {
    std::vector<std::string> r;
    // A box reads id, top-left corner, then bottom-right corner.
    for (const auto& c : d.cajas) r.push_back(c.id + " " + p(c.x0, c.y0) + " " + p(c.x1, c.y1));
    return r;
}

}  // namespace tolvani::prueba
