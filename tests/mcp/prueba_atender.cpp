// The protocol server seen from outside: stdin lines in, stdout lines out
// through the "--mcp" loop, and the request handler's replies one by one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mcp/bucle.hpp"
#include "cli/linea_de_comandos.hpp"
#include "interprete/memoria.hpp"
#include "mcp/atender.hpp"
#include "mcp/catalogo.hpp"
#include "mcp/recursos.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"

namespace tolvani {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A fresh project folder, set as TOLVANI_RAIZ for the loop.
class ServidorMcp : public ::testing::Test {
protected:
    // Gives each test its own project folder and points the loop at it through TOLVANI_RAIZ;
    // TearDown undoes both, so no test sees another's files or root.
    void SetUp() override {
        // The folder name joins the run's random seed and the test's name, so two tests never
        // share a folder, even within one run.
        raiz_ = fs::temp_directory_path() /
                ("tolvani-mcp-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears any folder left at the same path by an earlier run with the same seed and test
        // before creating it empty.
        fs::remove_all(raiz_);
        fs::create_directories(raiz_);
        // Made canonical only after it exists, as canonical requires; the banner tests compare
        // stderr with raiz_.string(), so raiz_ must be the resolved path the loop prints.
        raiz_ = fs::canonical(raiz_);
        ::setenv("TOLVANI_RAIZ", raiz_.c_str(), 1);
    }
    // Unsets the variable before deleting the folder, so nothing later in the process runs against
    // a root that is gone.
    void TearDown() override {
        ::unsetenv("TOLVANI_RAIZ");
        fs::remove_all(raiz_);
    }

    // What one run of the "--mcp" command line left behind: its exit code (-1 when it returned
    // none), its stdout split into lines, and its stderr as one text.
    struct Sesion {
        int codigo = -1;
        std::vector<std::string> lineas;  // stdout, one entry per line
        std::string errores;
    };

    // Feeds `entrada` (raw bytes) to the loop.
    // Taken by value and moved into the stream: some inputs are 64 MiB.
    Sesion servir(std::string entrada) {
        // Moving the input into the stream avoids a second copy of the largest inputs.
        std::istringstream in(std::move(entrada));
        std::ostringstream out, err;
        Sesion s;
        // Runs the real command line with "--mcp" on in-memory streams, as if from a terminal.
        auto codigo = ejecutar_linea_de_comandos({"--mcp"}, in, out, err);
        s.codigo = codigo.value_or(-1);
        s.errores = err.str();
        std::istringstream lector(out.str());
        // getline drops each '\n', so each entry is one reply line, and a final newline adds no
        // empty entry.
        for (std::string l; std::getline(lector, l);) s.lineas.push_back(l);
        // Every reply written must end its line: the output is either empty or ends in '\n'.
        EXPECT_TRUE(out.str().empty() || out.str().back() == '\n');
        return s;
    }

    // One request through the handler; the reply must exist.
    json pedir(const json& mensaje) {
        // Calls the handler directly, without the line loop; a notification yields no reply, and
        // value_or gives null so the comparisons that follow fail instead of throwing.
        auto r = mcp_atender(mensaje, raiz_);
        EXPECT_TRUE(r.has_value()) << mensaje.dump();
        return r.value_or(json());
    }

    // Wraps a tools/call request with id 1 around `herramienta` and `argumentos`.
    json llamar(const std::string& herramienta, const json& argumentos) {
        return pedir({{"id", 1}, {"method", "tools/call"},
                      {"params", {{"name", herramienta}, {"arguments", argumentos}}}});
    }

    // The canonical root of the current test, set by SetUp.
    fs::path raiz_;
};

// JSON written in a test, read by our own reader.
json J(std::string_view texto) { return leer_json(texto).value(); }

// Builds an expected error line by hand with the keys in the order the server writes them (error,
// id, jsonrpc; code before message); `id` goes in as raw text, so a numeric id keeps its digits
// and a string id must be passed with its quotes. `mensaje` is not escaped, so only messages
// without quotes or backslashes can be built this way.
std::string error_rpc(const std::string& id, int codigo, const std::string& mensaje) {
    return R"({"error":{"code":)" + std::to_string(codigo) + R"(,"message":")" + mensaje + R"("},"id":)" + id +
           R"(,"jsonrpc":"2.0"})";
}

// The -32600 error the loop gives under a null id, with the fixed prefix before `motivo`.
std::string invalida(const std::string& motivo) { return error_rpc("null", -32600, "Solicitud inválida: " + motivo); }

// ---- The line loop -----------------------------------------------------------

TEST_F(ServidorMcp, SinEntradaSoloEscribeElRotulo) {
    // With no input the loop ends with code 0, writes nothing to stdout, and writes only the
    // banner with its version and root to stderr.
    Sesion s = servir("");
    EXPECT_EQ(s.codigo, 0);
    EXPECT_TRUE(s.lineas.empty());
    EXPECT_EQ(s.errores, "tolvani-mcp 0.2.0 · proyecto: " + raiz_.string() + "\n");
}

TEST_F(ServidorMcp, RaizVaciaEsLaCarpetaActual) {
    // An empty TOLVANI_RAIZ counts as unset: the working folder is the root.
    const fs::path antes = fs::current_path();
    // The working folder becomes the test's root, so the banner must name raiz_ both when the
    // variable is empty and when it is unset.
    fs::current_path(raiz_);
    // Runs the same check twice: once with TOLVANI_RAIZ set to the empty string, once with it
    // removed.
    for (bool vacia : {true, false}) {
        if (vacia)
            ::setenv("TOLVANI_RAIZ", "", 1);
        else
            ::unsetenv("TOLVANI_RAIZ");
        Sesion s = servir("");
        EXPECT_EQ(s.errores, "tolvani-mcp 0.2.0 · proyecto: " + raiz_.string() + "\n") << vacia;
    }
    // Restores the working folder for the tests that follow.
    fs::current_path(antes);
}

// One table of input text and the exact stdout lines it must produce, each served by a fresh loop.
TEST_F(ServidorMcp, LineasYSusRespuestas) {
    struct Caso {
        const char* nombre;
        std::string entrada;
        std::vector<std::string> salida;
    };
    // A ping's reply: keys in byte order, an empty result, and the id as sent; requests without
    // "jsonrpc" still get it.
    const std::string ping7 = R"({"id":7,"jsonrpc":"2.0","result":{}})";
    // Among the cases, a batch answers only its requests, in order: the notification inside gets
    // nothing and the bare 5 gets a -32600 under a null id. Blank lines, a batch of notifications
    // and a request without id give no line at all; an empty batch gives one error.
    const std::vector<Caso> casos = {
        {"ping", "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"ping\"}\n", {ping7}},
        {"ping sin id", "{\"jsonrpc\":\"2.0\",\"method\":\"ping\"}\n", {}},
        {"CRLF", "{\"id\":7,\"method\":\"ping\"}\r\n", {ping7}},
        {"última línea sin salto", "{\"id\":7,\"method\":\"ping\"}", {ping7}},
        {"línea en blanco", "\n   \t\n", {}},
        {"lote", R"([{"id":1,"method":"ping"},{"method":"ping"},5,{"id":"b","method":"ping"}])" "\n",
         {R"({"id":1,"jsonrpc":"2.0","result":{}})", invalida("el mensaje no es un objeto JSON"),
          R"({"id":"b","jsonrpc":"2.0","result":{}})"}},
        {"lote vacío", "[]\n", {invalida("lote vacío")}},
        {"lote de notificaciones", R"([{"method":"ping"},{"method":"notifications/initialized"}])" "\n", {}},
        {"mensaje que no es objeto", "5\n\"ping\"\nnull\n",
         {invalida("el mensaje no es un objeto JSON"), invalida("el mensaje no es un objeto JSON"),
          invalida("el mensaje no es un objeto JSON")}},
        {"objeto sin id ni método", "{}\n{\"jsonrpc\":\"2.0\"}\n", {invalida("falta 'method'"), invalida("falta 'method'")}},
        {"id que no es texto, número ni null",
         R"({"id":{"a":1},"method":"ping"})" "\n" R"([{"id":[1],"method":"ping"},{"id":true,"method":"ping"}])" "\n",
         {invalida("el id debe ser un texto, un número o null"), invalida("el id debe ser un texto, un número o null"),
          invalida("el id debe ser un texto, un número o null")}},
        {"método desconocido con id nulo", R"({"id":null,"method":"x/y"})" "\n",
         {error_rpc("null", -32601, "Método no soportado: x/y")}},
        {"herramienta en mayúsculas",
         R"({"id":3,"method":"tools/call","params":{"name":"TOLVANI_GUIA"}})" "\n",
         {error_rpc("3", -32602, "Herramienta desconocida: TOLVANI_GUIA")}},
        {"recurso en otra caja", R"({"id":4,"method":"resources/read","params":{"uri":"tolvani://Guia"}})" "\n",
         {error_rpc("4", -32002, "Recurso no encontrado")}},
        {"orden de las respuestas", "{\"id\":1,\"method\":\"ping\"}\n{\"id\":2,\"method\":\"ping\"}\n",
         {R"({"id":1,"jsonrpc":"2.0","result":{}})", R"({"id":2,"jsonrpc":"2.0","result":{}})"}},
    };
    // SCOPED_TRACE names the failing case, since all cases share one test.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Sesion s = servir(c.entrada);
        EXPECT_EQ(s.codigo, 0);
        EXPECT_EQ(s.lineas, c.salida);
    }
}

// Three lines that do not parse as JSON: an unfinished object, 100000 nested '[', and an object
// followed by extra text.
TEST_F(ServidorMcp, JsonInvalidoRecibeMenos32700) {
    const std::string anidada(100000, '[');
    for (const std::string& linea : {std::string("{"), anidada, std::string("{\"id\":1} x")}) {
        SCOPED_TRACE(linea.substr(0, 20));
        // Each bad line is followed by a ping, to show the loop answers the error with -32700
        // under a null id and goes on to serve the next line.
        Sesion s = servir(linea + "\n{\"id\":9,\"method\":\"ping\"}\n");
        EXPECT_EQ(s.codigo, 0);
        ASSERT_EQ(s.lineas.size(), 2u);
        const std::string prefijo = R"({"error":{"code":-32700,"message":"JSON inválido: )";
        // rfind(prefix, 0) == 0 checks that the line starts with the prefix; the parser's own
        // words after it are not fixed here.
        EXPECT_EQ(s.lineas[0].rfind(prefijo, 0), 0u) << s.lineas[0];
        EXPECT_TRUE(s.lineas[0].ends_with(R"("},"id":null,"jsonrpc":"2.0"})")) << s.lineas[0];
        EXPECT_EQ(s.lineas[1], R"({"id":9,"jsonrpc":"2.0","result":{}})");
    }
    // The nesting limit is what saves the stack.
    Sesion s = servir(anidada + "\n");
    // One line in, one error out.
    ASSERT_EQ(s.lineas.size(), 1u);
    EXPECT_NE(s.lineas[0].find("recursion limit exceeded"), std::string::npos) << s.lineas[0];
}

// Each of these lines is not valid UTF-8, one of them only after a complete object; every one must
// get -32700, like any unparsable line.
TEST_F(ServidorMcp, LineaQueNoEsUtf8RecibeMenos32700YElServidorSigue) {
    for (const std::string& mala : {std::string("\xFF"), std::string("{\"id\":1,\"method\":\"p\xC0\xAF\"}"),
                                    std::string("\"\xED\xA0\x80\""), std::string("\"\xE2\x82\""),
                                    std::string("{\"id\":1,\"method\":\"ping\"} \xF4\x90\x80\x80")}) {
        SCOPED_TRACE(mala);
        // Sandwiched between two pings, so the test also shows the bad line neither swallows the
        // one before nor stops the one after.
        Sesion s = servir("{\"id\":1,\"method\":\"ping\"}\n" + mala + "\n{\"id\":2,\"method\":\"ping\"}\n");
        EXPECT_EQ(s.codigo, 0);
        ASSERT_EQ(s.lineas.size(), 3u);
        EXPECT_EQ(s.lineas[0], R"({"id":1,"jsonrpc":"2.0","result":{}})");
        EXPECT_EQ(s.lineas[1].rfind(R"({"error":{"code":-32700,"message":"JSON inválido: )", 0), 0u) << s.lineas[1];
        EXPECT_TRUE(s.lineas[1].ends_with(R"("},"id":null,"jsonrpc":"2.0"})")) << s.lineas[1];
        EXPECT_EQ(s.lineas[2], R"({"id":2,"jsonrpc":"2.0","result":{}})");
    }
}

// Numeric ids must come back as the exact text the client wrote: integers past 64 bits, a trailing
// zero in "1.50", an exponent, a negative zero.
TEST_F(ServidorMcp, ElIdNumericoVuelveConSusPropiasCifras) {
    // A client matches replies by the id it sent, as text.
    for (const std::string id : {"99999999999999999999999", "-99999999999999999999999", "1.50", "1e2", "-0",
                                 "0.1", "18446744073709551615", "7"}) {
        SCOPED_TRACE(id);
        // The first line puts spaces around the id, which must not appear in the reply; the second
        // repeats the id inside a batch with an unknown method, so errors keep the digits too.
        Sesion s = servir("{\"id\": " + id + " , \"method\":\"ping\"}\n[{\"id\":" + id +
                          ",\"method\":\"x\"}]\n");
        // One reply for the ping and one error for the batch's single message.
        ASSERT_EQ(s.lineas.size(), 2u);
        EXPECT_EQ(s.lineas[0], R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":{}})");
        EXPECT_EQ(s.lineas[1], error_rpc(id, -32601, "Método no soportado: x"));
    }
    // A repeated id: the last one counts, as for every other member.
    Sesion s = servir("{\"id\":1.0,\"method\":\"ping\",\"id\":2.00}\n");
    // Only the reply to the last id is written, with its own text.
    EXPECT_EQ(s.lineas, std::vector<std::string>{R"({"id":2.00,"jsonrpc":"2.0","result":{}})"});
}

// A line past MAX_BYTES_LINEA_MCP must be refused with -32600, and the loop must still find the
// next line after it.
TEST_F(ServidorMcp, LineaDemasiadoLargaRecibeMenos32600SinLeerseEntera) {
    const std::string esperada = invalida("la línea supera el máximo de " +
                                          std::to_string(MAX_BYTES_LINEA_MCP) + " bytes");
    // The opening of a ping with a string member "x" that the 'a's fill.
    std::string larga = "{\"id\":1,\"method\":\"ping\",\"x\":\"";
    larga.reserve(MAX_BYTES_LINEA_MCP + 64);
    // Pads to MAX_BYTES_LINEA_MCP + 10 bytes; the closing quote and brace then make the line MAX +
    // 12 bytes, over the bound.
    larga.append(MAX_BYTES_LINEA_MCP + 10 - larga.size(), 'a');
    // A second ping follows to show the loop skips to the end of the long line and serves what
    // comes after.
    larga += "\"}\n{\"id\":2,\"method\":\"ping\"}\n";
    Sesion s = servir(std::move(larga));
    ASSERT_EQ(s.lineas.size(), 2u);
    EXPECT_EQ(s.lineas[0], esperada);
    EXPECT_EQ(s.lineas[1], R"({"id":2,"jsonrpc":"2.0","result":{}})");
    // Exactly at the bound (and with a carriage return after it) the line is read.
    std::string justa = "{\"id\":3,\"method\":\"ping\",\"x\":\"";
    justa.reserve(MAX_BYTES_LINEA_MCP + 64);
    // Pads to MAX - 2 bytes so that the closing quote and brace bring the line to exactly
    // MAX_BYTES_LINEA_MCP before its "\r\n"; the carriage return must not tip it over.
    justa.append(MAX_BYTES_LINEA_MCP - 2 - justa.size(), 'a');
    justa += "\"}\r\n";
    // Reuses `s` for a fresh loop on the second input.
    s = servir(std::move(justa));
    EXPECT_EQ(s.lineas, std::vector<std::string>{R"({"id":3,"jsonrpc":"2.0","result":{}})"});
}

// The loop leaves aside what the process holds of its own, so that a line
// that fits its memory only without that is refused there, and the process
// as a whole stays within the line's memory.
TEST_F(ServidorMcp, CadaLineaDejaAparteLoQueElProcesoOcupa) {
    // 20000 comment blocks make a program large enough that its memory need can be measured
    // against the budget.
    json cuerpo = json::array();
    for (int i = 0; i < 20000; ++i) cuerpo.push_back({{"id", "c" + std::to_string(i)}, {"type", "comment"}});
    const json programa = {{"format", "tolvani"}, {"functions", {{{"name", "Main"}, {"body", cuerpo}}}}};
    const std::string linea =
        json({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
              {"params", {{"name", "tolvani_validar"}, {"arguments", {{"programa", programa}}}}}})
            .dump();
    // Sets the global memory budget for its lifetime and restores the previous one on leaving
    // scope, so every probe leaves the budget as it found it.
    struct Memoria {
        explicit Memoria(std::size_t b) : antes(presupuesto_memoria()) { fijar_presupuesto_memoria(b); }
        ~Memoria() { fijar_presupuesto_memoria(antes); }
        std::size_t antes;
    };
    // A reply counts as served only when it has a result whose isError is present and false; a
    // missing isError counts as an error.
    auto valida = [](const std::string& respuesta) {
        const auto r = leer_json(respuesta);
        return r && r->contains("result") && !(*r)["result"].value("isError", true);
    };
    // The least memory the line is served with, handled on its own.
    std::size_t bajo = 0, alto = std::size_t{1} << 30;
    // Stops once the gap is 64 KiB or less.
    while (alto - bajo > (std::size_t{64} << 10)) {
        // Written as bajo plus half the gap, which cannot overflow.
        const std::size_t medio = bajo + (alto - bajo) / 2;
        // The budget holds only for this turn of the loop.
        const Memoria m(medio);
        // Serves the line directly through atender_linea, without the loop's share for the
        // process.
        const auto r = atender_linea(linea, raiz_);
        (r.size() == 1 && valida(r[0]) ? alto : bajo) = medio;
    }
    // Half of RESERVA_PROCESO above the least working budget is more than the line needs on its
    // own, yet the test expects that, once the loop sets aside what the process holds, the line
    // falls short of it.
    const Memoria m(alto + RESERVA_PROCESO / 2);
    // Alone, at this budget, the line is served.
    const auto sola = atender_linea(linea, raiz_);
    ASSERT_EQ(sola.size(), 1u);
    ASSERT_TRUE(valida(sola[0])) << sola[0].substr(0, 300);
    // Through the loop, at the same budget, it must be refused.
    Sesion s = servir(linea + "\n");
    ASSERT_EQ(s.lineas.size(), 1u);
    EXPECT_FALSE(valida(s.lineas[0])) << s.lineas[0].substr(0, 300);
    // The refusal names this request's memory, not a parse or tool error.
    EXPECT_NE(s.lineas[0].find("bytes de memoria de esta solicitud"), std::string::npos) << s.lineas[0].substr(0, 300);
}

// The server echoes a protocolVersion it knows and answers 2025-11-25 for any other: an unknown
// date, one with a trailing space, a number, params that are not an object, or no params at all.
TEST_F(ServidorMcp, InitializeNegociaLaVersion) {
    struct Caso {
        std::string params;  // the "params" member as JSON text, or empty for none
        std::string version;
    };
    const std::vector<Caso> casos = {
        {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
        {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {R"({"protocolVersion":"2025-11-25"})", "2025-11-25"},
        {R"({"protocolVersion":"2099-01-01"})", "2025-11-25"},
        {R"({"protocolVersion":"2025-06-18 "})", "2025-11-25"},
        {R"({"protocolVersion":20250618})", "2025-11-25"},
        {R"(["2025-06-18"])", "2025-11-25"},
        {"", "2025-11-25"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.params);
        // The "params" member is added only when the case gives one.
        std::string linea = R"({"id":1,"method":"initialize")";
        if (!c.params.empty()) linea += ",\"params\":" + c.params;
        linea += "}\n";
        Sesion s = servir(linea);
        ASSERT_EQ(s.lineas.size(), 1u);
        json r = leer_json(s.lineas[0]).value();
        EXPECT_EQ(r["result"]["protocolVersion"], c.version);
    }
}

// Checks the exact bytes of the initialize reply, beginning and end, not just its values.
TEST_F(ServidorMcp, InitializeCompleto) {
    Sesion s = servir(R"({"id":1,"method":"initialize","params":{"capabilities":{},"clientInfo":{"name":"x"}}})"
                      "\n");
    ASSERT_EQ(s.lineas.size(), 1u);
    const std::string& l = s.lineas[0];
    // Keys in byte order at every level.
    EXPECT_EQ(l.rfind(R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"prompts":{"listChanged":false},)"
                      R"("resources":{"listChanged":false},"tools":{"listChanged":false}},"instructions":")",
                      0),
              0u)
        << l;
    // The end of the reply: the negotiated version, then serverInfo with name, title and version.
    EXPECT_TRUE(l.ends_with(R"(","protocolVersion":"2025-11-25","serverInfo":{"name":"tolvani","title":"Tolvani",)"
                            R"("version":"0.2.0"}}})"))
        << l;
    // The result holds exactly four members: capabilities, instructions, protocolVersion and
    // serverInfo.
    json r = leer_json(l).value()["result"];
    EXPECT_EQ(r.size(), 4u);
    // The instructions are compared in full, so any change to their text must be made here too.
    EXPECT_EQ(r["instructions"],
              "Tolvani convierte lógica en diagramas de flujo estructurados (.tolvani) que una persona ejecuta "
              "paso a paso. Antes de generar tu primer diagrama, llama a tolvani_guia (o lee el recurso "
              "tolvani://guia): explica el formato, los bloques, las expresiones y cómo auditar código. Flujo "
              "recomendado: generar el programa → tolvani_validar → tolvani_probar_casos con casos felices, de "
              "error y de límite → tolvani_guardar en la carpeta diagramas/ → tolvani_abrir si la persona "
              "quiere verlo. Los archivos sólo se leen y escriben dentro de la carpeta del proyecto.");
}

// tools/list ignores the cursor and returns one page: a result whose only member is "tools".
TEST_F(ServidorMcp, ToolsListDevuelveElCatalogo) {
    Sesion s = servir(R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})" "\n");
    ASSERT_EQ(s.lineas.size(), 1u);
    json r = leer_json(s.lineas[0]).value();
    ASSERT_EQ(r["result"].size(), 1u);
    const json& filas = r["result"]["tools"];
    // Ten tools, equal to the catalog the server builds.
    ASSERT_EQ(filas.size(), 10u);
    EXPECT_EQ(filas, mcp_lista_herramientas());
    const std::vector<std::string> nombres = {
        "tolvani_guia",  "tolvani_validar", "tolvani_ejecutar",     "tolvani_probar_casos", "tolvani_guardar",
        "tolvani_leer",  "tolvani_listar",  "tolvani_pseudocodigo", "tolvani_svg",          "tolvani_abrir"};
    // The names must come in this order, not just be present.
    for (std::size_t i = 0; i < nombres.size(); ++i) EXPECT_EQ(filas[i]["name"], nombres[i]);
}

// A tools/call without an id is a notification: the loop writes no line and the tool does not run,
// so no file appears.
TEST_F(ServidorMcp, NotificacionNoEjecutaLaHerramienta) {
    const std::string programa = R"({"format":"tolvani","version":1,"functions":[{"name":"Main","body":[]}]})";
    const std::string guardar = R"("method":"tools/call","params":{"name":"tolvani_guardar","arguments":)"
                                R"({"ruta":"nuevo.tolvani","programa":)" +
                                programa + "}}";
    // The first send carries no id.
    Sesion s = servir("{" + guardar + "}\n");
    EXPECT_TRUE(s.lineas.empty());
    EXPECT_FALSE(fs::exists(raiz_ / "nuevo.tolvani"));
    // The same request with an id does write: the file was absent only for
    // want of an id.
    s = servir("{\"id\":1," + guardar + "}\n");
    ASSERT_EQ(s.lineas.size(), 1u);
    EXPECT_TRUE(fs::exists(raiz_ / "nuevo.tolvani")) << s.lineas[0];
}

// The guide read as a resource and through the tool must be the same text; with a section, the
// tool returns just that section.
TEST_F(ServidorMcp, LaGuiaDelRecursoEsLaDeLaHerramienta) {
    Sesion s = servir(R"({"id":1,"method":"resources/read","params":{"uri":"tolvani://guia"}})" "\n"
                      R"({"id":2,"method":"tools/call","params":{"name":"tolvani_guia"}})" "\n"
                      R"({"id":3,"method":"tools/call","params":{"name":"tolvani_guia","arguments":{"seccion":"4."}}})"
                      "\n");
    ASSERT_EQ(s.lineas.size(), 3u);
    json recurso = leer_json(s.lineas[0]).value()["result"]["contents"];
    ASSERT_EQ(recurso.size(), 1u);
    EXPECT_EQ(recurso[0]["text"], std::string(GUIA_IA));
    json herramienta = leer_json(s.lineas[1]).value()["result"];
    EXPECT_EQ(herramienta["isError"], false);
    EXPECT_EQ(herramienta["content"][0]["text"], std::string(GUIA_IA));
    // Section "4." must start at its own heading and stop before the next one.
    const std::string seccion = leer_json(s.lineas[2]).value()["result"]["content"][0]["text"];
    EXPECT_EQ(seccion.rfind("## 4. Expresiones\n", 0), 0u) << seccion.substr(0, 60);
    EXPECT_EQ(seccion.find("\n## "), std::string::npos);
    // The section must appear verbatim in the whole guide, between a newline and the heading of
    // section 5, so nothing of it is cut or added.
    EXPECT_NE(std::string(GUIA_IA).find("\n" + seccion + "\n## 5. "), std::string::npos);
}

// ---- The handler, message by message ----------------------------------------

TEST_F(ServidorMcp, ElIdSeDevuelveIgual) {
    // The handler returns any id as given, arrays and objects included; the loop refuses those
    // before they reach it, so the id type is checked in the loop, not here.
    for (const json& id : {json(nullptr), json("abc"), json(-3), json(2.5), json::array({1, "x"}),
                           json::object({{"a", 1}})}) {
        json r = pedir({{"id", id}, {"method", "ping"}});
        EXPECT_EQ(r, json({{"id", id}, {"jsonrpc", "2.0"}, {"result", json::object()}}));
    }
}

TEST_F(ServidorMcp, MensajesSinRespuesta) {
    // Non-objects, an empty object, messages with no "id" (key case matters: "ID" does not count)
    // and unknown methods without an id all get no reply from the handler; the loop, by contrast,
    // answers non-objects and objects without "method" with -32600.
    for (const json& m : {json(5), json("ping"), json(nullptr), json::array(), json::object(),
                          json({{"method", "tools/call"}, {"params", {{"name", "tolvani_guia"}}}}),
                          json({{"method", "no/existe"}}), json({{"ID", 1}, {"method", "ping"}})}) {
        EXPECT_FALSE(mcp_atender(m, raiz_).has_value()) << m.dump();
    }
}

TEST_F(ServidorMcp, ErroresDelManejador) {
    struct Caso {
        json mensaje;
        int codigo;
        std::string texto;
    };
    // A missing or non-string method or tool name reads as empty; names must match exactly, case
    // and spaces included; resources/read needs the uri as an exact string; prompts/get gives the
    // same message for every unknown name.
    const std::vector<Caso> casos = {
        {{{"id", 1}}, -32601, "Método no soportado: "},
        {{{"id", 1}, {"method", 5}}, -32601, "Método no soportado: "},
        {{{"id", 1}, {"method", "Ping"}}, -32601, "Método no soportado: Ping"},
        {{{"id", 1}, {"method", "ping "}}, -32601, "Método no soportado: ping "},
        {{{"id", 1}, {"method", "notifications/initialized"}}, -32601,
         "Método no soportado: notifications/initialized"},
        {{{"id", 1}, {"method", "tools/call"}}, -32602, "Herramienta desconocida: "},
        {{{"id", 1}, {"method", "tools/call"}, {"params", {{"name", 7}}}}, -32602, "Herramienta desconocida: "},
        {{{"id", 1}, {"method", "tools/call"}, {"params", {{"name", "tolvani_nada"}}}}, -32602,
         "Herramienta desconocida: tolvani_nada"},
        {{{"id", 1}, {"method", "tools/call"}, {"params", {{"name", "tolvani_guia "}}}}, -32602,
         "Herramienta desconocida: tolvani_guia "},
        {{{"id", 1}, {"method", "resources/read"}}, -32002, "Recurso no encontrado"},
        {{{"id", 1}, {"method", "resources/read"}, {"params", {{"uri", "tolvani://guia/"}}}}, -32002,
         "Recurso no encontrado"},
        {{{"id", 1}, {"method", "resources/read"}, {"params", {{"uri", "TOLVANI://esquema"}}}}, -32002,
         "Recurso no encontrado"},
        {{{"id", 1}, {"method", "resources/read"}, {"params", {{"uri", json::array({"tolvani://guia"})}}}}, -32002,
         "Recurso no encontrado"},
        {{{"id", 1}, {"method", "resources/read"}, {"params", json::array({"tolvani://guia"})}}, -32002,
         "Recurso no encontrado"},
        {{{"id", 1}, {"method", "prompts/get"}}, -32602, "Prompt desconocido"},
        {{{"id", 1}, {"method", "prompts/get"}, {"params", {{"name", "Auditar"}}}}, -32602, "Prompt desconocido"},
        {{{"id", 1}, {"method", "prompts/get"}, {"params", {{"name", true}}}}, -32602, "Prompt desconocido"},
    };
    // Each error must carry the request's id 1 and nothing besides code and message.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje.dump());
        json r = pedir(c.mensaje);
        EXPECT_EQ(r, json({{"error", {{"code", c.codigo}, {"message", c.texto}}}, {"id", 1}, {"jsonrpc", "2.0"}}));
    }
}

// A tool that fails still gives a JSON-RPC result, with isError true and one text item, never an
// "error" member; a path out of the root is such a failure.
TEST_F(ServidorMcp, HerramientaQueFallaEsResultadoConIsError) {
    json r = llamar("tolvani_leer", {{"ruta", "../fuera.tolvani"}});
    ASSERT_TRUE(r.contains("result")) << r.dump();
    EXPECT_FALSE(r.contains("error"));
    EXPECT_EQ(r["result"]["isError"], true);
    ASSERT_EQ(r["result"]["content"].size(), 1u);
    EXPECT_EQ(r["result"]["content"][0]["type"], "text");
    EXPECT_NE(r["result"]["content"][0]["text"].get<std::string>().find("fuera del proyecto"), std::string::npos)
        << r.dump();

    // Arguments of any JSON type reach the tool, which finds no member in them.
    r = llamar("tolvani_guardar", json::array({"x"}));
    EXPECT_EQ(r["result"]["isError"], true) << r.dump();
}

// A tool that succeeds returns its answer as JSON text indented by two spaces, beginning with the
// empty error list for a valid program.
TEST_F(ServidorMcp, HerramientaQueFuncionaEsTextoIndentado) {
    const json programa = {{"format", "tolvani"},
                           {"version", 1},
                           {"functions", {{{"name", "Main"}, {"body", json::array()}}}}};
    json r = llamar("tolvani_validar", {{"programa", programa}});
    ASSERT_TRUE(r.contains("result")) << r.dump();
    EXPECT_EQ(r["result"]["isError"], false);
    const std::string texto = r["result"]["content"][0]["text"];
    EXPECT_EQ(texto.rfind("{\n  \"errores\": [],\n  \"funciones\": [", 0), 0u) << texto;
}

// The loop writes each reply straight as a line; its bytes are the dump of
// the reply the handler gives, whatever the result holds.
TEST_F(ServidorMcp, LaLineaEscritaEsElVolcadoDeLaRespuesta) {
    const json eco = {{"format", "tolvani"},
                      {"version", 1},
                      {"functions",
                       {{{"name", "Main"},
                         {"body",
                          {{{"id", "d1"}, {"type", "declare"}, {"names", "s"}, {"varType", "String"},
                            {"isArray", false}, {"size", ""}},
                           {{"id", "i1"}, {"type", "input"}, {"target", "s"}, {"prompt", "¿Qué \"dices\"?"},
                            {"required", true}},
                           {{"id", "o1"}, {"type", "output"}, {"expr", "s & \" ⇒ \" & s"}, {"newline", true}}}}}}}};
    // Quotes, a backslash, a tab, two control characters and non-ASCII characters, all of which
    // the run echoes back.
    const std::string hostil = "comillas \" barra \\ tab \t control \x01 \x1f ⇒ 😀";
    auto llamada = [](json id, const std::string& nombre, const json& args) {
        return json{{"id", std::move(id)}, {"method", "tools/call"}, {"params", {{"name", nombre}, {"arguments", args}}}};
    };
    const std::vector<json> mensajes = {
        llamada(1, "tolvani_ejecutar", {{"programa", eco}, {"entradas", {hostil}}}),
        llamada("texto \"id\"", "tolvani_ejecutar", {{"programa", eco}}),
        llamada(nullptr, "tolvani_pseudocodigo", {{"programa", eco}}),
        llamada(2, "tolvani_leer", {{"ruta", "../fuera.tolvani"}}),
        llamada(3, "tolvani_nada", json::object()),
        {{"id", 4}, {"method", "ping"}},
        {{"id", 5}, {"method", "desconocido \\"}},
        {{"id", 6}, {"method", "tools/list"}},
    };
    for (const json& m : mensajes) {
        // With no id text given, the line writes the id from the parsed JSON; the line must equal
        // the compact dump of the handler's reply for every message.
        auto linea = mcp_atender_linea(m, raiz_, std::nullopt);
        auto respuesta = mcp_atender(m, raiz_);
        ASSERT_TRUE(linea && respuesta) << m.dump();
        EXPECT_EQ(*linea, volcar_json(*respuesta, false)) << m.dump();
    }
    // The first reply did carry the hostile text, escaped twice.
    const std::string primera = *mcp_atender_linea(mensajes[0], raiz_, std::nullopt);
    EXPECT_NE(primera.find(R"(comillas \\\" barra \\\\ tab \\t control \\u0001 \\u001f ⇒ 😀)"), std::string::npos)
        << primera;
    // A numeric id goes back with the request's digits; a notification gets nothing.
    EXPECT_EQ(*mcp_atender_linea({{"id", 1.5}, {"method", "ping"}}, raiz_, std::string("1.50")),
              R"({"id":1.50,"jsonrpc":"2.0","result":{}})");
    // No id, no line.
    EXPECT_FALSE(mcp_atender_linea({{"method", "ping"}}, raiz_, std::nullopt));
}

TEST_F(ServidorMcp, RecursosListadosYLeidos) {
    json r = pedir({{"id", 1}, {"method", "resources/list"}});
    EXPECT_EQ(r["result"],
              J(R"({"resources":[)"
                          R"({"mimeType":"text/markdown","name":"guia","title":"Guía de Tolvani para IA","uri":"tolvani://guia"},)"
                          R"({"mimeType":"application/schema+json","name":"esquema","title":"JSON Schema de .tolvani","uri":"tolvani://esquema"}]})"));

    // The schema is served as application/schema+json with the text of ESQUEMA_PROGRAMA.
    r = pedir({{"id", 1}, {"method", "resources/read"}, {"params", {{"uri", "tolvani://esquema"}}}});
    EXPECT_EQ(r["result"], json({{"contents", {{{"mimeType", "application/schema+json"},
                                                {"text", std::string(ESQUEMA_PROGRAMA)},
                                                {"uri", "tolvani://esquema"}}}}}));
    r = pedir({{"id", 1}, {"method", "resources/read"}, {"params", {{"uri", "tolvani://guia"}}}});
    EXPECT_EQ(r["result"], json({{"contents", {{{"mimeType", "text/markdown"},
                                                {"text", std::string(GUIA_IA)},
                                                {"uri", "tolvani://guia"}}}}}));

    r = pedir({{"id", 1}, {"method", "resources/templates/list"}});
    // Here the exact bytes are checked: an empty list of templates.
    EXPECT_EQ(volcar_json(r, false), R"({"id":1,"jsonrpc":"2.0","result":{"resourceTemplates":[]}})");
}

TEST_F(ServidorMcp, PromptsListados) {
    // Two prompts, each with one required argument.
    json r = pedir({{"id", 1}, {"method", "prompts/list"}});
    EXPECT_EQ(
        r["result"],
        J(
            R"({"prompts":[)"
            R"({"name":"auditar","title":"Auditar código con Tolvani","description":"Convierte la lógica de un archivo o función en diagramas Tolvani, los prueba con casos y reporta hallazgos.",)"
            R"("arguments":[{"name":"objetivo","description":"Archivo, función o endpoint a auditar (p. ej. backend/carrito.js calcularTotal).","required":true}]},)"
            R"({"name":"diagramar","title":"Crear un diagrama","description":"Genera un diagrama Tolvani a partir de una descripción en lenguaje natural.",)"
            R"("arguments":[{"name":"descripcion","description":"Qué debe hacer el programa.","required":true}]}]})"));
}

// prompts/get fills the prompt's text from its argument: a missing, non-string or misplaced
// "objetivo" falls back to "el código indicado", a string goes in verbatim with its spaces and
// quotes, and members the prompt does not use are ignored.
TEST_F(ServidorMcp, PromptsConSusArgumentos) {
    const std::string auditar_resto =
        " con Tolvani. 1) Lee la guía con tolvani_guia (sección 6 y 9). 2) Lee el código y genera un .tolvani con "
        "trazabilidad archivo:línea y marcas HALLAZGO:. 3) Valida con tolvani_validar. 4) Ejecuta una tabla de "
        "casos con tolvani_probar_casos (feliz, cada error, límites) y compárala con lo que el código realmente "
        "hace. 5) Guarda en diagramas/ con tolvani_guardar. 6) Entrega un reporte de hallazgos: archivo:línea, qué "
        "pasa, impacto y el caso que lo demuestra.";
    const std::string diagramar_resto =
        ". Lee tolvani_guia, genera el programa, valídalo, pruébalo con tolvani_probar_casos y guárdalo en "
        "diagramas/.";
    struct Caso {
        json params;
        std::string descripcion;
        std::string texto;
    };
    // The "diagramar" case without a description leaves nothing after the colon.
    const std::vector<Caso> casos = {
        {{{"name", "auditar"}}, "Auditoría con Tolvani", "Audita el código indicado" + auditar_resto},
        {{{"name", "auditar"}, {"arguments", {{"objetivo", 5}}}}, "Auditoría con Tolvani",
         "Audita el código indicado" + auditar_resto},
        {{{"name", "auditar"}, {"arguments", json::array({"x"})}}, "Auditoría con Tolvani",
         "Audita el código indicado" + auditar_resto},
        {{{"name", "auditar"}, {"arguments", {{"objetivo", " a \"b\" {} "}}}}, "Auditoría con Tolvani",
         "Audita  a \"b\" {} " + auditar_resto},
        {{{"name", "diagramar"}}, "Diagrama con Tolvani", "Crea un diagrama Tolvani para: " + diagramar_resto},
        {{{"name", "diagramar"}, {"arguments", {{"descripcion", "sumar dos números"}, {"objetivo", "x"}}}},
         "Diagrama con Tolvani", "Crea un diagrama Tolvani para: sumar dos números" + diagramar_resto},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.params.dump());
        // Each case builds prompts/get with its own params under id 1.
        json r = pedir({{"id", 1}, {"method", "prompts/get"}, {"params", c.params}});
        // The result has a description and exactly one user message holding the text.
        EXPECT_EQ(r["result"], json({{"description", c.descripcion},
                                     {"messages", {{{"content", {{"text", c.texto}, {"type", "text"}}},
                                                    {"role", "user"}}}}}));
    }
}

}  // namespace
}  // namespace tolvani
