#include "texto/texto.hpp"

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

std::string elidir(std::string_view texto, float ancho, const std::function<float(std::string_view)>& medir,
                   std::size_t paso, std::size_t minimo) {
    if (medir(texto) <= ancho) return std::string(texto);
    std::vector<std::size_t> cortes{0};  // where each character ends
    for (std::size_t pos = 0; pos < texto.size();) {
        (void)siguiente_escalar(texto, pos);
        cortes.push_back(pos);
    }
    const std::size_t n = cortes.size() - 1;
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
    const auto con_elipsis = [&](std::size_t i) {
        std::string r(texto.substr(0, cortes[i]));
        r += ELIPSIS;
        return r;
    };
    // A longer beginning never measures less, so the longest one that fits
    // with the ellipsis is found by halving over the character boundaries.
    std::size_t cabe = minimo > 0 ? minimo - 1 : 0, no_cabe = n;  // the whole text does not fit
    while (cabe + 1 < no_cabe) {
        const std::size_t medio = (cabe + no_cabe) / 2;
        (medir(con_elipsis(medio)) <= ancho ? cabe : no_cabe) = medio;
    }
    return con_elipsis(cabe);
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

template <class F>
std::string convertir(std::string_view s, F f) {
    std::string r(s.size() + 8, '\0');
    for (int intento = 0; intento < 3; ++intento) {
        UErrorCode err = U_ZERO_ERROR;
        int32_t n = f(mapa_raiz(), r.data(), static_cast<int32_t>(r.size()), s.data(),
                      static_cast<int32_t>(s.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            r.assign(static_cast<std::size_t>(n) + 1, '\0');
            continue;
        }
        if (U_FAILURE(err)) return std::string(s);
        r.resize(static_cast<std::size_t>(n));
        return r;
    }
    return std::string(s);
}
}  // namespace

namespace {
thread_local std::uint64_t g_minusculas = 0;
}  // namespace

std::uint64_t minusculas_hechas() { return g_minusculas; }

std::string minusculas(std::string_view s) {
    ++g_minusculas;
    if (es_ascii(s)) {
        std::string r(s);
        for (char& c : r)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return r;
    }
    return convertir(s, ucasemap_utf8ToLower);
}

std::string mayusculas(std::string_view s) {
    if (es_ascii(s)) {
        std::string r(s);
        for (char& c : r)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return r;
    }
    return convertir(s, ucasemap_utf8ToUpper);
}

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
