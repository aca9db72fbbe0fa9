/*
 * Tests the block record format. bloque_de_valor builds a Bloque from a parsed value,
 * leer_bloques_json reads a block list straight from a LectorJson, and bloque_compacto,
 * bloque_a_valor and the escribir_* functions write blocks back. Both reading paths must agree on
 * every block and differ only in where an error is placed: read from text, a message ends with its
 * line and column, while a message from a value has none. Reading fills missing members with
 * defaults and gives a block that lacks an id a new one, so comparisons clear ids first.
 */
#include <gtest/gtest.h>

#include "modelo/arbol.hpp"
#include "modelo/documento.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/registro_bloque.hpp"

using namespace tolvani;
using nlohmann::json;

namespace {

// The ten tag names in the order of their numeric indices, as quoted in unknown-variant messages:
// 3 is output, 7 is for, and 10 is out of range.
const std::string ETIQUETAS =
    "one of `declare`, `assign`, `input`, `output`, `if`, `while`, `do`, `for`, `call`, `comment`";

// Parses test input that is expected to be valid; on failure the test is marked failed and a null
// value is returned so the caller can go on.
json valor(std::string_view texto) {
    auto v = leer_json(texto);
    EXPECT_TRUE(v.has_value()) << texto;
    return v.value_or(json());
}

// Returns the message bloque_de_valor writes when it refuses a value; accepting the value is a
// test failure.
std::string error_valor(std::string_view texto) {
    std::string e;
    EXPECT_FALSE(bloque_de_valor(valor(texto), &e).has_value()) << texto;
    return e;
}

// Reads a block list from text, as inside a document body.
std::string error_texto(std::string_view texto) {
    LectorJson l(texto);
    try {
        leer_bloques_json(l);
        // terminar is called so that trailing text after the list also counts as an error.
        l.terminar();
    } catch (const ErrorJson& e) {
        return e.mensaje;
    }
    // Reached only when the whole text was accepted, which callers of this helper treat as a
    // failure.
    ADD_FAILURE() << texto;
    return {};
}

// For texts that must be read; an ErrorJson thrown here escapes the helper and fails the test.
std::vector<Bloque> bloques_texto(std::string_view texto) {
    LectorJson l(texto);
    std::vector<Bloque> r = leer_bloques_json(l);
    l.terminar();
    return r;
}

}  // namespace

TEST(RegistroBloque, SoloTipoDaLosValoresPorOmision) {
    // Type 7 is the index of "for"; every other member takes its default.
    auto para = bloque_de_valor(valor(R"({"type": 7})"));
    ASSERT_TRUE(para);
    const auto* p = para->como<bloque::Para>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->variable, "");
    EXPECT_EQ(p->from, "1");
    EXPECT_EQ(p->to, "10");
    EXPECT_EQ(p->step, "1");
    EXPECT_TRUE(p->body.empty());
    // No id was given, so the reader made one of 8 characters.
    EXPECT_EQ(para->id.size(), 8u);
    EXPECT_FALSE(para->breakpoint);

    // Each tag string must produce the same alternative as a fresh palette block of the matching
    // IndiceTipo.
    for (auto [paleta, etiqueta] : {std::pair{IndiceTipo::Declarar, "declare"}, {IndiceTipo::Entrada, "input"},
                                    {IndiceTipo::Salida, "output"}, {IndiceTipo::Para, "for"},
                                    {IndiceTipo::HacerMientras, "do"}, {IndiceTipo::Si, "if"}}) {
        auto b = bloque_de_valor(json{{"type", etiqueta}});
        ASSERT_TRUE(b) << etiqueta;
        EXPECT_EQ(b->tipo, nuevo_bloque(paleta).tipo) << etiqueta;
    }
    auto salida = bloque_de_valor(json{{"type", 3}});
    ASSERT_TRUE(salida);
    EXPECT_EQ(salida->indice(), IndiceTipo::Salida);
}

TEST(RegistroBloque, ErroresDesdeValor) {
    struct Caso {
        const char* texto;
        std::string error;
    };
    // Only a non-negative integer below 10 or an exact tag name selects the kind: 3.0 and -0 are
    // floats and are refused, and "If" fails on case. Member errors name only the expected type,
    // with no path to the nested block that holds the fault.
    const Caso casos[] = {
        {R"({"type": -1})", "invalid type: integer `-1`, expected variant identifier"},
        {R"({"type": 3.0})", "invalid type: floating point `3.0`, expected variant identifier"},
        {R"({"type": -0})", "invalid type: floating point `-0.0`, expected variant identifier"},
        {R"({"type": null})", "invalid type: null, expected variant identifier"},
        {R"({"type": 10})", "invalid value: integer `10`, expected variant index 0 <= i < 10"},
        {R"({"type": "If"})", "unknown variant `If`, expected " + ETIQUETAS},
        {R"({"type": "3"})", "unknown variant `3`, expected " + ETIQUETAS},
        {R"({"cond": 1})", "missing field `type`"},
        {R"({"type": "declare", "varType": "real"})",
         "unknown variant `real`, expected one of `Integer`, `Real`, `String`, `Boolean`"},
        {R"({"type": "declare", "varType": {}})", "invalid value: map, expected map with a single key"},
        {R"({"type": "declare", "varType": {"Real": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"type": "declare", "varType": 1})", "invalid type: integer `1`, expected string or map"},
        {R"({"type": "declare", "isArray": "sí"})", "invalid type: string \"sí\", expected a boolean"},
        {R"({"type": "if", "yes": {}})", "invalid type: map, expected a sequence"},
        {R"({"type": "if", "yes": [1]})", "invalid type: integer `1`, expected struct Bloque"},
        {R"({"type": "if", "yes": [{"type": "for", "body": [{"id": 5, "type": "comment"}]}]})",
         "invalid type: integer `5`, expected a string"},
        {R"({"id": null, "type": "comment"})", "invalid type: null, expected a string"},
        {R"({"breakpoint": 1, "type": "comment"})", "invalid type: integer `1`, expected a boolean"},
        {R"({"type": "comment", "text": 1, "a": 2})", "invalid type: integer `1`, expected a string"},
        {"[]", "invalid type: sequence, expected struct Bloque"},
        // Errors of the members in byte order of the keys: "cond" before "yes".
        {R"({"yes": 1, "cond": 2, "type": "if"})", "invalid type: integer `2`, expected a string"},
    };
    for (const auto& c : casos) EXPECT_EQ(error_valor(c.texto), c.error) << c.texto;
}

TEST(RegistroBloque, ErroresDesdeTextoConPosicion) {
    struct Caso {
        const char* texto;
        const char* error;
    };
    const Caso casos[] = {
        {R"([{"id": "a", "id": "b", "type": "comment"}])", "duplicate field `id` at line 1 column 17"},
        {R"([{"type": "comment", "type": "if"}])", "duplicate field `type` at line 1 column 34"},
        {R"([{"type": "if", "cond": "a", "cond": "b"}])", "duplicate field `cond` at line 1 column 41"},
        {R"([{"id": null, "type": "comment"}])", "invalid type: null, expected a string at line 1 column 12"},
        {R"([{"type": -1}])", "invalid type: integer `-1`, expected variant identifier at line 1 column 13"},
        {R"([{"type": "comment"}, 5])", "invalid type: integer `5`, expected struct Bloque at line 1 column 23"},
        {R"({})", "invalid type: map, expected a sequence at line 1 column 1"},
        {"[{\"type\": \"if\",\n \"yes\": [{\"type\": \"x\"}]\n}]",
         "unknown variant `x`, expected one of `declare`, `assign`, `input`, `output`, `if`, `while`, `do`, `for`, "
         "`call`, `comment` at line 3 column 1"},
        // A fault of the text after a nested block's is told where it is.
        {R"([{"type": "if", "yes": [7, {"a": }]}])", "expected value at line 1 column 34"},
    };
    for (const auto& c : casos) EXPECT_EQ(error_texto(c.texto), c.error) << c.texto;
}

namespace {
// Every id in the tree made empty: those a reader makes differ.
Bloque sin_ids(Bloque b) {
    std::vector<Bloque> uno{std::move(b)};
    recorrer_bloques_mut(uno, [](Bloque& x) { x.id.clear(); });
    return std::move(uno[0]);
}
}  // namespace

// A block in a list of children is read from a function's text as it is
// from its value, the tool's form: the same block, or the value's fault at
// the closing brace of the body's block that holds it. Read from text, its
// members are taken in the order of their keys, the last of a repeated key
// kept, a list of children made as it is read.
TEST(RegistroBloque, UnBloqueAnidadoSeLeeDelTextoComoDeSuValor) {
    // Each entry is tried as the second child of a while body. The first group must read to the
    // same block both ways. The second group must be refused both ways with the same message.
    const char* hijos[] = {
        // Read.
        R"({"type": "comment"})",
        R"({"text": "t", "type": "comment", "zz": [1, {"a": 2}], "yy": {"type": 5}})",
        R"({"type": "comment", "type": "if"})",
        R"({"type": "if", "cond": "a", "cond": "b", "yes": [{"type": "comment"}], "yes": []})",
        R"({"type": "if", "yes": 5, "yes": [{"type": "output", "expr": "1"}], "no": [{"type": "comment"}]})",
        R"({"type": "comment", "body": [1, 2, {"type": "x"}]})",
        R"({"type": "while", "names": 5, "body": [{"type": "if", "no": [{"type": 9, "text": "hondo"}]}]})",
        R"({"\u0074ype": 8, "name": "f", "args": "1, 2"})",
        R"({"breakpoint": true, "breakpointCondition": "x > 1", "id": "z", "type": "output", "newline": false})",
        R"({"type": "declare", "varType": {"Real": null}, "names": "a, b", "isArray": true, "size": "3"})",
        R"({"type": "input", "required": false, "prompt": "p", "target": "t"})",
        R"({"type": "for", "variable": "i", "from": "2", "to": "n", "step": "-1", "body": [{"type": "do"}]})",
        // Refused.
        "5",
        R"("x")",
        R"([{"type": "comment"}])",
        R"({"cond": 1})",
        R"({"type": "If"})",
        R"({"type": 10})",
        R"({"type": null, "text": 1})",
        R"({"id": 5, "breakpoint": 1, "type": "comment"})",
        R"({"type": 99, "id": 5})",
        R"({"yes": 1, "cond": 2, "type": "if"})",
        R"({"type": "if", "no": [{"type": "comment"}, 7], "cond": 3})",
        R"({"type": "if", "no": [{"type": "comment"}, 7], "yes": 3})",
        R"({"type": "if", "yes": [{"type": "comment"}, {"type": "bad"}, 7]})",
        R"({"type": "if", "yes": [{"type": "comment"}], "yes": 5})",
        R"({"type": "if", "yes": [[]]})",
        R"({"type": "if", "yes": [{"type": "for", "body": [{"id": 5, "type": "comment"}]}]})",
        R"({"type": "while", "body": {}})",
        R"({"type": "comment", "text": [1]})",
        R"({"type": "declare", "varType": {"Real": 1}})",
    };
    for (const char* hijo : hijos) {
        SCOPED_TRACE(hijo);
        // The whole text is one line and ends in "]}]", so column texto.size() - 1 is the '}' that
        // closes the while block.
        const std::string texto = std::string(R"([{"type": "while", "body": [{"type": "comment"}, )") + hijo + "]}]";
        std::string error;
        const std::optional<Bloque> de_valor = bloque_de_valor(valor(hijo), &error);
        if (!de_valor) {
            // Read from text, the value's own message is placed at that brace, even when the fault
            // lies deep inside the child.
            EXPECT_EQ(error_texto(texto), error + " at line 1 column " + std::to_string(texto.size() - 1));
            continue;
        }
        const std::vector<Bloque> leidos = bloques_texto(texto);
        ASSERT_EQ(leidos.size(), 1u);
        const auto* mientras = leidos[0].como<bloque::Mientras>();
        ASSERT_TRUE(mientras);
        ASSERT_EQ(mientras->body.size(), 2u);
        // Ids are cleared before comparing because each read makes new ones for blocks that lack
        // them; a child that names its id must keep it exactly.
        EXPECT_EQ(sin_ids(mientras->body[1]), sin_ids(*de_valor));
        if (valor(hijo).contains("id")) {
            EXPECT_EQ(mientras->body[1].id, de_valor->id);
        }
    }
}

TEST(RegistroBloque, LecturaTolerante) {
    // Unknown keys and keys of other kinds are dropped; order does not matter.
    auto bs = bloques_texto(R"([{"cond": "a", "body": [1], "names": 5, "id": "", "type": "if", "breakpoint": false,
                               "breakpointCondition": "c"}])");
    ASSERT_EQ(bs.size(), 1u);
    // An empty id is kept as given, not replaced with a generated one.
    EXPECT_EQ(bs[0].id, "");
    EXPECT_FALSE(bs[0].breakpoint);
    EXPECT_EQ(bs[0].breakpointCondition, "c");
    EXPECT_EQ(bs[0].como<bloque::Si>()->cond, "a");
    std::string compacto = bloque_compacto(bs[0]);
    // bloque_compacto writes members in a fixed order, not the input's. That order is id, then the
    // breakpoint condition (breakpoint itself is omitted when false), then type, then the kind's
    // own members, including empty yes and no lists.
    EXPECT_EQ(compacto, R"({"id":"","breakpointCondition":"c","type":"if","cond":"a","yes":[],"no":[]})");

    // The same key twice read from a value keeps the last.
    auto b = bloque_de_valor(valor(R"({"type": "comment", "text": "a", "text": "b"})"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->como<bloque::Comentario>()->text, "b");
    // "\u0074ype" is "type".
    EXPECT_EQ(bloques_texto(R"([{"\u0074ype": "call"}])")[0].indice(), IndiceTipo::Llamar);

    // varType may also be given as a single-key map whose value is null.
    auto v = bloque_de_valor(valor(R"({"type": "declare", "varType": {"Real": null}})"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->como<bloque::Declarar>()->varType, TipoDato::Real);
}

TEST(RegistroBloque, LasTresFormasEscritas) {
    Bloque b;
    b.id = "d1";
    b.breakpoint = true;
    b.breakpointCondition = "x";
    b.tipo = bloque::Declarar{.names = "a", .varType = TipoDato::String, .isArray = false, .size = "10"};
    // The compact form follows the struct's member order, while volcar_json of bloque_a_valor
    // sorts keys, so the same block gives two different strings.
    EXPECT_EQ(bloque_compacto(b),
              R"({"id":"d1","breakpoint":true,"breakpointCondition":"x","type":"declare","names":"a",)"
              R"("varType":"String","isArray":false,"size":"10"})");
    EXPECT_EQ(volcar_json(bloque_a_valor(b), false),
              R"({"breakpoint":true,"breakpointCondition":"x","id":"d1","isArray":false,"names":"a",)"
              R"("size":"10","type":"declare","varType":"String"})");
    b.breakpoint = false;
    b.breakpointCondition.clear();
    // bloque_a_valor leaves out breakpoint when false and breakpointCondition when empty, and
    // reading that value back yields an equal block, id included.
    json v = bloque_a_valor(b);
    EXPECT_FALSE(v.contains("breakpoint"));
    EXPECT_FALSE(v.contains("breakpointCondition"));
    auto atras = bloque_de_valor(v);
    ASSERT_TRUE(atras);
    EXPECT_EQ(*atras, b);

    // Compact kind text: "type" first, child lists as complete records.
    Bloque w;
    w.id = "w1";
    bloque::Mientras m;
    m.cond = "c";
    Bloque hijo;
    hijo.id = "h";
    hijo.breakpoint = true;
    hijo.tipo = bloque::Comentario{"t"};
    m.body.push_back(hijo);
    w.tipo = m;
    std::string s;
    EscritorJson cw(s, false);
    cw.abrir_objeto();
    // escribir_miembros_tipo writes only the kind's members, starting with type, into an object
    // the caller opens and closes; child blocks are written whole, with their own id and
    // breakpoint.
    escribir_miembros_tipo(cw, w.tipo);
    cw.cerrar_objeto();
    EXPECT_EQ(s, R"({"type":"while","cond":"c","body":[{"id":"h","breakpoint":true,"type":"comment","text":"t"}]})");

    std::string lista;
    EscritorJson lw(lista, false);
    lw.abrir_objeto();
    // escribir_bloque_compacto writes a key followed by its block list; an empty list becomes [].
    escribir_bloque_compacto(lw, "yes", {});
    escribir_bloque_compacto(lw, "no", {hijo});
    lw.cerrar_objeto();
    EXPECT_EQ(lista, R"({"yes":[],"no":[{"id":"h","breakpoint":true,"type":"comment","text":"t"}]})");

    std::string bonito;
    EscritorJson bw(bonito, true, 1);
    // Even in indented mode an empty list is written as [] with no line break.
    escribir_bloques_json(bw, {});
    EXPECT_EQ(bonito, "[]");
}

TEST(RegistroBloque, TiposDeDatoYRetornoDesdeValor) {
    // The type helpers accept a bare name or a single-key map with a null value, and report
    // failure through the optional error string using the same wording as variante_de_valor;
    // TipoRetorno adds the name None.
    EXPECT_EQ(tipo_dato_de_valor(json("Boolean")), TipoDato::Boolean);
    EXPECT_EQ(tipo_retorno_de_valor(json{{"None", nullptr}}), TipoRetorno::None);
    std::string e;
    EXPECT_FALSE(tipo_retorno_de_valor(json("Void"), &e));
    EXPECT_EQ(e, "unknown variant `Void`, expected one of `None`, `Integer`, `Real`, `String`, `Boolean`");
    EXPECT_FALSE(tipo_dato_de_valor(json(nullptr), &e));
    EXPECT_EQ(e, "invalid type: null, expected string or map");

    // MiembrosBloque is a list of key and value pairs, so a key can appear twice; leer_tipo_bloque
    // takes the kind from "type" and refuses a repeated one.
    MiembrosBloque miembros{{"text", "a"}, {"type", "comment"}};
    auto t = leer_tipo_bloque(miembros);
    ASSERT_TRUE(t);
    EXPECT_EQ(std::get<bloque::Comentario>(*t).text, "a");
    EXPECT_FALSE(leer_tipo_bloque({{"type", "if"}, {"type", "if"}}, &e));
    EXPECT_EQ(e, "duplicate field `type`");
}
