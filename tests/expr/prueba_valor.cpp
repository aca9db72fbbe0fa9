/*
 * Google Test cases for the value layer: how reals, integers, booleans and texts print, how
 * assignment and typed input convert or refuse a value, and how a double saturates to a 64-bit
 * integer. They also cover arrays whose element storage is shared between handles, and that an
 * untouched array takes no memory pages. One test checks that a case conversion over the length
 * limit is refused within a memory bound. The test that switches the process locale restores it
 * before returning, because every later test shares that locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "expr/valor.hpp"
#include "memoria/viva.hpp"
#include "modelo/pico_en_hijo.hpp"
#include "texto/texto.hpp"

using namespace tolvani;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();

// Kind and text of a conversion's value, or "!" and the message.
std::string describir(const Resultado<Valor>& r) {
    // A failed conversion is marked with a leading "!", so one string comparison covers both the
    // message and the success case.
    if (!r) return "!" + r.error();
    // Gives the kind name, a space and the printed value, e.g. an integer 4 reads "Entero 4".
    return std::string(nombre_tipo_valor(*r)) + " " + valor_a_texto(*r);
}

}  // namespace

// The kind predicates and the names that nombre_tipo_valor returns must agree with the variant
// that each literal builds.
TEST(Valor, VariantesEnElOrdenDeTipoDato) {
    Valor texto = "abc";
    Valor entero = 5;
    EXPECT_TRUE(es_cadena(texto));
    EXPECT_TRUE(es_entero(entero));
    EXPECT_STREQ(nombre_tipo_valor(Valor(true)), "Lógico");
    EXPECT_STREQ(nombre_tipo_valor(Valor(1.5)), "Real");
}

// Reals print with ten decimals, trailing zeros dropped. A value with no fraction keeps ".0" up to
// 15 digits but prints as a bare integer from 1e15 up. Exact binary ties round to even: 1/2048 is
// 0.00048828125 and prints "0.0004882812".
TEST(Valor, TextoDeReales) {
    const std::pair<double, const char*> casos[] = {
        {3, "3.0"},
        {-0.0, "-0.0"},
        {999999999999999.0, "999999999999999.0"},
        {2.5, "2.5"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.3333333333"},
        {2.0 / 3, "0.6666666667"},
        {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {1e-11, "0"},
        {-1e-11, "-0"},
        {1.0 / 2048, "0.0004882812"},
        {5.0 / 2048, "0.0024414062"},
        {NaN, "NaN"},
        {INF, "Infinito"},
        {-INF, "-Infinito"},
    };
    for (const auto& [x, t] : casos) EXPECT_EQ(real_a_texto(x), t) << x;
    // 1e20 is exact as a double, so its negative prints as "-1" and twenty zeros, with no
    // exponent.
    EXPECT_EQ(real_a_texto(-1e20), "-1" + std::string(20, '0'));
    // 1e300 has 301 integer digits, and the minus sign makes 302 characters.
    EXPECT_EQ(real_a_texto(-1e300).size(), 302u);  // all integer digits, no exponent
    // The smallest subnormal rounds away at ten decimals and prints "0" with no sign, as 1e-11
    // does.
    EXPECT_EQ(real_a_texto(std::numeric_limits<double>::denorm_min()), "0");
}

TEST(Valor, TextoDeValores) {
    // INT64 min prints in full, so negating it is never needed.
    EXPECT_EQ(valor_a_texto(Valor(MIN)), "-9223372036854775808");
    EXPECT_EQ(valor_a_texto(Valor(true)), "Verdadero");
    EXPECT_EQ(valor_a_texto(Valor(false)), "Falso");
    EXPECT_EQ(valor_a_texto(Valor(NaN)), "NaN");
    EXPECT_EQ(valor_a_texto_citado(Valor("hola")), "\"hola\"");
    // The inner quote is expected unescaped: only the surrounding quotes are added.
    EXPECT_EQ(valor_a_texto_citado(Valor("a\"b")), "\"a\"b\"");
    EXPECT_EQ(valor_a_texto_citado(Valor(std::int64_t{7})), "7");
    EXPECT_EQ(real_a_texto_compacto(3.0), "3");
    EXPECT_EQ(real_a_texto_compacto(2.5), "2.5");
    // The compact form saturates: 1e19 is past INT64 max and prints that maximum, not the real
    // digits.
    EXPECT_EQ(real_a_texto_compacto(1e19), "9223372036854775807");
    EXPECT_EQ(real_a_texto_compacto(-1e19), "-9223372036854775808");
    EXPECT_EQ(real_a_texto_compacto(-INF), "-Infinito");
    EXPECT_EQ(real_a_texto_compacto(NaN), "NaN");
}

// Printing and reading reals must not follow LC_NUMERIC. The test looks for any installed locale
// whose decimal point is a comma and skips if none is found.
TEST(Valor, TextoIndependienteDelLocale) {
    const char* previo = std::setlocale(LC_ALL, nullptr);
    std::string guardado = previo ? previo : "C";
    const char* coma = nullptr;
    for (const char* l : {"de_DE.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8", "es_MX.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_ALL, l)) {
            if (std::localeconv()->decimal_point[0] == ',') {
                coma = l;
                break;
            }
        }
    }
    if (!coma) {
        // The locale is restored before the skip, because setlocale changes the whole process.
        std::setlocale(LC_ALL, guardado.c_str());
        GTEST_SKIP() << "no hay un locale con coma decimal instalado";
    }
    EXPECT_EQ(real_a_texto(5.0 / 2048), "0.0024414062");
    EXPECT_EQ(real_a_texto(2.0 / 3), "0.6666666667");
    EXPECT_EQ(real_a_texto(3), "3.0");
    // A comma in typed input is still read as the decimal point, and the value prints with a dot.
    EXPECT_EQ(describir(convertir_entrada("3,14", TipoDato::Real)), "Real 3.14");
    EXPECT_EQ(describir(convertir_entrada("2.5", TipoDato::Real)), "Real 2.5");
    EXPECT_EQ(leer_real("1e3"), std::optional<double>(1000.0));
    // The EXPECTs above do not return on failure, so this restore always runs.
    std::setlocale(LC_ALL, guardado.c_str());
}

// Assigning a real to an integer succeeds only for a finite whole value. 1e300 is whole and
// saturates to INT64 max instead of failing. Other kind changes except integer to real are
// refused.
TEST(Valor, ConversionAlAsignar) {
    struct Caso {
        Valor v;
        TipoDato t;
        std::string esperado;
    };
    const Caso casos[] = {
        {4.0, TipoDato::Integer, "Entero 4"},
        {4.5, TipoDato::Integer,
         "!No se puede asignar el Real 4.5 a 'x' (Entero). Usa int() o round() para convertir."},
        {NaN, TipoDato::Integer,
         "!No se puede asignar el Real NaN a 'x' (Entero). Usa int() o round() para convertir."},
        {INF, TipoDato::Integer,
         "!No se puede asignar el Real Infinito a 'x' (Entero). Usa int() o round() para convertir."},
        {1e300, TipoDato::Integer, "Entero 9223372036854775807"},
        {std::int64_t{5}, TipoDato::Real, "Real 5.0"},
        {std::int64_t{5}, TipoDato::Integer, "Entero 5"},
        {"7", TipoDato::Integer, "!Tipo incompatible: no se puede asignar Cadena a 'x' (Entero)"},
        {std::int64_t{7}, TipoDato::String, "!Tipo incompatible: no se puede asignar Entero a 'x' (Cadena)"},
        {true, TipoDato::Real, "!Tipo incompatible: no se puede asignar Lógico a 'x' (Real)"},
        {1.5, TipoDato::Boolean, "!Tipo incompatible: no se puede asignar Real a 'x' (Lógico)"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(describir(convertir_para_asignar(c.v, c.t, "'x'")), c.esperado) << c.esperado;
    // The third argument is placed verbatim in the message, so callers pass the whole description
    // of the target.
    EXPECT_EQ(describir(convertir_para_asignar(Valor(2.5), TipoDato::Integer, "el parámetro 'n'")),
              "!No se puede asignar el Real 2.5 a el parámetro 'n' (Entero). Usa int() o round() para convertir.");
}

// Typed input trims spaces, including U+00A0 and U+3000. Integers take ASCII digits with one
// optional sign and refuse out-of-range text rather than saturating. Reals accept one comma as the
// decimal point, infinity and NaN words, and overflow to infinity. Booleans take Spanish and
// English words in any case. Text is kept as typed.
TEST(Valor, ConversionDeEntrada) {
    const std::string E = "!Se esperaba un número Entero (ej. 42)";
    const std::string R = "!Se esperaba un número Real (ej. 3.14)";
    const std::string L = "!Se esperaba un valor Lógico (Verdadero / Falso)";
    struct Caso {
        std::string texto;
        TipoDato t;
        std::string esperado;
    };
    const Caso casos[] = {
        {"  42 ", TipoDato::Integer, "Entero 42"},
        {"\u00a042\u3000", TipoDato::Integer, "Entero 42"},
        {"+7", TipoDato::Integer, "Entero 7"},
        {"-0", TipoDato::Integer, "Entero 0"},
        {"-9223372036854775808", TipoDato::Integer, "Entero -9223372036854775808"},
        {"9223372036854775807", TipoDato::Integer, "Entero 9223372036854775807"},
        {"4.0", TipoDato::Integer, E},
        {"1e3", TipoDato::Integer, E},
        {"1,000", TipoDato::Integer, E},
        {"9223372036854775808", TipoDato::Integer, E},
        {"-9223372036854775809", TipoDato::Integer, E},
        {"", TipoDato::Integer, E},
        {"-", TipoDato::Integer, E},
        {"+-1", TipoDato::Integer, E},
        {"1 2", TipoDato::Integer, E},
        {"٣", TipoDato::Integer, E},
        {"3,14", TipoDato::Real, "Real 3.14"},
        {".5", TipoDato::Real, "Real 0.5"},
        {"5.", TipoDato::Real, "Real 5.0"},
        {"-.5e1", TipoDato::Real, "Real -5.0"},
        {"+2E+2", TipoDato::Real, "Real 200.0"},
        {"INF", TipoDato::Real, "Real Infinito"},
        {"-Infinity", TipoDato::Real, "Real -Infinito"},
        {"nan", TipoDato::Real, "Real NaN"},
        {"1e999", TipoDato::Real, "Real Infinito"},
        {"-1e999", TipoDato::Real, "Real -Infinito"},
        {"1e-999", TipoDato::Real, "Real 0.0"},
        {"-0", TipoDato::Real, "Real -0.0"},
        {"1.000,5", TipoDato::Real, R},
        {"", TipoDato::Real, R},
        {".", TipoDato::Real, R},
        {"1e", TipoDato::Real, R},
        {"0x10", TipoDato::Real, R},
        {"nan(1)", TipoDato::Real, R},
        {"infinit", TipoDato::Real, R},
        {"Sí", TipoDato::Boolean, "Lógico Verdadero"},
        {"VERDADERO", TipoDato::Boolean, "Lógico Verdadero"},
        {" V ", TipoDato::Boolean, "Lógico Verdadero"},
        {"1", TipoDato::Boolean, "Lógico Verdadero"},
        {"si", TipoDato::Boolean, "Lógico Verdadero"},
        {"True", TipoDato::Boolean, "Lógico Verdadero"},
        {"No", TipoDato::Boolean, "Lógico Falso"},
        {"0", TipoDato::Boolean, "Lógico Falso"},
        {"f", TipoDato::Boolean, "Lógico Falso"},
        {"FALSO", TipoDato::Boolean, "Lógico Falso"},
        {"yes", TipoDato::Boolean, L},
        {"", TipoDato::Boolean, L},
        {"  hola  ", TipoDato::String, "Cadena   hola  "},
        {"", TipoDato::String, "Cadena "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(describir(convertir_entrada(c.texto, c.t)), c.esperado) << "texto: [" << c.texto << "]";
}

// Conversion truncates toward zero, clamps at the INT64 limits and maps NaN to 0. The literal
// 9007199254740993.0 is already 2^53 = 9007199254740992 as a double, so the expected value is
// exact.
TEST(Valor, SaturacionSinComportamientoIndefinido) {
    const std::pair<double, std::int64_t> casos[] = {
        {1e300, MAX}, {-1e300, MIN}, {0x1p63, MAX}, {-0x1p63, MIN}, {INF, MAX}, {-INF, MIN},
        {NaN, 0},     {-3.7, -3},    {3.7, 3},      {-0.0, 0},      {9007199254740993.0, 9007199254740992},
    };
    for (const auto& [x, n] : casos) EXPECT_EQ(entero_saturado(x), n) << x;
}

// Cloning an array gives a second handle on the same elements, so a store through b is read
// through a. Cloning a text value copies it.
TEST(Valor, ArreglosCompartidos) {
    Contenido a = Arreglo::nuevo(3);
    Contenido b = clonar_contenido(a);
    std::get<Arreglo>(b).fijar(1, Valor(std::int64_t{9}));
    ASSERT_TRUE(std::get<Arreglo>(a)[1].has_value());
    EXPECT_EQ(valor_a_texto(*std::get<Arreglo>(a)[1]), "9");
    EXPECT_FALSE(std::get<Arreglo>(a)[0].has_value());
    EXPECT_EQ(std::get<Arreglo>(a).size(), 3u);

    // A large array in memory never cleared: every element reads as unset,
    // stores land in their place only, and values that own memory (texts)
    // are freed with the array (the sanitizer builds check it).
    const std::size_t n = 300000;
    // 300000 elements, with stores spread across the first chunk edge (63, 64), the middle and the
    // last index.
    Arreglo g = Arreglo::nuevo(n);
    for (std::size_t i : {std::size_t{0}, std::size_t{63}, std::size_t{64}, n / 2, n - 1})
        g.fijar(i, Valor("texto largo que no cabe en el propio objeto " + std::to_string(i)));
    // Overwriting a stored text with an integer must release the text and still count as one set
    // element.
    g.fijar(n - 1, Valor(std::int64_t{7}));
    std::size_t puestos = 0;
    for (std::size_t i = 0; i < n; ++i) puestos += g[i].has_value();
    EXPECT_EQ(puestos, 5u);
    // The store at 64 must mark 64 through 127 as touched and leave 128 untouched.
    EXPECT_TRUE(g.elementos->trozo_tocado(64) && g.elementos->trozo_tocado(127));
    EXPECT_FALSE(g.elementos->trozo_tocado(128));
    EXPECT_EQ(valor_a_texto(*g[n / 2]), "texto largo que no cabe en el propio objeto " + std::to_string(n / 2));
    EXPECT_EQ(valor_a_texto(*g[n - 1]), "7");

    Contenido s = Valor("x");
    Contenido t = clonar_contenido(s);
    std::get<Cadena>(std::get<Valor>(t)) += "y";
    EXPECT_EQ(std::get<Cadena>(std::get<Valor>(s)), "x");
    EXPECT_TRUE(std::holds_alternative<SinValor>(clonar_contenido(SinValor{})));
}

// Arrays never stored into take no resident pages but their headers',
// wherever the allocator finds their room: 2 000 arrays of 1 000 elements
// (some 78 MiB) in one arena, as the protocol server has, were cleared by
// calloc page by page (89 MiB resident; 8 with the headers alone).
TEST(Valor, UnArregloSinValoresNoOcupaPaginas) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer's allocator keeps pages of its own";
    const long crecimiento = prueba::crece_en_hijo([] {
        // Raising glibc's mmap threshold to 256 KiB keeps each array's storage in the heap arena,
        // where clearing memory would touch pages, instead of fresh mmap pages.
        mallopt(M_MMAP_THRESHOLD, 256 << 10);
        std::vector<Arreglo> arreglos;
        arreglos.reserve(2000);
        for (int i = 0; i < 2000; ++i) arreglos.push_back(Arreglo::nuevo(1000));
        arreglos.back().fijar(999, Valor(std::int64_t{1}));
        // The lambda also checks that an untouched element reads unset and the one stored element
        // is present.
        return arreglos.front()[0] == std::nullopt && arreglos.back()[999].has_value();
    });
    // A negative result means no measurement, and the test stops before the size bound.
    ASSERT_GE(crecimiento, 0);
    // The bound is in KiB: 16 MiB of growth for 2000 arrays.
    EXPECT_LT(crecimiento, 16 * 1024) << crecimiento << " KiB";
}

// A text in capitals that would pass the longest text is refused before it
// is made: 24 MiB of 'ΐ' would be 72 MiB. Only the first try's buffer, as
// long as the text, is ever taken beside it (the answer, made whole, was
// three times as long, on top of that first buffer).
TEST(Valor, UnaMayusculaDemasiadoLargaNoSeHace) {
    std::string s;
    // Each 'ΐ' is two bytes in UTF-8, so 12<<20 of them make 24 MiB.
    for (int i = 0; i < (12 << 20); ++i) s += "ΐ";
    reiniciar_pico_memoria();
    const std::size_t antes = memoria_viva();
    EXPECT_FALSE(mayusculas_hasta(s, MAX_BYTES_CADENA));
    // Besides the input, peak memory may grow by one buffer as long as the input plus 1 MiB of
    // slack.
    EXPECT_LE(pico_memoria(), antes + s.size() + (1 << 20));
    // Within it, as mayusculas makes it; and plain ASCII past it neither.
    const std::string corto(4 << 20, 'a');
    // 1<<20 is even, so the prefix ends on a character boundary and stays valid UTF-8.
    EXPECT_EQ(mayusculas_hasta(s.substr(0, 1 << 20), MAX_BYTES_CADENA), mayusculas(s.substr(0, 1 << 20)));
    EXPECT_FALSE(minusculas_hasta(corto, corto.size() - 1));
    // The limit is inclusive: a result exactly as long as the limit is returned, one byte more is
    // refused.
    EXPECT_EQ(minusculas_hasta(corto, corto.size()), corto);
}
