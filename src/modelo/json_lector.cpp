/*
 * Implements the streaming reader: a cursor `pos_` moves only forward over the borrowed text `t_`,
 * and every fault throws ErrorJson whose message ends with a line and column computed from a byte
 * index. `entrar` and `salir` keep `profundidad_` and the per-container `primero_` flags in step,
 * so each `abrir_*` must be matched by its `cerrar_*` once `hay_elemento` returned false or
 * `siguiente_clave` returned nullopt. `leer_valor` builds generic values and charges estimated
 * heap use to an optional Cota, while `leer_registro` reads typed records by handing each field
 * index to a callback. The free helpers build the message texts, which are shared with the checks
 * on values that were already built.
 */
#include "modelo/json_lector.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "texto/texto.hpp"

namespace tolvani {

namespace {

// The largest uint64 has 20 digits, so the 32-byte buffer always suffices and the error code is
// not checked.
std::string numero_entero_texto(std::uint64_t u) {
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, u);
    return std::string(b, r.ptr);
}

// The longest int64 text, "-9223372036854775808", has 20 characters, which fits the 32-byte
// buffer.
std::string numero_entero_texto(std::int64_t i) {
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, i);
    return std::string(b, r.ptr);
}

// Fixed notation never switches to an exponent, so 1e300 prints all of its digits. 400 bytes holds
// both the largest finite double (309 integer digits) and the smallest subnormal (about 326
// characters). A text without a point gets ".0", so 1.0 reads "1.0".
std::string real_texto(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char b[400];
    auto r = std::to_chars(b, b + sizeof b, d, std::chars_format::fixed);
    std::string s(b, r.ptr);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

// Returns -1 for a byte that is not a hex digit, and the caller turns that into an error.
int valor_hex(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool es_digito(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---- Messages ---------------------------------------------------------------

std::string describir_valor_json(const nlohmann::json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
    case T::null: return "null";
    case T::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    case T::number_unsigned: return "integer `" + numero_entero_texto(v.get<std::uint64_t>()) + "`";
    case T::number_integer: return "integer `" + numero_entero_texto(v.get<std::int64_t>()) + "`";
    case T::number_float: return "floating point `" + real_texto(v.get<double>()) + "`";
    case T::string: {
        std::string s = "string \"";
        // Only the quote and the backslash get a backslash; every other byte, control bytes
        // included, is copied as it is. So the text a"b is named string "a\"b".
        for (char c : v.get_ref<const std::string&>()) {
            if (c == '"' || c == '\\') s += '\\';
            s += c;
        }
        s += '"';
        return s;
    }
    case T::array: return "sequence";
    // Covers objects and any remaining value type.
    default: return "map";
    }
}

std::string mensaje_tipo_invalido(std::string_view encontrado, std::string_view esperado) {
    return rellenar("invalid type: {}, expected {}", {encontrado, esperado});
}

std::string mensaje_valor_invalido(std::string_view encontrado, std::string_view esperado) {
    return rellenar("invalid value: {}, expected {}", {encontrado, esperado});
}

// With names {A, B} and variant x this gives "unknown variant `x`, expected one of `A`, `B`". With
// no names the list is just "one of ".
std::string mensaje_variante_desconocida(std::string_view variante, std::span<const std::string_view> nombres) {
    std::string lista = "one of ";
    for (std::size_t i = 0; i < nombres.size(); ++i) {
        if (i) lista += ", ";
        lista += '`';
        lista += nombres[i];
        lista += '`';
    }
    return rellenar("unknown variant `{}`, expected {}", {variante, lista});
}

std::string mensaje_campo_faltante(std::string_view campo) { return rellenar("missing field `{}`", {campo}); }
std::string mensaje_campo_duplicado(std::string_view campo) { return rellenar("duplicate field `{}`", {campo}); }

// ---- Kept values ------------------------------------------------------------

std::string cadena_de_valor(const nlohmann::json& v, std::string_view esperado) {
    // Returns a copy of the stored string.
    if (v.is_string()) return v.get_ref<const std::string&>();
    throw ErrorJson(mensaje_tipo_invalido(describir_valor_json(v), esperado));
}

bool booleano_de_valor(const nlohmann::json& v, std::string_view esperado) {
    if (v.is_boolean()) return v.get<bool>();
    throw ErrorJson(mensaje_tipo_invalido(describir_valor_json(v), esperado));
}

std::size_t variante_de_valor(const nlohmann::json& v, std::span<const std::string_view> nombres) {
    auto buscar = [&](const std::string& nombre) -> std::size_t {
        for (std::size_t i = 0; i < nombres.size(); ++i)
            if (nombres[i] == nombre) return i;
        throw ErrorJson(mensaje_variante_desconocida(nombre, nombres));
    };
    if (v.is_string()) return buscar(v.get_ref<const std::string&>());
    if (v.is_object()) {
        // The size is checked before any key is looked up, so {} and a two-key object fail the
        // same way.
        if (v.size() != 1) throw ErrorJson(mensaje_valor_invalido("map", "map with a single key"));
        auto it = v.begin();
        // An unknown key is reported before the type of its value is checked.
        std::size_t i = buscar(it.key());
        if (!it.value().is_null())
            throw ErrorJson(mensaje_tipo_invalido(describir_valor_json(it.value()), "unit"));
        return i;
    }
    throw ErrorJson(mensaje_tipo_invalido(describir_valor_json(v), "string or map"));
}

// ---- Generic entry point ------------------------------------------------------

std::optional<nlohmann::json> leer_json(std::string_view texto, std::string* error) {
    // Forwards with a locally built Cota; the other overload attaches it to the reader only when
    // acotada() says so.
    Cota sin_cota;
    return leer_json(texto, error, sin_cota);
}

std::optional<nlohmann::json> leer_json(std::string_view texto, std::string* error, Cota& cota) {
    LectorJson lector(texto);
    // Without a bound, `cota_` stays null and `leer_valor` skips all charging.
    if (cota.acotada()) lector.fijar_cota(cota);
    // Only ErrorJson is turned into nullopt; any other exception, such as one for a passed bound,
    // propagates to the caller.
    try {
        nlohmann::json v = lector.leer_valor();
        // Rejects anything but blanks after the value, e.g. "1 2" fails with trailing characters
        // at the "2".
        lector.terminar();
        return v;
    } catch (const ErrorJson& e) {
        if (error) *error = e.mensaje;
        return std::nullopt;
    }
}

// ---- LectorJson -----------------------------------------------------------------

LectorJson::LectorJson(std::string_view texto) : t_(texto) {}

// For "ab\ncd" and index 4 (the 'd'): lineas is 2, inicio_linea is 3, and the column is 4-3+1 = 2.
// At the end (index 5) the column is 5-3 = 2, the length of the last line. Indices past the end
// are clamped to the end.
std::string LectorJson::sufijo_posicion(std::size_t indice) const {
    const std::size_t n = t_.size();
    if (indice > n) indice = n;
    std::size_t lineas = 1;
    std::size_t inicio_linea = 0;  // index just after the last LF before `indice`
    for (std::size_t i = 0; i < indice; ++i) {
        if (t_[i] == '\n') {
            ++lineas;
            inicio_linea = i + 1;
        }
    }
    // Bytes of the line up to and including the faulty one; at the end, up to the end.
    std::size_t columna = indice < n ? indice - inicio_linea + 1 : n - inicio_linea;
    std::string s = " at line ";
    s += numero_entero_texto(static_cast<std::uint64_t>(lineas));
    s += " column ";
    s += numero_entero_texto(static_cast<std::uint64_t>(columna));
    return s;
}

void LectorJson::fallar_en(std::size_t indice, std::string_view mensaje) const {
    throw ErrorJson(std::string(mensaje) + sufijo_posicion(indice));
}

// Callers have already stepped past the faulty byte, so the index is pos_-1; at the very start it
// is 0.
void LectorJson::fallar(std::string_view mensaje) const {
    fallar_en(pos_ == 0 ? 0 : pos_ - 1, mensaje);
}

// Only the four JSON blank bytes are skipped. Returning false lets callers report EOF at t_.size()
// instead of reading past the text.
bool LectorJson::saltar_blancos() {
    while (pos_ < t_.size()) {
        char c = t_[pos_];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            ++pos_;
        else
            return true;
    }
    return false;
}

// The limit is checked before counting, so 127 open containers are allowed and the 128th fails at
// its own bracket. The new container starts with its "no element yet" flag set.
void LectorJson::entrar(std::size_t indice_corchete) {
    if (profundidad_ + 1 > PROFUNDIDAD_MAXIMA_JSON) fallar_en(indice_corchete, "recursion limit exceeded");
    ++profundidad_;
    primero_.push_back(true);
}

// Does no checking of its own, so it must be paired with exactly one earlier entrar.
void LectorJson::salir() {
    --profundidad_;
    primero_.pop_back();
}

// Does not consume anything. The class is chosen from the first byte alone, so a bad literal such
// as "nul" only fails later, in leer_literal.
LectorJson::Clase LectorJson::mirar() {
    if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing a value");
    switch (actual()) {
    case 'n': return Clase::Nulo;
    case 't':
    case 'f': return Clase::Booleano;
    case '"': return Clase::Cadena;
    case '[': return Clase::Arreglo;
    case '{': return Clase::Objeto;
    default:
        if (actual() == '-' || es_digito(actual())) return Clase::Numero;
        // fallar_en never returns, so no value has to follow.
        fallar_en(pos_, "expected value");
    }
}

// Each byte is consumed before it is compared, so for "nux" the mismatch is reported at the 'x'.
// Running out of text is reported at the end of the text.
void LectorJson::leer_literal(std::string_view resto) {
    for (char esperado : resto) {
        if (fin()) fallar_en(t_.size(), "EOF while parsing a value");
        char c = t_[pos_++];
        if (c != esperado) fallar("expected ident");
    }
}

nlohmann::json LectorJson::leer_escalar() {
    switch (mirar()) {
    // Consumes the 'n' that mirar saw, then checks the rest of the literal.
    case Clase::Nulo: ++pos_; leer_literal("ull"); return nullptr;
    case Clase::Booleano:
        // The first letter is consumed here to choose between "rue" and "alse".
        if (t_[pos_++] == 't') {
            leer_literal("rue");
            return true;
        }
        leer_literal("alse");
        return false;
    case Clase::Numero: return leer_numero();
    case Clase::Cadena: {
        std::string s;
        leer_cadena_cruda(&s);
        return s;
    }
    default: break;
    }
    // Reached only for arrays and objects, which leer_escalar does not read.
    fallar_en(pos_, "expected value");
}

// Keeps strict JSON number syntax: an optional minus, no leading zeros, and at least one digit
// after a point and after an exponent marker.
nlohmann::json LectorJson::leer_numero() {
    const std::size_t inicio = pos_;
    bool negativo = false;
    if (actual() == '-') {
        negativo = true;
        ++pos_;
    }
    auto exigir_digito = [&] {
        if (fin()) fallar_en(t_.size(), "EOF while parsing a value");
        if (!es_digito(actual())) fallar_en(pos_, "invalid number");
    };
    exigir_digito();
    const std::size_t inicio_digitos = pos_;
    if (actual() == '0') {
        ++pos_;
        // A zero may not be followed by another digit, so "01" fails at the '1'.
        if (!fin() && es_digito(actual())) fallar_en(pos_, "invalid number");
    } else {
        while (!fin() && es_digito(actual())) ++pos_;
    }
    const std::size_t fin_enteros = pos_;
    bool real = false;
    if (!fin() && actual() == '.') {
        real = true;
        ++pos_;
        exigir_digito();
        while (!fin() && es_digito(actual())) ++pos_;
    }
    // Zero means there is no exponent. A real exponent can never start at index 0, because digits
    // come before it.
    std::size_t inicio_exponente = 0;
    if (!fin() && (actual() == 'e' || actual() == 'E')) {
        real = true;
        ++pos_;
        if (!fin() && (actual() == '+' || actual() == '-')) ++pos_;
        inicio_exponente = pos_;
        exigir_digito();
        while (!fin() && es_digito(actual())) ++pos_;
    }
    const char* a = t_.data() + inicio;
    const char* z = t_.data() + pos_;
    if (!real) {
        std::uint64_t u = 0;
        // Only the integer digits are parsed, without the sign; the sign is applied afterwards.
        auto r = std::from_chars(t_.data() + inicio_digitos, t_.data() + fin_enteros, u);
        if (r.ec == std::errc()) {
            if (!negativo) return u;
            if (u == 0) return -0.0;  // "-0" is a float
            // The unsigned negation wraps, so u = 2^63 from "-9223372036854775808" becomes the
            // smallest int64. A larger magnitude, or an unsigned overflow such as
            // "18446744073709551616", falls through and is read as a double.
            if (u <= (std::uint64_t{1} << 63)) return static_cast<std::int64_t>(0 - u);
        }
        // Beyond the 64-bit integers: read as a double below.
    }
    double d = 0;
    // The whole lexeme is parsed this time, including its sign, fraction and exponent.
    auto r = std::from_chars(a, z, d);
    // The decimal exponent of the first significant digit is added to the explicit exponent. For
    // "1e400" that gives 0+400 > 0, which fails as out of range. For "0.0001e-320" the '1' sits at
    // k=4, so 1-1-4 = -4, and -4-320 ≤ 0 is an underflow, which yields a signed zero.
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow or underflow? Compare the decimal exponent of the first
        // significant digit with zero.
        long long exp10 = 0;
        if (inicio_exponente) {
            bool neg = t_[inicio_exponente - 1] == '-';
            long long e = 0;
            // The exponent is capped at 1e9 while it is accumulated, so a very long exponent
            // cannot overflow the long long.
            for (std::size_t i = inicio_exponente; i < pos_; ++i) e = std::min<long long>(e * 10 + (t_[i] - '0'), 1000000000LL);
            exp10 = neg ? -e : e;
        }
        long long posicion_digito = 0;  // exponent of the first non-zero digit
        bool hallado = false;
        long long enteros = static_cast<long long>(fin_enteros - inicio_digitos);
        for (std::size_t i = inicio_digitos, k = 0; i < pos_ && t_[i] != 'e' && t_[i] != 'E'; ++i) {
            if (t_[i] == '.') continue;
            if (t_[i] != '0') {
                posicion_digito = enteros - 1 - static_cast<long long>(k);
                hallado = true;
                break;
            }
            ++k;
        }
        // An all-zero mantissa never reaches here as an overflow. When this does fail, the error
        // points at the last byte of the number.
        if (hallado && posicion_digito + exp10 > 0) fallar("number out of range");
        return negativo ? -0.0 : 0.0;
    }
    // Any other parse failure, or an infinite result, is also out of range.
    if (r.ec != std::errc() || std::isinf(d)) fallar("number out of range");
    return d;
}

// Accepts hex digits in either case. The cursor moves before the check, so fallar points at the
// bad digit itself.
unsigned LectorJson::leer_hex4() {
    unsigned n = 0;
    for (int i = 0; i < 4; ++i) {
        if (fin()) fallar_en(t_.size(), "EOF while parsing a string");
        int h = valor_hex(actual());
        ++pos_;
        if (h < 0) fallar("invalid escape");
        n = n * 16 + static_cast<unsigned>(h);
    }
    return n;
}

void LectorJson::leer_escape_unicode(std::string* destino) {
    unsigned n = leer_hex4();
    if (n >= 0xDC00 && n <= 0xDFFF) fallar("lone leading surrogate in hex escape");
    if (n >= 0xD800 && n <= 0xDBFF) {
        if (fin()) fallar_en(t_.size(), "EOF while parsing a string");
        if (t_[pos_++] != '\\') fallar("unexpected end of hex escape");
        if (fin()) fallar_en(t_.size(), "EOF while parsing a string");
        if (t_[pos_++] != 'u') fallar("unexpected end of hex escape");
        unsigned n2 = leer_hex4();
        if (n2 < 0xDC00 || n2 > 0xDFFF) fallar("lone leading surrogate in hex escape");
        n = 0x10000 + ((n - 0xD800) << 10) + (n2 - 0xDC00);
    }
    // When skipping (a null destination), the escape is still fully checked but nothing is stored.
    if (destino) agregar_utf8(*destino, static_cast<char32_t>(n));
}

// Runs of plain printable ASCII are appended with a single call. The run stops at a quote, a
// backslash, a control byte or a non-ASCII byte, and that byte is then handled on its own.
void LectorJson::leer_cadena_cruda(std::string* destino) {
    ++pos_;  // the opening quote
    const std::size_t n = t_.size();
    for (;;) {
        std::size_t tramo = pos_;
        while (pos_ < n) {
            unsigned char c = actual();
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++pos_;
        }
        if (destino && pos_ > tramo) destino->append(t_.data() + tramo, pos_ - tramo);
        if (pos_ >= n) fallar_en(n, "EOF while parsing a string");
        unsigned char c = actual();
        if (c == '"') {
            ++pos_;
            return;
        }
        // Raw bytes below 0x20 must be escaped, so any unescaped one fails at its own index.
        if (c < 0x20) fallar_en(pos_, "control character (\\u0000-\\u001F) found while parsing a string");
        if (c == '\\') {
            ++pos_;
            if (fin()) fallar_en(n, "EOF while parsing a string");
            char e = t_[pos_++];
            char r;
            switch (e) {
            case '"': r = '"'; break;
            case '\\': r = '\\'; break;
            case '/': r = '/'; break;
            case 'b': r = '\b'; break;
            case 'f': r = '\f'; break;
            case 'n': r = '\n'; break;
            case 'r': r = '\r'; break;
            case 't': r = '\t'; break;
            // The unicode escape has already written its bytes, so the single-byte append below is
            // skipped.
            case 'u': leer_escape_unicode(destino); continue;
            default: fallar("invalid escape");
            }
            if (destino) destino->push_back(r);
            continue;
        }
        // A multi-byte UTF-8 sequence: strict (no overlong forms, surrogates or
        // values above U+10FFFF).
        std::size_t largo;
        // These bounds restrict the second byte. After E0 it must be A0..BF (no overlong forms),
        // after ED 80..9F (no surrogates), after F0 90..BF (no overlong forms), and after F4
        // 80..8F (nothing above U+10FFFF). C0, C1, F5..FF and stray bytes 80..BF take the error
        // branch.
        unsigned char bajo = 0x80, alto = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) largo = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            largo = 3;
            if (c == 0xE0) bajo = 0xA0;
            if (c == 0xED) alto = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            largo = 4;
            if (c == 0xF0) bajo = 0x90;
            if (c == 0xF4) alto = 0x8F;
        } else
            fallar_en(pos_, "invalid unicode code point");
        for (std::size_t k = 1; k < largo; ++k) {
            // A sequence cut off by the end of the text is reported as EOF.
            if (pos_ + k >= n) fallar_en(n, "EOF while parsing a string");
            unsigned char s = static_cast<unsigned char>(t_[pos_ + k]);
            unsigned char lo = k == 1 ? bajo : 0x80, hi = k == 1 ? alto : 0xBF;
            // A bad continuation byte is reported at the lead byte of the sequence.
            if (s < lo || s > hi) fallar_en(pos_, "invalid unicode code point");
        }
        // A valid sequence is copied byte for byte.
        if (destino) destino->append(t_.data() + pos_, largo);
        pos_ += largo;
    }
}

// Containers are named without being read, and the error points at their bracket. A scalar is read
// first so it can be described, and the error then points at its last byte.
void LectorJson::tipo_invalido(std::string_view esperado) {
    Clase c = mirar();
    if (c == Clase::Arreglo) fallar_en(pos_, mensaje_tipo_invalido("sequence", esperado));
    if (c == Clase::Objeto) fallar_en(pos_, mensaje_tipo_invalido("map", esperado));
    nlohmann::json v = leer_escalar();
    fallar(mensaje_tipo_invalido(describir_valor_json(v), esperado));
}

std::string LectorJson::leer_cadena(std::string_view esperado) {
    if (mirar() != Clase::Cadena) tipo_invalido(esperado);
    std::string s;
    leer_cadena_cruda(&s);
    return s;
}

bool LectorJson::leer_booleano(std::string_view esperado) {
    if (mirar() != Clase::Booleano) tipo_invalido(esperado);
    return leer_escalar().get<bool>();
}

// Unsigned values above 4294967295 and negative integers fail as an invalid value, e.g. "invalid
// value: integer `4294967296`, expected u32". Doubles, including "-0" and "1.0", fail as an
// invalid type.
std::uint32_t LectorJson::leer_u32() {
    if (mirar() != Clase::Numero) tipo_invalido("u32");
    nlohmann::json v = leer_numero();
    if (v.is_number_unsigned()) {
        std::uint64_t u = v.get<std::uint64_t>();
        if (u <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(u);
        fallar(mensaje_valor_invalido(describir_valor_json(v), "u32"));
    }
    if (v.is_number_integer()) fallar(mensaje_valor_invalido(describir_valor_json(v), "u32"));
    fallar(mensaje_tipo_invalido(describir_valor_json(v), "u32"));
}

std::size_t LectorJson::leer_variante(std::span<const std::string_view> nombres) {
    auto buscar = [&](const std::string& nombre) -> std::size_t {
        for (std::size_t i = 0; i < nombres.size(); ++i)
            if (nombres[i] == nombre) return i;
        fallar(mensaje_variante_desconocida(nombre, nombres));
    };
    if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing a value");
    if (actual() == '"') {
        std::string s;
        leer_cadena_cruda(&s);
        return buscar(s);
    }
    if (actual() != '{') fallar_en(pos_, "expected value");
    // The brace is counted as depth like any other object. The key is read with leer_cadena, so a
    // non-string key fails with "expected variant identifier".
    entrar(pos_);
    ++pos_;
    std::size_t i = buscar(leer_cadena("variant identifier"));
    if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing an object");
    if (actual() != ':') fallar_en(pos_, "expected `:`");
    ++pos_;
    if (mirar() != Clase::Nulo) tipo_invalido("unit");
    leer_escalar();
    if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing an object");
    // Only a single member is allowed: a comma here fails with "expected value".
    if (actual() != '}') fallar_en(pos_, "expected value");
    ++pos_;
    salir();
    return i;
}

void LectorJson::abrir_arreglo(std::string_view esperado) {
    if (mirar() != Clase::Arreglo) tipo_invalido(esperado);
    entrar(pos_);
    ++pos_;
}

// The first element needs no comma, but every later one does. On "[1,]" the error is "trailing
// comma", placed at the ']'.
bool LectorJson::hay_elemento() {
    if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing a list");
    if (actual() == ']') return false;
    if (primero_.back()) {
        primero_.back() = false;
        return true;
    }
    if (actual() != ',') fallar_en(pos_, "expected `,` or `]`");
    ++pos_;
    if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing a value");
    if (actual() == ']') fallar_en(pos_, "trailing comma");
    return true;
}

// Assumes hay_elemento just returned false, so the current byte is the ']'. It is consumed without
// being checked.
void LectorJson::cerrar_arreglo() {
    if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing a list");
    ++pos_;
    salir();
}

void LectorJson::abrir_objeto(std::string_view esperado) {
    if (mirar() != Clase::Objeto) tipo_invalido(esperado);
    entrar(pos_);
    ++pos_;
}

std::optional<std::string> LectorJson::siguiente_clave() {
    if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing an object");
    if (actual() == '}') return std::nullopt;
    if (primero_.back()) {
        primero_.back() = false;
        if (actual() != '"') fallar_en(pos_, "key must be a string");
    } else if (actual() == ',') {
        ++pos_;
        if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing a value");
        if (actual() == '}') fallar_en(pos_, "trailing comma");
        if (actual() != '"') fallar_en(pos_, "key must be a string");
    } else {
        fallar_en(pos_, "expected `,` or `}`");
    }
    std::string clave;
    leer_cadena_cruda(&clave);
    // Records where the key's closing quote is, so a duplicate field can be reported there.
    fin_clave_ = pos_ - 1;
    if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing an object");
    if (actual() != ':') fallar_en(pos_, "expected `:`");
    ++pos_;
    return clave;
}

// Like cerrar_arreglo, this assumes siguiente_clave returned nullopt, so the '}' is consumed
// without being checked.
void LectorJson::cerrar_objeto() {
    if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing an object");
    ++pos_;
    salir();
}

namespace {
// What a generic value holds on the heap, allocator's header included: an
// array's or object's own container, an object's member (its tree node with
// the key and value), a text's string.
constexpr std::size_t BYTES_ARREGLO = 24 + 16;
constexpr std::size_t BYTES_OBJETO = 48 + 16;
constexpr std::size_t BYTES_MIEMBRO = 80 + 16;
constexpr std::size_t BYTES_TEXTO = 32 + 16;
// What freeing a container's element or member takes: the JSON library's
// destructor moves them all into a list of its own before it frees them,
// while the container is still held (for tens of millions of small values,
// hundreds of megabytes).
constexpr std::size_t BYTES_AL_LIBERAR = sizeof(nlohmann::json);
}  // namespace

// Each container is charged before it is filled, and each object member is charged with paso()
// called first. Scalars other than strings are charged nothing extra.
nlohmann::json LectorJson::leer_valor() {
    switch (mirar()) {
    case Clase::Arreglo: {
        abrir_arreglo();
        nlohmann::json a = nlohmann::json::array();
        if (cota_ != nullptr) cota_->cargar(BYTES_ARREGLO);
        auto& elementos = a.get_ref<nlohmann::json::array_t&>();
        while (hay_elemento()) agregar_con_cota(elementos, leer_valor(), cota_, BYTES_AL_LIBERAR);
        cerrar_arreglo();
        return a;
    }
    case Clase::Objeto: {
        abrir_objeto("a map");
        nlohmann::json o = nlohmann::json::object();
        if (cota_ != nullptr) cota_->cargar(BYTES_OBJETO);
        while (auto clave = siguiente_clave()) {
            if (cota_ != nullptr) {
                cota_->paso();
                cota_->cargar(BYTES_MIEMBRO + BYTES_AL_LIBERAR + bytes_fuera(*clave));
            }
            // The assignment overwrites the earlier value, so a repeated key keeps its last value.
            o[*clave] = leer_valor();
        }
        cerrar_objeto();
        return o;
    }
    default: {
        nlohmann::json v = leer_escalar();
        if (cota_ != nullptr && v.is_string())
            cota_->cargar(BYTES_TEXTO + bytes_fuera(v.get_ref<const std::string&>()));
        return v;
    }
    }
}

// Builds no values and charges no Cota, but still checks depth, syntax and UTF-8.
void LectorJson::saltar_valor() {
    switch (mirar()) {
    case Clase::Arreglo:
        abrir_arreglo();
        while (hay_elemento()) saltar_valor();
        cerrar_arreglo();
        return;
    case Clase::Objeto:
        abrir_objeto("a map");
        while (siguiente_clave()) saltar_valor();
        cerrar_objeto();
        return;
    case Clase::Cadena: leer_cadena_cruda(nullptr); return;
    default: leer_escalar(); return;
    }
}

// Each key is found by a linear search over `campos`. `leer_campo(i)` must consume exactly one
// value, or the following separators will be misread.
std::vector<bool> LectorJson::leer_registro(std::string_view estructura, std::span<const Campo> campos,
                                            const std::function<void(std::size_t)>& leer_campo) {
    std::vector<bool> presentes(campos.size(), false);
    Clase c = mirar();
    if (c == Clase::Objeto) {
        abrir_objeto("");
        while (auto clave = siguiente_clave()) {
            std::size_t i = 0;
            while (i < campos.size() && campos[i].clave != *clave) ++i;
            if (i == campos.size()) {
                saltar_valor();  // unknown keys are skipped, not kept
                continue;
            }
            // Points at the closing quote of the second occurrence of the key.
            if (presentes[i]) fallar_en(fin_clave_, mensaje_campo_duplicado(campos[i].clave));
            presentes[i] = true;
            leer_campo(i);
        }
        // Runs only after every key has been read, with the cursor on the '}', so the error
        // reports the first missing field in declared order.
        for (std::size_t i = 0; i < campos.size(); ++i)
            if (campos[i].requerido && !presentes[i]) fallar_en(pos_, mensaje_campo_faltante(campos[i].clave));
        cerrar_objeto();
        return presentes;
    }
    if (c == Clase::Arreglo) {
        abrir_arreglo();
        // A missing optional field is passed over, and later calls keep seeing the ']'. With
        // fields {a required, b optional}, "[1]" yields {true, false}, while "[]" fails with
        // "invalid length 0, expected struct X with 2 elements".
        for (std::size_t i = 0; i < campos.size(); ++i) {
            if (hay_elemento()) {
                presentes[i] = true;
                leer_campo(i);
            } else if (campos[i].requerido) {
                std::string esperado = "struct " + std::string(estructura) + " with " +
                                       numero_entero_texto(static_cast<std::uint64_t>(campos.size())) + " elements";
                fallar_en(pos_, rellenar("invalid length {}, expected {}",
                                         {numero_entero_texto(static_cast<std::uint64_t>(i)), esperado}));
            }
        }
        // The array must end after its last member.
        if (!saltar_blancos()) fallar_en(t_.size(), "EOF while parsing a list");
        // With two fields, "[1,2,3]" fails with trailing characters at the '3', and "[1,2,]" fails
        // with trailing comma.
        if (actual() == ',') {
            ++pos_;
            if (saltar_blancos() && actual() == ']') fallar_en(pos_, "trailing comma");
            fallar_en(pos_, "trailing characters");
        }
        if (actual() != ']') fallar_en(pos_, "trailing characters");
        cerrar_arreglo();
        return presentes;
    }
    // Never returns, so every path out of this function either returns `presentes` or throws.
    tipo_invalido("struct " + std::string(estructura));
}

// Leaves pos_ at the end of the text when only blanks remain.
void LectorJson::terminar() {
    if (saltar_blancos()) fallar_en(pos_, "trailing characters");
}

}  // namespace tolvani
