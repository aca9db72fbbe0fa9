// The canvas inside the whole frame, on a windowless ImGui with both side
// bars pinned: the input box stays inside the canvas, leaves the keyboard
// to whoever took it and lets the keys that type nothing act; the view is
// fitted again when the canvas changes size or another function is shown,
// unless the user moved it.
#include <cmath>
#include <functional>
#include <optional>

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "app/accion_archivo.hpp"
#include "app/aplicacion.hpp"
#include "app/control_ejecucion.hpp"
#include "app/puertos_falsos.hpp"
#include "interprete/programas.hpp"
#include "banco_barras.hpp"
#include "estilo/widgets.hpp"
#include "lienzo/cabecera.hpp"
#include "lienzo/caja_entrada.hpp"
#include "lienzo/vista.hpp"
#include "marco/atajos.hpp"
#include "marco/panel_derecho_interno.hpp"
#include "marco/panel_derecho_logica.hpp"
#include "marco/ventana_marco.hpp"
#include "marco/tras_evento.hpp"
#include "modelo/arbol.hpp"
#include "modelo/ejemplos.hpp"

namespace tolvani {
namespace {

constexpr int CODIGO_ESC = GLFW_KEY_ESCAPE;

EntradaMarco teclas(std::vector<PulsacionTecla> p, bool ctrl = false) {
    EntradaMarco e;
    e.pulsaciones = std::move(p);
    for (PulsacionTecla& x : e.pulsaciones) x.ctrl = ctrl;
    return e;
}
PulsacionTecla tecla_(int codigo, std::string nombre = "") {
    PulsacionTecla p;
    p.tecla = codigo;
    p.nombre = std::move(nombre);
    return p;
}

class VistaMarco : public prueba::BancoBarras {
protected:
    void SetUp() override {
        BancoBarras::SetUp();
        ASSERT_TRUE(app_->ajustes.fijo_izq && app_->ajustes.fijo_der);
        reemplazar_programa(*app_, ejemplo_mayor(), std::nullopt);
    }
    using BancoBarras::marco;
    // One frame with these keys.
    void marco(const EntradaMarco& e) {
        dibujo_ = [this, e] { actualizar(*app_, e); };
        marco();
        dibujo_ = [this] { actualizar(*app_, {}); };
    }
    void marcos(int n) {
        for (int i = 0; i < n; ++i) marco();
    }
    static void pantalla(float w, float h) { ImGui::GetIO().DisplaySize = {w, h}; }
    static const ImGuiWindow* caja() { return prueba::buscar_ventana_activa(NOMBRE_CAJA_ENTRADA); }
    void esperar_entrada() {
        ASSERT_TRUE(iniciar_ejecucion(*app_));
        for (int i = 0; i < 20 && app_->sesion->estado == EstadoSesion::EnPausa; ++i) avanzar_sesion(*app_->sesion);
        ASSERT_EQ(app_->sesion->estado, EstadoSesion::EsperandoEntrada);
    }
    RectP bloque_en_pantalla() const { return caja_en_pantalla(app_->sesion->solicitud->bloque); }
    // "Mayor de tres" and a copy of its Main, with ids of its own, as "otra"
    // (cut to `bloques` blocks when given).
    void con_otra_funcion(std::size_t bloques = 0, std::string nombre = "otra") {
        Programa p = ejemplo_mayor();
        Funcion f = p.functions[0];
        f.id = "otra";
        f.name = std::move(nombre);
        for (Bloque& b : f.body) renovar_ids(b);
        if (bloques > 0) f.body.resize(bloques);
        p.functions.push_back(f);
        reemplazar_programa(*app_, std::move(p), std::nullopt);
    }
};

bool contiene(RectP fuera, RectP dentro) {
    // ImGui puts windows on whole pixels.
    return dentro.x0 >= std::floor(fuera.x0) && dentro.y0 >= std::floor(fuera.y0) && dentro.x1 <= fuera.x1 + 0.5f &&
           dentro.y1 <= fuera.y1 + 0.5f;
}
bool se_cruzan(RectP a, RectP b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Wherever the student pans or zooms, the box stays inside the canvas; on
// the frame it appears, the view brings its block into sight beside it.
TEST_F(VistaMarco, LaCajaQuedaDentroDelLienzoConLosDosPanelesFijos) {
    for (const ImVec2 tam : {ImVec2{1100, 700}, ImVec2{1440, 900}}) {
        SCOPED_TRACE(std::to_string(int(tam.x)) + "×" + std::to_string(int(tam.y)));
        crear_app();
        reemplazar_programa(*app_, ejemplo_mayor(), std::nullopt);
        pantalla(tam.x, tam.y);
        marcos(2);
        // The block far below the canvas when the run starts waiting.
        app_->seguir_ejecucion = false;
        app_->desplazamiento.y = -2000;
        esperar_entrada();
        marcos(3);
        ASSERT_TRUE(caja() != nullptr);
        const RectP b = bloque_en_pantalla();
        EXPECT_TRUE(contiene(lienzo(), b)) << "the block brought into view";
        EXPECT_TRUE(contiene(lienzo(), rect_de(caja())));
        EXPECT_FALSE(se_cruzan(rect_de(caja()), b)) << "the box beside, below or above the block";

        for (const float z : {0.5f, 1.0f, 2.5f}) {
            for (float dx = -1500; dx <= 1500; dx += 250) {
                for (float dy = -1500; dy <= 1500; dy += 250) {
                    app_->zoom = z;
                    app_->desplazamiento = {dx, dy};
                    marcos(2);
                    ASSERT_TRUE(caja() != nullptr);
                    ASSERT_TRUE(contiene(lienzo(), rect_de(caja())))
                        << "zoom " << z << " pan " << dx << "," << dy;
                }
            }
        }
    }
    pantalla(1440, 900);
}

// The box takes the keyboard when it appears, when clicked and whenever
// nothing holds it; zoom and Esc act while its field has it.
TEST_F(VistaMarco, LaCajaRecuperaElTecladoYLasTeclasQueNoEscribenActuan) {
    marcos(2);
    esperar_entrada();
    marcos(3);
    ASSERT_TRUE(caja_entrada_tiene_teclado()) << "focused as it appears";

    app_->zoom = 0.5f;
    marco(teclas({tecla_('0', "0")}, true));
    EXPECT_EQ(app_->zoom, 1.0f) << "Ctrl+0";
    app_->vista_amplia = true;
    marco(teclas({tecla_(CODIGO_ESC)}));
    EXPECT_FALSE(app_->vista_amplia) << "Esc";

    // A click on the canvas takes the keyboard away; nothing else holds
    // it, so the box takes it back in the frames after (answers typed then
    // are not lost).
    const RectP a = lienzo();
    clic_en(ImVec2{a.x0 + 15, a.y1 - 15});
    marcos(24);  // once the click can no longer become a double click
    EXPECT_TRUE(caja_entrada_tiene_teclado());
    // A click on the field takes it again.
    const ImGuiWindow* w = caja();
    ASSERT_TRUE(w != nullptr);
    clic_en(ImVec2{w->Pos.x + 16 + 40, w->Pos.y + w->Size.y - 14 - 19});
    EXPECT_TRUE(caja_entrada_tiene_teclado());
}

// The lists of the window: the toolbar's run target and speed, and the
// canvas header's "Vista", a combo only in its compact form: in the small
// window with both side bars pinned, over a function of a long name.
struct ListaDeLaVentana {
    const char* nombre;
    ImVec2 pantalla;
};
const ListaDeLaVentana LISTAS[] = {
    {"velocidad", {1440, 900}},
    {"correr_desde", {1440, 900}},
    {"velocidad", {1100, 700}},
    {"Vista", {1100, 700}},
};

class ListasMarco : public VistaMarco {
protected:
    void TearDown() override {
        ImGui::SetCurrentContext(imgui_.ctx());
        imgui_lista_.reset();
        VistaMarco::TearDown();
    }
    // A fresh editor on "Mayor de tres" at the list's window size, in an
    // ImGui of its own (nothing an earlier list left open reaches it), with
    // the list opened by a click on its closed box. For "Vista", a copy of
    // Main is shown and is what F5 runs.
    void abrir(const ListaDeLaVentana& l) {
        crear_app();
        imgui_lista_.emplace();
        aplicar_tema(imgui_lista_->ctx(), app_->ajustes.oscuro);
        reemplazar_programa(*app_, ejemplo_mayor(), std::nullopt);
        if (std::string_view(l.nombre) == "Vista") {
            con_otra_funcion(0, "compara_los_tres_numeros_leidos");
            app_->funcion_visible = "otra";
            app_->correr_desde = "otra";
        }
        pantalla(l.pantalla.x, l.pantalla.y);
        marcos(2);
        clic_en(punto(l.nombre));
        ASSERT_TRUE(lista_abierta()) << l.nombre;
    }
    // The centre of the list's closed box as the last frame drew it: the
    // header's combo lies against the card's right margin, on its row (10
    // below the card's top).
    ImVec2 punto(const std::string& nombre) {
        if (nombre != "Vista") {
            const ControlDibujado& c = control(nombre);
            return {(c.min.x + c.max.x) / 2.0f, (c.min.y + c.max.y) / 2.0f};
        }
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            const std::string_view n(w->Name);
            if (!w->Active || !n.starts_with("##centro") || n.find("/##tarjeta_") == std::string_view::npos) continue;
            return {w->Pos.x + w->Size.x - MARGEN_DER_CABECERA - ANCHO_COMBO_VISTA / 2.0f,
                    w->Pos.y + 10.0f + ImGui::GetFrameHeight() / 2.0f};
        }
        ADD_FAILURE() << "no card in the centre";
        return {};
    }

    std::optional<prueba::ImGuiSinVentana> imgui_lista_;
};

// With a list open, F5 runs "Mayor de tres" to its first input: the list
// closes as the run starts waiting, what the student types next goes to
// the box, and Enter sends it to the run.
TEST_F(ListasMarco, AlEsperarUnDatoLaListaSeCierraYLaCajaTomaLoQueSeEscribe) {
    for (const ListaDeLaVentana& l : LISTAS) {
        SCOPED_TRACE(std::string(l.nombre) + " " + std::to_string(int(l.pantalla.x)));
        abrir(l);
        marco(teclas({tecla_(tecla::F5)}));
        ASSERT_TRUE(app_->sesion && app_->corriendo);
        // Steps at the chosen speed until the run waits at "Leer a".
        for (int i = 0; i < 40 && app_->sesion->estado != EstadoSesion::EsperandoEntrada; ++i) {
            falsos_.reloj->avanzar(std::chrono::milliseconds(100));
            marco();
        }
        ASSERT_EQ(app_->sesion->estado, EstadoSesion::EsperandoEntrada);
        EXPECT_FALSE(lista_abierta()) << "closed in the frame the box appears";
        marco();  // the box's field takes the keyboard
        ImGuiIO& io = ImGui::GetIO();
        io.AddInputCharactersUTF8("42");
        marco();
        EXPECT_TRUE(caja_entrada_tiene_teclado());
        EXPECT_EQ(app_->texto_entrada, "42");
        io.KeysDown[tecla::ENTER] = true;
        marco();
        io.KeysDown[tecla::ENTER] = false;
        marco();
        EXPECT_EQ(app_->sesion->entradas, std::vector<std::string>{"42"});
    }
    pantalla(1440, 900);
}

// Esc with a list open closes the list, as it closes a menu, and does
// nothing else that frame: the busy assistant goes on, the selection stays.
// The next Esc stops the assistant, the one after clears the selection.
TEST_F(ListasMarco, EscCierraLaListaAbiertaYNadaMas) {
    for (const ListaDeLaVentana& l : LISTAS) {
        SCOPED_TRACE(std::string(l.nombre) + " " + std::to_string(int(l.pantalla.x)));
        abrir(l);
        app_->bloque_seleccionado = app_->programa_actual.functions[0].body[0].id;
        app_->estado_agente.ocupado = true;
        marco(teclas({tecla_(CODIGO_ESC)}));
        marco();
        EXPECT_FALSE(lista_abierta());
        EXPECT_FALSE(app_->estado_agente.cancelar->load());
        EXPECT_TRUE(app_->bloque_seleccionado);
        marco(teclas({tecla_(CODIGO_ESC)}));
        EXPECT_TRUE(app_->estado_agente.cancelar->load());
        app_->estado_agente.ocupado = false;
        marco(teclas({tecla_(CODIGO_ESC)}));
        EXPECT_FALSE(app_->bloque_seleccionado);
    }
    pantalla(1440, 900);
}

// A box appearing while a dialog is open leaves the keyboard alone.
TEST_F(VistaMarco, LaCajaNoTomaElTecladoBajoUnDialogo) {
    marcos(2);
    app_->confirmacion = Confirmacion{};
    esperar_entrada();
    marcos(3);
    EXPECT_FALSE(caja_entrada_tiene_teclado());
    EXPECT_FALSE(app_->enfocar_entrada);
}

// The canvas area's size changes: a fitted view is fitted again, also
// after the wide view is left with Esc; a view the user zoomed stays.
TEST_F(VistaMarco, LaVistaSeReajustaAlCambiarElTamanoDelLienzo) {
    const auto ajuste = [&] {
        const RectP a = lienzo();
        const DiagramaFuncion& d = app_->cache_diagrama.diagrama;
        return vista_ajustada(a.x1 - a.x0, a.y1 - a.y0, d.ancho, d.alto);
    };
    marcos(2);
    app_->ajustar_pendiente = true;
    marcos(2);
    EXPECT_EQ((Vista{app_->zoom, app_->desplazamiento}), ajuste());
    pantalla(1100, 700);
    marcos(2);
    EXPECT_EQ((Vista{app_->zoom, app_->desplazamiento}), ajuste()) << "window made smaller";

    // Wide view in with F (fitted), out with Esc: fitted to the narrower
    // canvas again.
    marco(teclas({tecla_('F', "f")}));
    marcos(2);
    ASSERT_TRUE(app_->vista_amplia);
    EXPECT_EQ((Vista{app_->zoom, app_->desplazamiento}), ajuste()) << "wide";
    marco(teclas({tecla_(CODIGO_ESC)}));
    marcos(2);
    ASSERT_FALSE(app_->vista_amplia);
    EXPECT_EQ((Vista{app_->zoom, app_->desplazamiento}), ajuste()) << "back from the wide view";

    // Unpinning the right bar widens the canvas: fitted again.
    app_->ajustes.fijo_der = false;
    marcos(3);
    EXPECT_EQ((Vista{app_->zoom, app_->desplazamiento}), ajuste()) << "right bar unpinned";
    app_->ajustes.fijo_der = true;

    // The user zooms: the view stays through a resize.
    marcos(2);
    marco(teclas({tecla_('-', "-")}, true));
    marcos(1);
    const Vista puesta{app_->zoom, app_->desplazamiento};
    pantalla(1440, 900);
    marcos(3);
    EXPECT_EQ((Vista{app_->zoom, app_->desplazamiento}), puesta) << "zoomed by the user";
    pantalla(1440, 900);
}

// Another function on a fitted view is fitted; on a view the user panned it
// starts afresh.
TEST_F(VistaMarco, OtraFuncionSeAjustaSiLaVistaEstabaAjustada) {
    con_otra_funcion(1);
    const IdBloque main_id = app_->programa_actual.functions[0].id;
    marcos(2);
    app_->ajustar_pendiente = true;
    marcos(2);
    const float zoom_main = app_->zoom;
    app_->funcion_visible = "otra";
    marcos(2);
    const RectP a = lienzo();
    const DiagramaFuncion& d = app_->cache_diagrama.diagrama;
    EXPECT_EQ(app_->zoom, vista_ajustada(a.x1 - a.x0, a.y1 - a.y0, d.ancho, d.alto).zoom);
    EXPECT_NE(app_->zoom, zoom_main);

    // The wheel pans: the user's view; the next function keeps the zoom.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = {(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2};
    marco();
    io.MouseWheel = -1;
    marco();
    io.MouseWheel = 0;
    ASSERT_EQ(app_->memoria_vista.modo, Aplicacion::ModoVista::Libre);
    app_->funcion_visible = main_id;
    marcos(2);
    const RectP b = lienzo();
    EXPECT_EQ((Vista{app_->zoom, app_->desplazamiento}),
              vista_inicial(b.x1 - b.x0, app_->cache_diagrama.diagrama.ancho));
}

// Where the untouched view goes: a fresh one fits the diagram across the
// canvas (its main column in sight) at zoom 1 or less; each case drives the
// frame as a student would and then checks the view against a fresh one.
TEST_F(VistaMarco, UnaVistaSinTocarSeColocaDeNuevoYUnaNuevaEmpiezaDeCero) {
    const auto fresca = [&] {
        const RectP a = lienzo();
        return vista_inicial(a.x1 - a.x0, app_->cache_diagrama.diagrama.ancho);
    };
    const auto rueda = [&] {
        const RectP a = lienzo();
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = {(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2};
        marco();
        io.MouseWheel = -2;
        marco();
        io.MouseWheel = 0;
        ASSERT_EQ(app_->memoria_vista.modo, Aplicacion::ModoVista::Libre);
    };
    // The main column: the start terminal's centre, across.
    const auto columna_en_vista = [&] {
        const RectP a = lienzo();
        const Caja& inicio = app_->cache_diagrama.diagrama.cajas.front();
        const float x = a.x0 + app_->desplazamiento.x + (inicio.x0 + inicio.x1) / 2 * app_->zoom;
        return x > a.x0 && x < a.x1;
    };
    // A wide function: a decision in a decision, each branch with a long
    // output, wider than the small window's canvas at zoom 1.
    const auto ancho = [] {
        Programa p = ejemplo_mayor();
        std::vector<Bloque> cuerpo{Bloque{"s", false, "", bloque::Salida{std::string(30, 'x'), true}}};
        for (int i = 0; i < 2; ++i) {
            std::vector<Bloque> otra = cuerpo;
            for (Bloque& b : otra) renovar_ids(b);
            Bloque si{"si" + std::to_string(i), false, "", bloque::Si{"a > b", {}, {}}};
            si.como<bloque::Si>()->yes = std::move(cuerpo);
            si.como<bloque::Si>()->no = std::move(otra);
            cuerpo = {std::move(si)};
        }
        p.functions[0].body = std::move(cuerpo);
        return p;
    };
    struct Caso {
        const char* nombre;
        std::function<void()> antes, accion;
    };
    const std::vector<Caso> casos{
        {"fresh window made smaller", [&] { reemplazar_programa(*app_, ancho(), std::nullopt); },
         [&] { pantalla(1100, 700); }},
        {"panned, then a new program", [&] { rueda(); },
         [&] { ejecutar_accion_pendiente(*app_, accion::Nuevo{}); }},
        {"panned, then another function", [&] { con_otra_funcion(); marcos(2); rueda(); },
         [&] { app_->funcion_visible = "otra"; }},
        {"a new program after a pan, then made smaller",
         [&] { rueda(); ejecutar_accion_pendiente(*app_, accion::Nuevo{}); marcos(2);
               reemplazar_programa(*app_, ancho(), std::nullopt); marcos(2); rueda();
               ejecutar_accion_pendiente(*app_, accion::Nuevo{}); },
         [&] { pantalla(1100, 700); }},
        {"a wide program undone to the empty one",
         [&] { ejecutar_accion_pendiente(*app_, accion::Nuevo{}); marcos(2);
               editar(*app_, Regla::Completa, [&](Programa& p) { p.functions[0].body = ancho().functions[0].body; }); },
         [&] { deshacer(*app_); }},
        {"panned over a wide program, undone to the empty one",
         [&] { ejecutar_accion_pendiente(*app_, accion::Nuevo{}); marcos(2);
               editar(*app_, Regla::Completa, [&](Programa& p) { p.functions[0].body = ancho().functions[0].body; });
               marcos(2); rueda(); app_->desplazamiento = {-3000.0f, -200.0f}; },
         [&] { deshacer(*app_); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        pantalla(1440, 900);
        reemplazar_programa(*app_, ejemplo_mayor(), std::nullopt);
        marcos(3);
        c.antes();
        marcos(2);
        c.accion();
        marcos(3);
        EXPECT_EQ((Vista{app_->zoom, app_->desplazamiento}), fresca());
        EXPECT_EQ(app_->memoria_vista.modo, Aplicacion::ModoVista::Centrada);
        EXPECT_TRUE(columna_en_vista());
    }
    // The wide program at the small window is fitted across, not cut.
    pantalla(1100, 700);
    reemplazar_programa(*app_, ancho(), std::nullopt);
    marcos(3);
    const RectP a = lienzo();
    EXPECT_LT(app_->zoom, 1.0f);
    EXPECT_LE(app_->cache_diagrama.diagrama.ancho * app_->zoom, a.x1 - a.x0);
    pantalla(1440, 900);
}

// A row of the Traza or the console shows its block even while the view
// follows the run; following takes over again at the run's next step.
TEST_F(VistaMarco, UnaFilaMuestraSuBloqueAunqueSeSigaLaEjecucion) {
    con_otra_funcion();
    const IdBloque main_id = app_->programa_actual.functions[0].id;
    ASSERT_TRUE(app_->seguir_ejecucion);
    ASSERT_TRUE(iniciar_ejecucion(*app_));
    avanzar_sesion(*app_->sesion);
    marcos(3);
    ASSERT_EQ(app_->funcion_visible, main_id);
    ir_a_bloque(*app_, app_->programa_actual.functions[1].body[1].id);
    marcos(3);
    EXPECT_EQ(app_->funcion_visible, "otra");
    avanzar_sesion(*app_->sesion);
    marcos(3);
    EXPECT_EQ(app_->funcion_visible, main_id);
}

// What a run freed goes back to the system once it has ended, whichever
// part of the frame ended it: automatic stepping after F5, steps by hand
// (F10), the stop button drawn after both.
TEST_F(VistaMarco, LoQueLiberaUnaEjecucionTerminadaVuelveAlSistema) {
    const int& devoluciones = falsos_.asignador->devoluciones;
    reemplazar_programa(*app_, prueba::programa({prueba::declarar("x"), prueba::asignar("x", "1")}), std::nullopt);
    app_->ajustes.velocidad = INDICE_INSTANTANEO;
    marco(teclas({tecla_(tecla::F5)}));
    for (int i = 0; i < 20 && app_->corriendo; ++i) marco();
    ASSERT_EQ(app_->sesion->estado, EstadoSesion::Finalizado);
    EXPECT_EQ(devoluciones, 1);

    marco(teclas({tecla_(tecla::F10)}));  // a fresh run, not stepped
    ASSERT_EQ(app_->sesion->estado, EstadoSesion::EnPausa);
    for (int i = 0; i < 20 && app_->sesion->estado != EstadoSesion::Finalizado; ++i) {
        marco(teclas({tecla_(tecla::F10)}));
        if (app_->sesion->estado == EstadoSesion::EnPausa) {
            EXPECT_EQ(devoluciones, 1) << "paso " << app_->sesion->pasos;
        }
    }
    EXPECT_EQ(devoluciones, 2);

    marco(teclas({tecla_(tecla::F10)}));
    ASSERT_EQ(app_->sesion->estado, EstadoSesion::EnPausa);
    marco();
    ASSERT_TRUE(control("detener").habilitado);
    clic("detener");
    EXPECT_FALSE(app_->sesion);
    EXPECT_EQ(devoluciones, 3);
    marcos(3);
    EXPECT_EQ(devoluciones, 3);
}

// After each of these events, with no more input, the window draws the
// frames the parts that lay out by an earlier measure ask for, and rests on
// a picture one more frame would not change: the header folded for the new
// width, the input box at its height, a dialog whole.
TEST_F(VistaMarco, TrasUnEventoLaVentanaSeAsientaSinMasEntrada) {
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        std::function<void()> evento;  // draws the event's frame
    };
    const auto otra = [this] {
        con_otra_funcion();
        app_->funcion_visible = "otra";
    };
    const std::vector<Caso> casos = {
        {"la ventana se reduce con la cabecera de otra función", otra,
         [this] {
             pantalla(1100, 700);
             marco();
         }},
        {"la vista amplia", otra, [this] { marco(teclas({tecla_('F', "f")})); }},
        {"la caja de entrada aparece", {},
         [this] {
             esperar_entrada();
             marco();
         }},
        {"el editor de la función se abre", otra,
         [this] {
             app_->edicion_funcion = DialogoFuncion{app_->programa_actual.functions[1], false};
             marco();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        crear_app();
        reemplazar_programa(*app_, ejemplo_mayor(), std::nullopt);
        if (c.preparar) c.preparar();
        pantalla(1440, 900);
        ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        marcos(4);
        falsos_.ventana->repintados.clear();
        c.evento();
        const auto pidio_otro = [&] {
            auto& r = falsos_.ventana->repintados;
            const bool si = std::find(r.begin(), r.end(), Duracion::zero()) != r.end();
            r.clear();
            return si;
        };
        const prueba::TrasEvento t = prueba::marcos_tras_evento([&] { marco(); }, pidio_otro);
        EXPECT_LT(t.marcos, 20);
        EXPECT_TRUE(prueba::otro_marco_no_cambia_nada([&] { marco(); }));
    }
    pantalla(1440, 900);
}

// A touchpad's tap sends the press and its release together: ImGui sees the
// press in one frame and the release, where the click acts, in the next. The
// window draws what the click changed without more input: the tab clicked
// is underlined, not the one before it.
TEST_F(VistaMarco, UnToqueSeDibujaSinMasEntrada) {
    pantalla(1440, 900);
    ImGuiIO& io = ImGui::GetIO();
    marcos(4);
    const ImGuiWindow* tarjeta = prueba::buscar_ventana_activa("##tarjeta_derecha");
    ASSERT_TRUE(tarjeta != nullptr);
    // The centre of the "Código" tab: the tabs start 8 px into the card.
    float x = tarjeta->Pos.x + 8.0f;
    for (const DatosPestana& d : PESTANAS) {
        const float ancho = ancho_pestana(d.pestana, derecho::medir(Familia::Proporcional, 13.0f, d.etiqueta).x, false);
        if (d.pestana == Pestana::Codigo) {
            x += ancho / 2.0f;
            break;
        }
        x += ancho + 2.0f;
    }
    io.MousePos = ImVec2(x, tarjeta->Pos.y + 6.0f + 18.0f);
    marcos(2);
    falsos_.ventana->repintados.clear();
    io.MouseDown[0] = true;
    marco();  // the tap's frame: ImGui sees the press
    const auto pidio_otro = [&] {
        auto& r = falsos_.ventana->repintados;
        const bool si = std::find(r.begin(), r.end(), Duracion::zero()) != r.end();
        r.clear();
        return si;
    };
    const prueba::TrasEvento t = prueba::marcos_tras_evento(
        [&] {
            io.MouseDown[0] = false;
            marco();
        },
        pidio_otro);
    EXPECT_EQ(app_->pestana, Pestana::Codigo);
    EXPECT_LT(t.marcos, 20);
    EXPECT_TRUE(prueba::otro_marco_no_cambia_nada([&] { marco(); }));
}

}  // namespace
}  // namespace tolvani
