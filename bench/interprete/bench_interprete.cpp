// Steps per second of the interpreter and its session on five workloads,
// single-stepped (one hand-over per step, as the editor's timed speeds step)
// and batched (one hand-over per run, as the run without a window goes);
// the median of 5 runs of each.
//
//   bench_interprete            runs the .tolvani programs of bench/interprete/programas
//   bench_interprete --escribir writes those programs from the builders below
//
// Built with TOLVANI_BENCH_SIN_LOTES it measures single steps only, so the
// same file can be built against a tree from before the batched advance.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ejecucion/sesion.hpp"
#include "modelo/documento.hpp"
#include "bloques_bench.hpp"

using namespace tolvani;

namespace {

using bench::asignar;
using bench::declarar;
using bench::hacer;
using bench::mientras;
Bloque escribir(std::string e) { return hacer(bloque::Salida{std::move(e), true}); }
Bloque si(std::string c, std::vector<Bloque> y, std::vector<Bloque> n = {}) {
    return hacer(bloque::Si{std::move(c), std::move(y), std::move(n)});
}
Bloque para(std::string v, std::string d, std::string h, std::vector<Bloque> b) {
    return hacer(bloque::Para{std::move(v), std::move(d), std::move(h), "", std::move(b)});
}
// Arguments are in Funcion's field order: id, name, parameters, return type, name of the returned
// variable, body.
Funcion funcion(std::string id, std::string nombre, std::vector<Param> ps, TipoRetorno r, std::string rv,
                std::vector<Bloque> cuerpo) {
    return Funcion{std::move(id), std::move(nombre), std::move(ps), r, std::move(rv), std::move(cuerpo)};
}
Programa programa(std::string titulo, std::vector<Funcion> fs) {
    Programa p;
    p.title = std::move(titulo);
    p.author = "bench";
    p.functions = std::move(fs);
    return p;
}

// Trial division: the inner loop stops at the first divisor or once d * d passes n, and n is prime
// exactly when d * d > n afterwards. For n = 7, d goes 2, 3, then 9 > 7 and c grows. For n = 9, d
// stops at 3 because 9 mod 3 = 0, and 9 > 9 is false. The expected count up to 20 000 is 2262.
Programa primos() {
    return programa("Primos hasta 20000",
                    {funcion("main0001", "Main", {}, TipoRetorno::None, "",
                             {declarar("n, d, c"), asignar("c", "0"),
                              para("n", "2", "20000",
                                   {asignar("d", "2"), mientras("d * d <= n and n mod d != 0", {asignar("d", "d + 1")}),
                                    si("d * d > n", {asignar("c", "c + 1")})}),
                              escribir("\"Primos: \" & c")})});
}

// Fib returns the variable named by "r". The two recursive calls per level make Fib(20), 6765, a
// workload dominated by calls.
Programa fibonacci() {
    Funcion fib = funcion("fib00001", "Fib", {Param{"n", TipoDato::Integer, false}}, TipoRetorno::Integer, "r",
                          {declarar("r"), si("n < 2", {asignar("r", "n")}, {asignar("r", "Fib(n - 1) + Fib(n - 2)")})});
    return programa("Fibonacci recursivo",
                    {funcion("main0001", "Main", {}, TipoRetorno::None, "", {escribir("\"Fib(20) = \" & Fib(20)")}),
                     std::move(fib)});
}

// The inner assignment runs 300 × 300 = 90 000 times. The sum is (300 · 301 / 2)² = 45 150² = 2
// 038 522 500, the expected output.
Programa ciclos() {
    return programa("Ciclos anidados",
                    {funcion("main0001", "Main", {}, TipoRetorno::None, "",
                             {declarar("i, j, s"), asignar("s", "0"),
                              para("i", "1", "300", {para("j", "1", "300", {asignar("s", "s + i * j")})}),
                              escribir("\"Suma: \" & s")})});
}

// 300 elements in a scrambled order ((i * 7919) mod 300 is a permutation).
Programa burbuja300() {
    // Once sorted, the permutation of 0..299 puts each value at its own index, so the output is "0
    // 150 299". The inner bound n - 2 - i skips the tail already in place.
    return programa(
        "Burbuja de 300",
        {funcion("main0001", "Main", {}, TipoRetorno::None, "",
                 {declarar("a", TipoDato::Integer, "300"), declarar("i, j, t, n"), asignar("n", "300"),
                  para("i", "0", "n - 1", {asignar("a[i]", "(i * 7919) mod 300")}),
                  para("i", "0", "n - 2",
                       {para("j", "0", "n - 2 - i",
                             {si("a[j] > a[j + 1]",
                                 {asignar("t", "a[j]"), asignar("a[j]", "a[j + 1]"), asignar("a[j + 1]", "t")})})}),
                  escribir("a[0] & \" \" & a[150] & \" \" & a[299]")})});
}

// 1000 elements: the 150 largest first, then the rest in order. Bubble sort
// with an early exit needs 151 passes (about 700 000 steps).
Programa burbuja() {
    // (i + 850) mod 1000 fills indices 0..149 with 850..999 and indices 150..999 with 0..849.
    // `cambio` ends the outer loop after the first pass with no swap. `i` counts passes to shorten
    // the inner range. The expected output is "Pasadas: 151, 0 500 999".
    return programa(
        "Burbuja de 1000",
        {funcion("main0001", "Main", {}, TipoRetorno::None, "",
                 {declarar("a", TipoDato::Integer, "1000"), declarar("i, j, t, n, pasadas"),
                  declarar("cambio", TipoDato::Boolean), asignar("n", "1000"),
                  para("i", "0", "n - 1", {asignar("a[i]", "(i + 850) mod 1000")}), asignar("pasadas", "0"),
                  asignar("cambio", "verdadero"), asignar("i", "0"),
                  mientras("cambio",
                           {asignar("cambio", "falso"), asignar("pasadas", "pasadas + 1"),
                            para("j", "0", "n - 2 - i",
                                 {si("a[j] > a[j + 1]", {asignar("t", "a[j]"), asignar("a[j]", "a[j + 1]"),
                                                         asignar("a[j + 1]", "t"), asignar("cambio", "verdadero")})}),
                            asignar("i", "i + 1")}),
                  escribir("\"Pasadas: \" & pasadas & \", \" & a[0] & \" \" & a[500] & \" \" & a[999]")})});
}

// `archivo` is both the file written by --escribir and the file read for the measurement.
// `esperado` must equal the last output line of every run.
struct Carga {
    const char* archivo;
    Programa (*construir)();
    const char* esperado;
};

const Carga CARGAS[] = {
    {"primos.tolvani", primos, "Primos: 2262"},
    {"fibonacci.tolvani", fibonacci, "Fib(20) = 6765"},
    {"ciclos.tolvani", ciclos, "Suma: 2038522500"},
    {"burbuja.tolvani", burbuja, "Pasadas: 151, 0 500 999"},
    {"burbuja300.tolvani", burbuja300, "0 150 299"},
};

// Reads the whole file byte for byte. A file that cannot be opened yields an empty string, and
// then leer_programa's error is printed.
std::string leer(const std::filesystem::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = TOLVANI_DIR_BENCH;
    // With --escribir, each builder's program is written as JSON to its file and the process exits
    // without measuring anything.
    if (argc > 1 && std::strcmp(argv[1], "--escribir") == 0) {
        for (const auto& c : CARGAS) {
            std::ofstream f(dir / c.archivo, std::ios::binary);
            f << programa_a_json(c.construir()) << "\n";
        }
        return 0;
    }
    int fallos = 0;
    std::printf("%-20s %-6s %10s %10s %14s %10s\n", "carga", "modo", "pasos", "segundos", "pasos/segundo", "ns/paso");
    for (const auto& c : CARGAS) {
        auto leido = leer_programa(leer(dir / c.archivo));
        if (!leido.programa) {
            std::printf("%s: %s\n", c.archivo, leido.error.c_str());
            ++fallos;
            continue;
        }
#ifdef TOLVANI_BENCH_SIN_LOTES
        // Without the batched advance only the single-step mode exists, so the table has one row
        // per workload.
        const bool modos[] = {false};
#else
        const bool modos[] = {false, true};
#endif
        for (bool en_lote : modos) {
            std::vector<double> tiempos;
            std::uint64_t pasos = 0;
            // Five runs per mode. Each timing includes the program clone and the session start,
            // and tiempos[2] is the median of the five.
            for (int vez = 0; vez < 5; ++vez) {
                const auto t0 = std::chrono::steady_clock::now();
                Sesion s = iniciar_sesion(clonar_programa(*leido.programa), 12345);
#ifndef TOLVANI_BENCH_SIN_LOTES
                // In batch mode avanzar_sesion_hasta is called while the session stays paused. The
                // single-step loop below then finishes whatever is left, and in step mode it does
                // all the work.
                if (en_lote)
                    while (s.estado == EstadoSesion::EnPausa) avanzar_sesion_hasta(s, LIMITE_PASOS);
#endif
                while (s.estado == EstadoSesion::EnPausa) avanzar_sesion(s);
                tiempos.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
                pasos = s.pasos;
                // Keeps only the last output line, the one compared with `esperado`.
                std::string salida;
                for (const auto& l : s.consola)
                    if (l.tipo == TipoLinea::Salida) salida = l.texto;
                // A wrong result counts as a failure but does not stop the timing, so the row is
                // still printed.
                if (s.estado != EstadoSesion::Finalizado || salida != c.esperado) {
                    ++fallos;
                    std::printf("%s: se esperaba \"%s\", se obtuvo \"%s\" (%s)\n", c.archivo, c.esperado,
                                salida.c_str(), s.error ? s.error->mensaje.c_str() : "sin error");
                }
            }
            std::sort(tiempos.begin(), tiempos.end());
            const double seg = tiempos[2];
            // The step count comes from the last run. ns/paso is the median seconds times 10⁹ over
            // that count.
            std::printf("%-20s %-6s %10llu %10.3f %14.0f %10.1f\n", c.archivo, en_lote ? "lote" : "paso",
                        static_cast<unsigned long long>(pasos), seg, pasos / seg, seg * 1e9 / pasos);
        }
    }
    // Exits with 1 if any workload failed to load or gave a wrong result in any run.
    return fallos == 0 ? 0 : 1;
}
