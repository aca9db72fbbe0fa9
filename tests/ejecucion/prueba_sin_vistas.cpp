// A windowless run builds nothing only a window reads: the same program
// gives the same result, within the same memory, through the protocol
// server's path (many batches, ejecutar_con_presupuesto) and the command
// line's (one batch, ejecutar_sin_ventana). And a run that started always
// ends as a run, its report included.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "../interprete/programas.hpp"
#include "ayuda_sesion.hpp"
#include "ejecucion/presupuesto.hpp"
#include "ejecucion/sin_ventana.hpp"
#include "expr/valor.hpp"
#include "interprete/memoria.hpp"
#include "memoria/viva.hpp"
#include "modelo/cota.hpp"
#include "modelo/pico_en_hijo.hpp"
#include "modelo/proceso_propio.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {

using namespace prueba;

constexpr std::size_t MiB = std::size_t{1} << 20;
const std::string SIN_MEMORIA = MENSAJE_SIN_MEMORIA;

// s <- a text of 2^potencia bytes of `base`, by doubling.
std::vector<Bloque> texto_doblado(unsigned potencia, const std::string& base = "\"x\"") {
    return {declarar("s", TipoDato::String), declarar("k"), asignar("s", base),
            para("k", "1", std::to_string(potencia), "1", {asignar("s", "s + s")})};
}

// A windowless run of `programa` in one batch, to where it stops.
Sesion correr_para_reporte(std::shared_ptr<const Programa> programa) {
    Sesion s = iniciar_sesion_compartida(std::move(programa), 1, std::nullopt, nullptr, Vistas::Reporte);
    std::size_t usadas = 0;
    correr_con_plazo(s, {}, usadas, 1'000'000, nullptr);
    return s;
}

Funcion con_parametros(std::string nombre, std::vector<Param> params, std::vector<Bloque> cuerpo) {
    return funcion(std::move(nombre), std::move(params), TipoRetorno::None, "", std::move(cuerpo));
}

struct CasoSinVistas {
    const char* nombre;
    Programa programa;
    std::vector<std::string> entradas;
    const char* estado;  // how both paths end
    std::string error = {};
};

// Each held, in the server's path, a snapshot of every frame at the end of
// every batch (its texts quoted twice, once kept beside the value) or an
// array's texts counted twice, and ended "Memoria insuficiente…" where the
// command line finished.
std::vector<CasoSinVistas> casos_sin_vistas() {
    std::vector<CasoSinVistas> c;
    {
        // A text of 256 KiB down 60 calls, each adding a character: 15 MiB.
        auto p = con_parametros("P", {Param{"s", TipoDato::String, false}, Param{"n", TipoDato::Integer, false}},
                                {si("n > 0", {llamar("P", "s + \"x\", n - 1")}, {escribir("len(s)")})});
        std::vector<Bloque> main = texto_doblado(18);
        main.push_back(llamar("P", "s, 60"));
        c.push_back({"un texto por cada llamada", programa(main, {p}), {}, "terminado"});
    }
    {
        // 4 MiB copied into two more variables, then a loop of copies.
        std::vector<Bloque> main = texto_doblado(22);
        main.insert(main.begin(), declarar("t, u", TipoDato::String));
        main.push_back(asignar("t", "s"));
        main.push_back(asignar("u", "s"));
        main.push_back(para("k", "1", "20", "1", {asignar("t", "u")}));
        main.push_back(escribir("len(t) + len(u)"));
        c.push_back({"un texto copiado en otras variables", programa(main), {}, "terminado"});
    }
    {
        // 20 texts of 1 MiB in an array: 20 MiB, counted once.
        std::vector<Bloque> main = texto_doblado(20);
        main.push_back(declarar("a", TipoDato::String, "20"));
        main.push_back(para("k", "0", "19", "1", {asignar("a[k]", "s")}));
        main.push_back(escribir("len(a[19])"));
        c.push_back({"un arreglo de textos", programa(main), {}, "terminado"});
    }
    {
        // A function of a 256 KiB name, 120 calls deep, dividing by zero at
        // the bottom: each snapshot named every frame's function.
        const std::string f(256 * 1024, 'F');
        auto p = con_parametros(f, {Param{"n", TipoDato::Integer, false}},
                                {si("n > 0", {llamar(f, "n - 1")}, {escribir("1 / 0")})});
        c.push_back({"una función de nombre largo", programa({llamar(f, "120")}, {p}), {}, "error",
                     "División entre cero"});
    }
    {
        // A Leer into a variable of a 256 KiB name, 200 times: each input's
        // console line kept what it asked for (50 MiB).
        const std::string v(256 * 1024, 'v');
        std::vector<std::string> entradas;
        for (int i = 0; i < 200; ++i) entradas.push_back(std::to_string(i));
        c.push_back({"lecturas en una variable de nombre largo",
                     programa({declarar(v), declarar("k"), para("k", "1", "200", "1", {leer(v)}), escribir(v)}),
                     entradas, "terminado"});
    }
    return c;
}

TEST(SinVistas, ElServidorYLaLineaDeComandosDanLoMismo) {
    // Each case holds 15 to 26 MiB.
    constexpr std::size_t PRESUPUESTO = 40 * MiB;
    const MemoriaAcotada memoria(PRESUPUESTO);
    for (const auto& c : casos_sin_vistas()) {
        SCOPED_TRACE(c.nombre);
        const nlohmann::json linea = ejecutar_sin_ventana(c.programa, c.entradas, 1'000'000, std::nullopt);
        PresupuestoEjecuciones p(std::chrono::minutes(1), PRESUPUESTO);
        const nlohmann::json servidor =
            ejecutar_con_presupuesto(c.programa, c.entradas, 1'000'000, std::nullopt, p, true, SIZE_MAX);
        EXPECT_EQ(linea["estado"], c.estado) << linea["error"].dump();
        if (!c.error.empty()) {
            EXPECT_EQ(linea["error"]["mensaje"], c.error);
        }
        for (const char* campo : {"estado", "error", "salida", "pasos", "traza", "variables_finales"})
            EXPECT_EQ(servidor[campo], linea[campo]) << campo;
    }
}

// Where a run stops, both paths show the running function's variables (all
// a report reads), asked for then: a step limit and an input missing.
TEST(SinVistas, LasVariablesFinalesSeTomanDondeSeDetiene) {
    const Programa prog = programa({declarar("n"), declarar("t", TipoDato::String), asignar("t", "\"hola\""),
                                    declarar("a", TipoDato::Integer, "3"), asignar("a[1]", "7"), leer("n"),
                                    escribir("n")});
    struct Parada {
        const char* nombre;
        std::uint64_t limite;
        const char* estado;
    };
    for (const Parada& d : {Parada{"límite de pasos", 6, "limite_de_pasos"},
                            Parada{"faltan entradas", 1000, "faltan_entradas"}}) {
        SCOPED_TRACE(d.nombre);
        const nlohmann::json linea = ejecutar_sin_ventana(prog, {}, d.limite, std::nullopt);
        PresupuestoEjecuciones p(std::chrono::minutes(1), 64 * MiB);
        const nlohmann::json servidor = ejecutar_con_presupuesto(prog, {}, d.limite, std::nullopt, p, true, SIZE_MAX);
        ASSERT_EQ(linea["estado"], d.estado);
        EXPECT_EQ(servidor["variables_finales"], linea["variables_finales"]);
        const nlohmann::json& v = linea["variables_finales"];
        ASSERT_GE(v.size(), 2u);
        EXPECT_EQ(v[1]["nombre"], "t");
        EXPECT_EQ(v[1]["valor"], "\"hola\"");
    }
    // At the input: the array too, its element set.
    const nlohmann::json r = ejecutar_sin_ventana(prog, {}, 1000, std::nullopt);
    ASSERT_EQ(r["variables_finales"].size(), 3u);
    EXPECT_EQ(r["variables_finales"][2]["elementos"], nlohmann::json::parse(R"([null, "7", null])"));
}

// A run that fails in the step that took an input's answer shows the frame of
// that input's request, as the window does: the answer and the failure leave
// it in place, and a report never waits there to ask for it.
TEST(SinVistas, UnFalloTrasUnaEntradaMuestraLasVariablesDeLaSolicitud) {
    const Programa prog = programa({declarar("v", TipoDato::Integer, "2"), declarar("i"), asignar("i", "5"),
                                    leer("v[i]")});
    const nlohmann::json esperadas = nlohmann::json::parse(R"([
        {"elementos": [null, null], "nombre": "v", "valor": "[2]"},
        {"elementos": [], "nombre": "i", "valor": "5"}])");
    const nlohmann::json linea = ejecutar_sin_ventana(prog, {"1"}, 1000, std::nullopt);
    PresupuestoEjecuciones p(std::chrono::minutes(1), 64 * MiB);
    const nlohmann::json servidor = ejecutar_con_presupuesto(prog, {"1"}, 1000, std::nullopt, p, true, SIZE_MAX);
    Sesion ventana = iniciar_sesion(clonar_programa(prog), 1);
    correr(ventana, {"1"});
    const nlohmann::json editor = reporte_de_sesion(ventana, 1);
    for (const auto& [camino, r] : {std::pair{"línea de comandos", &linea}, std::pair{"servidor", &servidor},
                                    std::pair{"ventana", &editor}}) {
        SCOPED_TRACE(camino);
        ASSERT_EQ((*r)["estado"], "error");
        EXPECT_EQ((*r)["error"]["mensaje"], "Índice fuera de rango: v[5] (tamaño 2, válidos 0..1)");
        EXPECT_EQ((*r)["variables_finales"], esperadas);
    }
    // A failure after a pause that followed the answer keeps none: the run
    // went on from where it stopped.
    const Programa despues = programa({declarar("n"), leer("n"), asignar("n", "n / 0")});
    const nlohmann::json r = ejecutar_sin_ventana(despues, {"1"}, 1000, std::nullopt);
    ASSERT_EQ(r["estado"], "error");
    EXPECT_EQ(r["variables_finales"], nlohmann::json::array());
}

// A windowless run's pauses carry no snapshot of the frames: a report reads
// none of them.
TEST(SinVistas, LasPausasDeUnaEjecucionParaReporteNoLlevanVariables) {
    const Programa prog = programa({declarar("n"), asignar("n", "1"), asignar("n", "2")});
    Sesion ventana = iniciar_sesion(clonar_programa(prog), 1);
    Sesion reporte = iniciar_sesion_compartida(std::make_shared<const Programa>(clonar_programa(prog)), 1,
                                               std::nullopt, nullptr, Vistas::Reporte);
    for (int i = 0; i < 3; ++i) {
        avanzar_sesion(ventana);
        avanzar_sesion(reporte);
    }
    EXPECT_FALSE(ventana.pila_actual.empty());
    EXPECT_TRUE(reporte.pila_actual.empty());
    tomar_variables(reporte);
    ASSERT_EQ(reporte.pila_actual.size(), 1u);
    ASSERT_EQ(reporte.pila_actual.back().variables.size(), 1u);
    EXPECT_EQ(reporte.pila_actual.back().variables[0].valor, "1");
    correr(reporte);
    EXPECT_EQ(reporte.estado, EstadoSesion::Finalizado);
}

// A report that does not fit what its caller may hold, or the time it has
// left, still ends the run as a run: state "error", the bound's message on
// the block it ended on, its steps. Out of memory, the command line answered
// a validation-shaped failure and the server a tool error "El programa es
// demasiado grande…"; out of time, the server answered the tool error "Se
// agotó el tiempo de 60 s de esta solicitud" and no run report.
TEST(SinVistas, UnReporteQueNoCabeTerminaComoEjecucion) {
    struct Caso {
        const char* que;
        std::function<Cota()> cota;  // made once the run is over
        std::string mensaje;
    } casos[] = {
        // Whatever it held at the start is already past this cota's bound.
        {"memoria",
         [] {
             return Cota(Cota::Reloj::now() + std::chrono::minutes(1), std::chrono::minutes(1), SIZE_MAX,
                         memoria_viva() / 2);
         },
         SIN_MEMORIA},
        // Its deadline passed before the report began: the first trace line
        // written looks at the clock.
        {"tiempo",
         [] { return Cota(Cota::Reloj::now() - std::chrono::seconds(1), std::chrono::minutes(1), SIZE_MAX); },
         mensaje_tiempo_agotado(std::chrono::minutes(1))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Sesion s = iniciar_sesion_compartida(
            std::make_shared<const Programa>(programa({declarar("k"), para("k", "1", "50", "1", {escribir("k")})})),
            1, std::nullopt, nullptr, Vistas::Reporte);
        std::size_t usadas = 0;
        correr_con_plazo(s, {}, usadas, 30, nullptr);
        ASSERT_EQ(s.estado, EstadoSesion::EnPausa);
        ASSERT_FALSE(s.traza.empty());
        const std::string bloque = s.posicion->bloque;
        const std::uint64_t pasos = s.pasos;
        s.cerrar();
        Cota cota = c.cota();
        nlohmann::json r;
        ASSERT_NO_THROW(r = reporte_de_sesion(std::move(s), usadas, &cota));
        EXPECT_EQ(r["estado"], "error");
        EXPECT_EQ(r["error"]["mensaje"], c.mensaje);
        EXPECT_EQ(r["error"]["bloque"], bloque);
        EXPECT_EQ(r["pasos"], pasos);
        EXPECT_TRUE(r["salida"].empty());
        EXPECT_TRUE(r["traza"].empty());
    }
}

// A request already past its memory when its report is measured and cut
// (its copy of the program takes it all) still answers a run report, the
// short one with the memory's message, never the cut's own failure.
TEST(SinVistas, UnaSolicitudSinLugarAlCortarSuReporteTerminaComoEjecucion) {
    const Programa prog = programa({comentario(std::string(4 * MiB, 'c')), escribir("1")});
    PresupuestoEjecuciones p(std::chrono::minutes(1), 2 * MiB);
    nlohmann::json r;
    ASSERT_NO_THROW(r = ejecutar_con_presupuesto(prog, {}, 1000, std::nullopt, p, true, SIZE_MAX));
    EXPECT_EQ(r["estado"], "error");
    EXPECT_EQ(r["error"]["mensaje"], SIN_MEMORIA);
    EXPECT_TRUE(r["salida"].empty());
}

// One step that would make a block past the run's memory is refused before
// it is made: the process never holds it (seen at the next look instead, it
// had already been written). A text joined, the numbering of every block's
// pause, which the first batch makes for all functions, called or not, the
// quoted texts of an array's elements where a report reads them, a text in
// capitals, up to three times as long, and the preparation of a Declarar of
// many names.
// Windowless, so that no pause's snapshot refuses first.
TEST(SinVistas, UnPasoGrandeSeRehusaAntesDeHacerse) {
    struct Caso {
        const char* nombre;
        Programa programa;
    };
    std::vector<Caso> casos;
    {
        // s: 4 MiB, and the two copies the join is made of beside it (12
        // MiB); the join would make 8 MiB more, 20 at once.
        std::vector<Bloque> main = texto_doblado(22);
        main.insert(main.begin(), declarar("t", TipoDato::String));
        main.push_back(asignar("t", "s + s"));
        casos.push_back({"un texto unido", programa(main)});
    }
    {
        // 200 000 comments in a function never called: some 50 MiB of
        // numbering.
        std::vector<Bloque> comentarios(200'000, comentario(""));
        for (std::size_t i = 0; i < comentarios.size(); ++i) comentarios[i].id = "c" + std::to_string(i);
        casos.push_back({"la numeración de las pausas",
                         programa({declarar("k"), para("k", "1", "10", "1", {})},
                                  {con_parametros("F", {}, std::move(comentarios))})});
    }
    {
        // 12 texts of 1 MiB in an array, then an input nobody gives: where
        // the run stops, its variables' quoted texts would be 12 MiB more.
        std::vector<Bloque> main = texto_doblado(20);
        main.push_back(declarar("a", TipoDato::String, "12"));
        main.push_back(para("k", "0", "11", "1", {asignar("a[k]", "s")}));
        main.push_back(leer("k"));
        casos.push_back({"los textos de un arreglo donde se detiene", programa(main)});
    }
    {
        // s: 4 MiB of 'ΐ', and its copy as upper's argument; in capitals
        // each is three letters: 12 MiB more.
        std::vector<Bloque> main = texto_doblado(21, "\"ΐ\"");
        main.insert(main.begin(), declarar("t", TipoDato::String));
        main.push_back(asignar("t", "upper(s)"));
        casos.push_back({"un texto en mayúsculas", programa(main)});
    }
    {
        // One Declarar of 300 000 names: its list, its slots, its table and
        // its trace line, some 40 MiB made before its first step.
        std::string nombres;
        for (int i = 0; i < 300'000; ++i) nombres += (i ? ",v" : "v") + std::to_string(i);
        casos.push_back({"los nombres de un Declarar", programa({declarar(nombres), escribir("1")})});
    }
    {
        // One Declarar of 3 100 names of about 1 000 letters (3 MiB): its
        // preparation fits, but the step's copies of the names and of its
        // trace line would make 6 MiB more.
        std::string nombres;
        for (int i = 0; i < 3'100; ++i) nombres += (i ? "," : "") + std::string(990, 'v') + std::to_string(i);
        casos.push_back({"los nombres largos que un Declarar copia", programa({declarar(nombres), escribir("1")})});
    }
    constexpr std::size_t PRESUPUESTO = 16 * MiB;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto compartido = std::make_shared<const Programa>(clonar_programa(c.programa));
        const MemoriaAcotada memoria(PRESUPUESTO);
        reiniciar_pico_memoria();
        const std::size_t antes = memoria_viva();
        const Sesion s = correr_para_reporte(compartido);
        ASSERT_TRUE(s.error) << "the run did not end with the memory error";
        EXPECT_EQ(s.error->mensaje, SIN_MEMORIA);
        // The run's own bound, the thread's room and each thread's unfolded
        // change: nothing of the step it refused.
        EXPECT_LE(pico_memoria(), antes + PRESUPUESTO + MiB) << (pico_memoria() - antes) / 1024 << " KiB";
    }
}

// A Declarar of a million names, some 230 MiB of numbering within a budget
// of 512 MiB: the process's resident bound, 48 MiB above what it holds as
// the run starts, stops its preparation as the names are numbered. Only
// the names' list (31 MiB) is made before; unlooked, the whole numbering
// was made and the run finished past the bound.
TEST(SinVistas, LaPreparacionDeUnDeclararSeDetieneEnElLimiteDelProceso) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer's shadow is resident too";
    // Its bound is read from the process's resident size, which pages that
    // earlier tests left to the allocator would keep from growing.
    if (prueba::en_proceso_propio()) return;
    std::string nombres;
    for (std::size_t i = 0; i < 1'000'000; ++i) nombres += (i ? ",v" : "v") + std::to_string(i);
    const auto compartido =
        std::make_shared<const Programa>(programa({declarar(nombres), escribir("1")}));
    std::string().swap(nombres);
    const MemoriaAcotada memoria(512 * MiB);
    devolver_al_sistema();
    const LimiteProceso limite(SIZE_MAX, memoria_residente() + 48 * MiB);
    reiniciar_pico_memoria();
    const std::size_t antes = memoria_viva();
    const Sesion s = correr_para_reporte(compartido);
    ASSERT_TRUE(s.error) << "the run passed the process's bound and finished";
    EXPECT_EQ(s.error->mensaje, SIN_MEMORIA);
    EXPECT_LT(pico_memoria() - antes, 160 * MiB) << (pico_memoria() - antes) / 1024 << " KiB";
}

// A Real read from an answer of 8 MiB that is no number: reading it takes a
// trimmed copy for a moment, which no charge foresees (the answer is
// refused and asked for again), beside the answer and its console line: 24
// MiB over what the run holds at most, 16 at any look. Then "3,5".
// Run with `presupuesto`, in batches.
Sesion real_tras_una_respuesta_enorme(std::size_t presupuesto, Vistas vistas, std::string* bloque = nullptr) {
    Bloque pide = leer("x");
    if (bloque) *bloque = pide.id;
    const std::vector<std::string> respuestas{std::string(8 * MiB, 'a'), "3,5"};
    const MemoriaAcotada memoria(presupuesto);
    const std::vector<Bloque> main{declarar("x", TipoDato::Real), pide, escribir("x")};
    Sesion s = iniciar_sesion_compartida(std::make_shared<const Programa>(programa(main)), 1, std::nullopt, nullptr,
                                         vistas);
    correr_en_lotes(s, respuestas);
    return s;
}

// What a step makes that its charges did not foresee passes the thread's
// ceiling and ends the run at its next look, though it is gone by then.
TEST(SinVistas, LoQueUnPasoTomaSinCargoTerminaLaEjecucionEnSuSiguienteMirada) {
    std::string id;
    Sesion s = real_tras_una_respuesta_enorme(24 * MiB, Vistas::Reporte, &id);
    ASSERT_EQ(s.estado, EstadoSesion::ConError) << lineas(s, TipoLinea::Salida).size();
    EXPECT_EQ(s.error->mensaje, SIN_MEMORIA);
    EXPECT_EQ(s.error->bloque, id);
    // With the room for it, the same program ends.
    Sesion bien = real_tras_una_respuesta_enorme(48 * MiB, Vistas::Reporte);
    EXPECT_EQ(bien.estado, EstadoSesion::Finalizado);
    EXPECT_EQ(lineas(bien, TipoLinea::Salida), std::vector<std::string>{"3.5"});
}

// The same in the editor, which runs in batches and reads the variables: the
// summary sent after the failure took their snapshot, whose work charge
// looked at the memory again and threw past the run's handler; the
// controller saw only the thread gone, "La ejecución se interrumpió" with
// no block.
TEST(SinVistas, UnaEjecucionEnLotesDetenidaPorSuMemoriaNombraSuBloque) {
    std::string id;
    Sesion s = real_tras_una_respuesta_enorme(24 * MiB, Vistas::Ventana, &id);
    ASSERT_EQ(s.estado, EstadoSesion::ConError);
    EXPECT_EQ(s.error->mensaje, SIN_MEMORIA);
    EXPECT_EQ(s.error->bloque, id);
    // And the batch's summary came before it: the variables where it stopped.
    const PilaVista& pila = s.pila_actual.empty() ? s.pila_anterior : s.pila_actual;
    ASSERT_EQ(pila.size(), 1u);
    ASSERT_EQ(pila.back().variables.size(), 1u);
    // x was never given a value: the look refused the answer before.
    EXPECT_FALSE(pila.back().variables[0].valor);
}

// A line written by many output blocks grows with what they write: in one
// text grown in place it doubled (6 MiB held in 8, moved at 4 for a moment
// beside the 4 before), and whether a look fell on that moment decided
// whether the run had memory left, by the thread's timing. Its report takes
// the line out piece by piece: with the copy the output list makes, twice
// what was written at most.
TEST(SinVistas, UnaLineaLargaCreceConLoQueSeEscribe) {
    std::vector<Bloque> main = texto_doblado(16);
    main.insert(main.begin(), declarar("j"));
    main.push_back(para("j", "1", "96", "1", {escribir("s", false)}));
    main.push_back(escribir("\"!\""));
    const auto compartido = std::make_shared<const Programa>(programa(main));
    const MemoriaAcotada memoria(64 * MiB);
    reiniciar_pico_memoria();
    const std::size_t antes = memoria_viva();
    const nlohmann::json r = ejecutar_sin_ventana(compartido, {}, 1'000'000, std::nullopt);
    const std::size_t pico = pico_memoria() - antes;
    ASSERT_EQ(r["estado"], "terminado");
    ASSERT_EQ(r["salida"].size(), 1u);
    const std::string& linea = r["salida"][0].get_ref<const std::string&>();
    EXPECT_EQ(linea.size(), 6 * MiB + 1);
    EXPECT_EQ(linea.find_first_not_of('x'), 6 * MiB);
    EXPECT_EQ(r["consola"][0]["texto"], r["salida"][0]);
    // Twice the line, and a MiB or so for the program, its run and the report.
    EXPECT_LE(pico, 14 * MiB) << pico / 1024 << " KiB";
}

// An array's storage is part of what the process holds, though calloc
// makes it; and a text's quoted form is as long as it needs.
TEST(SinVistas, ElAlmacenDeUnArregloYUnTextoCitadoCuentanLoQueOcupan) {
    const std::size_t antes = memoria_viva();
    {
        const Arreglo a = Arreglo::nuevo(1'000'000);
        EXPECT_GE(memoria_viva(), antes + 1'000'000 * sizeof(Elemento));
    }
    EXPECT_LE(memoria_viva(), antes + MiB / 16);
    const std::string citado = valor_a_texto_citado(Valor(std::string(4 * MiB, 'x')));
    EXPECT_EQ(citado.size(), 4 * MiB + 2);
    EXPECT_LT(citado.capacity(), 4 * MiB + 64);
}

}  // namespace
}  // namespace tolvani
