/*
 * Tests the platform layer's pure pieces: counting the key presses a frame saw, splitting a queue
 * of keyboard, mouse and pointer events into frames, mapping server button times onto the local
 * clock, the hand cursor images, the repaint scheduler, and the file dialog arguments and process
 * runner. Most tests drive one type through a short scripted sequence of calls and check each
 * result in turn. The wake-up test shares one global counter and the process-wide wake flag, so it
 * first drains any flag left from earlier.
 */
#include <set>
#include <tuple>
#include <thread>

#include <gtest/gtest.h>

#include "app/plataforma.hpp"
#include "marco/eventos_teclado.hpp"
#include "marco/plataforma_glfw.hpp"

namespace tolvani {
namespace {

using std::chrono::milliseconds;

// The third field is set only on the second ']' entry, and passing false as the second argument
// drops exactly that entry from the counts. Name lookups match "z" against "Z", and an empty name
// matches nothing, even though F1 carries an empty name.
TEST(EntradaMarco, CuentaPulsacionesYRepeticionesAunqueLaTeclaYaSeSoltara) {
    EntradaMarco e;
    e.pulsaciones.push_back({290, 0, false, false, true, false, false, ""});   // F1
    e.pulsaciones.push_back({93, 35, false, true, false, false, false, "+"});  // ']' key writing '+'
    e.pulsaciones.push_back({93, 35, true, true, false, false, false, "+"});
    e.pulsaciones.push_back({90, 52, false, true, false, false, false, "Z"});
    EXPECT_EQ(e.veces(290), 1);
    EXPECT_EQ(e.veces(93), 2);
    EXPECT_EQ(e.veces(93, false), 1);
    EXPECT_EQ(e.veces(91), 0);
    EXPECT_EQ(e.veces_nombre("+"), 2);
    EXPECT_EQ(e.veces_nombre("+", false), 1);
    EXPECT_EQ(e.veces_nombre("z"), 1);
    EXPECT_EQ(e.veces_nombre(""), 0);
    EXPECT_FALSE(e.vacia());
    e.limpiar();
    EXPECT_TRUE(e.vacia());
}

// ---- The keyboard queue ----

std::string nombre_evento(const EventoTeclado& e) {
    // Text events print as their character in quotes; the cast keeps only the low byte, and every
    // text case in this file is ASCII.
    if (e.tipo == EventoTeclado::Tipo::Caracter) return "'" + std::string(1, static_cast<char>(e.caracter)) + "'";
    if (e.tipo == EventoTeclado::Tipo::Raton) return e.abajo ? "clic↓" : "clic↑";
    if (e.tipo == EventoTeclado::Tipo::Puntero)
        return e.fuera ? "fuera" : "mueve " + std::to_string(static_cast<int>(e.x));
    if (e.tipo == EventoTeclado::Tipo::Rueda) return "rueda";
    namespace k = prueba::codigo;
    // Codes outside the five named keys print as the character with that code, so letter keys,
    // whose codes are the uppercase letters, print as "A", "C" and so on.
    const int t = e.tecla.tecla;
    const std::string n = t == k::F10     ? "F10"
                          : t == k::F5    ? "F5"
                          : t == k::TAB   ? "Tab"
                          : t == k::SHIFT ? "Shift"
                          : t == k::CTRL  ? "Ctrl"
                                          : std::string(1, static_cast<char>(t));
    // Releases end in ↑, auto-repeats in ⟳ and fresh presses in ↓.
    return n + (e.tipo == EventoTeclado::Tipo::Suelta ? "↑" : e.tecla.repeticion ? "⟳" : "↓");
}

// The frames the queue splits `eventos` into, " | " between frames, with
// the widgets' keys and modifiers following what each frame handed them.
std::string repartir(const std::vector<EventoTeclado>& eventos, std::set<int> abajo = {}) {
    // Each call starts from an empty queue, so no state carries over between cases.
    ColaTeclado cola;
    for (const EventoTeclado& e : eventos) cola.agregar(e);
    Modificadores mods;
    std::string r;
    while (!cola.vacia()) {
        // The predicate tells the queue which keys the widgets already see as down, and mods holds
        // the modifiers of the last key change they were handed.
        const std::vector<EventoTeclado> marco = cola.tomar_marco([&](int t) { return abajo.count(t) > 0; }, mods);
        // An empty frame while events remain would loop forever, so it ends the string with a
        // marker that no expected string contains.
        if (marco.empty()) return r + " | (ninguno)";
        if (!r.empty()) r += " | ";
        for (std::size_t i = 0; i < marco.size(); ++i) {
            const EventoTeclado& e = marco[i];
            r += (i > 0 ? " " : "") + nombre_evento(e);
            // Only key presses, repeats and releases change the held keys and modifiers; text,
            // mouse, pointer and wheel events leave them alone.
            if (e.tipo != EventoTeclado::Tipo::Pulsa && e.tipo != EventoTeclado::Tipo::Suelta) continue;
            if (e.tipo == EventoTeclado::Tipo::Pulsa) {
                abajo.insert(e.tecla.tecla);
            } else {
                abajo.erase(e.tecla.tecla);
            }
            // The modifiers come from the last key event of the frame, ready for the next call to
            // tomar_marco.
            mods = modificadores_de(e.tecla);
        }
    }
    return r;
}

// Each frame hands the widgets at most one change of each key, no text
// after a key change nor a key change after text, one set of modifiers for
// its presses, a mouse button's change alone, and the pointer's moves
// before anything else; the rest waits, in order, for the frames after it.
TEST(ColaTeclado, CadaMarcoTomaLoQueLosWidgetsDistinguen) {
    using namespace prueba;
    namespace k = prueba::codigo;
    // abajo lists the keys held before the first event, for cases that begin with a repeat or a
    // release.
    struct Caso {
        const char* nombre;
        std::vector<EventoTeclado> eventos;
        const char* marcos;
        std::set<int> abajo{};
    };
    // For example "Shift+F10 y F10" gives "Shift↓ F10↓ | F10↑ Shift↑ | F10↓ | F10↑": the second
    // F10 press waits a frame because F10 already changed in the second one.
    const Caso casos[] = {
        {"F10 tres veces", juntar({golpe(k::F10), golpe(k::F10), golpe(k::F10)}),
         "F10↓ | F10↑ | F10↓ | F10↑ | F10↓ | F10↑"},
        {"Shift+F10 y F10", juntar({con_modificador(k::SHIFT, MOD_SHIFT, k::F10), golpe(k::F10)}),
         "Shift↓ F10↓ | F10↑ Shift↑ | F10↓ | F10↑"},
        {"letras", teclear("cu"), "C↓ | 'c' | C↑ U↓ | 'u' | U↑"},
        {"Tab tras una letra", juntar({teclear("a"), golpe(k::TAB), teclear("b")}),
         "A↓ | 'a' | A↑ Tab↓ | Tab↑ B↓ | 'b' | B↑"},
        {"Ctrl+A y luego n", juntar({con_modificador(k::CTRL, MOD_CTRL, 'A'), teclear("n")}),
         "Ctrl↓ A↓ | A↑ Ctrl↑ N↓ | 'n' | N↑"},
        {"una mayúscula", teclear("C"), "Shift↓ C↓ | 'C' | C↑ Shift↑"},
        {"cada repetición en su marco, como su pulsación",
         {baja('A'), tecleado('a'), repite('A'), tecleado('a'), repite('A'), tecleado('a'), sube('A')},
         "A↓ | 'a' | A⟳ | 'a' | A⟳ | 'a' | A↑"},
        {"repeticiones sin texto", {baja(k::F10), repite(k::F10), repite(k::F10), sube(k::F10)},
         "F10↓ | F10⟳ | F10⟳ | F10↑"},
        {"la repetición de una tecla con la de otra", {repite('A'), repite(k::F10), sube('A'), repite(k::F10)},
         "A⟳ F10⟳ | A↑ F10⟳", {'A', k::F10}},
        {"texto sin teclas", {tecleado('x'), tecleado('y'), tecleado('z')}, "'x' 'y' 'z'"},
        {"Shift pulsado tras F5 espera", {baja(k::F5), baja(k::SHIFT, MOD_SHIFT), sube(k::F5, MOD_SHIFT)},
         "F5↓ | Shift↓ F5↑"},
        {"Ctrl soltado tras la Z espera", {baja(k::CTRL, MOD_CTRL), baja('Z', MOD_CTRL), sube(k::CTRL), sube('Z')},
         "Ctrl↓ Z↓ | Ctrl↑ Z↑"},
        {"soltar una tecla que ya está arriba no la cambia", {sube('A'), baja('A'), sube('A')}, "A↑ A↓ | A↑"},
        {"pulsar una tecla que ya está abajo no la cambia", {baja('A'), sube('A'), baja('A')}, "A↓ A↑ | A↓",
         {'A'}},
        {"un botón del ratón toma un marco solo", juntar({teclear("a"), clic(5, 5), teclear("b")}),
         "A↓ | 'a' | A↑ | clic↓ | clic↑ | B↓ | 'b' | B↑"},
        {"un doble clic, cada cambio en su marco", juntar({clic(5, 5), clic(5, 5)}), "clic↓ | clic↑ | clic↓ | clic↑"},
        {"clic en la paleta, paso al lienzo y texto",
         juntar({{mueve(10, 0)}, clic(10, 0), {mueve(20, 0), mueve(30, 0)}, teclear("ho")}),
         "mueve 10 | clic↓ | clic↑ | mueve 20 mueve 30 H↓ | 'h' | H↑ O↓ | 'o' | O↑"},
        {"un movimiento tras una tecla espera", {baja('A'), mueve(5, 0), tecleado('a'), sube('A')},
         "A↓ | mueve 5 'a' | A↑"},
        {"la rueda tras Ctrl y antes de soltarlo",
         {baja(k::CTRL, MOD_CTRL), rueda(1), rueda(1), sube(k::CTRL), mueve(5, 0), rueda(-1), mueve(6, 0)},
         "Ctrl↓ | rueda rueda | Ctrl↑ | mueve 5 rueda | mueve 6"},
        {"el puntero sale de la ventana", {mueve(5, 0), fuera(), tecleado('x')}, "mueve 5 fuera 'x'"},
    };
    for (const Caso& c : casos) {
        // The trace names the failing case, since all cases share one assertion.
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(repartir(c.eventos, c.abajo), c.marcos);
    }
}

// The server's times of button events read in one batch after a long frame
// keep the time between them, on our clock as the first prompt reports set
// it; a read GLFW skips, and the server's wrap, change nothing.
TEST(TiemposBotones, CadaBotonLlevaElTiempoDelServidor) {
    using std::chrono::milliseconds;
    // en builds an instant that many milliseconds past the epoch, and ms turns it back, giving -1
    // when no time is returned.
    const auto en = [](int ms) { return Instante{} + milliseconds(ms); };
    const auto ms = [](std::optional<Instante> i) {
        return i ? static_cast<int>(std::chrono::duration_cast<milliseconds>(i->time_since_epoch()).count()) : -1;
    };
    // These are the GLFW button indices passed to instante, while leido takes the server's own
    // button numbers, 1 and 3.
    constexpr int PRIMARIO = 0, SECUNDARIO = 1;
    TiemposBotones t;
    // Read at once: the gap of 4 002 ms between the clocks.
    t.leido(true, 1, 1000);
    // The first pairing, server time 1000 with local time 5002, fixes the offset at 5002 - 1000 =
    // 4002.
    EXPECT_EQ(ms(t.instante(PRIMARIO, true, en(5002))), 5002);
    t.leido(false, 1, 1080);
    // 1080 + 4002 = 5082, whatever local time the query passes.
    EXPECT_EQ(ms(t.instante(PRIMARIO, false, en(5090))), 5082);
    // Two clicks 1.2 s apart, and a secondary press GLFW gives no button for,
    // read together long after.
    for (const auto& [abajo, boton, tiempo] :
         {std::tuple{true, 1u, 3000u}, {false, 1u, 3050u}, {true, 3u, 3100u}, {true, 1u, 4200u}, {false, 1u, 4250u}})
        t.leido(abajo, boton, tiempo);
    // Queried together at 9000, the presses keep their server spacing: 3000 + 4002 = 7002, 3050 +
    // 4002 = 7052 and 4200 + 4002 = 8202, stepping past the press of button 3 at 3100.
    EXPECT_EQ(ms(t.instante(PRIMARIO, true, en(9000))), 7002);
    EXPECT_EQ(ms(t.instante(PRIMARIO, false, en(9000))), 7052);
    EXPECT_EQ(ms(t.instante(PRIMARIO, true, en(9000))), 8202);
    // No release of button 3 was ever read, so there is no time to give.
    EXPECT_EQ(ms(t.instante(SECUNDARIO, false, en(9000))), -1);  // skipped the rest: never read
    // The server's milliseconds wrap at 2^32.
    t.leido(true, 3, 0xFFFFFF00u);
    t.leido(false, 3, 0x10u);
    const int pulsa = ms(t.instante(SECUNDARIO, true, en(20000)));
    // The release comes 0x100 ms before the wrap plus 0x10 ms after it, 0x110 = 272 ms in all.
    EXPECT_EQ(ms(t.instante(SECUNDARIO, false, en(20000))) - pulsa, 0x110);
}

// Each image is 16 by 16 RGBA, four bytes a pixel with alpha in the fourth byte, and its hot spot
// lies inside it.
TEST(ImagenCursor, LasManosSonNuestrasYLoDemasEsDeGlfw) {
    for (FormaPuntero f : {FormaPuntero::ManoAbierta, FormaPuntero::ManoCerrada}) {
        const auto im = imagen_cursor(f);
        ASSERT_TRUE(im);
        EXPECT_EQ(im->ancho, 16);
        EXPECT_EQ(im->alto, 16);
        ASSERT_EQ(im->pixeles.size(), 16u * 16u * 4u);
        EXPECT_TRUE(im->x >= 0 && im->x < 16 && im->y >= 0 && im->y < 16);
        int opacos = 0, blancos = 0;
        for (std::size_t i = 0; i < im->pixeles.size(); i += 4) {
            // A pixel counts as white when its red byte and its alpha are both 255.
            opacos += im->pixeles[i + 3] == 255;
            blancos += im->pixeles[i] == 255 && im->pixeles[i + 3] == 255;
        }
        EXPECT_GT(opacos, 60);
        EXPECT_GT(blancos, 30);  // a white palm inside a black outline
        // Fewer than 256 opaque pixels means part of the square is transparent.
        EXPECT_LT(opacos, 256);
    }
    EXPECT_NE(imagen_cursor(FormaPuntero::ManoAbierta)->pixeles, imagen_cursor(FormaPuntero::ManoCerrada)->pixeles);
    // Only the two hand shapes yield an image; the plain hand and the arrow yield none.
    EXPECT_FALSE(imagen_cursor(FormaPuntero::Mano));
    EXPECT_FALSE(imagen_cursor(FormaPuntero::Flecha));
}

TEST(PlanRepintado, ElPrimerMarcoYLosQueSiguenALaEntrada) {
    const Instante t0{std::chrono::hours(1)};
    PlanRepintado p;
    // Before any frame has run, a frame is due at once.
    EXPECT_EQ(p.espera(t0).modo, PlanRepintado::Modo::Ahora);
    p.empieza_marco(t0);
    // Idle with no timers: sleep until input.
    EXPECT_EQ(p.espera(t0).modo, PlanRepintado::Modo::Dormir);
    // With nothing requested, no frame is due even two seconds later.
    EXPECT_FALSE(p.toca_marco(t0 + std::chrono::seconds(2)));
    p.hubo_entrada();
    // Input makes exactly MARCOS_TRAS_ENTRADA frames due at once; after they run, none is due.
    for (int i = 0; i < PlanRepintado::MARCOS_TRAS_ENTRADA; ++i) {
        ASSERT_TRUE(p.toca_marco(t0));
        p.empieza_marco(t0);
    }
    EXPECT_FALSE(p.toca_marco(t0));
}

TEST(PlanRepintado, GanaElPlazoMasCercanoYSeCumpleATiempo) {
    const Instante t0{std::chrono::hours(1)};
    PlanRepintado p;
    p.empieza_marco(t0);
    // Requests made while that frame ran.
    p.pedir(t0 + milliseconds(300));
    p.pedir(t0 + milliseconds(80));
    p.pedir(t0 + milliseconds(150));
    const auto e = p.espera(t0);
    EXPECT_EQ(e.modo, PlanRepintado::Modo::Hasta);
    // The wait is measured from the time passed to espera, 80 ms here, and the nearest of the
    // three requests wins.
    EXPECT_EQ(e.tiempo, milliseconds(80));
    EXPECT_FALSE(p.toca_marco(t0 + milliseconds(79)));
    EXPECT_TRUE(p.toca_marco(t0 + milliseconds(80)));
    p.empieza_marco(t0 + milliseconds(80));
    // Once that frame runs, the 150 and 300 ms requests no longer keep the window awake.
    EXPECT_EQ(p.espera(t0 + milliseconds(80)).modo, PlanRepintado::Modo::Dormir);
}

TEST(PlanRepintado, UnPedidoInmediatoDuranteElMarcoDaOtroMarco) {
    const Instante t0{std::chrono::hours(1)};
    PlanRepintado p;
    p.empieza_marco(t0);
    p.pedir(t0);  // "at once" (stepping at the instant speed)
    // A request at the current instant, made during the frame, asks for another frame at once
    // rather than a sleep.
    EXPECT_EQ(p.espera(t0).modo, PlanRepintado::Modo::Ahora);
}

// An animation's frame redraws only its zone unless something else is due
// with it; out of sight (unfocused or minimised) it is not asked at all.
TEST(PlanRepintado, AnimacionSoloSuZonaYNadaFueraDeLaVista) {
    using Z = PlanRepintado::Zona;
    const Instante t0{std::chrono::hours(1)};
    PlanRepintado p;
    p.empieza_marco(t0);
    // Before any zone is requested, the frame has no zone, meaning the whole window is drawn.
    EXPECT_EQ(p.zona_del_marco(), std::nullopt);  // the first frame: everything
    p.pedir_zona(t0 + milliseconds(600), Z{10, 20, 110, 220});
    p.pedir_zona(t0 + milliseconds(900), Z{0, 30, 50, 40});
    const auto e = p.espera(t0);
    EXPECT_EQ(e.modo, PlanRepintado::Modo::Hasta);
    EXPECT_EQ(e.tiempo, milliseconds(600));
    ASSERT_TRUE(p.toca_marco(t0 + milliseconds(600)));
    p.empieza_marco(t0 + milliseconds(600));
    // The 900 ms request is served early with the 600 ms one, and the zone takes the smaller of
    // the two first fields and the larger of the two last: {min(10,0), min(20,30), max(110,50),
    // max(220,40)}.
    EXPECT_EQ(p.zona_del_marco(), (Z{0, 20, 110, 220}));
    EXPECT_EQ(p.espera(t0 + milliseconds(600)).modo, PlanRepintado::Modo::Dormir);

    // With input, or a whole-window deadline, in the same frame: everything.
    p.pedir_zona(t0 + milliseconds(700), Z{10, 20, 110, 220});
    p.pedir(t0 + milliseconds(700));
    p.empieza_marco(t0 + milliseconds(700));
    // A whole-window request due with a zone request makes the frame draw everything.
    EXPECT_EQ(p.zona_del_marco(), std::nullopt);
    p.pedir_zona(t0 + milliseconds(800), Z{10, 20, 110, 220});
    p.hubo_entrada();
    p.empieza_marco(t0 + milliseconds(800));
    // Input in the frame does the same.
    EXPECT_EQ(p.zona_del_marco(), std::nullopt);
    p.empieza_marco(t0 + milliseconds(800));

    // Out of sight: pending and new animation frames are dropped; the
    // window sleeps until an event. Other deadlines still hold.
    p.pedir_zona(t0 + milliseconds(900), Z{10, 20, 110, 220});
    // Going out of view drops the zone request still pending at 900 ms.
    p.fijar_al_frente(false);
    EXPECT_EQ(p.espera(t0 + milliseconds(800)).modo, PlanRepintado::Modo::Dormir);
    p.pedir_zona(t0 + milliseconds(900), Z{10, 20, 110, 220});
    // New zone requests are ignored while out of view.
    EXPECT_EQ(p.espera(t0 + milliseconds(800)).modo, PlanRepintado::Modo::Dormir);
    p.pedir(t0 + milliseconds(1000));
    // A whole-window deadline still gives a timed wait while out of view.
    EXPECT_EQ(p.espera(t0 + milliseconds(800)).modo, PlanRepintado::Modo::Hasta);
    p.fijar_al_frente(true);
    p.pedir_zona(t0 + milliseconds(900), Z{10, 20, 110, 220});
    // Back in view, the zone due at 900 ms, 100 ms away, beats the deadline at 1000.
    EXPECT_EQ(p.espera(t0 + milliseconds(800)).tiempo, milliseconds(100));
}

TEST(Dialogos, ArgumentosDeZenityYKdialog) {
    const FiltroArchivo f{"Tolvani", "tolvani"};
    using V = std::vector<std::string>;
    // zenity takes the title as one "--title=" argument and the filter as "name | *.extension"; an
    // empty file name adds no "--filename".
    EXPECT_EQ(argumentos_dialogo(ProgramaDialogo::Zenity, false, std::string("Abrir programa"), f, ""),
              (V{"zenity", "--file-selection", "--title=Abrir programa", "--file-filter=Tolvani | *.tolvani"}));
    // Saving adds "--save" and "--confirm-overwrite", and with no title there is no "--title".
    EXPECT_EQ(argumentos_dialogo(ProgramaDialogo::Zenity, true, std::nullopt, f, "Mayor de tres.tolvani"),
              (V{"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=Mayor de tres.tolvani",
                 "--file-filter=Tolvani | *.tolvani"}));
    // kdialog takes the title as two arguments and opens in ".", with the filter written as "name
    // (*.extension)".
    EXPECT_EQ(argumentos_dialogo(ProgramaDialogo::Kdialog, false, std::string("Abrir"), f, ""),
              (V{"kdialog", "--title", "Abrir", "--getopenfilename", ".", "Tolvani (*.tolvani)"}));
    // The suggested name becomes the save start path as one argument, shell characters included.
    EXPECT_EQ(argumentos_dialogo(ProgramaDialogo::Kdialog, true, std::nullopt, FiltroArchivo{"Imagen SVG", "svg"},
                                 "a; rm -rf ~.svg"),
              (V{"kdialog", "--getsavefilename", "a; rm -rf ~.svg", "Imagen SVG (*.svg)"}));
}

TEST(Dialogos, LaRutaSaleDeLaSalidaDelProcesoSinShell) {
    // Blanks and shell characters reach the program as one argument.
    auto s = ejecutar_proceso({"printf", "%s\n", "/tmp/a b; $(x).tolvani"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->estado, 0);
    // The path is printf's output without its final newline.
    EXPECT_EQ(ruta_de_dialogo(*s), std::filesystem::path("/tmp/a b; $(x).tolvani"));

    auto cancelado = ejecutar_proceso({"false"});
    ASSERT_TRUE(cancelado);
    EXPECT_EQ(cancelado->estado, 1);
    // A nonzero exit status gives no path, as for a cancelled dialog.
    EXPECT_FALSE(ruta_de_dialogo(*cancelado));
    // Status 0 with only a newline also gives no path.
    EXPECT_FALSE(ruta_de_dialogo(SalidaProceso{0, "\n"}));

    // A program that cannot be started, or an empty argument list, gives no output at all.
    EXPECT_FALSE(ejecutar_proceso({"no-existe-este-programa-tolvani"}));
    EXPECT_FALSE(ejecutar_proceso({}));
}

}  // namespace
}  // namespace tolvani

namespace tolvani {
namespace {

// Counts the waker's calls; only the wake-up test uses it.
int g_llamadas = 0;

TEST(Despertar, DejaLaMarcaYLlamaAlDespertadorDesdeOtroHilo) {
    // Clears any flag left by earlier wake-ups.
    tomar_despertar();
    fijar_despertador([] { ++g_llamadas; });
    // Waking from another thread calls the waker once and leaves the flag set.
    std::thread([] { despertar_interfaz(); }).join();
    EXPECT_EQ(g_llamadas, 1);
    EXPECT_TRUE(tomar_despertar());
    // Taking the flag clears it, so a second take finds nothing.
    EXPECT_FALSE(tomar_despertar());
    fijar_despertador(nullptr);
    despertar_interfaz();
    EXPECT_EQ(g_llamadas, 1);
    // Without a waker, despertar_interfaz still sets the flag but calls nothing.
    EXPECT_TRUE(tomar_despertar());
}

}  // namespace
}  // namespace tolvani
