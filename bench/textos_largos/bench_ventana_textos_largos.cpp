// Frame time of the real editor window (1440 × 900; run it under Xvfb with
// LIBGL_ALWAYS_SOFTWARE=1) with a program that holds a text of about 1 MB
// in one place, written by programas.py: the program is opened as the
// window opens a file, then each view of that place is drawn frame after
// frame with the pointer moving a little (so that every frame is built
// whole), each ended by glFinish, and the median and 95th percentile are
// printed with the CPU time of a frame. A view stops after 40 frames or
// 15 s, whichever comes first (a frame may take seconds).
// Usage: bench_ventana_textos_largos LUGAR PROGRAMA
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
#include "app/puertos_falsos.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/tema.hpp"
#include "marco/chips_arreglo.hpp"
#include "marco/presentar.hpp"
#include "marco/ventana_marco.hpp"
#include "texto/texto.hpp"

using namespace tolvani;
using Reloj_ = std::chrono::steady_clock;

namespace {

constexpr int MARCOS = 40;
constexpr double TOPE_MS = 15000;

double ms_desde(Reloj_::time_point t) { return std::chrono::duration<double, std::milli>(Reloj_::now() - t).count(); }

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Banco {
    GLFWwindow* v;
    Aplicacion& app;
    Presentador presentador;
    int n = 0;
    double cpu = 0;

    double marco() {
        const double c0 = cpu_ms();
        // Over the canvas, one pixel this way or that every frame.
        const double t = banco::marco_editor(v, app, presentador, ImVec2(700.0f + static_cast<float>(++n % 2), 450.0f));
        cpu = cpu_ms() - c0;
        return t;
    }

    void vista(const char* que) {
        for (int i = 0; i < 2; ++i) marco();  // settles what the view changed
        std::vector<double> t, c;
        const auto t0 = Reloj_::now();
        while (static_cast<int>(t.size()) < MARCOS && ms_desde(t0) < TOPE_MS) {
            t.push_back(marco());
            c.push_back(cpu);
        }
        std::sort(t.begin(), t.end());
        std::sort(c.begin(), c.end());
        // Padded by characters, not bytes.
        std::string nombre(que);
        for (std::size_t n = contar_escalares(nombre); n < 48; ++n) nombre += ' ';
        std::printf("  %s mediana %9.2f ms  p95 %9.2f ms  CPU %9.2f ms  (%zu marcos)\n", nombre.c_str(),
                    t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 95 / 100)], c[c.size() / 2], t.size());
    }

    // Runs at "Instantáneo", the values and counts on the diagram, until
    // the run ends, pauses or waits (at most 60 s).
    void correr() {
        app.ajustes.velocidad = INDICE_INSTANTANEO;
        app.ajustes.depurar = true;
        app.conteo_por_bloque = true;
        correr_o_continuar(app);
        const auto t0 = Reloj_::now();
        while (app.corriendo && ms_desde(t0) < 60000) marco();
    }
};

const Funcion* funcion_no_main(const Aplicacion& app) {
    const auto& fs = app.programa_actual.functions;
    return fs.size() > 1 ? &fs[1] : nullptr;
}

void vistas(Banco& b, const std::string& lugar) {
    Aplicacion& app = b.app;
    const auto pestanas = [&](const char* despues) {
        for (const auto& [p, nombre] : {std::pair{Pestana::Variables, "pestaña Variables"},
                                        std::pair{Pestana::Traza, "pestaña Traza"},
                                        std::pair{Pestana::Codigo, "pestaña Código"}}) {
            app.pestana = p;
            b.vista((std::string(despues) + nombre).c_str());
        }
        app.pestana = Pestana::Variables;
    };
    b.vista("en reposo, Main a la vista");
    if (lugar == "funcion" || lugar == "parametro") {
        if (const Funcion* f = funcion_no_main(app)) app.funcion_visible = f->id;
        b.vista("la otra función a la vista (cabecera)");
        app.pestana = Pestana::Codigo;
        b.vista("pestaña Código");
        app.pestana = Pestana::Variables;
        app.funcion_visible = app.programa_actual.functions.front().id;
    }
    if (lugar == "reciente") {
        app.menu_abierto = menu::Archivo{{16.0f, 60.0f}};
        b.vista("menú Archivo abierto");
        app.menu_abierto.reset();
    }
    if (lugar == "condicion" || lugar == "entrada" || lugar == "variable" || lugar == "texto" ||
        lugar == "arreglo" || lugar == "funcion" || lugar == "parametro") {
        b.correr();
        if (lugar == "arreglo" && app.memoria_variables) app.memoria_variables->alternar({1, "a"}, 3);
        pestanas("tras ejecutar: ");
        app.ajustes.consola_min = true;
        b.vista("tras ejecutar: consola minimizada");
        app.ajustes.consola_min = false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: bench_ventana_textos_largos LUGAR PROGRAMA\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string lugar = argv[1];
    const std::filesystem::path archivo = std::filesystem::absolute(argv[2]);
    const banco::ConfigBanco config(true);
    const banco::VentanaImGuiBanco ventana("Banco de textos largos");
    if (!ventana.lista()) return 1;
    GLFWwindow* v = ventana.ventana();
    ImGuiContext* ctx = ventana.contexto();
    ImGuiIO& io = ImGui::GetIO();
    {
        PuertosFalsos falsos;
        Puertos puertos = falsos.puertos();
        puertos.reloj = std::make_shared<RelojSistema>();
        auto app = Aplicacion::crear(puertos, archivo);
        instalar_fuentes(io);
        aplicar_tema(ctx, false);
        app->textura_reticula.subir = subir_tile_repetido;
        app->ajustes.consola_min = false;
        Banco b{v, *app, {}};
        b.presentador.copiar_por_zonas(v);
        std::printf("%s (%s, %zu funciones, %zu bloques en Main)%s%s\n", lugar.c_str(), archivo.filename().c_str(),
                    app->programa_actual.functions.size(), app->programa_actual.functions.front().body.size(),
                    app->aviso ? ", aviso: " : "", app->aviso ? app->aviso->texto.substr(0, 120).c_str() : "");
        vistas(b, lugar);
        subir_tile_repetido(0, {}, app->textura_reticula.id);
        b.presentador.liberar();
    }
    return 0;
}
