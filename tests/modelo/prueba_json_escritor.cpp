// The direct writer against the library's own dump: the bytes a protocol
// client reads must not change with the writer that makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <streambuf>
#include <random>
#include <string>
#include <vector>

#include "modelo/json_escritor.hpp"

namespace tolvani {
namespace {

using nlohmann::json;

// Texts that have broken JSON writers: every escape, "⇒", an emoji, and
// each way UTF-8 can be malformed (the library replaces those).
std::vector<std::string> textos_hostiles() {
    std::vector<std::string> t = {
        "",
        "hola",
        "comillas \" y \\ barra",
        "\\\"",
        "x ⇒ y · ñ",
        "emoji 😀 fin",
        "/ y \x7f",
        std::string("nulo \0 dentro", 13),
        "\xff",                    // never a UTF-8 byte
        "a\x80z",                  // a lone continuation
        "corte \xe2\x87",          // cut short at the end
        "corte \xe2\x87 medio",    // cut short in the middle
        "\xc0\xaf",                // overlong
        "\xed\xa0\x80",            // a surrogate
        "\xf4\x90\x80\x80",        // past U+10FFFF
        "\xf0\x9f\x98",            // an emoji cut short
        "bien ⇒ \xfe mal \" \n",
    };
    std::string controles;
    for (int c = 0; c < 0x20; ++c) controles.push_back(static_cast<char>(c));
    t.push_back(controles);
    return t;
}

// `v` as the library writes it, and as the inside of a string holding that.
std::string de_biblioteca(const json& v, bool bonito) { return volcar_json(v, bonito); }
std::string sin_comillas(const std::string& s) { return s.substr(1, s.size() - 2); }
std::string de_biblioteca_escapado(const json& v, bool bonito) {
    return sin_comillas(volcar_json(json(volcar_json(v, bonito)), false));
}
// The inside of the string the library writes for `t`, escaped once more.
std::string texto_escapado(const std::string& t) {
    return sin_comillas(volcar_json(json(sin_comillas(volcar_json(json(t), false))), false));
}

void comparar(const json& v, const std::string& nombre) {
    for (bool bonito : {false, true}) {
        std::string crudo = "prefijo";
        volcar_json_en(crudo, v, bonito, false);
        EXPECT_EQ(crudo, "prefijo" + de_biblioteca(v, bonito)) << nombre << " bonito=" << bonito;
        std::string escapado;
        volcar_json_en(escapado, v, bonito, true);
        EXPECT_EQ(escapado, de_biblioteca_escapado(v, bonito)) << nombre << " bonito=" << bonito;
        // The measure without writing: the same lengths, and at a deeper
        // level two blanks more for each line break of the text.
        const std::string lib = de_biblioteca(v, bonito);
        EXPECT_EQ(largo_json(v, bonito, false), lib.size()) << nombre << " bonito=" << bonito;
        EXPECT_EQ(largo_json(v, bonito, true), escapado.size()) << nombre << " bonito=" << bonito;
        const auto saltos = static_cast<std::size_t>(std::count(lib.begin(), lib.end(), '\n'));
        EXPECT_EQ(largo_json(v, bonito, true, 3), escapado.size() + 6 * saltos) << nombre << " bonito=" << bonito;
    }
}

TEST(EscritorJson, TextosHostilesIgualQueLaBiblioteca) {
    for (const std::string& t : textos_hostiles()) {
        comparar(json(t), t);
        // As a key too, and inside containers at depth (indentation).
        comparar(json{{t, {1, t, json::array()}}, {"otra", json::object()}}, "clave " + t);
        std::string crudo, escapado;
        escribir_texto_json(crudo, t, false);
        escribir_texto_json(escapado, t, true);
        const std::string lib = volcar_json(json(t), false);
        EXPECT_EQ("\"" + crudo + "\"", lib) << t;
        EXPECT_EQ(escapado, texto_escapado(t)) << t;
    }
}

TEST(EscritorJson, ValoresDeTodosLosTipos) {
    const json v = {
        {"nulo", nullptr},
        {"verdad", true},
        {"falso", false},
        {"enteros", {0, -1, std::int64_t{-9223372036854775807} - 1, std::uint64_t{18446744073709551615u}}},
        {"reales", {0.5, -1e300, 3.0, 1.0 / 3.0}},
        {"vacios", {json::array(), json::object(), ""}},
        {"anidado", {{"a", {{"b", {{"c", json::array({json::array({1})})}}}}}}},
    };
    comparar(v, "tipos");
    comparar(json::array(), "[]");
    comparar(json::object(), "{}");
    comparar(json(42), "42");
}

// Random byte strings drawn from the bytes that matter (escapes, ASCII,
// lead and continuation bytes of every length), seeded: a disagreement the
// table above misses shows here.
TEST(EscritorJson, TextosAlAzarIgualQueLaBiblioteca) {
    const unsigned char alfabeto[] = {0x00, 0x01, 0x08, 0x09, 0x0a, 0x0c, 0x0d, 0x1f, '"',  '\\', '/',  'a',
                                      0x7f, 0x80, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2, 0xdf, 0xe0, 0xe2, 0xed, 0xef,
                                      0xf0, 0xf4, 0xf5, 0xff};
    std::mt19937 azar(33);
    for (int n = 0; n < 3000; ++n) {
        std::string t;
        const int largo = static_cast<int>(azar() % 12);
        for (int i = 0; i < largo; ++i) t.push_back(static_cast<char>(alfabeto[azar() % sizeof alfabeto]));
        std::string crudo, escapado;
        escribir_texto_json(crudo, t, false);
        escribir_texto_json(escapado, t, true);
        ASSERT_EQ("\"" + crudo + "\"", volcar_json(json(t), false)) << testing::PrintToString(t);
        ASSERT_EQ(escapado, texto_escapado(t)) << testing::PrintToString(t);
        ASSERT_EQ(largo_json(json(t), false, false), crudo.size() + 2) << testing::PrintToString(t);
        ASSERT_EQ(largo_json(json(t), false, true), escapado.size() + 4) << testing::PrintToString(t);
    }
}

// Written to a stream, a long text goes out a piece at a time, as the rest
// of the value does: its buffer never holds the whole escaped text (the
// command line's report of a run that wrote 300 MiB on one line held them
// once more). Cut between characters, the stream gets the same bytes.
TEST(EscritorJson, UnTextoLargoSaleAPedazosAlFlujo) {
    class Medidor : public std::streambuf {
    public:
        std::string recibido;
        std::size_t mayor = 0;

    protected:
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            recibido.append(s, static_cast<std::size_t>(n));
            mayor = std::max(mayor, static_cast<std::size_t>(n));
            return n;
        }
        int_type overflow(int_type c) override {
            if (c != traits_type::eof()) recibido.push_back(static_cast<char>(c));
            return c;
        }
    };
    std::string largo;
    for (int i = 0; i < 1'000'000; ++i) largo += (i % 3 == 0) ? "ñ\"\n" : "a";
    const nlohmann::json valor = {{"salida", {largo}}, {"n", 1}};
    Medidor medidor;
    std::ostream flujo(&medidor);
    volcar_json_a(flujo, valor, true);
    EXPECT_EQ(medidor.recibido, valor.dump(2));
    EXPECT_LT(medidor.mayor, std::size_t{512} << 10);
}

}  // namespace
}  // namespace tolvani
