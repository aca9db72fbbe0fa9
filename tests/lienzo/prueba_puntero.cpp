// Pointer editing through windowless canvas frames: the hit test, clicks of
// every kind, block drags, moves and copies, palette drops, panning, layers
// over the canvas and the pointer's shape.
#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <imgui_internal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "ejecucion/sesion.hpp"
#include "estilo/entorno_imgui.hpp"
#include "estilo/tema.hpp"
#include "lienzo/lienzo.hpp"
#include "lienzo/puntero.hpp"
#include "lienzo/vista.hpp"
#include "modelo/arbol.hpp"

namespace tolvani {
namespace {

// Drives the canvas pointer handling with synthetic mouse input: each helper sets ImGui's input
// state (position, buttons, Alt) and then runs one frame that lays out a fixed centre window
// holding the canvas and, on request, a palette window. Tests install a program and find boxes and
// «+» slots through the app's diagram cache. They map diagram coordinates to the screen with the
// current pan and zoom, then check selection, menus, editors, the undo stack, the revision and the
// pan. Click series depend on frame time, so a one-second frame comes before any click that must
// start afresh. IZQ, DER and MEDIO name ImGui's left, right and middle buttons.
constexpr int IZQ = ImGuiMouseButton_Left, DER = ImGuiMouseButton_Right, MEDIO = ImGuiMouseButton_Middle;

// All blocks built here have the same assignment body, so two of them differ only by id.
Bloque asignar(const std::string& id) { return Bloque{id, false, "", bloque::Asignar{"x", "1"}}; }

// The function is moved in, so each test builds its program fresh from one of the builders below.
Programa programa_de(Funcion f) {
    Programa p;
    p.title = "Prueba";
    p.functions.push_back(std::move(f));
    return p;
}

// Main: a0, a1, a2.
Programa tres() {
    Funcion f;
    f.id = "f3";
    f.name = "Main";
    for (int i = 0; i < 3; ++i) f.body.push_back(asignar("a" + std::to_string(i)));
    return programa_de(std::move(f));
}

// Main: s (if: yes y0 y1, no n0).
Programa con_si() {
    Funcion f;
    f.id = "fs";
    f.name = "Main";
    f.body.push_back(Bloque{"s", false, "", bloque::Si{"x > 0", {asignar("y0"), asignar("y1")}, {asignar("n0")}}});
    return programa_de(std::move(f));
}

// Main: w (while: b0), a0.
Programa con_mientras() {
    Funcion f;
    f.id = "fw";
    f.name = "Main";
    f.body.push_back(Bloque{"w", false, "", bloque::Mientras{"x < 3", {asignar("b0")}}});
    f.body.push_back(asignar("a0"));
    return programa_de(std::move(f));
}

// Only the given list's top level is read, not nested lists, so nested branches are checked
// separately.
std::vector<std::string> ids(const std::vector<Bloque>& l) {
    std::vector<std::string> r;
    for (const Bloque& b : l) r.push_back(b.id);
    return r;
}

// Visits nested blocks too, across every function; used to count ids and spot duplicates after a
// copy.
std::vector<std::string> todos_los_ids(const Programa& p) {
    std::vector<std::string> r;
    for (const Funcion& f : p.functions) recorrer_bloques(f.body, [&](const Bloque& b) { r.push_back(b.id); });
    return r;
}

// The canvas in a 1000 × 800 centre panel at (100, 58), with a palette
// window beside it whose one button starts a drag as the palette does.
class Puntero : public prueba::EntornoImGui {
protected:
    // -FLT_MAX is ImGui's marker for an unknown mouse position, so the first frames see no hover
    // over the canvas.
    void SetUp() override {
        EntornoImGui::SetUp();
        ImGui::GetIO().MousePos = {-FLT_MAX, -FLT_MAX};
    }

    // forma_puntero is cleared before each frame so a test sees only the shape set in that frame.
    // The centre window has no padding, decoration, moving or wheel scrolling, so the canvas sits
    // at stable coordinates. dt is the frame's delta time, which ImGui uses to time double clicks.
    void marco(float dt = 1.0f / 60.0f) {
        app_->forma_puntero.reset();
        imgui_.marco(
            [&] {
                ImGui::SetNextWindowPos({100, 58});
                ImGui::SetNextWindowSize({1000, 800});
                ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
                ImGui::Begin("##centro", nullptr,
                             ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_NoScrollWithMouse);
                ImGui::PopStyleVar();
                panel_central(*app_, nullptr);
                ImGui::End();
                // The palette sits right of the centre panel, from x 1150 to 1350. Holding its
                // button and dragging past ImGui's drag threshold sets a palette drag of an if
                // block.
                if (paleta_) {
                    ImGui::SetNextWindowPos({1150, 100});
                    ImGui::SetNextWindowSize({200, 200});
                    ImGui::Begin("##paleta", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
                    ImGui::SetCursorScreenPos({1170, 120});
                    ImGui::Button("Si", {100, 30});
                    if (ImGui::IsItemActive() && ImGui::IsMouseDragPastThreshold(IZQ))
                        app_->arrastre = arrastre::Paleta{IndiceTipo::Si};
                    ImGui::End();
                }
            },
            dt);
    }
    // A long pause: the next click starts a new series.
    void esperar() { marco(1.0f); }

    // Disabling run following, then running two frames, gives the layout cache and canvas window
    // time to exist before any coordinate lookup.
    void instalar(Programa p) {
        reemplazar_programa(*app_, std::move(p), std::nullopt);
        app_->seguir_ejecucion = false;
        marco();
        marco();
    }

    // Scans ImGui's window list for the canvas child by NOMBRE_LIENZO and returns its screen
    // rectangle. If it is missing, the test records a failure and gets an empty rectangle.
    static RectP area() {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (std::string_view(w->Name).find(NOMBRE_LIENZO) != std::string_view::npos)
                return {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
        ADD_FAILURE() << "sin lienzo";
        return {};
    }
    // Screen point = canvas corner + pan + diagram point × zoom. With pan (0, 0) and zoom 1,
    // diagram (175, 135) is 175 right of and 135 below the canvas's top-left corner. Zoom 2
    // doubles those offsets but not the pan.
    ImVec2 pantalla(float x, float y) const {
        const RectP a = area();
        return {a.x0 + app_->desplazamiento.x + x * app_->zoom, a.y0 + app_->desplazamiento.y + y * app_->zoom};
    }
    // Throws when the id is absent, so a missing box fails the test at once.
    const Caja& caja(std::string_view id) const {
        for (const Caja& c : app_->cache_diagrama.diagrama.cajas)
            if (c.id == id) return c;
        throw std::runtime_error("sin caja " + std::string(id));
    }
    ImVec2 centro(std::string_view id) const {
        const Caja& c = caja(id);
        return pantalla((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2);
    }
    // The branch is compared only for slots inside a block, so root slots match whatever branch is
    // passed. Throws when nothing matches.
    const Hueco& hueco(std::optional<IdBloque> padre, Rama rama, std::size_t indice) const {
        for (const Hueco& h : app_->cache_diagrama.diagrama.huecos)
            if (h.padre == padre && h.indice == indice && (!padre || h.rama == rama)) return h;
        throw std::runtime_error("sin hueco");
    }
    ImVec2 en(const Hueco& h) const { return pantalla(h.x, h.y); }
    // An empty spot: left part of the canvas, halfway down.
    static ImVec2 vacio() {
        const RectP a = area();
        return {a.x0 + 30, (a.y0 + a.y1) / 2};
    }

    // Each of these helpers changes one input and runs one frame, so press and release fall in
    // separate frames.
    void mover(ImVec2 p) {
        ImGui::GetIO().MousePos = p;
        marco();
    }
    void pulsar(int b) {
        ImGui::GetIO().MouseDown[b] = true;
        marco();
    }
    // Alt is held only during the release frame and cleared afterwards, so it cannot leak into
    // later frames.
    void soltar(int b, bool alt = false) {
        ImGui::GetIO().MouseDown[b] = false;
        ImGui::GetIO().KeyAlt = alt;
        marco();
        ImGui::GetIO().KeyAlt = false;
    }
    // Three frames with no movement between press and release, so it never passes the drag
    // threshold.
    void clic(ImVec2 p, int b = IZQ) {
        mover(p);
        pulsar(b);
        soltar(b);
    }
    // Pressed at `desde`, moved in four frames to `hasta`, released there.
    void arrastrar(ImVec2 desde, ImVec2 hasta, int b = IZQ, bool alt = false) {
        mover(desde);
        pulsar(b);
        for (int i = 1; i <= 4; ++i)
            mover({desde.x + (hasta.x - desde.x) * i / 4, desde.y + (hasta.y - desde.y) * i / 4});
        soltar(b, alt);
    }

    // While true, marco also draws the palette. Clearing it mid-drag makes that window vanish.
    bool paleta_ = false;
};

// A diagram of our own, kept by the layout cache (same function, same revision).
class PunteroDiagrama : public Puntero {
protected:
    // Installs tres so the function and revision exist, then replaces the cache with hand-placed
    // geometry. A (100..200, 100..150) and B (150..250, 120..170) overlap, with B listed later. C
    // (700..800, 300..350) stands alone. Slots 1 and 2 are 20 apart at one height, and slot 3 is
    // 10 above C's top edge. Resetting pan and zoom and cancelling centring makes pantalla a plain
    // offset.
    void SetUp() override {
        Puntero::SetUp();
        instalar(tres());
        DiagramaFuncion d;
        d.ancho = 900;
        d.alto = 700;
        d.cajas = {Caja{"A", "", "", 100, 100, 200, 150}, Caja{"B", "", "", 150, 120, 250, 170},
                   Caja{"C", "", "", 700, 300, 800, 350}};
        d.huecos = {Hueco{"f3", std::nullopt, 0, Rama::Cuerpo, 400, 100},
                    Hueco{"f3", std::nullopt, 1, Rama::Cuerpo, 600, 300},
                    Hueco{"f3", std::nullopt, 2, Rama::Cuerpo, 620, 300},
                    Hueco{"f3", std::nullopt, 3, Rama::Cuerpo, 750, 290}};
        app_->cache_diagrama = {d, app_->funcion_visible, app_->revision};
        app_->desplazamiento = {0, 0};
        app_->zoom = 1;
        app_->centrar_pendiente = false;
        marco();
    }
    // Waiting first keeps every click single, never the second click of a series.
    void clic_en(float x, float y) {
        esperar();
        clic(pantalla(x, y));
    }
    // Yields the insert menu's location only when that kind of menu is open; no menu, or another
    // kind, gives nullopt.
    std::optional<Ubicacion> menu_insertar() const {
        if (!app_->menu_abierto) return std::nullopt;
        if (const auto* m = std::get_if<menu::InsertarBloque>(&*app_->menu_abierto)) return m->ubicacion;
        return std::nullopt;
    }
};

TEST_F(PunteroDiagrama, ElUltimoDeLosSolapadosGanaConDosDeHolguraYElMasCercanoDeLosMas) {
    // (175, 135) lies within both boxes' rectangles; B comes later in the list.
    clic_en(175, 135);  // inside both A and B
    EXPECT_EQ(app_->bloque_seleccionado, "B");
    // x 98 is 2 left of A's edge at 100, at the slack limit.
    clic_en(98, 125);  // A's slack, edge included
    EXPECT_EQ(app_->bloque_seleccionado, "A");
    clic_en(97, 125);  // beyond it: empty canvas
    EXPECT_FALSE(app_->bloque_seleccionado);

    // A «+» 14 away is hit (the selection stays); 14.01 away is not.
    app_->bloque_seleccionado = "A";
    // Slot 0 is at (400, 100), so this point is exactly 14 below it.
    clic_en(400, 114);
    ASSERT_TRUE(menu_insertar());
    EXPECT_EQ(menu_insertar()->indice, 0u);
    EXPECT_EQ(app_->bloque_seleccionado, "A");
    // ImGui gives whole pixels: the «+» moves instead of the pointer.
    app_->cache_diagrama.diagrama.huecos[0].y = 99.99f;
    clic_en(400, 114);
    EXPECT_FALSE(app_->menu_abierto);
    // With nothing hit, the click counts as empty canvas and drops A's selection.
    EXPECT_FALSE(app_->bloque_seleccionado);

    // Equally near: the earlier one.
    clic_en(610, 300);
    ASSERT_TRUE(menu_insertar());
    EXPECT_EQ(menu_insertar()->indice, 1u);
    // A «+» over a box's slack: the insert menu, anchored at the pointer.
    app_->bloque_seleccionado = "A";
    // (750, 299) is 1 above C's top edge, inside its slack, and 9 below slot 3 at y 290; the slot
    // is chosen and the selection stays.
    clic_en(750, 299);
    ASSERT_TRUE(menu_insertar());
    EXPECT_EQ(menu_insertar()->indice, 3u);
    EXPECT_EQ(std::get<menu::InsertarBloque>(*app_->menu_abierto).punto,
              (Punto2{pantalla(750, 299).x, pantalla(750, 299).y}));
    EXPECT_EQ(app_->bloque_seleccionado, "A");
}

// B is under (175, 135); (400, 110) is 10 from slot 0; (500, 500) lies inside the diagram but on
// no box or slot.
TEST_F(PunteroDiagrama, LaFormaDelPunteroSigueLoQueHayDebajo) {
    // The hover results (the painter gets them too) decide the shape.
    mover(pantalla(175, 135));
    EXPECT_EQ(app_->forma_puntero, FormaPuntero::Mano);
    mover(pantalla(400, 110));
    EXPECT_EQ(app_->forma_puntero, FormaPuntero::Mano);
    mover(pantalla(500, 500));
    EXPECT_EQ(app_->forma_puntero, FormaPuntero::ManoAbierta);
    // Since marco clears the shape every frame, an empty shape here means the canvas set nothing.
    mover({1300, 600});  // off the canvas: left alone
    EXPECT_FALSE(app_->forma_puntero);
}

TEST_F(Puntero, ClicPrimarioSeleccionaCierraElMenuYAbreElDeInsertar) {
    instalar(tres());
    // A file menu already open is closed by the selecting click.
    app_->menu_abierto = menu::Archivo{{10, 10}};
    clic(centro("a1"));
    EXPECT_EQ(app_->bloque_seleccionado, "a1");
    EXPECT_FALSE(app_->menu_abierto);

    esperar();
    const Hueco h = hueco(std::nullopt, Rama::Cuerpo, 2);
    clic(en(h));
    ASSERT_TRUE(app_->menu_abierto);
    const auto& m = std::get<menu::InsertarBloque>(*app_->menu_abierto);
    EXPECT_EQ(m.ubicacion, (Ubicacion{"f3", std::nullopt, 2, Rama::Cuerpo}));
    // The insert menu is anchored at the pointer, which here is the slot's own screen point.
    EXPECT_EQ(m.punto, (Punto2{en(h).x, en(h).y}));
    EXPECT_EQ(app_->bloque_seleccionado, "a1");

    esperar();
    clic(vacio());
    EXPECT_FALSE(app_->bloque_seleccionado);
    EXPECT_FALSE(app_->menu_abierto);

    // Pressed and released 7 px apart: a drag (a pan), not a click.
    app_->bloque_seleccionado = "a1";
    esperar();
    const Punto2 d0 = app_->desplazamiento;
    // The four steps are 1.75 px each. The press turns into a pan, so its release is no click and
    // the selection stays.
    arrastrar(vacio(), {vacio().x + 7, vacio().y});
    EXPECT_EQ(app_->bloque_seleccionado, "a1");
    EXPECT_NE(app_->desplazamiento, d0);
}

TEST_F(Puntero, DobleYTripleClicAbrenLosEditoresSobreCopias) {
    instalar(tres());
    // Both the two-click and three-click series open the editor, with the block equal to the
    // program's second block and not marked new.
    for (int veces : {2, 3}) {
        app_->edicion_bloque.reset();
        esperar();
        for (int i = 0; i < veces; ++i) clic(centro("a1"));
        ASSERT_TRUE(app_->edicion_bloque) << veces;
        EXPECT_EQ(app_->edicion_bloque->bloque, app_->programa_actual.functions[0].body[1]);
        EXPECT_FALSE(app_->edicion_bloque->nuevo);
        EXPECT_EQ(app_->bloque_seleccionado, "a1");
    }
    // Too slow for a series: no editor.
    app_->edicion_bloque.reset();
    esperar();
    clic(centro("a1"));
    // The one-second frame between the clicks breaks the series.
    esperar();
    clic(centro("a1"));
    EXPECT_FALSE(app_->edicion_bloque);

    // Double-clicking either terminal box opens the function editor on the whole function.
    for (const char* terminal : {"f3:start", "f3:end"}) {
        app_->edicion_funcion.reset();
        esperar();
        clic(centro(terminal));
        clic(centro(terminal));
        ASSERT_TRUE(app_->edicion_funcion) << terminal;
        EXPECT_EQ(app_->edicion_funcion->funcion, app_->programa_actual.functions[0]);
        EXPECT_FALSE(app_->edicion_funcion->nuevo);
    }
}

TEST_F(Puntero, ClicSecundarioAbreElMenuDelBloqueYEnVacioNada) {
    instalar(tres());
    // The right click selects the box and anchors its menu at the pointer, here the box centre.
    for (const char* id : {"a2", "f3:end"}) {
        esperar();
        clic(centro(id), DER);
        EXPECT_EQ(app_->bloque_seleccionado, id);
        ASSERT_TRUE(app_->menu_abierto);
        const auto& m = std::get<menu::Bloque>(*app_->menu_abierto);
        EXPECT_EQ(m.id, id);
        EXPECT_EQ(m.ancla, (Punto2{centro(id).x, centro(id).y}));
    }
    esperar();
    // A right click on empty canvas changes nothing: the selection and menu from the last right
    // click remain.
    clic(vacio(), DER);
    EXPECT_EQ(app_->bloque_seleccionado, "f3:end");
    EXPECT_EQ(std::get<menu::Bloque>(*app_->menu_abierto).id, "f3:end");
}

TEST_F(Puntero, ClicMedioCambiaElPuntoDeParadaSinDeshacerYSinDetener) {
    instalar(tres());
    // A running session is started so the test can show the middle click leaves it running.
    app_->sesion = iniciar_sesion(app_->programa_actual, 1);
    const std::uint64_t r0 = app_->revision;
    const auto respaldo = app_->respaldo_pendiente;
    ASSERT_FALSE(app_->sucio);
    clic(centro("a1"), MEDIO);
    EXPECT_TRUE(app_->programa_actual.functions[0].body[1].breakpoint);
    EXPECT_EQ(app_->revision, r0 + 1);
    EXPECT_TRUE(app_->sucio);
    // The toggle raises the revision and marks the program dirty, but pushes no undo snapshot and
    // leaves the pending backup as it was.
    EXPECT_TRUE(app_->pila_deshacer.empty());
    EXPECT_EQ(app_->respaldo_pendiente, respaldo);
    EXPECT_TRUE(app_->sesion);
    esperar();
    clic(centro("a1"), MEDIO);
    EXPECT_FALSE(app_->programa_actual.functions[0].body[1].breakpoint);
    EXPECT_EQ(app_->revision, r0 + 2);

    esperar();
    const Programa antes = app_->programa_actual;
    // A terminal has no breakpoint, so the program and revision stay as they are.
    clic(centro("f3:start"), MEDIO);
    EXPECT_EQ(app_->programa_actual, antes);
    EXPECT_EQ(app_->revision, r0 + 2);
}

// Moves: every one stops the run, leaves one undo snapshot, raises the
// revision and keeps the dragged block selected.
TEST_F(Puntero, TablaDeMovimientos) {
    // indice is the slot position in the target list. Moving a1 to slot 1 or 2, the slots on
    // either side of it, keeps the order, yet still counts as a move.
    struct Caso {
        const char* nombre;
        Programa (*programa)();
        const char* bloque;
        std::optional<IdBloque> padre;
        Rama rama;
        std::size_t indice;
        std::vector<std::string> cuerpo, si, no;  // si/no: the if's lists, when there is one
    };
    const std::vector<Caso> casos = {
        {"el primero al final", tres, "a0", std::nullopt, Rama::Cuerpo, 3, {"a1", "a2", "a0"}, {}, {}},
        {"justo antes de sí", tres, "a1", std::nullopt, Rama::Cuerpo, 1, {"a0", "a1", "a2"}, {}, {}},
        {"justo después de sí", tres, "a1", std::nullopt, Rama::Cuerpo, 2, {"a0", "a1", "a2"}, {}, {}},
        {"el último al principio", tres, "a2", std::nullopt, Rama::Cuerpo, 0, {"a2", "a0", "a1"}, {}, {}},
        {"del sí al no", con_si, "y0", "s", Rama::Falso, 0, {"s"}, {"y1"}, {"y0", "n0"}},
        {"del no al sí, al final", con_si, "n0", "s", Rama::Verdadero, 2, {"s"}, {"y0", "y1", "n0"}, {}},
        {"del no a la raíz", con_si, "n0", std::nullopt, Rama::Cuerpo, 1, {"s", "n0"}, {"y0", "y1"}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        instalar(c.programa());
        app_->sesion = iniciar_sesion(app_->programa_actual, 1);
        app_->pila_deshacer.clear();
        const std::uint64_t r0 = app_->revision;
        esperar();
        // The drag starts at the box centre and ends on the slot's screen point.
        arrastrar(centro(c.bloque), en(hueco(c.padre, c.rama, c.indice)));
        const Funcion& f = app_->programa_actual.functions[0];
        EXPECT_EQ(ids(f.body), c.cuerpo);
        // Only the con_si cases have an if first; in the others body[0] is an assignment and this
        // check is skipped.
        if (const auto* si = f.body[0].como<bloque::Si>()) {
            EXPECT_EQ(ids(si->yes), c.si);
            EXPECT_EQ(ids(si->no), c.no);
        }
        EXPECT_EQ(app_->pila_deshacer.size(), 1u);
        EXPECT_EQ(app_->revision, r0 + 1);
        EXPECT_TRUE(app_->sucio);
        EXPECT_FALSE(app_->sesion);
        EXPECT_EQ(app_->bloque_seleccionado, c.bloque);
        EXPECT_FALSE(app_->arrastre);
    }
}

TEST_F(Puntero, ConAltSeCopiaConIdsNuevosYElOriginalSigueSeleccionado) {
    instalar(con_si());
    const std::vector<std::string> antes = todos_los_ids(app_->programa_actual);
    // The whole if, copied into its own "yes" list: allowed for a copy.
    arrastrar(centro("s"), en(hueco(IdBloque("s"), Rama::Verdadero, 0)), IZQ, true);
    const auto& si = *app_->programa_actual.functions[0].body[0].como<bloque::Si>();
    ASSERT_EQ(si.yes.size(), 3u);
    const Bloque& copia = si.yes[0];
    EXPECT_EQ(ids(si.yes).back(), "y1");
    const std::vector<std::string> despues = todos_los_ids(app_->programa_actual);
    // con_si has four blocks (s, y0, y1, n0), and the copy brings four more.
    EXPECT_EQ(despues.size(), antes.size() * 2);
    EXPECT_EQ(std::set<std::string>(despues.begin(), despues.end()).size(), despues.size()) << "ids repetidos";
    // Clones the block into a one-element list and blanks every id, nested ones included, so
    // content and structure compare equal despite fresh ids.
    const auto sin_ids = [](const Bloque& b) {
        std::vector<Bloque> v{clonar_bloque(b)};
        recorrer_bloques_mut(v, [](Bloque& x) { x.id.clear(); });
        return v;
    };
    EXPECT_EQ(sin_ids(copia), sin_ids(con_si().functions[0].body[0]));
    EXPECT_EQ(app_->bloque_seleccionado, "s");
    EXPECT_EQ(app_->pila_deshacer.size(), 1u);
}

TEST_F(Puntero, UnMientrasNoSeMueveDentroDeSiMismoPeroSeCopia) {
    instalar(con_mientras());
    app_->sesion = iniciar_sesion(app_->programa_actual, 1);
    app_->pila_deshacer.clear();
    const Programa antes = app_->programa_actual;
    const std::uint64_t r0 = app_->revision;
    // Slot 1 of the while's body comes after b0, inside the dragged block itself.
    const ImVec2 dentro = en(hueco(IdBloque("w"), Rama::Cuerpo, 1));
    arrastrar(centro("w"), dentro);
    EXPECT_EQ(app_->programa_actual, antes);
    EXPECT_TRUE(app_->pila_deshacer.empty());
    EXPECT_EQ(app_->revision, r0);
    EXPECT_TRUE(app_->sesion);
    ASSERT_TRUE(app_->aviso);
    EXPECT_EQ(app_->aviso->texto, "No puedes mover un bloque dentro de sí mismo");
    EXPECT_EQ(app_->aviso->tipo, TipoAviso::Error);

    esperar();
    // The same drop with Alt makes a copy instead: the copy lands after b0 with a fresh id and its
    // own one-block body.
    arrastrar(centro("w"), en(hueco(IdBloque("w"), Rama::Cuerpo, 1)), IZQ, true);
    const auto& cuerpo = app_->programa_actual.functions[0].body[0].como<bloque::Mientras>()->body;
    ASSERT_EQ(cuerpo.size(), 2u);
    EXPECT_EQ(cuerpo[0].id, "b0");
    EXPECT_NE(cuerpo[1].id, "w");
    EXPECT_EQ(cuerpo[1].como<bloque::Mientras>()->body.size(), 1u);
    EXPECT_FALSE(app_->sesion);
}

TEST_F(Puntero, UnBloqueQueYaNoExisteNoSeSuelta) {
    instalar(tres());
    mover(centro("a0"));
    pulsar(IZQ);
    // A 30 px move passes the drag threshold, so a block drag of a0 is under way.
    mover({centro("a0").x + 30, centro("a0").y});
    ASSERT_TRUE(app_->arrastre);
    // Removes the dragged block while the button is still held.
    eliminar_bloque(*app_, "a0");  // as an undo mid-drag would
    // The extra frames let the canvas redraw without a0 before the drop.
    mover(centro("a1"));
    marco();
    const Programa antes = app_->programa_actual;
    const std::size_t pasos = app_->pila_deshacer.size();
    mover(en(hueco(std::nullopt, Rama::Cuerpo, 2)));
    soltar(IZQ);
    // The drop onto a slot is ignored: no change and no new undo snapshot.
    EXPECT_EQ(app_->programa_actual, antes);
    EXPECT_EQ(app_->pila_deshacer.size(), pasos);
    EXPECT_FALSE(app_->arrastre);
}

TEST_F(Puntero, LaPaletaSueltaSobreUnMasAunqueSuVentanaDesaparezca) {
    instalar(tres());
    // Presses the palette button, which spans 1170..1270 by 120..150, then moves 10 px to start
    // the drag, and hides the palette before reaching the canvas.
    const auto soltar_en = [&](std::optional<ImVec2> destino) {
        paleta_ = true;
        esperar();
        mover({1200, 135});
        pulsar(IZQ);
        mover({1190, 135});
        ASSERT_TRUE(app_->arrastre);
        paleta_ = false;  // the unpinned palette closes while the button is held
        mover({900, 300});
        // nullopt stands for (1300, 880), right of and below the centre panel, which ends at x
        // 1100 and y 858.
        const ImVec2 d = destino.value_or(ImVec2{1300, 880});
        mover(d);
        EXPECT_TRUE(app_->arrastre);
        // Released directly rather than through soltar, so the check runs after exactly one frame.
        ImGui::GetIO().MouseDown[IZQ] = false;
        marco();
        EXPECT_FALSE(app_->arrastre);  // cleared in the frame of the release
    };

    const Programa original = app_->programa_actual;
    // Drops on empty canvas, on a box and off the canvas insert nothing and open no editor.
    for (std::optional<ImVec2> d : {std::optional<ImVec2>(vacio()), std::optional<ImVec2>(centro("a1")),
                                    std::optional<ImVec2>()}) {
        soltar_en(d);
        EXPECT_EQ(app_->programa_actual, original);
        EXPECT_FALSE(app_->edicion_bloque);
        EXPECT_TRUE(app_->pila_deshacer.empty());
    }

    // Only a drop on a slot inserts: a new if at index 1, selected, opened in the editor as new,
    // with one undo snapshot.
    soltar_en(en(hueco(std::nullopt, Rama::Cuerpo, 1)));
    const auto& cuerpo = app_->programa_actual.functions[0].body;
    ASSERT_EQ(cuerpo.size(), 4u);
    EXPECT_NE(cuerpo[1].como<bloque::Si>(), nullptr);
    EXPECT_EQ(app_->bloque_seleccionado, cuerpo[1].id);
    ASSERT_TRUE(app_->edicion_bloque);
    EXPECT_TRUE(app_->edicion_bloque->nuevo);
    EXPECT_EQ(app_->edicion_bloque->bloque, cuerpo[1]);
    EXPECT_EQ(app_->pila_deshacer.size(), 1u);
}

TEST_F(Puntero, ArrastresQuePanean) {
    instalar(tres());
    struct Caso {
        const char* nombre;
        std::string desde;  // a box id, "+" or "" for empty canvas
        int boton;
    };
    for (const Caso& c : {Caso{"terminal", "f3:start", IZQ}, Caso{"más", "+", IZQ}, Caso{"vacío", "", IZQ},
                          Caso{"medio sobre un bloque", "a1", MEDIO}}) {
        SCOPED_TRACE(c.nombre);
        esperar();
        // An empty desde means empty canvas, "+" means root slot 1, and anything else is a box id.
        const ImVec2 p0 = c.desde.empty()  ? vacio()
                          : c.desde == "+" ? en(hueco(std::nullopt, Rama::Cuerpo, 1))
                                           : centro(c.desde);
        const Programa antes = app_->programa_actual;
        const Punto2 d0 = app_->desplazamiento;
        mover(p0);
        pulsar(c.boton);
        mover({p0.x + 3, p0.y});  // within the threshold: no pan yet
        EXPECT_EQ(app_->desplazamiento, d0);
        mover({p0.x + 10, p0.y});  // recognised: this frame's movement only
        // The pan starts from the 3 px point, so only 10 − 3 = 7 px is applied.
        EXPECT_EQ(app_->desplazamiento, (Punto2{d0.x + 7, d0.y}));
        EXPECT_EQ(app_->forma_puntero, FormaPuntero::ManoCerrada);
        mover({p0.x + 30, p0.y + 20});
        // Moving from the 3 px point to (30, 20) gives a total of 27 and 20.
        EXPECT_EQ(app_->desplazamiento, (Punto2{d0.x + 27, d0.y + 20}));
        soltar(c.boton);
        EXPECT_EQ(app_->desplazamiento, (Punto2{d0.x + 27, d0.y + 20}));
        EXPECT_FALSE(app_->arrastre);
        EXPECT_EQ(app_->programa_actual, antes);
        EXPECT_FALSE(app_->menu_abierto);
    }

    // The secondary button neither pans nor edits, nor opens a menu.
    esperar();
    const Punto2 d0 = app_->desplazamiento;
    app_->bloque_seleccionado.reset();
    // A right-button drag from a block to empty canvas leaves pan, selection and menu untouched.
    arrastrar(centro("a1"), vacio(), DER);
    EXPECT_EQ(app_->desplazamiento, d0);
    EXPECT_FALSE(app_->bloque_seleccionado);
    EXPECT_FALSE(app_->menu_abierto);
    EXPECT_FALSE(app_->arrastre);
}

TEST_F(Puntero, UnaCapaEncimaTapaElMasYUnTironArrastraElBloqueDeLaPulsacion) {
    instalar(tres());
    app_->vista_amplia = true;  // the floating console over the canvas's corner
    marco();
    // The floating console's rectangle is computed from the canvas area and the minimum size in
    // the settings.
    const RectP consola = area_consola_flotante(area(), app_->ajustes.consola_min);
    // Pan so that the last «+» lies under the console.
    const Hueco h = hueco(std::nullopt, Rama::Cuerpo, 3);
    const ImVec2 objetivo{(consola.x0 + consola.x1) / 2, (consola.y0 + consola.y1) / 2};
    const ImVec2 ahora = en(h);
    // Shifts the pan by the slot's screen offset from the console centre, so the slot lands under
    // the console.
    app_->desplazamiento.x += objetivo.x - ahora.x;
    app_->desplazamiento.y += objetivo.y - ahora.y;
    marco();
    ASSERT_NEAR(en(h).x, objetivo.x, 0.01);
    const Programa antes = app_->programa_actual;
    // A click there opens no menu; a drop there is cancelled.
    clic(objetivo);
    EXPECT_FALSE(app_->menu_abierto);
    esperar();
    const ImVec2 a0 = centro("a0");
    // The drag must start outside the console, or the press itself would land on the layer.
    ASSERT_TRUE(a0.x < consola.x0 || a0.y < consola.y0);
    arrastrar(a0, objetivo);
    EXPECT_EQ(app_->programa_actual, antes);
    EXPECT_TRUE(app_->pila_deshacer.empty());
    EXPECT_FALSE(app_->arrastre);

    // A flick: pressed on a block, recognised far away over empty canvas.
    app_->vista_amplia = false;
    // Reinstalling tres with the console off restores the plain layout before the flick.
    instalar(tres());
    esperar();
    mover(centro("a2"));
    pulsar(IZQ);
    const Punto2 d0 = app_->desplazamiento;
    // One big move, from the block straight to empty canvas, crosses the threshold in a single
    // frame.
    mover(vacio());
    ASSERT_TRUE(app_->arrastre);
    EXPECT_EQ(std::get<arrastre::Bloque>(*app_->arrastre).id, "a2");
    EXPECT_EQ(app_->bloque_seleccionado, "a2");
    // The drag belongs to the block under the press, not to what lies under the pointer, so
    // nothing is panned.
    EXPECT_EQ(app_->desplazamiento, d0);
    soltar(IZQ);
}

TEST_F(Puntero, LaActivacionPorTecladoEsUnClicPrimarioAncladoAlCentro) {
    instalar(tres());
    const Hueco h = hueco(std::nullopt, Rama::Cuerpo, 1);
    // The pointer rests on root slot 1 during the activation.
    mover(en(h));
    ImGuiWindow* w = nullptr;
    for (ImGuiWindow* v : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(v->Name).find(NOMBRE_LIENZO) != std::string_view::npos) w = v;
    ASSERT_NE(w, nullptr);
    // Activates the canvas's own item, found by name inside the canvas window.
    ImGui::ActivateItem(w->GetID("##area"));  // what Space or Enter on the focused canvas does
    // Two frames let the activation reach the canvas item before the check.
    marco();
    marco();
    ASSERT_TRUE(app_->menu_abierto);
    const RectP a = area();
    // The menu is anchored at the canvas centre, not at the pointer.
    EXPECT_EQ(std::get<menu::InsertarBloque>(*app_->menu_abierto).punto,
              (Punto2{(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2}));
}

TEST_F(Puntero, TerminalesYSoltarSobreUnaListaQueNoExiste) {
    // Only the function id followed by exactly ":start" or ":end" counts; a longer suffix, another
    // function or a shorter id prefix does not.
    EXPECT_TRUE(es_terminal("f1", "f1:start"));
    EXPECT_TRUE(es_terminal("f1", "f1:end"));
    EXPECT_FALSE(es_terminal("f1", "f1:ends"));
    EXPECT_FALSE(es_terminal("f1", "f2:end"));
    EXPECT_FALSE(es_terminal("f", "f1:end"));

    // A target list that is gone puts the moved block back where it was.
    reemplazar_programa(*app_, tres(), std::nullopt);
    app_->arrastre = arrastre::Bloque{"a1"};
    // Calls the drop directly with a parent id that exists nowhere; the order stays a0, a1, a2 and
    // the drag is cleared.
    soltar_arrastre(*app_, Ubicacion{"f3", IdBloque("nadie"), 0, Rama::Cuerpo}, false);
    EXPECT_EQ(ids(app_->programa_actual.functions[0].body), (std::vector<std::string>{"a0", "a1", "a2"}));
    EXPECT_FALSE(app_->arrastre);
}

}  // namespace
}  // namespace tolvani
