// A batch line: every reply it keeps counts against the line's memory and
// its time; a batch that passes either (or runs out of memory, or has a
// result that no longer fits the line's room for results) stops with one
// error saying where, and the replies already made always go out.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ejecucion/presupuesto.hpp"
#include "interprete/memoria.hpp"
#include "memoria/viva.hpp"
#include "mcp/bucle.hpp"
#include "mcp/recursos.hpp"
#include "modelo/en_hijo_vigilado.hpp"
#include "modelo/pico_en_hijo.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"
#include "proyecto_temporal.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {
// Apart: the files of this folder build as one unit.
namespace lote {

namespace fs = std::filesystem;
using nlohmann::json;
using prueba::ProyectoTemporal;
using prueba::llamada;

const char* const HOLA = R"J({"format": "tolvani", "version": 1, "title": "Hola", "functions": [
  {"id": "fmain001", "name": "Main", "body": [
    {"id": "b1", "type": "output", "expr": "\"Hola\"", "newline": true}]}]})J";

std::string guia(int id) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"tools/call","params":{"name":"tolvani_guia"}})";
}

std::string ping(int id) { return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})"; }

// A call that leaves a trace: it writes `ruta` when it is served.
std::string guardar(int id, const std::string& ruta) {
    return llamada(id, "tolvani_guardar", {{"programa", json::parse(HOLA)}, {"ruta", ruta}});
}

std::string unir(const std::vector<std::string>& partes, std::string_view separador) {
    std::string r;
    for (const std::string& p : partes) {
        if (!r.empty()) r += separador;
        r += p;
    }
    return r;
}

std::string en_lote(const std::vector<std::string>& mensajes) { return "[" + unir(mensajes, ",") + "]"; }

// The reply to the request with this id, as a line starts (keys in byte order).
bool responde_a(const std::string& linea, int id) {
    return linea.starts_with(R"({"id":)" + std::to_string(id) + ",");
}

std::string error_sin_id(int codigo, const std::string& mensaje) {
    return R"({"error":{"code":)" + std::to_string(codigo) + R"(,"message":")" + mensaje +
           R"("},"id":null,"jsonrpc":"2.0"})";
}

struct MemoriaFijada {
    explicit MemoriaFijada(std::size_t bytes) : antes(presupuesto_memoria()) { fijar_presupuesto_memoria(bytes); }
    ~MemoriaFijada() { fijar_presupuesto_memoria(antes); }
    std::size_t antes;
};

struct TiempoFijado {
    explicit TiempoFijado(std::chrono::milliseconds t) : antes(tiempo_peticion()) { fijar_tiempo_peticion(t); }
    ~TiempoFijado() { fijar_tiempo_peticion(antes); }
    std::chrono::milliseconds antes;
};

// The tool's result of a reply line, and whether it is an error.
struct Resultado {
    bool es_error = true;
    std::string texto;
};
Resultado resultado(const std::string& linea) {
    const auto r = leer_json(linea);
    if (!r || !r->contains("result")) return {true, linea.substr(0, 300)};
    const json& res = (*r)["result"];
    return {res.value("isError", false), res["content"][0]["text"].get<std::string>()};
}

// A program of `n` blocks built from `bloque(i)`.
std::string programa_de(int n, const std::function<json(int)>& bloque) {
    json cuerpo = json::array();
    for (int i = 0; i < n; ++i) cuerpo.push_back(bloque(i));
    return json({{"format", "tolvani"},
                 {"version", 1},
                 {"title", "Prueba"},
                 {"functions", {{{"id", "fmain001"}, {"name", "Main"}, {"body", cuerpo}}}}})
        .dump();
}

TEST(Lote, UnLoteDeMasDelMaximoSeRechazaSinServirNinguno) {
    ProyectoTemporal p;
    const std::string rechazo = error_sin_id(
        -32600, "Solicitud inválida: el lote pasa de " + std::to_string(MAX_MENSAJES_LOTE) +
                    " mensajes, el máximo de una línea");
    std::vector<std::string> pings;
    for (std::size_t i = 1; i <= MAX_MENSAJES_LOTE; ++i) pings.push_back(ping(static_cast<int>(i)));
    std::vector<std::string> unos(MAX_MENSAJES_LOTE + 1, "1");
    struct Caso {
        const char* que;
        std::string linea;
        std::size_t respuestas;  // 0: refused whole
    };
    std::vector<std::string> con_guardar = pings;
    con_guardar.insert(con_guardar.begin(), guardar(0, "escrito"));
    const Caso casos[] = {
        {"justo el máximo", en_lote(pings), MAX_MENSAJES_LOTE},
        {"uno más, el primero escribe", en_lote(con_guardar), 0},
        {"uno más de números", en_lote(unos), 0},
        {"uno más con blancos", " [ " + unir(unos, " , ") + " ] ", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const auto lineas = atender_linea(c.linea, p.raiz());
        if (c.respuestas == 0) {
            ASSERT_EQ(lineas.size(), 1u);
            EXPECT_EQ(lineas[0], rechazo);
        } else {
            ASSERT_EQ(lineas.size(), c.respuestas);
            EXPECT_TRUE(responde_a(lineas.back(), static_cast<int>(c.respuestas))) << lineas.back();
        }
    }
    EXPECT_FALSE(fs::exists(p.raiz() / "escrito.tolvani"));
    // A fault among the first messages is still named by the reader.
    unos[3] = "}";
    const auto lineas = atender_linea(en_lote(unos), p.raiz());
    ASSERT_EQ(lineas.size(), 1u);
    EXPECT_TRUE(lineas[0].find("-32700") != std::string::npos) << lineas[0];
}

TEST(Lote, LasRespuestasCuentanContraLaMemoriaDeLaLineaYElLoteSeDetieneDondeNoCaben) {
    ProyectoTemporal p;
    // Sixty guides of about 20 kB each; a notification second, which gets
    // no reply; the last message writes a file.
    constexpr int GUIAS = 60;
    std::vector<std::string> mensajes = {guia(1), R"({"jsonrpc":"2.0","method":"notifications/initialized"})"};
    for (int id = 2; id < GUIAS; ++id) mensajes.push_back(guia(id));
    mensajes.push_back(guardar(GUIAS, "ultimo"));
    const std::string linea = en_lote(mensajes);

    {
        // With the usual memory the whole batch is answered.
        const auto lineas = atender_linea(linea, p.raiz());
        ASSERT_EQ(lineas.size(), static_cast<std::size_t>(GUIAS));
        EXPECT_TRUE(fs::exists(p.raiz() / "ultimo.tolvani"));
        fs::remove(p.raiz() / "ultimo.tolvani");
    }

    constexpr std::size_t MEMORIA = std::size_t{512} << 10;
    MemoriaFijada poca(MEMORIA);
    const auto lineas = atender_linea(linea, p.raiz());
    ASSERT_GE(lineas.size(), 2u);
    const std::size_t hechas = lineas.size() - 1;
    ASSERT_LT(hechas, static_cast<std::size_t>(GUIAS - 1)) << "the budget never stopped the batch";
    // The replies made are whole, each under its own id, in order.
    const std::string texto_guia = volcar_json(json(std::string(GUIA_IA)), false);
    for (std::size_t i = 0; i < hechas; ++i) {
        EXPECT_TRUE(responde_a(lineas[i], static_cast<int>(i + 1))) << lineas[i].substr(0, 80);
        EXPECT_NE(lineas[i].find(texto_guia), std::string::npos) << "reply " << i + 1 << " is not the whole guide";
    }
    // The message after the last one answered (the notification counts as a message).
    EXPECT_EQ(lineas.back(), error_sin_id(-32600, "Solicitud inválida: las respuestas pasarían de los " +
                                                      std::to_string(MEMORIA) +
                                                      " bytes de memoria de esta solicitud; el lote se detuvo en "
                                                      "el mensaje " +
                                                      std::to_string(hechas + 2) + " de " +
                                                      std::to_string(GUIAS + 1) + " (respuestas dadas antes: " +
                                                      std::to_string(hechas) + ")"));
    // Nothing after the stop was served.
    EXPECT_FALSE(fs::exists(p.raiz() / "ultimo.tolvani"));
}

// What the line may hold is also bound by what the process may hold
// (limite_proceso, set while the server serves): the replies a batch keeps
// count against that as the process holds them, between its messages,
// whatever the line's charges still allow. Here the process had room for a
// few guides when the line came, its charges a GiB.
TEST(Lote, ElLoteSeDetieneDondeElProcesoPasaSuLimite) {
    ProyectoTemporal p;
    constexpr int GUIAS = 60;
    std::vector<std::string> mensajes;
    for (int id = 1; id <= GUIAS; ++id) mensajes.push_back(guia(id));
    mensajes.push_back(guardar(GUIAS + 1, "ultimo"));
    const std::string linea = en_lote(mensajes);
    std::vector<std::string> lineas;
    {
        const LimiteProceso limite(memoria_viva() + (std::size_t{256} << 10), SIZE_MAX);
        lineas = atender_linea(linea, p.raiz());
    }
    ASSERT_GE(lineas.size(), 2u);
    const std::size_t hechas = lineas.size() - 1;
    ASSERT_LT(hechas, static_cast<std::size_t>(GUIAS)) << "the process's bound never stopped the batch";
    for (std::size_t i = 0; i < hechas; ++i) {
        EXPECT_TRUE(responde_a(lineas[i], static_cast<int>(i + 1))) << lineas[i].substr(0, 80);
        EXPECT_FALSE(resultado(lineas[i]).es_error) << lineas[i].substr(0, 300);
    }
    EXPECT_EQ(lineas.back(), error_sin_id(-32600, "Solicitud inválida: las respuestas pasarían de los " +
                                                      std::to_string(presupuesto_memoria()) +
                                                      " bytes de memoria de esta solicitud; el lote se detuvo en "
                                                      "el mensaje " +
                                                      std::to_string(hechas + 1) + " de " +
                                                      std::to_string(GUIAS + 1) + " (respuestas dadas antes: " +
                                                      std::to_string(hechas) + ")"));
    EXPECT_FALSE(fs::exists(p.raiz() / "ultimo.tolvani"));
}

// Out of memory half-way through a batch: the replies made so far still go
// out, followed by one error that says where the batch stopped. Provoked in
// a fresh process (the test binary run again for this test alone, so no
// memory freed by other tests is there to use) whose address space leaves
// room for part of the replies.
TEST(Lote, SinMemoriaElLoteConservaLasRespuestasHechas) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer reserves address space of its own";
    const std::string estilo = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            constexpr int GUIAS = 3000;  // about 60 MB of replies
            std::vector<std::string> mensajes;
            for (int id = 1; id <= GUIAS; ++id) mensajes.push_back(guia(id));
            const std::string linea = en_lote(mensajes);
            mensajes = {};
            std::ifstream estado("/proc/self/status");
            std::string l;
            unsigned long long kb = 0;
            while (std::getline(estado, l))
                if (l.rfind("VmSize:", 0) == 0) kb = std::strtoull(l.c_str() + 7, nullptr, 10);
            rlimit lim{};
            lim.rlim_cur = lim.rlim_max = (kb + 24 * 1024) * 1024;
            if (kb == 0 || ::setrlimit(RLIMIT_AS, &lim) != 0) std::_Exit(3);
            std::vector<std::string> lineas = atender_linea(linea, fs::temp_directory_path());
            if (lineas.empty()) std::_Exit(4);
            const std::size_t hechas = lineas.size() - 1;
            bool en_orden = true;
            for (std::size_t i = 0; i < hechas; ++i) en_orden = en_orden && responde_a(lineas[i], static_cast<int>(i + 1));
            const std::string ultima = std::move(lineas.back());
            lineas = {};
            const std::string esperada =
                error_sin_id(-32603, std::string(MENSAJE_SIN_MEMORIA) + "; el lote se detuvo en el mensaje " +
                                         std::to_string(hechas + 1) + " de " + std::to_string(GUIAS) +
                                         " (respuestas dadas antes: " + std::to_string(hechas) + ")");
            std::fprintf(stderr, "%zu respuestas %s; última: %s\n", hechas, en_orden ? "en orden" : "en desorden",
                         ultima.substr(0, 300).c_str());
            std::_Exit(en_orden && hechas > 0 && ultima == esperada ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, estilo);
}

// A batch is one line: past the line's time it stops as it stops past its
// memory, instead of going on with messages that each fail at once (a
// batch of thousands of runs or validations held the line, and the ping
// behind it, for minutes).
TEST(Lote, ElLoteSeDetieneAlPasarElTiempoDeLaLinea) {
    ProyectoTemporal p;
    // Every turn copies 2 MB: no run ends by its steps before the deadline.
    p.escribir("ciclo.tolvani", prueba::CICLO_LENTO);
    const TiempoFijado poco(std::chrono::milliseconds(300));
    const std::string ciclo = R"({"ruta":"ciclo.tolvani","max_pasos":1000000})";
    std::vector<std::string> mensajes = {ping(1), ping(2), llamada(3, "tolvani_ejecutar", json::parse(ciclo))};
    for (int id = 4; id <= 40; ++id) mensajes.push_back(llamada(id, "tolvani_ejecutar", json::parse(ciclo)));
    mensajes.push_back(guardar(41, "ultimo"));

    const auto lineas = atender_linea(en_lote(mensajes), p.raiz());
    ASSERT_EQ(lineas.size(), 4u) << lineas.back().substr(0, 300);
    EXPECT_TRUE(responde_a(lineas[0], 1));
    EXPECT_TRUE(responde_a(lineas[1], 2));
    // The run that met the deadline answers with it.
    ASSERT_TRUE(responde_a(lineas[2], 3)) << lineas[2].substr(0, 300);
    const auto reporte = leer_json(resultado(lineas[2]).texto);
    ASSERT_TRUE(reporte.has_value());
    EXPECT_EQ((*reporte)["error"]["mensaje"], mensaje_tiempo_agotado(std::chrono::milliseconds(300)));
    EXPECT_EQ(lineas[3], error_sin_id(-32600, "Solicitud inválida: " +
                                                  mensaje_tiempo_agotado(std::chrono::milliseconds(300)) +
                                                  "; el lote se detuvo en el mensaje 4 de 41 (respuestas dadas antes: 3)"));
    EXPECT_FALSE(fs::exists(p.raiz() / "ultimo.tolvani"));
    // The next line has a time of its own.
    const auto siguiente = atender_linea(ping(42), p.raiz());
    ASSERT_EQ(siguiente.size(), 1u);
    EXPECT_TRUE(responde_a(siguiente[0], 42));
}

// A line's time runs from its reading: counting a batch's messages (to
// refuse one of more than MAX_MENSAJES_LOTE before building any) is part of
// it. A batch whose count alone takes longer than the line's time is answered
// with the time's message as its reading starts; its memory, room for the
// line and a few of its messages, would stop that reading soon after on a
// fresh clock.
TEST(Lote, ElTiempoDeLaLineaIncluyeElRecuentoDelLote) {
    ProyectoTemporal p;
    // 10 000 pings, each with an argument of 600 numbers: some 12 MB the
    // count walks whole, taking here some fifty times the line's time.
    std::string relleno = "[0";
    for (int i = 1; i < 600; ++i) relleno += ",0";
    relleno += "]";
    std::vector<std::string> mensajes;
    for (int id = 1; id <= static_cast<int>(MAX_MENSAJES_LOTE); ++id)
        mensajes.push_back(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping","params":{"x":)" +
                           relleno + "}}");
    const std::string linea = en_lote(mensajes);
    mensajes = {};
    const MemoriaFijada poca(linea.size() + (std::size_t{256} << 10));
    const auto tiempo = std::chrono::milliseconds(10);
    const TiempoFijado poco(tiempo);
    const auto lineas = atender_linea(linea, p.raiz());
    ASSERT_EQ(lineas.size(), 1u);
    EXPECT_EQ(lineas[0], error_sin_id(-32600, "Solicitud inválida: " + mensaje_tiempo_agotado(tiempo)));
}

// A message whose validation report fails on the line's memory gives back
// what it took for the findings: the next message of the batch has the
// memory it would have had after a ping.
TEST(Lote, UnReporteQueFallaDevuelveLoQueTomoParaLosHallazgos) {
    ProyectoTemporal p;
    // 20 000 empty outputs: each a finding, about 2 MB held while the
    // report is made from them; the report itself will not fit.
    p.escribir("hallazgos.tolvani", programa_de(20000, [](int i) {
                   return json({{"id", "h" + std::to_string(i)}, {"type", "output"}, {"expr", ""}, {"newline", true}});
               }));
    // A valid program whose validation needs most of the budget: it loads
    // a tree of some megabytes.
    p.escribir("grande.tolvani", programa_de(30000, [](int i) {
                   return json({{"id", "c" + std::to_string(i)}, {"type", "comment"}, {"text", "comentario"}});
               }));
    const std::string validar = llamada(2, "tolvani_validar", json::parse(R"({"ruta":"grande.tolvani"})"));
    auto segundo_valida = [&](std::size_t memoria, const std::string& primero) {
        const MemoriaFijada m(memoria);
        const auto lineas = atender_linea(en_lote({primero, validar}), p.raiz());
        return lineas.size() == 2 && responde_a(lineas[1], 2) && !resultado(lineas[1]).es_error;
    };
    // The least memory with which the validation is answered behind a ping.
    std::size_t bajo = std::size_t{1} << 20, alto = std::size_t{256} << 20;
    ASSERT_TRUE(segundo_valida(alto, ping(1)));
    while (alto - bajo > (std::size_t{16} << 10)) {
        const std::size_t medio = bajo + (alto - bajo) / 2;
        (segundo_valida(medio, ping(1)) ? alto : bajo) = medio;
    }
    // Room for the first message's longer line and its short error reply.
    const std::size_t memoria = alto + (std::size_t{64} << 10);
    // A run refused for its findings, and a validation, of the same program.
    for (const char* herramienta : {"tolvani_ejecutar", "tolvani_validar"}) {
        SCOPED_TRACE(herramienta);
        const std::string falla = llamada(1, herramienta, json::parse(R"({"ruta":"hallazgos.tolvani"})"));
        {
            const MemoriaFijada m(memoria);
            const auto lineas = atender_linea(falla, p.raiz());
            ASSERT_EQ(lineas.size(), 1u);
            const Resultado r = resultado(lineas[0]);
            ASSERT_TRUE(r.es_error);
            ASSERT_NE(r.texto.find("bytes de memoria de esta solicitud"), std::string::npos) << r.texto.substr(0, 300);
        }
        EXPECT_TRUE(segundo_valida(memoria, falla)) << "with " << memoria << " bytes";
    }
}

// Once earlier messages of a batch have taken the line's room for results,
// a result that no longer fits is the batch's stop, never a cut success.
TEST(Lote, UnResultadoQueYaNoCabeDetieneElLote) {
    ProyectoTemporal p;
    // Pseudocode of about 6 MB: six comments of 1 MB (and a program of 6 MB read back).
    p.escribir("largo.tolvani", programa_de(6, [](int i) {
                   return json({{"id", "c" + std::to_string(i)}, {"type", "comment"}, {"text", std::string(1 << 20, 'x')}});
               }));
    // A run whose report holds a 4 MiB text twice (output and console); a case's result holds it once.
    p.escribir("salida.tolvani", prueba::duplica_y_luego(21, R"({"id":"o1","type":"output","expr":"s","newline":true})"));
    // A validation report of about 6 MB: six outputs without an expression,
    // each a finding that names its block id of 1 MB.
    const std::string hallazgos = programa_de(6, [](int i) {
        return json({{"id", std::to_string(i) + std::string(1 << 20, 'h')}, {"type", "output"}});
    });
    p.escribir("hallazgos.tolvani", hallazgos);
    // A listing of about 6 MB: six programs with a title of 1 MB.
    for (int i = 0; i < 6; ++i) {
        json programa = json::parse(HOLA);
        programa["title"] = std::string(1 << 20, 't');
        p.escribir("titulos/" + std::to_string(i) + ".tolvani", programa.dump());
    }
    struct Caso {
        const char* herramienta;
        json argumentos;
        bool falla;            // the result is a failure text (a run refused with its validation report)
        const char* escribe;   // each message writes this file, its id appended, or none
    };
    const Caso casos[] = {
        {"tolvani_pseudocodigo", {{"ruta", "largo.tolvani"}}, false, nullptr},
        {"tolvani_ejecutar", {{"ruta", "salida.tolvani"}}, false, nullptr},
        {"tolvani_probar_casos", {{"ruta", "salida.tolvani"}, {"casos", json::array({json::object()})}}, false, nullptr},
        {"tolvani_validar", {{"ruta", "hallazgos.tolvani"}}, false, nullptr},
        {"tolvani_leer", {{"ruta", "largo.tolvani"}}, false, nullptr},
        {"tolvani_listar", {{"carpeta", "titulos"}}, false, nullptr},
        {"tolvani_ejecutar", {{"ruta", "hallazgos.tolvani"}}, true, nullptr},
        {"tolvani_guardar", {{"programa", json::parse(hallazgos)}, {"forzar", true}}, false, "guardado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.herramienta + std::string(c.falla ? " (refused)" : ""));
        std::vector<std::string> mensajes;
        for (int id = 1; id <= 5; ++id) {
            json argumentos = c.argumentos;
            if (c.escribe) argumentos["ruta"] = c.escribe + std::to_string(id);
            mensajes.push_back(llamada(id, c.herramienta, argumentos));
        }
        const auto lineas = atender_linea(en_lote(mensajes), p.raiz());
        ASSERT_GE(lineas.size(), 2u);
        const std::size_t hechas = lineas.size() - 1;
        ASSERT_LT(hechas, 5u) << "the room for results never stopped the batch";
        for (std::size_t i = 0; i < hechas; ++i) {
            EXPECT_TRUE(responde_a(lineas[i], static_cast<int>(i + 1)));
            const Resultado r = resultado(lineas[i]);
            EXPECT_EQ(r.es_error, c.falla) << r.texto.substr(0, 200);
            EXPECT_EQ(r.texto.find(MARCA_TRUNCADO), std::string::npos) << "reply " << i + 1 << " was cut";
            EXPECT_EQ(r.texto.find("\"nota\""), std::string::npos) << "reply " << i + 1 << " was cut";
        }
        // The last reply made is the one its message gets alone.
        const auto sola = atender_linea(mensajes[hechas - 1], p.raiz());
        ASSERT_EQ(sola.size(), 1u);
        EXPECT_TRUE(lineas[hechas - 1] == sola[0]) << "reply " << hechas << " is not what it is alone";
        EXPECT_EQ(lineas.back(),
                  error_sin_id(-32600, "Solicitud inválida: los resultados pasarían de los " +
                                           std::to_string(MAX_RESULTADOS) +
                                           " bytes que llevan las respuestas de una línea; el lote se detuvo en el "
                                           "mensaje " +
                                           std::to_string(hechas + 1) + " de 5 (respuestas dadas antes: " +
                                           std::to_string(hechas) + ")"));
        // The message it stopped at wrote nothing.
        if (c.escribe) {
            EXPECT_TRUE(fs::exists(p.raiz() / (c.escribe + std::to_string(hechas) + ".tolvani")));
            EXPECT_FALSE(fs::exists(p.raiz() / (c.escribe + std::to_string(hechas + 1) + ".tolvani")));
        }
    }
}

}  // namespace lote
}  // namespace
}  // namespace tolvani
