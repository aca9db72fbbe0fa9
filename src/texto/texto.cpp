#include "texto/texto.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include <memory>
#include <vector>

namespace tolvani {

char32_t siguiente_escalar(std::string_view s, std::size_t& pos) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c0 = b(pos);
    if (c0 < 0x80) {
        ++pos;
        return c0;
    }
    int n = 0;
    char32_t cp = 0;
    char32_t minimo = 0;
    if (c0 >= 0xC2 && c0 <= 0xDF) { n = 1; cp = c0 & 0x1F; minimo = 0x80; }
    else if (c0 >= 0xE0 && c0 <= 0xEF) { n = 2; cp = c0 & 0x0F; minimo = 0x800; }
    else if (c0 >= 0xF0 && c0 <= 0xF4) { n = 3; cp = c0 & 0x07; minimo = 0x10000; }
    else { ++pos; return 0xFFFD; }
    if (pos + n >= s.size()) { ++pos; return 0xFFFD; }  // cut sequence
    for (int i = 1; i <= n; ++i) {
        unsigned char ci = b(pos + i);
        if ((ci & 0xC0) != 0x80) { ++pos; return 0xFFFD; }
        cp = (cp << 6) | (ci & 0x3F);
    }
    if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++pos; return 0xFFFD; }
    pos += n + 1;
    return cp;
}

std::vector<char32_t> a_escalares(std::string_view s) {
    std::vector<char32_t> r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) r.push_back(siguiente_escalar(s, i));
    return r;
}

void agregar_utf8(std::string& d, char32_t c) {
    if (c < 0x80) {
        d += static_cast<char>(c);
    } else if (c < 0x800) {
        d += static_cast<char>(0xC0 | (c >> 6));
        d += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        d += static_cast<char>(0xE0 | (c >> 12));
        d += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        d += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        d += static_cast<char>(0xF0 | (c >> 18));
        d += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        d += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        d += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string escalar_a_utf8(char32_t c) {
    std::string r;
    agregar_utf8(r, c);
    return r;
}

std::string acortar_caracteres(std::string_view t, std::size_t maximo) {
    if (maximo == 0) return {};
    std::size_t pos = 0, corte = 0;
    for (std::size_t i = 0; i < maximo; ++i) {
        if (pos >= t.size()) return std::string(t);
        if (i + 1 == maximo) corte = pos;  // the end of the first maximo − 1 characters
        (void)siguiente_escalar(t, pos);
    }
    if (pos >= t.size()) return std::string(t);  // exactly maximo
    std::string r(t.substr(0, corte));
    r += ELIPSIS;
    return r;
}

void agregar_hasta(std::string& destino, std::string_view s, std::size_t tope) {
    if (destino.size() > tope) return;
    const std::size_t resto = tope - destino.size();
    destino.append(s.substr(0, resto < s.size() ? resto + 1 : s.size()));
}

bool InicioTexto::tiene(std::size_t n) {
    while (fines_.size() < n && pos_ < t_.size()) {
        (void)siguiente_escalar(t_, pos_);
        fines_.push_back(pos_);
    }
    return fines_.size() >= n;
}

namespace {

bool continua_secuencia(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A byte at or just before `p` where a walk from the start of `t` begins a
// character: every byte that does not continue a sequence does, and so does
// one after three continuation bytes (no character is longer than four).
std::size_t inicio_cercano(std::string_view t, std::size_t p) {
    if (p >= t.size()) return t.size();
    for (std::size_t k = 0; k <= 3 && k <= p; ++k)
        if (p - k == 0 || !continua_secuencia(t[p - k])) return p - k;
    return p;
}

// Characters measured first when shortening to a width; then twice as many
// each time until a beginning is too wide.
constexpr std::size_t PRIMER_TRAMO = 64;

}  // namespace

std::vector<std::size_t> inicios_finales(std::string_view t, std::size_t n) {
    if (n == 0) return {};
    // n characters take at most 4n bytes.
    const std::size_t desde = n < t.size() / 4 ? inicio_cercano(t, t.size() - 4 * n) : 0;
    std::vector<std::size_t> r;
    for (std::size_t pos = desde; pos < t.size();) {
        r.push_back(pos);
        (void)siguiente_escalar(t, pos);
    }
    if (r.size() > n) r.erase(r.begin(), r.end() - static_cast<std::ptrdiff_t>(n));
    return r;
}

std::string elidir(std::string_view texto, float ancho, const std::function<float(std::string_view)>& medir,
                   std::size_t paso, std::size_t minimo) {
    InicioTexto inicio(texto);
    if (!inicio.tiene(minimo + 1)) return std::string(texto);
    // A longer beginning never measures less: growing beginnings until one
    // is too wide bound every cut that can fit. None is: the whole text is
    // measured, once.
    std::size_t no_cabe = 0;  // a count of characters too wide even without ELIPSIS
    for (std::size_t k = PRIMER_TRAMO;; k *= 2) {
        if (!inicio.tiene(k + 1)) {
            if (medir(texto) <= ancho) return std::string(texto);
            no_cabe = inicio.leidos();
            break;
        }
        if (!(medir(inicio.primeros(k)) <= ancho)) {
            no_cabe = k;
            break;
        }
    }
    const auto con_elipsis = [&](std::size_t i) {
        std::string r(inicio.primeros(i));
        r += ELIPSIS;
        return r;
    };
    // The longest beginning that fits with the ellipsis, by halving over the
    // character boundaries; `minimo` − 1 characters stand even unmeasured.
    std::size_t cabe = minimo > 0 ? minimo - 1 : 0;
    while (cabe + 1 < no_cabe) {
        const std::size_t medio = (cabe + no_cabe) / 2;
        (medir(con_elipsis(medio)) <= ancho ? cabe : no_cabe) = medio;
    }
    if (paso <= 1) return con_elipsis(cabe);

    // Cut after cut: the first cut of at most `cabe` characters the loop
    // reaches is where it stops (shorter ones fit too, or are at the
    // minimum). Each cut keeps n − paso of the previous n, then drops the
    // ELIPSIS characters it ends with.
    const auto es_elipsis = [&](std::size_t i) {  // the i-th character (from 0), already read
        return inicio.primeros(i + 1).substr(inicio.primeros(i).size()) == ELIPSIS;
    };
    const auto sin_elipsis_final = [&](std::size_t n) {
        while (n > 0 && es_elipsis(n - 1)) --n;
        return n;
    };
    std::size_t largo = 0;
    if (paso == 2) {
        // One character less each time: every length the loop can stop at
        // (no ELIPSIS at its end) is reached, from n − 2 down.
        const bool mas = inicio.tiene(cabe + 2);
        const std::size_t n = inicio.leidos();
        largo = sin_elipsis_final(mas ? cabe : n > 2 ? n - 2 : 0);
    } else {
        // Which lengths are reached depends on the text's length and its
        // ELIPSIS characters: both counted once, nothing measured.
        // An ELIPSIS's bytes always decode as one (a lead byte starts a
        // character wherever it stands), so they are found by search.
        std::vector<std::size_t> elipsis;
        std::size_t n = 0, desde = 0;
        for (std::size_t pos; (pos = texto.find(ELIPSIS, desde)) != std::string_view::npos;) {
            n += contar_escalares(texto.substr(desde, pos - desde));
            elipsis.push_back(n++);
            desde = pos + ELIPSIS.size();
        }
        n += contar_escalares(texto.substr(desde));
        const auto valido = [&](std::size_t l) {
            return l == 0 || !std::binary_search(elipsis.begin(), elipsis.end(), l - 1);
        };
        largo = n - 1;  // as if n − 1 were kept: the first cut keeps n − paso
        if (largo > cabe && (elipsis.empty() || elipsis.back() < cabe)) {
            // No cut above `cabe` ends on an ELIPSIS: the cuts step by
            // paso − 1 straight down to the first within it.
            const std::size_t salto = (largo - cabe + paso - 2) / (paso - 1) * (paso - 1);
            largo = salto <= largo ? largo - salto : 0;
            while (!valido(largo)) --largo;
        } else {
            do {
                largo = largo + 1 > paso ? largo + 1 - paso : 0;
                while (!valido(largo)) --largo;
            } while (largo > cabe);
        }
        (void)inicio.tiene(largo);
    }
    return con_elipsis(largo);
}

std::size_t contar_escalares(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        // Runs of ASCII eight bytes at a time: a long text is counted at
        // every step that quotes it.
        for (std::uint64_t w; i + 8 <= s.size(); i += 8, n += 8) {
            std::memcpy(&w, s.data() + i, 8);
            if (w & 0x8080808080808080u) break;
        }
        if (i >= s.size()) break;
        siguiente_escalar(s, i);
        ++n;
    }
    return n;
}

bool es_utf8_valido(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t antes = i;
        char32_t c = siguiente_escalar(s, i);
        // U+FFFD written as such is three bytes; a one-byte advance means an error.
        if (c == 0xFFFD && i - antes != 3) return false;
    }
    return true;
}

bool es_blanco(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

namespace {
// Byte offset of the first non-blank scalar.
std::size_t inicio_sin_blancos(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = i;
        if (!es_blanco(siguiente_escalar(s, j))) break;
        i = j;
    }
    return i;
}
// Byte offset just past the last non-blank scalar.
std::size_t fin_sin_blancos(std::string_view s) {
    std::size_t fin = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = siguiente_escalar(s, i);
        if (!es_blanco(c)) fin = i;
    }
    return fin;
}
}  // namespace

std::string recortar_inicio(std::string_view s) { return std::string(s.substr(inicio_sin_blancos(s))); }
std::string recortar_fin(std::string_view s) { return std::string(s.substr(0, fin_sin_blancos(s))); }
std::string recortar(std::string_view s) {
    std::size_t a = inicio_sin_blancos(s);
    if (a == s.size()) return {};
    return std::string(s.substr(a, fin_sin_blancos(s) - a));
}

bool es_inicio_identificador(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool es_resto_identificador(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= '0' && c <= '9');
    }
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    auto t = u_charType(static_cast<UChar32>(c));
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

namespace {
struct CierraMapa {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// One case map per thread, root locale: the process locale never leaks in.
UCaseMap* mapa_raiz() {
    thread_local std::unique_ptr<UCaseMap, CierraMapa> mapa = [] {
        UErrorCode err = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CierraMapa>(ucasemap_open("", 0, &err));
    }();
    return mapa.get();
}

bool es_ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// The mapped text, or none when it would pass `maximo` bytes; the buffer
// before the one that fits goes first, so that the two are never held at once.
template <class F>
std::optional<std::string> convertir(std::string_view s, F f, std::size_t maximo) {
    std::string r(std::min(s.size() + 8, maximo == SIZE_MAX ? maximo : maximo + 1), '\0');
    for (int intento = 0; intento < 3; ++intento) {
        UErrorCode err = U_ZERO_ERROR;
        int32_t n = f(mapa_raiz(), r.data(), static_cast<int32_t>(r.size()), s.data(),
                      static_cast<int32_t>(s.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            if (static_cast<std::size_t>(n) > maximo) return std::nullopt;
            std::string().swap(r);
            r.assign(static_cast<std::size_t>(n) + 1, '\0');
            continue;
        }
        if (U_FAILURE(err)) return std::string(s);
        if (static_cast<std::size_t>(n) > maximo) return std::nullopt;
        r.resize(static_cast<std::size_t>(n));
        return r;
    }
    return std::string(s);
}

// A case mapping: ICU's `f`, or for an ASCII text the letters from `desde`
// to `desde` + 25 moved to `hacia`'s, here.
template <class F>
std::optional<std::string> mapear_caso(std::string_view s, std::size_t maximo, F f, char desde, char hacia) {
    if (!es_ascii(s)) return convertir(s, f, maximo);
    if (s.size() > maximo) return std::nullopt;
    std::string r(s);
    for (char& c : r)
        if (c >= desde && c <= desde + 25) c = static_cast<char>(c - desde + hacia);
    return r;
}

}  // namespace

namespace {
thread_local std::uint64_t g_minusculas = 0;
}  // namespace

std::uint64_t minusculas_hechas() { return g_minusculas; }

std::optional<std::string> minusculas_hasta(std::string_view s, std::size_t maximo) {
    ++g_minusculas;
    return mapear_caso(s, maximo, ucasemap_utf8ToLower, 'A', 'a');
}

std::string minusculas(std::string_view s) { return *minusculas_hasta(s, SIZE_MAX); }

std::optional<std::string> mayusculas_hasta(std::string_view s, std::size_t maximo) {
    return mapear_caso(s, maximo, ucasemap_utf8ToUpper, 'a', 'A');
}

std::string mayusculas(std::string_view s) { return *mayusculas_hasta(s, SIZE_MAX); }

std::string rellenar(std::string_view plantilla, std::initializer_list<std::string_view> args) {
    std::string r;
    r.reserve(plantilla.size() + 16);
    auto arg = args.begin();
    for (std::size_t i = 0; i < plantilla.size(); ++i) {
        if (plantilla[i] == '{' && i + 1 < plantilla.size() && plantilla[i + 1] == '}' &&
            arg != args.end()) {
            r += *arg++;
            ++i;
        } else {
            r += plantilla[i];
        }
    }
    return r;
}

std::string texto_errno(int e) { return std::error_code(e, std::system_category()).message(); }

}  // namespace tolvani
