// A batch line: every reply it keeps counts against the line's memory, a
// batch that passes it (or runs out of memory) stops with one error saying
// where, and the replies already made always go out.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "interprete/memoria.hpp"
#include "mcp/bucle.hpp"
#include "mcp/recursos.hpp"
#include "modelo/en_hijo_vigilado.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"
#include "proyecto_temporal.hpp"
#include "texto/texto.hpp"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool LOTE_BAJO_ASAN = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LOTE_BAJO_ASAN = true;
#else
constexpr bool LOTE_BAJO_ASAN = false;
#endif
#else
constexpr bool LOTE_BAJO_ASAN = false;
#endif

namespace tolvani {
namespace {
// Apart: the files of this folder build as one unit.
namespace lote {

namespace fs = std::filesystem;
using nlohmann::json;
using prueba::ProyectoTemporal;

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
    return json({{"jsonrpc", "2.0"},
                 {"id", id},
                 {"method", "tools/call"},
                 {"params", {{"name", "tolvani_guardar"}, {"arguments", {{"programa", json::parse(HOLA)}, {"ruta", ruta}}}}}})
        .dump();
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

// Out of memory half-way through a batch: the replies made so far still go
// out, followed by one error that says where the batch stopped. Provoked in
// a fresh process (the test binary run again for this test alone, so no
// memory freed by other tests is there to use) whose address space leaves
// room for part of the replies.
TEST(Lote, SinMemoriaElLoteConservaLasRespuestasHechas) {
    if (LOTE_BAJO_ASAN) GTEST_SKIP() << "the sanitizer reserves address space of its own";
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

}  // namespace lote
}  // namespace
}  // namespace tolvani
