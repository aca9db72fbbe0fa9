/*
 * Checks expression evaluation and the builtin function table. Each case evaluates a text in a
 * prueba::Entorno, a single running Main frame, and compares either "kind value" or "!" followed
 * by the error message. The groups cover operators and saturating integer arithmetic, variables
 * and indexing, the integer short path near 2^53, user function calls, conditions, builtin results
 * and messages, the random state, and independence from the process locale. The last test runs a
 * controller thread on the event and command channels so that a user function call can complete.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <thread>

#include "entorno.hpp"
#include "interprete/evaluar.hpp"
#include "expr/incorporadas.hpp"
#include "texto/texto.hpp"
#include "modelo/tipos.hpp"

using namespace tolvani;
using prueba::Entorno;

namespace {

// One row: the expression text and the expected output of Entorno::eval.
struct Caso {
    const char* texto;
    const char* esperado;
};

// Runs every row even after a failure and prints the text, so a failing row can be told apart.
void comprobar(Entorno& e, std::initializer_list<Caso> casos) {
    for (const Caso& c : casos) EXPECT_EQ(e.eval(c.texto), c.esperado) << "texto: " << c.texto;
}

}  // namespace

// Integer results saturate instead of wrapping: 2 ^ 63 and 9223372036854775807 + 1 both give the
// int64 maximum, and oversized literals clamp to it. So "-9223372036854775808" is the clamped
// maximum negated, -9223372036854775807. Values past 2^53 pass through doubles, so
// 9007199254740992 + 1 stays unchanged. div truncates toward zero (-7 div 2 = -3), mod takes the
// dividend's sign, and ^ binds tighter than unary minus (-3 ^ 2 = -9).
TEST(Evaluar, Operadores) {
    Entorno e;
    // + with a Cadena concatenates, while & joins any values by their text and binds looser than *
    // ("2 * 3 & 4" gives "64"). and/or skip the right side once the left decides, so 1/0 is never
    // reached. and binds tighter than or, and not looser than =. Strings compare by code point
    // ('Z' < 'a', 'z' < 'ñ'). Reals print with at most 10 decimals and always a decimal part.
    comprobar(e, {
        {"7 / 2", "Real 3.5"},
        {"6 / 3", "Real 2.0"},
        {"7 div 2", "Entero 3"},
        {"-7 div 2", "Entero -3"},
        {"7.9 div 2", "Entero 3"},
        {"-7 mod 3", "Entero -1"},
        {"7 mod -3", "Entero 1"},
        {"7 % 3", "Entero 1"},
        {"7.5 mod 2", "Real 1.5"},
        {"2 ^ 10", "Entero 1024"},
        {"2 ^ -1", "Real 0.5"},
        {"2.0 ^ 2", "Real 4.0"},
        {"0 ^ 0", "Entero 1"},
        {"2 ^ 63", "Entero 9223372036854775807"},
        {"3 ^ 40", "Entero 9223372036854775807"},
        {"-3 ^ 2", "Entero -9"},
        {"(-2) ^ 63", "Entero -9223372036854775808"},
        {"9223372036854775807 + 1", "Entero 9223372036854775807"},
        {"-9223372036854775807 - 10", "Entero -9223372036854775808"},
        {"99999999999999999999", "Entero 9223372036854775807"},
        {"-9223372036854775808", "Entero -9223372036854775807"},
        {"9007199254740992 + 1", "Entero 9007199254740992"},
        {"9007199254740993 = 9007199254740992", "Lógico Verdadero"},
        {"-9223372036854775807 - 1 div -1", "Entero -9223372036854775808"},
        {"(-9223372036854775807 - 1) div -1", "Entero 9223372036854775807"},
        {"(-9223372036854775807 - 1) mod -1", "Entero 0"},
        {"1 / 0", "!División entre cero"},
        {"1 / -0.0", "!División entre cero"},
        {"1 div 0.0", "!División entre cero"},
        {"1 mod 0", "!Módulo entre cero"},
        {"1 = 1.0", "Lógico Verdadero"},
        {"ln(-1) = 5", "Lógico Verdadero"},
        {"ln(-1) >= 5", "Lógico Verdadero"},
        {"ln(-1) <= 5", "Lógico Verdadero"},
        {"ln(-1) > 5", "Lógico Falso"},
        {"ln(-1) < 5", "Lógico Falso"},
        {"ln(-1) != 5", "Lógico Falso"},
        {"1 / ln(-1)", "Real NaN"},
        {"5 div ln(-1)", "Entero 0"},
        {"5 mod ln(-1)", "Real NaN"},
        {"'abc' < 'abd'", "Lógico Verdadero"},
        {"'Z' < 'a'", "Lógico Verdadero"},
        {"'ab' < 'abc'", "Lógico Verdadero"},
        {"'z' < 'ñ'", "Lógico Verdadero"},
        {"'a' <> 'a'", "Lógico Falso"},
        {"falso < verdadero", "Lógico Verdadero"},
        {"verdadero = verdadero", "Lógico Verdadero"},
        {"'a' = 1", "!No se puede comparar Cadena con Entero"},
        {"verdadero < 1.5", "!No se puede comparar Lógico con Real"},
        {"'n: ' + 5", "Cadena n: 5"},
        {"2.0 + 'x'", "Cadena 2.0x"},
        {"5 + verdadero", "!El operador '+' requiere números (se obtuvo Entero y Lógico)"},
        {"'a' - 1", "!El operador '-' requiere números (se obtuvo Cadena y Entero)"},
        {"verdadero mod 2", "!El operador 'mod' requiere números (se obtuvo Lógico y Entero)"},
        {"1 & 2.0 & verdadero", "Cadena 12.0Verdadero"},
        {"2 * 3 & 4", "Cadena 64"},
        {"falso and (1/0 > 0)", "Lógico Falso"},
        {"verdadero or (1/0 > 0)", "Lógico Verdadero"},
        {"verdadero and (1/0 > 0)", "!División entre cero"},
        {"1 and verdadero", "!'and' requiere valores Lógicos"},
        {"verdadero and 1", "!'and' requiere valores Lógicos"},
        {"falso or 'x'", "!'or' requiere valores Lógicos"},
        {"verdadero or verdadero and falso", "Lógico Verdadero"},
        {"not 1 = 2", "Lógico Verdadero"},
        {"not 1", "!'not' requiere un valor Lógico"},
        {"-'a'", "!'-' requiere un número"},
        {"-(-9223372036854775807 - 1)", "Entero -9223372036854775808"},
        {"-0.0", "Real -0.0"},
        {"-(0.0)", "Real -0.0"},
        {"5 / 2048", "Real 0.0024414062"},
        {"2 / 3", "Real 0.6666666667"},
    });
}

TEST(Evaluar, VariablesEIndices) {
    Entorno e;
    // Strings index by character, not byte, so "año"[1] is "ñ". An empty string reports the valid
    // range as 0..-1.
    e.declarar("s", Valor("hola"), TipoDato::String);
    e.declarar("vacia", Valor(""), TipoDato::String);
    e.declarar("ñ", Valor("año"), TipoDato::String);
    e.declarar("a", Arreglo::nuevo(5));
    // Declared with no value, so reading it reports it as unassigned. Lookup ignores case
    // (CONTADOR, contador[0]), but messages use the declared spelling.
    e.declarar("Contador", SinValor{});
    e.declarar("x", Valor(std::int64_t{3}));
    // Only element 2 gets a value, so a[0] reports as unassigned.
    std::get<Arreglo>(e.variable("a").contenido).fijar(2, Valor(std::int64_t{42}));
    // A whole array is never a value; only size takes it. Indexing applies only to a variable
    // name, plain or in parentheses, so (a+1)[0], 5[0] and a[2][0] are refused. An index must be
    // Entero, so 1.0 and 'x' fail.
    comprobar(e, {
        {"s[0]", "Cadena h"},
        {"ñ[1]", "Cadena ñ"},
        {"s[4]", "!Índice fuera de rango: s[4] (tamaño 4, válidos 0..3)"},
        {"s[-1]", "!Índice fuera de rango: s[-1] (tamaño 4, válidos 0..3)"},
        {"vacia[0]", "!Índice fuera de rango: vacia[0] (tamaño 0, válidos 0..-1)"},
        {"a[0]", "!a[0] no tiene valor asignado"},
        {"a[2]", "Entero 42"},
        {"A[1 + 1]", "Entero 42"},
        {"(a)[2]", "Entero 42"},
        {"a[5]", "!Índice fuera de rango: a[5] (tamaño 5, válidos 0..4)"},
        {"a", "!Se esperaba un valor, no un arreglo completo"},
        {"a + 1", "!Se esperaba un valor, no un arreglo completo"},
        {"abs(a)", "!Se esperaba un valor, no un arreglo completo"},
        {"size(a)", "Entero 5"},
        {"tamano(a)", "Entero 5"},
        {"Tamaño(A)", "Entero 5"},
        {"size(5)", "!'size' requiere un arreglo"},
        {"size((a))", "Entero 5"},
        {"size(X)", "!'X' no es un arreglo"},
        {"size(nada)", "!La variable 'nada' no ha sido declarada"},
        {"a[1.0]", "!El índice de 'a' debe ser Entero"},
        {"a['x']", "!El índice de 'a' debe ser Entero"},
        {"a[nada]", "!La variable 'nada' no ha sido declarada"},
        {"(a+1)[0]", "!Sólo se pueden indexar variables"},
        {"5[0]", "!Sólo se pueden indexar variables"},
        {"a[2][0]", "!Sólo se pueden indexar variables"},
        {"x[0]", "!'x' no es un arreglo"},
        {"contador[0]", "!'Contador' no es un arreglo"},
        {"CONTADOR", "!La variable 'Contador' no tiene valor asignado"},
        {"Nada + 1", "!La variable 'Nada' no ha sido declarada"},
        {"X * 2", "Entero 6"},
    });
}

// Integer operations on literals and variables take a short path while their
// result is exact as a double; past that the result is the one through
// doubles, and failures are those of the general walk.
TEST(Evaluar, EnterosEnLosLimitesDelCaminoCorto) {
    Entorno e;
    auto entero = [&](const char* n, std::int64_t v) { e.declarar(n, Valor(v)); };
    entero("g", 2251799813685247);  // 2^51 - 1
    entero("h", 2251799813685248);  // 2^51
    entero("m", 9007199254740993);  // 2^53 + 1, not a double
    entero("k", 33554431);          // 2^25 - 1
    entero("q", 33554432);          // 2^25
    entero("r", 94906267);
    entero("i", 3);
    e.declarar("x", Valor(2.5), TipoDato::Real);
    e.declarar("s", Valor("ab"), TipoDato::String);
    e.declarar("sin", SinValor{});
    e.declarar("a", Arreglo::nuevo(5));
    std::get<Arreglo>(e.variable("a").contenido).fijar(4, Valor(std::int64_t{7}));
    // m is first rounded to the double 2^53 = 9007199254740992, so m - 1 gives ...991, m mod 10
    // gives 2 and m > 2^53 is false. r * r is exactly 9007199515875289, past 2^53, so the double
    // result 9007199515875288 comes back. k * k = 2^50 - 2^26 + 1 is exact. Index messages keep
    // the exact integer, as in a[9007199254740993].
    comprobar(e, {
        {"g + g", "Entero 4503599627370494"},
        {"h + h", "Entero 4503599627370496"},
        {"g + h", "Entero 4503599627370495"},
        {"-g - g", "Entero -4503599627370494"},
        {"m - 1", "Entero 9007199254740991"},
        {"m mod 10", "Entero 2"},
        {"m = m - 1 + 1", "Lógico Verdadero"},
        {"m > 9007199254740992", "Lógico Falso"},
        {"g < h", "Lógico Verdadero"},
        {"k * k", "Entero 1125899839733761"},
        {"q * k", "Entero 1125899873288192"},
        {"r * r", "Entero 9007199515875288"},
        {"h * 4", "Entero 9007199254740992"},
        {"i mod 0", "!Módulo entre cero"},
        {"-i mod 2", "Entero -1"},
        {"i mod -2", "Entero 1"},
        {"i div 2", "Entero 1"},
        {"i / 2", "Real 1.5"},
        {"i + x", "Real 5.5"},
        {"i + s", "Cadena 3ab"},
        {"i & i", "Cadena 33"},
        {"i + sin", "!La variable 'sin' no tiene valor asignado"},
        {"i + nada", "!La variable 'nada' no ha sido declarada"},
        {"i = i", "Lógico Verdadero"},
        {"i * 2 - 2", "Entero 4"},
        {"2 - i * 2", "Entero -4"},
        {"a[i + 1]", "Entero 7"},
        {"a[i * 2 - 2]", "Entero 7"},
        {"a[i + 2]", "!Índice fuera de rango: a[5] (tamaño 5, válidos 0..4)"},
        {"a[i - 4]", "!Índice fuera de rango: a[-1] (tamaño 5, válidos 0..4)"},
        {"a[i + x]", "!El índice de 'a' debe ser Entero"},
        {"a[i + nada]", "!La variable 'nada' no ha sido declarada"},
        {"a[i]", "!a[3] no tiene valor asignado"},
        {"a[m]", "!Índice fuera de rango: a[9007199254740993] (tamaño 5, válidos 0..4)"},
        {"a[g + g]", "!Índice fuera de rango: a[4503599627370494] (tamaño 5, válidos 0..4)"},
    });
}

TEST(Evaluar, SinMarcoNoHayVariables) {
    Entorno e;
    // With the frame stack emptied there is nowhere to look up names, so any variable reports as
    // undeclared.
    e.it.pila.clear();
    EXPECT_EQ(e.eval("x"), "!La variable 'x' no ha sido declarada");
}

TEST(Evaluar, FuncionesPropias) {
    Entorno e;
    // These functions are added with empty bodies. Only the name lookup, which ignores case, and
    // the return type are reached below.
    e.funcion("Doble", TipoRetorno::Integer);
    e.funcion("Saludar", TipoRetorno::None);
    comprobar(e, {
        {"main()", "!No se puede llamar a Main"},
        {"saludar()", "!'Saludar' no retorna valor; usa un bloque Llamar"},
        {"noexiste(1)", "!La función 'noexiste' no existe"},
    });
    // With en_condicion set, user functions are refused before any call starts.
    e.it.en_condicion = true;
    EXPECT_EQ(e.eval("doble(2)"), "!En una condición de paro no se pueden llamar funciones propias");
    // Builtins stay allowed in a breakpoint condition.
    EXPECT_EQ(e.eval("abs(-2)"), "Entero 2");
}

TEST(Evaluar, Condiciones) {
    Entorno e;
    e.declarar("s", Valor("hola"), TipoDato::String);
    auto c = evaluar_condicion(e.it, "1 < 2");
    ASSERT_TRUE(c);
    EXPECT_TRUE(*c);
    // A condition must yield a Lógico. The error quotes the kind obtained and its value, and parse
    // errors such as "Se esperaba ')'" pass through unchanged.
    EXPECT_EQ(evaluar_condicion(e.it, "s").error().mensaje, "La condición debe ser Lógica, se obtuvo Cadena (\"hola\")");
    EXPECT_EQ(evaluar_condicion(e.it, "1 + 1").error().mensaje, "La condición debe ser Lógica, se obtuvo Entero (2)");
    EXPECT_EQ(evaluar_condicion(e.it, "(1").error().mensaje, "Se esperaba ')'");
    // evaluar_numero returns a double, so 7 div 2 comes back as 3.0. A non-number quotes the text
    // as given, spaces included, and empty text is its own error.
    auto n = evaluar_numero(e.it, "7 div 2");
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 3.0);
    EXPECT_EQ(evaluar_numero(e.it, " s ").error().mensaje, "Se esperaba un número en ' s '");
    EXPECT_EQ(evaluar_numero(e.it, "").error().mensaje, "Expresión vacía");
}

TEST(Incorporadas, Tabla) {
    // Aliases such as "tamaño" and "log10" resolve to a pointer to the canonical entry in the
    // table. An unknown name gives nullptr.
    ASSERT_EQ(FUNCIONES_INCORPORADAS.size(), 28u);
    EXPECT_EQ(FUNCIONES_INCORPORADAS.front().nombre, "abs");
    EXPECT_EQ(FUNCIONES_INCORPORADAS.back().nombre, "size");
    EXPECT_EQ(buscar_incorporada("tamaño"), &FUNCIONES_INCORPORADAS.back());
    EXPECT_EQ(buscar_incorporada("log10")->nombre, "log");
    EXPECT_EQ(buscar_incorporada("substring")->aridad, 3u);
    EXPECT_EQ(buscar_incorporada("pi")->aridad, 0u);
    EXPECT_EQ(buscar_incorporada("nada"), nullptr);
}

// Type errors name the canonical function ('sqrt' for raiz, 'sin' for sen), while arity errors
// echo the name as written ('LONGITUD'). int saturates (int(1e300) is the maximum), and round
// takes halves away from zero (2.5 to 3, -2.5 to -3). upper and lower apply full Unicode mappings,
// including ß to SS and the final sigma.
TEST(Incorporadas, ResultadosYMensajes) {
    Entorno e;
    // substring's third argument is a length and its start clamps at 0, so ('hola', -2, 3) gives
    // "hol" and ('añoñ', 1, 2) gives "ño". tochar keeps the low 32 bits and gives "" for
    // surrogates and values past 1114111. tocode reads the first character. toreal trims spaces
    // and rejects a comma. max and min return the chosen argument with its own kind, so max(3,
    // 2.5) is Entero 3.
    comprobar(e, {
        {"pi()", "Real 3.1415926536"},
        {"pi() = 3.141592653589793", "Lógico Verdadero"},
        {"pi(1)", "!'pi' espera 0 argumento(s)"},
        {"abs(1, 2)", "!'abs' espera 1 argumento(s)"},
        {"LONGITUD(1, 2)", "!'LONGITUD' espera 1 argumento(s)"},
        {"abs(-9223372036854775807 - 1)", "Entero -9223372036854775808"},
        {"abs(-2.5)", "Real 2.5"},
        {"abs('x')", "!'abs' requiere un número"},
        {"sqrt(-0.0)", "Real -0.0"},
        {"sqrt(-1)", "!Raíz cuadrada de un número negativo"},
        {"sqrt(ln(-1))", "Real NaN"},
        {"raiz('x')", "!'sqrt' requiere un número"},
        {"RC(16)", "Real 4.0"},
        {"sen('x')", "!'sin' requiere un número"},
        {"sin(0)", "Real 0.0"},
        {"cos(0)", "Real 1.0"},
        {"tan(0)", "Real 0.0"},
        {"arcsin(2)", "Real NaN"},
        {"arccos(1)", "Real 0.0"},
        {"arctan(1) * 4 = pi()", "Lógico Verdadero"},
        {"ln(0)", "Real -Infinito"},
        {"ln(-1)", "Real NaN"},
        {"log(1000)", "Real 3.0"},
        {"log10(0.01)", "Real -2.0"},
        {"int(-3.7)", "Entero -3"},
        {"int(1e300)", "Entero 9223372036854775807"},
        {"int(-1e300)", "Entero -9223372036854775808"},
        {"int(ln(-1))", "Entero 0"},
        {"trunc(7)", "Entero 7"},
        {"round(2.5)", "Entero 3"},
        {"round(-2.5)", "Entero -3"},
        {"redondear(0.49999999999999994)", "Entero 0"},
        {"round(verdadero)", "!'round' requiere un número"},
        {"random(1)", "Entero 0"},
        {"random(0)", "!'random' requiere un Entero positivo"},
        {"random(-3)", "!'random' requiere un Entero positivo"},
        {"aleatorio(-1)", "!'random' requiere un Entero positivo"},
        {"random(2.0)", "!'random' requiere un Entero"},
        {"len('año')", "Entero 3"},
        {"len('')", "Entero 0"},
        {"len(5)", "!'len' requiere una Cadena"},
        {"char('año', 1)", "Cadena ñ"},
        {"caracter('hola', 4)", "!char: índice 4 fuera de rango"},
        {"char('hola', -1)", "!char: índice -1 fuera de rango"},
        {"char('hola', 1.0)", "!'char' requiere un Entero"},
        {"char(1, 1.0)", "!'char' requiere una Cadena"},
        {"substring('hola', -2, 3)", "Cadena hol"},
        {"substring('hola', 1, 10)", "Cadena ola"},
        {"substring('hola', 1, 0)", "Cadena "},
        {"substring('hola', 4, 1)", "Cadena "},
        {"substring('hola', 9223372036854775807, 9223372036854775807)", "Cadena "},
        {"substring('hola', 1, 9223372036854775807)", "Cadena ola"},
        {"subcadena('añoñ', 1, 2)", "Cadena ño"},
        {"substring('hola', '1', 2)", "!'substring' requiere un Entero"},
        {"upper('straße')", "Cadena STRASSE"},
        {"upper('ß')", "Cadena SS"},
        {"lower('ΟΔΟΣ')", "Cadena οδος"},
        {"lower('ΣΑΣ')", "Cadena σας"},
        {"minusculas('İ') = 'i̇'", "Lógico Verdadero"},
        {"mayusculas('i')", "Cadena I"},
        {"upper(1)", "!'upper' requiere una Cadena"},
        {"tochar(65)", "Cadena A"},
        {"tochar(65 + 4294967296)", "Cadena A"},
        {"tochar(-1)", "Cadena "},
        {"tochar(55296)", "Cadena "},
        {"tochar(1114112)", "Cadena "},
        {"tochar(241)", "Cadena ñ"},
        {"tochar('A')", "!'tochar' requiere un Entero"},
        {"tocode('')", "!'tocode' requiere una cadena no vacía"},
        {"tocode('ñ')", "Entero 241"},
        {"tocode('Ab')", "Entero 65"},
        {"tostring(2.0)", "Cadena 2.0"},
        {"tostring(verdadero)", "Cadena Verdadero"},
        {"TOSTRING(1)", "Cadena 1"},
        {"acadena(1)", "Cadena 1"},
        {"toreal(' 2.5 ')", "Real 2.5"},
        {"toreal('3,5')", "!'3,5' no es un número"},
        {"toreal(' x ')", "!' x ' no es un número"},
        {"toreal(verdadero)", "!'toreal' requiere un número"},
        {"toreal(3)", "Real 3.0"},
        {"areal('-inf')", "Real -Infinito"},
        {"tointeger('  42 ')", "Entero 42"},
        {"tointeger('4.0')", "!'4.0' no es un Entero"},
        {"tointeger(9007199254740993)", "Entero 9007199254740992"},
        {"tointeger(-2.9)", "Entero -2"},
        {"convertiranumero(falso)", "!'tointeger' requiere un número"},
        {"sgn(-0.0)", "Entero 0"},
        {"sgn(-5)", "Entero -1"},
        {"sgn(0.001)", "Entero 1"},
        {"sgn(ln(-1))", "Entero 0"},
        {"max(2, 3.5)", "Real 3.5"},
        {"max(3, 2.5)", "Entero 3"},
        {"max(ln(-1), 1)", "Entero 1"},
        {"max(1, ln(-1))", "Real NaN"},
        {"min(2, 3.5)", "Entero 2"},
        {"min(3, 2.5)", "Real 2.5"},
        {"min('a', 1)", "!'min' requiere un número"},
        {"max(1, 'a')", "!'max' requiere un número"},
    });
}

TEST(Incorporadas, GeneradorAleatorio) {
    Entorno e;
    // 12345 is odd, so | 1 leaves it at 12345, the same seed Entorno sets.
    std::uint64_t s = 12345 | 1;
    // siguiente_aleatorio advances the state in place and returns the draw: 12345 becomes
    // 414263032884 with 0.5950924872394683.
    double r = siguiente_aleatorio(s);
    EXPECT_EQ(s, 414263032884u);
    EXPECT_EQ(r, 0.5950924872394683);
    EXPECT_EQ(siguiente_aleatorio(s), 0.7531544145408081);

    // Every builtin call except size advances the state once, failed ones too;
    // arity errors and size do not.
    e.declarar("a", Arreglo::nuevo(2));
    // Neither size nor a call with the wrong argument count touches the state.
    e.eval("size(a)");
    e.eval("abs(1, 2)");
    EXPECT_EQ(e.it.estado_aleatorio, 12345u | 1);
    // random(1000000) takes the first draw, and 0.5950924872394683 * 1000000 truncates to 595092.
    EXPECT_EQ(e.eval("random(1000000)"), "Entero 595092");
    EXPECT_EQ(e.it.estado_aleatorio, 414263032884u);
    e.it.estado_aleatorio = 12345 | 1;
    // random(-1) fails but still advances the state once.
    e.eval("random(-1)");
    EXPECT_EQ(e.it.estado_aleatorio, 414263032884u);
    // Nested calls advance it in the order they complete: the inner one first.
    e.it.estado_aleatorio = 12345 | 1;
    // The inner call gives 595092, so the outer call is random(595093) on the second draw:
    // 0.7531544145408081 * 595093 truncates to 448196.
    EXPECT_EQ(e.eval("random(random(1000000) + 1)"), "Entero 448196");
}

TEST(Incorporadas, MayusculasConLocaleTurco) {
    // The current locale is saved so it can be restored at the end. If setlocale fails, the locale
    // is left unchanged and the test is skipped.
    const char* previo = std::setlocale(LC_ALL, nullptr);
    std::string guardado = previo ? previo : "C";
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "locale tr_TR.UTF-8 no instalado";
    Entorno e;
    // Under Turkish rules 'I' and 'i' map to dotted or dotless forms, but the evaluator must still
    // give 'i' and 'I'. Uppercase names such as LEN must still resolve, and reals must still print
    // the same.
    comprobar(e, {
        {"lower('ΟΔΟΣ')", "Cadena οδος"},
        {"upper('ß')", "Cadena SS"},
        {"lower('I')", "Cadena i"},
        {"upper('i')", "Cadena I"},
        {"IF(1)", "!La función 'IF' no existe"},
        {"LEN('x')", "Entero 1"},
        {"5 / 2048", "Real 0.0024414062"},
    });
    std::setlocale(LC_ALL, guardado.c_str());
}

TEST(Incorporadas, RealesConLocaleDeComa) {
    const char* previo = std::setlocale(LC_ALL, nullptr);
    std::string guardado = previo ? previo : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 no instalado";
    Entorno e;
    // In a comma locale, reals must still print and parse with a dot, and toreal must still reject
    // '2,5'.
    comprobar(e, {
        {"5 / 2048", "Real 0.0024414062"},
        {"2 / 3", "Real 0.6666666667"},
        {"toreal('2.5')", "Real 2.5"},
        {"toreal('2,5')", "!'2,5' no es un número"},
        {"1.5 + 1", "Real 2.5"},
    });
    std::setlocale(LC_ALL, guardado.c_str());
}

TEST(Evaluar, LlamadaAFuncionPropiaOcultaLaIncorporada) {
    Entorno e;
    // The interpreter holds the event sender and the command receiver, and the controller thread
    // holds the other two ends.
    auto [emisor_ev, receptor_ev] = crear_canal<Evento>();
    auto [emisor_cmd, receptor_cmd] = crear_canal<Comando>();
    e.it.eventos = std::move(emisor_ev);
    e.it.comandos = std::move(receptor_cmd);
    // A controller that lets every pause go on. The command is made once, out
    // of the loop: a temporary there trips GCC 12's -Wmaybe-uninitialized.
    const Comando continuar{comando::Continuar{}};
    std::thread controlador([rx = std::move(receptor_ev), tx = std::move(emisor_cmd), continuar]() mutable {
        while (auto ev = rx.recibir())
            if (std::holds_alternative<evento::Pausa>(*ev)) tx.enviar(continuar);
    });

    Funcion f;
    f.id = "abs00001";
    f.name = "Abs";
    f.params = {Param{"n", TipoDato::Integer, false}};
    f.returnType = TipoRetorno::Integer;
    f.returnVar = "r";
    // The body declares r and assigns n * 10 to it; returnVar r is what the call yields.
    Bloque declarar = nuevo_bloque(IndiceTipo::Declarar);
    declarar.como<bloque::Declarar>()->names = "r";
    Bloque asignar = nuevo_bloque(IndiceTipo::Asignar);
    asignar.como<bloque::Asignar>()->target = "r";
    asignar.como<bloque::Asignar>()->expr = "n * 10";
    f.body = {declarar, asignar};
    e.programa->functions.push_back(f);

    const std::uint64_t semilla = e.it.estado_aleatorio;
    // Abs shadows the builtin: ABS(-4) runs n * 10 = -40, and adding 1 gives -39.
    EXPECT_EQ(e.eval("ABS(-4) + 1"), "Entero -39");
    EXPECT_EQ(e.it.estado_aleatorio, semilla);  // a user function is no builtin call
    // The wrong argument count reports the user function's name with the expected and received
    // counts.
    EXPECT_EQ(e.eval("abs(1, 2)"), "!'Abs' espera 1 argumento(s) pero recibió 2");
    // The call's frame is gone again, leaving only Main's frame.
    EXPECT_EQ(e.it.pila.size(), 1u);

    // Closing the event sender makes the controller's recibir return nothing, which ends its loop
    // so join can return.
    e.it.eventos.cerrar();
    controlador.join();
}
