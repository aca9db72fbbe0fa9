// Costs that must not grow with the program or its data: a loop over more
// than 10 000 distinct expression texts against one over a single text, and
// an array element stored after every pause (as the editor steps) for 1 000
// against 1 000 000 elements; and the step that declares such an array. Uses
// only the Sesion, so the same file builds against older trees.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ejecucion/sesion.hpp"
#include "../interprete/bloques_bench.hpp"

using namespace tolvani;

namespace {

using bench::asignar;
using bench::mientras;
Bloque declarar(std::string n, std::string tam = "") { return bench::declarar(std::move(n), TipoDato::Integer, tam); }
Programa programa(std::vector<Bloque> cuerpo) {
    Programa p;
    p.title = "crecimiento";
    p.functions.push_back(Funcion{"main0001", "Main", {}, TipoRetorno::None, "", std::move(cuerpo)});
    return p;
}

double segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A loop of 20 turns over `n` assignments whose expression texts are all
// different, or all the same; batched to the end. Nanoseconds per step.
double expresiones(int n, bool distintas) {
    std::vector<Bloque> cuerpo;
    for (int k = 1; k <= n; ++k) cuerpo.push_back(asignar("x", "i + " + std::to_string(distintas ? k : 1)));
    cuerpo.push_back(asignar("i", "i + 1"));
    std::vector<double> t;
    for (int vez = 0; vez < 3; ++vez) {
        Programa p = programa({declarar("x, i"), asignar("i", "0"), mientras("i < 20", std::move(cuerpo))});
        const auto t0 = std::chrono::steady_clock::now();
        Sesion s = iniciar_sesion(std::move(p), 1);
        while (s.estado == EstadoSesion::EnPausa) avanzar_sesion_hasta(s, LIMITE_PASOS);
        t.push_back(segundos(t0) * 1e9 / static_cast<double>(s.pasos));
        cuerpo.clear();
        for (int k = 1; k <= n; ++k) cuerpo.push_back(asignar("x", "i + " + std::to_string(distintas ? k : 1)));
        cuerpo.push_back(asignar("i", "i + 1"));
    }
    std::sort(t.begin(), t.end());
    return t[1];
}

// Single steps of a loop that stores into an array of `n` elements; the
// first steps (which make the array and its first snapshot) are not timed.
// Nanoseconds per step.
double arreglo(int n) {
    std::vector<double> t;
    for (int vez = 0; vez < 3; ++vez) {
        Programa p = programa({declarar("a", std::to_string(n)), declarar("i"), asignar("i", "0"),
                               mientras("verdadero", {asignar("a[i mod " + std::to_string(n) + "]", "i"),
                                                      asignar("i", "i + 1")})});
        Sesion s = iniciar_sesion(std::move(p), 1);
        for (int k = 0; k < 12 && s.estado == EstadoSesion::EnPausa; ++k) avanzar_sesion(s);
        constexpr int PASOS = 20000;
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < PASOS && s.estado == EstadoSesion::EnPausa; ++k) avanzar_sesion(s);
        t.push_back(segundos(t0) * 1e9 / PASOS);
    }
    std::sort(t.begin(), t.end());
    return t[1];
}

// Milliseconds of the single step that declares an array of `n` elements
// (its run and the snapshot of the pause after it), median of 3.
double declaracion(int n) {
    std::vector<double> t;
    for (int vez = 0; vez < 3; ++vez) {
        Sesion s = iniciar_sesion(programa({declarar("a", std::to_string(n)), declarar("i")}), 1);
        avanzar_sesion(s);  // to the declaration's pause
        const auto t0 = std::chrono::steady_clock::now();
        avanzar_sesion(s);
        t.push_back(segundos(t0) * 1e3);
    }
    std::sort(t.begin(), t.end());
    return t[1];
}

}  // namespace

int main() {
    const double una = expresiones(12000, false);
    const double distintas = expresiones(12000, true);
    std::printf("12 000 asignaciones en un ciclo, ns/paso (lotes):\n");
    std::printf("  un mismo texto      %10.1f\n", una);
    std::printf("  textos distintos    %10.1f   (razón %.2f)\n", distintas, distintas / una);
    const double mil = arreglo(1000);
    const double millon = arreglo(1000000);
    std::printf("Guardar en un arreglo tras cada pausa, ns/paso (pasos sueltos):\n");
    std::printf("  1 000 elementos     %10.1f\n", mil);
    std::printf("  1 000 000 elementos %10.1f   (razón %.2f)\n", millon, millon / mil);
    std::printf("Paso que declara un arreglo, ms (con la instantánea de la pausa siguiente):\n");
    std::printf("  1 000 elementos     %10.3f\n", declaracion(1000));
    std::printf("  1 000 000 elementos %10.3f\n", declaracion(1000000));
    return 0;
}
