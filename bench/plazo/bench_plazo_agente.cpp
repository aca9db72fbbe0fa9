// How long the assistant's run_program holds its thread (the window's, in
// the editor) on a program given as a file: its budget is
// TIEMPO_EJECUCION_AGENTE, which a single long step must not overrun.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ejecucion/presupuesto.hpp"
#include "herramientas/ejecutor.hpp"
#include "modelo/documento.hpp"

using namespace tolvani;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: bench_plazo_agente PROGRAMA.tolvani NOMBRE\n");
        return 2;
    }
    std::ifstream f(argv[1], std::ios::binary);
    std::stringstream texto;
    texto << f.rdbuf();
    ProgramaLeido leido = leer_programa(texto.str());
    if (!leido.programa) {
        std::fprintf(stderr, "%s\n", leido.error.c_str());
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const ResultadoAccion r =
        ejecutar_herramienta("run_program", {{"inputs", nlohmann::json::array()}}, *leido.programa);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::string primera = r.texto.substr(0, r.texto.find('\n'));
    std::printf("%s: run_program devolvió a los %.2f s (presupuesto %lld s): %s\n", argv[2], s,
                static_cast<long long>(TIEMPO_EJECUCION_AGENTE.count() / 1000), primera.c_str());
    return 0;
}
