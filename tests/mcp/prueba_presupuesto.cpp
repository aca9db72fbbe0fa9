// Runs of one request share one budget: memory, time and the reply's size.
// A small request asking for many greedy runs must stay within all three.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdio>

#include "ejecucion/presupuesto.hpp"
#include "interprete/memoria.hpp"
#include "mcp/bucle.hpp"
#include "mcp/catalogo.hpp"
#include "mcp/herramientas.hpp"
#include "modelo/documento.hpp"
#include "modelo/en_hijo_vigilado.hpp"
#include "modelo/pico_en_hijo.hpp"
#include "modelo/proceso_propio.hpp"
#include "modelo/json_lector.hpp"
#include "corte_por_tiempo.hpp"
#include "proyecto_temporal.hpp"

namespace tolvani {
namespace {

using nlohmann::json;
using prueba::crece_en_hijo;
using prueba::pico_kib;

// Doubles a text and prints it at every turn: each run writes as much as its
// budget lets it.
const char* const VORAZ = R"J({"format":"tolvani","version":1,"title":"Voraz","functions":[
  {"id":"fmain001","name":"Main","body":[
    {"id":"d1","type":"declare","names":"s","varType":"String","isArray":false,"size":""},
    {"id":"a1","type":"assign","target":"s","expr":"\"xy\""},
    {"id":"w1","type":"while","cond":"verdadero","body":[
      {"id":"a2","type":"assign","target":"s","expr":"s + s"},
      {"id":"o1","type":"output","expr":"s","newline":true}]}]}]})J";

const std::string& CICLO = prueba::CICLO_LENTO;
using prueba::llamada;

json casos(int n) {
    json c = json::array();
    for (int i = 0; i < n; ++i) c.push_back({{"nombre", "caso " + std::to_string(i)}, {"salida_esperada", {"x"}}});
    return c;
}

// The tool's result inside a reply line.
json resultado(const std::string& linea) {
    auto r = leer_json(linea);
    EXPECT_TRUE(r.has_value());
    if (!r) return {};
    const json& texto = (*r)["result"]["content"][0]["text"];
    auto v = leer_json(texto.get<std::string>());
    return v ? *v : json(texto);
}

class Presupuesto : public ::testing::Test {
protected:
    void SetUp() override {
        antes_memoria_ = presupuesto_memoria();
        antes_tiempo_ = tiempo_peticion();
    }
    void TearDown() override {
        fijar_presupuesto_memoria(antes_memoria_);
        fijar_tiempo_peticion(antes_tiempo_);
    }
    prueba::ProyectoTemporal proyecto_;
    std::size_t antes_memoria_ = 0;
    std::chrono::milliseconds antes_tiempo_{};
};

TEST_F(Presupuesto, SeisCasosDeUnaPeticionPequenaCompartenMemoriaYRespuesta) {
    // A smaller budget than the real 1 GiB keeps the test quick; the
    // bounds scale with it. The text doubles, so a run stops at the same
    // length for any budget between two powers of two: 192 MiB takes about
    // a quarter of the time of 256 MiB, with the same room under the memory
    // bound (the peak measured about 470 of 768 MiB, against 730 of
    // 1 024 MiB).
    // Under the sanitizer the memory bound is not checked (below), so a
    // quarter of that budget, one doubling short of 64 MiB's, still fails
    // every case and cuts the reply, in a quarter of the time.
    constexpr std::size_t MEMORIA = std::size_t{prueba::BAJO_SANITIZADOR ? 48 : 192} << 20;
    fijar_presupuesto_memoria(MEMORIA);
    // Memory and reply are what is measured here: on a busy machine the six
    // runs may take longer than the request's 60 s, and the cases would stop there.
    fijar_tiempo_peticion(std::chrono::minutes(10));
    const std::string linea = llamada(1, "tolvani_probar_casos", {{"programa", json::parse(VORAZ)}, {"casos", casos(6)}});
    ASSERT_LT(linea.size(), 1200u);  // about 1 KB

    const long antes = pico_kib();
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<std::string> respuestas = atender_linea(linea, proyecto_.raiz());
    const auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long pico = pico_kib();
    std::printf("[pico] seis casos: respuesta %zu bytes, %.1f s, pico %ld KiB (antes %ld KiB)\n",
                respuestas.empty() ? 0 : respuestas[0].size(), segundos, pico, antes);

    ASSERT_EQ(respuestas.size(), 1u);
    EXPECT_LE(respuestas[0].size(), MAX_RESPUESTA);
    const json r = resultado(respuestas[0]);
    ASSERT_EQ(r["resultados"].size(), 6u);
    EXPECT_EQ(r["total"], 6);
    EXPECT_EQ(r["pasan"], 0);
    // The outputs were cut, and the cut is marked.
    EXPECT_NE(respuestas[0].find("truncado"), std::string::npos);
    for (const json& c : r["resultados"]) EXPECT_EQ(c["estado"], "error") << c["caso"];
    // Memory: one run's budget and what the request keeps, not six of them.
    // The sanitizer's quarantine and shadow pages inflate the resident size,
    // so the figure is checked in the plain build only.
    if (!prueba::BAJO_SANITIZADOR) {
        EXPECT_LT(static_cast<std::size_t>(pico - antes) * 1024, 4 * MEMORIA);
    }
    EXPECT_EQ(presupuesto_memoria(), MEMORIA);  // the process's budget is back
}

TEST_F(Presupuesto, UnaEjecucionVorazNoGuardaSusTextosVariasVeces) {
    // One run alone, in a child process whose peak starts afresh. Its texts
    // are held by the run (counted), by the last batch's trace lines and by
    // the report: each once, whichever thread gets the CPU first.
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer inflates the resident size";
    constexpr std::size_t MEMORIA = std::size_t{128} << 20;
    ProgramaLeido leido = leer_programa(VORAZ);
    ASSERT_TRUE(leido.programa.has_value());
    const long crecimiento = crece_en_hijo([&] {
        fijar_presupuesto_memoria(MEMORIA);
        PresupuestoEjecuciones p(std::chrono::hours(1), MEMORIA);
        const json r = ejecutar_con_presupuesto(*leido.programa, {}, 1000000, std::nullopt, p, true, SIZE_MAX);
        return r["estado"] == "error";
    });
    ASSERT_GE(crecimiento, 0) << "the run did not end with its error";
    std::printf("[pico] una ejecución: crece %ld KiB\n", crecimiento);
    // The budget, the report's copy of the output and a little more.
    EXPECT_LT(static_cast<std::size_t>(crecimiento) * 1024, 5 * MEMORIA / 2);
}

TEST_F(Presupuesto, ElTiempoDeUnaPeticionSeReportaComoErrorDeLaEjecucion) {
    // No run here ends before the line's 300 ms; where the deadline falls
    // (reading the line, loading the program, before the first case or
    // inside a run) depends on the machine, and each place is checked.
    fijar_tiempo_peticion(std::chrono::milliseconds(300));
    const std::string agotado = "Se agotó el tiempo de 1 s de esta solicitud";
    struct Caso {
        const char* nombre;
        std::string linea;
        std::size_t mensajes;
        bool lote;
        std::string id;
    } casos_[] = {
        {"probar_casos", llamada(1, "tolvani_probar_casos", {{"programa", json::parse(CICLO)}, {"casos", casos(6)}}),
         1, false, "1"},
        {"ejecutar", llamada(2, "tolvani_ejecutar", {{"programa", json::parse(CICLO)}, {"max_pasos", 100000000}}), 1,
         false, "2"},
        {"lote", "[" + llamada(3, "tolvani_ejecutar", {{"programa", json::parse(CICLO)}, {"max_pasos", 100000000}}) +
                     "," + llamada(4, "tolvani_ejecutar", {{"programa", json::parse(CICLO)}, {"max_pasos", 100000000}}) +
                     "]",
         2, true, "null"},
    };
    for (const Caso& c : casos_) {
        SCOPED_TRACE(c.nombre);
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::string> lineas = atender_linea(c.linea, proyecto_.raiz());
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        // The whole line, however many runs it asks for and wherever its
        // deadline fell: its 300 ms and the report's grace, far below what
        // its 10^8 steps would take (generous, for sanitizer builds on a
        // busy machine).
        EXPECT_LT(ms, 30000);
        // A batch stops at its second message at the latest: the first
        // message's run is cut.
        const std::vector<std::string> respuestas =
            prueba::respuestas_antes_del_plazo(std::move(lineas), c.mensajes, c.lote, c.id);
        EXPECT_LE(respuestas.size(), 1u);
        for (const std::string& l : respuestas) {
            std::optional<json> r = prueba::resultado_cortado(l);
            if (!r) continue;
            json uno = *r;
            if (r->contains("resultados")) {
                // The cases stop at the one the deadline cut, and say so;
                // cut before the first, none is shown and the note says why.
                json& resultados = (*r)["resultados"];
                EXPECT_EQ(r->value("nota", ""), "Resultados incompletos: se muestran los primeros " +
                                                    std::to_string(resultados.size()) +
                                                    " de 6 casos; se agotó el tiempo de 1 s de esta solicitud.");
                EXPECT_EQ((*r)["total"], 6);
                if (resultados.empty()) {
                    EXPECT_EQ((*r)["pasan"], 0);
                    continue;
                }
                uno = resultados.back();
            }
            EXPECT_EQ(uno["estado"], "error") << l.substr(0, 300);
            const std::string todo = uno.dump();
            EXPECT_NE(todo.find(agotado), std::string::npos) << todo.substr(0, 300);
        }
    }
}

// One output line: "x", or 'a' doubled `veces` times.
json imprime(int veces) {
    json cuerpo = {{{"id", "d1"}, {"type", "declare"}, {"names", "s"}, {"varType", "String"}},
                   {{"id", "a1"}, {"type", "assign"}, {"target", "s"}, {"expr", veces == 0 ? "'x'" : "'a'"}}};
    if (veces > 0) {
        cuerpo.push_back({{"id", "d2"}, {"type", "declare"}, {"names", "i"}, {"varType", "Integer"}});
        cuerpo.push_back({{"id", "f1"},
                          {"type", "for"},
                          {"variable", "i"},
                          {"from", "1"},
                          {"to", std::to_string(veces)},
                          {"body", {{{"id", "a2"}, {"type", "assign"}, {"target", "s"}, {"expr", "s & s"}}}}});
    }
    cuerpo.push_back({{"id", "o1"}, {"type", "output"}, {"expr", "s"}});
    return {{"functions", {{{"name", "Main"}, {"body", std::move(cuerpo)}}}}};
}

// The result of tolvani_probar_casos in a watched child, so that a
// regression that runs every case (minutes) fails instead of holding the suite.
json probar_vigilado(const json& argumentos, const std::filesystem::path& raiz, unsigned segundos = 60) {
    const std::string r = prueba::en_hijo_vigilado([&] {
        SalidaHerramienta s = mcp_herramienta("tolvani_probar_casos", argumentos, raiz);
        return s.fallo() ? "falla: " + *s.error : s.valor.dump();
    }, segundos);
    auto v = leer_json(r);
    EXPECT_TRUE(v.has_value()) << r.substr(0, 300);
    return v ? *v : json();
}

TEST_F(Presupuesto, LosCasosSeDetienenAlAgotarseElTiempoYLoDicen) {
    // 50 000 quick cases and 300 ms: the cases stop at the deadline; the
    // ones run are there, passing, and the note says how many of how many.
    fijar_tiempo_peticion(std::chrono::milliseconds(300));
    const json caso = {{"salida_esperada", {"x"}}};
    const json argumentos = {{"programa", imprime(0)}, {"casos", json(std::vector<json>(50000, caso))}};
    // On a busy machine the deadline may fall before the first case (a
    // process's first request also pays its one-time set-up): that answer
    // is checked as well, and the request is made again until cases ran.
    std::size_t n = 0;
    for (int intento = 0; intento < 10 && n == 0; ++intento) {
        const json r = probar_vigilado(argumentos, proyecto_.raiz());
        ASSERT_TRUE(r.contains("resultados")) << r.dump().substr(0, 300);
        n = r["resultados"].size();
        EXPECT_LT(n, 50000u);
        EXPECT_EQ(r["total"], 50000);
        // All pass but perhaps the last, cut inside its run.
        EXPECT_GE(r["pasan"].get<std::size_t>() + 1, n);
        EXPECT_EQ(r.value("nota", ""), "Resultados incompletos: se muestran los primeros " + std::to_string(n) +
                                           " de 50000 casos; se agotó el tiempo de 1 s de esta solicitud.");
    }
    EXPECT_GT(n, 0u);
}

TEST_F(Presupuesto, LosCasosSeDetienenDondeLaRespuestaSeLlena) {
    // 64 KiB left of the reply by earlier messages of a batch: small results
    // fill it case by case, an output of 128 KiB passes it at once; either
    // way no case runs past it, and the result is not given cut: the batch
    // is told to stop there. What the cases kept is charged: at most the
    // room and one case.
    constexpr std::size_t ESPACIO = 64 << 10;
    struct Caso {
        const char* que;
        json programa;
        std::size_t casos;
    };
    const Caso casos[] = {
        {"resultados pequeños", imprime(0), 3000},
        {"salidas de 128 KiB", imprime(17), 40},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        PresupuestoEjecuciones pr;
        pr.gastar_resultados(pr.resultados() - ESPACIO);
        const std::size_t memoria = pr.memoria();
        AmbitoPresupuesto a(pr);
        const json casos_ = std::vector<json>(c.casos, json::object());
        const SalidaHerramienta s =
            mcp_herramienta("tolvani_probar_casos", {{"programa", c.programa}, {"casos", casos_}}, proyecto_.raiz());
        ASSERT_TRUE(s.fallo());
        EXPECT_EQ(*s.error, "El resultado no cabe en los 65536 bytes que quedan para las respuestas de esta línea");
        EXPECT_TRUE(pr.sin_lugar());
        EXPECT_EQ(pr.resultados(), ESPACIO);
        EXPECT_LT(memoria - pr.memoria(), ESPACIO + (std::size_t{136} << 10));
    }
}

TEST_F(Presupuesto, ContieneBuscaEnTiempoLinealDentroDeLaSolicitud) {
    // An output of 4 Mi 'a' and a "contiene" of 2 Mi characters, 'a'…'a'
    // then 'b': a search that starts over at every position takes hours,
    // and the watched child ends it; a linear one takes seconds, and the
    // case reports the text missing, with no note of a cut. The request and
    // the child have time to spare: on a busy machine under the sanitizers
    // the linear search took up to 45 s, and a bound of 10 s cut it.
    fijar_tiempo_peticion(std::chrono::minutes(10));
    const std::string aguja = std::string((1 << 21) - 1, 'a') + "b";
    const json casos = json::array({{{"contiene", {aguja, std::string(1 << 21, 'a')}}}});
    const json r = probar_vigilado({{"programa", imprime(22)}, {"casos", casos}}, proyecto_.raiz(), 240);
    ASSERT_TRUE(r.contains("resultados")) << r.dump().substr(0, 300);
    EXPECT_FALSE(r.contains("nota")) << r["nota"];
    ASSERT_EQ(r["resultados"].size(), 1u);
    const json& fallas = r["resultados"][0]["fallas"];
    ASSERT_EQ(fallas.size(), 1u) << fallas.dump().substr(0, 300);
    const std::string f = fallas[0];
    EXPECT_TRUE(f.starts_with("la salida no contiene \"aaaa")) << f.substr(0, 60);
    EXPECT_TRUE(f.ends_with("ab\"")) << f.substr(f.size() - 60);
}

// A needle the output does not hold is quoted in the case's failure, each
// invisible character as \u{7f}, six bytes: a needle of tens of megabytes
// was quoted whole, hundreds of megabytes the request did not count. The
// quote now stops where a reply's results end.
TEST_F(Presupuesto, UnaAgujaInvisibleSeCitaHastaDondeCabeLaRespuesta) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer inflates the resident size";
    constexpr std::size_t AGUJA = std::size_t{40} << 20;
    const json argumentos = {{"programa", imprime(1)},
                             {"casos", json::array({{{"contiene", {std::string(AGUJA, '\x7f')}}}})}};
    const long crecimiento = crece_en_hijo([&] {
        SalidaHerramienta s = mcp_herramienta("tolvani_probar_casos", argumentos, proyecto_.raiz());
        return !s.fallo() && s.valor.value("pasan", -1) == 0;
    });
    ASSERT_GE(crecimiento, 0) << "the case did not fail as it should";
    std::printf("[pico] una aguja de 40 MiB invisible: crece %ld KiB\n", crecimiento);
    // The needle's copies and its search table, the quote's first 16 MiB:
    // about ten times the needle; quoted whole, more than fifteen.
    EXPECT_LT(static_cast<std::size_t>(crecimiento) * 1024, 12 * AGUJA);
}

// A line's value of millions of small elements: what it holds while it is
// read and while it is freed stays within what its reading charged. The JSON
// library frees a container by moving its elements into a list of its own
// first, which the reading did not count (a line of 33 million zeros passed
// its GiB by a tenth).
TEST_F(Presupuesto, LiberarUnValorDeMillonesDeElementosCabeEnLoCargado) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer inflates the resident size";
    // The child's peak depends on how the allocator reuses what earlier
    // tests freed.
    if (prueba::en_proceso_propio()) return;
    constexpr std::size_t CEROS = std::size_t{8} << 20;
    std::string linea = "[0";
    for (std::size_t i = 1; i < CEROS; ++i) linea += ",0";
    linea += "]";
    const auto leer_y_liberar = [&](Cota& cota) {
        const auto v = leer_json(linea, nullptr, cota);
        return v && v->size() == CEROS;
    };
    const auto sin_limite = [] {
        return Cota(Cota::Reloj::now() + std::chrono::hours(1), std::chrono::hours(1), SIZE_MAX);
    };
    Cota medida = sin_limite();
    ASSERT_TRUE(leer_y_liberar(medida));
    const long crecimiento = crece_en_hijo([&] {
        Cota cota = sin_limite();
        return leer_y_liberar(cota);
    });
    ASSERT_GE(crecimiento, 0) << "the line was not read";
    std::printf("[pico] %zu ceros: crece %ld KiB, cargados %zu KiB\n", CEROS, crecimiento, medida.usada() / 1024);
    // Beside what was charged, a few pages of the process's own.
    EXPECT_LE(static_cast<std::size_t>(crecimiento) * 1024, medida.usada() + (std::size_t{4} << 20));
}

TEST(AcotarJson, CortaTextosYArreglosConMarca) {
    json v = {{"a", std::string(1000, 'x')}, {"l", json::array()}};
    for (int i = 0; i < 1000; ++i) v["l"].push_back(std::string(10, '\x01'));  // escaped six times larger
    const std::size_t t = acotar_json(v, 500);
    EXPECT_LE(t, 600u);
    EXPECT_EQ(tamano_json(v), v.dump().size());
    EXPECT_TRUE(v["a"].get<std::string>().ends_with(std::string(MARCA_TRUNCADO))) << v["a"];
    EXPECT_TRUE(v["l"].back().get<std::string>().starts_with("[truncado: ")) << v["l"].back();
    json pequeno = {{"a", "b"}};
    EXPECT_EQ(acotar_json(pequeno, 500), pequeno.dump().size());
    EXPECT_EQ(pequeno, json({{"a", "b"}}));
}

// A charge past what is free takes only what was free and says so; giving
// that back restores exactly what was there. No release, not even of more
// than was taken, makes memory out of nothing.
TEST(PresupuestoEjecuciones, CargarPasadoElCeroYSoltarNoCreaMemoria) {
    using namespace std::chrono_literals;
    struct Caso {
        std::size_t libre, pedido, tomado;
    };
    const Caso casos[] = {{1000, 300, 300}, {1000, 1000, 1000}, {1000, 5000, 1000}, {0, 10, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.libre) + " " + std::to_string(c.pedido));
        PresupuestoEjecuciones p(60s, c.libre);
        EXPECT_EQ(p.cargar(c.pedido), c.tomado);
        EXPECT_EQ(p.memoria(), c.libre - c.tomado);
        p.soltar(c.tomado);
        EXPECT_EQ(p.memoria(), c.libre);
    }
    // A caller that gives back what it asked for, not what it got.
    PresupuestoEjecuciones p(60s, 1000);
    p.cargar(400);
    p.cargar(5000);
    p.soltar(5000);
    EXPECT_EQ(p.memoria(), 1000u);
    p.soltar(400);
    EXPECT_EQ(p.memoria(), 1000u);
}

}  // namespace
}  // namespace tolvani
