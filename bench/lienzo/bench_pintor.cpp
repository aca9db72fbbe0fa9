// The canvas without GL: the painter's own work (building ImGui's draw
// lists) for the generated 200- and 2 000-block functions in several views,
// and the layout cache (width-function calls on unchanged frames, the cost
// of one edit). Prints medians, 95th percentiles and vertex counts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "comun.hpp"
#include "estilo/imgui_sin_ventana.hpp"
#include "lienzo/lienzo.hpp"
#include "lienzo/pintor_imgui.hpp"
#include "lienzo/vista.hpp"

using namespace tolvani;
using namespace tolvani::bench;

namespace {

// The canvas area of the wide view in a 1440 × 900 window.
constexpr RectP AREA{16, 111, 1424, 866};
constexpr int MARCOS = 300;

struct Medida {
    Tiempos t;
    int vertices = 0;
};

Medida medir(prueba::ImGuiSinVentana& imgui, const DiagramaFuncion& d, const VistaBench& v) {
    const float W = AREA.x1 - AREA.x0, H = AREA.y1 - AREA.y0;
    ContextoPintura ctx;
    ctx.area = AREA;
    ctx.zoom = v.zoom == 0.0f ? vista_ajustada(W, H, d.ancho, d.alto).zoom : v.zoom;
    const float dx = x_centrada(W, d.ancho, ctx.zoom);
    const float dy = v.donde == 0.0f ? 0.0f : v.donde == 0.5f ? H / 2 - d.alto / 2 * ctx.zoom : H - d.alto * ctx.zoom;
    ctx.origen = {AREA.x0 + dx, AREA.y0 + dy};
    ctx.puntero_en_lienzo = v.puntero;
    const IndiceDiagrama ix = indexar(d);
    ctx.indice = &ix;
    std::vector<double> t;
    Medida m;
    for (int i = 0; i < MARCOS; ++i) {
        imgui.marco([&] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({1440, 900});
            ImGui::Begin("##banco", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const int antes = dl->VtxBuffer.Size;
            const auto a = std::chrono::steady_clock::now();
            PintorImGui p(dl);
            pintar_diagrama(p, d, ctx);
            t.push_back(ms_desde(a));
            m.vertices = dl->VtxBuffer.Size - antes;
            ImGui::End();
        });
    }
    m.t = resumir(std::move(t));
    return m;
}

}  // namespace

int main() {
    const auto raiz = std::filesystem::temp_directory_path() / ("tolvani-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(raiz);
    ::setenv("XDG_CONFIG_HOME", raiz.c_str(), 1);
    prueba::ImGuiSinVentana imgui;
    PuertosFalsos puertos;

    std::printf("Pintor sin GL (listas de dibujo de ImGui), área del lienzo %.0f × %.0f, %d marcos por vista\n",
                AREA.x1 - AREA.x0, AREA.y1 - AREA.y0, MARCOS);
    const DiagramaFuncion chico = diagramar_funcion(programa_generado(200).functions[0], medidor_lienzo());
    const DiagramaFuncion grande = diagramar_funcion(programa_generado(2000).functions[0], medidor_lienzo());
    std::printf("  %zu cajas (%.0f × %.0f) y %zu cajas (%.0f × %.0f)\n", chico.cajas.size(), chico.ancho,
                chico.alto, grande.cajas.size(), grande.ancho, grande.alto);
    std::printf("  %-46s %24s %24s %8s\n", "vista", "2 000 bloques: med / p95", "200 bloques: med / p95",
                "razón");
    for (const VistaBench& v : vistas()) {
        const Medida g = medir(imgui, grande, v);
        const Medida c = medir(imgui, chico, v);
        std::printf("  %-46s %9s / %6s ms %6d v %9s / %6s ms %6d v %7s\n", describir(v).c_str(),
                    num(g.t.mediana, 3).c_str(), num(g.t.p95, 3).c_str(), g.vertices, num(c.t.mediana, 3).c_str(),
                    num(c.t.p95, 3).c_str(), c.vertices, num(g.t.mediana / c.t.mediana, 2).c_str());
    }

    // The layout cache through the canvas frame itself.
    auto app = Aplicacion::crear(puertos.puertos());
    app->programa_actual = programa_generado(2000);
    app->funcion_visible = "grande";
    ++app->revision;
    const auto marco = [&] {
        imgui.marco([&] {
            ImGui::SetNextWindowPos({0, 58});
            ImGui::SetNextWindowSize({1440, 812});
            ImGui::Begin("##centro", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            panel_central(*app, nullptr);
            ImGui::End();
        });
    };
    marco();
    const std::uint64_t antes = llamadas_ancho_lienzo();
    for (int i = 0; i < 100; ++i) marco();
    std::printf("Caché de la disposición: %llu llamadas a la función de ancho en 100 marcos sin cambios\n",
                static_cast<unsigned long long>(llamadas_ancho_lienzo() - antes));
    std::vector<double> t;
    std::uint64_t por_edicion = 0;
    for (int i = 0; i < 21; ++i) {
        ++app->revision;
        const std::uint64_t c0 = llamadas_ancho_lienzo();
        const auto a = std::chrono::steady_clock::now();
        refrescar_cache_diagrama(*app, medidor_lienzo());
        t.push_back(ms_desde(a));
        por_edicion = llamadas_ancho_lienzo() - c0;
        marco();
    }
    const std::uint64_t c0 = llamadas_ancho_lienzo();
    (void)diagramar_funcion(app->programa_actual.functions[0], medidor_lienzo());
    const Tiempos te = resumir(t);
    std::printf("Una edición: %s ms (mediana de 21; p95 %s ms; objetivo < 5 ms), %llu llamadas de ancho = %s\n",
                num(te.mediana, 3).c_str(), num(te.p95, 3).c_str(), static_cast<unsigned long long>(por_edicion),
                por_edicion == llamadas_ancho_lienzo() - c0 ? "una disposición" : "¡más de una disposición!");
    app.reset();
    std::filesystem::remove_all(raiz);
    return 0;
}
