/*
 * Checks the interpreter session that runs a built program one pause at a time. Each test builds a
 * program from helper constructors, starts it with iniciar_sesion, and drives it with
 * avanzar_sesion, correr, enviar_entrada or the command and event channels. It then checks the
 * session's public state: run state, step count, position, per-block visit counts, trace, console
 * lines, per-block results and branches, and the stack snapshots before and after the latest step.
 * Each session runs its interpreter on a thread of its own that is joined when the session is
 * dropped, and the memory tests put a process-wide bound around a run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "../interprete/programas.hpp"
#include "ayuda_sesion.hpp"
#include "ejecucion/sin_ventana.hpp"
#include "memoria/viva.hpp"
#include "modelo/pico_en_hijo.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {

using namespace prueba;

// Returns a pointer into `pila` to the variable called `nombre` in frame `nivel`, or nullptr when
// the frame index is past the end or no name matches exactly (case and all). The pointer is only
// valid while the vector passed in lives.
const VariableVista* variable(const std::vector<AmbitoVista>& pila, std::size_t nivel, const std::string& nombre) {
    if (nivel >= pila.size()) return nullptr;
    for (const auto& v : pila[nivel].variables)
        if (v.nombre == nombre) return &v;
    return nullptr;
}

// An empty Main still has two pauses, its start and its end, and each of them counts as a step.
TEST(Sesion, MainVacio) {
    // Creating the session already takes the first step: it pauses at Main's start pseudo-block,
    // so pasos is 1 before any advance.
    Sesion s = iniciar_sesion(programa({}), 1);
    EXPECT_EQ(s.pasos, 1u);
    EXPECT_EQ(s.estado, EstadoSesion::EnPausa);
    ASSERT_TRUE(s.posicion);
    EXPECT_EQ(s.posicion->bloque, "fMain:start");
    EXPECT_EQ(s.posicion->funcion, "fMain");
    EXPECT_EQ(s.conteo, (std::map<std::string, std::uint32_t>{{"fMain:start", 1}}));
    // The first advance moves straight to Main's end pseudo-block, since there are no blocks in
    // between.
    avanzar_sesion(s);
    EXPECT_EQ(s.posicion->bloque, "fMain:end");
    // Advancing past the end pause finishes the run and clears the position.
    avanzar_sesion(s);
    EXPECT_EQ(s.estado, EstadoSesion::Finalizado);
    EXPECT_FALSE(s.posicion);
    ASSERT_FALSE(s.consola.empty());
    const auto& nota = s.consola.back();
    EXPECT_EQ(nota.texto, "Programa finalizado · 2 pasos");
    EXPECT_EQ(nota.tipo, TipoLinea::Nota);
    // The closing note carries the final step count, 2 here, and no block id.
    EXPECT_EQ(nota.paso, 2u);
    EXPECT_FALSE(nota.bloque);
    // Final states ignore further operations.
    avanzar_sesion(s);
    // An answer sent to a finished run is not recorded.
    enviar_entrada(s, "1");
    EXPECT_EQ(s.pasos, 2u);
    EXPECT_TRUE(s.entradas.empty());
}

TEST(Sesion, DeclararAsignarEscribir) {
    // Step 1 is Main's start pause, so the three blocks are traced at steps 2, 3 and 4.
    Sesion s = iniciar_sesion(programa({declarar("x"), asignar("x", "2+3"), escribir("x")}), 1);
    correr(s);
    ASSERT_EQ(s.traza.size(), 3u);
    const std::pair<const char*, std::uint64_t> esperado[] = {
        {"Declarar Entero x", 2}, {"x ← 2+3  ⇒  5", 3}, {"Escribir x  ⇒  5", 4}};
    const TipoTraza tipos[] = {TipoTraza::Declaracion, TipoTraza::Asignacion, TipoTraza::Escritura};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.traza[i].texto(), esperado[i].first);
        EXPECT_EQ(s.traza[i].paso, esperado[i].second);
        EXPECT_EQ(s.traza[i].tipo, tipos[i]);
        // The trace names the function by its display name "Main", while the position uses the id
        // "fMain".
        EXPECT_EQ(s.traza[i].funcion(), "Main");
    }
    EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{"5"});
    // Results are keyed by block id and hold the step that produced them plus the value's text.
    const std::string asignacion = s.programa.functions[0].body[1].id;
    EXPECT_EQ(s.resultados.at(asignacion), (ResultadoBloque{3, "5"}));
    // Only decisions record a branch, so an assignment has no entry in ramas.
    EXPECT_FALSE(s.ramas.count(asignacion));
}

TEST(Sesion, CicloPara) {
    Programa p = programa({declarar("i"), para("i", "1", "3", "", {})});
    const std::string id = p.functions[0].body[1].id;
    Sesion s = iniciar_sesion(std::move(p), 1);
    correr(s);
    EXPECT_EQ(s.estado, EstadoSesion::Finalizado);
    // The loop test runs once for each of i = 1, 2 and 3 and once more for i = 4 when it exits, so
    // the block is visited 4 times.
    EXPECT_EQ(s.conteo.at(id), 4u);
    EXPECT_EQ(trazas(s), (std::vector<std::string>{"Declarar Entero i", "Para i = 1 (hasta 3)  ⇒  continúa",
                                       "Para i = 2 (hasta 3)  ⇒  continúa", "Para i = 3 (hasta 3)  ⇒  continúa",
                                       "Para i = 4 (hasta 3)  ⇒  termina"}));
    // ramas keeps the latest outcome of the test, which is the exit (false).
    EXPECT_EQ(s.ramas.at(id), false);
    EXPECT_EQ(s.resultados.at(id).texto, "termina");
    // The last pause (Main's end) shows i at 4.
    auto* i = variable(s.pila_anterior, 0, "i");
    ASSERT_TRUE(i);
    EXPECT_EQ(i->valor, "4");
}

TEST(Sesion, CiclosVariantes) {
    struct Caso {
        const char* nombre;
        std::vector<Bloque> cuerpo;
        std::vector<std::string> salidas;
        std::string error;  // empty: ends normally
    };
    std::vector<Caso> casos;
    // With step -1 the loop writes 3, 2, 1 and leaves i at 0, which the write after the loop
    // shows.
    casos.push_back({"para descendente",
                     {declarar("i"), para("i", "3", "1", "-1", {escribir("i")}), escribir("i")},
                     {"3", "2", "1", "0"},
                     ""});
    // A Real control variable steps by 0.5, and Real values are written with at least one decimal.
    casos.push_back({"para real", {declarar("r", TipoDato::Real), para("r", "0", "1", "0.5", {escribir("r")})},
                     {"0.0", "0.5", "1.0"}, ""});
    // The body sets i to 10 and the increment then gives 11 > 5, so the loop runs once. This shows
    // the test reads the variable back instead of keeping its own counter.
    casos.push_back({"cuerpo cambia la variable",
                     {declarar("i"), para("i", "1", "5", "1", {escribir("i"), asignar("i", "10")}), escribir("i")},
                     {"1", "11"},
                     ""});
    // A zero step is rejected before any pass of the body.
    casos.push_back({"paso cero", {declarar("i"), para("i", "1", "3", "0", {})}, {}, "El paso del ciclo Para no puede ser 0"});
    casos.push_back({"variable de texto", {declarar("i", TipoDato::String), para("i", "1", "3", "", {})}, {},
                     "La variable de control 'i' debe ser Entero o Real"});
    // The do loop writes once even though k < 0 is false from the start.
    casos.push_back({"hacer corre antes de probar",
                     {declarar("k"), asignar("k", "0"), hacer_mientras("k < 0", {escribir("\"cuerpo\"")})},
                     {"cuerpo"},
                     ""});
    casos.push_back({"mientras falso no corre",
                     {mientras("falso", {escribir("\"nunca\"")}), escribir("\"fin\"")},
                     {"fin"},
                     ""});
    // A comment block produces no output and no error.
    casos.push_back({"comentario", {comentario("nada"), escribir("1")}, {"1"}, ""});
    for (auto& c : casos) {
        Sesion s = iniciar_sesion(programa(std::move(c.cuerpo)), 1);
        correr(s);
        EXPECT_EQ(lineas(s, TipoLinea::Salida), c.salidas) << c.nombre;
        // Error cases only check the message and that no output came before it.
        if (c.error.empty()) {
            EXPECT_EQ(s.estado, EstadoSesion::Finalizado) << c.nombre;
        } else {
            ASSERT_TRUE(s.error) << c.nombre;
            EXPECT_EQ(s.error->mensaje, c.error) << c.nombre;
        }
    }
}

TEST(Sesion, HacerMientrasPausaTrasElCuerpo) {
    Programa p = programa({hacer_mientras("falso", {comentario("c")})});
    const std::string id = p.functions[0].body[0].id;
    Sesion s = iniciar_sesion(std::move(p), 1);
    // Hacer-Mientras pauses at its own id for the test that comes after the body, not before it.
    avanzar_sesion(s);  // from Main's start straight to the do test: the body is only a comment
    EXPECT_EQ(s.posicion->bloque, id);
    correr(s);
    // With a false condition the test runs once, so the block is visited once.
    EXPECT_EQ(s.conteo.at(id), 1u);
    EXPECT_EQ(trazas(s), (std::vector<std::string>{"Hacer-Mientras falso  ⇒  Falso (sale)"}));
}

TEST(Sesion, RamasDeDecisiones) {
    // Empty branches are enough for the decisions to evaluate and record their outcomes.
    Programa p = programa({si("1 < 2", {}, {}), si("1 > 2", {}, {}), mientras("falso", {})});
    const auto& b = p.functions[0].body;
    const std::string a = b[0].id, c = b[1].id, m = b[2].id;
    Sesion s = iniciar_sesion(std::move(p), 1);
    correr(s);
    EXPECT_TRUE(s.ramas.at(a));
    EXPECT_FALSE(s.ramas.at(c));
    EXPECT_FALSE(s.ramas.at(m));
    EXPECT_EQ(s.resultados.at(a).texto, "Verdadero");
    // A while test that fails records "Falso (sale)" as its result text.
    EXPECT_EQ(s.resultados.at(m).texto, "Falso (sale)");
}

TEST(Sesion, EntradaRechazadaYRequerida) {
    Programa p = programa({declarar("x"), leer("x", true, "Dame x"), escribir("x")});
    const std::string entrada = p.functions[0].body[1].id;
    Sesion s = iniciar_sesion(std::move(p), 1);
    correr(s);
    // correr stops when the read asks for input; the prompt is the read's message and has no error
    // yet.
    ASSERT_EQ(s.estado, EstadoSesion::EsperandoEntrada);
    ASSERT_TRUE(s.solicitud);
    EXPECT_EQ(s.solicitud->mensaje, "Dame x");
    EXPECT_FALSE(s.solicitud->error);
    // The variables stay visible while the run waits.
    EXPECT_TRUE(variable(s.pila_actual, 0, "x"));
    // Saved so the final check can show that refused answers add no steps.
    const auto pasos = s.pasos;

    avanzar_sesion(s);  // ignored while waiting
    EXPECT_EQ(s.pasos, pasos);

    // "x" is not an Integer. The answer is echoed and then followed by an error line tied to the
    // read block, and the run keeps waiting with the same error set on the request.
    enviar_entrada(s, "x");
    EXPECT_EQ(s.estado, EstadoSesion::EsperandoEntrada);
    ASSERT_GE(s.consola.size(), 2u);
    // The echo is the second-to-last console line because the error line follows it.
    const auto& eco = s.consola[s.consola.size() - 2];
    EXPECT_EQ(eco.texto, "x");
    EXPECT_EQ(eco.tipo, TipoLinea::Entrada);
    ASSERT_TRUE(eco.entrada);
    EXPECT_EQ(eco.entrada->destino, "x");
    EXPECT_EQ(eco.entrada->mensaje, "Dame x");
    EXPECT_EQ(s.consola.back().texto, "Se esperaba un número Entero (ej. 42)");
    EXPECT_EQ(s.consola.back().tipo, TipoLinea::Error);
    EXPECT_EQ(s.consola.back().bloque, entrada);
    EXPECT_EQ(s.solicitud->error, "Se esperaba un número Entero (ej. 42)");

    // An empty answer to a required read is refused with its own message.
    enviar_entrada(s, "");
    EXPECT_EQ(s.consola.back().texto, "Este dato es requerido");
    EXPECT_EQ(s.estado, EstadoSesion::EsperandoEntrada);

    // The blanks around 7 do not stop it from being read as an Integer.
    enviar_entrada(s, " 7 ");
    correr(s);
    EXPECT_EQ(s.estado, EstadoSesion::Finalizado);
    // entradas logs every answer sent, the refused ones included.
    EXPECT_EQ(s.entradas, (std::vector<std::string>{"x", "", " 7 "}));
    EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{"7"});
    EXPECT_EQ(s.pasos, pasos + 2);  // the refused answers took no step
}

TEST(Sesion, EntradaOpcionalDaElValorPorOmision) {
    struct Caso {
        TipoDato tipo;
        const char* respuesta;
        const char* traza;
    };
    // For an optional read, an empty or blank answer gives the type's default value. A String
    // keeps blanks exactly as given instead.
    const Caso casos[] = {
        {TipoDato::Integer, "", "Leer x  ⇒  0"},      {TipoDato::Integer, "   ", "Leer x  ⇒  0"},
        {TipoDato::Real, "", "Leer x  ⇒  0.0"},       {TipoDato::Boolean, "", "Leer x  ⇒  Falso"},
        {TipoDato::String, "", "Leer x  ⇒  \"\""},     {TipoDato::String, "   ", "Leer x  ⇒  \"   \""},
    };
    for (const auto& c : casos) {
        Sesion s = iniciar_sesion(programa({declarar("x", c.tipo), leer("x", false)}), 1);
        correr(s, {c.respuesta});
        EXPECT_EQ(s.estado, EstadoSesion::Finalizado);
        // traza[0] is the declaration and traza[1] is the read.
        ASSERT_EQ(s.traza.size(), 2u);
        EXPECT_EQ(s.traza[1].texto(), c.traza);
    }
}

TEST(Sesion, SalidaSinSaltoUneLineas) {
    // Writes without a newline append to the current line until a write with a newline ends it:
    // "a", "b" and "c" join into "abc", and "d" is a line of its own.
    Sesion s = iniciar_sesion(programa({escribir("\"a\"", false), escribir("\"b\"", false), escribir("\"c\""),
                                        escribir("\"d\"")}),
                              1);
    correr(s);
    EXPECT_EQ(lineas(s, TipoLinea::Salida), (std::vector<std::string>{"abc", "d"}));

    // A read between two writes without newlines splits them: "a" stands alone and "b" joins "c".
    Sesion t = iniciar_sesion(programa({declarar("x"), escribir("\"a\"", false), leer("x"), escribir("\"b\"", false),
                                        escribir("\"c\"")}),
                              1);
    correr(t, {"1"});
    EXPECT_EQ(lineas(t, TipoLinea::Salida), (std::vector<std::string>{"a", "bc"}));
}

// Builds the recursion used by the nesting test. For limite L, frames R(1) through R(L) are alive
// at the deepest point, so there are L + 1 frames with Main.
Programa recursivo(const std::string& limite) {
    // Main calls R(1); R(n) calls R(n + 1) while n < limite.
    auto r = funcion("R", {Param{"n", TipoDato::Integer, false}}, TipoRetorno::None, "",
                     {si("n < " + limite, {llamar("R", "n + 1")}, {})});
    return programa({llamar("R", "1")}, {r});
}

// Starts a session on `p` and drives it with correr, giving no answers, then returns the session
// in whatever state that leaves.
Sesion correr_hasta_el_fin(Programa p) {
    Sesion s = iniciar_sesion(std::move(p), 1);
    correr(s);
    return s;
}

TEST(Sesion, CuatrocientasLlamadasAnidadas) {
    // Main plus 399 frames of R is the most that may exist at once.
    Sesion bien = correr_hasta_el_fin(recursivo("399"));
    EXPECT_EQ(bien.estado, EstadoSesion::Finalizado);

    // With limite 400 a 401st frame would be needed, and the call from R(399) is refused.
    Sesion mal = correr_hasta_el_fin(recursivo("400"));
    ASSERT_EQ(mal.estado, EstadoSesion::ConError);
    EXPECT_EQ(mal.error->mensaje, "Desbordamiento de pila: más de 400 llamadas anidadas (¿recursión infinita?)");
    // The error names the call block of the 400th frame.
    EXPECT_EQ(mal.error->bloque, mal.programa.functions[1].body[0].como<bloque::Si>()->yes[0].id);
    // The failing position lies inside R's frame, not Main's.
    EXPECT_EQ(mal.posicion->funcion, "fR");
}

TEST(Sesion, PilaConTodosLosNiveles) {
    // The `true` flag makes v an array parameter, while s is passed by value.
    auto f = funcion("F", {Param{"v", TipoDato::Integer, true}, Param{"s", TipoDato::String, false}},
                     TipoRetorno::None, "", {asignar("v[1]", "7")});
    Programa p = programa({declarar("a", TipoDato::Integer, "3"), declarar("t", TipoDato::String),
                           llamar("F", "a, \"hola\""), escribir("a[1]")},
                          {f});
    Sesion s = iniciar_sesion(std::move(p), 1);
    while (s.estado == EstadoSesion::EnPausa && !(s.posicion && s.posicion->bloque == "fF:end")) avanzar_sesion(s);
    ASSERT_EQ(s.pila_actual.size(), 2u);
    EXPECT_EQ(s.pila_actual[0].funcion, "Main");
    EXPECT_EQ(s.pila_actual[1].funcion, "F");
    EXPECT_EQ(s.pila_actual[1].llamada, 2u);
    auto* a = variable(s.pila_actual, 0, "a");
    ASSERT_TRUE(a);
    // An array's value shows its size in brackets. Unassigned elements are nullopt, and F's store
    // to v[1] appears in Main's `a` because the array is shared with the call.
    EXPECT_EQ(a->valor, "[3]");
    EXPECT_TRUE(a->es_arreglo);
    EXPECT_EQ(a->elementos.a_vector(),
              (std::vector<std::optional<std::string>>{std::nullopt, "7", std::nullopt}));
    auto* t = variable(s.pila_actual, 0, "t");
    ASSERT_TRUE(t);
    // A declared variable that was never assigned has no value.
    EXPECT_FALSE(t->valor);
    EXPECT_FALSE(t->es_arreglo);
    auto* cadena = variable(s.pila_actual, 1, "s");
    ASSERT_TRUE(cadena);
    EXPECT_EQ(cadena->valor, "\"hola\"");
    correr(s);
    EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{"7"});
}

TEST(Sesion, InstantaneasAnterioresNoCambian) {
    // A snapshot already handed out keeps its element texts when the array
    // changes later (the texts are shared copy-on-write).
    Programa p = programa({declarar("a", TipoDato::Integer, "100"), asignar("a[70]", "1"), asignar("a[70]", "2"),
                           asignar("a[3]", "3")});
    Sesion s = iniciar_sesion(std::move(p), 1);
    // Creation pauses at the start; these three advances pass the declaration and the first store.
    avanzar_sesion(s);
    avanzar_sesion(s);
    avanzar_sesion(s);  // paused before the second store
    // Copies the snapshot, which must keep its element texts while the run goes on.
    auto vista = s.pila_actual;
    correr(s);
    auto* antes = variable(vista, 0, "a");
    auto* despues = variable(s.pila_anterior, 0, "a");
    ASSERT_TRUE(antes && despues);
    // Even after the run sets a[70] to 2, the earlier copy still reads 1.
    EXPECT_EQ(antes->elementos[70], "1");
    EXPECT_EQ(antes->elementos[3], std::nullopt);
    EXPECT_EQ(despues->elementos[70], "2");
    EXPECT_EQ(despues->elementos[3], "3");
    // The latest snapshot still lists all 100 elements, not only the assigned ones.
    EXPECT_EQ(despues->elementos.size(), 100u);
}

TEST(Sesion, ErroresDeLlamadas) {
    struct Caso {
        const char* nombre;
        Programa programa;
        std::string mensaje;
    };
    std::vector<Caso> casos;
    {
        auto f = funcion("F", {Param{"v", TipoDato::Integer, true}}, TipoRetorno::None, "", {});
        // A Real array passed to an Integer array parameter is refused.
        casos.push_back({"tipo de arreglo", programa({declarar("r", TipoDato::Real, "2"), llamar("F", "r")}, {f}),
                         "El arreglo 'r' es Real pero 'v' espera Entero"});
        casos.push_back({"no es arreglo", programa({declarar("r"), llamar("F", "r")}, {f}), "'r' no es un arreglo"});
        casos.push_back({"expresión por arreglo", programa({llamar("F", "1")}, {f}),
                         "El parámetro 'v' requiere una variable arreglo"});
        // An empty argument text counts as zero arguments.
        casos.push_back({"cuenta", programa({llamar("F", "")}, {f}), "'F' espera 1 argumento(s) pero recibió 0"});
    }
    {
        auto g = funcion("G", {Param{"n", TipoDato::Integer, false}}, TipoRetorno::Integer, "r", {declarar("r")});
        // G declares r but never assigns it, so using its result fails.
        casos.push_back({"sin retorno", programa({declarar("x"), asignar("x", "G(1)")}, {g}),
                         "La función 'G' termina sin asignar valor a 'r'"});
        // "main" in lower case still names Main, so function names match regardless of case.
        casos.push_back({"llamar a main", programa({llamar("main", "")}, {g}), "No se puede llamar a Main"});
        casos.push_back({"no existe", programa({llamar("H", "")}, {g}), "La función 'H' no existe"});
        // "g" names function G, so it cannot be declared as a variable either.
        casos.push_back({"nombre de función", programa({declarar("a, g")}, {g}), "'g' es el nombre de una función"});
    }
    // x and X are the same variable, because variable names also match regardless of case.
    casos.push_back({"ya declarada", programa({declarar("x"), declarar("X")}), "La variable 'X' ya fue declarada"});
    casos.push_back({"tamaño", programa({declarar("v", TipoDato::Integer, "0")}),
                     "El tamaño del arreglo debe ser un Entero positivo (se obtuvo 0)"});
    casos.push_back({"destino", programa({declarar("x"), asignar("x + 1", "2")}),
                     "El destino debe ser una variable o una posición de arreglo"});
    casos.push_back({"arreglo sin posición", programa({declarar("v", TipoDato::Integer, "2"), asignar("v", "2")}),
                     "'v' es un arreglo: indica la posición, ej. v[0]"});
    casos.push_back({"no declarada", programa({asignar("y", "2")}), "La variable 'y' no ha sido declarada"});
    // 20000000 is past the 10000000-element maximum that the message states.
    casos.push_back({"arreglo enorme", programa({declarar("v", TipoDato::Integer, "20000000")}),
                     "El tamaño del arreglo supera el máximo de 10000000 elementos"});
    for (auto& c : casos) {
        Sesion s = correr_hasta_el_fin(std::move(c.programa));
        ASSERT_EQ(s.estado, EstadoSesion::ConError) << c.nombre;
        EXPECT_EQ(s.error->mensaje, c.mensaje) << c.nombre;
        // Each error is also the console's last line.
        EXPECT_EQ(s.consola.back().texto, c.mensaje) << c.nombre;
    }
}

TEST(Sesion, RetornoSinValorSeñalaElFinDeLaFuncion) {
    auto g = funcion("G", {}, TipoRetorno::Integer, "r", {declarar("r")});
    // A function that ends without giving its return value is blamed on its own end pseudo-block,
    // and the run stops inside G.
    Sesion s = correr_hasta_el_fin(programa({declarar("x"), asignar("x", "G()")}, {g}));
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->bloque, "fG:end");
    EXPECT_EQ(s.posicion->funcion, "fG");
}

TEST(Sesion, ErrorTrasLlamadaEnExpresionNombraLaFuncionDelBloque) {
    auto g = funcion("G", {}, TipoRetorno::Integer, "r", {declarar("r"), asignar("r", "1")});
    // G returns 1, and adding verdadero to it then fails back in Main.
    Programa p = programa({declarar("x"), asignar("x", "G() + verdadero")}, {g});
    const std::string bloque = p.functions[0].body[1].id;
    Sesion s = correr_hasta_el_fin(std::move(p));
    ASSERT_TRUE(s.error);
    // The failure is blamed on Main's assignment block, not on anything inside G.
    EXPECT_EQ(s.error->bloque, bloque);
    EXPECT_EQ(s.posicion->bloque, bloque);
    EXPECT_EQ(s.posicion->funcion, "fMain");
    // The callee's return came before the failure.
    EXPECT_EQ(s.traza.back().texto(), "Retornar r = 1");
}

TEST(Sesion, VariasCorridasCompartenUnProgramaSinCopiarlo) {
    // Two runs at once on one program (the cases of one request): each runs
    // as it would on a copy, the failing block's function found as well;
    // none copies it, and it is let go with the last of them.
    auto g = funcion("G", {}, TipoRetorno::Integer, "r", {declarar("r"), asignar("r", "1")});
    Programa p = programa({declarar("x"), asignar("x", "G() + verdadero")}, {g});
    const std::string bloque = p.functions[0].body[1].id;
    // A run on a clone gives the trace that each shared run is compared with.
    Sesion copia = iniciar_sesion(clonar_programa(p), 1);
    correr(copia);
    // From here the program exists only behind this shared pointer.
    auto compartido = std::make_shared<const Programa>(std::move(p));
    {
        Sesion a = iniciar_sesion_compartida(compartido, 1, std::nullopt, nullptr);
        Sesion b = iniciar_sesion_compartida(compartido, 1, std::nullopt, nullptr);
        correr(a);
        correr(b);
        for (const Sesion* s : {&a, &b}) {
            // Both sessions execute the very object held by the shared pointer.
            EXPECT_EQ(s->ejecutado.get(), compartido.get());
            ASSERT_TRUE(s->error);
            EXPECT_EQ(s->error->bloque, bloque);
            EXPECT_EQ(s->posicion->funcion, "fMain");
            EXPECT_EQ(trazas(*s), trazas(copia));
        }
    }
    // Once both sessions are dropped, only the test's own reference remains.
    EXPECT_EQ(compartido.use_count(), 1);
}

TEST(Sesion, ArregloCompartidoYConversionDeParametros) {
    auto f = funcion("Doblar", {Param{"v", TipoDato::Integer, true}, Param{"k", TipoDato::Real, false}},
                     TipoRetorno::None, "", {asignar("v[0]", "v[0] * 2"), escribir("k")});
    auto h = funcion("H", {Param{"n", TipoDato::Integer, false}}, TipoRetorno::None, "", {});
    Sesion s = correr_hasta_el_fin(
        programa({declarar("a", TipoDato::Integer, "1"), asignar("a[0]", "21"), llamar("Doblar", "a, 2"),
                  escribir("a[0]"), llamar("H", "1.5")},
                 {f, h}));
    // 2 arrives as "2.0", and 21 doubled is 42, seen in Main after the call.
    EXPECT_EQ(lineas(s, TipoLinea::Salida), (std::vector<std::string>{"2.0", "42"}));
    ASSERT_TRUE(s.error);
    // 1.5 cannot be passed to the Integer parameter n. The message names the parameter, and the
    // error is blamed on Main's fifth block.
    EXPECT_NE(s.error->mensaje.find("el parámetro 'n'"), std::string::npos) << s.error->mensaje;
    EXPECT_EQ(s.error->bloque, s.programa.functions[0].body[4].id);
}

TEST(Sesion, DeclararListaConHuecos) {
    // The empty entry in "a, , b" is skipped: the trace lists only a and b, and Main holds three
    // variables (a, b, v).
    Sesion s = correr_hasta_el_fin(programa({declarar("a, , b"), declarar("v", TipoDato::Integer, "5")}));
    EXPECT_EQ(trazas(s), (std::vector<std::string>{"Declarar Entero a, b", "Declarar Entero v[5]"}));
    ASSERT_EQ(s.pila_anterior.size(), 1u);
    EXPECT_EQ(s.pila_anterior[0].variables.size(), 3u);
}

TEST(Sesion, EjecutarSolo) {
    auto suma = funcion("Suma", {Param{"a", TipoDato::Integer, false}, Param{"b", TipoDato::Integer, false}},
                        TipoRetorno::Integer, "r", {declarar("r"), asignar("r", "a + b")});
    auto saluda = funcion("Saluda", {Param{"s", TipoDato::String, false}}, TipoRetorno::None, "", {});
    auto total = funcion("Total", {Param{"v", TipoDato::Integer, true}}, TipoRetorno::Integer, "t",
                         {declarar("t, i"), asignar("t", "0"), para("i", "0", "size(v) - 1", "", {asignar("t", "t + v[i]")})});
    auto texto = funcion("Texto", {}, TipoRetorno::String, "r", {declarar("r", TipoDato::String), asignar("r", "\"hola\"")});
    Programa p = programa({escribir("\"main\"")}, {suma, saluda, total, texto});

    {
        // Given a function id, the session runs that function alone and first asks for each
        // parameter.
        Sesion s = iniciar_sesion(clonar_programa(p), 1, "fSuma");
        // No step is taken until every parameter is answered, so both snapshots are empty.
        EXPECT_EQ(s.pasos, 0u);
        EXPECT_EQ(s.estado, EstadoSesion::EsperandoEntrada);
        EXPECT_TRUE(s.pila_actual.empty());
        EXPECT_TRUE(s.pila_anterior.empty());
        EXPECT_EQ(s.solicitud->bloque, "fSuma:start");
        EXPECT_EQ(s.solicitud->mensaje, "Parámetro a de Suma");
        EXPECT_TRUE(s.solicitud->requerido);
        // An empty answer is refused, as for a required read.
        enviar_entrada(s, "");
        EXPECT_EQ(s.solicitud->error, "Este dato es requerido");
        // Answers a = 2 and b = 3, after which the function runs to its return.
        correr(s, {"2", "3"});
        EXPECT_EQ(s.estado, EstadoSesion::Finalizado);
        EXPECT_EQ(s.traza.front().texto(), "Ejecutar sólo Suma(2, 3)");
        EXPECT_EQ(s.traza.front().bloque(), "fSuma:start");
        EXPECT_EQ(s.traza.back().texto(), "Retornar r = 5");
        // The console reports the call with its arguments and the returned value.
        EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{"Suma(2, 3) = 5"});
    }
    {
        Sesion s = iniciar_sesion(clonar_programa(p), 1, "fSaluda");
        correr(s, {"  "});  // a String parameter takes blanks unchanged
        // A function without a return value reports that it finished.
        EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{"Saluda(\"  \") terminó"});
    }
    {
        Sesion s = iniciar_sesion(clonar_programa(p), 1, "fTotal");
        // An array parameter first asks for its size and then for each element.
        EXPECT_EQ(s.solicitud->mensaje, "¿Cuántos elementos tiene el arreglo v?");
        EXPECT_EQ(s.solicitud->destino, "tamaño de v");
        // Neither 0 nor 10001 moves past the size question.
        enviar_entrada(s, "0");
        EXPECT_EQ(s.solicitud->destino, "tamaño de v");
        EXPECT_FALSE(s.solicitud->error);
        enviar_entrada(s, "10001");
        EXPECT_EQ(s.solicitud->destino, "tamaño de v");
        // Once the size 2 is accepted, the prompts move on to v[0].
        enviar_entrada(s, "2");
        EXPECT_EQ(s.solicitud->destino, "v[0]");
        EXPECT_EQ(s.solicitud->mensaje, "Parámetro v[0] de Total");
        correr(s, {"4", "5"});
        // 4 + 5 = 9, and the console shows the array with its elements.
        EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{"Total([4, 5]) = 9"});
    }
    {
        Sesion s = iniciar_sesion(clonar_programa(p), 1, "fTexto");
        EXPECT_EQ(s.pasos, 1u);  // no parameters: straight to the start pause
        correr(s);
        EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{"Texto() = hola"});
        EXPECT_EQ(s.traza.front().texto(), "Ejecutar sólo Texto()");
    }
    // An id that names no function, or Main's own id, gives an ordinary run of Main.
    for (const char* id : {"desconocida", "fMain"}) {
        Sesion s = iniciar_sesion(clonar_programa(p), 1, std::string(id));
        EXPECT_EQ(s.posicion->bloque, "fMain:start");
        correr(s);
        EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{"main"});
    }
}

TEST(Sesion, EvaluarNoCambiaLaSecuenciaAleatoria) {
    auto hacer = [] {
        return programa({declarar("x"), asignar("x", "random(1000000)"), asignar("x", "random(1000000)"),
                         escribir("x")});
    };
    Sesion sin = correr_hasta_el_fin(hacer());
    Sesion con = iniciar_sesion(hacer(), 1);
    // The three advances leave the run just before the second draw.
    avanzar_sesion(con);
    avanzar_sesion(con);
    avanzar_sesion(con);  // before the second draw
    // Made apart: a temporary here trips GCC 12's -Wmaybe-uninitialized.
    const Comando evaluar{comando::Evaluar{"random(10) >= 0"}};
    // Sends an evaluation request, then reads events until its answer arrives and skips any other
    // event.
    con.comandos.enviar(evaluar);
    std::optional<std::variant<bool, std::string>> respuesta;
    while (!respuesta) {
        auto e = con.eventos.recibir();
        // An empty receive fails the test instead of looping forever.
        ASSERT_TRUE(e);
        if (auto* r = std::get_if<evento::RespuestaEvaluacion>(&*e)) respuesta = r->resultado;
    }
    EXPECT_EQ(*respuesta, (std::variant<bool, std::string>(true)));
    correr(con);
    // The output matches the run without the evaluation, so the evaluation's random(10) drew
    // nothing from the run's sequence.
    EXPECT_EQ(lineas(con, TipoLinea::Salida), lineas(sin, TipoLinea::Salida));
}

TEST(Sesion, CorridasDeterministas) {
    auto hacer = [] {
        // Five draws of random(100), written on a single line.
        return programa({declarar("x, i"), para("i", "1", "5", "", {asignar("x", "random(100)"), escribir("x", false)})});
    };
    Sesion a = correr_hasta_el_fin(hacer());
    Sesion b = correr_hasta_el_fin(hacer());
    // Two sessions built the same way draw the same values, so their output and trace lines are
    // the same.
    EXPECT_EQ(lineas(a, TipoLinea::Salida), lineas(b, TipoLinea::Salida));
    EXPECT_EQ(trazas(a), trazas(b));
}

// Threads of this process, from the kernel's own list.
std::size_t hilos_del_proceso() {
    // Counts the entries of /proc/self/task, so this only works where that directory exists.
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(Sesion, SoltarLaSesionTerminaElHilo) {
    const std::size_t antes = hilos_del_proceso();
    {
        // The session is dropped while it waits for input.
        Sesion s = iniciar_sesion(programa({declarar("x"), leer("x")}), 1);
        correr(s);
        ASSERT_EQ(s.estado, EstadoSesion::EsperandoEntrada);
    }  // joined here: the interpreter saw the closed channel at its input wait
    {
        // An endless loop, paused after one advance, is dropped mid-run.
        Sesion s = iniciar_sesion(programa({mientras("verdadero", {})}), 1);
        avanzar_sesion(s);
    }
    {
        Sesion s = iniciar_sesion(programa({}), 1);
        Sesion otra = std::move(s);  // the moved-from one owns nothing
        // Assigning a new session over the old one drops the old one and joins its thread. With
        // the moved-from owning nothing, only one interpreter thread is running.
        otra = iniciar_sesion(programa({}), 2);
        EXPECT_EQ(hilos_del_proceso(), antes + 1);
    }
    // Every interpreter thread was joined when its session was dropped.
    EXPECT_EQ(hilos_del_proceso(), antes);
}

// Under a resident bound, what the stages before a run freed (a validation's
// trees) goes back to the system as it starts: its thread builds its own
// trees before it reuses those pages, which meanwhile no count sees.
TEST(Sesion, AlIniciarSeDevuelveLoQueQuedoLibre) {
    // Skipped when BAJO_SANITIZADOR is set.
    if (BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
    constexpr std::size_t MiB = std::size_t{1} << 20;
    // The resident bound is 1 GiB above the current resident size.
    const LimiteProceso limite(SIZE_MAX, memoria_residente() + 1024 * MiB);
    // `queda` stays alive to the end of the test.
    const auto queda = hueco_residente(64 * MiB);
    const std::size_t con_hueco = memoria_residente();
    Sesion s = iniciar_sesion(programa({}), 1);
    // Starting a session must bring the resident size more than 48 MiB below what it was with the
    // freed 64 MiB still held.
    EXPECT_LT(memoria_residente() + 48 * MiB, con_hueco);
}

// The process's resident size is read as a run goes: pages that no count of
// the heap sees (here a block of the C allocator's own, written whole, as the
// allocator's kept pages or a thread's stack would be) past the process's
// resident bound end the run as its memory would, while its program is
// prepared and between its steps alike.
TEST(Sesion, UnaEjecucionSeDetieneAlPasarElLimiteResidente) {
    if (BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer's allocator and shadow keep pages of their own";
    constexpr std::size_t MiB = std::size_t{1} << 20;
    // The step cap for each run, so the endless loop stops even within the bound.
    constexpr std::uint64_t LIMITE = 100000;
    // `n` ones added as a balanced tree (a chain of thousands would pass the
    // parser's nesting bound).
    const std::function<std::string(int)> suma = [&](int n) -> std::string {
        // Splits n into halves so that nesting grows with log n. For example, suma(3) gives "(1) +
        // ((1) + (1))", because suma(1) is "1" and suma(2) is "(1) + (1)".
        return n == 1 ? "1" : "(" + suma(n / 2) + ") + (" + suma(n - n / 2) + ")";
    };
    struct Caso {
        const char* que;
        Programa programa;
        EstadoSesion sin_ajeno;  // where it ends within the bound
    };
    const Caso casos[] = {
        // Its Main's trees are of some 100 000 nodes (the system's count is read
        // every 64 Ki of them); its few steps end at once.
        {"al preparar", programa({declarar("x"), asignar("x", suma(50000))}), EstadoSesion::Finalizado},
        // Quick steps without end, each far below the time's and the heap's bounds.
        {"entre pasos", programa({declarar("i"), asignar("i", "0"), mientras("verdadero", {asignar("i", "i + 1")})}),
         EstadoSesion::EnPausa},
    };
    for (const Caso& c : casos) {
        // Each program runs twice: alone within the bound, and with 64 MiB of foreign pages that
        // take it past the bound.
        for (const bool con_ajeno : {false, true}) {
            SCOPED_TRACE(std::string(c.que) + (con_ajeno ? ", pasado el límite" : ", dentro del límite"));
            // The bound is 32 MiB above the resident size before the run, so 64 MiB of extra pages
            // exceed it.
            const LimiteProceso limite(SIZE_MAX, memoria_residente() + 32 * MiB);
            std::unique_ptr<char, decltype(&std::free)> ajeno(nullptr, &std::free);
            if (con_ajeno) {
                ajeno.reset(static_cast<char*>(std::malloc(64 * MiB)));
                ASSERT_TRUE(ajeno);
                // Writing every byte makes the pages resident, so they count toward the resident
                // size.
                std::memset(ajeno.get(), 1, 64 * MiB);
            }
            Sesion s = iniciar_sesion(clonar_programa(c.programa), 1);
            // Runs up to LIMITE steps without building the snapshots.
            avanzar_sesion_sin_vistas(s, LIMITE);
            // Within the bound the first program finishes and the endless one is still paused
            // after LIMITE steps.
            if (!con_ajeno) {
                EXPECT_EQ(s.estado, c.sin_ajeno);
                EXPECT_FALSE(s.error) << s.error->mensaje;
                continue;
            }
            EXPECT_EQ(s.estado, EstadoSesion::ConError);
            ASSERT_TRUE(s.error);
            EXPECT_EQ(s.error->mensaje, MENSAJE_SIN_MEMORIA);
            // The memory error stops the run before the step cap is reached.
            EXPECT_LT(s.pasos, LIMITE);
        }
    }
}

TEST(Sesion, RecorteDeLaTraza) {
    // 1 declaration + 5001 loop tests... the 5001st entry trims to 4001.
    Sesion s = iniciar_sesion(programa({declarar("i"), para("i", "1", "4999", "", {})}), 1);
    correr(s);
    // Entries: declare (1), 4999 "continúa" and one "termina": 5001 in all.
    ASSERT_EQ(s.traza.size(), 4001u);
    // The trace holds 5001 entries when it is trimmed to its last 4001. Entry k + 1 is the test
    // with i = k, so the first one kept is entry 1001, the test for i = 1000.
    EXPECT_EQ(s.traza.front().texto(), "Para i = 1000 (hasta 4999)  ⇒  continúa");
    EXPECT_EQ(s.traza.back().texto(), "Para i = 5000 (hasta 4999)  ⇒  termina");
}

// Repeats `t` n times; n = 0 gives an empty string.
std::string veces(std::string_view t, std::size_t n) {
    std::string r;
    for (std::size_t k = 0; k < n; ++k) r += t;
    return r;
}

// A line quotes at most the first 200 characters of a text, then "…" and its
// length in characters; the variables and the console keep it whole. Every
// line that quotes a value, single-stepped and batched alike.
TEST(Sesion, LaTrazaCitaUnTextoLargoAcotado) {
    struct Caso {
        const char* nombre;
        std::string texto;
        std::string cita;  // as the line quotes it
    };
    const std::string a199 = veces("a", 199), a200 = veces("a", 200);
    const Caso casos[] = {
        {"200 caracteres: entero", a200, "\"" + a200 + "\""},
        {"201 caracteres", a200 + "b", "\"" + a200 + "…\" (201 caracteres)"},
        {"200 de tres bytes: entero, aunque pase de 200 bytes", veces("€", 200), "\"" + veces("€", 200) + "\""},
        {"el corte no parte un carácter de dos bytes", a199 + "ññ", "\"" + a199 + "ñ…\" (201 caracteres)"},
        {"cuatro bytes por carácter", veces("😀", 300), "\"" + veces("😀", 200) + "…\" (300 caracteres)"},
        {"lo que sigue al corte se cuenta por caracteres", a200 + veces("ñ€😀", 100),
         "\"" + a200 + "…\" (500 caracteres)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The text as a String literal in the program's source.
        const std::string literal = "\"" + c.texto + "\"";
        auto eco = funcion("Eco", {Param{"p", TipoDato::String, false}}, TipoRetorno::String, "r",
                           {declarar("r", TipoDato::String), asignar("r", "p")});
        const Programa p = programa({declarar("s, t, u", TipoDato::String), asignar("s", literal), escribir("s"),
                                     leer("t"), asignar("u", "Eco(s)")},
                                    {eco});
        // Each case runs both one step at a time and in batches, and both must quote alike.
        for (bool lotes : {false, true}) {
            SCOPED_TRACE(lotes ? "en lotes" : "paso a paso");
            Sesion s = iniciar_sesion(clonar_programa(p), 1);
            if (lotes) correr_en_lotes(s, {c.texto});
            else correr(s, {c.texto});
            ASSERT_EQ(s.estado, EstadoSesion::Finalizado) << (s.error ? s.error->mensaje : "");
            const std::vector<std::string> t = trazas(s);
            // Each way a value is quoted must appear somewhere in the trace: assignment, write,
            // read, parameter copy, return, and assignment from a call.
            for (const std::string& linea : {"s ← " + literal + "  ⇒  " + c.cita, "Escribir s  ⇒  " + c.cita,
                                             "Leer t  ⇒  " + c.cita, "r ← p  ⇒  " + c.cita,
                                             "Retornar r = " + c.cita, "u ← Eco(s)  ⇒  " + c.cita})
                EXPECT_NE(std::find(t.begin(), t.end(), linea), t.end()) << linea;
            // The console's output and input echo keep the whole text.
            EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{c.texto});
            EXPECT_EQ(lineas(s, TipoLinea::Entrada), std::vector<std::string>{c.texto});
            // The block's last result is the line's.
            EXPECT_EQ(s.resultados.at(p.functions[0].body[1].id).texto, c.cita);
        }
    }
}

// Names and expressions of the program are quoted whole up to a bound far
// above what a student writes; past it, by their start and their length, in
// every line that quotes them and in the line's function name: a loop over a
// variable with a name of megabytes once wrote the name into every line.
TEST(Sesion, LaTrazaCitaAcotadosLosNombresYExpresionesEnormes) {
    auto corto = [](const std::string& t) {
        // Keeps the first LARGO_CITA_PROGRAMA characters and adds the length. t.size() counts
        // bytes, which equals characters for these ASCII texts.
        return t.substr(0, LARGO_CITA_PROGRAMA) + "… (" + std::to_string(t.size()) + " caracteres)";
    };
    // One character past the bound, so the name is cut.
    const std::string n = veces("n", LARGO_CITA_PROGRAMA + 1);
    const std::string f = "F" + veces("f", 2 * LARGO_CITA_PROGRAMA);
    const std::string e = "11111" + veces(" + 11111", 200);  // 1605 characters
    // Exactly at the bound, so this name is quoted whole.
    const std::string a = "a" + veces("a", LARGO_CITA_PROGRAMA - 1);  // at the bound: whole
    // Each long name or expression is quoted cut in a declaration, assignment, decision, call and
    // loop.
    const Programa p = programa({declarar(n + ", " + a), asignar(n, e), asignar(a, n + " + 1"),
                                 si(n + " > 0", {llamar(f, "")}), para(n, "1", "1", "1", {})},
                                {funcion(f, {}, TipoRetorno::None, "", {escribir("1")})});
    Sesion s = iniciar_sesion(clonar_programa(p), 1);
    correr(s);
    ASSERT_EQ(s.estado, EstadoSesion::Finalizado) << (s.error ? s.error->mensaje : "");
    const std::vector<std::string> t = trazas(s);
    for (const std::string& linea :
         {"Declarar Entero " + corto(n) + ", " + a, corto(n) + " ← " + corto(e) + "  ⇒  2233311",
          a + " ← " + corto(n + " + 1") + "  ⇒  2233312", "¿" + corto(n + " > 0") + "?  ⇒  Verdadero",
          "Llamar " + corto(f) + "()", std::string("Escribir 1  ⇒  1"),
          "Para " + corto(n) + " = 1 (hasta 1)  ⇒  continúa"})
        EXPECT_NE(std::find(t.begin(), t.end(), linea), t.end()) << linea.substr(0, 80);
    // Finds the trace entry made inside F by comparing its full function name.
    const auto en_f = std::find_if(s.traza.begin(), s.traza.end(), [&](const EntradaTraza& x) { return x.funcion() == f; });
    ASSERT_NE(en_f, s.traza.end());
    // In the entry's full line the cut function name starts at offset 3, followed by " · Escribir
    // ".
    EXPECT_EQ(texto_traza(*en_f).find(" " + corto(f) + " · Escribir "), 3u);
}

// A function run alone quotes its arguments in its trace line as any line
// does; its result line on the console writes them whole.
TEST(Sesion, EjecutarSoloCitaSusArgumentosAcotados) {
    const std::string largo = veces("x", 250);
    auto f = funcion("F", {Param{"p", TipoDato::String, false}, Param{"v", TipoDato::String, true}},
                     TipoRetorno::Integer, "r", {declarar("r"), asignar("r", "longitud(p)")});
    Sesion s = iniciar_sesion(programa({}, {f}), 1, std::string("fF"));
    // Answers p, then the size 1 of array v, then v[0].
    correr(s, {largo, "1", largo});
    ASSERT_EQ(s.estado, EstadoSesion::Finalizado) << (s.error ? s.error->mensaje : "");
    // Both the value and the array element are cut at 200 characters with their length of 250.
    const std::string cita = "\"" + veces("x", 200) + "…\" (250 caracteres)";
    EXPECT_EQ(s.traza.front().texto(), "Ejecutar sólo F(" + cita + ", [" + cita + "])");
    const std::string entero = "\"" + largo + "\"";
    // The console line repeats the arguments whole, and 250 is longitud(p).
    EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{"F(" + entero + ", [" + entero + "]) = 250"});
}

// The run report: "salida" and the console hold the whole text; every trace
// line stays short.
TEST(Sesion, ElReporteGuardaLaSalidaEnteraYLaTrazaAcotada) {
    const Programa p = programa({declarar("s", TipoDato::String), declarar("k"), asignar("s", "\"\""),
                                 para("k", "1", "1000", "1", {asignar("s", "s + \"ab€\"")}), escribir("s")});
    // Runs the whole program at once and returns a JSON report of it.
    const nlohmann::json r = ejecutar_sin_ventana(p, {}, 100000, std::nullopt);
    ASSERT_EQ(r["estado"], "terminado") << r["error"].dump();
    const std::string entero = veces("ab€", 1000);
    EXPECT_EQ(r["salida"], nlohmann::json::array({entero}));
    EXPECT_EQ(r["consola"][0]["texto"], entero);
    ASSERT_FALSE(r["traza"].empty());
    // Each trace line stays at most 400 bytes even though s grows to 5000.
    for (const auto& linea : r["traza"]) EXPECT_LE(linea.get<std::string>().size(), 400u) << linea;
    const std::string ultima = r["traza"].back();  // "Escribir s  ⇒  …"
    // 66 copies of "ab€" are 198 characters; with "ab" they make the 200 kept, followed by the
    // total of 3000 characters.
    EXPECT_TRUE(ultima.ends_with("Escribir s  ⇒  \"" + veces("ab€", 66) + "ab…\" (3000 caracteres)")) << ultima;
}

}  // namespace
}  // namespace tolvani
