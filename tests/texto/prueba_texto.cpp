#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// One shortening for every place that cuts a text to a width: whole
// characters and "…", the longest cut that fits (paso 1) or cut after cut a
// few characters at a time, never below the minimum.
TEST(Texto, ElidirAUnAncho) {
    const auto diez = [](std::string_view t) { return 10.0f * static_cast<float>(contar_escalares(t)); };
    struct Caso {
        const char* texto;
        float ancho;
        std::size_t paso, minimo;
        const char* esperado;
    };
    const Caso casos[] = {
        {"Suma", 40, 1, 1, "Suma"},                 // fits exactly
        {"abcdefghij", 60, 1, 1, "abcde…"},        // the longest cut that fits
        {"áéíóúñüÁÉÍ", 50, 1, 1, "áéíó…"},        // whole characters, never half a sequence
        {"abcdefghij", 0, 1, 1, "…"},               // nothing fits
        {"a", 0, 1, 1, "a"},                         // a cut would be no shorter
        {"abcdefghij", 0, 1, 3, "ab…"},             // the minimum stays even where it does not fit
        {"abcdefghij", 45, 1, 3, "abc…"},
        // Two at a time while 4 or more: the added "…" counts as one.
        {"abcdefghij", 60, 2, 3, "abcde…"},
        {"abcd", 0, 2, 3, "ab…"},
        {"abc", 0, 2, 3, "abc"},
        // Four at a time while more than 6: 26, 23, 20, 17, 14, 11, 8 characters.
        {"abcdefghijklmnopqrstuvwxyz", 100, 4, 6, "abcdefg…"},
        {"1234567", 0, 4, 6, "123…"},
        {"123456", 0, 4, 6, "123456"},
        {"abcdefg…xyzw", 80, 4, 6, "abcdefg…"},  // a "…" left at the cut's end goes
    };
    for (const Caso& c : casos) {
        const std::string r = elidir(c.texto, c.ancho, diez, c.paso, c.minimo);
        EXPECT_EQ(r, c.esperado) << c.texto << " en " << c.ancho << ", paso " << c.paso << ", mínimo " << c.minimo;
        EXPECT_TRUE(es_utf8_valido(r)) << c.texto;
    }
}

namespace {

// The shortening as first written, one cut after another, each measured
// whole: what the faster one must give, on short texts.
std::string elidir_corte_a_corte(std::string_view texto, float ancho,
                                 const std::function<float(std::string_view)>& medir, std::size_t paso,
                                 std::size_t minimo) {
    if (medir(texto) <= ancho) return std::string(texto);
    const std::size_t n = contar_escalares(texto);
    if (n <= minimo) return std::string(texto);
    if (paso > 1) {
        std::string t(texto);
        for (std::size_t cuenta = n; cuenta > minimo && medir(t) > ancho;) {
            std::size_t fin = 0;
            for (std::size_t i = 0; i + paso < cuenta; ++i) (void)siguiente_escalar(t, fin);
            std::string_view corte(t.data(), fin);
            while (corte.ends_with(ELIPSIS)) corte.remove_suffix(ELIPSIS.size());
            t = std::string(corte) + std::string(ELIPSIS);
            cuenta = contar_escalares(t);
        }
        return t;
    }
    std::string mejor(ELIPSIS);  // even "…" alone that does not fit
    for (std::size_t i = 0, pos = 0; i < n; ++i) {
        std::string r(texto.substr(0, pos));
        r += ELIPSIS;
        if (i < minimo || medir(r) <= ancho) mejor = r;
        (void)siguiente_escalar(texto, pos);
    }
    return mejor;
}

// Widths that differ by character, so that cuts fall in many places:
// ASCII 7, "…" 9, a combining acute accent 0, anything else 11.
float ancho_por_caracter(std::string_view t) {
    float w = 0;
    for (std::size_t i = 0; i < t.size();) {
        const char32_t c = siguiente_escalar(t, i);
        w += c < 0x80 ? 7.0f : c == U'\u2026' ? 9.0f : c == U'\u0301' ? 0.0f : 11.0f;
    }
    return w;
}

// Texts from pieces that cut badly: two-, three- and four-byte characters,
// "…" itself (alone and in runs), a zero-width accent, stray bytes.
std::string texto_al_azar(std::mt19937& azar, std::size_t n) {
    static constexpr const char* PIEZAS[] = {"a", "b", " ", "ñ", "€", "…", "……", "\xF0\x9F\x98\x80",
                                             "\xCC\x81", "\xE2\x80", "\xFF"};
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += PIEZAS[azar() % std::size(PIEZAS)];
    return s;
}

// A measure that gives up past `tope` bytes in all, so that a shortening
// which measures a huge text whole fails at once rather than in hours.
struct MedidaAcotada {
    std::size_t tope;
    std::size_t bytes = 0;
    float operator()(std::string_view t) {
        bytes += t.size();
        if (bytes > tope) throw std::length_error("medidos " + std::to_string(bytes) + " bytes");
        return ancho_por_caracter(t);
    }
};

}  // namespace

// Every way of cutting, on texts of every kind, against the cut-after-cut
// shortening it replaces.
TEST(Texto, ElidirComoCorteACorte) {
    std::mt19937 azar(20240611);
    for (int vuelta = 0; vuelta < 400; ++vuelta) {
        const std::string t = texto_al_azar(azar, azar() % 40);
        const float ancho = static_cast<float>(azar() % 260);
        for (std::size_t paso = 1; paso <= 4; ++paso) {
            // Cut after cut with no minimum never ends where not even "…" fits.
            for (std::size_t minimo = paso > 1 ? 1 : 0; minimo <= 6; ++minimo) {
                const std::string r = elidir(t, ancho, ancho_por_caracter, paso, minimo);
                ASSERT_EQ(r, elidir_corte_a_corte(t, ancho, ancho_por_caracter, paso, minimo))
                    << "texto «" << testing::PrintToString(t) << "», ancho " << ancho << ", paso " << paso
                    << ", mínimo " << minimo;
            }
        }
    }
}

// A text of a million characters is shortened after measuring a few
// thousand bytes of it, whichever way it is cut; the cut is the one its
// beginning alone gets.
TEST(Texto, ElidirMideSoloLoQuePuedeCaber) {
    std::string enorme;
    for (int i = 0; i < 500000; ++i) enorme += i % 7 == 0 ? "ñ" : "a";
    struct Caso {
        std::size_t paso, minimo;
        float ancho;
    };
    for (const Caso& c : {Caso{1, 1, 300}, Caso{2, 3, 300}, Caso{4, 6, 300}, Caso{1, 1, 0}, Caso{2, 3, 5000}}) {
        MedidaAcotada medir{64 * 1024};
        std::string r;
        try {
            r = elidir(enorme, c.ancho, std::ref(medir), c.paso, c.minimo);
        } catch (const std::length_error& e) {
            ADD_FAILURE() << "paso " << c.paso << ", ancho " << c.ancho << ": " << e.what();
            continue;
        }
        EXPECT_LE(ancho_por_caracter(r), std::max(c.ancho, ancho_por_caracter(ELIPSIS) * 3 + 30));
        if (c.paso <= 2) {
            const std::string_view principio = std::string_view(enorme).substr(0, 3000);
            EXPECT_EQ(r, elidir(principio, c.ancho, ancho_por_caracter, c.paso, c.minimo))
                << "paso " << c.paso << ", ancho " << c.ancho;
        }
    }
}

// The last characters of a text, found from its end as a walk from the
// start finds them, also among stray bytes.
TEST(Texto, IniciosDeLosUltimosCaracteres) {
    std::mt19937 azar(7);
    for (int vuelta = 0; vuelta < 300; ++vuelta) {
        const std::string t = texto_al_azar(azar, azar() % 30);
        std::vector<std::size_t> todos;
        for (std::size_t pos = 0; pos < t.size();) {
            todos.push_back(pos);
            (void)siguiente_escalar(t, pos);
        }
        for (std::size_t n = 0; n <= todos.size() + 1; ++n) {
            const auto desde = static_cast<std::ptrdiff_t>(todos.size() - std::min(n, todos.size()));
            const std::vector<std::size_t> esperado(todos.begin() + desde, todos.end());
            ASSERT_EQ(inicios_finales(t, n), esperado) << "«" << t << "», " << n;
        }
    }
    // Continuation bytes alone are one character each.
    EXPECT_EQ(inicios_finales("a\x80\x80\x80\x80\x80", 2), (std::vector<std::size_t>{4, 5}));
    EXPECT_EQ(inicios_finales("\xE2\x82\xAC\x80", 2), (std::vector<std::size_t>{0, 3}));
}

TEST(Texto, NoDependeDelLocaleDelProceso) {
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "sin locale tr_TR";
    EXPECT_EQ(minusculas("I"), "i");
    EXPECT_EQ(minusculas("İSTANBUL"), "i\xCC\x87stanbul");
    std::setlocale(LC_ALL, "C");
}
