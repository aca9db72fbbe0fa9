// A run's time bound seen inside one step: a step that would compare, copy
// or join gigabytes stops at the interpreter's next look, with the bound's
// message, having done a bounded amount of work. The bound is cancelled
// rather than timed, so nothing here depends on the machine's speed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "../interprete/entorno.hpp"
#include "../interprete/programas.hpp"
#include "ayuda_sesion.hpp"
#include "ejecucion/presupuesto.hpp"
#include "ejecucion/sin_ventana.hpp"
#include "interprete/interno.hpp"
#include "modelo/cota.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {

using namespace prueba;

// `n` copies of `termino` joined by `op`, as a balanced tree (a chain of
// thousands would pass the parser's nesting bound).
std::string equilibrada(const std::string& termino, const char* op, int n) {
    if (n == 1) return termino;
    return "(" + equilibrada(termino, op, n / 2) + ") " + op + " (" + equilibrada(termino, op, n - n / 2) + ")";
}

constexpr std::size_t MIB = std::size_t{1} << 20;
constexpr int TERMINOS = 1000;
// What a stopped step may have done: up to the look that saw the bound (one
// TRAMO_TRABAJO) plus the charges of the texts handled meanwhile; the whole
// step would do TERMINOS times at least 1 MiB.
constexpr std::uint64_t TRABAJO_MAXIMO = 16 * MIB;

struct CasoPaso {
    const char* nombre;
    std::string termino;  // a truth value handling 1 MiB texts
    std::string expresion() const { return equilibrada(termino, "and", TERMINOS); }
};

const std::vector<CasoPaso>& casos() {
    static const std::vector<CasoPaso> c = {
        {"comparaciones", "s = t"},
        {"concatenaciones", "len(s & t) > 0"},
        {"incorporadas sobre textos largos", "len(upper(s)) > 0"},
        {"posiciones de un texto largo", "s[1048575] = 'a'"},
    };
    return c;
}

TEST(PlazoEnUnPaso, LaEvaluacionSeDetieneEnLaPrimeraMirada) {
    for (const auto& c : casos()) {
        Entorno e;
        e.declarar("s", Valor(std::string(MIB, 'a')), TipoDato::String);
        e.declarar("t", Valor(std::string(MIB, 'a')), TipoDato::String);
        auto arbol = analizar_expresion(c.expresion());
        ASSERT_TRUE(arbol) << c.nombre;
        e.it.plazo = std::make_shared<PlazoEjecucion>("tiempo agotado");
        e.it.plazo->cancelar();
        EXPECT_THROW((void)evaluar_expresion(e.it, *arbol), PlazoVencido) << c.nombre;
        EXPECT_LE(trabajo_cargado(e.it), TRABAJO_MAXIMO) << c.nombre;
        EXPECT_EQ(e.it.plazo->trabajo(), e.it.trabajo) << c.nombre;
    }
}

TEST(PlazoEnUnPaso, SinPlazoLaEvaluacionTerminaYCuentaSuTrabajo) {
    // A few of the same terms, evaluated whole: each handles at least 1 MiB.
    for (const auto& c : casos()) {
        Entorno e;
        e.declarar("s", Valor(std::string(MIB, 'a')), TipoDato::String);
        e.declarar("t", Valor(std::string(MIB, 'a')), TipoDato::String);
        EXPECT_EQ(e.eval(equilibrada(c.termino, "and", 4)), "Lógico Verdadero") << c.nombre;
        EXPECT_GE(trabajo_cargado(e.it), 4 * MIB) << c.nombre;
    }
}

// A program that builds two equal texts of 2^`duplicaciones` characters
// (1 MiB) and then compares them in one assignment (TERMINOS comparisons),
// or does the case's other work.
Programa programa_largo(const std::string& expresion, std::string& id_paso, int duplicaciones = 20) {
    Programa p = programa({declarar("s, t", TipoDato::String), declarar("i"), declarar("ok", TipoDato::Boolean),
                           asignar("s", "'a'"),
                           para("i", "1", std::to_string(duplicaciones), "", {asignar("s", "s & s")}),
                           asignar("t", "s"), asignar("ok", expresion)});
    id_paso = p.functions[0].body.back().id;
    return p;
}

TEST(PlazoEnUnPaso, LaSesionTerminaElPasoConElMensajeDelPlazo) {
    for (const auto& c : casos()) {
        std::string id;
        auto plazo = std::make_shared<PlazoEjecucion>("Se agotó el tiempo de 1 s de esta solicitud");
        Sesion s = iniciar_sesion(programa_largo(c.expresion(), id), 1, std::nullopt, plazo);
        while (s.estado == EstadoSesion::EnPausa && !(s.posicion && s.posicion->bloque == id)) avanzar_sesion(s);
        ASSERT_EQ(s.estado, EstadoSesion::EnPausa) << c.nombre;
        const std::uint64_t pasos = s.pasos;
        const std::uint64_t antes = plazo->trabajo();
        plazo->cancelar();
        avanzar_sesion(s);
        EXPECT_EQ(s.estado, EstadoSesion::ConError) << c.nombre;
        ASSERT_TRUE(s.error) << c.nombre;
        EXPECT_EQ(s.error->mensaje, "Se agotó el tiempo de 1 s de esta solicitud") << c.nombre;
        EXPECT_EQ(s.error->bloque, id) << c.nombre;
        EXPECT_TRUE(plazo->agotado()) << c.nombre;
        EXPECT_EQ(s.pasos, pasos) << c.nombre << ": the step never ended";
        EXPECT_LE(plazo->trabajo() - antes, TRABAJO_MAXIMO + TRAMO_TRABAJO) << c.nombre;
    }
}

TEST(PlazoEnUnPaso, ElPresupuestoDeLaSolicitudCuentaElPasoDetenido) {
    // correr_con_plazo tells its callers (the protocol's runs, the
    // assistant's run_program) that the budget ran out, whether between
    // steps or inside one.
    PresupuestoEjecuciones p(std::chrono::hours(1), presupuesto_memoria());
    std::string id;
    Sesion s = iniciar_sesion(programa_largo(casos()[0].expresion(), id), 1, std::nullopt, p.plazo_ejecucion());
    while (s.estado == EstadoSesion::EnPausa && !(s.posicion && s.posicion->bloque == id)) avanzar_sesion(s);
    ASSERT_EQ(s.estado, EstadoSesion::EnPausa);
    s.plazo->cancelar();
    std::size_t usadas = 0;
    EXPECT_TRUE(correr_con_plazo(s, {}, usadas, LIMITE_PASOS, &p));
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->mensaje, mensaje_tiempo_agotado(std::chrono::hours(1)));
    EXPECT_EQ(s.error->bloque, id);
}

TEST(PlazoEnUnPaso, SoltarLaSesionDetieneElPasoEnCurso) {
    // Dropping a run cancels its bound: the join never waits for a long step.
    std::string id;
    auto plazo = std::make_shared<PlazoEjecucion>("x");
    std::uint64_t antes = 0;
    {
        Sesion s = iniciar_sesion(programa_largo(casos()[2].expresion(), id), 1, std::nullopt, plazo);
        while (s.estado == EstadoSesion::EnPausa && !(s.posicion && s.posicion->bloque == id)) avanzar_sesion(s);
        ASSERT_EQ(s.estado, EstadoSesion::EnPausa);
        antes = plazo->trabajo();
        s.comandos.enviar(comando::Continuar{});  // the step starts; nobody waits for it
    }
    // Whether the step began before the run was dropped or not, it did not run whole.
    EXPECT_LE(plazo->trabajo() - antes, TRABAJO_MAXIMO + TRAMO_TRABAJO);
}

TEST(PlazoEnUnPaso, ElPlazoPorEntregaEmpiezaConCadaOrden) {
    // The editor's bound counts from each command the interpreter takes: the
    // quick steps before never add up to it, and the step that would walk a
    // 128 KiB text 16 384 times (many seconds' work) stops at it. One second
    // is far below that step and far above any of the others: each stores a
    // text of 128 KiB at most (of 1 MiB, storing took more than a second on
    // a busy machine under the sanitizers).
    std::string id;
    const auto por_entrega = std::chrono::milliseconds(1000);
    auto plazo = std::make_shared<PlazoEjecucion>(mensaje_paso_largo(por_entrega),
                                                  PlazoEjecucion::Reloj::time_point::max(), por_entrega);
    Sesion s = iniciar_sesion(programa_largo(equilibrada("s[131071] = 'a'", "and", 16384), id, 17), 1, std::nullopt,
                              plazo);
    avanzar_sesion(s);
    // A run left paused longer than the bound steps on: the time counts from
    // the next command, not from the last one.
    std::this_thread::sleep_for(por_entrega + std::chrono::milliseconds(100));
    while (s.estado == EstadoSesion::EnPausa && !(s.posicion && s.posicion->bloque == id)) avanzar_sesion(s);
    ASSERT_EQ(s.estado, EstadoSesion::EnPausa);
    avanzar_sesion(s);
    EXPECT_EQ(s.estado, EstadoSesion::ConError);
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->mensaje, "El paso tardó más de 1 s; se detuvo la ejecución");
    EXPECT_EQ(s.error->bloque, id);
}

}  // namespace
}  // namespace tolvani

namespace tolvani {
namespace {

// The short report of a run whose report its deadline cut: its state and
// the deadline's message, nothing of what it wrote.
void esperar_reporte_corto(const nlohmann::json& r, std::chrono::milliseconds tiempo) {
    EXPECT_EQ(r["estado"], "error");
    EXPECT_EQ(r["error"]["mensaje"], mensaje_tiempo_agotado(tiempo));
    EXPECT_TRUE(r["consola"].empty()) << "the report was made whole";
    EXPECT_TRUE(r["traza"].empty()) << "the report was made whole";
}

// The report of a run and its cut to the reply are made within the request's
// time too: a report of thousands of lines whose time is up stops, rather
// than answering long after its line's deadline.
TEST(PlazoDelReporte, ElReporteYSuCorteMiranElPlazo) {
    Sesion s = iniciar_sesion(programa({declarar("k"), para("k", "1", "3000", "1", {escribir("k")})}), 1);
    correr_en_lotes(s);
    ASSERT_EQ(s.estado, EstadoSesion::Finalizado);
    const auto vencida = [] { return Cota(Cota::Reloj::now() - std::chrono::seconds(1), std::chrono::seconds(60), SIZE_MAX); };
    Cota c = vencida();
    esperar_reporte_corto(reporte_de_sesion(std::move(s), 0, &c), std::chrono::seconds(60));
    nlohmann::json grande = nlohmann::json::array();
    for (int i = 0; i < 3000; ++i) grande.push_back("linea");
    c = vencida();
    EXPECT_THROW(tamano_json(grande, &c), CotaAgotada);
    c = vencida();
    EXPECT_THROW(acotar_json(grande, 100, &c), CotaAgotada);
    // Within its time, the same as without a cota.
    Cota holgada(Cota::Reloj::now() + std::chrono::hours(1), std::chrono::hours(1), SIZE_MAX);
    nlohmann::json copia = grande;
    EXPECT_EQ(acotar_json(grande, 100, &holgada), acotar_json(copia, 100));
    EXPECT_EQ(grande, copia);
}

// A trace line may quote names of megabytes, the first to quote one counting
// it: the report looks at the clock at every trace line, and a short trace
// past its time gives the short report too.
TEST(PlazoDelReporte, CadaLineaDeLaTrazaMiraElPlazo) {
    Sesion s = iniciar_sesion(programa({declarar("k"), para("k", "1", "3", "1", {escribir("k")})}), 1);
    correr_en_lotes(s);
    ASSERT_EQ(s.estado, EstadoSesion::Finalizado);
    ASSERT_FALSE(s.traza.empty());
    ASSERT_LT(s.traza.size() + s.consola.size(), Cota::PASOS_RELOJ);
    Cota c(Cota::Reloj::now() - std::chrono::seconds(1), std::chrono::seconds(60), SIZE_MAX);
    esperar_reporte_corto(reporte_de_sesion(std::move(s), 0, &c), std::chrono::seconds(60));
}

// The console alone is held to the request's bounds as the report copies it:
// a run of millions of short lines whose trace is short (or taken) would
// otherwise be copied whole past its time or its memory before anything
// looked. Here a console of 3 000 lines and no trace or variables.
TEST(PlazoDelReporte, LaConsolaMiraElPlazoYLaMemoria) {
    struct Caso {
        const char* que;
        Cota cota;
        std::string mensaje;
    };
    const auto ahora = Cota::Reloj::now();
    Caso casos[] = {
        {"su tiempo pasó", Cota(ahora - std::chrono::seconds(1), std::chrono::seconds(60), SIZE_MAX),
         mensaje_tiempo_agotado(std::chrono::seconds(60))},
        // The process already holds more than the request may.
        {"su memoria pasó", Cota(ahora + std::chrono::hours(1), std::chrono::hours(1), SIZE_MAX, 1),
         MENSAJE_SIN_MEMORIA},
    };
    for (Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Sesion s;
        for (int i = 0; i < 3000; ++i) s.consola.push_back({"linea " + std::to_string(i), "b1", std::nullopt, 1});
        ASSERT_TRUE(s.traza.empty());
        // Past either bound the report is the short one that says which (a
        // run that started still ends as a run).
        const nlohmann::json r = reporte_de_sesion(std::move(s), 0, &c.cota);
        EXPECT_EQ(r["estado"], "error");
        EXPECT_EQ(r["error"]["mensaje"], c.mensaje);
        EXPECT_TRUE(r["consola"].empty()) << "the report was made whole";
    }
}

// Each trace line here quotes two names of 8 MiB: its function's, in the
// line's head (written by the report), and its loop variable's, in its text
// (measured by the interpreter as each batch ends, and written by the
// report). Counted to tell their lengths at every line, the report of 5 000
// lines took some fifty times as long as the run, past its deadline and the
// grace, and a run in batches counted each line's once more; counted once,
// the run and its report end well within the time of a run twice as long.
TEST(PlazoDelReporte, UnNombreLargoSeCuentaUnaVez) {
    constexpr std::size_t MiB = std::size_t{1} << 20;
    const std::string variable(8 * MiB, 'k');
    Programa prog = programa({declarar(variable), para(variable, "1", "30000", "1", {})});
    prog.functions[0].name = std::string(8 * MiB, 'f');
    const auto compartido = std::make_shared<const Programa>(std::move(prog));
    // Its run alone, in one batch (the names are read and folded as it
    // starts): the request has twice that and a little more.
    const auto t0 = Cota::Reloj::now();
    {
        Sesion s = iniciar_sesion_compartida(compartido, 1, std::nullopt, nullptr);
        std::size_t usadas = 0;
        correr_con_plazo(s, {}, usadas, UINT64_MAX, nullptr);
        ASSERT_EQ(s.estado, EstadoSesion::Finalizado);
    }
    const auto corrida = std::chrono::duration_cast<std::chrono::milliseconds>(Cota::Reloj::now() - t0);
    PresupuestoEjecuciones p(2 * corrida + std::chrono::milliseconds(200), std::size_t{1} << 30);
    nlohmann::json r;
    ASSERT_NO_THROW(r = ejecutar_con_presupuesto(compartido, {}, UINT64_MAX, std::nullopt, p, false, MAX_RESULTADOS));
    EXPECT_EQ(r["estado"], "terminado") << r["error"].dump();
    ASSERT_FALSE(r["traza"].empty());
    // Each name is quoted by its first characters and its length.
    const std::string ultima = r["traza"].back();
    const std::string largo = "… (8388608 caracteres)";
    EXPECT_NE(ultima.find(largo + " · Para kkk"), std::string::npos) << ultima.substr(0, 40);
    EXPECT_NE(ultima.find(largo + " = 30001 (hasta 30000)"), std::string::npos) << ultima.substr(ultima.size() - 80);
}

// A run its deadline stopped still gets its report: the report has its own
// short grace beyond the deadline.
TEST(PlazoDelReporte, UnaEjecucionDetenidaPorSuPlazoTieneSuReporte) {
    PresupuestoEjecuciones p(std::chrono::milliseconds(200), std::size_t{1} << 30);
    // Each turn joins and compares a text of 1 MiB.
    const Programa prog =
        programa({declarar("s", TipoDato::String), declarar("b", TipoDato::Boolean), declarar("k"),
                  asignar("s", "\"x\""), para("k", "1", "20", "1", {asignar("s", "s + s")}),
                  mientras("verdadero", {asignar("b", "s = s + \"x\"")})});
    const nlohmann::json r = ejecutar_con_presupuesto(prog, {}, UINT64_MAX, std::nullopt, p, false, MAX_RESULTADOS);
    EXPECT_EQ(r["estado"], "error");
    EXPECT_EQ(r["error"]["mensaje"], mensaje_tiempo_agotado(std::chrono::milliseconds(200)));
    EXPECT_FALSE(r["traza"].empty());
}

// The report copies the output once more after the run: a run held by the
// request's memory alone (its charges see a whole GiB) ends on the output
// that would leave no room for that copy, and its report is still made
// within the same memory. It was refused whole before (CotaAgotada).
TEST(PlazoDelReporte, LaSalidaDejaLugarParaSuCopiaEnElReporte) {
    constexpr std::size_t MiB = std::size_t{1} << 20;
    PresupuestoEjecuciones p(std::chrono::minutes(1), 24 * MiB);
    std::vector<Bloque> cuerpo = {declarar("s", TipoDato::String), declarar("k"), asignar("s", "\"x\""),
                                  para("k", "1", "20", "1", {asignar("s", "s + s")})};
    for (int i = 0; i < 40; ++i) cuerpo.push_back(escribir("s"));
    const Programa prog = programa(cuerpo);
    nlohmann::json r;
    ASSERT_NO_THROW(r = ejecutar_con_presupuesto(prog, {}, UINT64_MAX, std::nullopt, p, false, SIZE_MAX));
    EXPECT_EQ(r["estado"], "error");
    EXPECT_EQ(r["error"]["mensaje"], MENSAJE_SIN_MEMORIA);
    // Some of it was written, and the block named is the output refused.
    EXPECT_GE(r["salida"].size(), 4u);
    EXPECT_LT(r["salida"].size(), 24u);
    EXPECT_EQ(r["error"]["bloque"], cuerpo[4 + r["salida"].size()].id);
}

}  // namespace
}  // namespace tolvani
