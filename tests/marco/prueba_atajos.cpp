// The shortcut table, dropped files and the run keys of the frame, on an
// ImGui context with no window, fake ports and synthetic input snapshots.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "app/control_ejecucion.hpp"
#include "app/puertos_falsos.hpp"
#include "estilo/entorno_imgui.hpp"
#include "estilo/tema.hpp"
#include "interprete/programas.hpp"
#include "marco/atajos.hpp"
#include "marco/ventana_marco.hpp"
#include "modelo/arbol.hpp"

namespace tolvani {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// GLFW codes of the US positions used below; the layout names travel apart.
constexpr int CODIGO_EQUAL = GLFW_KEY_EQUAL;
// Unlike letter keys, whose GLFW code is the ASCII of the uppercase letter or digit, these
// positions need GLFW's own constants.
constexpr int CODIGO_MINUS = GLFW_KEY_MINUS;
// The keypad plus, a second key that names "+" without sitting on the US "=" position.
constexpr int CODIGO_KP_ADD = GLFW_KEY_KP_ADD;
constexpr int CODIGO_RBRACKET = GLFW_KEY_RIGHT_BRACKET;  // "+" on a Latin-American layout

// Builds one press with no modifier held; callers add Ctrl or Shift through entrada or con. The
// name is what the layout would type, and keys such as F5 pass none.
PulsacionTecla pulsar(int codigo, std::string nombre = "", bool repeticion = false) {
    PulsacionTecla p;
    p.tecla = codigo;
    p.nombre = std::move(nombre);
    p.repeticion = repeticion;
    return p;
}
// A printable key by its layout name; its code is the US letter or digit.
PulsacionTecla letra(std::string nombre) {
    // Reads the first character, so the name must not be empty. letra("z") gives code 'Z' with
    // name "z"; letra("0") keeps code '0'.
    const char c = nombre[0];
    return pulsar(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, std::move(nombre));
}

// Only the two modifiers the rows below need; alt and super stay as PulsacionTecla's defaults.
struct Mods {
    bool ctrl = false;
    bool shift = false;
};
// Presses made with the modifiers `m` held.
EntradaMarco entrada(std::vector<PulsacionTecla> p, Mods m = {}) {
    // The modifiers are ORed into each press, so a press built with con keeps its own chord and
    // only gains the ones passed here.
    EntradaMarco e;
    e.pulsaciones = std::move(p);
    for (PulsacionTecla& x : e.pulsaciones) {
        x.ctrl = x.ctrl || m.ctrl;
        x.shift = x.shift || m.shift;
    }
    return e;
}
// Overwrites rather than ORs, so a press can carry its own chord inside a frame whose other
// presses carry none.
PulsacionTecla con(PulsacionTecla p, Mods m) {
    p.ctrl = m.ctrl;
    p.shift = m.shift;
    return p;
}
constexpr Mods CTRL{true, false};
constexpr Mods SHIFT{false, true};
constexpr Mods CTRL_SHIFT{true, true};

// Every test starts from SetUp's three-block program on Main; loops that need a fresh state per
// case call nueva_app.
class Atajos : public prueba::EntornoImGui {
protected:
    void SetUp() override {
        EntornoImGui::SetUp();
        tres_salidas();
    }
    // A clean editor on Main: "uno", "dos", "tres" (three output blocks).
    void nueva_app() {
        // crear_app replaces the editor, so undo history, selection and dialogs from an earlier
        // case do not reach the next one.
        crear_app();
        tres_salidas();
    }
    void tres_salidas() {
        Programa p = prueba::programa({prueba::escribir("\"uno\""), prueba::escribir("\"dos\""),
                                       prueba::escribir("\"tres\"")});
        reemplazar_programa(*app_, std::move(p), std::nullopt);
    }
public:
    Aplicacion& app() { return *app_; }
    // The file Ctrl+S writes in the per-press cases; they remove it first so its existence shows
    // that a save happened.
    fs::path archivo() const { return raiz_ / "p.tolvani"; }
    std::vector<DialogosFalsos::Llamada>& llamadas() { return falsos_.dialogos->llamadas; }
    // The body of the first function, Main; the tests assume the program has at least one.
    std::vector<Bloque>& cuerpo() { return app_->programa_actual.functions[0].body; }
    // Indexes the body unchecked, so i must be below cuerpo().size().
    IdBloque id(std::size_t i) { return cuerpo()[i].id; }
    // Searches every function, so a block moved out of Main still counts as existing.
    bool existe(const IdBloque& b) {
        return buscar_bloque_en_programa(app_->programa_actual.functions, b) != nullptr;
    }
    // A whole editor frame with `e` as its input, unlike atajos, which runs only the shortcut
    // table on the current state.
    void marco(const EntradaMarco& e = {}) {
        imgui_.marco([&] { actualizar(*app_, e); });
    }
    // `teclado` tells the table what holds the keyboard; Libre means nothing does.
    ResultadoAtajos atajos(const EntradaMarco& e, Teclado teclado = Teclado::Libre) {
        return atajos_teclado(*app_, e, teclado);
    }
};

// ---- Which rows act, by text focus and open dialog ----

struct Fila {
    // Shown in the trace, and compared against "Esc" and "Ctrl+Z" to pick their special
    // expectations.
    const char* nombre;
    EntradaMarco entrada;
    // Puts the editor where the row's action can be seen, before any dialog of the situation
    // opens.
    std::function<void(Atajos&, Aplicacion&)> preparar;
    // True when the row's effect is visible after one pass of the table.
    std::function<bool(Atajos&, Aplicacion&)> actuo;
    bool con_texto;  // still acts while a text field holds the keyboard
    bool en_caja;    // still acts while the input box's empty field holds it
};

// The order matters: the test treats Bloque through Confirmacion as one range of open dialogs and
// everything from CajaVacia on as the input box.
enum class Situacion { Normal, Lista, Texto, Bloque, Funcion, Punto, Confirmacion, Ayuda, CajaVacia, CajaConTexto };

// Crosses each of the 14 rows with each of the 10 situations, 140 cases, each on a fresh editor.
TEST_F(Atajos, QueFilasActuanSegunElFocoYElDialogoAbierto) {
    const auto sin_nada = [](Atajos&, Aplicacion&) {};
    // Shift+F5 needs a running session to stop; the assertion ends the case early if none starts.
    const auto con_ejecucion = [](Atajos&, Aplicacion& a) { ASSERT_TRUE(iniciar_ejecucion(a)); };
    // Selects the second block, which Esc clears, Supr deletes, Enter opens, Ctrl+C copies and F9
    // marks.
    const auto con_seleccion = [](Atajos& t, Aplicacion& a) { a.bloque_seleccionado = t.id(1); };
    // The two booleans closing each row are con_texto and en_caja, in that order.
    const std::vector<Fila> filas = {
        {"F5", entrada({pulsar(tecla::F5)}), sin_nada,
         [](Atajos&, Aplicacion& a) { return a.sesion && a.corriendo; }, true, true},
        {"Shift+F5", entrada({pulsar(tecla::F5)}, SHIFT), con_ejecucion,
         [](Atajos&, Aplicacion& a) { return !a.sesion; }, true, true},
        {"F6", entrada({pulsar(tecla::F6)}), sin_nada,
         [](Atajos&, Aplicacion& a) { return a.sesion && a.paso_a_paso; }, true, true},
        {"F10", entrada({pulsar(tecla::F10)}), sin_nada,
         [](Atajos&, Aplicacion& a) { return a.sesion && a.paso_a_paso; }, true, true},
        {"Shift+F10", entrada({pulsar(tecla::F10)}, SHIFT),
         [](Atajos&, Aplicacion& a) {
             ASSERT_TRUE(iniciar_ejecucion(a));
             avanzar_sesion(*a.sesion);
             avanzar_sesion(*a.sesion);
         },
         [](Atajos&, Aplicacion& a) { return a.sesion && a.sesion->pasos == 2; }, true, true},
        {"Esc", entrada({pulsar(tecla::ESC)}), con_seleccion,
         [](Atajos&, Aplicacion& a) { return !a.bloque_seleccionado; }, false, true},
        {"Ctrl+Z", entrada({letra("z")}, CTRL),
         [](Atajos& t, Aplicacion& a) { duplicar_bloque(a, t.id(0)); },
         [](Atajos& t, Aplicacion&) { return t.cuerpo().size() == 3; }, false, true},
        {"Supr", entrada({pulsar(tecla::SUPRIMIR)}), con_seleccion,
         [](Atajos& t, Aplicacion&) { return t.cuerpo().size() == 2; }, false, false},
        {"Enter", entrada({pulsar(tecla::ENTER)}), con_seleccion,
         [](Atajos&, Aplicacion& a) { return a.edicion_bloque && !a.edicion_bloque->nuevo; }, false, false},
        {"Ctrl+C", entrada({letra("c")}, CTRL), con_seleccion,
         [](Atajos&, Aplicacion& a) { return a.portapapeles.has_value(); }, false, false},
        {"Ctrl+0", entrada({letra("0")}, CTRL), [](Atajos&, Aplicacion& a) { a.zoom = 0.5f; },
         [](Atajos&, Aplicacion& a) { return a.zoom == 1.0f; }, false, true},
        {"Ctrl+Shift+1", entrada({letra("1")}, CTRL_SHIFT), sin_nada,
         [](Atajos&, Aplicacion& a) { return a.ajustar_pendiente; }, false, true},
        {"F9", entrada({pulsar(tecla::F9)}), con_seleccion,
         [](Atajos& t, Aplicacion&) { return t.cuerpo()[1].breakpoint; }, false, true},
        {"F", entrada({letra("f")}), sin_nada, [](Atajos&, Aplicacion& a) { return a.vista_amplia; }, false, false},
    };
    // Each situation paired with the name the trace prints.
    const std::vector<std::pair<Situacion, const char*>> situaciones = {
        {Situacion::Normal, "normal"},        {Situacion::Lista, "lista abierta"},
        {Situacion::Texto, "campo de texto"},
        {Situacion::Bloque, "editor de bloque"}, {Situacion::Funcion, "editor de función"},
        {Situacion::Punto, "punto de paro"},  {Situacion::Confirmacion, "confirmación"},
        {Situacion::Ayuda, "ayuda"},          {Situacion::CajaVacia, "caja de entrada vacía"},
        {Situacion::CajaConTexto, "caja de entrada con texto"},
    };
    for (const auto& [situacion, nombre_situacion] : situaciones) {
        for (const Fila& f : filas) {
            SCOPED_TRACE(std::string(nombre_situacion) + ": " + f.nombre);
            nueva_app();
            // Runs before the situation's dialog opens, so the block editor at 429 takes a copy of
            // the already prepared body.
            f.preparar(*this, app());
            // Only dialogs and help live in the editor's state; Lista, Texto and both input-box
            // situations are given only through the Teclado passed at 447.
            switch (situacion) {
                // Marked new, so Enter's check tells it from an editor Enter opened.
                case Situacion::Bloque: app().edicion_bloque = DialogoBloque{cuerpo()[2], true}; break;
                // An empty function dialog is enough: the test only needs it to be present.
                case Situacion::Funcion: app().edicion_funcion = DialogoFuncion{}; break;
                // The breakpoint dialog on the third block, with no condition.
                case Situacion::Punto: app().edicion_punto = DialogoPunto{.bloque = id(2), .condicion = ""}; break;
                // A default confirmation counts as an open dialog just like the editors.
                case Situacion::Confirmacion: app().confirmacion = Confirmacion{}; break;
                case Situacion::Ayuda: app().ayuda_abierta = true; break;
                default: break;
            }
            // Esc is the one row whose outcome differs with help open or with a list open.
            const bool es_esc = std::string(f.nombre) == "Esc";
            // Acting is the default; the lines below only lower it, and an open dialog at 443
            // overrides any field-focus rule.
            bool esperado = true;
            if (situacion == Situacion::Texto) esperado = f.con_texto;
            if (situacion == Situacion::CajaVacia) esperado = f.en_caja;
            // Ctrl+Z then undoes in the field, not in the program.
            if (situacion == Situacion::CajaConTexto) esperado = f.en_caja && std::string(f.nombre) != "Ctrl+Z";
            // Two characters in the input box, set before the table runs, so the box counts as
            // non-empty.
            if (situacion == Situacion::CajaConTexto) app().texto_entrada = "12";
            // With any of the four dialogs open, every row is expected to do nothing, whatever the
            // focus.
            if (situacion >= Situacion::Bloque && situacion <= Situacion::Confirmacion) esperado = false;
            // With help open every row still acts, except Esc, which goes to closing help (checked
            // at 454).
            if (situacion == Situacion::Ayuda && es_esc) esperado = false;
            // An open list takes Esc to close itself; every other key acts.
            if (situacion == Situacion::Lista && es_esc) esperado = false;
            // Lista and Texto map to their own Teclado values, both input-box situations to
            // CajaEntrada, and the rest, dialogs and help included, to Libre.
            const ResultadoAtajos r = atajos(f.entrada, situacion == Situacion::Lista       ? Teclado::Lista
                                                        : situacion == Situacion::Texto     ? Teclado::Texto
                                                        : situacion >= Situacion::CajaVacia ? Teclado::CajaEntrada
                                                                                            : Teclado::Libre);
            EXPECT_EQ(f.actuo(*this, app()), esperado);
            // The table asks to close the list only for Esc with a list open; every other case
            // leaves it false.
            EXPECT_EQ(r.cerrar_lista, situacion == Situacion::Lista && es_esc);
            // Help stays open for every row but Esc.
            if (situacion == Situacion::Ayuda) {
                EXPECT_EQ(app().ayuda_abierta, !es_esc);
            }
        }
    }
}

// ---- Esc ----

TEST_F(Atajos, EscLimpiaSeleccionMenuYVistaAmpliaSalvoConAsistenteOcupadoOAyuda) {
    // Sets the three things a plain Esc is expected to clear.
    const auto preparar = [&] {
        app().bloque_seleccionado = id(0);
        app().vista_amplia = true;
        app().menu_abierto = menu::Archivo{};
    };
    preparar();
    // A whole frame rather than the table alone, since the menu and the assistant are checked too.
    marco(entrada({pulsar(tecla::ESC)}));
    EXPECT_FALSE(app().bloque_seleccionado);
    EXPECT_FALSE(app().vista_amplia);
    EXPECT_FALSE(app().menu_abierto);

    // A busy assistant is stopped and nothing else; the menu closes by its own Esc.
    preparar();
    // With the assistant busy, Esc is expected only to set its cancel flag.
    app().estado_agente.ocupado = true;
    // F10 rides along to prove no other row runs in that frame: alone it would start a stepping
    // session (row at 379).
    marco(entrada({pulsar(tecla::ESC), pulsar(tecla::F10)}));
    EXPECT_TRUE(app().estado_agente.cancelar->load());
    EXPECT_EQ(app().bloque_seleccionado, id(0));
    EXPECT_TRUE(app().vista_amplia);
    EXPECT_FALSE(app().menu_abierto);
    EXPECT_FALSE(app().sesion);  // no other row in that frame

    // With help open Esc only closes help: not the assistant, not the menu.
    app().estado_agente.cancelar->store(false);
    preparar();
    app().ayuda_abierta = true;
    marco(entrada({pulsar(tecla::ESC)}));
    EXPECT_FALSE(app().ayuda_abierta);
    EXPECT_FALSE(app().estado_agente.cancelar->load());
    EXPECT_EQ(app().bloque_seleccionado, id(0));
    EXPECT_TRUE(app().vista_amplia);
    // The menu survives because help took the Esc.
    EXPECT_TRUE(app().menu_abierto);
}

// ---- Undo, zoom, view ----

TEST_F(Atajos, RehacerConCtrlShiftZYConCtrlY) {
    // Both redo chords, each on a fresh editor.
    for (const auto& e : {entrada({letra("z")}, CTRL_SHIFT), entrada({letra("y")}, CTRL)}) {
        nueva_app();
        // Duplicating makes four blocks, undo brings three back, and redo should bring the fourth
        // back.
        duplicar_bloque(app(), id(0));
        atajos(entrada({letra("z")}, CTRL));
        ASSERT_EQ(cuerpo().size(), 3u);
        atajos(e);
        EXPECT_EQ(cuerpo().size(), 4u);
    }
}

// The layout name decides, not the key position: "+" on the right-bracket key zooms in, while "´"
// on the US "=" position does nothing.
TEST_F(Atajos, ZoomUnaVezPorMarcoConLasTeclasDeLaDistribucion) {
    struct Caso {
        const char* nombre;
        float antes;
        EntradaMarco e;
        float despues;
    };
    // A step takes 1.0 to 1.1; the cases also show a cap of 2.5, a floor of 0.2, and held repeats
    // counted once per frame.
    const std::vector<Caso> casos = {
        {"= y + juntos", 2.45f, entrada({pulsar(CODIGO_EQUAL, "="), pulsar(CODIGO_KP_ADD, "+")}, CTRL), 2.5f},
        {"en el tope", 2.5f, entrada({pulsar(CODIGO_EQUAL, "=")}, CTRL), 2.5f},
        {"un paso", 1.0f, entrada({pulsar(CODIGO_EQUAL, "=")}, CTRL), 1.1f},
        {"+ de otra distribución", 1.0f, entrada({pulsar(CODIGO_RBRACKET, "+")}, CTRL), 1.1f},
        {"= de EE. UU. que escribe otra cosa", 1.0f, entrada({pulsar(CODIGO_EQUAL, "´")}, CTRL), 1.0f},
        {"menos hasta el mínimo", 0.25f, entrada({pulsar(CODIGO_MINUS, "-")}, CTRL), 0.2f},
        {"tamaño real", 1.7f, entrada({letra("0")}, CTRL), 1.0f},
        {"sin Ctrl nada", 1.0f, entrada({pulsar(CODIGO_EQUAL, "=")}), 1.0f},
        {"repetición mantenida: una vez", 1.0f,
         entrada({pulsar(CODIGO_EQUAL, "=", true), pulsar(CODIGO_EQUAL, "=", true)}, CTRL), 1.1f},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // No fresh editor between cases: only the zoom is set and read.
        app().zoom = c.antes;
        atajos(c.e);
        EXPECT_FLOAT_EQ(app().zoom, c.despues);
    }
}

// F turns on the wide view and asks for a fit, Shift+1 only asks for a fit, and Ctrl+F or a bare 1
// do neither.
TEST_F(Atajos, VistaAmpliaYAjuste) {
    struct Caso {
        const char* nombre;
        EntradaMarco e;
        bool amplia;
        bool ajustar;
    };
    const std::vector<Caso> casos = {
        {"F", entrada({letra("f")}), true, true},
        {"Shift+F", entrada({letra("f")}, SHIFT), true, true},
        {"Ctrl+F", entrada({letra("f")}, CTRL), false, false},
        {"Shift+1", entrada({letra("1")}, SHIFT), false, true},
        {"Ctrl+Shift+1", entrada({letra("1")}, CTRL_SHIFT), false, true},
        {"1", entrada({letra("1")}), false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Both flags are cleared first, so each case shows only what its own press sets.
        app().vista_amplia = false;
        app().ajustar_pendiente = false;
        atajos(c.e);
        EXPECT_EQ(app().vista_amplia, c.amplia);
        EXPECT_EQ(app().ajustar_pendiente, c.ajustar);
    }
}

// Each press counts with the modifiers it was made with, as the window
// layer reports them: in one long frame, letters typed after a Ctrl chord
// are letters, and a chord let go before the frame starts is still a chord.
TEST_F(Atajos, CadaPulsacionCuentaConSusPropiosModificadores) {
    struct Caso {
        const char* nombre;
        std::vector<PulsacionTecla> pulsaciones;
        std::function<void(Atajos&, Aplicacion&)> preparar;
        std::function<void(Atajos&, Aplicacion&)> comprobar;
    };
    const auto sin_nada = [](Atajos&, Aplicacion&) {};
    const auto guardado = [](Atajos& t, Aplicacion& a) {
        EXPECT_TRUE(fs::exists(t.archivo()));
        EXPECT_FALSE(a.sucio);
    };
    // Ctrl is held only for "a", so the plain "n" and "o" must not count as Ctrl+N or Ctrl+O.
    const std::vector<Caso> casos = {
        {"Ctrl+A, n, o: ni programa nuevo ni diálogo de abrir",
         {con(letra("a"), CTRL), letra("n"), letra("o")}, sin_nada,
         [](Atajos& t, Aplicacion& a) {
             EXPECT_EQ(t.cuerpo().size(), 3u);
             EXPECT_FALSE(a.confirmacion);
             EXPECT_TRUE(t.llamadas().empty());
         }},
        {"Ctrl+A, s, x, z: ni guarda, ni corta, ni deshace",
         {con(letra("a"), CTRL), letra("s"), letra("x"), letra("z")},
         [](Atajos& t, Aplicacion& a) {
             // Four blocks and a selection, so a wrongly triggered save, cut or undo would each
             // leave a trace.
             duplicar_bloque(a, t.id(0));
             a.bloque_seleccionado = t.id(1);
         },
         [](Atajos& t, Aplicacion& a) {
             EXPECT_EQ(t.cuerpo().size(), 4u);
             EXPECT_FALSE(a.portapapeles);
             EXPECT_FALSE(fs::exists(t.archivo()));
         }},
        {"Ctrl+S soltado antes del marco guarda", {con(letra("s"), CTRL)}, sin_nada, guardado},
        {"F en el marco de Ctrl+S amplía la vista y se guarda", {con(letra("s"), CTRL), letra("f")}, sin_nada,
         [&](Atajos& t, Aplicacion& a) {
             guardado(t, a);
             EXPECT_TRUE(a.vista_amplia);
             EXPECT_TRUE(a.ajustar_pendiente);
         }},
        {"Ctrl+F no amplía aunque otra tecla del marco vaya sin Ctrl", {con(letra("f"), CTRL), letra("q")},
         sin_nada, [](Atajos&, Aplicacion& a) { EXPECT_FALSE(a.vista_amplia); }},
        {"Shift+F5 soltado antes del marco detiene", {con(pulsar(tecla::F5), SHIFT)},
         [](Atajos&, Aplicacion& a) {
             // Marked running, so the stop can be seen as the session going away.
             ASSERT_TRUE(iniciar_ejecucion(a));
             a.corriendo = true;
         },
         [](Atajos&, Aplicacion& a) { EXPECT_FALSE(a.sesion); }},
        {"Shift+A y luego F5: corre, no detiene", {con(letra("a"), SHIFT), pulsar(tecla::F5)}, sin_nada,
         [](Atajos&, Aplicacion& a) { EXPECT_TRUE(a.sesion && a.corriendo); }},
        {"Ctrl+Z y luego z: deshace una vez", {con(letra("z"), CTRL), letra("z")},
         [](Atajos& t, Aplicacion& a) {
             // Five blocks: one undo leaves four, and a second, wrongly counted one would leave
             // three.
             duplicar_bloque(a, t.id(0));
             duplicar_bloque(a, t.id(0));
         },
         [](Atajos& t, Aplicacion&) { EXPECT_EQ(t.cuerpo().size(), 4u); }},
        {"Ctrl+Shift+S soltado pide otro nombre", {con(letra("s"), CTRL_SHIFT)}, sin_nada,
         [](Atajos& t, Aplicacion&) {
             ASSERT_EQ(t.llamadas().size(), 1u);
             EXPECT_TRUE(t.llamadas()[0].guardar);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts unsaved, with the current path set and its file removed, so a save
        // shows up as the file existing and the dirty flag clearing.
        nueva_app();
        llamadas().clear();
        app().ruta_actual = archivo();
        app().sucio = true;
        fs::remove(archivo());
        c.preparar(*this, app());
        // The frame starts with every modifier up: what counts is each press's own.
        EntradaMarco e;
        e.pulsaciones = c.pulsaciones;
        // Built by hand rather than through entrada, so no press gains a modifier it was not made
        // with.
        atajos(e);
        c.comprobar(*this, app());
    }
}

TEST_F(Atajos, ArchivoGuardarAbrirNuevo) {
    // Save As opens a save dialog even though nothing is unsaved.
    atajos(entrada({letra("s")}, CTRL_SHIFT));
    ASSERT_EQ(falsos_.dialogos->llamadas.size(), 1u);
    EXPECT_TRUE(falsos_.dialogos->llamadas[0].guardar);
    atajos(entrada({letra("o")}, CTRL));
    ASSERT_EQ(falsos_.dialogos->llamadas.size(), 2u);
    EXPECT_FALSE(falsos_.dialogos->llamadas[1].guardar);
    // New on an unsaved program is expected to ask for confirmation rather than replace it.
    app().sucio = true;
    atajos(entrada({letra("n")}, CTRL));
    ASSERT_TRUE(app().confirmacion);
}

// ---- Breakpoint ----

TEST_F(Atajos, F9AlternaElPuntoSinDeshacerNiRespaldoNiDetenerLaEjecucion) {
    // Leaves an entry on the undo stack, so the undo at 674 can show what the snapshot holds.
    duplicar_bloque(app(), id(2));  // an edit made before the toggle
    // Cleared so the check at 670 shows the toggle itself schedules no backup.
    app().respaldo_pendiente.reset();
    // The toggle must keep an existing condition.
    cuerpo()[0].breakpointCondition = "x > 1";
    ASSERT_TRUE(iniciar_ejecucion(app()));
    app().bloque_seleccionado = id(0);
    const auto revision = app().revision;
    const auto pila = app().pila_deshacer.size();
    app().sucio = false;
    // A session is running; the toggle is expected not to end it (671).
    atajos(entrada({pulsar(tecla::F9)}));
    EXPECT_TRUE(cuerpo()[0].breakpoint);
    EXPECT_EQ(cuerpo()[0].breakpointCondition, "x > 1");
    // One toggle raises the revision by exactly one, marks the program dirty, and makes the title
    // show " •".
    EXPECT_EQ(app().revision, revision + 1);
    EXPECT_TRUE(app().sucio);
    EXPECT_NE(titulo_de_ventana(app()).find(" •"), std::string::npos);
    EXPECT_EQ(app().pila_deshacer.size(), pila);
    EXPECT_FALSE(app().respaldo_pendiente);
    EXPECT_TRUE(app().sesion);

    // The snapshot predates the toggle.
    atajos(entrada({letra("z")}, CTRL));
    EXPECT_EQ(cuerpo().size(), 3u);
    EXPECT_FALSE(cuerpo()[0].breakpoint);

    // Again off; a selection no function holds does nothing.
    app().bloque_seleccionado = id(0);
    atajos(entrada({pulsar(tecla::F9)}));
    atajos(entrada({pulsar(tecla::F9)}));
    EXPECT_FALSE(cuerpo()[0].breakpoint);
    // An id no function holds: the revision must not move.
    app().bloque_seleccionado = "nadie";
    const auto r = app().revision;
    atajos(entrada({pulsar(tecla::F9)}));
    EXPECT_EQ(app().revision, r);
}

// ---- The selected block and the block clipboard ----

TEST_F(Atajos, CortarYPegarDosVeces) {
    // Cutting removes the block, pushes one undo entry and keeps the block itself, id included, on
    // the clipboard.
    const IdBloque cortado = id(1);
    app().bloque_seleccionado = cortado;
    const auto pila = app().pila_deshacer.size();
    atajos(entrada({letra("x")}, CTRL));
    EXPECT_FALSE(existe(cortado));
    EXPECT_EQ(app().pila_deshacer.size(), pila + 1);
    ASSERT_TRUE(app().portapapeles);
    EXPECT_EQ(app().portapapeles->id, cortado);

    // Nothing selected: at the end of the visible function, twice.
    atajos(entrada({letra("v")}, CTRL));
    atajos(entrada({letra("v")}, CTRL));
    ASSERT_EQ(cuerpo().size(), 4u);
    EXPECT_NE(cuerpo()[2].id, cortado);
    EXPECT_NE(cuerpo()[3].id, cortado);
    EXPECT_NE(cuerpo()[2].id, cuerpo()[3].id);
    EXPECT_EQ(cuerpo()[3].tipo, app().portapapeles->tipo);
    // The last paste is selected and no block editor opens.
    EXPECT_EQ(app().bloque_seleccionado, cuerpo()[3].id);
    EXPECT_FALSE(app().edicion_bloque);

    // With a selection in the visible function: right after it.
    app().bloque_seleccionado = id(0);
    atajos(entrada({letra("v")}, CTRL));
    ASSERT_EQ(cuerpo().size(), 5u);
    EXPECT_EQ(cuerpo()[1].tipo, app().portapapeles->tipo);
    EXPECT_EQ(app().bloque_seleccionado, cuerpo()[1].id);
}

// Copy and cut in one frame: the block goes, the clipboard holds it, and only one undo entry is
// pushed.
TEST_F(Atajos, CopiarYCortarEnUnMarcoCopianUnaVezYBorran) {
    const IdBloque b = id(0);
    app().bloque_seleccionado = b;
    const auto pila = app().pila_deshacer.size();
    atajos(entrada({letra("c"), letra("x")}, CTRL));
    EXPECT_FALSE(existe(b));
    ASSERT_TRUE(app().portapapeles);
    EXPECT_EQ(app().portapapeles->id, b);
    EXPECT_EQ(app().pila_deshacer.size(), pila + 1);
}

TEST_F(Atajos, SuprimirEnterYDuplicarSobreLaSeleccion) {
    struct Caso {
        const char* nombre;
        EntradaMarco e;
        std::size_t bloques;
        bool editor;
    };
    // Supr and Backspace delete (3 to 2), both Enters open the editor on the block, Supr with
    // Enter deletes without an editor, Ctrl+D duplicates (3 to 4), and a bare D does nothing.
    const std::vector<Caso> casos = {
        {"Supr", entrada({pulsar(tecla::SUPRIMIR)}), 2, false},
        {"Retroceso", entrada({pulsar(tecla::BACKSPACE)}), 2, false},
        {"Enter", entrada({pulsar(tecla::ENTER)}), 3, true},
        {"Enter numérico", entrada({pulsar(tecla::ENTER_NUMERICO)}), 3, true},
        {"Supr y Enter juntos", entrada({pulsar(tecla::SUPRIMIR), pulsar(tecla::ENTER)}), 2, false},
        {"Ctrl+D", entrada({letra("d")}, CTRL), 4, false},
        {"D sin Ctrl", entrada({letra("d")}), 3, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        nueva_app();
        const IdBloque b = id(1);
        app().bloque_seleccionado = b;
        atajos(c.e);
        EXPECT_EQ(cuerpo().size(), c.bloques);
        EXPECT_EQ(app().edicion_bloque.has_value(), c.editor);
        if (c.editor) {
            // The editor holds a copy equal to the selected block, not marked new.
            EXPECT_EQ(app().edicion_bloque->bloque, cuerpo()[1]);
            EXPECT_FALSE(app().edicion_bloque->nuevo);
        }
    }
    // A selection that no function holds: none of them acts.
    nueva_app();
    // Every key below is given Ctrl by entrada, and with no block behind the id none may change
    // anything, not even the undo stack.
    app().bloque_seleccionado = "nadie";
    atajos(entrada({pulsar(tecla::SUPRIMIR), pulsar(tecla::ENTER), letra("d"), letra("c"), letra("x")}, CTRL));
    EXPECT_EQ(cuerpo().size(), 3u);
    EXPECT_FALSE(app().edicion_bloque);
    EXPECT_FALSE(app().portapapeles);
    EXPECT_TRUE(app().pila_deshacer.empty());
}

// ---- Dropped files ----

class Soltar : public Atajos {
protected:
    // Writes a minimal one-function program whose title is the file name, whatever the extension,
    // so only the name decides what opens.
    fs::path archivo(const std::string& nombre) {
        const fs::path p = raiz_ / nombre;
        std::ofstream f(p, std::ios::binary);
        f << R"({"format":"tolvani","version":1,"title":")" << nombre
          << R"(","author":"","description":"","functions":[{"id":"m","name":"Main","params":[],"returnType":"None","returnVar":"","body":[]}]})";
        return p;
    }
};

TEST_F(Soltar, AbreElPrimerProgramaYNadaMas) {
    EntradaMarco e;
    // The text file is skipped and only the first program, b, opens; c is ignored.
    e.soltados = {archivo("notas.txt"), archivo("b.tolvani"), archivo("c.tolvani")};
    archivos_soltados(app(), e);
    EXPECT_EQ(app().ruta_actual, raiz_ / "b.tolvani");
    EXPECT_EQ(app().programa_actual.title, "b.tolvani");
}

TEST_F(Soltar, LoQueNoTieneLaExtensionExactaSeIgnoraSinAviso) {
    EntradaMarco e;
    // An uppercase extension, a bare ".tolvani", an empty path and a directory path with a
    // trailing separator: none opens and none raises a warning.
    e.soltados = {archivo("B.TOLVANI"), archivo(".tolvani"), fs::path(), raiz_ / "carpeta.tolvani" / ""};
    app().aviso.reset();
    archivos_soltados(app(), e);
    EXPECT_FALSE(app().ruta_actual);
    EXPECT_FALSE(app().aviso);
    // The title stays that of the fixture's program.
    EXPECT_EQ(app().programa_actual.title, "prueba");
}

TEST_F(Soltar, ConCambiosSinGuardarPideConfirmacionYSeAtiendeConUnDialogoAbierto) {
    app().sucio = true;
    // The breakpoint dialog is open, yet the dropped file is still handled.
    app().edicion_punto = DialogoPunto{.bloque = id(0), .condicion = ""};
    EntradaMarco e;
    e.soltados = {archivo("b.tolvani")};
    // A whole frame, so the drop goes through the frame's own handling.
    marco(e);
    ASSERT_TRUE(app().confirmacion);
    EXPECT_EQ(app().confirmacion->pregunta, "¿Descartar los cambios?");
    // The confirmation carries the dropped path, and the editor keeps no path until it is
    // accepted.
    EXPECT_EQ(std::get<accion::AbrirRuta>(app().confirmacion->accion).ruta, raiz_ / "b.tolvani");
    EXPECT_FALSE(app().ruta_actual);
}

// ---- The run keys through whole frames ----

TEST_F(Atajos, F5EnLentoDaElPrimerPasoEnElMarcoDeLaTecla) {
    // The slowest speed; after the key's frame the session has already taken two steps.
    app().ajustes.velocidad = 0;
    // An endless loop, so the session never ends on its own.
    Programa p = prueba::programa({prueba::declarar("x"), prueba::asignar("x", "0"),
                                   prueba::mientras("verdadero", {prueba::asignar("x", "x + 1")})});
    reemplazar_programa(app(), std::move(p), std::nullopt);
    marco(entrada({pulsar(tecla::F5)}));
    ASSERT_TRUE(app().sesion);
    EXPECT_EQ(app().sesion->pasos, 2u);
    // 1099 ms later the next step is still due, and the frame asks for a repaint 1 ms ahead,
    // exactly when it falls due.
    falsos_.reloj->avanzar(milliseconds(1099));
    falsos_.ventana->repintados.clear();
    marco();
    EXPECT_EQ(app().sesion->pasos, 2u);
    EXPECT_NE(std::find(falsos_.ventana->repintados.begin(), falsos_.ventana->repintados.end(), milliseconds(1)),
              falsos_.ventana->repintados.end());
    // At 1100 ms the third step comes.
    falsos_.reloj->avanzar(milliseconds(1));
    marco();
    EXPECT_EQ(app().sesion->pasos, 3u);
}

TEST_F(Atajos, InstantaneoSinFinSePausaConF5YSeDetieneConShiftF5) {
    // The instant speed, expected to take more than one step in the key's frame.
    app().ajustes.velocidad = 4;
    Programa p = prueba::programa({prueba::declarar("x"), prueba::asignar("x", "0"),
                                   prueba::mientras("verdadero", {prueba::asignar("x", "x + 1")})});
    reemplazar_programa(app(), std::move(p), std::nullopt);
    // The fake clock moves on as the frame reads it, so an instant run sees time pass within one
    // frame.
    falsos_.reloj->por_lectura = milliseconds(5);
    marco(entrada({pulsar(tecla::F5)}));
    ASSERT_TRUE(app().sesion);
    std::uint64_t pasos = app().sesion->pasos;
    EXPECT_GT(pasos, 1u);
    for (int i = 0; i < 3; ++i) {
        falsos_.ventana->repintados.clear();
        marco();
        EXPECT_GT(app().sesion->pasos, pasos);
        pasos = app().sesion->pasos;
        // Each running frame asks for an immediate repaint and takes more steps.
        EXPECT_EQ(falsos_.ventana->repintados.front(), Duracion::zero());
    }
    // F5 on a running session pauses it: the session stays, in EnPausa, and the next frame takes
    // no step.
    marco(entrada({pulsar(tecla::F5)}));
    EXPECT_FALSE(app().corriendo);
    ASSERT_TRUE(app().sesion);
    EXPECT_EQ(app().sesion->estado, EstadoSesion::EnPausa);
    pasos = app().sesion->pasos;
    marco();
    EXPECT_EQ(app().sesion->pasos, pasos);
    // Text in the input box, which the stop is expected to clear along with the session.
    app().texto_entrada = "12";
    marco(entrada({pulsar(tecla::F5)}, SHIFT));
    EXPECT_FALSE(app().sesion);
    EXPECT_TRUE(app().texto_entrada.empty());
}

}  // namespace
}  // namespace tolvani
