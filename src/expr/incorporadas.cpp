/*
 * Implements each builtin function of the expression language and the table that names them, plus
 * the lookup by name. A function receives its already-evaluated arguments and a random number, and
 * indexes its arguments directly, so it relies on getting exactly its row's aridad of them. The
 * argument readers check a value's kind and build an error naming the row, which the NUMERO macro
 * returns from the enclosing function. Text functions count positions in scalars rather than
 * bytes, turning a position into a byte offset by stepping with siguiente_escalar.
 */
#include "expr/incorporadas.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "texto/texto.hpp"

namespace tolvani {

namespace {

using Args = std::span<const Valor>;

// Argument readers: a wrong kind names the row's canonical name.
Resultado<double> numero(const Valor& v, std::string_view fila) {
    // Accepts an Entero or a Real and yields it as a double, so a Logico or Cadena fails here.
    if (!es_numero(v)) return fallar(rellenar("'{}' requiere un número", {fila}));
    return como_double(v);
}
// Gives a pointer into the argument itself rather than a copy, valid only while the argument
// span's values live.
Resultado<const std::string*> texto(const Valor& v, std::string_view fila) {
    if (!es_cadena(v)) return fallar(rellenar("'{}' requiere una Cadena", {fila}));
    return &std::get<Cadena>(v);
}
// Only an Entero passes: a Real such as 3.0 is refused, not converted.
Resultado<std::int64_t> entero(const Valor& v, std::string_view fila) {
    if (!es_entero(v)) return fallar(rellenar("'{}' requiere un Entero", {fila}));
    return std::get<Entero>(v);
}

// Byte offset of the scalar at position `i` (the text's size when past the end).
std::size_t byte_de_posicion(std::string_view s, std::uint64_t i) {
    // Each call advances b past one scalar, stopping at the end, so a huge i costs at most the
    // text's length in steps: "añb" with i = 2 gives 1 + 2 = 3.
    std::size_t b = 0;
    for (std::uint64_t k = 0; k < i && b < s.size(); ++k) siguiente_escalar(s, b);
    return b;
}

// Declares both var_ and var in the enclosing scope, so each name can be used once per function;
// on failure the function returns the reader's error.
#define NUMERO(nombre_fila, var, i)            \
    auto var##_ = numero(a[i], nombre_fila);   \
    if (!var##_) return fallar(std::move(var##_).error()); \
    double var = *var##_;

Resultado<Valor> real_de(double x) { return Valor(x); }

Resultado<Valor> f_abs(Args a, double) {
    // An Entero keeps its kind; every other argument goes through the number reader and fabs,
    // giving a Real.
    if (const auto* n = std::get_if<Entero>(&a[0])) {
        // Through uint64_t, so the most negative value stays itself.
        std::uint64_t u = static_cast<std::uint64_t>(*n);
        // Unsigned negation is modular: for -5, u is 2^64 - 5 and 0 - u is 5.
        if (*n < 0) u = 0 - u;
        return Valor(static_cast<std::int64_t>(u));
    }
    NUMERO("abs", x, 0);
    return real_de(std::fabs(x));
}

Resultado<Valor> f_sqrt(Args a, double) {
    NUMERO("sqrt", x, 0);
    // Only a negative number is refused; NaN fails the comparison and sqrt returns NaN.
    if (x < 0) return fallar("Raíz cuadrada de un número negativo");
    return real_de(std::sqrt(x));
}

// The function is a template argument, which needs one function of type double(double); the c_
// wrappers provide that because the std functions are overloaded.
template <double (*F)(double)> Resultado<Valor> real_1(Args a, std::string_view fila) {
    auto x = numero(a[0], fila);
    if (!x) return fallar(std::move(x).error());
    return real_de(F(*x));
}
double c_sin(double x) { return std::sin(x); }
double c_cos(double x) { return std::cos(x); }
double c_tan(double x) { return std::tan(x); }
double c_asin(double x) { return std::asin(x); }
double c_acos(double x) { return std::acos(x); }
double c_atan(double x) { return std::atan(x); }
// Domain errors are not refused here: ln(0) gives minus infinity and ln of a negative gives NaN,
// returned as Reales.
double c_ln(double x) { return std::log(x); }
double c_log10(double x) { return std::log10(x); }

Resultado<Valor> f_sin(Args a, double) { return real_1<c_sin>(a, "sin"); }
Resultado<Valor> f_cos(Args a, double) { return real_1<c_cos>(a, "cos"); }
Resultado<Valor> f_tan(Args a, double) { return real_1<c_tan>(a, "tan"); }
Resultado<Valor> f_arcsin(Args a, double) { return real_1<c_asin>(a, "arcsin"); }
Resultado<Valor> f_arccos(Args a, double) { return real_1<c_acos>(a, "arccos"); }
Resultado<Valor> f_arctan(Args a, double) { return real_1<c_atan>(a, "arctan"); }
Resultado<Valor> f_ln(Args a, double) { return real_1<c_ln>(a, "ln"); }
Resultado<Valor> f_log(Args a, double) { return real_1<c_log10>(a, "log"); }

Resultado<Valor> f_int(Args a, double) {
    NUMERO("int", x, 0);
    // Truncates toward zero with saturation: 2.7 gives 2, -2.7 gives -2, NaN gives 0.
    return Valor(entero_saturado(x));
}

Resultado<Valor> f_round(Args a, double) {
    NUMERO("round", x, 0);
    return Valor(entero_saturado(std::round(x)));  // halves away from zero
}

Resultado<Valor> f_random(Args a, double r) {
    auto n = entero(a[0], "random");
    if (!n) return fallar(std::move(n).error());
    if (*n <= 0) return fallar("'random' requiere un Entero positivo");
    // r lies in [0, 1), so with n = 6 and r = 0.99 the product 5.94 truncates to 5, the top of
    // 0..n-1.
    return Valor(entero_saturado(r * static_cast<double>(*n)));
}

Resultado<Valor> f_pi(Args, double) { return real_de(3.141592653589793); }

Resultado<Valor> f_len(Args a, double) {
    auto s = texto(a[0], "len");
    if (!s) return fallar(std::move(s).error());
    // Counts scalars, not bytes: "ñ" has length 1.
    return Valor(static_cast<std::int64_t>(contar_escalares(**s)));
}

Resultado<Valor> f_char(Args a, double) {
    auto s = texto(a[0], "char");
    if (!s) return fallar(std::move(s).error());
    auto i = entero(a[1], "char");
    if (!i) return fallar(std::move(i).error());
    const std::string& t = **s;
    auto fuera = [&] { return fallar(rellenar("char: índice {} fuera de rango", {entero_a_texto(*i)})); };
    if (*i < 0) return fuera();
    // Positions start at 0; char("añb", 1) finds byte 1, steps one scalar to byte 3 and returns
    // "ñ".
    std::size_t b = byte_de_posicion(t, static_cast<std::uint64_t>(*i));
    // An offset at the end means the position lies past the last scalar.
    if (b >= t.size()) return fuera();
    std::size_t fin = b;
    siguiente_escalar(t, fin);
    return Valor(t.substr(b, fin - b));
}

Resultado<Valor> f_substring(Args a, double) {
    auto s = texto(a[0], "substring");
    if (!s) return fallar(std::move(s).error());
    auto inicio = entero(a[1], "substring");
    if (!inicio) return fallar(std::move(inicio).error());
    auto longitud = entero(a[2], "substring");
    if (!longitud) return fallar(std::move(longitud).error());
    const std::string& t = **s;
    // A length of zero or less gives the empty text before the start is looked at; a negative
    // start is then taken as 0.
    if (*longitud <= 0) return Valor(std::string());
    std::uint64_t desde = *inicio < 0 ? 0 : static_cast<std::uint64_t>(*inicio);
    std::size_t b = byte_de_posicion(t, desde);
    // Walk at most `longitud` scalars; never add the two counts.
    std::size_t fin = b;
    // substring("hola", 1, 2) starts at byte 1 and walks two scalars to byte 3, giving "ol"; a
    // start past the end gives the empty text.
    for (std::uint64_t k = 0; k < static_cast<std::uint64_t>(*longitud) && fin < t.size(); ++k)
        siguiente_escalar(t, fin);
    return Valor(t.substr(b, fin - b));
}

// Case mapping can lengthen a text (ß becomes SS); one that would pass the
// longest text is never made.
Resultado<Valor> acotada(std::optional<std::string> t) {
    // The mapping functions give nothing when the result would pass the bound, and the error is
    // filled with MAX_BYTES_CADENA.
    if (!t)
        return fallar(rellenar(MSG_CADENA_DEMASIADO_LARGA, {entero_a_texto(static_cast<std::int64_t>(MAX_BYTES_CADENA))}));
    return Valor(std::move(*t));
}

Resultado<Valor> f_upper(Args a, double) {
    auto s = texto(a[0], "upper");
    if (!s) return fallar(std::move(s).error());
    return acotada(mayusculas_hasta(**s, MAX_BYTES_CADENA));
}

Resultado<Valor> f_lower(Args a, double) {
    auto s = texto(a[0], "lower");
    if (!s) return fallar(std::move(s).error());
    return acotada(minusculas_hasta(**s, MAX_BYTES_CADENA));
}

Resultado<Valor> f_tochar(Args a, double) {
    auto n = entero(a[0], "tochar");
    if (!n) return fallar(std::move(n).error());
    auto c = static_cast<std::uint32_t>(*n);  // only the low 32 bits count
    // Codes above the Unicode range or among the surrogates give the empty text, not an error: -1
    // becomes 0xFFFFFFFF and yields "".
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Valor(std::string());
    return Valor(escalar_a_utf8(static_cast<char32_t>(c)));
}

Resultado<Valor> f_tocode(Args a, double) {
    auto s = texto(a[0], "tocode");
    if (!s) return fallar(std::move(s).error());
    // Only the first scalar's code is returned; an empty text has none and is refused.
    if ((*s)->empty()) return fallar("'tocode' requiere una cadena no vacía");
    std::size_t i = 0;
    return Valor(static_cast<std::int64_t>(siguiente_escalar(**s, i)));
}

// Uses the display text, so a Logico gives "Verdadero" or "Falso" and the Real 2 gives "2.0".
Resultado<Valor> f_tostring(Args a, double) { return Valor(valor_a_texto(a[0])); }

Resultado<Valor> f_toreal(Args a, double) {
    if (const auto* s = std::get_if<Cadena>(&a[0])) {
        // A trimmed text is read by leer_real, so "inf" and "nan" are accepted as well as decimal
        // numbers.
        auto x = leer_real(recortar(*s));  // no decimal comma here
        if (!x) return fallar(rellenar("'{}' no es un número", {*s}));
        return real_de(*x);
    }
    NUMERO("toreal", x, 0);
    return real_de(x);
}

Resultado<Valor> f_tointeger(Args a, double) {
    if (const auto* s = std::get_if<Cadena>(&a[0])) {
        // A text must be a whole number in the 64-bit range ("3.5" is refused); a number is
        // truncated with saturation instead.
        auto n = leer_entero(recortar(*s));
        if (!n) return fallar(rellenar("'{}' no es un Entero", {*s}));
        return Valor(*n);
    }
    NUMERO("tointeger", x, 0);
    return Valor(entero_saturado(x));
}

Resultado<Valor> f_sgn(Args a, double) {
    NUMERO("sgn", x, 0);
    // Always an Entero; NaN fails both comparisons and gives 0.
    return Valor(static_cast<std::int64_t>(x < 0 ? -1 : x > 0 ? 1 : 0));
}

Resultado<Valor> f_max(Args a, double) {
    NUMERO("max", x, 0);
    NUMERO("max", y, 1);
    // Returns the original argument, keeping its kind, and a tie goes to the first: max(2, 2.0) is
    // the Entero 2.
    return y <= x ? a[0] : a[1];
}

Resultado<Valor> f_min(Args a, double) {
    NUMERO("min", x, 0);
    NUMERO("min", y, 1);
    return y >= x ? a[0] : a[1];
}

// Evaluation answers size itself; the row only completes the table.
Resultado<Valor> f_size(Args, double) { return Valor(std::int64_t{0}); }

#undef NUMERO

}  // namespace

// Each row is name, aliases, description, function, number of arguments and text growth factor;
// the row order is the search order of buscar_incorporada.
const std::vector<FuncionIncorporada> FUNCIONES_INCORPORADAS = {
    {"abs", {}, "Valor absoluto", f_abs, 1},
    {"sqrt", {"raiz", "rc"}, "Raíz cuadrada", f_sqrt, 1},
    {"sin", {"sen"}, "Seno (radianes)", f_sin, 1},
    {"cos", {}, "Coseno (radianes)", f_cos, 1},
    {"tan", {}, "Tangente (radianes)", f_tan, 1},
    {"arcsin", {}, "Arco seno", f_arcsin, 1},
    {"arccos", {}, "Arco coseno", f_arccos, 1},
    {"arctan", {}, "Arco tangente", f_arctan, 1},
    {"ln", {}, "Logaritmo natural", f_ln, 1},
    {"log", {"log10"}, "Logaritmo base 10", f_log, 1},
    {"int", {"entero", "trunc"}, "Parte entera (trunca)", f_int, 1},
    {"round", {"redondear", "redon"}, "Redondea al entero más cercano", f_round, 1},
    {"random", {"aleatorio", "azar"}, "Entero aleatorio entre 0 y n-1", f_random, 1},
    {"pi", {}, "Constante π", f_pi, 0},
    {"len", {"longitud"}, "Longitud de una cadena", f_len, 1},
    {"char", {"caracter"}, "Carácter en la posición i", f_char, 2},
    {"substring", {"subcadena"}, "Subcadena (cadena, inicio, longitud)", f_substring, 3, 1},
    {"upper", {"mayusculas"}, "A mayúsculas", f_upper, 1, 3},
    {"lower", {"minusculas"}, "A minúsculas", f_lower, 1, 3},
    {"tochar", {}, "Código → carácter", f_tochar, 1},
    {"tocode", {}, "Carácter → código", f_tocode, 1},
    {"tostring", {"acadena", "convertiracadena"}, "Convierte a Cadena", f_tostring, 1, 1},
    {"toreal", {"areal"}, "Convierte a Real", f_toreal, 1},
    {"tointeger", {"aentero", "convertiranumero"}, "Convierte a Entero", f_tointeger, 1},
    {"sgn", {}, "Signo (-1, 0, 1)", f_sgn, 1},
    {"max", {}, "Mayor de dos números", f_max, 2},
    {"min", {}, "Menor de dos números", f_min, 2},
    {"size", {"tamano", "tamaño"}, "Tamaño de un arreglo", f_size, 1},
};

// A linear scan in row order, so if two rows shared a name the earlier row would win; the pointer
// refers into the static table.
const FuncionIncorporada* buscar_incorporada(std::string_view nombre) {
    for (const FuncionIncorporada& f : FUNCIONES_INCORPORADAS) {
        if (f.nombre == nombre) return &f;
        for (std::string_view a : f.alias)
            if (a == nombre) return &f;
    }
    return nullptr;
}

}  // namespace tolvani
