// What the canvas benchmarks share: timing, the views measured and the
// generated functions.
#pragma once

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <vector>

#include "app/aplicacion.hpp"
#include "lienzo/funcion_grande.hpp"
#include "modelo/arbol.hpp"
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

inline Programa programa_generado(int bloques) { return prueba::programa_generado(bloques); }

// A run of the generated function paused at its deepest block (the last of
// the deepest), as its overlays see it: every block counted, a result for
// every block but comments and declarations, the branch of every decision, a
// frame of Main with an array and two numbers; "Depurar" and the counts on.
// Made by hand: the generated function waits for input and calls a function
// without parameters, so a real run would not get that far.
inline IdBloque pausa_profunda(Aplicacion& app) {
    const Funcion& f = app.programa_actual.functions.front();
    Sesion& s = app.sesion.emplace();
    s.pasos = 100000;
    const Bloque* hondo = nullptr;
    int prof_max = -1;
    std::uint64_t k = 0;
    const auto recorrer = [&](const auto& yo, const std::vector<Bloque>& lista, int prof) -> void {
        for (const Bloque& b : lista) {
            if (prof >= prof_max) prof_max = prof, hondo = &b;
            ++k;
            s.conteo[b.id] = static_cast<std::uint32_t>(k % 17 + 1);
            const IndiceTipo t = b.indice();
            if (t != IndiceTipo::Comentario && t != IndiceTipo::Declarar)
                s.resultados[b.id] = {s.pasos - k % 60, "resultado número " + std::to_string(k)};
            if (t == IndiceTipo::Si || t == IndiceTipo::Mientras || t == IndiceTipo::HacerMientras)
                s.ramas[b.id] = k % 2 == 0;
            for (const auto& [rama, hija] : listas_hijas(b)) yo(yo, *hija, prof + 1);
        }
    };
    recorrer(recorrer, f.body, 0);
    std::vector<std::optional<std::string>> elementos;
    for (int i = 0; i < 10; ++i) elementos.push_back(i % 2 == 0 ? std::optional<std::string>(std::to_string(i * 3)) : std::nullopt);
    VariableVista total;
    total.nombre = "total";
    total.valor = "[10]";
    total.elementos = TextosElementos(std::move(elementos));
    total.es_arreglo = true;
    VariableVista i, n;
    i.nombre = "i", i.valor = "7";
    n.nombre = "n", n.valor = "10";
    s.pila_actual = PilaVista(PilaVista::Niveles{AmbitoVista{f.name, {total, i, n}, 1}});
    s.posicion = PosicionSesion{hondo->id, f.id};
    s.estado = EstadoSesion::EnPausa;
    app.ultimo_seguido = hondo->id;
    app.ajustes.depurar = true;
    app.conteo_por_bloque = true;
    return hondo->id;
}

}  // namespace tolvani::bench
