/*
 * Checks the JSON reader and writer against exact messages. leer_json turns text into an nlohmann
 * value or fills an error string. LectorJson reads typed values straight from text and throws
 * ErrorJson. The *_de_valor helpers judge values that are already parsed, and the writer functions
 * must match the library's own dump byte for byte. Errors read from text end with " at line L
 * column C", where C is the 1-based column of the character at which reading stopped, or the count
 * of characters read on that line when the text ends early; errors on parsed values carry no
 * position.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"

using namespace tolvani;
using nlohmann::json;

namespace {

// Wraps leer_json for texts that must be refused: producing a value is itself a test failure,
// reported beside the text, and the message is returned so the caller can compare it whole.
std::string error_json_de(std::string_view texto) {
    std::string e;
    auto v = leer_json(texto, &e);
    EXPECT_FALSE(v.has_value()) << texto;
    return e;
}

}  // namespace

TEST(LeerJson, ErroresDeSintaxisConSuPosicion) {
    struct Caso {
        const char* texto;
        const char* error;
    };
    const Caso casos[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\n\n", "EOF while parsing a value at line 3 column 0"},
        {"  ", "EOF while parsing a value at line 1 column 2"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"tru}", "expected ident at line 1 column 4"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"x", "expected value at line 1 column 1"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
        {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
        {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
        {"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
        {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\xFF\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},
        {"01", "invalid number at line 1 column 2"},
        {"-x", "invalid number at line 1 column 2"},
        {"1.x", "invalid number at line 1 column 3"},
        {"1ex", "invalid number at line 1 column 3"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e400", "number out of range at line 1 column 5"},
        {"[1e400]", "number out of range at line 1 column 6"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"1\r\n 2", "trailing characters at line 2 column 2"},
        {"[1]\n\n]", "trailing characters at line 3 column 1"},
    };
    for (const auto& c : casos) EXPECT_EQ(error_json_de(c.texto), c.error) << c.texto;
}

TEST(LeerJson, ValoresGenericos) {
    // Two quirks meet here: the key "b" appears twice and only the later 7 survives, and 1e-400
    // underflows to a float zero instead of failing as 1e400 does.
    auto v = leer_json(R"({"b": [1, -2, 1.5, -0, true, null, "x\u0000y\ud83d\ude00"], "a": {}, "b": 7, "n": 1e-400})");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["b"], 7);  // the last of repeated keys
    EXPECT_TRUE((*v)["a"].is_object());
    EXPECT_TRUE((*v)["n"].is_number_float());
    EXPECT_EQ((*v)["n"].get<double>(), 0.0);

    // This array checks how numbers are typed: a non-negative integer becomes unsigned and a
    // negative one signed. -0 becomes a float with its sign kept. 2^64, one past the uint64 range,
    // becomes a float, and INT64_MIN is still an exact signed integer.
    auto a = leer_json(R"([1, -2, 1.5, -0, true, null, "x\u0000y\ud83d\ude00", 18446744073709551616, -9223372036854775808])");
    ASSERT_TRUE(a);
    const json& arr = *a;
    EXPECT_TRUE(arr[0].is_number_unsigned());
    EXPECT_TRUE(arr[1].is_number_integer());
    EXPECT_EQ(arr[1].get<std::int64_t>(), -2);
    EXPECT_TRUE(arr[3].is_number_float());
    EXPECT_TRUE(std::signbit(arr[3].get<double>()));
    EXPECT_EQ(arr[6].get<std::string>(), std::string("x\0y\xF0\x9F\x98\x80", 7));
    EXPECT_TRUE(arr[7].is_number_float());
    EXPECT_EQ(arr[8].get<std::int64_t>(), INT64_MIN);
}

TEST(LeerJson, LimiteDeAnidamiento) {
    // Depth 127 is accepted and 128 is refused; the error points at the bracket that would open
    // level 128.
    std::string ok = std::string(127, '[') + std::string(127, ']');
    EXPECT_TRUE(leer_json(ok));
    std::string mal = std::string(128, '[') + std::string(128, ']');
    EXPECT_EQ(error_json_de(mal), "recursion limit exceeded at line 1 column 128");
    std::string objetos;
    for (int i = 0; i < 128; ++i) objetos += "{\"a\":";
    // Each "{\"a\":" is 5 characters and opens one level, so the 128th brace starts at column 127
    // × 5 + 1 = 636.
    EXPECT_EQ(error_json_de(objetos), "recursion limit exceeded at line 1 column 636");
}

TEST(LeerJson, CienMilCorchetesDanErrorSinCaerse) {
    std::string t(100000, '[');
    // The depth limit must stop reading long before the call stack runs out: 100000 brackets fail
    // at the same column 128 as exactly 128 brackets do.
    EXPECT_EQ(error_json_de(t), "recursion limit exceeded at line 1 column 128");
    std::string mixto;
    for (int i = 0; i < 50000; ++i) mixto += "{\"a\":[";
    // Each group opens two levels, an object and then a list; only the kind of error is checked
    // here, not its column.
    EXPECT_NE(error_json_de(mixto).find("recursion limit exceeded"), std::string::npos);
}

TEST(LectorJson, TiposInvalidosNombranElValorHallado) {
    struct Caso {
        const char* texto;
        const char* error;
    };
    // For scalars the column is that of the value's last character ("-12" gives 3, "null" gives
    // 4), while a sequence or map is reported at its opening bracket (" {}" gives 2). The found
    // value is rendered in the message: integers as written, and floats always with a fraction, so
    // 1e20 shows all its digits and -0 shows -0.0.
    const Caso casos[] = {
        {"5", "invalid type: integer `5`, expected a string at line 1 column 1"},
        {"-12", "invalid type: integer `-12`, expected a string at line 1 column 3"},
        {"1.0", "invalid type: floating point `1.0`, expected a string at line 1 column 3"},
        {"1e20", "invalid type: floating point `100000000000000000000.0`, expected a string at line 1 column 4"},
        {"-0", "invalid type: floating point `-0.0`, expected a string at line 1 column 2"},
        {"null", "invalid type: null, expected a string at line 1 column 4"},
        {"true", "invalid type: boolean `true`, expected a string at line 1 column 4"},
        {"[1]", "invalid type: sequence, expected a string at line 1 column 1"},
        {" {}", "invalid type: map, expected a string at line 1 column 2"},
        {"tx", "expected ident at line 1 column 2"},
        {"", "EOF while parsing a value at line 1 column 0"},
    };
    for (const auto& c : casos) {
        LectorJson l(c.texto);
        try {
            l.leer_cadena();
            // Reaching this line means leer_cadena accepted a value it had to refuse.
            ADD_FAILURE() << c.texto;
        } catch (const ErrorJson& e) {
            EXPECT_EQ(e.mensaje, c.error) << c.texto;
        }
    }
    // The found string is quoted in the message with its escapes written back, and the column, 8,
    // is that of the closing quote.
    LectorJson l("\"a\\\"b\\\\\"");
    try {
        l.leer_booleano();
        ADD_FAILURE();
    } catch (const ErrorJson& e) {
        EXPECT_EQ(e.mensaje, "invalid type: string \"a\\\"b\\\\\", expected a boolean at line 1 column 8");
    }
}

TEST(LectorJson, VarianteDesdeTexto) {
    const std::array<std::string_view, 3> nombres{"A", "B", "C"};
    struct Caso {
        const char* texto;
        long indice;  // -1: error
        const char* error;
    };
    // leer_variante accepts a bare name, or an object with exactly one name whose value is null,
    // and returns that name's position in nombres. Names match case-sensitively, so "b" is
    // unknown. A number, null or array fails as "expected value" at column 1. A second member is
    // refused at its comma, column 11.
    const Caso casos[] = {
        {"\"B\"", 1, ""},
        {"{\"C\": null}", 2, ""},
        {"\"b\"", -1, "unknown variant `b`, expected one of `A`, `B`, `C` at line 1 column 3"},
        {"1", -1, "expected value at line 1 column 1"},
        {"null", -1, "expected value at line 1 column 1"},
        {"[]", -1, "expected value at line 1 column 1"},
        {"{}", -1, "expected value at line 1 column 2"},
        {"{\"A\": 1}", -1, "invalid type: integer `1`, expected unit at line 1 column 7"},
        {"{\"A\": null, \"B\": null}", -1, "expected value at line 1 column 11"},
        {"{\"A\" null}", -1, "expected `:` at line 1 column 6"},
        {"{5: null}", -1, "invalid type: integer `5`, expected variant identifier at line 1 column 2"},
    };
    for (const auto& c : casos) {
        LectorJson l(c.texto);
        try {
            std::size_t i = l.leer_variante(nombres);
            EXPECT_EQ(static_cast<long>(i), c.indice) << c.texto;
        } catch (const ErrorJson& e) {
            // A throw is correct only for the cases marked -1, and its message must match exactly.
            EXPECT_EQ(c.indice, -1) << c.texto;
            EXPECT_EQ(e.mensaje, c.error) << c.texto;
        }
    }
}

TEST(ValorJson, LecturaTipadaDeValoresGuardados) {
    const std::array<std::string_view, 2> nombres{"X", "Y"};
    // variante_de_valor applies the same rules to a parsed value, with its own wording and no
    // position: an empty or many-key map is an "invalid value", and a number or array is reported
    // as "expected string or map".
    EXPECT_EQ(variante_de_valor(json("Y"), nombres), 1u);
    EXPECT_EQ(variante_de_valor(json{{"X", nullptr}}, nombres), 0u);
    struct Caso {
        json valor;
        const char* error;
    };
    const Caso casos[] = {
        {json("x"), "unknown variant `x`, expected one of `X`, `Y`"},
        {json::object(), "invalid value: map, expected map with a single key"},
        {json{{"X", nullptr}, {"Y", nullptr}}, "invalid value: map, expected map with a single key"},
        {json{{"X", 1}}, "invalid type: integer `1`, expected unit"},
        {json{{"Z", 1}}, "unknown variant `Z`, expected one of `X`, `Y`"},
        {json(3), "invalid type: integer `3`, expected string or map"},
        {json::array(), "invalid type: sequence, expected string or map"},
    };
    for (const auto& c : casos) {
        try {
            variante_de_valor(c.valor, nombres);
            ADD_FAILURE() << c.valor.dump();
        } catch (const ErrorJson& e) {
            EXPECT_EQ(e.mensaje, c.error);
        }
    }
    // cadena_de_valor and booleano_de_valor throw ErrorJson for a value of the wrong type instead
    // of converting it.
    EXPECT_THROW(cadena_de_valor(json(nullptr)), ErrorJson);
    EXPECT_EQ(cadena_de_valor(json("a")), "a");
    EXPECT_TRUE(booleano_de_valor(json(true)));
}

TEST(EscritorJson, EscapaComoElVolcadoGenerico) {
    // The explicit length 14 keeps the listed bytes exact, and the NUL is appended separately
    // because the string constructor would otherwise stop at it.
    std::string texto = std::string("\"\\/\b\t\n\f\r\x01\x1f\x7f é", 14) + std::string(1, '\0');
    std::string mio;
    escribir_cadena_json(mio, texto);
    EXPECT_EQ(mio, "\"\\\"\\\\/\\b\\t\\n\\f\\r\\u0001\\u001f\x7f é\\u0000\"");
    EXPECT_EQ(mio, json(texto).dump());
    // volcar_json writes object keys in sorted order ("a" before "b") and replaces a byte that is
    // not valid UTF-8 instead of failing. With the second argument true it indents by two spaces
    // and still writes an empty array as [].
    EXPECT_EQ(volcar_json(json{{"b", 1}, {"a", std::string("\xFF")}}, false), "{\"a\":\"\xEF\xBF\xBD\",\"b\":1}");
    EXPECT_EQ(volcar_json(json{{"a", json::array()}}, true), "{\n  \"a\": []\n}");
}

// JSONTestSuite (tests/datos/jsontestsuite, MIT): y_ must parse, n_ must be
// refused, i_ must not crash. The corpus is part of the repository, so its
// absence is a failure, never a skip.
TEST(LeerJson, JsonTestSuite) {
    namespace fs = std::filesystem;
    // TOLVANI_DIR_PRUEBAS is a macro naming the tests directory; the corpus sits below it under
    // datos/jsontestsuite.
    const fs::path dir = fs::path(TOLVANI_DIR_PRUEBAS) / "datos" / "jsontestsuite";
    ASSERT_TRUE(fs::is_directory(dir)) << "no hay corpus en " << dir;
    int vistos = 0, aceptados = 0, rechazados = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string nombre = e.path().filename().string();
        if (e.path().extension() != ".json") continue;
        // The file is read in binary mode so the bytes reach leer_json unchanged, including any CR
        // or invalid UTF-8 the corpus is testing.
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        std::string texto = ss.str();
        std::string error;
        auto v = leer_json(texto, &error);
        if (nombre.starts_with("y_")) {
            EXPECT_TRUE(v.has_value()) << nombre << ": " << error;
            ++aceptados;
        } else if (nombre.starts_with("n_")) {
            EXPECT_FALSE(v.has_value()) << nombre;
            // Every refusal must carry a position, not only a message.
            EXPECT_NE(error.find(" at line "), std::string::npos) << nombre;
            ++rechazados;
        }
        ++vistos;
    }
    // Both kinds present: a corpus cut down to one kind proves little.
    EXPECT_GT(aceptados, 0);
    EXPECT_GT(rechazados, 0);
    // vistos counts every .json file, so it exceeds the other two counts only when some file is
    // neither y_ nor n_, such as the i_ files whose outcome is left free.
    EXPECT_GT(vistos, aceptados + rechazados);
}
