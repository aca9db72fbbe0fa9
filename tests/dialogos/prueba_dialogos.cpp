// The dialog host and the five dialogs, driven frame by frame on an ImGui
// context with no window: keys through the frame's input, clicks on the
// widgets found by their labels.
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <fstream>
#include <sstream>

#include <imgui_internal.h>

#include "app/constantes_sitio.hpp"
#include "app/entorno.hpp"
#include "dialogos/ayuda.hpp"
#include "dialogos/dialogos.hpp"
#include "dialogos/memoria.hpp"
#include "dialogos/reglas.hpp"
#include "dialogos/textos.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/iconos.hpp"
#include "estilo/imgui_sin_ventana.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "marco/plataforma_glfw.hpp"
#include "marco/ventana_marco.hpp"
#include "marco/tras_evento.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"
#include "validacion/validacion.hpp"
#include "diagrama/colores.hpp"

namespace tolvani {
namespace {

using prueba::blq;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Key codes come from GLFW; tecla() puts the same value both in the frame's press list and in
// ImGui's KeysDown array.
constexpr int ESC = GLFW_KEY_ESCAPE;
constexpr int ENTER = GLFW_KEY_ENTER;

// Each test starts with the program of programa_de_prueba, the undo and save state cleared, the
// light theme, and widget annotation switched on. Widgets and texts can then be found by
// "dialog/label" keys.
class Dialogos : public prueba::EntornoApp {
protected:
    void SetUp() override {
        prueba::EntornoApp::SetUp();
        crear();
        app().programa_actual = prueba::programa_de_prueba();
        app().funcion_visible = "main";
        // Clearing the dirty flag and any pending backup lets a test show that an action, not the
        // setup, set them.
        app().sucio = false;
        app().respaldo_pendiente.reset();
        fijar_tema_interfaz(Tema::Claro);
        // The tests compare colours against color_error() and ACENTO, so every run fixes the theme
        // and applies it to this ImGui context.
        aplicar_tema(imgui_.ctx(), false);
        // Annotations start empty and active, so each frame records the widget rectangles and
        // texts that item(), texto() and color() look up.
        items_anotados() = {};
        items_anotados().activo = true;
    }
    void TearDown() override {
        // Annotation storage and the interface theme outlive the test, so both return to their
        // starting state before the environment is torn down.
        items_anotados() = {};
        fijar_tema_interfaz(Tema::Claro);
        prueba::EntornoApp::TearDown();
    }

    // One frame of the dialogs alone (or of the whole editor frame).
    void marco(const EntradaMarco& e = {}) {
        // The pointer position and button go into ImGui's input before the frame. A click is
        // therefore one frame with boton_ true followed by one with it false.
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = raton_;
        io.MouseDown[0] = boton_;
        imgui_.marco([&] {
            // editor_completo_ runs the whole editor frame, for tests that need the menu beside a
            // dialog; otherwise only the dialog host draws.
            if (editor_completo_) {
                actualizar(app(), e);
            } else {
                mostrar_dialogos(app(), e);
            }
        });
    }
    void asentar(int n = 4) {
        // Several empty frames let a window that changed size or place settle before its widgets
        // are measured.
        for (int i = 0; i < n; ++i) marco();
    }
    // A frame with one press of `k` (held during it).
    void tecla(int k, bool shift = false, bool repeticion = false) {
        // The key reaches the dialogs two ways: as a PulsacionTecla in the frame's input, which
        // the dialog rules read, and as a held key in ImGui's io for the focused widget. Both are
        // released after the frame, so the next frame sees no key.
        EntradaMarco e;
        PulsacionTecla p;
        p.tecla = k;
        p.shift = shift;
        p.repeticion = repeticion;
        e.pulsaciones.push_back(p);
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[k] = true;
        io.KeyShift = shift;
        marco(e);
        io.KeysDown[k] = false;
        io.KeyShift = false;
    }
    void escape() { tecla(ESC); }
    void enter(bool shift = false, bool repeticion = false) { tecla(ENTER, shift, repeticion); }

    const ItemAnotado* item(const std::string& clave) {
        const auto& m = items_anotados().items;
        auto it = m.find(clave);
        // Null when nothing has been noted under that key; tests use this to check that a field or
        // button is not drawn.
        return it == m.end() ? nullptr : &it->second;
    }
    std::string texto(const std::string& clave) {
        const auto& m = items_anotados().textos;
        auto it = m.find(clave);
        // A missing text reads as "<nada>", so a failed comparison tells absence apart from an
        // empty string.
        return it == m.end() ? std::string("<nada>") : it->second.texto;
    }
    ImU32 color(const std::string& clave) {
        const auto& m = items_anotados().textos;
        auto it = m.find(clave);
        // 0 when nothing was noted under the key.
        return it == m.end() ? 0 : it->second.color;
    }
    int cuantos(const std::string& prefijo) {
        int n = 0;
        // rfind at position 0 matches only at the start; with "dialogo-bloque/llamar:" it counts
        // the rows of the open function list.
        for (const auto& [k, v] : items_anotados().items) n += k.rfind(prefijo, 0) == 0;
        return n;
    }
    // Press and release over a widget, once the window has settled where
    // the last change of its content put it.
    void clic(const std::string& clave) {
        // Three frames come first, so the rectangle used is the one the settled window gives.
        asentar(3);
        clic_ya(clave);
    }
    // The same over the place noted in the last frame (two frames).
    void clic_ya(const std::string& clave) {
        const ItemAnotado* it = item(clave);
        // ASSERT_NE in a void helper returns only from the helper; the calling test goes on, and
        // its later checks fail instead.
        ASSERT_NE(it, nullptr) << clave;
        // The press lands at the centre of the noted rectangle.
        pulsar_en(ImVec2((it->min.x + it->max.x) / 2.0f, (it->min.y + it->max.y) / 2.0f));
    }
    // clic() after scrolling the dialog's body, as the wheel would, until
    // the widget is in view.
    void clic_a_la_vista(const std::string& dialogo, const std::string& etiqueta) {
        asentar(3);
        // The scrolling body is a child window named after the dialog; when it is not found, the
        // widget is clicked without scrolling.
        ImGuiWindow* cuerpo = prueba::buscar_ventana_activa(dialogo + "/##cuerpo");
        const ItemAnotado* it = item(dialogo + "/" + etiqueta);
        ASSERT_NE(it, nullptr) << etiqueta;
        if (cuerpo != nullptr) {
            const ImRect vista = cuerpo->InnerClipRect;
            // Scrolls just far enough plus 8 pixels: an item whose bottom is at 620 in a body
            // clipped at 600, with the scroll at 0, moves the scroll to 0 + 620 - 600 + 8 = 28.
            if (it->max.y > vista.Max.y) ImGui::SetScrollY(cuerpo, cuerpo->Scroll.y + it->max.y - vista.Max.y + 8.0f);
            // An item above the clip rectangle scrolls up by its overhang plus 8.
            if (it->min.y < vista.Min.y) ImGui::SetScrollY(cuerpo, cuerpo->Scroll.y - (vista.Min.y - it->min.y) - 8.0f);
        }
        // clic() settles three more frames, so the click uses the rectangle the scroll produced.
        clic(dialogo + "/" + etiqueta);
    }
    // Press and release over a widget where the last frame drew it; the
    // pointer stays there, as a hand on the mouse leaves it.
    void pulsar_quieto(const std::string& clave) {
        const ItemAnotado* it = item(clave);
        ASSERT_NE(it, nullptr) << clave;
        // Unlike pulsar_en, this hovers the widget for one frame before the press and leaves the
        // pointer there after the release, so hover-dependent drawing sees a still mouse.
        raton_ = ImVec2((it->min.x + it->max.x) / 2.0f, (it->min.y + it->max.y) / 2.0f);
        marco();
        boton_ = true;
        marco();
        boton_ = false;
        marco();
    }
    void pulsar_en(ImVec2 p) {
        raton_ = p;
        boton_ = true;
        marco();
        boton_ = false;
        marco();
        // The pointer leaves the window after the release, so no widget stays hovered in later
        // frames.
        raton_ = ImVec2(-FLT_MAX, -FLT_MAX);
    }
    // The id of ImGui's active widget, 0 when none is active; tests compare it with a noted item's
    // id to tell which field took the keyboard.
    ImGuiID activo() const { return ImGui::GetCurrentContext()->ActiveId; }
    static bool lista_abierta() {
        // True while any popup is open at any level, such as the call block's function list.
        return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    }

    Programa& p() { return app().programa_actual; }
    const Bloque* bloque(const std::string& id) { return buscar_bloque_en_programa(p().functions, id); }
    // Gives mutable access for setting up a block's content directly, outside the editor and its
    // undo history; the block must exist, since the pointer is dereferenced.
    Bloque& bloque_mut(const std::string& id) { return *const_cast<Bloque*>(bloque(id)); }
    Confirmacion confirmacion() {
        // The action is accion::Nuevo, which retitles the program when it runs (see
        // ConfirmarDescartarCambios). A title still "Prueba" therefore shows it did not run.
        return Confirmacion{"Cambios sin guardar", "¿Descartar?", "Texto", "Descartar", accion::Nuevo{}, true};
    }

    prueba::ImGuiSinVentana imgui_;
    // The pointer starts off-screen at -FLT_MAX, so no widget is hovered until a helper moves it.
    ImVec2 raton_{-FLT_MAX, -FLT_MAX};
    bool boton_ = false;
    bool editor_completo_ = false;
};

// ---- The guard and closing ----

TEST_F(Dialogos, FondoYEscEsperanTresMarcos) {
    // k counts the frames drawn between opening and the press: k = 0 presses in the opening frame,
    // k = 3 in the fourth. Only k = 3 closes, whether by a click on the backdrop at (5, 5) or by
    // Esc.
    for (bool por_fondo : {false, true}) {
        for (int k = 0; k <= 3; ++k) {
            app().confirmacion = confirmacion();  // opens at frame f
            for (int i = 0; i < k; ++i) marco();
            if (por_fondo) {
                raton_ = ImVec2(5.0f, 5.0f);
                boton_ = true;
                marco();  // the press, at frame f + k
                boton_ = false;
            } else {
                escape();
            }
            EXPECT_EQ(!app().confirmacion, k == 3) << (por_fondo ? "fondo " : "esc ") << k;
            app().confirmacion.reset();
            raton_ = ImVec2(-FLT_MAX, -FLT_MAX);
            asentar(2);  // gone for whole frames: the next opening is new
        }
    }
    // Closing never ran the action.
    EXPECT_EQ(p().title, "Prueba");
}

TEST_F(Dialogos, CerrarYCancelarNoEsperan) {
    // Cancel and the close button need no waiting: clic_ya presses on the frame after opening, and
    // the dialog closes at once, unlike with Esc or the backdrop.
    for (const char* boton : {"dialogo-confirmar/Cancelar", "dialogo-confirmar/Cerrar"}) {
        // Positions from an earlier opening: the window keeps its place.
        app().confirmacion = confirmacion();
        // The first opening is drawn five frames so its buttons' rectangles are noted before the
        // dialog is reopened.
        asentar(5);
        app().confirmacion.reset();
        asentar(2);
        app().confirmacion = confirmacion();
        marco();         // frame f
        clic_ya(boton);  // pressed at f + 1, released at f + 2
        EXPECT_FALSE(app().confirmacion) << boton;
        EXPECT_EQ(p().title, "Prueba");
    }
}

TEST_F(Dialogos, ReabrirAlMarcoSiguienteConservaLaGuarda) {
    // Closing and reopening with no frame between them counts as one opening; only after a frame
    // with help undrawn does the three-frame guard apply again.
    app().ayuda_abierta = true;
    asentar(5);
    clic("ayuda/Cerrar");  // closed at g
    ASSERT_FALSE(app().ayuda_abierta);
    app().ayuda_abierta = true;
    escape();  // g + 1: the same opening, long past its guard
    EXPECT_FALSE(app().ayuda_abierta);

    marco();  // not drawn for a whole frame
    app().ayuda_abierta = true;
    escape();  // a new opening: guarded
    EXPECT_TRUE(app().ayuda_abierta);
}

// Thousands of functions: the open list of the call block draws only the
// rows in sight.
TEST_F(Dialogos, LaListaDeFuncionesDibujaSoloLasFilasALaVista) {
    // The added functions are named G0 to G4999, each with an empty body; the call editor's list
    // must note at least 3 and fewer than 60 rows.
    for (int i = 0; i < 5000; ++i)
        app().programa_actual.functions.push_back(prueba::fn("g" + std::to_string(i), "G" + std::to_string(i), {}));
    app().edicion_bloque = DialogoBloque{clonar_bloque(*bloque("c2")), false};
    asentar(5);
    clic("dialogo-bloque/llamar");
    marco();
    ASSERT_TRUE(lista_abierta());
    EXPECT_GE(cuantos("dialogo-bloque/llamar:"), 3);
    EXPECT_LT(cuantos("dialogo-bloque/llamar:"), 60);
    // The program's own suma and the first added function both appear among the rows drawn.
    EXPECT_TRUE(item("dialogo-bloque/llamar:suma"));
    EXPECT_TRUE(item("dialogo-bloque/llamar:G0"));
}

TEST_F(Dialogos, LaListaAbiertaTomaElEscYArribaCierraPrimero) {
    app().edicion_bloque = DialogoBloque{clonar_bloque(*bloque("c2")), false};
    asentar(5);
    EXPECT_EQ(texto("dialogo-bloque/llamar"), "SUMA");
    clic("dialogo-bloque/llamar");
    marco();
    ASSERT_TRUE(lista_abierta());
    // Two rows, for a program of three functions (Main, suma, resta).
    EXPECT_EQ(cuantos("dialogo-bloque/llamar:"), 2);
    // The first Esc goes to the open list only. The editor stays, then closes on the second Esc
    // without applying anything, so the call keeps "SUMA".
    escape();
    EXPECT_FALSE(lista_abierta());
    EXPECT_TRUE(app().edicion_bloque);
    escape();
    EXPECT_FALSE(app().edicion_bloque);
    EXPECT_EQ(bloque("c2")->como<bloque::Llamar>()->name, "SUMA");

    // Confirmation and help: Esc closes help, the one on top.
    app().confirmacion = confirmacion();
    app().ayuda_abierta = true;
    asentar(4);
    escape();
    EXPECT_FALSE(app().ayuda_abierta);
    EXPECT_TRUE(app().confirmacion);
}

TEST_F(Dialogos, QuienRetieneAtajosYQuienTomaEsc) {
    // With no dialog open, neither function reports true. Help takes Esc but leaves the editor's
    // shortcuts working; each of the four editing dialogs, opened alone, does both.
    EXPECT_FALSE(dialogo_retiene_atajos(app()));
    EXPECT_FALSE(dialogo_toma_escape(app()));
    app().ayuda_abierta = true;
    EXPECT_FALSE(dialogo_retiene_atajos(app()));
    EXPECT_TRUE(dialogo_toma_escape(app()));
    app().ayuda_abierta = false;
    for (int i = 0; i < 4; ++i) {
        Aplicacion& a = app();
        a.edicion_bloque.reset();
        a.edicion_funcion.reset();
        a.edicion_punto.reset();
        a.confirmacion.reset();
        if (i == 0) a.edicion_bloque = DialogoBloque{*bloque("d1"), false};
        if (i == 1) a.edicion_funcion = DialogoFuncion{p().functions[1], false};
        if (i == 2) a.edicion_punto = DialogoPunto{"d1", true, ""};
        if (i == 3) a.confirmacion = confirmacion();
        EXPECT_TRUE(dialogo_retiene_atajos(a)) << i;
        EXPECT_TRUE(dialogo_toma_escape(a)) << i;
    }
}

TEST_F(Dialogos, ConAyudaElEscNoCierraElMenu) {
    editor_completo_ = true;
    // The full editor frame draws the File menu while help is open; Esc goes to help first, then
    // to the menu.
    app().menu_abierto = menu::Archivo{Punto2{100, 100}};
    app().ayuda_abierta = true;
    asentar(4);
    ASSERT_TRUE(app().menu_abierto);
    escape();
    EXPECT_FALSE(app().ayuda_abierta);
    EXPECT_TRUE(app().menu_abierto);
    escape();
    EXPECT_FALSE(app().menu_abierto);
}

// ---- Block editor ----

TEST_F(Dialogos, BloqueExistenteAceptaUnTextoInvalido) {
    // A session paused before its first block, step mode and pending input text: the test checks
    // that accepting an edit ends all three.
    app().sesion = iniciar_sesion(clonar_programa(p()), 1);  // paused before its first block
    app().paso_a_paso = true;
    app().texto_entrada = "7";
    app().edicion_bloque = DialogoBloque{clonar_bloque(*bloque("a1")), false};
    asentar(4);
    EXPECT_EQ(texto("dialogo-bloque/titulo"), "Bloque");
    EXPECT_EQ(texto("dialogo-bloque/encabezado"), "Asignar");
    EXPECT_EQ(texto("dialogo-bloque/descripcion"), "Guarda el resultado de una expresión en una variable.");
    EXPECT_EQ(texto("dialogo-bloque/pie"), "Listo");
    EXPECT_EQ(color("dialogo-bloque/pie"), ACENTO);

    // This expression fails validation. The footer shows validar_bloque's message in the error
    // colour, yet Aceptar still writes the expression into the program.
    app().edicion_bloque->bloque.como<bloque::Asignar>()->expr = "a +";
    marco();
    const auto mensaje = validar_bloque(app().edicion_bloque->bloque, p().functions);
    ASSERT_TRUE(mensaje);
    EXPECT_EQ(texto("dialogo-bloque/pie"), *mensaje);
    EXPECT_EQ(color("dialogo-bloque/pie"), color_error());

    const auto rev = app().revision;
    clic("dialogo-bloque/Aceptar");
    EXPECT_FALSE(app().edicion_bloque);
    EXPECT_EQ(bloque("a1")->como<bloque::Asignar>()->expr, "a +");
    // The block's breakpoint survives the edit. The other checks show one applied edit: one undo
    // entry, the revision up by one, the dirty flag set, and a backup scheduled 800 ms ahead on
    // the test clock.
    EXPECT_TRUE(bloque("a1")->breakpoint);
    EXPECT_FALSE(app().sesion);
    EXPECT_FALSE(app().paso_a_paso);
    EXPECT_TRUE(app().texto_entrada.empty());
    EXPECT_EQ(app().pila_deshacer.size(), 1u);
    EXPECT_EQ(app().revision, rev + 1);
    EXPECT_TRUE(app().sucio);
    EXPECT_EQ(app().respaldo_pendiente, reloj().ahora() + milliseconds(800));
}

TEST_F(Dialogos, BloqueNuevoEnterSoloTrasElPrimerMarcoYSinShift) {
    // Inserting a new comment block opens its editor marked nuevo.
    insertar_tras_seleccion(app(), nuevo_bloque(IndiceTipo::Comentario));
    ASSERT_TRUE(app().edicion_bloque && app().edicion_bloque->nuevo);
    const IdBloque id = app().edicion_bloque->bloque.id;
    const auto pila = app().pila_deshacer.size();
    enter();  // the first frame
    EXPECT_TRUE(app().edicion_bloque);
    asentar(2);
    const ItemAnotado* campo = item("dialogo-bloque/Texto");
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(activo(), campo->id);  // the field took the keyboard
    // Shift+Enter does not accept the new block.
    enter(true);
    EXPECT_TRUE(app().edicion_bloque);
    clic("dialogo-bloque/Texto");  // Shift+Enter left the field; back into it
    ASSERT_EQ(activo(), item("dialogo-bloque/Texto")->id);
    for (char c : std::string("hi")) {
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
        marco();
    }
    enter();  // typed in the field
    EXPECT_FALSE(app().edicion_bloque);
    EXPECT_EQ(bloque(id)->como<bloque::Comentario>()->text, "hi");
    // Accepting the new block adds no undo entry beyond those present when its editor opened.
    EXPECT_EQ(app().pila_deshacer.size(), pila);
}

TEST_F(Dialogos, CancelarElBloqueNuevoLoQuita) {
    // modo 0 cancels with the button, 1 with Esc, 2 with a click on the backdrop at (5, 5). Each
    // removes the new block and clears the selection, and rehacer brings the block back, so the
    // removal is an undoable step.
    for (int modo = 0; modo < 3; ++modo) {
        insertar_tras_seleccion(app(), nuevo_bloque(IndiceTipo::Salida));
        const IdBloque id = app().edicion_bloque->bloque.id;
        asentar(4);
        if (modo == 0) clic("dialogo-bloque/Cancelar");
        if (modo == 1) escape();
        if (modo == 2) pulsar_en(ImVec2(5.0f, 5.0f));
        EXPECT_FALSE(app().edicion_bloque) << modo;
        EXPECT_EQ(bloque(id), nullptr) << modo;
        EXPECT_FALSE(app().bloque_seleccionado) << modo;
        rehacer(app());
        EXPECT_NE(bloque(id), nullptr) << modo;
    }
}

TEST_F(Dialogos, CancelarTrasOtroCambioConservaElOtroCambio) {
    // d1 is duplicated while the new block's editor is open, so Main's body holds the four
    // original blocks, the duplicate and the new block.
    insertar_tras_seleccion(app(), nuevo_bloque(IndiceTipo::Salida));
    const IdBloque id = app().edicion_bloque->bloque.id;
    asentar(4);
    duplicar_bloque(app(), "d1");  // through the edit rule, the editor still open
    const auto pila = app().pila_deshacer.size();
    marco();
    clic("dialogo-bloque/Cancelar");
    // Cancel removes only the new block: 6 - 1 = 5 blocks, one undo entry added and nothing to
    // redo. deshacer restores the block, and the count is 6 again.
    EXPECT_EQ(bloque(id), nullptr);
    EXPECT_EQ(p().functions[0].body.size(), 5u);
    EXPECT_EQ(app().pila_deshacer.size(), pila + 1);
    EXPECT_TRUE(app().pila_rehacer.empty());
    deshacer(app());
    EXPECT_NE(bloque(id), nullptr);
    EXPECT_EQ(p().functions[0].body.size(), 6u);
}

// Characters above U+FFFF survive an edit of their field and a save, byte
// for byte, and are deleted as one character.
TEST_F(Dialogos, TextoConEmojiSobreviveAlEditarYGuardar) {
    constexpr int IZQUIERDA = GLFW_KEY_LEFT, RETROCESO = GLFW_KEY_BACKSPACE;
    // Characters go in through ImGui's UTF-8 input, with one frame to take them.
    auto escribir = [&](const char* t) {
        ImGui::GetIO().AddInputCharactersUTF8(t);
        marco();
    };
    // An input prompt: a character typed before the emoji.
    p().functions[0].body.push_back(blq("e1", bloque::Entrada{"n", "Dado 🎲", true}));
    app().edicion_bloque = DialogoBloque{clonar_bloque(*bloque("e1")), false};
    clic("dialogo-bloque/Mensaje para el usuario");
    // The expected text shows the caret started after the emoji; one Left moves it before the
    // emoji as a single character.
    tecla(IZQUIERDA);
    escribir("!");
    EXPECT_EQ(app().edicion_bloque->bloque.como<bloque::Entrada>()->prompt, "Dado !🎲");
    clic("dialogo-bloque/Aceptar");
    EXPECT_EQ(bloque("e1")->como<bloque::Entrada>()->prompt, "Dado !🎲");

    // An output expression: typed after, and back.
    bloque_mut("o1").como<bloque::Salida>()->expr = "\"Ganó 🎉 ✓\"";
    app().edicion_bloque = DialogoBloque{clonar_bloque(*bloque("o1")), false};
    clic("dialogo-bloque/Expresión");
    escribir(" & \"x\"");
    EXPECT_EQ(app().edicion_bloque->bloque.como<bloque::Salida>()->expr, "\"Ganó 🎉 ✓\" & \"x\"");
    // Six presses, each released by a frame, delete the six characters of ` & "x"`: space,
    // ampersand, space, quote, x, quote.
    for (int i = 0; i < 6; ++i) {
        tecla(RETROCESO);
        marco();  // released between presses
    }
    EXPECT_EQ(app().edicion_bloque->bloque.como<bloque::Salida>()->expr, "\"Ganó 🎉 ✓\"");
    escribir(" & n");
    // The appended " & n" leaves an expression that validar_bloque accepts.
    EXPECT_FALSE(validar_bloque(app().edicion_bloque->bloque, p().functions).has_value());
    clic("dialogo-bloque/Aceptar");
    EXPECT_EQ(bloque("o1")->como<bloque::Salida>()->expr, "\"Ganó 🎉 ✓\" & n");

    // One backspace takes the whole emoji and nothing else.
    p().functions[0].body.push_back(blq("k1", bloque::Comentario{"a🎲b"}));
    app().edicion_bloque = DialogoBloque{clonar_bloque(*bloque("k1")), false};
    clic("dialogo-bloque/Texto");
    // After Left the caret sits just past the emoji, so one Backspace removes all four UTF-8 bytes
    // of 🎲 and leaves "ab".
    tecla(IZQUIERDA);
    tecla(RETROCESO);
    EXPECT_EQ(app().edicion_bloque->bloque.como<bloque::Comentario>()->text, "ab");
    escape();

    const std::filesystem::path ruta = raiz_ / "emoji.tolvani";
    // The fake file dialogs answer the save with this path. The file is read back as raw bytes and
    // then reopened, so both texts are checked after the round trip.
    dialogos().respuestas.push_back(ruta);
    guardar_programa(app(), true);
    std::ifstream f(ruta, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_NE(ss.str().find("Dado !🎲"), std::string::npos);
    EXPECT_NE(ss.str().find("Ganó 🎉 ✓"), std::string::npos);
    abrir_archivo(app(), ruta);
    EXPECT_EQ(bloque("e1")->como<bloque::Entrada>()->prompt, "Dado !🎲");
    EXPECT_EQ(bloque("o1")->como<bloque::Salida>()->expr, "\"Ganó 🎉 ✓\" & n");
}

// The path dialog drawn by the host: the field takes the keyboard at once,
// a refusal shows in the footer and keeps the dialog, Enter saves, Esc
// leaves without writing.
TEST_F(Dialogos, DialogoDeRutaSinSelector) {
    // With sin_programa set, saving opens dialogo_ruta, the path dialog this host draws.
    dialogos().sin_programa = true;
    fs::create_directories(raiz_ / "docs");
    app().ruta_actual = raiz_ / "docs" / "prueba.tolvani";
    guardar_programa(app(), true);
    ASSERT_TRUE(app().dialogo_ruta);
    asentar(4);
    EXPECT_EQ(texto("dialogo-ruta/titulo"), "Guardar programa");
    EXPECT_EQ(texto("dialogo-ruta/encabezado"), "Tolvani (.tolvani)");
    EXPECT_EQ(texto("dialogo-ruta/carpeta"), (raiz_ / "docs").string());
    const ItemAnotado* campo = item("dialogo-ruta/Ruta del archivo");
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(activo(), campo->id);
    EXPECT_TRUE(dialogo_retiene_atajos(app()));

    auto reemplazar = [&](const std::string& t) {
        ImGui::ClearActiveID();  // the field takes the new text when it is activated again
        app().dialogo_ruta->texto = t;
        clic("dialogo-ruta/Ruta del archivo");
        enter();
        marco();
    };
    // A relative path resolves against the folder of the current file, so "no-hay/x" names
    // docs/no-hay, which does not exist.
    reemplazar("no-hay/x");
    ASSERT_TRUE(app().dialogo_ruta);
    EXPECT_EQ(texto("dialogo-ruta/pie"), "La carpeta \"" + (raiz_ / "docs" / "no-hay").string() + "\" no existe.");
    asentar(2);
    EXPECT_EQ(activo(), item("dialogo-ruta/Ruta del archivo")->id);  // the keyboard is back in the field
    // "tarea" gains the .tolvani extension, is saved in docs and becomes the current path.
    reemplazar("tarea");
    EXPECT_FALSE(app().dialogo_ruta);
    EXPECT_TRUE(fs::exists(raiz_ / "docs" / "tarea.tolvani"));
    EXPECT_EQ(app().ruta_actual, raiz_ / "docs" / "tarea.tolvani");
    EXPECT_EQ(app().aviso->texto, "Guardado: tarea.tolvani");

    asentar(2);
    // Exporting reuses the path dialog with only .txt files listed; Esc closes it, and no file is
    // written.
    exportar_pseudocodigo(app());
    asentar(4);
    EXPECT_EQ(texto("dialogo-ruta/titulo"), "Exportar");
    EXPECT_TRUE(item("dialogo-ruta/tarea.tolvani") == nullptr);  // only .txt files are listed
    escape();
    EXPECT_FALSE(app().dialogo_ruta);
    EXPECT_FALSE(fs::exists(raiz_ / "docs" / "Prueba.txt"));
}

// The path field takes the keyboard with the caret at the end, whatever an
// earlier edit of it left; on save the file name is selected, so typing
// replaces it.
TEST_F(Dialogos, ElCursorDeLaRutaEmpiezaAlFinal) {
    constexpr int IZQUIERDA = GLFW_KEY_LEFT;
    dialogos().sin_programa = true;
    fs::create_directories(raiz_ / "docs");
    app().ruta_actual = raiz_ / "docs" / "prueba.tolvani";
    struct Caso {
        const char* nombre;
        bool guardar;
    };
    for (const Caso c : {Caso{"guardar", true}, Caso{"abrir", false}, Caso{"guardar otra vez", true}}) {
        SCOPED_TRACE(c.nombre);
        if (c.guardar) {
            guardar_programa(app(), true);
        } else {
            ejecutar_accion_pendiente(app(), accion::Abrir{});
        }
        ASSERT_TRUE(app().dialogo_ruta);
        asentar(4);
        const ItemAnotado* campo = item("dialogo-ruta/Ruta del archivo");
        ASSERT_NE(campo, nullptr);
        ASSERT_EQ(activo(), campo->id);
        // ImGui's edit state for the active field. Stb.cursor and the selection ends are character
        // indices, which equal byte indices here.
        const ImGuiInputTextState* e = ImGui::GetInputTextState(campo->id);
        ASSERT_NE(e, nullptr);
        const std::string t = app().dialogo_ruta->texto;
        const int largo = static_cast<int>(t.size());  // ASCII paths: one character a byte
        EXPECT_EQ(e->Stb.cursor, largo) << t;
        // Saving selects the file name: for a text ending in "/docs/prueba.tolvani", the selection
        // runs from just after the last '/' to the end. Opening selects nothing, with both ends at
        // the caret.
        const int nombre = c.guardar ? static_cast<int>(t.rfind('/') + 1) : largo;
        EXPECT_EQ(std::min(e->Stb.select_start, e->Stb.select_end), nombre) << t;
        EXPECT_EQ(std::max(e->Stb.select_start, e->Stb.select_end), largo) << t;
        // The caret moved away, as a student's edit leaves it, and the dialog left.
        for (int i = 0; i < 5; ++i) {
            tecla(IZQUIERDA);
            marco();
        }
        // Esc leaves the dialog, and the next case checks that reopening puts the caret back at
        // the end.
        escape();
        ASSERT_FALSE(app().dialogo_ruta);
        asentar(2);
    }
}

// Each kind's editor opens with its listed field holding the keyboard; the call editor opens with
// no active widget.
TEST_F(Dialogos, ElFocoInicialPorTipo) {
    struct Caso {
        IndiceTipo tipo;
        const char* campo;  // null: none
    };
    const Caso casos[] = {
        {IndiceTipo::Declarar, "Nombre(s)"},     {IndiceTipo::Asignar, "Variable"},
        {IndiceTipo::Entrada, "Variable destino"}, {IndiceTipo::Salida, "Expresión"},
        {IndiceTipo::Si, "Condición"},           {IndiceTipo::Mientras, "Condición"},
        {IndiceTipo::HacerMientras, "Condición"}, {IndiceTipo::Para, "Variable de control"},
        {IndiceTipo::Llamar, nullptr},           {IndiceTipo::Comentario, "Texto"},
    };
    for (const Caso& c : casos) {
        app().edicion_bloque = DialogoBloque{nuevo_bloque(c.tipo), false};
        asentar(3);
        EXPECT_EQ(texto("dialogo-bloque/encabezado"), nombre_tipo_bloque(c.tipo));
        if (c.campo == nullptr) {
            EXPECT_EQ(activo(), 0u) << nombre_tipo_bloque(c.tipo);
        } else {
            const ItemAnotado* campo = item(std::string("dialogo-bloque/") + c.campo);
            ASSERT_NE(campo, nullptr) << c.campo;
            EXPECT_EQ(activo(), campo->id) << c.campo;
        }
        escape();
        ASSERT_FALSE(app().edicion_bloque);
        // Two frames pass with the editor gone, so the next opening counts as a new one.
        asentar(2);
    }
}

// Tab walks every field of a dialog in order, and Shift+Tab back, columns
// and parameter rows included.
TEST_F(Dialogos, TabRecorreLosCamposEnOrden) {
    constexpr int TAB = GLFW_KEY_TAB;
    struct Caso {
        const char* dialogo;
        IndiceTipo tipo;  // for the block editor
        std::vector<const char*> campos;
    };
    const Caso casos[] = {
        {"dialogo-bloque", IndiceTipo::Declarar, {"Nombre(s)", "Tamaño"}},
        {"dialogo-bloque", IndiceTipo::Asignar, {"Variable", "Expresión"}},
        {"dialogo-bloque", IndiceTipo::Entrada, {"Variable destino", "Mensaje para el usuario"}},
        {"dialogo-bloque", IndiceTipo::Para, {"Variable de control", "Desde", "Hasta", "Paso"}},
        {"dialogo-funcion", IndiceTipo::Declarar,
         {"Nombre de la función", "Nombre del parámetro#0", "Nombre del parámetro#1", "Variable de retorno"}},
    };
    for (const Caso& c : casos) {
        const std::string d = c.dialogo;
        if (d == "dialogo-funcion") {
            Funcion f = prueba::fn("fsuma", "suma", {}, {Param{"x"}, Param{"y"}});
            f.returnType = TipoRetorno::Integer;
            app().edicion_funcion = DialogoFuncion{f, false};
        } else {
            Bloque b = nuevo_bloque(c.tipo);
            // Declarar is made an array, so the Tamaño field is drawn and joins the Tab order.
            if (auto* k = b.como<bloque::Declarar>()) k->isArray = true;
            app().edicion_bloque = DialogoBloque{b, false};
        }
        asentar(4);
        // The walk starts from the first field, which is clicked.
        clic(d + "/" + c.campos.front());
        for (std::size_t i = 0; i < 2 * c.campos.size(); ++i) {
            const bool atras = i >= c.campos.size();
            const std::size_t n = c.campos.size();
            // Target field after press i, with n fields. Forward presses go to (i + 1) % n, so n =
            // 4 gives 1, 2, 3, 0. The Shift+Tab half gives (2n - 1 - i) % n, so i = 4..7 gives 3,
            // 2, 1, 0, back at the start.
            const std::size_t destino = atras ? (2 * n - 1 - i) % n : (i + 1) % n;
            tecla(TAB, atras);
            marco();
            const ItemAnotado* campo = item(d + "/" + c.campos[destino]);
            ASSERT_NE(campo, nullptr) << c.campos[destino];
            EXPECT_EQ(activo(), campo->id) << d << " " << i << (atras ? " Shift+Tab a " : " Tab a ")
                                           << c.campos[destino];
        }
        escape();
        app().edicion_bloque.reset();
        app().edicion_funcion.reset();
        asentar(2);
    }

    // A for loop typed as a student types it.
    app().edicion_bloque = DialogoBloque{nuevo_bloque(IndiceTipo::Para), false};
    asentar(4);
    auto escribir = [&](const char* t) {
        ImGui::GetIO().AddInputCharactersUTF8(t);
        marco();
    };
    // A new for-loop editor opens with Variable de control focused, so typing starts there; each
    // Tab moves on, to Desde and then to Hasta.
    escribir("i");
    tecla(TAB);
    marco();
    escribir("0");
    tecla(TAB);
    marco();
    escribir("n - 1");
    const auto* para = app().edicion_bloque->bloque.como<bloque::Para>();
    EXPECT_EQ(para->variable, "i");
    EXPECT_EQ(para->from, "0");
    EXPECT_EQ(para->to, "n - 1");
}

TEST_F(Dialogos, ArregloOcultaTamanoYLoConserva) {
    Bloque d = nuevo_bloque(IndiceTipo::Declarar);
    d.como<bloque::Declarar>()->isArray = true;
    d.como<bloque::Declarar>()->size = "10";
    app().edicion_bloque = DialogoBloque{d, false};
    asentar(4);
    EXPECT_NE(item("dialogo-bloque/Tamaño"), nullptr);
    // Unticking Arreglo hides Tamaño but keeps its value: ticking it again shows "10".
    clic("dialogo-bloque/Arreglo");
    marco();
    EXPECT_FALSE(app().edicion_bloque->bloque.como<bloque::Declarar>()->isArray);
    EXPECT_EQ(item("dialogo-bloque/Tamaño"), nullptr);
    clic("dialogo-bloque/Arreglo");
    marco();
    EXPECT_NE(item("dialogo-bloque/Tamaño"), nullptr);
    EXPECT_EQ(app().edicion_bloque->bloque.como<bloque::Declarar>()->size, "10");
}

TEST_F(Dialogos, BotonesDeNombresReemplazanOAgregan) {
    std::string todos;
    for (const std::string& n : prueba::veinte_nombres()) todos += (todos.empty() ? "" : ", ") + n;
    // A declaration of the twenty names goes first, and the old d1, now at index 1, is erased, so
    // Main declares exactly v01 to v20.
    p().functions[0].body.insert(p().functions[0].body.begin(), blq("dv", bloque::Declarar{todos, TipoDato::Integer, false, ""}));
    p().functions[0].body.erase(p().functions[0].body.begin() + 1);  // "n, a" out: 20 names

    // Input: all names, and a click replaces the target.
    Bloque e = nuevo_bloque(IndiceTipo::Entrada);
    e.como<bloque::Entrada>()->target = "x[1]";
    app().edicion_bloque = DialogoBloque{e, false};
    asentar(4);
    // For an input target there is a button for each of the 20 names, and a click replaces "x[1]"
    // with the chosen name.
    EXPECT_EQ(cuantos("dialogo-bloque/nombre:"), 20);
    clic("dialogo-bloque/nombre:v05");
    EXPECT_EQ(app().edicion_bloque->bloque.como<bloque::Entrada>()->target, "v05");
    escape();

    // An expression field: the first 14, and a click appends.
    asentar(2);
    Bloque a = nuevo_bloque(IndiceTipo::Asignar);
    a.como<bloque::Asignar>()->expr = "a";
    app().edicion_bloque = DialogoBloque{a, false};
    asentar(4);
    // An expression field shows only the first 14 names (v15 has no button), and a click appends
    // after a space: "a" becomes "a v03".
    EXPECT_EQ(cuantos("dialogo-bloque/nombre:"), 14);
    EXPECT_EQ(item("dialogo-bloque/nombre:v15"), nullptr);
    clic("dialogo-bloque/nombre:v03");
    EXPECT_EQ(app().edicion_bloque->bloque.como<bloque::Asignar>()->expr, "a v03");
}

TEST_F(Dialogos, PasoEnBlancoYLlamarSinFunciones) {
    Bloque para = nuevo_bloque(IndiceTipo::Para);
    auto* k = para.como<bloque::Para>();
    k->variable = "n";
    k->from = "1";
    k->to = "10";
    k->step = "";
    app().edicion_bloque = DialogoBloque{para, false};
    asentar(4);
    // An empty step still validates, so the footer reads "Listo".
    EXPECT_EQ(texto("dialogo-bloque/pie"), "Listo");
    escape();

    // With only Main left, the call editor shows the no-functions text and no list. Accepting
    // leaves the call's name as it was.
    p().functions.resize(1);  // Main alone
    asentar(2);
    app().edicion_bloque = DialogoBloque{clonar_bloque(*bloque("c2")), false};
    asentar(4);
    EXPECT_EQ(texto("dialogo-bloque/sin-funciones"), textos::SIN_FUNCIONES);
    EXPECT_EQ(item("dialogo-bloque/llamar"), nullptr);
    clic("dialogo-bloque/Aceptar");
    EXPECT_EQ(bloque("c2")->como<bloque::Llamar>()->name, "SUMA");
}

TEST_F(Dialogos, AceptarUnSiConservaLoQueOtroAgregoASuRama) {
    // The condition as the user left it (a focused field's text is the field's own).
    Bloque copia = clonar_bloque(*bloque("si1"));
    copia.como<bloque::Si>()->cond = "a > 5";
    app().edicion_bloque = DialogoBloque{copia, false};
    asentar(4);
    // Another edit inserts a comment into si1's yes branch after c1 while the editor is open.
    // Accepting writes the editor's condition but keeps the branch as the program holds it, now
    // two blocks.
    insertar_bloque(app(), Ubicacion{"main", IdBloque("si1"), 1, Rama::Verdadero},
                    blq("ajeno", bloque::Comentario{"del agente"}), false);
    clic("dialogo-bloque/Aceptar");
    const auto* si = bloque("si1")->como<bloque::Si>();
    EXPECT_EQ(si->cond, "a > 5");
    ASSERT_EQ(si->yes.size(), 2u);
    EXPECT_EQ(si->yes[1].id, "ajeno");
}

// ---- Function editor ----

TEST_F(Dialogos, FuncionSinNombreNoSeCrea) {
    // A new function with an empty name: the footer shows the error, and Crear does nothing,
    // leaving three functions.
    app().edicion_funcion = DialogoFuncion{prueba::fn("fx", "", {}), true};
    asentar(4);
    EXPECT_EQ(texto("dialogo-funcion/titulo"), "Nueva función");
    EXPECT_EQ(texto("dialogo-funcion/encabezado"), "Sin nombre");
    EXPECT_EQ(texto("dialogo-funcion/pie"), "Nombre de función inválido");
    EXPECT_EQ(color("dialogo-funcion/pie"), color_error());
    EXPECT_EQ(activo(), 0u);  // no field takes the keyboard on opening
    clic("dialogo-funcion/Crear");
    EXPECT_TRUE(app().edicion_funcion);
    EXPECT_EQ(p().functions.size(), 3u);

    // A valid name: Enter still does nothing, "Crear" creates.
    app().edicion_funcion->funcion.name = "doble";
    marco();
    EXPECT_EQ(texto("dialogo-funcion/encabezado"), "doble");
    enter();
    EXPECT_TRUE(app().edicion_funcion);
    clic("dialogo-funcion/Crear");
    EXPECT_FALSE(app().edicion_funcion);
    EXPECT_EQ(p().functions.back().name, "doble");
    // Creating shows the new function: funcion_visible takes its id "fx".
    EXPECT_EQ(app().funcion_visible, "fx");
}

TEST_F(Dialogos, ParametrosYTipoDeRetorno) {
    Funcion f = prueba::fn("fsuma", "suma", {}, {Param{"p1"}, Param{"p2"}});
    f.returnType = TipoRetorno::Real;
    f.returnVar = "r";
    app().edicion_funcion = DialogoFuncion{f, false};
    asentar(4);
    EXPECT_EQ(texto("dialogo-funcion/titulo"), "Función");
    // Quitar#0 removes p1, and the test expects the row added next to be named "p2" as well.
    clic("dialogo-funcion/Quitar#0");
    marco();
    clic("dialogo-funcion/Agregar parámetro");
    const auto& ps = app().edicion_funcion->funcion.params;
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0].name, "p2");
    EXPECT_EQ(ps[1].name, "p2");

    marco();
    EXPECT_NE(item("dialogo-funcion/Variable de retorno"), nullptr);
    // Choosing Ninguno sets no return type and hides the return-variable field, but the function
    // keeps "r".
    clic("dialogo-funcion/Ninguno");
    marco();
    EXPECT_EQ(app().edicion_funcion->funcion.returnType, TipoRetorno::None);
    EXPECT_EQ(item("dialogo-funcion/Variable de retorno"), nullptr);
    EXPECT_EQ(app().edicion_funcion->funcion.returnVar, "r");
}

// A dialog that grows keeps its top edge; a second click where the button
// went lands on it.
TEST_F(Dialogos, ElDialogoQueCreceConservaSuBordeSuperior) {
    app().edicion_funcion = DialogoFuncion{prueba::fn("fsuma", "suma", {}, {Param{"p1"}}), false};
    asentar(4);
    const ImGuiWindow* w = ImGui::FindWindowByName("dialogo-funcion");
    ASSERT_NE(w, nullptr);
    const float arriba = w->Pos.y, alto = w->Size.y;
    clic("dialogo-funcion/Agregar parámetro");
    clic("dialogo-funcion/Agregar parámetro");
    asentar(3);
    ASSERT_EQ(app().edicion_funcion->funcion.params.size(), 3u);
    EXPECT_GT(w->Size.y, alto);
    // Two rows were added: the height grew, and Pos.y must not have changed.
    EXPECT_EQ(w->Pos.y, arriba);
}

// A dialog that grows as the student fills it stays whole inside the window
// at either size: its frame, its content and its footer move together, the
// footer's buttons stay in view (the body scrolls when it must) and a click
// on the primary button accepts.
TEST_F(Dialogos, ElDialogoQueCreceConservaSuPieALaVista) {
    struct Caso {
        const char* nombre;
        ImVec2 pantalla;
        int parametros;  // the function editor's rows added; -1: Declarar with "Arreglo"
    };
    const Caso casos[] = {
        {"funcion 1440", ImVec2(1440, 900), 4},  {"funcion 1100", ImVec2(1100, 700), 4},
        {"funcion larga", ImVec2(1100, 700), 16}, {"declarar 1440", ImVec2(1440, 900), -1},
        {"declarar 1100", ImVec2(1100, 700), -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ImGui::GetIO().DisplaySize = c.pantalla;
        // A negative count selects the Declarar case. The primary button is Crear for a new
        // function and Aceptar for a block.
        const bool funcion = c.parametros >= 0;
        const std::string id = funcion ? "dialogo-funcion" : "dialogo-bloque";
        const std::string primario = id + (funcion ? "/Crear" : "/Aceptar");
        if (funcion) {
            app().edicion_funcion = DialogoFuncion{prueba::fn("fn", "doble", {}), true};
            asentar(4);
            // Each click lands where the settled window shows the button,
            // the body scrolled to it first when it lies out of view.
            for (int i = 0; i < c.parametros; ++i) clic_a_la_vista(id, "Agregar parámetro");
            ASSERT_TRUE(app().edicion_funcion);
            EXPECT_EQ(app().edicion_funcion->funcion.params.size(), static_cast<std::size_t>(c.parametros));
            // Entero and then nombre:p1 give the function an integer return and pick p1 as its
            // return variable, which the created function is checked for.
            clic_a_la_vista(id, "Entero");
            clic_a_la_vista(id, "nombre:p1");
            ASSERT_TRUE(app().edicion_funcion);
        } else {
            app().edicion_bloque = DialogoBloque{clonar_bloque(*bloque("d1")), false};
            clic(id + "/Arreglo");
        }
        asentar(3);
        const ImGuiWindow* w = ImGui::FindWindowByName(id.c_str());
        ASSERT_NE(w, nullptr);
        EXPECT_GE(w->Pos.y, 0.0f);
        // The whole window must lie inside the display, and the primary button must end at least
        // 20 pixels above the window's bottom edge.
        EXPECT_LE(w->Pos.y + w->Size.y, c.pantalla.y);
        const ItemAnotado* b = item(primario);
        ASSERT_NE(b, nullptr);
        EXPECT_GE(b->min.y, w->Pos.y);
        EXPECT_LE(b->max.y, w->Pos.y + w->Size.y - 20.0f);  // inside the frame's bottom margin
        clic_ya(primario);
        if (funcion) {
            EXPECT_FALSE(app().edicion_funcion);
            ASSERT_EQ(p().functions.back().name, "doble");
            EXPECT_EQ(p().functions.back().params.size(), static_cast<std::size_t>(c.parametros));
            EXPECT_EQ(p().functions.back().returnVar, "p1");
            // The created function and the array flag are undone by hand, so the next case starts
            // from the same program.
            p().functions.pop_back();
        } else {
            EXPECT_FALSE(app().edicion_bloque);
            EXPECT_TRUE(bloque("d1")->como<bloque::Declarar>()->isArray);
            bloque_mut("d1").como<bloque::Declarar>()->isArray = false;
        }
        app().edicion_funcion.reset();
        app().edicion_bloque.reset();
        asentar(2);
    }
}

// The window draws only when asked: a dialog that opens or grows asks for
// frames until its window has the size of its content, so it never rests
// half grown with its footer cut.
TEST_F(Dialogos, ElDialogoPideMarcosHastaAsentarse) {
    // Frames as the window draws them: one, then more only while asked.
    auto hasta_reposar = [&] {
        int marcos = 0;
        do {
            marco();
            ++marcos;
        } while (tomar_marco_pedido() && marcos < 20);
        return marcos;
    };
    app().edicion_funcion = DialogoFuncion{prueba::fn("fn", "doble", {}), true};
    for (int paso = 0; paso < 3; ++paso) {
        SCOPED_TRACE(paso);
        EXPECT_LT(hasta_reposar(), 20);
        const ImGuiWindow* w = ImGui::FindWindowByName("dialogo-funcion");
        ASSERT_NE(w, nullptr);
        const ImVec2 pos = w->Pos, tam = w->Size;
        const ItemAnotado* crear = item("dialogo-funcion/Crear");
        ASSERT_NE(crear, nullptr);
        EXPECT_LE(crear->max.y, w->Pos.y + w->Size.y - 20.0f);
        asentar(3);  // at rest it was already where it settles
        EXPECT_EQ(w->Pos.y, pos.y);
        EXPECT_EQ(w->Size.y, tam.y);
        // Grows: a parameter, then a return value.
        if (paso == 0) clic_ya("dialogo-funcion/Agregar parámetro");
        // Each click is made where the rested window drew the button; the next pass measures how
        // the dialog settles after it.
        if (paso == 1) clic_ya("dialogo-funcion/Entero");
    }
}

// At its height limit the function editor's body scrolls. After an event,
// with no more input, the window draws the frames the dialog asks for and
// rests on what the event made: the last parameter row within the body's
// reach, the footer whole inside the window.
TEST_F(Dialogos, TrasUnCambioElDialogoSeAsientaSinMasEntrada) {
    struct Caso {
        const char* nombre;
        int parametros;  // before the event
        std::function<void()> evento;
        bool crece = true;  // the event adds content: some frame must ask for the next
    };
    // pulsar_quieto keeps the pointer over the button, so the frames that follow come with no
    // other input.
    const auto agregar = [this] { pulsar_quieto("dialogo-funcion/Agregar parámetro"); };
    const std::vector<Caso> casos = {
        {"el parámetro que pasa el límite", 6, agregar},
        {"otro parámetro con el cuerpo ya desplazable", 7, agregar},
        {"un tipo de retorno que pasa el límite", 6,
         [this] {
             pulsar_quieto("dialogo-funcion/Entero");
             ASSERT_EQ(app().edicion_funcion->funcion.returnType, TipoRetorno::Integer);
         }},
        {"la ventana se reduce", 6, [this] {
             ImGui::GetIO().DisplaySize = ImVec2(1100, 640);
             marco();
         },
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ImGui::GetIO().DisplaySize = ImVec2(1100, 700);
        std::vector<Param> ps;
        for (int i = 1; i <= c.parametros; ++i) ps.push_back(Param{"p" + std::to_string(i)});
        app().edicion_funcion = DialogoFuncion{prueba::fn("fn", "doble", {}, ps), true};
        raton_ = ImVec2(-FLT_MAX, -FLT_MAX);
        // Six frames to rest at 1100×700 before the event; the pending request is then drained, so
        // any request that follows belongs to the event.
        asentar(6);
        (void)tomar_marco_pedido();

        c.evento();
        // Counts as a request for an immediate frame only when a value is present and it is not
        // above zero.
        const auto pidio_otro = [] {
            const std::optional<double> s = tomar_marco_pedido();
            return s && *s <= 0.0;
        };
        const auto a_la_vista = [&] {
            ASSERT_TRUE(app().edicion_funcion);
            const ImGuiWindow* w = ImGui::FindWindowByName("dialogo-funcion");
            ASSERT_NE(w, nullptr);
            const ImVec2 pantalla = ImGui::GetIO().DisplaySize;
            EXPECT_GE(w->Pos.y, 0.0f);
            EXPECT_LE(w->Pos.y + w->Size.y, pantalla.y);
            const ItemAnotado* crear = item("dialogo-funcion/Crear");
            ASSERT_NE(crear, nullptr);
            EXPECT_GE(crear->min.y, w->Pos.y);
            EXPECT_LE(crear->max.y, w->Pos.y + w->Size.y - 20.0f);  // inside the frame's bottom margin
            const std::size_t n = app().edicion_funcion->funcion.params.size();
            // Parameter rows are labelled by index, so the last of n rows is #(n - 1).
            const ItemAnotado* ultima = item("dialogo-funcion/Nombre del parámetro#" + std::to_string(n - 1));
            ASSERT_NE(ultima, nullptr);
            if (const ImGuiWindow* cuerpo = prueba::buscar_ventana_activa("dialogo-funcion/##cuerpo")) {
                // Scrolling reaches it: the body's range covers its bottom.
                EXPECT_LE(ultima->max.y - cuerpo->DC.CursorStartPos.y, cuerpo->ContentSize.y + 0.5f);
                EXPECT_LE(cuerpo->Pos.y + cuerpo->Size.y, crear->min.y);
            } else {
                // Without a scrolling body, the last row must end above Crear.
                EXPECT_LE(ultima->max.y, crear->min.y);
            }
        };
        // Frames are drawn while pidio_otro reports a request, as the real window would, counting
        // frames and requests. An event that adds content must have asked at least once, and every
        // case must stop under 20 frames.
        const prueba::TrasEvento t = prueba::marcos_tras_evento([&] { marco(); }, pidio_otro);
        if (c.crece) {
            EXPECT_GT(t.pedidos, 0);
        }
        EXPECT_LT(t.marcos, 20);
        a_la_vista();
        // Once at rest, one more frame changes nothing.
        EXPECT_TRUE(prueba::otro_marco_no_cambia_nada([&] { marco(); }));
        app().edicion_funcion.reset();
        asentar(2);
    }
}

TEST_F(Dialogos, MainMuestraSoloNombreYPie) {
    // Main's editor shows its name field and footer only: no parameter button and no return-type
    // choice.
    app().edicion_funcion = DialogoFuncion{clonar_funcion(p().functions[0]), false};
    asentar(4);
    EXPECT_NE(item("dialogo-funcion/Nombre de la función"), nullptr);
    EXPECT_EQ(item("dialogo-funcion/Agregar parámetro"), nullptr);
    EXPECT_EQ(item("dialogo-funcion/Ninguno"), nullptr);
    EXPECT_EQ(texto("dialogo-funcion/pie"), "Listo");
}

// ---- Breakpoint dialog ----

TEST_F(Dialogos, PuntoNuevoYCondicionQueNoSeAnaliza) {
    // A new breakpoint on d1: no Quitar button, a heading taken from the block's text, and the
    // footer "Listo".
    app().edicion_punto = DialogoPunto{"d1", true, ""};
    asentar(4);
    EXPECT_EQ(texto("dialogo-punto/titulo"), "Punto de interrupción");
    EXPECT_EQ(texto("dialogo-punto/encabezado"), texto_bloque(*bloque("d1")));
    EXPECT_EQ(item("dialogo-punto/Quitar"), nullptr);
    EXPECT_EQ(texto("dialogo-punto/pie"), "Listo");

    for (char c : std::string("i =")) {  // typed in the focused field
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
        marco();
    }
    marco();
    EXPECT_EQ(app().edicion_punto->condicion, "i =");
    // The footer shows mensaje_condicion's message in the error colour. While the switch is on,
    // neither Aceptar nor Enter closes with this condition.
    const auto m = mensaje_condicion("i =");
    EXPECT_EQ(texto("dialogo-punto/pie"), *m);
    EXPECT_EQ(color("dialogo-punto/pie"), color_error());
    clic("dialogo-punto/Aceptar");
    enter();
    EXPECT_TRUE(app().edicion_punto);
    // With the switch off, the same text no longer blocks: Aceptar closes, and d1 gets no
    // breakpoint.
    clic("dialogo-punto/interruptor");
    EXPECT_FALSE(app().edicion_punto->pausar);
    clic("dialogo-punto/Aceptar");
    EXPECT_FALSE(app().edicion_punto);
    EXPECT_FALSE(bloque("d1")->breakpoint);
}

TEST_F(Dialogos, PuntoGuardadoSeQuitaAlApagarYSeCierraSiElBloqueSeVa) {
    // a1 already has a breakpoint with the condition "n > 1", so Quitar is drawn, in the error
    // colour.
    app().edicion_punto = DialogoPunto{"a1", true, "n > 1"};
    asentar(4);
    EXPECT_NE(item("dialogo-punto/Quitar"), nullptr);
    EXPECT_EQ(color("dialogo-punto/boton:Quitar"), color_error());
    clic("dialogo-punto/interruptor");
    // Switching off and accepting clears both the flag and the condition, without an undo entry.
    clic("dialogo-punto/Aceptar");
    EXPECT_FALSE(bloque("a1")->breakpoint);
    EXPECT_EQ(bloque("a1")->breakpointCondition, "");
    EXPECT_TRUE(app().pila_deshacer.empty());

    app().edicion_punto = DialogoPunto{"d1", true, ""};
    asentar(4);
    // Deleting d1 while its dialog is open closes the dialog on the next frame, and that frame
    // leaves the revision unchanged.
    eliminar_bloque(app(), "d1");
    const auto rev = app().revision;
    marco();
    EXPECT_FALSE(app().edicion_punto);
    EXPECT_EQ(app().revision, rev);
}

TEST_F(Dialogos, PuntoEnterTrasElPrimerMarco) {
    app().sesion = iniciar_sesion(clonar_programa(p()), 1);
    // Spaces around the condition are trimmed on accept: "  n = 5 " is stored as "n = 5".
    app().edicion_punto = DialogoPunto{"d1", true, "  n = 5 "};
    // The dialog ignores Enter in its first frame.
    enter();
    EXPECT_TRUE(app().edicion_punto);
    enter(true);  // Shift is not looked at
    EXPECT_FALSE(app().edicion_punto);
    EXPECT_TRUE(bloque("d1")->breakpoint);
    EXPECT_EQ(bloque("d1")->breakpointCondition, "n = 5");
    EXPECT_TRUE(app().sesion);  // the run goes on
    // Setting this breakpoint schedules no backup.
    EXPECT_FALSE(app().respaldo_pendiente);
}

// ---- Confirmation ----

TEST_F(Dialogos, ConfirmarDescartarCambios) {
    app().sucio = true;
    // With unsaved changes, asking for a new program opens the confirmation instead of running the
    // action.
    pedir_accion(app(), accion::Nuevo{});
    ASSERT_TRUE(app().confirmacion);
    asentar(4);
    EXPECT_EQ(texto("dialogo-confirmar/titulo"), "Cambios sin guardar");
    EXPECT_EQ(texto("dialogo-confirmar/encabezado"), "¿Descartar los cambios?");
    EXPECT_EQ(texto("dialogo-confirmar/texto"), "El programa actual tiene cambios que no se han guardado.");
    EXPECT_EQ(color("dialogo-confirmar/boton:Descartar"), color_error());
    clic("dialogo-confirmar/Cancelar");
    EXPECT_FALSE(app().confirmacion);
    EXPECT_EQ(p().title, "Prueba");
    EXPECT_TRUE(app().sucio);

    pedir_accion(app(), accion::Nuevo{});
    asentar(4);
    // Descartar runs accion::Nuevo: a fresh untitled program that is not dirty.
    clic("dialogo-confirmar/Descartar");
    EXPECT_FALSE(app().confirmacion);
    EXPECT_EQ(p().title, "Programa sin título");
    EXPECT_FALSE(app().sucio);
}

TEST_F(Dialogos, EnterConfirmaDesdeElSegundoMarcoYSinRepeticion) {
    app().sucio = true;
    pedir_accion(app(), accion::Nuevo{});
    enter();  // first frame: the key may come from what opened it
    EXPECT_TRUE(app().confirmacion);
    enter(false, true);  // auto-repeat of a held key
    EXPECT_TRUE(app().confirmacion);
    // A fresh press on the third frame confirms and runs the action.
    enter();
    EXPECT_FALSE(app().confirmacion);
    EXPECT_EQ(p().title, "Programa sin título");
}

TEST_F(Dialogos, ElTextoDeLaConfirmacionNombraLasTeclasDeEstaPlataforma) {
    // The text is written with ⌘Z, and the dialog shows Ctrl+Z. Eliminar runs EliminarFuncion on
    // fresta, leaving two functions.
    app().confirmacion = Confirmacion{"Funciones", "¿Eliminar resta?",
                                      "Se borra la función y todos sus bloques. Puede deshacerlo con ⌘Z.",
                                      "Eliminar", accion::EliminarFuncion{"fresta"}, true};
    asentar(3);
    EXPECT_EQ(texto("dialogo-confirmar/texto"), "Se borra la función y todos sus bloques. Puede deshacerlo con Ctrl+Z.");
    clic("dialogo-confirmar/Eliminar");
    EXPECT_EQ(p().functions.size(), 2u);
}

// A heading quoting a huge name keeps to its rows: the buttons stay in the
// window and the confirmation still works.
TEST_F(Dialogos, UnNombreEnormeNoSacaLosBotonesDeLaVentana) {
    // A heading a million bytes long, tried at both display sizes.
    const std::string nombre(1000000, 'N');
    for (ImVec2 pantalla : {ImVec2(1440, 900), ImVec2(1100, 700)}) {
        ImGui::GetIO().DisplaySize = pantalla;
        app().confirmacion = Confirmacion{"Funciones", "¿Eliminar " + nombre + "?",
                                          "Se borra la función y todos sus bloques. Puede deshacerlo con ⌘Z.",
                                          "Eliminar", accion::EliminarFuncion{"fresta"}, true};
        asentar(3);
        const ImGuiWindow* w = ImGui::FindWindowByName("dialogo-confirmar");
        ASSERT_NE(w, nullptr);
        EXPECT_LE(w->Pos.y + w->Size.y, pantalla.y);
        const std::string encabezado = texto("dialogo-confirmar/encabezado");
        // The heading is cut to under 200 bytes and ends in an ellipsis, while the dialog still
        // fits the display with Eliminar inside it.
        EXPECT_TRUE(encabezado.starts_with("¿Eliminar")) << encabezado.substr(0, 40);
        EXPECT_TRUE(encabezado.ends_with("…"));
        EXPECT_LT(encabezado.size(), 200u);
        const ItemAnotado* b = item("dialogo-confirmar/Eliminar");
        ASSERT_NE(b, nullptr);
        EXPECT_LE(b->max.y, w->Pos.y + w->Size.y);
        // Cancelar still closes the dialog.
        clic("dialogo-confirmar/Cancelar");
        EXPECT_FALSE(app().confirmacion);
    }
}

// ---- Help ----

TEST_F(Dialogos, AyudaTextosYEnlaces) {
    // Tall enough that the links at the end of the body need no scrolling.
    ImGui::GetIO().DisplaySize = ImVec2(1440.0f, 1400.0f);
    app().ayuda_abierta = true;
    asentar(4);
    EXPECT_EQ(texto("ayuda/titulo"), "Ayuda");
    EXPECT_EQ(texto("ayuda/encabezado"), "Cómo funciona");
    std::string todo;
    // Each help section's text is noted under its title. Joined together, they must name keys as
    // Ctrl and Shift, with no ⌘ or ⇧ symbols.
    for (const auto& s : textos::SECCIONES_AYUDA) {
        const std::string t = texto(std::string("ayuda/") + std::string(s.titulo));
        EXPECT_NE(t, "<nada>") << s.titulo;
        todo += t;
    }
    EXPECT_NE(todo.find("Todo se puede deshacer con Ctrl+Z."), std::string::npos);
    EXPECT_NE(todo.find("Paso atrás (Shift+F10)"), std::string::npos);
    EXPECT_EQ(todo.find("⌘"), std::string::npos);
    EXPECT_EQ(todo.find("⇧"), std::string::npos);
    EXPECT_EQ(texto("ayuda/programa"), "Tolvani 0.2.0");

    // The fake link opener records each address asked for, in order, so clicking the i-th site
    // link adds exactly one entry: its address.
    auto& abiertos = falsos_.enlaces->abiertos;
    for (std::size_t i = 0; i < ENLACES_SITIO.size(); ++i) {
        clic(std::string("ayuda/") + std::string(ENLACES_SITIO[i].texto));
        ASSERT_EQ(abiertos.size(), i + 1);
        EXPECT_EQ(abiertos[i], ENLACES_SITIO[i].direccion);
    }
    for (const auto& d : abiertos) EXPECT_TRUE(es_enlace_del_sitio(d));
    EXPECT_TRUE(app().ayuda_abierta);  // a link leaves help open
}

TEST_F(Dialogos, LaVentanaSeCentraConSuAncho) {
    app().ayuda_abierta = true;
    asentar(4);
    ImGuiWindow* w = ImGui::FindWindowByName("ayuda");
    ASSERT_NE(w, nullptr);
    // The width is 540 plus 48. On a 1440×900 display the window's centre lies within a pixel of
    // (720, 450), and the backdrop covers the whole display.
    EXPECT_EQ(w->Size.x, 540.0f + 48.0f);
    EXPECT_NEAR(w->Pos.x + w->Size.x / 2.0f, 720.0f, 1.0f);
    EXPECT_NEAR(w->Pos.y + w->Size.y / 2.0f, 450.0f, 1.0f);
    // The height stays within 900 - 88 + 40 = 852.
    EXPECT_LE(w->Size.y, 900.0f - 88.0f + 40.0f);
    ImGuiWindow* fondo = ImGui::FindWindowByName("##fondo-ayuda");
    ASSERT_NE(fondo, nullptr);
    EXPECT_EQ(fondo->Size.x, 1440.0f);
    EXPECT_EQ(fondo->Size.y, 900.0f);
}

// ---- Fonts ----

// Every character the dialogs write and every icon they draw is in the atlas.
TEST_F(Dialogos, TodosLosGlifosEstanEnLaFuente) {
    std::string fuentes;
    // Both source files are read from the source tree, and every character they hold is checked,
    // together with each block kind's name and description.
    for (const char* ruta : {"/src/dialogos/textos.hpp", "/src/app/constantes_sitio.hpp"}) {
        std::ifstream f(std::string(TOLVANI_DIR_FUENTE) + ruta, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        fuentes += s.str();
    }
    // The block editor's heading and description of every kind.
    for (const FilaTipo& f : TIPOS_BLOQUE) {
        fuentes += f.nombre;
        fuentes += f.descripcion;
    }
    // Shows the files were found: an unread file would leave too little text to test.
    ASSERT_GT(fuentes.size(), 1000u);
    std::vector<ImFont*> tipos = {fuente(Familia::Proporcional, 13.5f), fuente(Familia::Proporcional, 12.5f),
                                  fuente(Familia::Negrita, 15.0f),
                                  fuente_espaciada(Familia::Negrita, 24.0f, ESPACIADO_ENCABEZADO)};
    // Every scalar from U+0020 up must have its own glyph, not a fallback, in each of the four
    // fonts listed.
    for (char32_t c : a_escalares(fuentes)) {
        if (c < 0x20 || c == 0x2318 || c == 0x21E7) continue;  // ⌘ and ⇧ are named before drawing
        for (ImFont* f : tipos) {
            ASSERT_NE(f, nullptr);
            EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                << "U+" << std::hex << static_cast<unsigned>(c);
        }
    }
    // The close and plus icons must exist in the icon font at both sizes and in the proportional
    // font at 13.5.
    for (const char* icono : {ICONO_CERRAR, ICONO_MAS}) {
        const char32_t c = a_escalares(icono).front();
        EXPECT_NE(fuente(Familia::Iconos, 18.0f)->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);
        EXPECT_NE(fuente(Familia::Iconos, 14.0f)->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);
        EXPECT_NE(fuente(Familia::Proporcional, 13.5f)->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);
    }
}

}  // namespace
}  // namespace tolvani

namespace tolvani {
namespace {

// The real opener's argument vector: xdg-open and an https address, nothing else.
TEST(AbridorEnlaces, SoloHttpsComoUnArgumento) {
    for (const auto& e : ENLACES_SITIO) {
        // Each site link gives exactly two arguments: xdg-open and the address unchanged.
        const auto a = argumentos_enlace(std::string(e.direccion));
        ASSERT_TRUE(a) << e.direccion;
        EXPECT_EQ(*a, (std::vector<std::string>{"xdg-open", std::string(e.direccion)}));
    }
    // None of these yields an argument vector. They cover other schemes, an https with nothing
    // after it, a space, a control character, an option-like string and the empty string.
    for (const char* malo : {"http://tolvani.example/", "https://", "file:///etc/passwd", "javascript:alert(1)",
                             "https://a b", "https://a\nb", "--help", "https://x\x7f", ""}) {
        EXPECT_FALSE(argumentos_enlace(malo)) << malo;
    }
}

}  // namespace
}  // namespace tolvani
