/*
 * Tests for editing the open program. Every structural edit (delete, duplicate, insert) is
 * expected to stop any run, push a snapshot of the previous program onto an undo stack capped at
 * 200 steps, clear redo, bump the revision, mark the document dirty and schedule a backup 800 ms
 * later. Undo and redo follow the same run-stopping, dirty-marking rule, except when their stack
 * is empty. The `Edicion` fixture installs a small program with nested branches and a second
 * function, so the tests can check placement inside branches and across functions. The first two
 * tests check the freshly created application state and the saved model setting.
 */
#include <functional>

#include "entorno.hpp"
#include "modelo/arbol.hpp"
#include "modelo/ejemplos.hpp"

namespace tolvani::prueba {
namespace {

using std::chrono::milliseconds;

// A program with Main (an if whose "no" branch holds two blocks, then an
// output) and a second function with one block.
Programa programa_de_prueba() {
    Programa p = nuevo_programa();
    p.title = "Prueba";
    Bloque a = nuevo_bloque(IndiceTipo::Asignar);
    a.id = "a";
    Bloque b = nuevo_bloque(IndiceTipo::Salida);
    b.id = "b";
    Bloque si = bloque_si("x > 1", {}, {});
    si.id = "si";
    si.como<bloque::Si>()->no.push_back(std::move(a));
    si.como<bloque::Si>()->no.push_back(std::move(b));
    Bloque fin = nuevo_bloque(IndiceTipo::Salida);
    fin.id = "fin";
    p.functions[0].id = "main";
    p.functions[0].body.push_back(std::move(si));
    p.functions[0].body.push_back(std::move(fin));
    Funcion g = funcion_main({});
    g.id = "g";
    g.name = "Otra";
    Bloque c = nuevo_bloque(IndiceTipo::Comentario);
    c.id = "c";
    g.body.push_back(std::move(c));
    p.functions.push_back(std::move(g));
    return p;
}

// Collects only the ids of the list's own entries, in order, without descending into branches.
// Used to compare a level of the tree against an expected id sequence.
std::vector<IdBloque> ids_de(const std::vector<Bloque>& lista) {
    std::vector<IdBloque> r;
    for (const Bloque& b : lista) r.push_back(b.id);
    return r;
}

class Edicion : public EntornoApp {
protected:
    // The app starts with its default program, and `reemplazar_programa` swaps in the test
    // program. Passing `std::nullopt` gives the app no file path for it.
    void SetUp() override {
        EntornoApp::SetUp();
        crear();
        reemplazar_programa(app(), programa_de_prueba(), std::nullopt);
    }
    const std::vector<Bloque>& rama_no() {
        // Looks up the "si" block in `main` on every call instead of holding a reference, so each
        // check sees the program as it stands after the latest edit.
        return buscar_bloque(app().programa_actual.functions[0].body, "si")->como<bloque::Si>()->no;
    }
    // A run (an idle one: no interpreter thread behind it).
    void simular_ejecucion() {
        // These four fields are exactly the ones the edit rule is expected to reset. The input
        // text is non-empty, so resetting it to "" can be seen.
        app().sesion.emplace();
        app().corriendo = true;
        app().paso_a_paso = true;
        app().texto_entrada = "42";
    }
};

// Pins down every default of a new application: revision starts at 1, both history stacks are
// empty, and no backup is pending. The config folder is not created until something is written.
TEST_F(EntornoApp, EstadoRecienCreado) {
    Aplicacion& a = crear();
    EXPECT_EQ(a.programa_actual.title, "Mayor de tres");
    EXPECT_EQ(a.funcion_visible, a.programa_actual.functions.front().id);
    EXPECT_FALSE(a.ajustes.oscuro);
    EXPECT_EQ(a.ajustes.velocidad, 1u);
    EXPECT_TRUE(a.ajustes.recientes.empty());
    EXPECT_FALSE(a.sucio);
    EXPECT_FALSE(a.ruta_actual);
    EXPECT_EQ(a.revision, 1u);
    EXPECT_TRUE(a.pila_deshacer.empty());
    EXPECT_TRUE(a.pila_rehacer.empty());
    EXPECT_FALSE(a.sesion);
    EXPECT_FALSE(a.respaldo_pendiente);
    EXPECT_EQ(a.zoom, 1.0f);
    EXPECT_EQ(a.desplazamiento, Punto2{});
    EXPECT_TRUE(a.centrar_pendiente);
    EXPECT_TRUE(a.seguir_ejecucion);
    EXPECT_TRUE(a.conteo_por_bloque);
    EXPECT_EQ(a.pestana, Pestana::Variables);
    EXPECT_FALSE(a.menu_abierto || a.confirmacion || a.edicion_bloque || a.aviso);
    EXPECT_EQ(a.estado_agente.modelo, "claude-opus-5");
    EXPECT_EQ(a.ultimo_paso, reloj().ahora());
    EXPECT_FALSE(fs::exists(carpeta()));  // nothing written at start
}

// A model stored in the saved settings takes precedence over the built-in default when the app is
// created.
TEST_F(EntornoApp, ElModeloGuardadoSeUsaAlIniciar) {
    Ajustes a;
    a.modelo = "otro-modelo";
    guardar_ajustes(a);
    EXPECT_EQ(crear().estado_agente.modelo, "otro-modelo");
}

TEST_F(Edicion, LaReglaDeEdicionDetieneLaEjecucionYMarcaElCambio) {
    simular_ejecucion();
    const Programa antes = app().programa_actual;
    const auto rev = app().revision;
    // Deleting "fin" is a structural edit. The single undo entry must equal the program as it was
    // before the deletion, and the backup deadline is 800 ms after the current fake-clock time.
    eliminar_bloque(app(), "fin");
    EXPECT_FALSE(app().sesion);
    EXPECT_FALSE(app().corriendo);
    EXPECT_FALSE(app().paso_a_paso);
    EXPECT_EQ(app().texto_entrada, "");
    ASSERT_EQ(app().pila_deshacer.size(), 1u);
    EXPECT_EQ(app().pila_deshacer.back(), antes);
    EXPECT_EQ(app().revision, rev + 1);
    EXPECT_TRUE(app().sucio);
    EXPECT_EQ(app().respaldo_pendiente, reloj().ahora() + milliseconds(800));
}

TEST_F(Edicion, UnaEdicionSinEfectoCuentaIgual) {
    const Programa antes = app().programa_actual;
    // "nadie" matches no block, so neither call changes the program. Each call still runs through
    // the edit rule, which leaves two undo steps and a dirty document.
    duplicar_bloque(app(), "nadie");
    eliminar_bloque(app(), "nadie");
    EXPECT_EQ(app().programa_actual, antes);
    EXPECT_EQ(app().pila_deshacer.size(), 2u);
    EXPECT_TRUE(app().sucio);
}

TEST_F(Edicion, DoscientasUnaEdicionesGuardanDoscientas) {
    const Programa inicial = app().programa_actual;
    // With no selection, each insert lands at the end of main's top level. The 201st insert drops
    // the oldest snapshot, so the stack stays at 200.
    for (int i = 0; i < 201; ++i) insertar_tras_seleccion(app(), nuevo_bloque(IndiceTipo::Comentario));
    EXPECT_EQ(app().pila_deshacer.size(), 200u);
    while (!app().pila_deshacer.empty()) deshacer(app());
    EXPECT_EQ(app().pila_rehacer.size(), 200u);
    EXPECT_NE(app().programa_actual, inicial);  // the state before the first edit is gone
    // Undoing all 200 steps leaves the first inserted comment in place: main's top level has one
    // more block than before any edit.
    EXPECT_EQ(app().programa_actual.functions[0].body.size(), inicial.functions[0].body.size() + 1);
}

TEST_F(Edicion, DeshacerYRehacer) {
    const Programa p0 = app().programa_actual;
    eliminar_bloque(app(), "fin");
    const Programa p1 = app().programa_actual;
    deshacer(app());
    EXPECT_EQ(app().programa_actual, p0);
    EXPECT_EQ(app().pila_rehacer.size(), 1u);
    // Redo moves the snapshot back from the redo stack to the undo stack, so each stack again
    // holds what it held after the deletion.
    rehacer(app());
    EXPECT_EQ(app().programa_actual, p1);
    EXPECT_EQ(app().pila_deshacer.size(), 1u);
    EXPECT_TRUE(app().pila_rehacer.empty());
    // A new edit clears redo.
    deshacer(app());
    // This duplicate is made after an undo, so it must discard the pending redo entry.
    duplicar_bloque(app(), "fin");
    EXPECT_TRUE(app().pila_rehacer.empty());
}

// A change that takes no undo step (the title, a breakpoint) made after an
// undo is not taken back by the redo that follows: the redo list goes.
TEST_F(Edicion, RehacerNoDeshaceUnCambioSinPasoPropio) {
    // Each case has a change that bypasses undo and a predicate that checks the change survives
    // the redo.
    struct Caso {
        const char* nombre;
        std::function<void(Aplicacion&)> cambio;
        std::function<bool(const Programa&)> sigue;
    };
    const std::vector<Caso> casos = {
        {"título", [](Aplicacion& a) { editar(a, Regla::SinDeshacer, [](Programa& p) { p.title = "Nuevo"; }); },
         [](const Programa& p) { return p.title == "Nuevo"; }},
        {"punto de interrupción", [](Aplicacion& a) { EXPECT_TRUE(alternar_punto(a, "fin")); },
         [](const Programa& p) { return buscar_bloque(p.functions[0].body, "fin")->breakpoint; }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from a fresh program, so the first case's change cannot leak into the
        // second.
        reemplazar_programa(app(), programa_de_prueba(), std::nullopt);
        insertar_tras_seleccion(app(), nuevo_bloque(IndiceTipo::Salida));
        deshacer(app());
        ASSERT_EQ(app().pila_rehacer.size(), 1u);
        c.cambio(app());
        // The snapshot is taken after the change and before the redo. Comparing against it shows
        // that the redo altered nothing.
        const Programa despues = clonar_programa(app().programa_actual);
        rehacer(app());
        EXPECT_TRUE(c.sigue(app().programa_actual));
        EXPECT_EQ(app().programa_actual, despues);
        EXPECT_TRUE(app().pila_rehacer.empty());
    }
}

TEST_F(Edicion, DeshacerConListaVaciaNoHaceNada) {
    simular_ejecucion();
    const auto rev = app().revision;
    // Both stacks are empty, so both calls must return early: the run, the clean flag and the
    // revision are left as they were.
    deshacer(app());
    rehacer(app());
    EXPECT_TRUE(app().sesion);
    EXPECT_TRUE(app().corriendo);
    EXPECT_FALSE(app().sucio);
    EXPECT_EQ(app().revision, rev);
    // The session was set by hand with no interpreter behind it, so it is cleared here before the
    // fixture tears down.
    app().sesion.reset();
}

TEST_F(Edicion, DeshacerDetieneLaEjecucionYMarcaSucio) {
    eliminar_bloque(app(), "fin");
    // Resetting the dirty flag after an edit mimics a save, so the test shows that undo and redo
    // set it again by themselves.
    app().sucio = false;  // as after a save
    simular_ejecucion();
    deshacer(app());
    EXPECT_FALSE(app().sesion);
    EXPECT_FALSE(app().corriendo);
    EXPECT_TRUE(app().sucio);
    app().sucio = false;
    rehacer(app());
    EXPECT_TRUE(app().sucio);
}

TEST_F(Edicion, DeshacerLaCreacionDeLaFuncionVisibleMuestraLaPrimera) {
    Funcion h = funcion_main({});
    h.id = "h";
    h.name = "Nueva";
    // `Regla::Completa` takes an undo step, so the following undo removes function "h" again.
    editar(app(), Regla::Completa, [&](Programa& p) { p.functions.push_back(std::move(h)); });
    app().funcion_visible = "h";
    deshacer(app());
    // The visible function no longer exists after the undo, so the view falls back to the first
    // function, "main". Redo brings "h" back but does not make it visible again.
    EXPECT_EQ(app().funcion_visible, "main");
    rehacer(app());
    EXPECT_EQ(app().funcion_visible, "main");
}

TEST_F(Edicion, EliminarQuitaElSubarbolYLimpiaLaSeleccion) {
    app().bloque_seleccionado = "fin";  // another block is selected
    // Removing "si" also removes its nested blocks "a" and "b". The selection is cleared even
    // though the selected block "fin" survives.
    eliminar_bloque(app(), "si");
    EXPECT_EQ(ids_de(app().programa_actual.functions[0].body), std::vector<IdBloque>{"fin"});
    EXPECT_FALSE(buscar_bloque_en_programa(app().programa_actual.functions, "a"));
    EXPECT_FALSE(app().bloque_seleccionado);
}

TEST_F(Edicion, DuplicarPoneUnaCopiaConIdsNuevosJustoDespues) {
    app().bloque_seleccionado = "si";
    duplicar_bloque(app(), "si");
    const auto& cuerpo = app().programa_actual.functions[0].body;
    // Expected order: the original, then its copy, then "fin". The copy is placed directly after
    // the block it came from.
    ASSERT_EQ(cuerpo.size(), 3u);
    EXPECT_EQ(cuerpo[0].id, "si");
    EXPECT_EQ(cuerpo[2].id, "fin");
    const Bloque& copia = cuerpo[1];
    EXPECT_NE(copia.id, "si");
    const auto& no = copia.como<bloque::Si>()->no;
    ASSERT_EQ(no.size(), 2u);
    EXPECT_NE(no[0].id, "a");
    EXPECT_NE(no[1].id, "b");
    EXPECT_NE(no[0].id, no[1].id);
    // Same content apart from the ids.
    Bloque sin_ids = copia;
    sin_ids.id = "si";
    sin_ids.como<bloque::Si>()->no[0].id = "a";
    sin_ids.como<bloque::Si>()->no[1].id = "b";
    EXPECT_EQ(sin_ids, cuerpo[0]);
    // Duplicating leaves the selection on the original block rather than moving it to the copy.
    EXPECT_EQ(app().bloque_seleccionado, "si");

    // Inside a branch: right after the copied block in the same list.
    duplicar_bloque(app(), "a");
    // Duplicating "a" inside the "no" branch yields a, copy, b. The copy is inserted in that
    // branch, not at the top level.
    EXPECT_EQ(rama_no().size(), 3u);
    EXPECT_EQ(rama_no()[0].id, "a");
    EXPECT_EQ(rama_no()[2].id, "b");
}

TEST_F(Edicion, InsertarTrasSeleccion) {
    // Selected inside the "no" branch of the visible function: right after it.
    app().bloque_seleccionado = "a";
    Bloque n = nuevo_bloque(IndiceTipo::Entrada);
    const IdBloque id = n.id;
    insertar_tras_seleccion(app(), std::move(n));
    EXPECT_EQ(ids_de(rama_no()), (std::vector<IdBloque>{"a", id, "b"}));
    // The inserted block becomes the selection, and the block editor opens on it with the `nuevo`
    // flag set.
    EXPECT_EQ(app().bloque_seleccionado, id);
    ASSERT_TRUE(app().edicion_bloque);
    EXPECT_TRUE(app().edicion_bloque->nuevo);
    EXPECT_EQ(app().edicion_bloque->bloque.id, id);
    EXPECT_EQ(app().pila_deshacer.size(), 1u);  // exactly one undo step

    // Selected in another function: end of the visible function's top level.
    app().bloque_seleccionado = "c";
    Bloque m = nuevo_bloque(IndiceTipo::Salida);
    const IdBloque id2 = m.id;
    insertar_tras_seleccion(app(), std::move(m));
    // "c" lives in function "g", which is not visible, so the block is appended to main's top
    // level and "g" keeps its single block.
    EXPECT_EQ(app().programa_actual.functions[0].body.back().id, id2);
    EXPECT_EQ(app().programa_actual.functions[1].body.size(), 1u);
}

TEST_F(Edicion, InsertarSinEditorYEnUnaUbicacionInexistente) {
    Bloque n = nuevo_bloque(IndiceTipo::Salida);
    const IdBloque id = n.id;
    // The "yes" branch of "si" is empty, yet index 99 still places the block there, so an
    // out-of-range index ends up appending. The final `false` keeps the block editor closed, but
    // the block is still selected.
    insertar_bloque(app(), Ubicacion{"main", IdBloque("si"), 99, Rama::Verdadero}, std::move(n), false);
    EXPECT_FALSE(app().edicion_bloque);
    EXPECT_EQ(app().bloque_seleccionado, id);
    EXPECT_EQ(buscar_bloque(app().programa_actual.functions[0].body, "si")->como<bloque::Si>()->yes.size(),
              1u);

    const Programa antes = app().programa_actual;
    // Function "nadie" does not exist: the program is unchanged, but the attempt still counts as
    // an undo step, giving 2.
    insertar_bloque(app(), Ubicacion{"nadie", std::nullopt, 0, Rama::Cuerpo},
                    nuevo_bloque(IndiceTipo::Salida), false);
    EXPECT_EQ(app().programa_actual, antes);
    EXPECT_EQ(app().pila_deshacer.size(), 2u);

    // Cancelling a new block withdraws it with one undo.
    insertar_tras_seleccion(app(), nuevo_bloque(IndiceTipo::Salida));
    // The insert that opened the editor is a single undo step, so one undo brings back the program
    // from before it.
    deshacer(app());
    EXPECT_EQ(app().programa_actual, antes);
}

TEST_F(Edicion, IrABloque) {
    const auto rev = app().revision;
    app().ultimo_seguido = "fin";
    // Jumping to "c" makes its function "g" visible, selects the block, records it as the jump
    // target and clears the last followed block.
    ir_a_bloque(app(), "c");
    EXPECT_EQ(app().funcion_visible, "g");
    EXPECT_EQ(app().bloque_seleccionado, "c");
    EXPECT_EQ(app().ir_a, "c");
    EXPECT_FALSE(app().ultimo_seguido);
    // An id that matches no block is still selected and recorded as the jump target, but the
    // visible function stays "g".
    ir_a_bloque(app(), "main:start");  // no block has it
    EXPECT_EQ(app().funcion_visible, "g");
    EXPECT_EQ(app().bloque_seleccionado, "main:start");
    EXPECT_EQ(app().ir_a, "main:start");
    // Navigation is not an edit: the revision and the clean flag are untouched after both jumps.
    EXPECT_EQ(app().revision, rev);
    EXPECT_FALSE(app().sucio);
}

}  // namespace
}  // namespace tolvani::prueba
