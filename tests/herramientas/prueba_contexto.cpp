/*
 * Checks the helpers that turn a program into text for the agent and turn agent blocks back into a
 * tree. programa_para_agente must give one compact JSON line with keys in alphabetical order, ids
 * on every block and breakpoint keys only where set. The validation report, the set of block ids
 * and bloques_de_json's id assignment and error texts are pinned too. Programs are built with
 * prog, fn and blq and compared as exact strings. get_program must return that same text and leave
 * the program it gets as it was.
 */
#include <gtest/gtest.h>

#include "fixtura.hpp"
#include "herramientas/contexto.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/registro_bloque.hpp"

using namespace tolvani;
using namespace tolvani::prueba;
using json = nlohmann::json;

TEST(ProgramaParaAgente, CompactoConIdsYSinCamposDelDocumento) {
    using namespace bloque;
    // Only this for block gets breakpoint fields; the declare block keeps its defaults, and the
    // expected text shows no breakpoint keys for it.
    Bloque para = blq("pa000001", Para{"i", "1", "5", "", {blq("c0000001", Comentario{"x"})}});
    para.breakpoint = true;
    para.breakpointCondition = "i > 2";
    Programa p = prog({fn("main0001", "Main", {blq("d0000001", Declarar{"i", TipoDato::Integer, false, ""}),
                                               std::move(para)})},
                      "Dijo \"hola\"\tya");
    // The title holds a quote and a tab and the description a non-ASCII letter, so the expected
    // text checks that quotes and tabs are escaped and the letter is written as it is.
    p.description = "año";

    const std::string t = programa_para_agente(p);
    EXPECT_EQ(t,
              "{\"description\":\"año\",\"functions\":[{\"body\":["
              "{\"id\":\"d0000001\",\"isArray\":false,\"names\":\"i\",\"size\":\"\",\"type\":\"declare\","
              "\"varType\":\"Integer\"},"
              "{\"body\":[{\"id\":\"c0000001\",\"text\":\"x\",\"type\":\"comment\"}],\"breakpoint\":true,"
              "\"breakpointCondition\":\"i > 2\",\"from\":\"1\",\"id\":\"pa000001\",\"step\":\"\",\"to\":\"5\","
              "\"type\":\"for\",\"variable\":\"i\"}],"
              "\"id\":\"main0001\",\"name\":\"Main\",\"params\":[],\"returnType\":\"None\",\"returnVar\":\"\"}],"
              "\"title\":\"Dijo \\\"hola\\\"\\tya\"}");
    // Only the for block carries the breakpoint keys.
    EXPECT_EQ(t.find("\"breakpoint\""), t.rfind("\"breakpoint\""));
    // find equal to rfind on a key that is present means it occurs exactly once.
    EXPECT_EQ(t.find("\"breakpointCondition\""), t.rfind("\"breakpointCondition\""));

    Programa copia = p;
    const ResultadoAccion r = ejecutar_herramienta("get_program", nullptr, copia);
    // The fields are texto, resumen, es_error and cambio; get_program accepts null arguments and
    // reports no change.
    EXPECT_EQ(r, (ResultadoAccion{t, "Leyó el diagrama", false, false}));
    EXPECT_EQ(copia, p);
}

TEST(ProgramaParaAgente, ProgramaNuevo) {
    Programa p = nuevo_programa();
    // Parsing the text back lets this test check structure instead of an exact string.
    const json v = leer_json(programa_para_agente(p)).value();
    // A new program has exactly three top-level keys: title, description and functions.
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v["title"], p.title);
    EXPECT_EQ(v["description"], "");
    ASSERT_EQ(v["functions"].size(), 1u);
    EXPECT_EQ(v["functions"][0]["name"], "Main");
    EXPECT_EQ(v["functions"][0]["body"], json::array());
    EXPECT_EQ(v["functions"][0]["params"], json::array());
}

// Two faulty blocks sit in different functions: an assign with an empty target in Main and an
// output with expression "(" in Otra.
TEST(ReporteValidacionAgente, LineasPorIdSinImportarLaFuncion) {
    using namespace bloque;
    Programa p = prog({fn("main0001", "Main", {blq("zz000001", Asignar{"", "1"})}),
                       fn("fun00002", "Otra", {blq("aa000001", Salida{"(", true})})});
    const std::string t = reporte_validacion_agente(p);
    // aa000001 is listed first although it is in the second function, so lines follow the id and
    // not the function order.
    EXPECT_EQ(t.rfind("Validación: 2 bloque(s) con error:\n- aa000001: ", 0), 0u) << t;
    const auto k = t.find("\n- zz000001: ");
    ASSERT_NE(k, std::string::npos) << t;
    // No newline after position k means the zz000001 line is the last one and nothing follows it.
    EXPECT_EQ(t.find('\n', k + 1), std::string::npos) << "the last line has no line break after it";

    // A program without errors gives this single line and nothing else.
    EXPECT_EQ(reporte_validacion_agente(programa_base()), "Validación: sin errores.");
}

TEST(IdsDeBloques, TodoElArbolDeCadaFuncion) {
    const auto ids = ids_de_bloques(programa_base().functions);
    EXPECT_EQ(ids.size(), todos_los_ids(programa_base()).size());
    for (const char* id : {"sn000002", "mc000002", "hc000001", "pc000001", "aux00001"}) EXPECT_TRUE(ids.count(id)) << id;
}

TEST(BloquesDeJson, IdsUnicosYErrores) {
    std::unordered_set<IdBloque> en_uso = {"tomado01"};
    // In order: no id, a free id, the same free id again, an id already in use, an empty id on an
    // if whose two branches both use hijo0001.
    auto r = bloques_de_json(J(R"([
        {"type":"comment","text":"a"},
        {"id":"libre001","type":"comment","text":"b"},
        {"id":"libre001","type":"comment","text":"c"},
        {"id":"tomado01","type":"comment","text":"d"},
        {"id":"","type":"if","cond":"1 = 1","yes":[{"id":"hijo0001","type":"comment","text":"y"}],
         "no":[{"id":"hijo0001","type":"comment","text":"n"}]}
    ])"),
                             en_uso);
    ASSERT_TRUE(std::holds_alternative<std::vector<Bloque>>(r));
    const auto& bs = std::get<std::vector<Bloque>>(r);
    ASSERT_EQ(bs.size(), 5u);
    EXPECT_TRUE(es_id_nuevo(bs[0].id));
    EXPECT_EQ(bs[1].id, "libre001");
    EXPECT_NE(bs[2].id, "libre001");
    EXPECT_NE(bs[3].id, "tomado01");
    EXPECT_TRUE(es_id_nuevo(bs[4].id));
    const auto& si = *bs[4].como<bloque::Si>();
    EXPECT_EQ(si.yes[0].id, "hijo0001") << "the yes list comes before the no list";
    EXPECT_NE(si.no[0].id, "hijo0001");
    EXPECT_EQ(bs[2].como<bloque::Comentario>()->text, "c");
    // Every id handed out, nested ones included, is added to en_uso, so later calls with the same
    // set avoid them.
    for (const Bloque& b : bs) EXPECT_TRUE(en_uso.count(b.id));
    EXPECT_TRUE(en_uso.count(si.no[0].id));

    std::unordered_set<IdBloque> vacio;
    auto vacia = bloques_de_json(json::array(), vacio);
    ASSERT_TRUE(std::holds_alternative<std::vector<Bloque>>(vacia));
    EXPECT_TRUE(std::get<std::vector<Bloque>>(vacia).empty());

    // A non-list and null both give the list message; an unknown type lists the valid types; a
    // field of the wrong type names what was found.
    struct Caso {
        const char* valor;
        const char* error;
    } casos[] = {
        {R"({"type":"comment","text":"x"})", "'blocks'/'body' debe ser una lista de bloques"},
        {"null", "'blocks'/'body' debe ser una lista de bloques"},
        {R"([{"type":"comment","text":"x"},{"type":"goto"}])",
         "Bloque inválido (unknown variant `goto`, expected one of `declare`, `assign`, `input`, `output`, `if`, "
         "`while`, `do`, `for`, `call`, `comment`). Tipos válidos: declare, assign, input, output, if, while, do, "
         "for, call, comment"},
        {R"([{"type":"assign","target":5}])",
         "Bloque inválido (invalid type: integer `5`, expected a string). Tipos válidos: declare, assign, input, output, if, while, do, "
         "for, call, comment"},
    };
    for (const Caso& c : casos) {
        std::unordered_set<IdBloque> ids;
        auto e = bloques_de_json(J(c.valor), ids);
        ASSERT_TRUE(std::holds_alternative<std::string>(e)) << c.valor;
        EXPECT_EQ(std::get<std::string>(e), c.error);
    }
}
