// The dialogs' rules apart from their drawing.
#include <gtest/gtest.h>

#include <chrono>

#include "app/constantes_sitio.hpp"
#include "app/entorno.hpp"
#include "dialogos/ayuda.hpp"
#include "dialogos/reglas.hpp"
#include "dialogos/textos.hpp"
#include "modelo/arbol.hpp"

namespace tolvani {
namespace {

using prueba::blq;
using std::chrono::milliseconds;

// ---- Outcomes and the guard ----

TEST(Desenlaces, TablaPorDialogo) {
    using D = Desenlace;
    // Each row feeds `decidir` a dialog, a set of button flags and the two booleans `honrado` and
    // `bloqueado`, and gives the outcome it must return. In every row where `honrado` is set with
    // no flags, the outcome is `Cerrado`, whatever the dialog.
    struct Caso {
        Dialogo d;
        Banderas b;
        bool honrado;
        bool bloqueado;
        D esperado;
    };
    // `nada` leaves every flag off. Each other named set turns on a single position, in the order
    // the failure message prints them (a, c, x, q). `ambos` turns on the first two positions.
    const Banderas nada{}, aceptar{true, false, false, false}, cancelar{false, true, false, false},
        cerrar{false, false, true, false}, quitar{false, false, false, true}, ambos{true, true, false, false};
    // A few rows show the order of the rules. `aceptar` beats `honrado` for Bloque. `bloqueado`
    // keeps Funcion and Punto open on accept but not on cancel, and it does not stop `quitar` on
    // Punto. Ayuda ignores the first two flags and reacts only to `cerrar` or `honrado`.
    const Caso casos[] = {
        {Dialogo::Bloque, nada, false, false, D::Abierto},
        {Dialogo::Bloque, aceptar, false, false, D::Aceptado},
        {Dialogo::Bloque, cancelar, false, false, D::Cerrado},
        {Dialogo::Bloque, cerrar, false, false, D::Cerrado},
        {Dialogo::Bloque, nada, true, false, D::Cerrado},
        {Dialogo::Bloque, aceptar, true, false, D::Aceptado},  // acceptance first
        {Dialogo::Funcion, aceptar, false, false, D::Aceptado},
        {Dialogo::Funcion, aceptar, false, true, D::Abierto},  // an error text keeps it open
        {Dialogo::Funcion, cancelar, false, true, D::Cerrado},
        {Dialogo::Funcion, nada, true, false, D::Cerrado},
        {Dialogo::Confirmar, ambos, false, false, D::Aceptado},  // confirm wins
        {Dialogo::Confirmar, cancelar, false, false, D::Cerrado},
        {Dialogo::Confirmar, cerrar, false, false, D::Cerrado},
        {Dialogo::Punto, quitar, false, false, D::Aceptado},
        {Dialogo::Punto, quitar, false, true, D::Aceptado},
        {Dialogo::Punto, aceptar, false, true, D::Abierto},
        {Dialogo::Punto, cancelar, false, false, D::Cerrado},
        {Dialogo::Ayuda, aceptar, false, false, D::Abierto},  // help has no buttons of its own
        {Dialogo::Ayuda, cancelar, false, false, D::Abierto},
        {Dialogo::Ayuda, cerrar, false, false, D::Cerrado},
        {Dialogo::Ayuda, nada, true, false, D::Cerrado},
    };
    // The streamed message prints every input of the row, so a failing case can be told apart from
    // the others in the table.
    for (const Caso& c : casos) {
        EXPECT_EQ(decidir(c.d, c.b, c.honrado, c.bloqueado), c.esperado)
            << id_dialogo(c.d) << " a" << c.b.aceptar << " c" << c.b.cancelar << " x" << c.b.cerrar << " q"
            << c.b.quitar << " h" << c.honrado << " b" << c.bloqueado;
    }
}

// `marcar_visto` keeps a pair: the frame the dialog was first seen in this opening, and the last
// frame it was drawn. `cierre_admitido` measures the guard from the first of the two.
TEST(Guarda, TresMarcosTrasAbrirYLaMarcaDelDialogo) {
    // Opened at frame 10: presses and Esc wait until frame 13.
    const MarcaVisto m = marcar_visto(std::nullopt, 10);
    // With no earlier record, both frames of the pair are the current one.
    EXPECT_EQ(m, (MarcaVisto{10, 10}));
    // Frames 10, 11 and 12 refuse a close and frame 13 admits it, so a close is admitted three
    // frames after the first one.
    for (std::uint64_t f = 10; f <= 13; ++f) EXPECT_EQ(cierre_admitido(m, f), f == 13) << f;

    // Drawn in a row: the first frame stays.
    EXPECT_EQ(marcar_visto(MarcaVisto{10, 12}, 13), (MarcaVisto{10, 13}));
    // Closed at 20 (last drawn 20), open again at 21: the same opening.
    EXPECT_EQ(marcar_visto(MarcaVisto{10, 20}, 21), (MarcaVisto{10, 21}));
    // One whole frame away: a new guard.
    EXPECT_EQ(marcar_visto(MarcaVisto{10, 20}, 22), (MarcaVisto{22, 22}));
    // A record whose last frame is 0 counts as none.
    EXPECT_EQ(marcar_visto(MarcaVisto{3, 0}, 1), (MarcaVisto{1, 1}));

    // Here the first argument is enough to request a close, even with every other argument set.
    EXPECT_TRUE(pedido_cierre(true, false, false, true));   // backdrop, whatever else
    // With the first argument false, a close needs the second and third arguments true and the
    // fourth false. The next two lines each break one of those conditions.
    EXPECT_TRUE(pedido_cierre(false, true, true, false));   // Esc on the topmost
    EXPECT_FALSE(pedido_cierre(false, true, false, false));  // not topmost
    EXPECT_FALSE(pedido_cierre(false, true, true, true));    // a list took it
}

// `ids` and `anchos` are indexed in the same order as `ORDEN_DIALOGOS`, so entry i of each belongs
// to the i-th dialog.
TEST(Identidades, IdsAnchosYGeometria) {
    const char* ids[] = {"dialogo-bloque", "dialogo-funcion", "dialogo-confirmar",
                         "dialogo-punto",  "ayuda",           "dialogo-ruta"};
    const float anchos[] = {520, 640, 420, 500, 540, 560};
    for (std::size_t i = 0; i < ORDEN_DIALOGOS.size(); ++i) {
        EXPECT_STREQ(id_dialogo(ORDEN_DIALOGOS[i]), ids[i]);
        EXPECT_EQ(ancho_dialogo(ORDEN_DIALOGOS[i]), anchos[i]);
    }
    // Help in a 600-wide window: 504 of content; the body lays out in 492.
    GeometriaDialogo g = geometria_dialogo(600, 700, 540);
    EXPECT_EQ(g.ancho_contenido, 504.0f);
    EXPECT_EQ(g.ancho_cuerpo, 492.0f);
    EXPECT_EQ(g.alto_maximo, 612.0f);
    EXPECT_EQ(g.alto_cuerpo, 532.0f);
    g = geometria_dialogo(1440, 900, 640);
    EXPECT_EQ(g.ancho_contenido, 640.0f);
    // A low window keeps at least 120 of body.
    EXPECT_EQ(geometria_dialogo(1100, 250, 520).alto_cuerpo, 120.0f);
    // A row wider than the space starts at the left edge, never before it.
    EXPECT_EQ(desplazamiento_centrado(492, 200), 146.0f);
    EXPECT_EQ(desplazamiento_centrado(100, 300), 0.0f);
}

// ---- Kinds and names ----

TEST(Tipos, PaletaEncabezadoYDescripcion) {
    // Kinds 0 to 9 take the palette places of the same number, except kinds 6 and 7, which swap
    // places.
    const int paleta[] = {0, 1, 2, 3, 4, 5, 7, 6, 8, 9};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<int>(fila_tipo(static_cast<IndiceTipo>(i)).lugar_paleta), paleta[i]) << i;
    // The header of the do-while kind is hyphenated, unlike the name of its enum value.
    EXPECT_EQ(encabezado_tipo((IndiceTipo::Asignar)), "Asignar");
    EXPECT_EQ(encabezado_tipo((IndiceTipo::HacerMientras)), "Hacer-Mientras");
    EXPECT_EQ(encabezado_tipo((IndiceTipo::Para)), "Para");
    EXPECT_EQ(encabezado_tipo((IndiceTipo::Comentario)), "Comentario");
    EXPECT_EQ(descripcion_tipo((IndiceTipo::Asignar)),
              "Guarda el resultado de una expresión en una variable.");
    EXPECT_EQ(descripcion_tipo((IndiceTipo::HacerMientras)),
              "Ejecuta el cuerpo y luego repite mientras la condición sea Verdadera.");
    EXPECT_EQ(descripcion_tipo((IndiceTipo::Para)),
              "Repite el cuerpo variando una variable desde un valor inicial hasta uno final.");
}

// `agregar_nombre` joins the name onto the text with exactly one space. It adds no space to an
// empty text and none after a text that already ends in one.
TEST(Nombres, AgregarYLimiteDeCatorce) {
    struct Caso {
        const char* antes;
        const char* despues;
    };
    const Caso casos[] = {{"", "n"}, {"a", "a n"}, {"a ", "a n"}, {"a +", "a + n"}, {"x[", "x[ n"}};
    for (const Caso& c : casos) {
        std::string t = c.antes;
        agregar_nombre(t, "n");
        EXPECT_EQ(t, c.despues) << c.antes;
    }
    // From twenty names, `nombres_de_expresion` offers only the first fourteen, in their order. A
    // shorter list is offered whole.
    const auto veinte = prueba::veinte_nombres();
    const auto ofrecidos = nombres_de_expresion(veinte);
    ASSERT_EQ(ofrecidos.size(), 14u);
    EXPECT_EQ(ofrecidos.front(), "v01");
    EXPECT_EQ(ofrecidos.back(), "v14");
    EXPECT_EQ(nombres_de_expresion({"a", "b"}).size(), 2u);
}

// ---- With an editor state ----

class Reglas : public prueba::EntornoApp {
protected:
    // The program, the visible function, the dirty flag and the pending backup are set after
    // `crear()`. This way, later checks of `sucio`, `respaldo_pendiente` and the undo stack see
    // only what the test itself did.
    void SetUp() override {
        prueba::EntornoApp::SetUp();
        crear();
        app().programa_actual = prueba::programa_de_prueba();
        app().funcion_visible = "main";
        app().sucio = false;
        app().respaldo_pendiente.reset();
    }
    Programa& p() { return app().programa_actual; }
    // Searches every function of the current program. It yields null for an unknown id, which
    // several tests check.
    const Bloque* bloque(const char* id) { return buscar_bloque_en_programa(p().functions, id); }
    // A run in progress, as far as the edit rule can see.
    void simular_ejecucion() {
        app().corriendo = true;
        app().paso_a_paso = true;
        app().texto_entrada = "42";
    }
};

// `c1` sits inside the if's "yes" list, so the search reaches nested lists. An unknown id returns
// false and leaves the program equal to before.
TEST_F(Reglas, ReemplazarBloqueSoloLaPrimeraCoincidencia) {
    Bloque nuevo = blq("c1", bloque::Llamar{"resta", ""});
    EXPECT_TRUE(reemplazar_bloque("c1", nuevo, p().functions));
    EXPECT_EQ(*bloque("c1"), nuevo);  // found inside the if's "yes" list
    const Programa antes = p();
    EXPECT_FALSE(reemplazar_bloque("zz", blq("zz", bloque::Comentario{"x"}), p().functions));
    EXPECT_EQ(p(), antes);
}

// Accepting an existing block stops the run, clears the pending input, pushes one undo snapshot,
// bumps the revision by one, marks the program dirty and schedules a backup. The block's
// breakpoint fields come from the program, not from the dialog's copy.
TEST_F(Reglas, AceptarBloqueExistenteDetieneYGuardaUnaInstantanea) {
    simular_ejecucion();
    const auto rev = app().revision;
    Bloque copia = *bloque("a1");
    copia.como<bloque::Asignar>()->expr = "a +";  // invalid: written back all the same
    copia.breakpoint = false;                      // not a field of this dialog
    aceptar_bloque(app(), copia, false);
    EXPECT_FALSE(app().corriendo || app().paso_a_paso);
    EXPECT_TRUE(app().texto_entrada.empty());
    EXPECT_EQ(app().pila_deshacer.size(), 1u);
    EXPECT_EQ(app().revision, rev + 1);
    EXPECT_TRUE(app().sucio);
    // The backup is due 800 ms after the test clock's current time.
    EXPECT_EQ(app().respaldo_pendiente, reloj().ahora() + milliseconds(800));
    const Bloque* b = bloque("a1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->como<bloque::Asignar>()->expr, "a +");
    EXPECT_TRUE(b->breakpoint);
    EXPECT_EQ(b->breakpointCondition, "n > 1");
}

// `insertar_bloque` with its last argument true opens the block editor. Accepting with `true` then
// leaves the undo stack as it was, so the new block costs no second snapshot.
TEST_F(Reglas, AceptarBloqueNuevoNoGuardaOtraInstantanea) {
    Bloque b = nuevo_bloque(IndiceTipo::Comentario);
    const IdBloque id = b.id;
    // Position 0 of the body of `main`, outside any nested block.
    insertar_bloque(app(), Ubicacion{"main", std::nullopt, 0, Rama::Cuerpo}, b, true);
    ASSERT_TRUE(app().edicion_bloque);
    const auto pila = app().pila_deshacer.size();
    Bloque copia = app().edicion_bloque->bloque;
    copia.como<bloque::Comentario>()->text = "hola";
    aceptar_bloque(app(), copia, true);
    EXPECT_EQ(app().pila_deshacer.size(), pila);
    EXPECT_EQ(bloque(id.c_str())->como<bloque::Comentario>()->text, "hola");
}

// Only the block's own fields come from the dialog's copy. Its child lists are the ones in the
// program at accept time, so the comment added after the copy was taken survives next to `c1`.
TEST_F(Reglas, AceptarConservaLasListasHijasDeAhora) {
    // The editor opened on the if; meanwhile another change adds to its "yes" list.
    Bloque copia = clonar_bloque(*bloque("si1"));
    Bloque* si = buscar_bloque_mut(p().functions[0].body, "si1");
    si->como<bloque::Si>()->yes.push_back(blq("nuevo1", bloque::Comentario{"del agente"}));
    copia.como<bloque::Si>()->cond = "a > 5";
    aceptar_bloque(app(), copia, false);
    const auto* r = bloque("si1")->como<bloque::Si>();
    EXPECT_EQ(r->cond, "a > 5");
    ASSERT_EQ(r->yes.size(), 2u);
    EXPECT_EQ(r->yes[0].id, "c1");
    EXPECT_EQ(r->yes[1].id, "nuevo1");
}

// An id that no longer exists leaves the program as it was, but the snapshot is still pushed.
TEST_F(Reglas, AceptarUnBloqueDesaparecidoNoCambiaElPrograma) {
    const Programa antes = p();
    aceptar_bloque(app(), blq("zz", bloque::Comentario{"x"}), false);
    EXPECT_EQ(p(), antes);
    EXPECT_EQ(app().pila_deshacer.size(), 1u);  // the snapshot came first, as for any existing block
}

// Cancelling a block that was just inserted takes it out, brings the program back to its state
// before the insert and clears the selection. Redo brings back the program with the block in it.
TEST_F(Reglas, CancelarUnBloqueNuevoLoQuitaYRehacerLoDevuelve) {
    const Programa antes = p();
    Bloque b = nuevo_bloque(IndiceTipo::Salida);
    const IdBloque id = b.id;
    insertar_bloque(app(), Ubicacion{"main", std::nullopt, 1, Rama::Cuerpo}, b, true);
    const Programa con_bloque = p();
    cancelar_bloque(app(), app().edicion_bloque->bloque, true);
    EXPECT_EQ(p(), antes);
    EXPECT_FALSE(app().bloque_seleccionado);
    rehacer(app());
    EXPECT_EQ(p(), con_bloque);
    EXPECT_NE(bloque(id.c_str()), nullptr);
}

// After another change, cancel removes only the new block rather than undoing back to before the
// insert. It records this as a fresh undo step (+1) and empties the redo stack, so one undo
// returns to the state with both changes.
TEST_F(Reglas, CancelarTrasOtroCambioQuitaSoloElBloqueNuevo) {
    Bloque b = nuevo_bloque(IndiceTipo::Salida);
    const IdBloque id = b.id;
    insertar_bloque(app(), Ubicacion{"main", std::nullopt, 0, Rama::Cuerpo}, b, true);
    // Another change through the edit rule while the editor is open.
    duplicar_bloque(app(), "d1");
    const Programa con_ambos = p();
    const auto pila = app().pila_deshacer.size();
    // Six blocks: the main body plus the inserted block plus the duplicate. The cancel below
    // brings this down to five.
    ASSERT_EQ(p().functions[0].body.size(), 6u);

    cancelar_bloque(app(), app().edicion_bloque->bloque, true);
    EXPECT_EQ(bloque(id.c_str()), nullptr);
    EXPECT_EQ(p().functions[0].body.size(), 5u);  // the duplicate stays
    // The block at index 1 is still the declaration of `n, a`.
    EXPECT_EQ(p().functions[0].body[1].como<bloque::Declarar>()->names, "n, a");
    EXPECT_EQ(app().pila_deshacer.size(), pila + 1);
    EXPECT_TRUE(app().pila_rehacer.empty());
    EXPECT_FALSE(app().bloque_seleccionado);
    deshacer(app());
    EXPECT_EQ(p(), con_ambos);
}

// Cancelling an existing block neither touches the program nor pushes a snapshot.
TEST_F(Reglas, CancelarUnBloqueExistenteNoCambiaNada) {
    const Programa antes = p();
    cancelar_bloque(app(), *bloque("a1"), false);
    EXPECT_EQ(p(), antes);
    EXPECT_TRUE(app().pila_deshacer.empty());
}

// `funcion_del_bloque` returns the function holding the block. For an unknown block it returns the
// function with the given id, and if that id is unknown too, it returns `main`. The callable
// functions leave out `main` and keep program order.
TEST_F(Reglas, FuncionDelBloqueYLlamables) {
    EXPECT_EQ(funcion_del_bloque(p(), "c3", "main").id, "fsuma");
    EXPECT_EQ(funcion_del_bloque(p(), "zz", "fresta").id, "fresta");
    EXPECT_EQ(funcion_del_bloque(p(), "zz", "nadie").id, "main");
    std::vector<std::string> llamables;
    for (const Funcion& f : funciones_llamables(p())) llamables.push_back(f.name);
    EXPECT_EQ(llamables, (std::vector<std::string>{"suma", "resta"}));
}

// ---- Function editor ----

TEST_F(Reglas, ErroresDelEditorDeFunciones) {
    // The Greek name lets the duplicate check be seen comparing case beyond ASCII: `ΟΔΟΣ` clashes
    // with this `οδος`.
    p().functions.push_back(prueba::fn("fgr", "οδος", {}));
    struct Caso {
        const char* id;
        const char* nombre;
        std::vector<Param> params;
        TipoRetorno retorno;
        const char* variable;
        std::optional<std::string_view> error;
    };
    // An empty name, or one starting with a digit, is rejected. Names clash regardless of case,
    // but a function may keep its own name under any case, as matched by id. A bad parameter name
    // is an error, while repeated parameter names are not. A return type other than None needs a
    // return variable. The last row shows the name check runs before the parameter and return
    // checks.
    const Caso casos[] = {
        {"fsuma", "", {}, TipoRetorno::None, "", textos::ERROR_NOMBRE_FUNCION},
        {"fsuma", "2x", {}, TipoRetorno::None, "", textos::ERROR_NOMBRE_FUNCION},
        {"fsuma", "MAIN", {}, TipoRetorno::None, "", textos::ERROR_FUNCION_REPETIDA},
        {"nueva", "ΟΔΟΣ", {}, TipoRetorno::None, "", textos::ERROR_FUNCION_REPETIDA},
        {"nueva", "Resta", {}, TipoRetorno::None, "", textos::ERROR_FUNCION_REPETIDA},
        {"fsuma", "suma", {}, TipoRetorno::None, "", std::nullopt},  // its own name
        {"fsuma", "SUMA", {}, TipoRetorno::None, "", std::nullopt},
        {"main", "Main", {}, TipoRetorno::None, "", std::nullopt},
        {"fsuma", "suma", {Param{"2x"}}, TipoRetorno::None, "", textos::ERROR_PARAMETRO},
        {"fsuma", "suma", {Param{"p"}, Param{"p"}}, TipoRetorno::None, "", std::nullopt},
        {"fsuma", "suma", {}, TipoRetorno::Real, "", textos::ERROR_VARIABLE_RETORNO},
        {"fsuma", "suma", {}, TipoRetorno::Real, "r", std::nullopt},
        {"fsuma", "suma", {}, TipoRetorno::None, "", std::nullopt},
        {"fsuma", "", {Param{"2x"}}, TipoRetorno::Real, "", textos::ERROR_NOMBRE_FUNCION},  // first check wins
    };
    for (const Caso& c : casos) {
        Funcion f = prueba::fn(c.id, c.nombre, {}, c.params);
        f.returnType = c.retorno;
        f.returnVar = c.variable;
        // `error_funcion` yields no value when the function is acceptable, and otherwise one of
        // the `textos` error constants.
        const auto e = error_funcion(f, p().functions);
        if (c.error) {
            ASSERT_TRUE(e) << c.nombre;
            EXPECT_EQ(*e, *c.error) << c.nombre;
        } else {
            EXPECT_FALSE(e) << c.nombre << ": " << e.value_or("");
        }
    }
}

// A new parameter is named `p` followed by the list size plus one, typed Integer with its third
// field false. After erasing `p1` the size is 1, so the next one is again `p2`, and the list holds
// two `p2`.
TEST_F(Reglas, AgregarParametroTrasQuitarRepiteElNombre) {
    std::vector<Param> ps;
    agregar_parametro(ps);
    agregar_parametro(ps);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0], (Param{"p1", TipoDato::Integer, false}));
    ps.erase(ps.begin());
    agregar_parametro(ps);
    EXPECT_EQ(ps[0].name, "p2");
    EXPECT_EQ(ps[1].name, "p2");
}

// The rename reaches every call `c1` to `c3`, while the call `c4` to `resta` is untouched. The
// parameters come from the copy (two plus `z` makes three). The body keeps the program's current
// three blocks, including `extra`, instead of the emptied copy. The accept also pushes one
// snapshot, stops the run, bumps the revision, marks the program dirty and shows the edited
// function by id.
TEST_F(Reglas, RenombrarCambiaTodasLasLlamadasYConservaElCuerpoActual) {
    simular_ejecucion();
    Funcion copia = clonar_funcion(p().functions[1]);
    copia.name = "Suma";
    copia.params.push_back(Param{"z", TipoDato::Real, true});
    copia.body.clear();  // the dialog's body copy is not written back
    // Meanwhile a block reaches the function's body.
    p().functions[1].body.push_back(blq("extra", bloque::Comentario{"nuevo"}));
    const auto rev = app().revision;
    aceptar_funcion(app(), copia);

    const Funcion& f = p().functions[1];
    EXPECT_EQ(f.name, "Suma");
    EXPECT_EQ(f.params.size(), 3u);
    ASSERT_EQ(f.body.size(), 3u);
    EXPECT_EQ(f.body[2].id, "extra");
    for (const char* id : {"c1", "c2", "c3"}) EXPECT_EQ(bloque(id)->como<bloque::Llamar>()->name, "Suma") << id;
    EXPECT_EQ(bloque("c4")->como<bloque::Llamar>()->name, "resta");
    EXPECT_EQ(app().pila_deshacer.size(), 1u);
    EXPECT_FALSE(app().corriendo);
    EXPECT_EQ(app().revision, rev + 1);
    EXPECT_TRUE(app().sucio);
    EXPECT_EQ(app().funcion_visible, "fsuma");
}

// Even an unchanged accept pushes a snapshot and marks the program dirty. An unknown id is
// appended at the end and becomes the visible function, and a function deleted while its editor
// was open is appended again in the same way.
TEST_F(Reglas, AceptarSinCambiosGuardaInstantaneaYUnaFuncionNuevaSeAgrega) {
    aceptar_funcion(app(), clonar_funcion(p().functions[2]));
    EXPECT_EQ(app().pila_deshacer.size(), 1u);
    EXPECT_TRUE(app().sucio);

    Funcion nueva = prueba::fn("fnueva", "doble", {blq("b9", bloque::Comentario{"x"})});
    aceptar_funcion(app(), nueva);
    ASSERT_EQ(p().functions.size(), 4u);
    EXPECT_EQ(p().functions.back(), nueva);
    EXPECT_EQ(app().funcion_visible, "fnueva");

    // Deleted while its editor was open: appended again.
    Funcion resta = clonar_funcion(p().functions[2]);
    p().functions.erase(p().functions.begin() + 2);
    aceptar_funcion(app(), resta);
    EXPECT_EQ(p().functions.back().id, "fresta");
}

// ---- Breakpoint dialog ----

TEST(Condicion, MensajeYHabilitacion) {
    // Empty, blank and parseable conditions give no message. `"i ="` gives a non-empty one.
    EXPECT_FALSE(mensaje_condicion(""));
    EXPECT_FALSE(mensaje_condicion("   "));
    EXPECT_FALSE(mensaje_condicion("  i = 5 "));
    const auto m = mensaje_condicion("i =");
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->empty());
    // `punto_aceptable` refuses only when its first argument is true and a message is present.
    EXPECT_FALSE(punto_aceptable(true, m));
    EXPECT_TRUE(punto_aceptable(false, m));
    EXPECT_TRUE(punto_aceptable(true, std::nullopt));
}

// The condition is stored trimmed, and a blank one is stored as empty. Either `pausar` false or
// `quitar` true turns the breakpoint off and clears the condition. Each call bumps the revision
// and marks the program dirty, but pushes no snapshot, schedules no backup and leaves the run
// going. An unknown block returns false.
TEST_F(Reglas, AplicarPuntoCuentaComoCambioSinInstantanea) {
    simular_ejecucion();
    const auto rev = app().revision;
    struct Caso {
        const char* bloque;
        bool pausar;
        const char* condicion;
        bool quitar;
        bool punto;
        const char* guardada;
    };
    const Caso casos[] = {
        {"d1", true, "  i = 5 ", false, true, "i = 5"},
        {"d1", true, "   ", false, true, ""},
        {"a1", false, "n > 1", false, false, ""},  // switched off: as "Quitar"
        {"o1", true, "x > 0", true, false, ""},    // "Quitar"
    };
    // Counts the successful calls, so the revision can be checked as one bump per call.
    std::uint64_t n = 0;
    for (const Caso& c : casos) {
        EXPECT_TRUE(aplicar_punto(app(), DialogoPunto{c.bloque, c.pausar, c.condicion}, c.quitar));
        ++n;
        const Bloque* b = bloque(c.bloque);
        EXPECT_EQ(b->breakpoint, c.punto) << c.bloque;
        EXPECT_EQ(b->breakpointCondition, c.guardada) << c.bloque;
    }
    EXPECT_EQ(app().revision, rev + n);
    EXPECT_TRUE(app().sucio);
    EXPECT_TRUE(app().pila_deshacer.empty());
    EXPECT_FALSE(app().respaldo_pendiente);
    EXPECT_TRUE(app().corriendo);  // a run goes on
    EXPECT_FALSE(aplicar_punto(app(), DialogoPunto{"zz", true, ""}, false));
}

// `aplicar_punto` pushes no snapshot, so the top of the stack is still the one taken before the
// duplicate. Undo therefore also removes the breakpoint set afterwards.
TEST_F(Reglas, DeshacerTrasUnPuntoVuelveAAntesDelCambioAnterior) {
    duplicar_bloque(app(), "d1");
    const Programa antes = app().pila_deshacer.back();
    aplicar_punto(app(), DialogoPunto{"d1", true, ""}, false);
    deshacer(app());
    EXPECT_EQ(p(), antes);
    EXPECT_FALSE(bloque("d1")->breakpoint);
}

// ---- Texts ----

TEST(Textos, AyudaSinGlifosDeOtraPlataformaYEnlacesDelSitio) {
    // Eight help sections, whose titles must appear in this order.
    ASSERT_EQ(textos::SECCIONES_AYUDA.size(), 8u);
    const char* titulos[] = {"Qué es Tolvani", "Crear un diagrama", "Ejecutar paso a paso", "Datos de entrada",
                             "Modo depuración", "Agente de IA", "Archivos", "Privacidad"};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(textos::SECCIONES_AYUDA[i].titulo, titulos[i]);
    // The key is described as this platform keeps it.
    EXPECT_EQ(textos::SECCIONES_AYUDA[7].texto.find("Windows"), std::string_view::npos);
    EXPECT_NE(textos::SECCIONES_AYUDA[7].texto.find("cifrada con el llavero de su sesión"), std::string_view::npos);
    for (const auto& e : ENLACES_SITIO) {
        EXPECT_EQ(e.direccion.substr(0, 8), "https://");
        EXPECT_TRUE(es_enlace_del_sitio(e.direccion));
    }
    EXPECT_FALSE(es_enlace_del_sitio("https://tolvani.example/otra"));
}

}  // namespace
}  // namespace tolvani
