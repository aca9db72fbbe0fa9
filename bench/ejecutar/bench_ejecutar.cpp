// The editor's own stepping code without a window, on the primes workload:
//  1. "Instantáneo": steps per 12 ms burst and each burst's real length,
//     against the batched advance alone over the same time;
//  2. step back from steps 10 000, 100 000 and 999 999, against the batched
//     advance over as many steps;
//  3. a breakpoint with a condition that stays false on the innermost loop's
//     block, at "Instantáneo": steps per second with one evaluation per pass.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/control_ejecucion.hpp"
#include "app/documento_app.hpp"
#include "app/puertos_falsos.hpp"
#include "modelo/arbol.hpp"

using namespace tolvani;
using Reloj_ = std::chrono::steady_clock;

namespace {

double ms_desde(Reloj_::time_point t0) {
    return std::chrono::duration<double, std::milli>(Reloj_::now() - t0).count();
}

// Reads primos.tolvani from the folder given by TOLVANI_DIR_BENCH and converts it. On failure it
// prints the error and ends the process. Every Para block visited in the first function's body
// then gets `hasta` as its upper bound, so the same file serves both the 20 000 and the 40 000
// runs.
Programa primos(const char* hasta) {
    std::ifstream f(std::filesystem::path(TOLVANI_DIR_BENCH) / "primos.tolvani", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string error;
    auto p = documento_a_programa(ss.str(), error);
    if (!p) {
        std::fprintf(stderr, "primos.tolvani: %s\n", error.c_str());
        std::exit(1);
    }
    recorrer_bloques_mut(p->functions[0].body, [&](Bloque& b) {
        if (auto* para = b.como<bloque::Para>()) para->to = hasta;
    });
    return std::move(*p);
}

// Steps measured in parts 1 and 3: enough for steady figures, few enough
// for a loaded machine.
constexpr std::uint64_t PASOS_MEDIDOS = 300000;

// The batched advance alone: steps per second over the first PASOS_MEDIDOS.
double ritmo_por_lotes(const Programa& p) {
    // The session works on a clone, so `p` stays untouched for later parts. Its rate is the step
    // counter minus one, divided by the elapsed seconds.
    Sesion s = iniciar_sesion(clonar_programa(p), 1);
    const auto t0 = Reloj_::now();
    avanzar_lote(s, PASOS_MEDIDOS, nullptr);
    return static_cast<double>(s.pasos - 1) / (ms_desde(t0) / 1000.0);
}

// Returns 0.0 on an empty vector, which happens when part 1 records no complete burst.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main() {
    // Line buffering makes each result line appear as soon as it is printed, even when output goes
    // to a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // mkdtemp fills in the XXXXXX in place, so `plantilla` then names the created folder. That
    // name is used for XDG_CONFIG_HOME and for the removal at the end.
    char plantilla[] = "/tmp/tolvani-bench-XXXXXX";
    if (::mkdtemp(plantilla) == nullptr) return 1;
    ::setenv("XDG_CONFIG_HOME", plantilla, 1);
    PuertosFalsos falsos;
    Puertos puertos = falsos.puertos();
    // The system clocks replace the fake ports' clocks, so the bursts of paso_automatico are timed
    // in real time, which the 12 ms figures below rely on.
    puertos.reloj = std::make_shared<RelojSistema>();
    puertos.reloj_pared = std::make_shared<RelojParedSistema>();
    auto app = Aplicacion::crear(puertos);
    app->ajustes.velocidad = INDICE_INSTANTANEO;

    const Programa p20 = primos("20000");

    // 1. Bursts.
    {
        // The baseline runs on its own session, before the app gets the program.
        const double ritmo = ritmo_por_lotes(p20);
        reemplazar_programa(*app, clonar_programa(p20), std::nullopt);
        correr_o_continuar(*app);
        std::vector<double> pasos, largos;
        double peor = 0;
        // Each paso_automatico call is one burst. Its step count is the change in the session's
        // counter.
        while (app->corriendo && app->sesion->pasos < PASOS_MEDIDOS) {
            const std::uint64_t antes = app->sesion->pasos;
            const auto t0 = Reloj_::now();
            paso_automatico(*app);
            const double ms = ms_desde(t0);
            // A burst that leaves the session not paused is cut short, so it is dropped and ends
            // the measurement.
            if (app->sesion->estado != EstadoSesion::EnPausa) break;  // the last, cut short by the end
            pasos.push_back(static_cast<double>(app->sesion->pasos - antes));
            largos.push_back(ms);
            peor = std::max(peor, ms);
        }
        const double por_rafaga = mediana(pasos);
        // This is the number of steps the batched advance alone manages in 12 ms. For example, 10
        // 000 000 steps/s gives 120 000 steps, the figure each burst is compared with.
        const double esperado = ritmo * 0.012;
        std::printf("Instantáneo, primos hasta 20 000 (%zu ráfagas completas)\n", pasos.size());
        std::printf("  pasos por ráfaga (mediana)      %10.0f\n", por_rafaga);
        std::printf("  largo de ráfaga: mediana %.3f ms, máximo %.3f ms (plazo 12 ms, tope 13 ms)\n",
                    mediana(largos), peor);
        std::printf("  avance por lotes solo: %.0f pasos/s = %.0f pasos en 12 ms\n", ritmo, esperado);
        std::printf("  ráfaga / lotes solo              %9.1f %%\n", 100.0 * por_rafaga / esperado);
    }

    // 3. A conditional breakpoint that never stops, on `d = d + 1`.
    {
        Programa p = clonar_programa(p20);
        std::uint64_t pasadas = 0;
        // Only assignments whose expression text is exactly "d + 1" get the breakpoint. Their
        // condition "d < 0" is meant never to hold, so the run never stops.
        recorrer_bloques_mut(p.functions[0].body, [&](Bloque& b) {
            if (auto* a = b.como<bloque::Asignar>(); a && a->expr == "d + 1") {
                b.breakpoint = true;
                b.breakpointCondition = "d < 0";
            }
        });
        reemplazar_programa(*app, std::move(p), std::nullopt);
        correr_o_continuar(*app);
        const auto t0 = Reloj_::now();
        while (app->corriendo && app->sesion->pasos < PASOS_MEDIDOS) paso_automatico(*app);
        const double seg = ms_desde(t0) / 1000.0;
        // conteo maps block ids to how often each ran. Summing the entries of the breakpoint
        // blocks gives the number of condition evaluations. The blocks are looked up in
        // programa_actual because `p` was moved into the app.
        for (const auto& [id, n] : app->sesion->conteo) {
            const Bloque* b = buscar_bloque_en_programa(app->programa_actual.functions, id);
            if (b && b->breakpoint) pasadas += n;
        }
        // The run is fine if it is still going (cut off at PASOS_MEDIDOS) or has finished. Any
        // other state means the breakpoint stopped it, and the title then says so.
        const bool bien = app->corriendo || app->sesion->estado == EstadoSesion::Finalizado;
        std::printf("Punto de paro con condición falsa en el ciclo interior, Instantáneo%s\n",
                    bien ? "" : " (SE DETUVO)");
        std::printf("  %llu pasos, %llu evaluaciones, %.3f s: %.0f pasos/s\n",
                    static_cast<unsigned long long>(app->sesion->pasos), static_cast<unsigned long long>(pasadas),
                    seg, app->sesion->pasos / seg);
    }
    // 2. Step back.
    {
        // This part runs last. The bound is raised to 40 000 so the run can reach step 999 999;
        // otherwise the check below ends the program with status 1.
        const Programa p40 = primos("40000");
        std::printf("Paso atrás, primos hasta 40 000\n");
        std::printf("  %10s %14s %14s %8s\n", "desde", "paso atrás ms", "lotes solo ms", "razón");
        for (std::uint64_t n : {std::uint64_t{10000}, std::uint64_t{100000}, std::uint64_t{999999}}) {
            // Seed 42 is used here and for the comparison session below, so both runs go through
            // the same steps.
            Sesion s = iniciar_sesion(clonar_programa(p40), 42);
            // Advancing n - 1 steps is expected to leave the counter at n, which the check
            // requires before the step back is timed.
            avanzar_lote(s, n - 1, nullptr);
            if (s.pasos != n || s.estado != EstadoSesion::EnPausa) {
                std::printf("  no se llegó al paso %llu\n", static_cast<unsigned long long>(n));
                return 1;
            }
            // The prepared session is handed to the app, because paso_atras works on the app's
            // session. It must land on step n - 1.
            app->sesion = std::move(s);
            auto t0 = Reloj_::now();
            paso_atras(*app);
            const double atras = ms_desde(t0);
            if (app->sesion->pasos != n - 1) {
                std::printf("  el paso atrás quedó en %llu\n", static_cast<unsigned long long>(app->sesion->pasos));
                return 1;
            }
            // The comparison covers starting a fresh session and advancing to step n - 1, the same
            // point the step back reaches. The printed ratio is step-back time over this time.
            t0 = Reloj_::now();
            Sesion r = iniciar_sesion(clonar_programa(p40), 42);
            avanzar_lote(r, n - 2, nullptr);
            const double solo = ms_desde(t0);
            std::printf("  %10llu %14.1f %14.1f %8.2f\n", static_cast<unsigned long long>(n), atras, solo,
                        atras / solo);
        }
        // The app's session is dropped before its configuration folder is removed.
        app->sesion.reset();
    }

    std::filesystem::remove_all(plantilla);
    return 0;
}
