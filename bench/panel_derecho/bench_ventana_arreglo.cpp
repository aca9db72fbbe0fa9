// The real editor window (1440 × 900; run it under Xvfb with
// LIBGL_ALWAYS_SOFTWARE=1) with a program that fills a 1 000 000-element
// array, the Variables tab current:
//  1. "Instantáneo" without a window (the stepping alone, 12 ms bursts, in a
//     child process so that its memory is not counted below), then
//     in the window with the array folded and unfolded: steps per second,
//     frames per second and the longest frame;
//  2. at rest with the array unfolded: frame time, and the process's memory.
// Each frame ends with glFinish, so its time includes the rasteriser's.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define GL_SILENCE_DEPRECATION
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "ventana_banco.hpp"
#include "app/aplicacion.hpp"
#include "app/control_ejecucion.hpp"
#include "app/documento_app.hpp"
#include "app/puertos_falsos.hpp"
#include "modelo/tipos.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/tema.hpp"
#include "marco/chips_arreglo.hpp"
#include "marco/presentar.hpp"
#include "marco/ventana_marco.hpp"

using namespace tolvani;
using Reloj_ = std::chrono::steady_clock;

namespace {

double ms_desde(Reloj_::time_point t) { return std::chrono::duration<double, std::milli>(Reloj_::now() - t).count(); }

Programa programa() {
    std::ifstream f(std::filesystem::path(TOLVANI_DIR_FUENTE) / "tests/marco/arreglo_grande.tolvani");
    std::stringstream ss;
    ss << f.rdbuf();
    std::string error;
    auto p = documento_a_programa(ss.str(), error);
    if (!p) {
        std::fprintf(stderr, "arreglo_grande.tolvani: %s\n", error.c_str());
        std::exit(1);
    }
    return std::move(*p);
}

// Resident and private dirty memory of this process, MB: the whole, the
// heap and anonymous mappings, and the GL driver's files.
void memoria(const char* que) {
    std::ifstream f("/proc/self/smaps");
    std::string linea, nombre;
    double rss = 0, heap = 0, anonima = 0, sucia = 0;
    while (std::getline(f, linea)) {
        if (linea.empty()) continue;
        if (std::isxdigit(static_cast<unsigned char>(linea[0])) && linea.find('-') < 16) {
            const auto p = linea.find_first_of('/');
            const auto c = linea.find('[');
            nombre = p != std::string::npos ? linea.substr(p) : c != std::string::npos ? linea.substr(c) : "";
            continue;
        }
        double kb = 0;
        if (std::sscanf(linea.c_str(), "Rss: %lf kB", &kb) == 1) rss += kb;
        if (std::sscanf(linea.c_str(), "Private_Dirty: %lf kB", &kb) == 1) {
            sucia += kb;
            if (nombre == "[heap]") heap += kb;
            if (nombre.empty()) anonima += kb;
        }
    }
    std::printf("  memoria %-34s residente %4.0f MB, privada sucia %4.0f MB (montículo %3.0f MB, anónima %4.0f MB)\n",
                que, rss / 1024, sucia / 1024, heap / 1024, anonima / 1024);
}

struct VentanaBanco {
    GLFWwindow* v;
    Aplicacion& app;
    Presentador presentador;
    double marco() { return banco::marco_editor(v, app, presentador, ImVec2(700, 450)); }
};

// Runs `segundos` of frames, or until the program ends (the rate counts only
// the time it ran); prints steps/s, frames/s and the longest frame.
void corrida(VentanaBanco& w, const char* que, double segundos) {
    if (!w.app.corriendo) correr_o_continuar(w.app);  // ended in the run before: again from the start
    const std::uint64_t p0 = w.app.sesion ? w.app.sesion->pasos : 0;
    const auto t0 = Reloj_::now();
    int marcos = 0;
    double peor = 0;
    while (ms_desde(t0) < segundos * 1000 && w.app.corriendo) {
        peor = std::max(peor, w.marco());
        ++marcos;
    }
    const double s = ms_desde(t0) / 1000;
    const std::uint64_t p1 = w.app.sesion ? w.app.sesion->pasos : 0;
    std::printf("  %-44s %9.0f pasos/s %6.1f marcos/s  marco más largo %6.1f ms\n", que,
                static_cast<double>(p1 - p0) / s, marcos / s, peor);
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const banco::ConfigBanco config;
    const Programa p = programa();

    // 1. Without a window: the stepping code alone, burst after burst. In a
    // process of its own, so that the window's memory below is the window's.
    double sin_ventana = 0;
    int tubo[2];
    if (::pipe(tubo) != 0) return 1;
    const pid_t hijo = ::fork();
    if (hijo < 0) return 1;
    if (hijo == 0) {
        ::close(tubo[0]);
        PuertosFalsos falsos;
        Puertos puertos = falsos.puertos();
        puertos.reloj = std::make_shared<RelojSistema>();
        auto app = Aplicacion::crear(puertos);
        app->programa_actual = clonar_programa(p);
        app->ajustes.velocidad = INDICE_INSTANTANEO;
        correr_o_continuar(*app);
        const auto t0 = Reloj_::now();
        while (ms_desde(t0) < 4000 && app->corriendo) paso_automatico(*app);
        const double tasa = static_cast<double>(app->sesion->pasos) / (ms_desde(t0) / 1000);
        const bool escrito = ::write(tubo[1], &tasa, sizeof tasa) == static_cast<ssize_t>(sizeof tasa);
        ::_exit(escrito ? 0 : 1);
    }
    ::close(tubo[1]);
    if (::read(tubo[0], &sin_ventana, sizeof sin_ventana) != static_cast<ssize_t>(sizeof sin_ventana)) return 1;
    ::close(tubo[0]);
    ::waitpid(hijo, nullptr, 0);
    std::printf("Programa que llena un arreglo de 1 000 000 elementos, \"Instantáneo\"\n");
    std::printf("  %-44s %9.0f pasos/s\n", "sin ventana (sólo el avance por ráfagas, otro proceso)", sin_ventana);

    const banco::VentanaImGuiBanco ventana("Banco del arreglo");
    if (!ventana.lista()) return 1;
    GLFWwindow* v = ventana.ventana();
    ImGuiContext* ctx = ventana.contexto();
    ImGuiIO& io = ImGui::GetIO();
    {
        PuertosFalsos falsos;
        Puertos puertos = falsos.puertos();
        puertos.reloj = std::make_shared<RelojSistema>();
        auto app = Aplicacion::crear(puertos);
        instalar_fuentes(io);
        aplicar_tema(ctx, false);
        app->textura_reticula.subir = subir_tile_repetido;
        app->programa_actual = clonar_programa(p);
        ++app->revision;
        app->ajustes.velocidad = INDICE_INSTANTANEO;
        app->ajustes.consola_min = true;
        VentanaBanco w{v, *app, {}};
        w.presentador.copiar_por_zonas(v);
        for (int i = 0; i < 3; ++i) w.marco();
        memoria("en reposo, sin ejecución");
        correr_o_continuar(*app);
        corrida(w, "en la ventana, arreglo plegado", 6);
        // Unfolded: the chips of the array's first rows on show.
        app->memoria_variables->alternar({1, "datos"}, 1000000);
        corrida(w, "en la ventana, arreglo desplegado", 6);
        std::printf("  (en la ventana / sin ventana: plegado y desplegado arriba; sin ventana %.0f pasos/s)\n",
                    sin_ventana);
        pausar_ejecucion(*app);
        std::vector<double> t;
        for (int i = 0; i < 200; ++i) t.push_back(w.marco());
        std::sort(t.begin(), t.end());
        std::printf("  en reposo, arreglo desplegado: mediana %.1f ms por marco (%.0f marcos/s), p95 %.1f ms\n",
                    t[t.size() / 2], 1000 / t[t.size() / 2], t[t.size() * 95 / 100]);
        memoria("en reposo, arreglo desplegado");
        app->memoria_variables->alternar({1, "datos"}, 1000000);
        for (int i = 0; i < 3; ++i) w.marco();
        subir_tile_repetido(0, {}, app->textura_reticula.id);
        w.presentador.liberar();
    }
    return 0;
}
