/*
 * Tests the editor's whole frame, actualizar, run on a windowless ImGui with fake ports that
 * record repaint requests, window titles, cursor shapes and opened links. Each marco call runs one
 * ImGui frame of dt seconds with the given EntradaMarco, and the tests check app_ state, ImGui
 * windows and the drawn-control records after it. The cases cover draining agent channels, sending
 * the title once, bounding huge texts, the notice's lifetime, theme timing, panel layout, popups
 * while the input box holds the keyboard, menus, drags, cursors and Esc in an agent turn; a few
 * tests call the pure layout and naming helpers directly.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "lienzo/pintor.hpp"
#include "marco/ventana_marco.hpp"
#include "marco/registro_marco.hpp"
#include "lienzo/caja_entrada.hpp"
#include "ejecucion/sesion.hpp"
#include "agente/cliente.hpp"
#include "agente/pestana_agente.hpp"
#include "agente/detener_agente.hpp"
#include "estilo/tema.hpp"
#include "estilo/entorno_imgui.hpp"
#include "estilo/texto_acotado.hpp"
#include "marco/barras.hpp"

namespace tolvani {
namespace {

using std::chrono::milliseconds;

// The editor's frame on a windowless ImGui, with fake ports and a fresh
// configuration folder.
class Marco : public prueba::EntornoImGui {
protected:
    void SetUp() override {
        EntornoImGui::SetUp();
    }

    // Runs one ImGui frame of dt seconds whose body is actualizar with input e.
    void marco(const EntradaMarco& e = {}, float dt = 1.0f / 60.0f) {
        imgui_.marco([&] { actualizar(*app_, e); }, dt);
    }
    // Active only for a window drawn in the latest frame.
    static bool ventana_activa(const char* nombre) {
        ImGuiWindow* w = ImGui::FindWindowByName(nombre);
        return w != nullptr && w->Active;
    }

};

TEST_F(Marco, ElMarcoTomaLaListaDeModelosYLosEventosDelAgente) {
    auto& ea = app_->estado_agente;
    ea.llave = "sk-prueba-1234";
    // Each crear_canal gives a sending and a receiving end; the receivers go into the agent state,
    // where the frame reads them.
    auto [modelos_tx, modelos_rx] = crear_canal<ResultadoModelos>();
    ea.receptor_modelos = std::move(modelos_rx);
    auto [eventos_tx, eventos_rx] = crear_canal<EventoAgente>();
    ea.receptor_turno = std::move(eventos_rx);
    ea.ocupado = true;

    // While both channels are empty, the frame asks for repaints in 150 ms and in 80 ms.
    marco();  // nothing has arrived: both ask for the next frame soon
    EXPECT_NE(std::find(falsos_.ventana->repintados.begin(), falsos_.ventana->repintados.end(), milliseconds(150)),
              falsos_.ventana->repintados.end());
    EXPECT_NE(std::find(falsos_.ventana->repintados.begin(), falsos_.ventana->repintados.end(), milliseconds(80)),
              falsos_.ventana->repintados.end());

    // The models result carries the same key the state holds.
    modelos_tx.enviar(ModelosRecibidos{"sk-prueba-1234", {{"claude-x", "X"}}});
    eventos_tx.enviar(evento_agente::Texto{"hola"});
    eventos_tx.enviar(evento_agente::Fin{});
    marco();
    // Once the models arrive, the receiver is dropped and the first model is chosen.
    EXPECT_FALSE(ea.receptor_modelos);
    EXPECT_EQ(ea.modelo, "claude-x");
    // The end event clears ocupado, and the text event becomes the one reply in the chat.
    EXPECT_FALSE(ea.ocupado);
    ASSERT_EQ(ea.chat.size(), 1u);
    EXPECT_EQ(std::get<chat::Respuesta>(ea.chat[0]).texto, "hola");
}

TEST_F(Marco, ElPrimerMarcoPoneElTituloYLosDemasNoLoRepiten) {
    marco();
    ASSERT_EQ(falsos_.ventana->titulos.size(), 1u);
    // Built from the program's title and its unsaved state.
    EXPECT_EQ(falsos_.ventana->titulos[0], "Mayor de tres — sin guardar · Tolvani");
    marco();
    EXPECT_EQ(falsos_.ventana->titulos.size(), 1u);
}

// A text of 100 000 characters in each place of the frame that records
// or draws one: the function list's names, the run selector, the status
// bar's position, a notice and the window title. What is recorded of each
// is no longer than a hover text, the notice stays within the window, and
// the title is the whole one, sent once.
TEST_F(Marco, TextosEnormesAcotadosEnCadaLugar) {
    // About 100 000 bytes: "F" followed by repeats of a chunk that holds a two-byte UTF-8 letter.
    std::string enorme = "F";
    while (enorme.size() < 100000) enorme += "abcdefghiñ";
    Programa& p = app_->programa_actual;
    p.title = enorme;
    Funcion f;
    f.id = "fEnorme";
    f.name = enorme;
    Bloque salida;
    salida.id = "sEnorme";
    salida.tipo = bloque::Salida{enorme, true};
    f.body.push_back(salida);
    p.functions.push_back(f);
    ++app_->revision;
    // Runs only from the huge function, paused at its output block, so the selector and the
    // position text both quote the huge name and text.
    app_->correr_desde = f.id;
    app_->sesion = iniciar_sesion(clonar_programa(p), 1, f.id);
    app_->sesion->posicion = PosicionSesion{"sEnorme", f.id};
    mostrar_aviso(*app_, "Condición de paro «" + enorme + "»: falla", TipoAviso::Error);
    marco();
    marco();

    // MAX_BYTES_TRAZO plus 32 bytes of room for the prefix a control adds, such as "Función ".
    const auto recortado = [](std::string_view t) { return t.size() <= MAX_BYTES_TRAZO + 32; };
    bool funcion = false;
    for (const ControlDibujado& c : controles_dibujados(*app_)) {
        EXPECT_TRUE(recortado(c.nombre)) << c.nombre.substr(0, 40) << ": " << c.nombre.size() << " bytes";
        EXPECT_TRUE(recortado(c.texto)) << c.nombre.substr(0, 40) << ": " << c.texto.size() << " bytes";
        // Shows that the function list's entry was drawn at all, so the bound above covered it.
        funcion = funcion || c.nombre.starts_with("Función Fabc");
    }
    EXPECT_TRUE(funcion);
    const ControlDibujado* correr = control_dibujado(*app_, "correr_desde");
    ASSERT_NE(correr, nullptr);
    EXPECT_TRUE(correr->texto.starts_with("Sólo Fabc"));
    const ControlDibujado* posicion = control_dibujado(*app_, "posicion");
    ASSERT_NE(posicion, nullptr);
    EXPECT_TRUE(posicion->texto.starts_with("Salida · Escribir Fabc"));

    ImGuiWindow* aviso = ImGui::FindWindowByName("##aviso");
    ASSERT_TRUE(aviso != nullptr && aviso->Active);
    // The notice wraps within the viewport rather than growing past its height.
    EXPECT_LT(aviso->Size.y, ImGui::GetMainViewport()->Size.y);

    ASSERT_EQ(falsos_.ventana->titulos.size(), 1u);
    EXPECT_TRUE(falsos_.ventana->titulos[0] == titulo_de_ventana(*app_));
    // The title is not cut: it starts with the whole huge text.
    EXPECT_TRUE(falsos_.ventana->titulos[0].starts_with(enorme));
}

TEST_F(Marco, ElAvisoSeVeHasta32sYPideMarcosCada300ms) {
    // A minimized console, so nothing but the notice asks for frames.
    app_->ajustes.consola_min = true;  // the expanded console's glow asks for frames too
    marco();
    EXPECT_TRUE(falsos_.ventana->repintados.empty());  // idle: nothing asked
    mostrar_aviso(*app_, "Guardado: x.tolvani", TipoAviso::Info);
    marco();
    EXPECT_TRUE(ventana_activa("##aviso"));  // drawn in the frame it was set
    ASSERT_FALSE(falsos_.ventana->repintados.empty());
    EXPECT_EQ(falsos_.ventana->repintados.back(), REPINTADO_AVISO);

    // 3200 ms after it was set the notice still shows; one nanosecond later it is gone.
    falsos_.reloj->avanzar(milliseconds(3200));
    marco();
    EXPECT_TRUE(app_->aviso);
    EXPECT_TRUE(ventana_activa("##aviso"));
    falsos_.reloj->avanzar(std::chrono::nanoseconds(1));
    // Cleared so the check below sees that the frame after expiry asks for nothing.
    falsos_.ventana->repintados.clear();
    marco();
    EXPECT_FALSE(app_->aviso);
    EXPECT_FALSE(ventana_activa("##aviso"));
    EXPECT_TRUE(falsos_.ventana->repintados.empty());
}

TEST_F(Marco, UnAvisoNuevoReemplazaAlAnteriorYCuentaDesdeElSuyo) {
    mostrar_aviso(*app_, "uno", TipoAviso::Info);
    falsos_.reloj->avanzar(milliseconds(3000));
    mostrar_aviso(*app_, "dos", TipoAviso::Error);
    // 6000 ms after the first notice but 3000 after the second: the second is still shown.
    falsos_.reloj->avanzar(milliseconds(3000));
    marco();
    ASSERT_TRUE(app_->aviso);
    EXPECT_EQ(app_->aviso->texto, "dos");
}

TEST_F(Marco, ElCambioDeTemaSeAplicaEnElMarcoSiguiente) {
    marco();
    EXPECT_EQ(tema_interfaz(), Tema::Claro);
    imgui_.marco([&] {
        actualizar(*app_, {});
        // Changed in the middle of a frame, the theme already applied stays until the next frame.
        app_->ajustes.oscuro = true;  // the menu's theme action, during a frame
    });
    EXPECT_EQ(tema_interfaz(), Tema::Claro);
    marco();
    EXPECT_EQ(tema_interfaz(), Tema::Oscuro);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]), rgb(0xe6ece8));
    // The bar drew its content (the panel itself adds no fill: the frame is
    // cleared to its colour).
    ImGuiWindow* barra = ImGui::FindWindowByName("##barra_superior");
    ASSERT_NE(barra, nullptr);
    // The top bar's first child window must hold vertices, so its content was drawn.
    ASSERT_FALSE(barra->DC.ChildWindows.empty());
    EXPECT_GT(barra->DC.ChildWindows[0]->DrawList->VtxBuffer.Size, 0);
}

TEST_F(Marco, LosPanelesOcupanSuLugar) {
    marco();
    struct Caso {
        const char* nombre;
        ImVec2 pos, tam;
    };
    // At 1440 × 900 the heights add up as 58 + 812 + 30 = 900 and the widths as 268 + 772 + 400 =
    // 1440.
    const Caso casos[] = {
        {"##barra_superior", {0, 0}, {1440, 58}},
        {"##barra_estado", {0, 870}, {1440, 30}},
        {"##panel_izquierdo", {0, 58}, {268, 812}},
        {"##panel_derecho", {1040, 58}, {400, 812}},
        {"##centro", {268, 58}, {772, 812}},
    };
    for (const auto& c : casos) {
        ImGuiWindow* w = ImGui::FindWindowByName(c.nombre);
        ASSERT_NE(w, nullptr) << c.nombre;
        EXPECT_EQ(w->Pos.x, c.pos.x) << c.nombre;
        EXPECT_EQ(w->Pos.y, c.pos.y) << c.nombre;
        EXPECT_EQ(w->Size.x, c.tam.x) << c.nombre;
        EXPECT_EQ(w->Size.y, c.tam.y) << c.nombre;
    }
}

// While a run waits at the input box and its field holds the keyboard, a
// toolbar list opens on a click whether the pointer rested on it first or
// came onto it in the same frame as the press (and the release): ImGui
// sees one frame with the button down either way.
TEST_F(Marco, UnaListaDeLaBarraSeAbreConLaCajaDeEntradaTengaONoElPunteroEncima) {
    for (const bool reposo : {true, false}) {
        SCOPED_TRACE(reposo ? "el puntero reposa antes" : "el puntero llega con el clic");
        // A fresh ImGui context and app per pass, made current, so the input box takes the
        // keyboard anew each time.
        prueba::ImGuiSinVentana imgui;  // a fresh context: the box appears anew
        crear_app();
        ImGui::SetCurrentContext(imgui.ctx());
        Funcion main;
        main.id = "fmain";
        main.name = "Main";
        main.body.push_back(Bloque{"dv", false, "", bloque::Declarar{"v", TipoDato::String, false, ""}});
        main.body.push_back(Bloque{"leer", false, "", bloque::Entrada{"v", "", true}});
        Programa prog;
        prog.title = "Prueba";
        prog.functions = {main};
        reemplazar_programa(*app_, std::move(prog), std::nullopt);
        app_->sesion = iniciar_sesion(clonar_programa(app_->programa_actual), 1);
        // Steps at most 20 times while paused, until the run reaches the read and waits for input.
        for (int i = 0; i < 20 && app_->sesion->estado == EstadoSesion::EnPausa; ++i) avanzar_sesion(*app_->sesion);
        ASSERT_EQ(app_->sesion->estado, EstadoSesion::EsperandoEntrada);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(20, 880);
        // Four frames with the pointer in the status bar area, so the box's field takes the
        // keyboard.
        for (int i = 0; i < 4; ++i) marco();
        ASSERT_TRUE(caja_entrada_tiene_teclado());
        const auto& cs = controles_dibujados(*app_);
        const auto c =
            std::find_if(cs.begin(), cs.end(), [](const ControlDibujado& d) { return d.nombre == "correr_desde"; });
        ASSERT_NE(c, cs.end());
        io.MousePos = ImVec2((c->min.x + c->max.x) / 2, (c->min.y + c->max.y) / 2);
        if (reposo) {
            for (int i = 0; i < 3; ++i) marco();
        }
        // The button is down for exactly one frame, then released.
        io.MouseDown[0] = true;
        marco();
        io.MouseDown[0] = false;
        for (int i = 0; i < 3; ++i) marco();
        // Any popup open, at any level, counts as the list having opened.
        EXPECT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
    }
    // Makes the fixture's context current again, for its teardown.
    ImGui::SetCurrentContext(imgui_.ctx());
}

TEST(DisponerPaneles, RielesYVistaAmplia) {
    const ImVec2 p(1440, 900);
    // Left side 268, right side as its 58-wide rail at 1440 − 58 = 1382, and the centre the rest:
    // 1440 − 268 − 58 = 1114.
    auto d = disponer_paneles(p, false, true, false);
    ASSERT_TRUE(d.izquierdo && d.derecho);
    EXPECT_EQ(d.izquierdo->tamano.x, 268.0f);
    EXPECT_EQ(d.derecho->tamano.x, 58.0f);
    EXPECT_EQ(d.derecho->pos.x, 1382.0f);
    EXPECT_EQ(d.centro.tamano.x, 1440.0f - 268.0f - 58.0f);
    EXPECT_EQ(d.margen_centro.izq, 6.0f);

    // With all three flags set, neither side is laid out and the centre spans the whole window
    // with 16 px margins.
    d = disponer_paneles(p, true, true, true);
    EXPECT_FALSE(d.izquierdo);
    EXPECT_FALSE(d.derecho);
    EXPECT_EQ(d.centro.pos.x, 0.0f);
    EXPECT_EQ(d.centro.tamano.x, 1440.0f);
    EXPECT_EQ(d.margen_centro.izq, 16.0f);
    EXPECT_EQ(d.margen_centro.der, 16.0f);
}

TEST(TextoArrastre, NombresDePaletaYBloques) {
    EXPECT_EQ(texto_arrastre(arrastre::Paleta{IndiceTipo::Declarar}, false), "Declarar");
    EXPECT_EQ(texto_arrastre(arrastre::Paleta{IndiceTipo::HacerMientras}, true), "Hacer-Mientras");
    EXPECT_EQ(texto_arrastre(arrastre::Paleta{IndiceTipo::Comentario}, false), "Comentario");
    // The second argument turns a block move into a copy.
    EXPECT_EQ(texto_arrastre(arrastre::Bloque{IdBloque{}}, false), "Mover bloque");
    EXPECT_EQ(texto_arrastre(arrastre::Bloque{IdBloque{}}, true), "Copiar bloque");
}

TEST(PosicionMenu, InsercionDesplazadaYDentroDeLaVentana) {
    const ImVec2 pantalla(1440, 900);
    // An insert at (500, 300) with a 200 × 100 menu gives (330, 314); a file menu at (1400, 880)
    // is pulled back to 1440 − 200 = 1240 and 900 − 100 = 800; an insert near the left edge stays
    // at x = 0.
    ImVec2 p = posicion_menu(menu::InsertarBloque{{}, {500, 300}}, ImVec2(200, 100), pantalla);
    EXPECT_EQ(p.x, 330.0f);
    EXPECT_EQ(p.y, 314.0f);
    p = posicion_menu(menu::Archivo{{1400, 880}}, ImVec2(200, 100), pantalla);
    EXPECT_EQ(p.x, 1240.0f);
    EXPECT_EQ(p.y, 800.0f);
    p = posicion_menu(menu::InsertarBloque{{}, {100, 10}}, ImVec2(200, 100), pantalla);
    EXPECT_EQ(p.x, 0.0f);
}

TEST_F(Marco, ElMenuSeCierraConEscOConUnaPulsacionFuera) {
    app_->menu_abierto = menu::Archivo{{100, 100}};
    marco();
    EXPECT_TRUE(app_->menu_abierto);  // stays while nothing happens
    EXPECT_TRUE(ventana_activa("##menu_emergente"));

    EntradaMarco esc;
    // The press stored in esc, the only input of the next frame.
    esc.pulsaciones.push_back({256, 9, false, false, false, false, false, ""});
    marco(esc);
    EXPECT_FALSE(app_->menu_abierto);

    app_->menu_abierto = menu::Archivo{{100, 100}};
    ImGuiIO& io = ImGui::GetIO();
    // (900, 500) lies away from the menu at (100, 100); one frame with the button down closes it.
    io.MousePos = ImVec2(900, 500);
    marco();
    io.MouseDown[0] = true;
    marco();
    io.MouseDown[0] = false;
    EXPECT_FALSE(app_->menu_abierto);
}

TEST_F(Marco, ElArrastreTerminaCuandoNoHayBotonPulsado) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(600, 400);
    // The button is already down when the drag is set, as in a drag started by a press.
    io.MouseDown[0] = true;
    marco();
    app_->arrastre = arrastre::Paleta{IndiceTipo::Si};
    marco();
    EXPECT_TRUE(app_->arrastre);
    ImGuiWindow* w = ImGui::FindWindowByName("##arrastre");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Active);
    // Right of the pointer, centred on its level: clear of the captions of
    // the blocks above and below the drop point.
    EXPECT_EQ(w->Pos.x, 616.0f);
    EXPECT_EQ(w->Pos.y, std::floor(400.0f - w->Size.y / 2.0f));
    io.MouseDown[0] = false;
    marco();
    EXPECT_FALSE(app_->arrastre);
    EXPECT_FALSE(ventana_activa("##arrastre"));
}

TEST_F(Marco, LaFormaDelPunteroSaleUnaVezPorMarcoPorElPuerto) {
    ImGuiIO& io = ImGui::GetIO();
    marco();  // no pointer: the arrow
    // One cursor shape per frame: after the first frame there is exactly one.
    ASSERT_EQ(falsos_.ventana->cursores.size(), 1u);
    EXPECT_EQ(falsos_.ventana->cursores.back(), FormaPuntero::Flecha);

    // Empty canvas: the open hand, from the canvas, not ImGui's hand over its button.
    RectP lienzo;
    // The canvas window is found by the ##lienzo part of its name.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(w->Name).find("##lienzo") != std::string_view::npos)
            lienzo = {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
    ASSERT_GT(lienzo.x1, lienzo.x0);
    io.MousePos = ImVec2(lienzo.x0 + 10, lienzo.y1 - 10);
    marco();
    marco();
    // Three frames so far, three shapes sent.
    EXPECT_EQ(falsos_.ventana->cursores.size(), 3u);
    EXPECT_EQ(falsos_.ventana->cursores.back(), FormaPuntero::ManoAbierta);
    EXPECT_FALSE(app_->forma_puntero);

    // Dragging: the closed hand of the drag label.
    io.MouseDown[0] = true;
    marco();
    app_->arrastre = arrastre::Paleta{IndiceTipo::Si};
    marco();
    // While the drag lasts, the closed hand of the drag label.
    EXPECT_EQ(falsos_.ventana->cursores.back(), FormaPuntero::ManoCerrada);
    io.MouseDown[0] = false;
    marco();
}

TEST(FormaDeImGui, CadaCursorDeImGuiTieneElSuyo) {
    EXPECT_EQ(forma_de_imgui(ImGuiMouseCursor_Arrow), FormaPuntero::Flecha);
    // No cursor at all still maps to the arrow.
    EXPECT_EQ(forma_de_imgui(ImGuiMouseCursor_None), FormaPuntero::Flecha);
    EXPECT_EQ(forma_de_imgui(ImGuiMouseCursor_TextInput), FormaPuntero::Texto);
    EXPECT_EQ(forma_de_imgui(ImGuiMouseCursor_Hand), FormaPuntero::Mano);
    EXPECT_EQ(forma_de_imgui(ImGuiMouseCursor_ResizeEW), FormaPuntero::RedimensionarEO);
    EXPECT_EQ(forma_de_imgui(ImGuiMouseCursor_ResizeNS), FormaPuntero::RedimensionarNS);
    EXPECT_EQ(forma_de_imgui(ImGuiMouseCursor_NotAllowed), FormaPuntero::Prohibido);
}

// The message box through the whole frame: Esc reaches the shortcuts (which
// stop the turn) and the field in the same frame.
TEST_F(Marco, EscDuranteUnTurnoLoDetieneYLaCajaConservaElBorrador) {
    // The send at the end starts a turn: it may only ever reach this machine.
    limitar_a_loopback();
    ConfigCliente local;
    local.base = "http://127.0.0.1:9";
    fijar_config_cliente(local);
    RegistroPestanaAgente reg;
    // The registry records the tab's controls by label, so the test can find the message box.
    registrar_pestana_agente(*app_, &reg);
    app_->pestana = Pestana::Agente;
    auto& ea = app_->estado_agente;
    ea.llave = "sk-prueba-1234";
    ea.mostrar_llave = false;
    auto [eventos_tx, eventos_rx] = crear_canal<EventoAgente>();
    ea.receptor_turno = std::move(eventos_rx);
    ea.ocupado = true;
    ea.chat = {chat::Usuario{"primero"}};

    ImGuiIO& io = ImGui::GetIO();
    marco();
    const auto* caja = reg.control("Mensaje para Claude");
    ASSERT_NE(caja, nullptr);
    // One frame pressed and one released in the box to focus it, then the typed text the next
    // frame.
    io.MousePos = caja->centro();
    io.MouseDown[0] = true;
    marco();
    io.MouseDown[0] = false;
    marco();
    io.AddInputCharactersUTF8("borrador");
    marco();
    ASSERT_EQ(ea.texto_mensaje, "borrador");

    EntradaMarco esc;
    esc.pulsaciones.push_back(PulsacionTecla{});
    esc.pulsaciones.back().tecla = 256;
    // Marking the key down as well lets ImGui see it in the same frame as the frame's own press.
    io.KeysDown[256] = true;
    marco(esc);
    io.KeysDown[256] = false;
    marco();
    // The turn stopped, a system entry was added to the chat, and the draft stayed in the box.
    EXPECT_FALSE(ea.ocupado);
    EXPECT_EQ(ea.texto_mensaje, "borrador");
    EXPECT_TRUE(std::holds_alternative<chat::Sistema>(ea.chat.back()));

    // A quick Enter (pressed and released between two frames: ImGui never
    // sees it down) still sends what the box holds.
    marco();
    io.MousePos = reg.control("Mensaje para Claude")->centro();
    io.MouseDown[0] = true;
    marco();
    io.MouseDown[0] = false;
    marco();
    EntradaMarco enter;
    enter.pulsaciones.push_back(PulsacionTecla{});
    // Only in the frame's presses, not in KeysDown, so ImGui never sees the key down.
    enter.pulsaciones.back().tecla = 257;
    marco(enter);
    // Unregistered before reg goes out of scope, so the app no longer points at it.
    registrar_pestana_agente(*app_, nullptr);
    EXPECT_TRUE(ea.ocupado);
    ASSERT_TRUE(std::holds_alternative<chat::Usuario>(ea.chat.back()));
    EXPECT_EQ(std::get<chat::Usuario>(ea.chat.back()).texto, "borrador");
    // Stops the started turn, closes transfers and waits up to 5 s for the threads, then reopens
    // transfers for the tests that follow.
    detener_agente(*app_);
    cerrar_transferencias();
    EXPECT_TRUE(esperar_hilos(std::chrono::seconds(5)));
    reanudar_transferencias();
}

}  // namespace
}  // namespace tolvani
