/*
 * Tests the round trip between a Programa tree and its JSON text. programa_a_json writes the text,
 * and leer_programa reads it back into a result that holds either a program or an error string.
 * One helper builds a program with every block kind; it is used for byte-identical rewriting and
 * the exact pretty layout. A table of malformed inputs pins each error message with its line and
 * column. Other tests cover defaults and unknown keys, the positional array form, the nesting
 * limit, the bounded writer under a Cota, and the json-value entry points.
 */
#include <gtest/gtest.h>

#include "tipos_ausentes.hpp"
#include "modelo/documento.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/registro_bloque.hpp"

using namespace tolvani;
using nlohmann::json;

namespace {

// Every read failure starts with this prefix. ErroresConSuMensaje adds ": " and a cause unless the
// case's cause is empty.
const std::string NO_VALIDO = "El archivo no es un programa Tolvani válido";

// Reads text that must fail. If a program came back, it records a non-fatal failure, and it still
// returns the error text for the caller to compare.
std::string error_de(std::string_view texto) {
    auto r = leer_programa(texto);
    EXPECT_FALSE(r.programa.has_value()) << texto;
    return r.error;
}

// Reads text that must succeed. On failure it reports the error and returns a default Programa, so
// the caller's later checks fail instead of dereferencing an empty optional.
Programa leido(std::string_view texto) {
    auto r = leer_programa(texto);
    EXPECT_TRUE(r.programa.has_value()) << texto << " -> " << r.error;
    return r.programa.value_or(Programa{});
}

// Gives a block of kind t with this id. The breakpoint flag and condition keep their defaults.
Bloque con(TipoBloque t, std::string id) {
    Bloque b;
    b.id = std::move(id);
    b.tipo = std::move(t);
    return b;
}

// A program with all ten kinds, breakpoints on and off, empty lists and escapes.
Programa programa_completo() {
    Programa p;
    p.version = 7;
    p.title = "Tab\tcomilla\"barra\\ \x01 \x7f / é";
    p.author = "Ana";
    p.description = "";
    Funcion main;
    main.id = "m1";
    main.name = "Main";
    bloque::Declarar d{.names = "a, b", .varType = TipoDato::Real, .isArray = true, .size = "n + 1"};
    Bloque bd = con(d, "b0");
    // bd has both a breakpoint and a condition, ba only the flag, and be only a condition, so each
    // combination is written and read back.
    bd.breakpoint = true;
    bd.breakpointCondition = "a > 1";
    Bloque ba = con(bloque::Asignar{"a", "\"x\""}, "b1");
    ba.breakpoint = true;
    Bloque be = con(bloque::Entrada{"b", "Dame\n", false}, "b2");
    be.breakpointCondition = "b";
    bloque::Si si;
    si.cond = "a < b";
    si.yes.push_back(con(bloque::Salida{"a", false}, "b4"));
    bloque::Mientras mi;
    // The while keeps an empty body, and the if keeps an empty no list, so empty lists go through
    // the round trip.
    mi.cond = "falso";
    bloque::HacerMientras hm;
    hm.cond = "verdadero";
    hm.body.push_back(con(bloque::Comentario{"nada"}, "b7"));
    bloque::Para pa;
    pa.variable = "i";
    pa.from = "1";
    pa.to = "10";
    pa.step = "2";
    pa.body.push_back(con(bloque::Llamar{"f", "i, 2"}, "b9"));
    // Eight top-level blocks; the last is a comment with empty text.
    main.body = {bd, ba, be, con(si, "b3"), con(mi, "b5"), con(hm, "b6"), con(pa, "b8"),
                 con(bloque::Comentario{""}, "b10")};
    Funcion f;
    // An explicit empty id. ValoresPorOmisionYClavesDesconocidas shows that the reader keeps it
    // rather than generating one.
    f.id = "";
    f.name = "f";
    f.params = {Param{"x", TipoDato::Integer, false}, Param{"v", TipoDato::Boolean, true}};
    f.returnType = TipoRetorno::String;
    f.returnVar = "r";
    p.functions = {main, f};
    return p;
}

}  // namespace

TEST(Documento, ElProgramaCompletoTieneCadaTipo) {
    // tipos_ausentes lists the block kinds a program lacks. An empty list means the round trip
    // below covers every kind.
    EXPECT_EQ(prueba::tipos_ausentes(programa_completo()), std::vector<std::string_view>{});
}

// Write, read, write. The tree read back must equal the original, and rewriting it must give the
// same bytes, so no field is lost, added or reordered.
TEST(Documento, EscribirLeerEscribirEsIdentico) {
    Programa p = programa_completo();
    std::string texto = programa_a_json(p);
    Programa q = leido(texto);
    EXPECT_EQ(q, p);
    EXPECT_EQ(programa_a_json(q), texto);
    EXPECT_NE(texto.back(), '\n');
    EXPECT_NE(texto.find("\"title\": \"Tab\\tcomilla\\\"barra\\\\ \\u0001 \x7f / é\""), std::string::npos);
}

// Pins the pretty layout: two-space indents; the member order format, version, title, author,
// description, functions; a block's id and breakpoint before its type. A default Programa gets
// version 1 and empty strings. An empty breakpointCondition is left out, and empty lists print as
// [].
TEST(Documento, DisposicionBonita) {
    Programa p;
    Funcion f;
    f.id = "abc";
    f.name = "Main";
    f.params = {Param{"x", TipoDato::Integer, false}};
    Bloque b = con(bloque::Si{}, "s1");
    b.breakpoint = true;
    f.body = {b};
    p.functions = {f};
    const char* esperado =
        "{\n"
        "  \"format\": \"tolvani\",\n"
        "  \"version\": 1,\n"
        "  \"title\": \"\",\n"
        "  \"author\": \"\",\n"
        "  \"description\": \"\",\n"
        "  \"functions\": [\n"
        "    {\n"
        "      \"id\": \"abc\",\n"
        "      \"name\": \"Main\",\n"
        "      \"params\": [\n"
        "        {\n"
        "          \"name\": \"x\",\n"
        "          \"type\": \"Integer\",\n"
        "          \"isArray\": false\n"
        "        }\n"
        "      ],\n"
        "      \"returnType\": \"None\",\n"
        "      \"returnVar\": \"\",\n"
        "      \"body\": [\n"
        "        {\n"
        "          \"id\": \"s1\",\n"
        "          \"breakpoint\": true,\n"
        "          \"type\": \"if\",\n"
        "          \"cond\": \"\",\n"
        "          \"yes\": [],\n"
        "          \"no\": []\n"
        "        }\n"
        "      ]\n"
        "    }\n"
        "  ]\n"
        "}";
    // Exact bytes, which also means no newline after the closing brace.
    EXPECT_EQ(programa_a_json(p), esperado);
}

TEST(Documento, ErroresConSuMensaje) {
    struct Caso {
        std::string texto;
        std::string causa;  // after "…válido: "; empty: the bare text
    };
    // Two inputs that parse still fail with the bare prefix: an empty functions list, and a format
    // that differs from "tolvani" only in case. Repeating a known field is an error. In the array
    // form, lengths are checked against 6 elements for Programa and Funcion and 3 for Param.
    const Caso casos[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\n\n", "EOF while parsing a value at line 3 column 0"},
        {R"({"functions":[{"name":"Main"}]}})", "trailing characters at line 1 column 32"},
        {R"({"title": 5, "functions": [)", "invalid type: integer `5`, expected a string at line 1 column 11"},
        {R"({"author": "a", "author": "b", "functions": [{"name":"M"}]})",
         "duplicate field `author` at line 1 column 24"},
        {R"({"title": "a", "title": 5})", "duplicate field `title` at line 1 column 22"},
        {R"({"functions": []})", ""},
        {R"({"format": "Tolvani", "functions": [{"name": "M"}]})", ""},
        {R"({"title": "x"})", "missing field `functions` at line 1 column 14"},
        {R"({"version": -1, "functions": []})", "invalid value: integer `-1`, expected u32 at line 1 column 14"},
        {R"({"version": 4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
        {R"({"version": 1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 15"},
        {R"({"version": null})", "invalid type: null, expected u32 at line 1 column 16"},
        {R"({"title": null})", "invalid type: null, expected a string at line 1 column 14"},
        {"5", "invalid type: integer `5`, expected struct Programa at line 1 column 1"},
        {R"({"functions": {}})", "invalid type: map, expected a sequence at line 1 column 15"},
        {R"({"functions": [5]})", "invalid type: integer `5`, expected struct Funcion at line 1 column 16"},
        {R"({"functions": [{}]})", "missing field `name` at line 1 column 17"},
        {R"({"functions": [{"name": "M", "params": [{"name": "x"}]}]})",
         "missing field `type` at line 1 column 53"},
        {R"({"functions": [{"name": "M", "params": [{}]}]})", "missing field `name` at line 1 column 42"},
        {R"({"functions": [{"name": "M", "params": [true]}]})",
         "invalid type: boolean `true`, expected struct Param at line 1 column 44"},
        {R"({"functions": [{"name": "M", "returnType": "none"}]})",
         "unknown variant `none`, expected one of `None`, `Integer`, `Real`, `String`, `Boolean` at line 1 column "
         "49"},
        {R"({"functions": [{"name": "M", "params": [{"name": "x", "type": 1}]}]})",
         "expected value at line 1 column 63"},
        {R"({"functions": [{"name": "M", "params": [{"name": "x", "type": "Integer", "isArray": "no"}]}]})",
         "invalid type: string \"no\", expected a boolean at line 1 column 88"},
        {R"({"functions": [{"name": "M", "returnType": null}]})", "expected value at line 1 column 44"},
        {R"({"functions": [{"name": "M", "body": null}]})",
         "invalid type: null, expected a sequence at line 1 column 41"},
        {R"([])", "invalid length 5, expected struct Programa with 6 elements at line 1 column 2"},
        {R"(["tolvani"])", "invalid length 5, expected struct Programa with 6 elements at line 1 column 11"},
        {R"(["tolvani", 1, "t", "a", "d", [[]]])",
         "invalid length 1, expected struct Funcion with 6 elements at line 1 column 33"},
        {R"(["tolvani", 1, "t", "a", "d", [["x1", "Main"]], 7])", "trailing characters at line 1 column 49"},
        {R"(["tolvani", 1, "t", "a", "d", [["x1", "Main"]],])", "trailing comma at line 1 column 48"},
        {R"(["tolvani", 1, "t", "a", "d", [["x1", "Main", [["x"]]]]])",
         "invalid length 1, expected struct Param with 3 elements at line 1 column 52"},
        {R"(["tolvani", 1, "t", "a", "d", [["x1", "Main", [[]]]]])",
         "invalid length 0, expected struct Param with 3 elements at line 1 column 49"},
        {R"(["tolvani", 1, "t", "a", "d", [["x1", "Main", [], "None", "", [], 1]]])",
         "trailing characters at line 1 column 67"},
    };
    for (const auto& c : casos) {
        std::string esperado = c.causa.empty() ? NO_VALIDO : NO_VALIDO + ": " + c.causa;
        EXPECT_EQ(error_de(c.texto), esperado) << c.texto;
    }
}

TEST(Documento, ValoresPorOmisionYClavesDesconocidas) {
    // The unknown key "color" appears twice with nested values. It is skipped each time without a
    // duplicate-field error and is not written back.
    Programa p = leido(R"({"functions": [{"name": "Main"}], "color": {"a": [1, {"b": null}]}, "color": 3})");
    EXPECT_EQ(p.format, "tolvani");
    EXPECT_EQ(p.version, 1u);
    EXPECT_EQ(p.title, "");
    ASSERT_EQ(p.functions.size(), 1u);
    // A function read without an id gets a generated one of 8 characters. The second read below
    // gets a different one.
    EXPECT_EQ(p.functions[0].id.size(), 8u);
    EXPECT_TRUE(p.functions[0].params.empty());
    EXPECT_EQ(p.functions[0].returnType, TipoRetorno::None);
    EXPECT_TRUE(p.functions[0].body.empty());
    EXPECT_EQ(programa_a_json(p).find("color"), std::string::npos);

    Programa otro = leido(R"({"functions": [{"name": "Main"}]})");
    EXPECT_NE(otro.functions[0].id, p.functions[0].id);
    // An id given as empty stays empty.
    EXPECT_EQ(leido(R"({"functions": [{"id": "", "name": "Main"}]})").functions[0].id, "");

    // Enum values are also accepted in the object form {"Real": null}. A param's members may come
    // in any order, and isArray defaults to false.
    Programa v = leido(R"({"version": 7, "functions": [{"name": "f", "returnType": {"Real": null},
        "params": [{"name": "a", "type": "String"}, {"type": {"Boolean": null}, "name": "b", "isArray": true}]}]})");
    EXPECT_EQ(v.version, 7u);
    EXPECT_NE(programa_a_json(v).find("\"version\": 7,"), std::string::npos);
    EXPECT_EQ(v.functions[0].returnType, TipoRetorno::Real);
    EXPECT_EQ(v.functions[0].params[0], (Param{"a", TipoDato::String, false}));
    EXPECT_EQ(v.functions[0].params[1], (Param{"b", TipoDato::Boolean, true}));
}

TEST(Documento, FormaDeArreglo) {
    // Array form: format, version, title, author, description and functions by position. A
    // function array may stop after its id and name, leaving the other members at their defaults.
    Programa p = leido(R"(["tolvani", 1, "t", "a", "d", [["x1", "Main"]]])");
    EXPECT_EQ(p.title, "t");
    EXPECT_EQ(p.description, "d");
    ASSERT_EQ(p.functions.size(), 1u);
    EXPECT_EQ(p.functions[0].id, "x1");
    // A param array may omit isArray. Blocks inside the body stay objects even in this form.
    Programa q = leido(R"(["tolvani", 2, "", "", "", [["f", "g", [["x", "Real"], ["y", "Integer", true]], "Integer", "r",
        [{"type": "comment"}]]]])");
    EXPECT_EQ(q.functions[0].params[0], (Param{"x", TipoDato::Real, false}));
    EXPECT_EQ(q.functions[0].params[1], (Param{"y", TipoDato::Integer, true}));
    EXPECT_EQ(q.functions[0].returnType, TipoRetorno::Integer);
    ASSERT_EQ(q.functions[0].body.size(), 1u);
}

TEST(Documento, AnidamientoDeBloques) {
    // Document object, functions array, function object, body array: 4 levels;
    // each nested while adds 2 (its object and its body).
    auto anidado = [](int bloques, bool ultimo_con_lista) {
        Programa p;
        Funcion f;
        f.id = "m";
        f.name = "Main";
        Bloque hoja = ultimo_con_lista ? con(bloque::Mientras{}, "h") : con(bloque::Comentario{"x"}, "h");
        for (int i = 1; i < bloques; ++i) {
            bloque::Mientras m;
            m.body.push_back(std::move(hoja));
            hoja = con(std::move(m), "w");
        }
        f.body.push_back(std::move(hoja));
        p.functions.push_back(std::move(f));
        return programa_a_json(p);
    };
    // 62 blocks ending in a comment reach 4 + 2·61 + 1 = 127 levels and read. Ending in a while
    // with a list adds the 128th level and fails.
    EXPECT_TRUE(leer_programa(anidado(62, false)).programa.has_value());
    std::string e = error_de(anidado(62, true));
    EXPECT_EQ(e.rfind(NO_VALIDO + ": recursion limit exceeded at line ", 0), 0u) << e;
    EXPECT_NE(error_de(anidado(200, true)).find("recursion limit exceeded"), std::string::npos);

    // Unknown members are skipped under the same limit, in both forms: the
    // skipping must not recurse without bound either.
    const std::string hondo(100000, '[');
    // Column 133 is the 127th '[' after the six characters of {"x": , which makes it the 128th
    // level, the same limit as for known members.
    EXPECT_EQ(error_de(R"({"x": )" + hondo), NO_VALIDO + ": recursion limit exceeded at line 1 column 133");
    const std::string bloque = R"({"functions":[{"name":"M","body":[{"type":"comment","zz":)";
    // The prefix is 57 characters long and already five levels deep, so column 180 is its 123rd
    // '[' and again the 128th level.
    EXPECT_EQ(error_de(bloque + hondo), NO_VALIDO + ": recursion limit exceeded at line 1 column 180");
    // Five levels above the member: 122 more still read.
    EXPECT_TRUE(leer_programa(bloque + std::string(122, '[') + std::string(122, ']') + "}]}]}").programa);
    // The array form skips unknown block members under the same limit.
    EXPECT_EQ(error_de(R"(["tolvani",1,"","","",[["a","M",[],"None","",[{"type":"comment","zz":)" + hondo),
              NO_VALIDO + ": recursion limit exceeded at line 1 column 192");
}

TEST(Documento, ElDocumentoAcotadoSeDetieneEnSuMaximo) {
    // Within the bound: the very bytes of the whole document; a byte less: nothing.
    const Programa p = programa_completo();
    const std::string entero = programa_a_json(p);
    EXPECT_EQ(programa_a_json_acotado(p, entero.size()), entero);
    EXPECT_EQ(programa_a_json_acotado(p, SIZE_MAX), entero);
    // A bound one byte short of the full text gives an empty result rather than a truncated text.
    EXPECT_FALSE(programa_a_json_acotado(p, entero.size() - 1));

    // 20 000 comments under 30 nested ifs indent to about 14 MB: with a
    // bound of 64 KiB the text charged stays near the bound, and the clock
    // and the memory of the cota are seen while it is written.
    Programa hondo;
    Funcion f;
    f.id = "m";
    f.name = "Main";
    // All 20 000 comments share one id. The 30 if levels around them push each comment's lines far
    // to the right, which is why the text grows to megabytes.
    std::vector<Bloque> cuerpo(20000, con(bloque::Comentario{}, "c"));
    for (int i = 0; i < 30; ++i) {
        bloque::Si si;
        si.cond = "verdadero";
        si.yes = std::move(cuerpo);
        cuerpo = {con(std::move(si), "s")};
    }
    f.body = std::move(cuerpo);
    hondo.functions.push_back(std::move(f));
    const auto lejos = Cota::Reloj::now() + std::chrono::hours(1);
    // The deadline is an hour away and the size argument is SIZE_MAX, so only the 64 KiB bound can
    // stop this write.
    Cota amplia(lejos, std::chrono::seconds(60), SIZE_MAX);
    EXPECT_FALSE(programa_a_json_acotado(hondo, 64 << 10, &amplia));
    // usada() shows what was charged: above the bound but under four times it. The writer
    // therefore stops soon after the bound instead of building the whole text first.
    EXPECT_GT(amplia.usada(), std::size_t{64} << 10);
    EXPECT_LT(amplia.usada(), std::size_t{256} << 10);
    // A deadline of now makes the write throw CotaAgotada even without a byte bound. So does a 1
    // MiB limit, far below the text's size.
    Cota vencida(Cota::Reloj::now(), std::chrono::seconds(3), SIZE_MAX);
    EXPECT_THROW(programa_a_json_acotado(hondo, SIZE_MAX, &vencida), CotaAgotada);
    Cota poca(lejos, std::chrono::seconds(60), std::size_t{1} << 20);
    EXPECT_THROW(programa_a_json_acotado(hondo, SIZE_MAX, &poca), CotaAgotada);
}

TEST(Documento, FormaDeValor) {
    Programa p = programa_completo();
    // funciones_a_valor gives a json array of function objects using the same member names as the
    // text. An empty breakpointCondition is omitted there, but a set one is present.
    json v = funciones_a_valor(p.functions);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1]["returnType"], "String");
    EXPECT_EQ(v[1]["params"][1], (json{{"name", "v"}, {"type", "Boolean"}, {"isArray", true}}));
    EXPECT_EQ(v[0]["body"][0]["breakpointCondition"], "a > 1");
    EXPECT_EQ(tipo_retorno_a_valor(TipoRetorno::None), json("None"));

    json programa = {{"format", p.format}, {"version", p.version}, {"title", p.title},
                     {"author", p.author}, {"description", p.description}};
    // campo_funciones_a_valor adds the functions member to an object that programa_de_valor reads
    // back into the same tree.
    campo_funciones_a_valor(programa, p.functions);
    auto r = programa_de_valor(programa);
    ASSERT_TRUE(r.programa.has_value()) << r.error;
    EXPECT_EQ(*r.programa, p);
    // An empty json array fails with the same message as the text "[]", position included.
    EXPECT_EQ(programa_de_valor(json::array()).error,
              NO_VALIDO + ": invalid length 5, expected struct Programa with 6 elements at line 1 column 2");
}
