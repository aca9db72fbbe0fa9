#include <gtest/gtest.h>

#include <clocale>

#include "texto/texto.hpp"

using namespace tolvani;

TEST(Texto, MayusculasYMinusculasUnicodeEnLaRaiz) {
    struct Caso { const char* entrada; const char* minus; const char* mayus; };
    const Caso casos[] = {
        {"ΟΔΟΣ", "οδος", "ΟΔΟΣ"},
        {"ΣΑΣ", "σας", "ΣΑΣ"},
        {"İ", "i\xCC\x87", "İ"},
        {"straße", "straße", "STRASSE"},
        {"ß", "ß", "SS"},
        {"MaIn", "main", "MAIN"},
        {"Ñandú", "ñandú", "ÑANDÚ"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(minusculas(c.entrada), c.minus) << c.entrada;
        EXPECT_EQ(mayusculas(c.entrada), c.mayus) << c.entrada;
    }
}

TEST(Texto, RecorteConElConjuntoExactoDeBlancos) {
    EXPECT_EQ(recortar("\u3000 \t x y \u2029\u0085"), "x y");
    EXPECT_EQ(recortar("\uFEFFx\u200B"), "\uFEFFx\u200B");  // not white space
    EXPECT_EQ(recortar("   "), "");
    EXPECT_EQ(recortar_inicio("  a "), "a ");
    EXPECT_EQ(recortar_fin("  a "), "  a");
}

TEST(Texto, CuentaEscalaresYValidaUtf8) {
    EXPECT_EQ(contar_escalares("añoé"), 4u);
    EXPECT_EQ(contar_escalares(""), 0u);
    EXPECT_TRUE(es_utf8_valido("é\xEF\xBF\xBD"));
    EXPECT_FALSE(es_utf8_valido("\xC0\xAF"));      // overlong
    EXPECT_FALSE(es_utf8_valido("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(es_utf8_valido("\xF4\x90\x80\x80"));
    EXPECT_FALSE(es_utf8_valido("\xE2\x82"));       // cut
    EXPECT_FALSE(es_utf8_valido("\xFF"));
}

// Long texts are counted eight ASCII bytes at a time: the count is still
// one per character wherever a multibyte character or an invalid byte falls
// (each invalid byte counts as one, as siguiente_escalar reads it).
TEST(Texto, CuentaEscalaresDeTextosLargos) {
    const std::string a7(7, 'a'), a8(8, 'a'), a9(9, 'a');
    struct Caso {
        std::string texto;
        std::size_t caracteres;
    };
    const Caso casos[] = {
        {a8, 8},
        {a8 + a8 + "b", 17},
        {a7 + "ñ" + a8, 16},                          // a two-byte character across the first eight bytes
        {a8 + "€" + a9 + "😀" + a8, 27},              // three and four bytes after whole runs
        {a9 + "\xFF" + a8 + "\xE2\x82" + a8, 28},     // an invalid byte and a cut sequence
        {a8 + "\xC0\xAF" + a8, 18},                   // an overlong form: two invalid bytes
        {"😀😀😀😀😀😀😀😀😀😀", 10},
    };
    for (const Caso& c : casos) {
        std::size_t uno_a_uno = 0;
        for (std::size_t i = 0; i < c.texto.size(); ++uno_a_uno) (void)siguiente_escalar(c.texto, i);
        EXPECT_EQ(uno_a_uno, c.caracteres) << c.texto;
        EXPECT_EQ(contar_escalares(c.texto), c.caracteres) << c.texto;
    }
}

TEST(Texto, ClasesDeIdentificador) {
    EXPECT_TRUE(es_inicio_identificador(U'ñ'));
    EXPECT_FALSE(es_inicio_identificador(U'²'));
    EXPECT_TRUE(es_resto_identificador(U'²'));
    EXPECT_FALSE(es_inicio_identificador(U'1'));
    EXPECT_TRUE(es_resto_identificador(U'1'));
}

TEST(Texto, RellenarPlantillas) {
    EXPECT_EQ(rellenar("No se pudo escribir: {}", {"x"}), "No se pudo escribir: x");
    EXPECT_EQ(rellenar("{} y {}", {"{}", "b"}), "{} y b");
    EXPECT_EQ(rellenar("{} {}", {"solo"}), "solo {}");
}

TEST(Texto, NoDependeDelLocaleDelProceso) {
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "sin locale tr_TR";
    EXPECT_EQ(minusculas("I"), "i");
    EXPECT_EQ(minusculas("İSTANBUL"), "i\xCC\x87stanbul");
    std::setlocale(LC_ALL, "C");
}
