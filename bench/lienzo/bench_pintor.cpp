// The canvas without GL: the painter's own work (building ImGui's draw
// lists) for the generated 200- and 2 000-block functions in several views,
// and the layout cache (width-function calls on unchanged frames, the cost
// of one edit). Then a run paused deep inside the 2 000-block function with
// "Depurar" and the counts on and a block being dragged: the time to build
// the overlay data per frame, the painter with them, and the cost of one
// middle-click breakpoint toggle (one layout and one validation). Prints
// medians, 95th percentiles and vertex counts.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/aplicacion.hpp"
#include "app/cache_validacion.hpp"
#include "app/puertos_falsos.hpp"
#include "comun.hpp"
#include "estilo/imgui_sin_ventana.hpp"
#include "lienzo/lienzo.hpp"
#include "lienzo/pintor_imgui.hpp"
#include "lienzo/superposiciones.hpp"
#include "lienzo/vista.hpp"
#include "modelo/arbol.hpp"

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

// `extra` completes the context (the overlays of a run, a drag).
Medida medir(prueba::ImGuiSinVentana& imgui, const DiagramaFuncion& d, const VistaBench& v,
             const std::function<void(ContextoPintura&)>& extra = nullptr) {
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
    if (extra) extra(ctx);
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

    // A paused run with its overlays and a block drag in progress.
    const IdBloque hondo = pausa_profunda(*app);
    app->arrastre = arrastre::Bloque{hondo};
    marco();
    std::size_t declaraciones = 0;
    recorrer_bloques(app->programa_actual.functions[0].body,
                     [&](const Bloque& b) { declaraciones += b.indice() == IndiceTipo::Declarar ? 1 : 0; });
    std::vector<double> tg;
    std::size_t valores = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto a = std::chrono::steady_clock::now();
        DatosSuperposicion d = datos_superposicion(*app);
        tg.push_back(ms_desde(a));
        valores = d.superposicion ? d.superposicion->valores.size() : 0;
    }
    const Tiempos ts = resumir(std::move(tg));
    std::printf("Ejecución en pausa en el bloque más hondo (%s), Depurar y conteos, %zu resultados, %zu "
                "declaraciones, %zu textos de valor:\n",
                hondo.c_str(), app->sesion->resultados.size(), declaraciones, valores);
    std::printf("  datos de las superposiciones por marco: %s ms (mediana de 1000; p95 %s ms; objetivo < 1 ms)\n",
                num(ts.mediana, 3).c_str(), num(ts.p95, 3).c_str());

    // The painter with those overlays and every handle in the drag style.
    const DiagramaFuncion& dg = app->cache_diagrama.diagrama;
    const DatosSuperposicion datos = datos_superposicion(*app);
    const BloqueActual actual = bloque_actual(*app);
    const auto con_ejecucion = [&](ContextoPintura& ctx) {
        ctx.conteos = datos.conteos;
        ctx.errores = datos.errores;
        ctx.superposicion = datos.superposicion ? &*datos.superposicion : nullptr;
        ctx.bloque_actual = actual.id;
        ctx.estado_actual = actual.estado;
        ctx.arrastrando = true;
    };
    std::printf("  %-46s %24s %8s\n", "pintor con superposiciones y arrastre", "med / p95", "vértices");
    for (const VistaBench& v : vistas()) {
        if (!v.puntero) continue;
        const Medida g = medir(imgui, dg, v, con_ejecucion);
        std::printf("  %-46s %9s / %6s ms %6d v\n", describir(v).c_str(), num(g.t.mediana, 3).c_str(),
                    num(g.t.p95, 3).c_str(), g.vertices);
    }

    // One middle-click breakpoint toggle on the deepest block: the flag,
    // then the next frame's one layout and one validation.
    std::vector<double> tp;
    for (int i = 0; i < 21; ++i) {
        const auto a = std::chrono::steady_clock::now();
        Bloque* b = buscar_bloque_mut(app->programa_actual.functions[0].body, hondo);
        b->breakpoint = !b->breakpoint;
        ++app->revision;
        app->sucio = true;
        refrescar_cache_diagrama(*app, medidor_lienzo());
        (void)errores_al_dia(*app);
        tp.push_back(ms_desde(a));
        marco();
    }
    const Tiempos tt = resumir(std::move(tp));
    std::printf("  un punto de parada con el botón central: %s ms (mediana de 21; p95 %s ms; una disposición y una "
                "validación)\n",
                num(tt.mediana, 3).c_str(), num(tt.p95, 3).c_str());
    app.reset();
    std::filesystem::remove_all(raiz);
    return 0;
}
