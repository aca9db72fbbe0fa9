// The tool list as one golden file, and the wrapping of a tool's outcome.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mcp/catalogo.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"

namespace tolvani {
namespace {

using nlohmann::json;

// Reads the whole file in binary so the comparison is byte for byte; a missing file gives an empty
// string, which the assertion below stops on instead of comparing against nothing.
std::string leer(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Catalogo, IgualAlArchivoDeReferencia) {
    const std::string esperado = leer(TOLVANI_DIR_PRUEBAS "/mcp/catalogo.json");
    ASSERT_FALSE(esperado.empty());
    // The pretty dump (second argument true) must match the reference file exactly, including
    // indentation and key order.
    EXPECT_EQ(volcar_json(mcp_lista_herramientas(), true), esperado);
}

TEST(Catalogo, FormaDeLasFilas) {
    const json lista = mcp_lista_herramientas();
    const char* nombres[] = {"tolvani_guia",   "tolvani_validar", "tolvani_ejecutar",     "tolvani_probar_casos",
                             "tolvani_guardar", "tolvani_leer",    "tolvani_listar",       "tolvani_pseudocodigo",
                             "tolvani_svg",     "tolvani_abrir"};
    // The tools come in a fixed order, so each index below names one tool: 3 is
    // tolvani_probar_casos, 4 tolvani_guardar, 8 tolvani_svg.
    ASSERT_EQ(lista.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(lista[i]["name"], nombres[i]);
        // Every row has five keys except the tenth, tolvani_abrir, which has four.
        EXPECT_EQ(lista[i].size(), i == 9 ? 4u : 5u) << nombres[i];
        EXPECT_TRUE(lista[i]["inputSchema"]["required"].is_array());
    }
    // Both tools replace an existing file.
    EXPECT_EQ(lista[4]["annotations"], json::parse(R"({"destructiveHint":true,"idempotentHint":true})"));
    EXPECT_EQ(lista[8]["annotations"], json::parse(R"({"destructiveHint":true})"));
    EXPECT_EQ(lista[4]["inputSchema"]["required"], json::parse(R"(["programa","ruta"])"));
    EXPECT_EQ(lista[3]["inputSchema"]["properties"]["casos"]["items"]["required"],
              json::parse(R"(["nombre","entradas"])"));
    EXPECT_FALSE(lista[3]["inputSchema"]["properties"].contains("max_pasos"));
    // Two calls build equal lists.
    EXPECT_EQ(lista, mcp_lista_herramientas());
    const std::string compacto = volcar_json(lista, false);
    EXPECT_NE(compacto.find(R"(en orden. \"\" = vacío.)"), std::string::npos);
    EXPECT_EQ(compacto.find("default"), std::string::npos);
}

TEST(Catalogo, ResultadoDeHerramienta) {
    struct Caso {
        json valor;
        bool error;
        std::string texto;
    } casos[] = {
        {"hola", false, "hola"},
        {true, false, "true"},
        {json::parse(R"({"b":1,"a":[2]})"), false, "{\n  \"a\": [\n    2\n  ],\n  \"b\": 1\n}"},
        {"No existe la función 'x'", true, "No existe la función 'x'"},
        {nullptr, false, "null"},
    };
    for (const Caso& c : casos) {
        // A string goes into the text as it is, without quotes; any other value is dumped pretty
        // with keys sorted, so {"b":1,"a":[2]} comes out with "a" first.
        json r = mcp_resultado_herramienta(c.valor, c.error);
        EXPECT_EQ(r.size(), 2u);
        EXPECT_EQ(r["isError"], c.error);
        ASSERT_EQ(r["content"].size(), 1u);
        EXPECT_EQ(r["content"][0], (json{{"type", "text"}, {"text", c.texto}}));
    }
    // Invalid UTF-8 in a value never makes wrapping fail.
    json r = mcp_resultado_herramienta(json{{"ruta", std::string("a\xff")}}, false);
    // The byte 0xff is replaced by U+FFFD, bytes EF BF BD, instead of raising an error.
    EXPECT_EQ(r["content"][0]["text"], "{\n  \"ruta\": \"a\xEF\xBF\xBD\"\n}");

    // Written straight, the wrapping is the compact dump of the value above,
    // hostile texts included.
    const std::string hostil = "\"\\ \t\x01 ⇒ 😀 \xff\xe2\x87";
    for (const json& v : {json("hola"), json(hostil), json{{hostil, {hostil, 1, nullptr}}}, json(true), json()})
        for (bool error : {false, true}) {
            std::string escrito = "antes";
            mcp_escribir_resultado_herramienta(escrito, v, error);
            // The writer appends, so the text already in the buffer must survive; the failure
            // message prints the value with replacement so invalid UTF-8 cannot break it.
            EXPECT_EQ(escrito, "antes" + volcar_json(mcp_resultado_herramienta(v, error), false)) << v.dump(-1, ' ', true, json::error_handler_t::replace);
        }
}

}  // namespace
}  // namespace tolvani
