// What a program of many functions costs the real editor window, frame by
// frame: opens a 1440 × 900 window (run it under Xvfb with
// LIBGL_ALWAYS_SOFTWARE=1), opens the program given as the editor does at
// start and prints, in ms: the opening with its first frame; a frame at rest;
// an edit of each kind the shortcuts make (duplicate the call block of Main
// as Ctrl+D does, delete the copy as Supr, undo and redo, a duplicate that
// empties the redo list, a breakpoint as F9) with the frame after it, the
// median of seven; the frame that writes the backup; F5's checks before a
// run; the function list scrolled to its end; the block editor on a call
// block; "Nueva función". Each frame is ended by glFinish. Figures, not a
// test: bench/validacion.sh runs it with the generated program.
// Usage: bench_ventana_validacion ARCHIVO.tolvani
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
#include <imgui_internal.h>
#include <unistd.h>

#include "ventana_banco.hpp"
#include "app/aplicacion.hpp"
#include "app/control_ejecucion.hpp"
#include "app/documento_app.hpp"
#include "app/puertos_falsos.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/tema.hpp"
#include "marco/panel_izquierdo.hpp"
#include "marco/presentar.hpp"
#include "marco/ventana_marco.hpp"
#include "modelo/arbol.hpp"
#include "modelo/documento.hpp"
#include "validacion/validacion.hpp"

using namespace tolvani;

namespace {

double ms_desde(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

struct Banco {
    GLFWwindow* ventana;
    Aplicacion& app;
    Presentador presentador;

    // One frame as the window draws it: only what changed is filled.
    void marco() { (void)banco::marco_editor(ventana, app, presentador, ImVec2(700, 450)); }

    // `hacer` and the frame after it, in ms: the median of `veces` (each
    // after `antes` and its frame, and followed by `despues` and two frames,
    // untimed), and the frames after it.
    void medir(const char* que, const std::function<void()>& hacer, int veces = 1,
               const std::function<void()>& despues = nullptr, const std::function<void()>& antes = nullptr) {
        std::vector<double> t, luego;
        for (int i = 0; i < veces; ++i) {
            if (antes) {
                antes();
                marco();
            }
            const auto a = std::chrono::steady_clock::now();
            if (hacer) hacer();
            marco();
            t.push_back(ms_desde(a));
            const auto b = std::chrono::steady_clock::now();
            marco();
            marco();
            luego.push_back(ms_desde(b) / 2.0);
            if (despues) {
                despues();
                marco();
                marco();
            }
        }
        std::sort(t.begin(), t.end());
        std::sort(luego.begin(), luego.end());
        std::printf("  %-58s %10.1f ms  (luego %.1f ms por marco)\n", que, t[t.size() / 2], luego[luego.size() / 2]);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_ventana_validacion ARCHIVO.tolvani\n");
        return 2;
    }
    const std::filesystem::path archivo = argv[1];
    const banco::ConfigBanco config;
    const std::filesystem::path& raiz = config.raiz();
    const banco::VentanaImGuiBanco w("Banco de validación");
    if (!w.lista()) return 1;
    GLFWwindow* ventana = w.ventana();
    ImGuiContext* ctx = w.contexto();
    ImGuiIO& io = ImGui::GetIO();
    {
        PuertosFalsos puertos;
        const auto a = std::chrono::steady_clock::now();
        auto app = Aplicacion::crear(puertos.puertos(), archivo);
        instalar_fuentes(io);
        aplicar_tema(ctx, false);
        app->textura_reticula.subir = subir_tile_repetido;
        app->ajustes.fijo_izq = true;
        app->ajustes.fijo_der = true;
        Banco b{ventana, *app, {}};
        b.presentador.copiar_por_zonas(ventana);
        b.marco();
        const double abrir = ms_desde(a);
        std::printf("%s: %zu funciones\n", archivo.filename().c_str(), app->programa_actual.functions.size());
        std::printf("  %-58s %10.1f ms\n", "abrir el programa y su primer marco", abrir);
        constexpr int VECES = 7;
        b.medir("un marco en reposo", nullptr, VECES);

        const Funcion& main_ = app->programa_actual.functions.front();
        if (main_.body.empty()) {
            std::fprintf(stderr, "Main no tiene bloques\n");
            return 1;
        }
        const IdBloque id = main_.body.front().id;
        b.medir("seleccionar el primer bloque de Main", [&] { app->bloque_seleccionado = id; });
        std::printf("ediciones (la mediana de %d, cada una y el marco que la sigue):\n", VECES);
        // The copy Ctrl+D makes sits right after the block.
        const auto copia = [&] { return app->programa_actual.functions.front().body.at(1).id; };
        b.medir("duplicarlo (Ctrl+D)", [&] { duplicar_bloque(*app, id); }, VECES,
                [&] { eliminar_bloque(*app, copia()); });
        b.medir("eliminar la copia (Supr)", [&] { eliminar_bloque(*app, copia()); }, VECES, nullptr,
                [&] { duplicar_bloque(*app, id); });
        b.medir("deshacer (Ctrl+Z)", [&] { deshacer(*app); }, VECES, [&] { rehacer(*app); });
        b.medir("rehacer (Ctrl+Y)", [&] { rehacer(*app); }, VECES, [&] { deshacer(*app); });
        b.medir("duplicarlo tras deshacer (se vacía la pila de rehacer)", [&] { duplicar_bloque(*app, id); }, VECES,
                [&] { deshacer(*app); });
        b.medir("punto de paro (F9)", [&] { (void)alternar_punto(*app, id); }, VECES,
                [&] { (void)alternar_punto(*app, id); });
        // An edit and its frame, untimed; then the frame in which its backup
        // falls due.
        const auto mas_tarde = [&] { puertos.reloj->avanzar(RETRASO_RESPALDO + std::chrono::milliseconds(10)); };
        b.medir("el respaldo, 0.8 s después de una edición", mas_tarde, 3,
                [&] {
                    deshacer(*app);
                    b.marco();
                    mas_tarde();
                },
                [&] { duplicar_bloque(*app, id); });
        std::printf("otras acciones:\n");
        b.medir("F5: revisar antes de correr", [&] {
            (void)iniciar_ejecucion(*app);
            detener_ejecucion(*app);
        });
        b.medir("la lista de funciones hasta su final", [&] {
            for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
                if (std::string_view(w->Name).find("##funciones") != std::string_view::npos) w->ScrollTarget.y = 1e9f;
        });
        b.medir("el editor del bloque Llamar", [&] {
            if (const Bloque* bl = buscar_bloque_en_programa(app->programa_actual.functions, id))
                app->edicion_bloque = DialogoBloque{clonar_bloque(*bl), false};
        });
        b.medir("cerrarlo", [&] { app->edicion_bloque.reset(); });
        b.medir("Nueva función (su diálogo)", [&] { abrir_funcion_nueva(*app); });
        b.medir("cerrarlo", [&] { app->edicion_funcion.reset(); });
        b.medir("un marco en reposo", nullptr, VECES);

        // The pieces an edit or F5 is made of, alone.
        const Programa& p = app->programa_actual;
        // The least of five, the one least disturbed by the machine's other work.
        const auto pieza = [](const char* que, const std::function<void()>& hacer) {
            double menor = 1e300;
            for (int i = 0; i < 5; ++i) {
                const auto a = std::chrono::steady_clock::now();
                hacer();
                menor = std::min(menor, ms_desde(a));
            }
            std::printf("  %-58s %10.1f ms\n", que, menor);
        };
        std::printf("por piezas:\n");
        pieza("validar_programa", [&] { (void)validar_programa(p); });
        pieza("clonar_programa (la instantánea de deshacer)", [&] { (void)clonar_programa(p); });
        pieza("funciones_alcanzables desde Main", [&] { (void)funciones_alcanzables(p, p.functions.front().id); });
        pieza("programa_a_documento (el texto del respaldo)", [&] { (void)programa_a_documento(p); });
        const std::string texto = programa_a_documento(p);
        pieza("escribir_documento (el respaldo al disco)",
              [&] { (void)escribir_documento(raiz / "respaldo.tolvani", texto, true); });
        subir_tile_repetido(0, {}, app->textura_reticula.id);
        b.presentador.liberar();
    }
    return 0;
}
