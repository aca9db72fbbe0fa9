/*
 * Implements the language's values: lazily built array storage, display texts of numbers and
 * values, the number grammars, and the type conversions used for assignment and for user input.
 * AlmacenArreglo reserves raw memory and constructs a run of TROZO elements only when one of them
 * is first set, recording it in a bit per run that reads, stores and the destructor all consult.
 * leer_real normalizes its text and hands it to decimal_sin_signo, which settles overflow and
 * underflow itself. convertir_para_asignar and convertir_entrada both rely on TipoDato following
 * the order of Valor's alternatives.
 */
#include "expr/valor.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

#include "memoria/viva.hpp"
#include "texto/texto.hpp"

namespace tolvani {

// One bit per run, rounded up to 64-bit words: n = 5000 gives 79 runs in (5000 + 4095) / 4096 = 2
// words. With n = 0 no block is reserved and e_ stays null.
AlmacenArreglo::AlmacenArreglo(std::size_t n)
    : n_(n), tocados_((n + TROZO * 64 - 1) / (TROZO * 64)) {
    if (n == 0) return;
    // Counted with the heap, though malloc makes it: what the process holds.
    e_ = static_cast<Elemento*>(reservar_bloque(n, sizeof(Elemento)));
    // The block is left unconstructed; a null result becomes bad_alloc.
    if (e_ == nullptr) throw std::bad_alloc();
}

void AlmacenArreglo::estrenar_trozo(std::size_t i) {
    // Rounds i down to its run's start and clips the last run at n_: i = 130 builds elements 128
    // to 191 and sets bit 2 of word 0.
    const std::size_t desde = i / TROZO * TROZO;
    std::uninitialized_value_construct(e_ + desde, e_ + std::min(n_, desde + TROZO));
    // The bit is set only after construction, so trozo_tocado is true only for built runs.
    tocados_[i / TROZO / 64] |= std::uint64_t{1} << (i / TROZO % 64);
}

AlmacenArreglo::~AlmacenArreglo() {
    // Destroys only runs marked as built, matching estrenar_trozo; other runs are raw memory.
    for (std::size_t t = 0; t < n_; t += TROZO)
        if (trozo_tocado(t))
            for (std::size_t i = t; i < std::min(n_, t + TROZO); ++i) e_[i].~Elemento();
    liberar_bloque(e_);
}

namespace {

bool es_cifra(char c) { return c >= '0' && c <= '9'; }

// Folds only ASCII A–Z and only in a; b must already be lower case.
bool igual_sin_mayusculas(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// Nearest double of an unsigned decimal text "digits[.digits][e[+-]digits]"
// already checked by the caller. from_chars leaves its output untouched when
// the value is out of range, so overflow and underflow are decided here from
// the literal's decimal magnitude.
double decimal_sin_signo(std::string_view t) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    (void)ptr;
    if (ec != std::errc::result_out_of_range) return v;
    std::size_t e = t.find_first_of("eE");
    std::string_view mantisa = t.substr(0, e);
    long exponente = 0;
    if (e != std::string_view::npos) {
        std::string_view ex = t.substr(e + 1);
        bool neg = !ex.empty() && ex[0] == '-';
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) ex.remove_prefix(1);
        // The exponent is capped at 10^9 so the accumulation cannot overflow a long.
        for (char c : ex) exponente = std::min<long>(exponente * 10 + (c - '0'), 1000000000L);
        if (neg) exponente = -exponente;
    }
    std::size_t punto = mantisa.find('.');
    std::string_view entera = mantisa.substr(0, punto);
    std::size_t primero = entera.find_first_not_of('0');
    long magnitud;
    if (primero != std::string_view::npos) {
        // Counts integer digits after leading zeros: "123e400" has magnitude 3, and 403 > 0 gives
        // infinity; "0.0001e-400" has magnitude -3, giving 0.0.
        magnitud = static_cast<long>(entera.size() - primero);
    } else {
        std::string_view frac = punto == std::string_view::npos ? std::string_view() : mantisa.substr(punto + 1);
        std::size_t p = frac.find_first_not_of('0');
        if (p == std::string_view::npos) return 0.0;
        magnitud = -static_cast<long>(p);
    }
    return exponente + magnitud > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

double como_double(const Valor& v) {
    // Any non-number gives 0.0.
    if (const auto* e = std::get_if<Entero>(&v)) return static_cast<double>(*e);
    if (const auto* r = std::get_if<Real>(&v)) return *r;
    return 0.0;
}

const char* nombre_tipo_valor(TipoValor t) {
    switch (t) {
        case TipoValor::Entero: return "Entero";
        case TipoValor::Real: return "Real";
        case TipoValor::Cadena: return "Cadena";
        case TipoValor::Logico: return "Lógico";
    }
    return "";
}

Contenido clonar_contenido(const Contenido& c) { return c; }

std::string entero_a_texto(std::int64_t n) {
    // 24 bytes hold the 20 characters of the most negative 64-bit value.
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, n);
    (void)ec;
    return std::string(buf, p);
}

std::string real_a_texto(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Infinito" : "-Infinito";
    char buf[400];
    // Whole values below 10^15 get one decimal: 3 gives "3.0".
    if (x == std::trunc(x) && std::fabs(x) < 1e15) {
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 1);
        (void)ec;
        return std::string(buf, p);
    }
    // Otherwise ten decimals with trailing zeros and point trimmed: 0.1 gives "0.1" and 1e-12
    // gives "0". The buffer fits the 309 integer digits of the largest double.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 10);
    (void)ec;
    std::string s(buf, p);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

std::string real_a_texto_compacto(double x) {
    // Only finite whole values take the integer form: 3.0 gives "3"; infinity and NaN give a NaN
    // difference and go to real_a_texto.
    if (x - std::trunc(x) == 0.0) return entero_a_texto(entero_saturado(x));
    return real_a_texto(x);
}

std::string valor_a_texto(const Valor& v) {
    // The cases follow Valor's order: Entero, Real, Cadena, Logico.
    switch (v.index()) {
        case 0: return entero_a_texto(std::get<Entero>(v));
        case 1: return real_a_texto(std::get<Real>(v));
        case 2: return std::get<Cadena>(v);
        default: return std::get<Logico>(v) ? "Verdadero" : "Falso";
    }
}

std::string valor_a_texto_citado(const Valor& v) {
    if (const auto* s = std::get_if<Cadena>(&v)) {
        // Exactly its length: `"\"" + s + "\""` grows the copy once more for
        // the closing quote, doubling its block, and a 64 MiB text's quote
        // took 128 MiB.
        std::string r;
        r.reserve(s->size() + 2);
        r += '"';
        r += *s;
        r += '"';
        return r;
    }
    return valor_a_texto(v);
}

std::int64_t entero_saturado(double x) {
    if (std::isnan(x)) return 0;
    // 2^63 is the first double above the Entero range, and -2^63 is itself representable, hence >=
    // above and < below.
    if (x >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    if (x < -0x1p63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

Resultado<Valor> convertir_para_asignar(const Valor& v, TipoDato tipo, std::string_view descripcion) {
    // The same kind passes unchanged; an Entero widens to Real; a Real becomes an Entero only when
    // whole: 4.0 gives 4, 4.5 is refused.
    auto destino = static_cast<std::size_t>(tipo);
    if (v.index() == destino) return v;
    if (es_entero(v) && tipo == TipoDato::Real) return Valor(static_cast<double>(std::get<Entero>(v)));
    if (es_real(v) && tipo == TipoDato::Integer) {
        double x = std::get<Real>(v);
        if (x - std::trunc(x) == 0.0) return Valor(entero_saturado(x));
        return fallar(rellenar(
            "No se puede asignar el Real {} a {} (Entero). Usa int() o round() para convertir.",
            {real_a_texto(x), descripcion}));
    }
    return fallar(rellenar("Tipo incompatible: no se puede asignar {} a {} ({})",
                           {nombre_tipo_valor(v), descripcion, nombre_tipo_dato(tipo)}));
}

std::optional<std::int64_t> leer_entero(std::string_view t) {
    // A leading "+" is dropped because from_chars does not accept it; "+-5" is refused.
    if (!t.empty() && t[0] == '+') {
        t.remove_prefix(1);
        if (!t.empty() && t[0] == '-') return std::nullopt;
    }
    std::string_view digitos = (!t.empty() && t[0] == '-') ? t.substr(1) : t;
    if (digitos.empty()) return std::nullopt;
    for (char c : digitos)
        if (!es_cifra(c)) return std::nullopt;
    std::int64_t n = 0;
    // Only digits remain after an optional "-", so from_chars fails only by leaving the 64-bit
    // range.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return n;
}

std::optional<double> leer_real(std::string_view t) {
    // The sign is removed first and applied last, so "-inf" and "-0" keep it.
    bool negativo = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negativo = t[0] == '-';
        t.remove_prefix(1);
    }
    double v;
    if (igual_sin_mayusculas(t, "inf") || igual_sin_mayusculas(t, "infinity")) {
        v = std::numeric_limits<double>::infinity();
    } else if (igual_sin_mayusculas(t, "nan")) {
        v = std::numeric_limits<double>::quiet_NaN();
    } else {
        std::size_t i = 0;
        std::size_t ini_entera = i;
        while (i < t.size() && es_cifra(t[i])) ++i;
        std::string_view entera = t.substr(ini_entera, i - ini_entera);
        std::string_view fraccion;
        if (i < t.size() && t[i] == '.') {
            std::size_t ini = ++i;
            while (i < t.size() && es_cifra(t[i])) ++i;
            fraccion = t.substr(ini, i - ini);
        }
        // At least one digit is needed on either side of the point: "." is refused, "5." and ".5"
        // are accepted.
        if (entera.empty() && fraccion.empty()) return std::nullopt;
        std::string_view exponente;
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            std::size_t ini = ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
            std::size_t dig = i;
            while (i < t.size() && es_cifra(t[i])) ++i;
            // An exponent needs digits ("1e" is refused), and any characters left over, as in
            // "1x", refuse the text.
            if (i == dig) return std::nullopt;
            exponente = t.substr(ini, i - ini);
        }
        if (i != t.size()) return std::nullopt;
        // A normal form for from_chars: "5." and ".5" become "5" and "0.5".
        std::string normal(entera.empty() ? std::string_view("0") : entera);
        if (!fraccion.empty()) {
            normal += '.';
            normal += fraccion;
        }
        if (!exponente.empty()) {
            normal += 'e';
            normal += exponente;
        }
        v = decimal_sin_signo(normal);
    }
    return negativo ? -v : v;
}

Resultado<Valor> convertir_entrada(std::string_view texto, TipoDato tipo) {
    switch (tipo) {
        case TipoDato::Integer: {
            auto n = leer_entero(recortar(texto));
            if (!n) return fallar("Se esperaba un número Entero (ej. 42)");
            return Valor(*n);
        }
        case TipoDato::Real: {
            std::string t = recortar(texto);
            // A decimal comma is accepted: "3,14" reads as 3.14.
            for (char& c : t)
                if (c == ',') c = '.';
            auto x = leer_real(t);
            if (!x) return fallar("Se esperaba un número Real (ej. 3.14)");
            return Valor(*x);
        }
        // A Cadena answer keeps its spaces; only the other kinds are trimmed.
        case TipoDato::String: return Valor(std::string(texto));
        case TipoDato::Boolean: {
            // The trimmed, lower-cased answer must be one of the listed words; anything else is
            // refused.
            std::string w = minusculas(recortar(texto));
            if (w == "1" || w == "v" || w == "si" || w == "sí" || w == "true" || w == "verdadero")
                return Valor(true);
            if (w == "0" || w == "f" || w == "no" || w == "false" || w == "falso") return Valor(false);
            return fallar("Se esperaba un valor Lógico (Verdadero / Falso)");
        }
    }
    // Reached only by a TipoDato outside the four cases above.
    return fallar("Se esperaba un valor Lógico (Verdadero / Falso)");
}

}  // namespace tolvani
