// How long the assistant's run tool holds the calling thread (the interface
// thread in the editor): a full 20 000-step run, on an endless loop and on a
// loop over an array of 1 000 elements whose texts every pause carries.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "herramientas/ejecutor.hpp"

using namespace tolvani;

namespace {

Bloque hacer(const char* id, TipoBloque t) {
    Bloque b;
    b.id = id;
    b.tipo = std::move(t);
    return b;
}

Programa con_main(std::vector<Bloque> cuerpo) {
    Programa p;
    p.title = "bench";
    p.functions.push_back(Funcion{"main0001", "Main", {}, TipoRetorno::None, "", std::move(cuerpo)});
    return p;
}

Programa ciclo_sin_fin() {
    using namespace bloque;
    return con_main({hacer("mie00001", Mientras{"1 = 1", {hacer("com00001", Comentario{"otra vuelta"})}})});
}

// Fills the 1 000 elements (about 2 000 steps), then keeps changing one
// element per turn until the step limit.
Programa ciclo_con_arreglo() {
    using namespace bloque;
    return con_main({
        hacer("dec00001", Declarar{"v", TipoDato::Integer, true, "1000"}),
        hacer("dec00002", Declarar{"i, k", TipoDato::Integer, false, ""}),
        hacer("par00001", Para{"i", "0", "999", "", {hacer("asg00001", Asignar{"v[i]", "i * 7"})}}),
        hacer("asg00002", Asignar{"k", "0"}),
        hacer("mie00001", Mientras{"1 = 1",
                                   {hacer("asg00003", Asignar{"v[k mod 1000]", "v[k mod 1000] + 1"}),
                                    hacer("asg00004", Asignar{"k", "k + 1"})}}),
    });
}

struct Carga {
    const char* nombre;
    Programa (*construir)();
};

const Carga CARGAS[] = {
    {"ciclo sin fin", ciclo_sin_fin},
    {"arreglo de 1000", ciclo_con_arreglo},
};

constexpr int REPETICIONES = 7;

}  // namespace

int main() {
    int fallos = 0;
    const nlohmann::json argumentos = {{"inputs", nlohmann::json::array()}};
    std::printf("%-18s %8s %12s %12s %12s\n", "run_program", "pasos", "mínimo ms", "mediana ms", "µs/paso");
    for (const Carga& c : CARGAS) {
        const Programa original = c.construir();
        std::vector<double> ms;
        for (int i = 0; i < REPETICIONES; ++i) {
            Programa copia = original;
            const auto t0 = std::chrono::steady_clock::now();
            const ResultadoAccion r = ejecutar_herramienta("run_program", argumentos, copia);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (r.texto.rfind("Resultado: se detuvo tras 20000 pasos (límite de la prueba).", 0) != 0) {
                std::printf("%s: respuesta inesperada: %s\n", c.nombre, r.texto.substr(0, 200).c_str());
                ++fallos;
                break;
            }
        }
        std::sort(ms.begin(), ms.end());
        const double mediana = ms[ms.size() / 2];
        std::printf("%-18s %8d %12.1f %12.1f %12.2f\n", c.nombre, 20000, ms.front(), mediana,
                    mediana * 1000.0 / 20000.0);
    }
    return fallos == 0 ? 0 : 1;
}
