// What the canvas benchmarks share: timing, the views measured and the
// generated functions.
#pragma once

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <vector>

#include "lienzo/funcion_grande.hpp"
#include "modelo/tipos.hpp"

namespace tolvani::bench {

inline std::string num(double v, int decimales = 2) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimales);
    return std::string(buf, r.ptr);
}

struct Tiempos {
    double mediana = 0, p95 = 0;
};

inline Tiempos resumir(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    if (t.empty()) return {};
    return {t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 95 / 100)]};
}

inline double ms_desde(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// One view of a diagram: a zoom ("ajuste" is the fit), where along the
// function (0 top, 0.5 middle, 1 end), and whether the pointer is over
// the canvas (handles drawn).
struct VistaBench {
    const char* nombre;
    float zoom;  // 0: the fit
    float donde;
    bool puntero;
};

inline std::vector<VistaBench> vistas() {
    std::vector<VistaBench> v;
    for (float z : {0.0f, 1.0f, 2.5f})
        for (float d : {0.0f, 0.5f, 1.0f})
            for (bool p : {true, false}) v.push_back({"", z, d, p});
    return v;
}

inline std::string describir(const VistaBench& v) {
    std::string s = v.zoom == 0.0f ? "zoom 0.2 (ajuste)" : "zoom " + num(v.zoom, 1);
    s += v.donde == 0.0f ? ", inicio" : v.donde == 0.5f ? ", medio" : ", final";
    s += v.puntero ? ", puntero encima" : ", puntero fuera";
    return s;
}

inline Programa programa_generado(int bloques) {
    Programa p;
    p.title = "Banco";
    p.functions.push_back(prueba::GeneradorFuncion(bloques).funcion("grande", "Main"));
    Funcion mostrar;
    mostrar.id = "mostrar";
    mostrar.name = "mostrar";
    p.functions.push_back(std::move(mostrar));
    return p;
}

}  // namespace tolvani::bench
