// The run overlays without a window: the cut by characters, the fading of
// results, the declared values, the current block's text by kind, the
// innermost call of a recursive function, validation once per revision, and
// the painter drawing what the overlays hand it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/aplicacion.hpp"
#include "ejecucion/sesion.hpp"
#include "lienzo/interaccion.hpp"
#include "lienzo/pintor_grabador.hpp"
#include "lienzo/superposiciones.hpp"
#include "lienzo/vista.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {

using prueba::Llamada;
using prueba::Op;
using prueba::PintorGrabador;

// Builds a block from just an id and a kind; its other two fields are left at false and an empty
// string.
Bloque blq(std::string id, TipoBloque t) { return Bloque{std::move(id), false, "", std::move(t)}; }

// A nullopt value is a variable that was never assigned. The overlays show it as "—" once the
// frame has the name, as the declared-value tests expect.
VariableVista var(std::string nombre, std::optional<std::string> valor) {
    VariableVista v;
    v.nombre = std::move(nombre);
    v.valor = std::move(valor);
    return v;
}

// Stores the element count in brackets as the plain value, for example three elements give "[3]".
// It keeps the elements themselves apart and sets es_arreglo so the overlays print them one by
// one.
VariableVista arreglo(std::string nombre, std::vector<std::optional<std::string>> elementos) {
    VariableVista v;
    v.nombre = std::move(nombre);
    v.valor = "[" + std::to_string(elementos.size()) + "]";
    v.elementos = TextosElementos(std::move(elementos));
    v.es_arreglo = true;
    return v;
}

// The function has no parameters; the recursion test pushes its parameter afterwards.
Funcion funcion(std::string id, std::string nombre, std::vector<Bloque> cuerpo) {
    Funcion f;
    f.id = std::move(id);
    f.name = std::move(nombre);
    f.body = std::move(cuerpo);
    return f;
}

// The title is fixed, since the overlays under test never read it.
Programa programa(std::vector<Funcion> fs) {
    Programa p;
    p.title = "Prueba";
    p.functions = std::move(fs);
    return p;
}

// A paused run made by hand: the call stack, the position and the step count.
void pausa(Sesion& s, std::vector<AmbitoVista> pila, std::string bloque, std::uint64_t pasos = 1) {
    s.pila_actual = PilaVista(std::move(pila));
    s.posicion = PosicionSesion{std::move(bloque), ""};
    // The default of 1 step matters only where results carry a step, because freshness is measured
    // against this count.
    s.pasos = pasos;
}

// Steps a real run until it stands at `bloque` with `llamadas` frames of
// `funcion` on the stack (1 by default).
bool hasta(Sesion& s, const std::string& bloque, const std::string& funcion = "", std::size_t llamadas = 1) {
    // Gives up after 500 steps, or as soon as the run is no longer paused (it ended, waits for
    // input or stopped with an error). So a wrong target fails the assertion instead of looping.
    for (int i = 0; i < 500; ++i) {
        if (s.estado != EstadoSesion::EnPausa) return false;
        if (s.posicion && s.posicion->bloque == bloque) {
            std::size_t n = 0;
            // Counts the frames of the named function. In the recursion test "asig" is first
            // reached with one frame of cuenta, so this count is what lets the loop skip to the
            // third call.
            for (const AmbitoVista& a : s.pila_actual) n += a.funcion == funcion ? 1 : 0;
            // With no function named, the first pause at the block is enough and the frame count
            // is ignored.
            if (funcion.empty() || n == llamadas) return true;
        }
        avanzar_sesion(s);
    }
    return false;
}

// A missing entry yields "(ninguno)" instead of throwing, so a failed EXPECT_EQ prints a readable
// string.
std::string valor(const SuperposicionDepuracion& sd, const std::string& id) {
    auto it = sd.valores.find(id);
    return it == sd.valores.end() ? "(ninguno)" : it->second.texto;
}

// actual holds the current block's id in first and its text in second; the tests below read both.
std::string actual(const SuperposicionDepuracion& sd) { return sd.actual ? sd.actual->second : "(ninguno)"; }

// The limit counts scalars, and the ellipsis is one of them. For example, "holas" cut at 4 keeps 3
// letters plus "…". Each "ñ" is 2 bytes, so 41 of them plus "…" is 82 bytes plus the ellipsis.
TEST(AcortarTexto, CuentaCaracteresNoBytes) {
    const std::string a60(60, 'a');
    std::string n60;
    for (int i = 0; i < 60; ++i) n60 += "ñ";
    struct Caso {
        std::string texto;
        std::size_t n;
        std::string esperado;
    } casos[] = {
        {"", 5, ""},
        {"hola", 4, "hola"},
        {"holas", 4, "hol…"},
        {"¿qué?", 5, "¿qué?"},
        {"¿qué tal?", 5, "¿qué…"},
        {a60, 60, a60},
        {a60 + "b", 60, a60.substr(0, 59) + "…"},
        {n60, 42, n60.substr(0, 41 * 2) + "…"},
    };
    for (const Caso& c : casos) {
        const std::string r = acortar_caracteres(c.texto, c.n);
        EXPECT_EQ(r, c.esperado) << c.texto << " / " << c.n;
        // The cut must never split a multibyte character, whatever the limit.
        EXPECT_TRUE(es_utf8_valido(r));
        EXPECT_LE(contar_escalares(r), c.n);
    }
}

// These rows show that a result from the current step or the step before has freshness 1.0. Each
// older step takes 0.025 off: an age of 2 gives 0.95, 10 gives 0.75 and 25 gives 0.375. From an
// age of 26 the value stays at 0.35. A step later than the count, as with 7 against 5 or
// UINT64_MAX against 0, gives 1.0 rather than wrapping to a huge age.
TEST(Frescura, SeDesvaneceConLosPasosSinDarLaVuelta) {
    struct Caso {
        std::uint64_t pasos, paso;
        float esperada;
    } casos[] = {
        {100, 100, 1.0f}, {100, 99, 1.0f}, {100, 98, 0.95f}, {100, 90, 0.75f}, {100, 74, 0.35f},
        {100, 75, 0.375f}, {1000, 0, 0.35f}, {5, 7, 1.0f},  {0, UINT64_MAX, 1.0f},
    };
    for (const Caso& c : casos) EXPECT_FLOAT_EQ(frescura(c.pasos, c.paso), c.esperada) << c.pasos << " " << c.paso;
}

// Results are listed for every block id in the session. That includes "b" in another function and
// "c" and "d", which belong to no function at all.
TEST(Superposicion, ResultadosDeTodasLasFuncionesConSuFrescuraYCorte) {
    const Programa p = programa({funcion("m", "Main", {blq("a", bloque::Asignar{"x", "1"})}),
                                 funcion("f", "otra", {blq("b", bloque::Salida{"2", true})})});
    Sesion s;
    s.pasos = 40;
    s.resultados["a"] = {40, "1"};
    s.resultados["b"] = {30, std::string(60, 'z')};
    s.resultados["c"] = {14, "é"};
    s.resultados["d"] = {41, "después"};
    s.ramas["si"] = true;
    // No frame of the visible function: results only.
    pausa(s, {AmbitoVista{"otra", {var("x", "1")}, 1}}, "a", 40);
    // The stack holds only a frame of "otra", so the visible function "m" has no frame. No
    // declared values or current text can be built, even though the position is at "a".
    const SuperposicionDepuracion sd = superposicion_depuracion(p, "m", s);
    // The branch map is not copied: the overlay points at the session's own map.
    EXPECT_EQ(sd.ramas, &s.ramas);
    EXPECT_FALSE(sd.actual);
    ASSERT_EQ(sd.valores.size(), 4u);
    EXPECT_EQ(sd.valores.at("a").texto, "⇒ 1");
    EXPECT_FLOAT_EQ(sd.valores.at("a").frescura, 1.0f);
    const std::string largo = sd.valores.at("b").texto;
    // The prefix "⇒ " is 2 scalars, so the value keeps 39 'z' plus "…", 42 in all.
    EXPECT_EQ(contar_escalares(largo), 42u);
    EXPECT_EQ(largo, "⇒ " + std::string(39, 'z') + "…");
    // Step 30 against a count of 40 is an age of 10, hence 0.75. "c" at age 26 sits at the 0.35
    // floor, and "d" at step 41 lies ahead of the count, so it is 1.0.
    EXPECT_FLOAT_EQ(sd.valores.at("b").frescura, 0.75f);
    EXPECT_FLOAT_EQ(sd.valores.at("c").frescura, 0.35f);
    EXPECT_FLOAT_EQ(sd.valores.at("d").frescura, 1.0f);
}

TEST(Superposicion, ValoresDeclaradosDeLaFuncionVisible) {
    const Programa p = programa({
        funcion("m", "Main",
                {blq("ab", bloque::Declarar{"a, b", TipoDato::Integer, false, ""}),
                 blq("si", bloque::Si{"a > 0",
                                      {blq("v", bloque::Declarar{"v", TipoDato::Integer, true, "3"})},
                                      {blq("t", bloque::Declarar{" Total ,", TipoDato::Integer, false, ""})}}),
                 blq("q", bloque::Declarar{"q", TipoDato::Integer, false, ""}),
                 blq("largo", bloque::Declarar{"nombre_muy_largo_uno, nombre_muy_largo_dos, nombre_muy_largo_tres",
                                               TipoDato::Integer, false, ""})}),
        funcion("f", "otra", {blq("fuera", bloque::Declarar{"a", TipoDato::Integer, false, ""})}),
    });
    Sesion s;
    s.resultados["q"] = {1, "resultado"};
    s.resultados["fuera"] = {1, "queda"};

    // Before the declarations ran.
    pausa(s, {AmbitoVista{"Main", {}, 1}}, "ab");
    SuperposicionDepuracion sd = superposicion_depuracion(p, "m", s);
    // Before the frame has the names, each declared name shows "aún no", joined by " · ".
    EXPECT_EQ(valor(sd, "ab"), "a: aún no · b: aún no");
    // The else branch is nested, yet its declaration is still found. The list " Total ," is
    // trimmed and its empty trailing piece is dropped.
    EXPECT_EQ(valor(sd, "t"), "Total: aún no");
    // Another function's declare block is not the visible function's.
    EXPECT_EQ(valor(sd, "fuera"), "⇒ queda");

    // After: a holds 3, b was never assigned, only v's second element is set,
    // the frame keeps the name in another case.
    pausa(s,
          {AmbitoVista{"Main",
                       {var("a", "3"), var("b", std::nullopt), arreglo("v", {std::nullopt, "5", std::nullopt}),
                        var("TOTAL", "7"), var("q", "\"hola\"")},
                       1}},
          "q");
    sd = superposicion_depuracion(p, "m", s);
    // b is in the frame but unset, so it shows "—" instead of "aún no".
    EXPECT_EQ(valor(sd, "ab"), "a=3 · b=—");
    // Array elements are printed in order, with "—" for each unset element.
    EXPECT_EQ(valor(sd, "v"), "v=[—, 5, —]");
    // The block declares "Total" while the frame holds "TOTAL". The match ignores case, and the
    // text keeps the declared spelling.
    EXPECT_EQ(valor(sd, "t"), "Total=7");
    // The declared text replaces the block's result, fully fresh.
    EXPECT_EQ(valor(sd, "q"), "q=\"hola\"");
    // The block "q" had a result "resultado" at step 1, but the declared text wins and is shown at
    // full freshness.
    EXPECT_FLOAT_EQ(sd.valores.at("q").frescura, 1.0f);
    const std::string largo = valor(sd, "largo");
    // The joined text is cut at 60 scalars, ellipsis included.
    EXPECT_EQ(contar_escalares(largo), 60u);
    EXPECT_EQ(largo, "nombre_muy_largo_uno: aún no · nombre_muy_largo_dos: aún no…");
    // No current-block text for a plain declare.
    EXPECT_FALSE(sd.actual);
}

// A million elements must not be turned into text: the result stays under 300 bytes while still
// starting with the elements in order.
TEST(Superposicion, UnArregloEnormeNoSeRecorreEntero) {
    std::vector<std::optional<std::string>> elementos(1000000, std::string("12345"));
    const TablaValores t = tabla_de_valores({arreglo("v", std::move(elementos))});
    const std::vector<std::string> r = texto_valores({"v"}, t);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_LT(r[0].size(), 300u);
    std::string entero = "v=[";
    while (entero.size() < 100) entero += "12345, ";
    // Cutting both texts to 60 scalars shows the kept prefix is exactly "v=[" followed by "12345,
    // " repeats.
    EXPECT_EQ(acortar_caracteres(r[0], 60), entero.substr(0, 59) + "…");
}

// The expected texts show the pattern "source   →   source with values". Names not in the table
// stay as written, text inside string literals is never replaced, and an expression with no known
// name is shown once, without the arrow.
TEST(Superposicion, TextoDelBloqueActualPorTipo) {
    const TablaValores t = tabla_de_valores({var("x", "3"), var("n", "10"), var("i", "1"), var("s", "\"a, b\""),
                                             arreglo("v", {"4", "5"})});
    const std::string largo(80, 'k');  // a name not in the table
    struct Caso {
        TipoBloque tipo;
        std::optional<std::string> esperado;
    } casos[] = {
        {bloque::Asignar{"y", "x + 1"}, "x + 1   →   3 + 1"},
        {bloque::Asignar{"y", "42"}, "42"},
        {bloque::Asignar{"y", "\"x\" + x"}, "\"x\" + x   →   \"x\" + 3"},
        {bloque::Para{"i", "1", "n", "1", {}}, "i <= n   →   1 <= 10"},
        {bloque::Si{"v[1] > x", {}, {}}, "v[1] > x   →   5 > 3"},
        {bloque::Mientras{"i < n", {}}, "i < n   →   1 < 10"},
        {bloque::HacerMientras{"verdadero", {}}, "verdadero"},
        {bloque::Salida{"x", true}, "x   →   3"},
        {bloque::Declarar{"w", TipoDato::Integer, true, "n"}, "n   →   10"},
        {bloque::Declarar{"w", TipoDato::Integer, false, ""}, std::nullopt},
        {bloque::Entrada{"x", "¿x?", true}, std::nullopt},
        {bloque::Comentario{"x"}, std::nullopt},
        {bloque::Llamar{"f", "x,n , s"}, "x, n, s   →   3, 10, \"a, b\""},
        {bloque::Llamar{"f", ""}, std::nullopt},
        {bloque::Asignar{"y", largo}, largo.substr(0, 69) + "…"},
        {bloque::Asignar{"y", largo + " + x"}, largo.substr(0, 49) + "…   →   " + largo.substr(0, 49) + "…"},
    };
    for (const Caso& c : casos) {
        const Bloque b = blq("b", c.tipo);
        EXPECT_EQ(texto_actual(b, t), c.esperado) << etiqueta_tipo_bloque(b.indice());
    }
}

TEST(Superposicion, EnUnaEjecucionReal) {
    const Programa p = programa({funcion(
        "m", "Main",
        {blq("ab", bloque::Declarar{"a, b", TipoDato::Integer, false, ""}),
         blq("xn", bloque::Declarar{"x, n, i", TipoDato::Integer, false, ""}),
         blq("a3", bloque::Asignar{"a", "3"}), blq("x3", bloque::Asignar{"x", "3"}),
         blq("n10", bloque::Asignar{"n", "10"}), blq("mas", bloque::Asignar{"x", "x + 1"}),
         blq("cte", bloque::Asignar{"x", "42"}),
         blq("para", bloque::Para{"i", "1", "n", "1", {blq("dentro", bloque::Salida{"i", true})}})})});
    // The session runs its own clone, so p stays unchanged as the program the overlays read.
    Sesion s = iniciar_sesion(clonar_programa(p), 1);
    ASSERT_TRUE(hasta(s, "ab"));
    SuperposicionDepuracion sd = superposicion_depuracion(p, "m", s);
    EXPECT_EQ(valor(sd, "ab"), "a: aún no · b: aún no");
    // "ab" is a declaration without an initial value, so it has no current text.
    EXPECT_FALSE(sd.actual);

    ASSERT_TRUE(hasta(s, "x3"));
    sd = superposicion_depuracion(p, "m", s);
    // By the time "x3" is reached, "a3" has run and b has never been assigned, so the two names
    // show "3" and "—".
    EXPECT_EQ(valor(sd, "ab"), "a=3 · b=—");
    EXPECT_EQ(valor(sd, "a3"), "⇒ 3");

    ASSERT_TRUE(hasta(s, "mas"));
    EXPECT_EQ(actual(superposicion_depuracion(p, "m", s)), "x + 1   →   3 + 1");
    ASSERT_TRUE(hasta(s, "cte"));
    sd = superposicion_depuracion(p, "m", s);
    EXPECT_EQ(actual(sd), "42");
    EXPECT_EQ(sd.actual->first, "cte");
    // The first pause at the for block: i already holds 1.
    ASSERT_TRUE(hasta(s, "dentro"));
    // After one pass through the body the run is back at the loop head, and the test now reads i
    // as 2.
    ASSERT_TRUE(hasta(s, "para"));
    EXPECT_EQ(actual(superposicion_depuracion(p, "m", s)), "i <= n   →   2 <= 10");
}

TEST(Superposicion, EnUnaRecursionLosTextosSonDeLaLlamadaMasInterna) {
    Funcion cuenta = funcion(
        "c", "cuenta",
        {blq("dm", bloque::Declarar{"m", TipoDato::Integer, false, ""}), blq("asig", bloque::Asignar{"m", "n * 2"}),
         blq("si", bloque::Si{"n > 0", {blq("llama", bloque::Llamar{"cuenta", "n - 1"})}, {}})});
    // The parameter n is what lets each call's frame hold a different value.
    cuenta.params.push_back(Param{"n", TipoDato::Integer, false});
    const Programa p = programa({funcion("m", "Main", {blq("inicio", bloque::Llamar{"cuenta", "5"})}), cuenta});
    Sesion s = iniciar_sesion(clonar_programa(p), 1);
    // The third frame of cuenta is the call with n = 3 (after 5 and 4).
    ASSERT_TRUE(hasta(s, "asig", "cuenta", 3));
    const SuperposicionDepuracion sd = superposicion_depuracion(p, "c", s);
    // Outer calls hold m = 10 and m = 8; the third has not assigned it yet.
    EXPECT_EQ(valor(sd, "dm"), "m=—");
    EXPECT_EQ(actual(sd), "n * 2   →   3 * 2");
    // The function's name must match byte for byte: another case is another function.
    Programa q = clonar_programa(p);
    q.functions[1].name = "Cuenta";
    const SuperposicionDepuracion otra = superposicion_depuracion(q, "c", s);
    EXPECT_FALSE(otra.actual);
}

// The program holds one block, "malo", whose assignment target "x +" gives a validation finding.
// The tests rely on that finding.
class Datos : public ::testing::Test {
protected:
    void SetUp() override {
        app_.programa_actual = programa({funcion(
            "m", "Main",
            {blq("d", bloque::Declarar{"x", TipoDato::Integer, false, ""}), blq("a", bloque::Asignar{"x", "1"}),
             blq("malo", bloque::Asignar{"x +", "1"}), blq("s", bloque::Salida{"x", true})})});
        app_.funcion_visible = "m";
    }
    // Every call goes through the counting validator, so the tests can tell a real validation from
    // a cached one.
    DatosSuperposicion datos() { return datos_superposicion(app_, validador_); }

    Aplicacion app_;
    int validaciones_ = 0;
    // The validator counts each call and then defers to the real validation. validaciones_ is
    // declared first, so it exists before this lambda is built.
    Validador validador_ = [this](const Programa& p) {
        ++validaciones_;
        return validar_programa(p);
    };
};

TEST_F(Datos, ValidacionUnaVezPorRevisionYHallazgosConOSinEjecucion) {
    DatosSuperposicion d = datos();
    ASSERT_NE(d.errores, nullptr);
    // The findings are not copied: the pointer points into the application's validation cache.
    EXPECT_EQ(d.errores, &app_.cache_validacion.errores);
    EXPECT_EQ(d.errores->count("malo"), 1u);
    // Without a session there are no counts and no run overlay. The findings are still there.
    EXPECT_EQ(d.conteos, nullptr);
    EXPECT_FALSE(d.superposicion);
    for (int i = 0; i < 5; ++i) (void)datos();
    EXPECT_EQ(validaciones_, 1);
    // A new revision is what makes the next call validate once more; repeated calls on the same
    // revision reuse the cache.
    ++app_.revision;
    (void)datos();
    (void)datos();
    EXPECT_EQ(validaciones_, 2);
    app_.sesion.emplace();
    pausa(*app_.sesion, {AmbitoVista{"Main", {}, 1}}, "a");
    d = datos();
    // Starting a run neither revalidates nor drops the findings.
    EXPECT_EQ(validaciones_, 2);
    EXPECT_EQ(d.errores->count("malo"), 1u);
}

TEST_F(Datos, ConteosSoloConEjecucionYConteoPorBloqueValoresSoloConDepurar) {
    app_.sesion.emplace();
    app_.sesion->conteo["a"] = 3;
    app_.sesion->resultados["a"] = {1, "1"};
    pausa(*app_.sesion, {AmbitoVista{"Main", {var("x", "1")}, 1}}, "s");
    app_.conteo_por_bloque = true;
    app_.ajustes.depurar = true;
    DatosSuperposicion d = datos();
    // Counts are handed over only when a session exists and conteo_por_bloque is set. They point
    // at the session's own map.
    EXPECT_EQ(d.conteos, &app_.sesion->conteo);
    ASSERT_TRUE(d.superposicion);
    EXPECT_EQ(valor(*d.superposicion, "d"), "x=1");
    // The current block "s" outputs x, whose value in the frame is 1.
    EXPECT_EQ(actual(*d.superposicion), "x   →   1");

    app_.conteo_por_bloque = false;
    EXPECT_EQ(datos().conteos, nullptr);
    app_.conteo_por_bloque = true;
    app_.ajustes.depurar = false;
    d = datos();
    // With depurar off the value overlay disappears, but the counts stay on.
    EXPECT_FALSE(d.superposicion);
    EXPECT_NE(d.conteos, nullptr);
}

// The value texts are made again only when the run moves on, the program
// changes or another function shows: the frames between read the ones kept
// (a long name or value would otherwise be copied and looked up every frame).
TEST_F(Datos, ValoresSeHacenDeNuevoSoloCuandoAlgoCambia) {
    app_.sesion.emplace();
    Sesion& s = *app_.sesion;
    s.resultados["a"] = {1, "1"};
    pausa(s, {AmbitoVista{"Main", {var("x", "1")}, 1}}, "s", 4);
    app_.ajustes.depurar = true;
    // A reference to the counter, so the checks below see every later rebuild.
    const std::size_t& hechas = memoria_lienzo(app_).superposiciones_hechas;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(actual(*datos().superposicion), "x   →   1");
    // Five calls with nothing changed lead to a single build.
    EXPECT_EQ(hechas, 1u);
    struct Caso {
        const char* que;
        std::function<void()> cambio;
        std::string actual;
    };
    const Caso casos[] = {
        {"un paso", [&] { pausa(s, {AmbitoVista{"Main", {var("x", "2")}, 1}}, "s", 5); }, "x   →   2"},
        // A new snapshot at the same step (taken when a batch stops).
        {"otra pila", [&] { pausa(s, {AmbitoVista{"Main", {var("x", "3")}, 1}}, "s", 5); }, "x   →   3"},
        {"otro bloque", [&] { s.posicion = PosicionSesion{"a", ""}; }, "1"},
        {"una edición", [&] {
             // This edits the block at index 1, "a", where the previous case left the position.
             // Bumping the revision is what signals the change. x is still 3 from the stack.
             app_.programa_actual.functions[0].body[1].tipo = bloque::Asignar{"x", "x + 1"};
             ++app_.revision;
         }, "x + 1   →   3 + 1"},
        {"otra ejecución", [&] { s.semilla += 1; }, "x + 1   →   3 + 1"},
        {"otra función", [&] { app_.funcion_visible = "otra"; }, "x + 1   →   3 + 1"},
    };
    std::size_t antes = hechas;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        c.cambio();
        EXPECT_EQ(actual(*datos().superposicion), c.actual);
        EXPECT_EQ(actual(*datos().superposicion), c.actual);
        // Each change causes exactly one rebuild. The second call in the same case reads the kept
        // texts.
        EXPECT_EQ(hechas, ++antes);
    }
}

// What the painter draws from the overlays of a paused run over a laid-out
// function: the counts, the pills, the current text and mark, the findings.
TEST_F(Datos, ElPintorDibujaLoQueReciben) {
    app_.sesion.emplace();
    Sesion& s = *app_.sesion;
    // "a" ran twice, so its count is drawn as "×2".
    s.conteo = {{"d", 1}, {"a", 2}, {"s", 1}};
    s.resultados["a"] = {3, "1"};
    s.estado = EstadoSesion::EnPausa;
    pausa(s, {AmbitoVista{"Main", {var("x", "1")}, 1}}, "s", 4);
    const MedidorTexto medidor = medidor_estimado();
    // The layout uses the estimated measurer, so no font is needed to place blocks.
    const DiagramaFuncion dia = diagramar_funcion(app_.programa_actual.functions[0], medidor);

    // Builds the paint context the way the canvas does, from the overlay data and the current
    // block, and records every call the painter makes.
    const auto pintar = [&](const DatosSuperposicion& d) {
        ContextoPintura ctx;
        ctx.area = {0, 0, 2000, 2000};
        ctx.origen = {100, 100};
        ctx.conteos = d.conteos;
        // The overlay is optional in the data but a pointer in the context, with null when it is
        // absent.
        ctx.superposicion = d.superposicion ? &*d.superposicion : nullptr;
        ctx.errores = d.errores;
        const BloqueActual b = bloque_actual(app_);
        ctx.bloque_actual = b.id;
        ctx.estado_actual = b.estado;
        PintorGrabador p;
        pintar_diagrama(p, dia, ctx);
        return p;
    };
    // The finding is drawn as dashed lines in this red, so counting those calls counts the
    // findings shown.
    const auto discontinuas_rojas = [](const PintorGrabador& p) {
        int n = 0;
        for (const Llamada* l : p.de(Op::Discontinua)) n += prueba::hexp(l->color) == "#b91c1c" ? 1 : 0;
        return n;
    };

    PintorGrabador p = pintar(datos());
    EXPECT_NE(p.texto_igual("×2"), nullptr);
    EXPECT_NE(p.texto_igual("⇒ 1"), nullptr);
    EXPECT_NE(p.texto_igual("x=1"), nullptr);
    EXPECT_NE(p.texto_igual("x   →   1"), nullptr);
    EXPECT_EQ(discontinuas_rojas(p), 1);  // the finding
    bool marca = false;
    // The current-block mark is looked for as a three-point polygon in this green.
    for (const Llamada* l : p.de(Op::Poligono)) marca = marca || (l->puntos.size() == 3 && prueba::hexp(l->color) == "#16a34a");
    EXPECT_TRUE(marca);

    // Depurar off: counts and the current mark stay, no value text.
    app_.ajustes.depurar = false;
    p = pintar(datos());
    EXPECT_NE(p.texto_igual("×2"), nullptr);
    EXPECT_EQ(p.texto_igual("⇒ 1"), nullptr);
    EXPECT_EQ(p.texto_igual("x   →   1"), nullptr);

    // The finding at the current block: its state colours, no red dashes;
    // with no run the finding shows again.
    s.posicion->bloque = "malo";
    // Once the finding is on the current block, the block takes its state colours and the red
    // dashes are not drawn.
    EXPECT_EQ(discontinuas_rojas(pintar(datos())), 0);
    app_.sesion.reset();
    p = pintar(datos());
    EXPECT_EQ(discontinuas_rojas(p), 1);
    // Without a session the counts vanish along with the run.
    EXPECT_EQ(p.texto_igual("×2"), nullptr);
}

}  // namespace
}  // namespace tolvani
