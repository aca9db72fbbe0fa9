// Frame time of the real editor window with the generated 2 000-block
// function: opens a 1440 × 900 window (run it under Xvfb with
// LIBGL_ALWAYS_SOFTWARE=1), draws a few hundred frames of each view, each
// ended by glFinish, and prints the median and 95th percentile with the
// vertex count and the CPU time of the whole process (the renderer's threads
// too). Each view is measured three ways: every frame drawn whole, as the
// window did before it kept its picture; the view scrolled by one pixel
// every frame, so that the canvas changes whole and the rest stays; the same
// frame again (nothing to fill). Also a window with an empty frame and the canvas with its
// dot grid alone, so that the diagram's own share shows. Then the same views
// with a run paused deep inside the function, "Depurar" and the counts on,
// and a block dragged with the primary button held.
// `--escribir ruta [bloques]` only writes the generated program (2 000
// blocks unless told) as a compact document;
// `--puntos` draws the dot grid a circle per dot instead of one textured quad;
// `--fuera` keeps the picture in an off-screen buffer copied whole to the
// window and swapped, as on drivers without a partial copy;
// `--capturas carpeta` writes, for both themes at the fit, zoom 1 and 2.5,
// the canvas's top-left corner drawn both ways side by side (left: a circle
// per dot, right: the textured quad) as PNG files, checks that a partial
// repaint gives the picture of a whole one, and measures nothing.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#define GL_SILENCE_DEPRECATION
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "ventana_banco.hpp"
#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "comun.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/tema.hpp"
#include "lienzo/lienzo.hpp"
#include "lienzo/vista.hpp"
#include "marco/presentar.hpp"
#include "marco/ventana_marco.hpp"
#include "modelo/documento.hpp"

using namespace tolvani;
using namespace tolvani::bench;

namespace {

constexpr int MARCOS = 200;

RectP area_lienzo() {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(w->Name).find(NOMBRE_LIENZO) != std::string_view::npos)
            return {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
    return {};
}

// CPU time of the whole process, every thread, in ms.
double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

enum class Modo : std::uint8_t { Entero, Desplazando, Igual };

struct Banco {
    GLFWwindow* ventana;
    Aplicacion& app;
    bool boton = false;  // the primary button held
    std::function<void()> antes_de_mostrar;  // called on the finished frame, before the swap; draws it whole
    std::function<void()> antes_de_lectura;  // the same, the frame drawn as the mode says
    Presentador presentador;
    Modo modo = Modo::Entero;
    double cpu = 0;  // CPU time of the last frame

    // One frame: `con_marco` false draws an empty ImGui frame.
    double marco(bool con_marco, ImVec2 puntero, int* vertices) {
        const auto a = std::chrono::steady_clock::now();
        const double c0 = cpu_ms();
        glfwPollEvents();
        ImGui_ImplOpenGL3_NewFrame();
        asentar_atlas(*ImGui::GetIO().Fonts);  // as the window does
        ImGui_ImplGlfw_NewFrame();
        ImGui::GetIO().MousePos = puntero;
        ImGui::GetIO().MouseDown[0] = boton;
        ImGui::NewFrame();
        if (con_marco) actualizar(app, EntradaMarco{});
        ImGui::Render();
        int w = 0, h = 0;
        glfwGetFramebufferSize(ventana, &w, &h);
        // The window's own way to the screen: only what changed is filled.
        if (modo == Modo::Entero || antes_de_mostrar) presentador.olvidar();
        const bool dibujado = presentador.dibujar(ImGui::GetDrawData(), w, h, a_vec4(color_fondo()));
        glFinish();
        if (antes_de_mostrar) antes_de_mostrar();  // the back buffer, before any swap
        if (antes_de_lectura) antes_de_lectura();
        if (vertices != nullptr) *vertices = ImGui::GetDrawData()->TotalVtxCount;
        const double t = ms_desde(a);
        if (dibujado) glfwSwapBuffers(ventana);
        cpu = cpu_ms() - c0;
        return t;
    }

    void fila(const std::string& nombre, bool con_marco, ImVec2 puntero, const std::function<void()>& vista) {
        for (const Modo m : {Modo::Entero, Modo::Desplazando, Modo::Igual}) {
            if (!con_marco && m != Modo::Entero) continue;
            modo = m;
            std::vector<double> t, c;
            int vertices = 0;
            for (int i = 0; i < MARCOS; ++i) {
                if (vista) vista();  // the view is put back before every frame
                if (m == Modo::Desplazando) app.desplazamiento.y += static_cast<float>(i % 2);
                t.push_back(marco(con_marco, puntero, &vertices));
                c.push_back(cpu);
            }
            const Tiempos r = resumir(std::move(t));
            const Tiempos rc = resumir(std::move(c));
            const char* como = m == Modo::Entero ? "entero" : m == Modo::Desplazando ? "desplaz." : "igual";
            std::printf("  %-46s %-8s %8s ms %8s ms %8s ms %8d\n", nombre.c_str(), como, num(r.mediana).c_str(),
                        num(r.p95).c_str(), num(rc.mediana).c_str(), vertices);
        }
        modo = Modo::Entero;
    }
};

// The canvas's top-left 560 × 360 pixels of the frame being drawn.
constexpr int ANCHO_CAPTURA = 560, ALTO_CAPTURA = 360;
std::vector<unsigned char> recorte(GLFWwindow* v, const RectP& a) {
    int w = 0, h = 0;
    glfwGetFramebufferSize(v, &w, &h);
    std::vector<unsigned char> px(static_cast<std::size_t>(ANCHO_CAPTURA) * ALTO_CAPTURA * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(static_cast<int>(a.x0), h - static_cast<int>(a.y0) - ALTO_CAPTURA, ANCHO_CAPTURA, ALTO_CAPTURA,
                 GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Rows come bottom first.
    std::vector<unsigned char> r(px.size());
    const std::size_t fila = static_cast<std::size_t>(ANCHO_CAPTURA) * 4;
    for (int y = 0; y < ALTO_CAPTURA; ++y)
        std::copy_n(px.begin() + static_cast<std::ptrdiff_t>(fila * (ALTO_CAPTURA - 1 - y)), fila,
                    r.begin() + static_cast<std::ptrdiff_t>(fila * y));
    return r;
}

void escribir_capturas(Banco& b, Aplicacion& app, ImGuiContext* ctx, const RectP& a, const std::string& carpeta) {
    const DiagramaFuncion& d = app.cache_diagrama.diagrama;
    const float W = a.x1 - a.x0, H = a.y1 - a.y0;
    const ImVec2 encima{(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2};
    const auto subir = app.textura_reticula.subir;
    for (const bool oscuro : {false, true}) {
        aplicar_tema(ctx, oscuro);
        app.ajustes.oscuro = oscuro;
        for (const float zoom : {0.0f, 1.0f, 2.5f}) {
            std::vector<unsigned char> lado[2];
            for (int k = 0; k < 2; ++k) {
                app.textura_reticula.subir = k == 0 ? nullptr : subir;
                app.zoom = zoom == 0.0f ? vista_ajustada(W, H, d.ancho, d.alto).zoom : zoom;
                // The function's middle in the middle of the picture.
                app.desplazamiento = {ANCHO_CAPTURA / 2.0f - d.ancho / 2.0f * app.zoom - 3.0f, 7.0f};
                for (int i = 0; i < 2; ++i) b.marco(true, encima, nullptr);
                b.antes_de_mostrar = [&] { lado[k] = recorte(b.ventana, a); };
                b.marco(true, encima, nullptr);
                b.antes_de_mostrar = nullptr;
            }
            std::vector<unsigned char> junto(static_cast<std::size_t>(ANCHO_CAPTURA) * 2 * ALTO_CAPTURA * 4);
            const std::size_t fila = static_cast<std::size_t>(ANCHO_CAPTURA) * 4;
            for (int y = 0; y < ALTO_CAPTURA; ++y)
                for (int k = 0; k < 2; ++k)
                    std::copy_n(lado[k].begin() + static_cast<std::ptrdiff_t>(fila * y), fila,
                                junto.begin() + static_cast<std::ptrdiff_t>(fila * (2 * y + k)));
            const std::string nombre = carpeta + "/reticula_" + (oscuro ? "oscuro" : "claro") + "_" +
                                       (zoom == 0.0f ? "ajuste" : zoom == 1.0f ? "zoom1" : "zoom2_5") + ".png";
            stbi_write_png(nombre.c_str(), ANCHO_CAPTURA * 2, ALTO_CAPTURA, 4, junto.data(),
                           ANCHO_CAPTURA * 2 * 4);
            std::printf("%s\n", nombre.c_str());
        }
    }
    app.textura_reticula.subir = subir;

    // The picture after a partial repaint must be the one a whole repaint
    // gives: from each zoom's view, the view scrolled and the pointer moved,
    // drawn as the window does, against the same frame drawn whole.
    aplicar_tema(ctx, false);
    app.ajustes.oscuro = false;
    int distintos = 0;
    for (const float zoom : {0.0f, 1.0f, 2.5f}) {
        app.zoom = zoom == 0.0f ? vista_ajustada(W, H, d.ancho, d.alto).zoom : zoom;
        app.desplazamiento = {x_centrada(W, d.ancho, app.zoom), 0.0f};
        for (int i = 0; i < 2; ++i) b.marco(true, encima, nullptr);
        b.modo = Modo::Igual;
        app.desplazamiento.y -= 37.0f;
        b.marco(true, {encima.x + 90, encima.y + 40}, nullptr);  // the pointer state settles
        std::vector<unsigned char> parcial, entero;
        b.antes_de_lectura = [&] { parcial = recorte(b.ventana, a); };
        b.marco(true, {encima.x + 90, encima.y + 40}, nullptr);
        b.antes_de_lectura = [&] { entero = recorte(b.ventana, a); };
        b.modo = Modo::Entero;
        b.marco(true, {encima.x + 90, encima.y + 40}, nullptr);
        b.antes_de_lectura = nullptr;
        for (std::size_t i = 0; i < parcial.size(); ++i) distintos += parcial[i] != entero[i] ? 1 : 0;
    }
    std::printf("Repintado parcial frente a entero: %d bytes distintos\n", distintos);
}

// Every view, without and with a paused run and a drag.
void medir_vistas(Banco& b, Aplicacion& app_ref, const RectP& a) {
    Aplicacion* app = &app_ref;
    const ImVec2 fuera{720, 890};  // over the status bar
    {
        const ImVec2 encima{(a.x0 + a.x1) / 2 - 150, (a.y0 + a.y1) / 2};
        const DiagramaFuncion& d = app->cache_diagrama.diagrama;
        const float W = a.x1 - a.x0, H = a.y1 - a.y0;
        std::printf("Ventana real 1440 × 900, lienzo %.0f × %.0f, %zu cajas, %d marcos por fila (cada uno con "
                    "glFinish)\n",
                    W, H, d.cajas.size(), MARCOS);
        std::printf("  %-46s %-8s %11s %11s %11s %8s\n", "vista", "marco", "mediana", "p95", "CPU (med.)",
                    "vértices");
        b.fila("ventana sin contenido (ImGui vacío)", false, fuera, nullptr);
        b.fila("marco con el lienzo: retícula sola", true, fuera, [&] {
            app->zoom = 1.0f;
            app->desplazamiento = {-1e6f, -1e6f};
        });
        const auto poner = [&](const VistaBench& v) {
            app->zoom = v.zoom == 0.0f ? vista_ajustada(W, H, d.ancho, d.alto).zoom : v.zoom;
            const float dy = v.donde == 0.0f   ? 0.0f
                             : v.donde == 0.5f ? H / 2 - d.alto / 2 * app->zoom
                                               : H - d.alto * app->zoom;
            app->desplazamiento = {x_centrada(W, d.ancho, app->zoom), dy};
        };
        for (const VistaBench& v : vistas()) b.fila(describir(v), true, v.puntero ? encima : fuera, [&] { poner(v); });

        const IdBloque hondo = pausa_profunda(*app);
        std::printf("  con una ejecución en pausa en %s, Depurar, conteos y un bloque arrastrado:\n", hondo.c_str());
        b.boton = true;
        for (const VistaBench& v : vistas()) {
            if (!v.puntero) continue;
            b.fila(describir(v), true, encima, [&] {
                poner(v);
                app->arrastre = arrastre::Bloque{hondo};
            });
        }
        b.boton = false;
        app->arrastre.reset();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--escribir") {
        // Without the blanks between tokens, so that a million blocks stay
        // within the size a document may have.
        const std::string bonito = programa_a_json(programa_generado(argc == 4 ? std::atoi(argv[3]) : 2000));
        std::string compacto;
        compacto.reserve(bonito.size() / 2);
        bool en_texto = false, escapado = false;
        for (const char c : bonito) {
            if (en_texto) {
                compacto += c;
                en_texto = escapado || c != '"';
                escapado = !escapado && c == '\\';
            } else if (c != ' ' && c != '\n') {
                compacto += c;
                en_texto = c == '"';
            }
        }
        std::ofstream(argv[2]) << compacto;
        return 0;
    }
    const bool puntos = argc == 2 && std::string(argv[1]) == "--puntos";
    const bool fuera_de_pantalla = argc == 2 && std::string(argv[1]) == "--fuera";
    const std::string capturas = argc == 3 && std::string(argv[1]) == "--capturas" ? argv[2] : "";
    const banco::ConfigBanco config;
    const banco::VentanaImGuiBanco w("Banco del lienzo");
    if (!w.lista()) return 1;
    GLFWwindow* ventana = w.ventana();
    ImGuiContext* ctx = w.contexto();
    ImGuiIO& io = ImGui::GetIO();
    {
        PuertosFalsos puertos;
        auto app = Aplicacion::crear(puertos.puertos());
        instalar_fuentes(io);
        aplicar_tema(ctx, false);
        if (!puntos) app->textura_reticula.subir = subir_tile_repetido;
        std::printf("Retícula: %s\n", puntos ? "un círculo por punto" : "un cuadro con textura");
        app->programa_actual = programa_generado(2000);
        app->funcion_visible = "grande";
        ++app->revision;
        Banco b{ventana, *app, false, {}, {}, {}, Modo::Entero, 0};
        // As the window does, unless asked to keep its picture off-screen and swap.
        const bool parcial = !fuera_de_pantalla && b.presentador.copiar_por_zonas(ventana);
        std::printf("Presentación: %s\n", parcial ? "sólo las zonas cambiadas, copiadas a la pantalla"
                                                  : "buffer fuera de pantalla copiado entero y cambio de buffers");
        const ImVec2 fuera{720, 890};  // over the status bar
        for (int i = 0; i < 3; ++i) b.marco(true, fuera, nullptr);
        const RectP a = area_lienzo();
        if (!capturas.empty()) {
            escribir_capturas(b, *app, ctx, a, capturas);
        } else {
            medir_vistas(b, *app, a);
        }
        subir_tile_repetido(0, {}, app->textura_reticula.id);
        b.presentador.liberar();
    }
    return 0;
}
