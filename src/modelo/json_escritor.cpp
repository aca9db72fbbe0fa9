#include "modelo/json_escritor.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <ostream>

namespace tolvani {

std::string volcar_json(const nlohmann::json& valor, bool bonito) {
    return valor.dump(bonito ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// Well-formed UTF-8 as nlohmann's decoder takes it: no overlong forms, no
// surrogates, nothing past U+10FFFF, no sequence cut short.
bool utf8_bien_formado(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* fin = p + s.size();
    auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    while (p < fin) {
        if (fin - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
        } else if (c < 0xC2) {
            return false;
        } else if (c < 0xE0) {
            if (fin - p < 2 || !cont(p[1])) return false;
            p += 2;
        } else if (c < 0xF0) {
            if (fin - p < 3 || !cont(p[1]) || !cont(p[2])) return false;
            if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F)) return false;
            p += 3;
        } else if (c < 0xF5) {
            if (fin - p < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3])) return false;
            if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)) return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Whether any of the 8 bytes of `w` is below 0x20, a quote or a backslash.
bool hay_que_escapar(std::uint64_t w) {
    constexpr std::uint64_t unos = 0x0101010101010101ull, altos = 0x8080808080808080ull;
    auto cero = [&](std::uint64_t x) { return (x - unos) & ~x & altos; };
    return ((w - unos * 0x20) & ~w & altos) | cero(w ^ (unos * '"')) | cero(w ^ (unos * '\\'));
}

// The inside of a JSON string for valid UTF-8, escaped once (`doble` false)
// or twice.
void escapar(std::string& salida, std::string_view texto, bool doble) {
    static const char hex[] = "0123456789abcdef";
    std::size_t tramo = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // Runs of 8 plain bytes at a time: most of a text needs no escape.
        while (i + 8 <= texto.size()) {
            std::uint64_t w;
            std::memcpy(&w, texto.data() + i, 8);
            if (hay_que_escapar(w)) break;
            i += 8;
        }
        if (i >= texto.size()) break;
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        salida.append(texto.data() + tramo, i - tramo);
        tramo = i + 1;
        // The escape's own backslash, itself escaped when `doble`.
        salida += doble ? "\\\\" : "\\";
        switch (c) {
            case '"': salida += doble ? "\\\"" : "\""; break;
            case '\\': salida += doble ? "\\\\" : "\\"; break;
            case '\b': salida += 'b'; break;
            case '\t': salida += 't'; break;
            case '\n': salida += 'n'; break;
            case '\f': salida += 'f'; break;
            case '\r': salida += 'r'; break;
            default:
                salida += "u00";
                salida.push_back(hex[c >> 4]);
                salida.push_back(hex[c & 15]);
        }
    }
    salida.append(texto.data() + tramo, texto.size() - tramo);
}

// Text written to `destino` (when set) whenever it passes this much, so that
// a large value is never held whole as text beside the value itself. Small
// enough for its buffer to stay in the allocator's heap: one grown to a MiB
// came from the system a piece at a time, copied at each growth.
constexpr std::size_t TRAMO_VOLCADO = std::size_t{64} << 10;

struct Volcado {
    std::string& s;
    bool bonito;
    bool escapado;
    std::ostream* destino;

    void vaciar() {
        if (destino == nullptr || s.size() < TRAMO_VOLCADO) return;
        destino->write(s.data(), static_cast<std::streamsize>(s.size()));
        s.clear();
    }

    void comilla() { s += escapado ? "\\\"" : "\""; }
    void salto(int nivel) {
        s += escapado ? "\\n" : "\n";
        s.append(static_cast<std::size_t>(nivel) * 2, ' ');
    }
    void cadena(std::string_view t) {
        comilla();
        if (destino != nullptr && t.size() > TRAMO_VOLCADO && utf8_bien_formado(t)) {
            // Written out a piece at a time, cut between characters: the
            // buffer would otherwise grow to the text's whole escaped length
            // (the command line's report of a run that wrote hundreds of MiB
            // on one line held it once more, past the command's memory).
            while (t.size() > TRAMO_VOLCADO) {
                std::size_t corte = TRAMO_VOLCADO;
                while ((static_cast<unsigned char>(t[corte]) & 0xC0) == 0x80) --corte;
                escapar(s, t.substr(0, corte), escapado);
                t.remove_prefix(corte);
                vaciar();
            }
            escapar(s, t, escapado);
        } else {
            escribir_texto_json(s, t, escapado);
        }
        comilla();
    }
    template <typename N>
    void numero(N n) {
        char b[32];
        auto r = std::to_chars(b, b + sizeof b, n);
        s.append(b, r.ptr);
    }

    void valor(const nlohmann::json& v, int nivel) {
        using T = nlohmann::json::value_t;
        switch (v.type()) {
            case T::object:
            case T::array: {
                const bool objeto = v.is_object();
                if (v.empty()) {
                    s += objeto ? "{}" : "[]";
                    return;
                }
                s += objeto ? '{' : '[';
                bool primero = true;
                for (auto it = v.begin(); it != v.end(); ++it) {
                    if (!primero) s += ',';
                    primero = false;
                    if (bonito) salto(nivel + 1);
                    if (objeto) {
                        cadena(it.key());
                        s += bonito ? ": " : ":";
                    }
                    valor(it.value(), nivel + 1);
                    vaciar();
                }
                if (bonito) salto(nivel);
                s += objeto ? '}' : ']';
                return;
            }
            case T::string: cadena(v.get_ref<const std::string&>()); return;
            case T::boolean: s += v.get<bool>() ? "true" : "false"; return;
            case T::number_integer: numero(v.get<std::int64_t>()); return;
            case T::number_unsigned: numero(v.get<std::uint64_t>()); return;
            case T::null: s += "null"; return;
            default:
                // Floats (digits, sign, point and exponent, or null: nothing
                // to escape), binary and discarded values, as the library writes them.
                s += volcar_json(v, false);
                return;
        }
    }
};

// The bytes escapar writes for `texto` (valid UTF-8): a table, as every byte
// of a large result goes through it.
constexpr auto LARGO_ESCAPE = [] {
    std::array<std::array<std::uint8_t, 256>, 2> t{};
    for (int doble = 0; doble < 2; ++doble) {
        for (int c = 0; c < 256; ++c) t[doble][c] = c < 0x20 ? 6 + doble : 1;
        for (unsigned char c : {'"', '\\'}) t[doble][c] = 2 + 2 * doble;
        for (unsigned char c : {'\b', '\t', '\n', '\f', '\r'}) t[doble][c] = 2 + doble;
    }
    return t;
}();

std::size_t largo_escapado(std::string_view texto, bool doble) {
    const auto& t = LARGO_ESCAPE[doble ? 1 : 0];
    std::size_t n = 0;
    for (unsigned char c : texto) n += t[c];
    return n;
}

// What escribir_texto_json appends for `texto`.
std::size_t largo_texto(std::string_view texto, bool escapado) {
    if (utf8_bien_formado(texto)) return largo_escapado(texto, escapado);
    std::string s;
    escribir_texto_json(s, texto, escapado);
    return s.size();
}

// The length Volcado writes, member for member.
struct Medida {
    bool bonito;
    bool escapado;

    std::size_t comilla() const { return escapado ? 2 : 1; }
    std::size_t salto(int nivel) const { return (escapado ? 2 : 1) + static_cast<std::size_t>(nivel) * 2; }
    std::size_t cadena(std::string_view t) const { return 2 * comilla() + largo_texto(t, escapado); }
    template <typename N>
    static std::size_t numero(N n) {
        char b[32];
        return static_cast<std::size_t>(std::to_chars(b, b + sizeof b, n).ptr - b);
    }

    std::size_t valor(const nlohmann::json& v, int nivel) const {
        using T = nlohmann::json::value_t;
        switch (v.type()) {
            case T::object:
            case T::array: {
                const bool objeto = v.is_object();
                if (v.empty()) return 2;
                std::size_t n = 2 + (v.size() - 1);  // brackets and commas
                for (auto it = v.begin(); it != v.end(); ++it) {
                    if (bonito) n += salto(nivel + 1);
                    if (objeto) n += cadena(it.key()) + (bonito ? 2 : 1);
                    n += valor(it.value(), nivel + 1);
                }
                if (bonito) n += salto(nivel);
                return n;
            }
            case T::string: return cadena(v.get_ref<const std::string&>());
            case T::boolean: return v.get<bool>() ? 4 : 5;
            case T::number_integer: return numero(v.get<std::int64_t>());
            case T::number_unsigned: return numero(v.get<std::uint64_t>());
            case T::null: return 4;
            default: return volcar_json(v, false).size();
        }
    }
};

// About the length Volcado writes for `v` (pretty, at `nivel`): texts as
// they are, with room for a few escapes. A run's report holds thousands of
// texts; its whole length reserved at once spares the text its copies as it
// grows.
std::size_t largo_previsto(const nlohmann::json& v, int nivel) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
        case T::object:
        case T::array: {
            const std::size_t sangria = 2 * static_cast<std::size_t>(nivel + 1) + 2;
            std::size_t n = 4 + sangria;
            for (auto it = v.begin(); it != v.end(); ++it) {
                n += sangria + largo_previsto(it.value(), nivel + 1);
                if (v.is_object()) n += it.key().size() + 4;
            }
            return n;
        }
        case T::string: {
            const std::size_t t = v.get_ref<const std::string&>().size();
            return t + t / 16 + 2;
        }
        default: return 8;
    }
}

}  // namespace

void escribir_cadena_json(std::string& salida, std::string_view texto) {
    salida.push_back('"');
    escapar(salida, texto, false);
    salida.push_back('"');
}

void escribir_texto_json(std::string& salida, std::string_view texto, bool escapado) {
    if (utf8_bien_formado(texto)) {
        escapar(salida, texto, escapado);
        return;
    }
    // Rare: the library's own replacement, so that the bytes stay its bytes.
    const std::string propio = volcar_json(nlohmann::json(texto), false);
    const std::string_view dentro = std::string_view(propio).substr(1, propio.size() - 2);
    if (escapado)
        escapar(salida, dentro, false);
    else
        salida += dentro;
}

std::size_t largo_json(const nlohmann::json& valor, bool bonito, bool escapado, int nivel) {
    return Medida{bonito, escapado}.valor(valor, nivel);
}

void volcar_json_en(std::string& salida, const nlohmann::json& valor, bool bonito, bool escapado) {
    if (valor.is_structured()) {
        const std::size_t previsto = largo_previsto(valor, 0);
        if (salida.size() + previsto > salida.capacity()) salida.reserve(salida.size() + previsto + previsto / 8);
    }
    Volcado{salida, bonito, escapado, nullptr}.valor(valor, 0);
}

void volcar_json_a(std::ostream& destino, const nlohmann::json& valor, bool bonito) {
    std::string tramo;
    tramo.reserve(2 * TRAMO_VOLCADO);
    Volcado{tramo, bonito, false, &destino}.valor(valor, 0);
    destino.write(tramo.data(), static_cast<std::streamsize>(tramo.size()));
}

EscritorJson::EscritorJson(std::string& salida, bool bonito, int nivel)
    : s_(salida), bonito_(bonito), nivel_(nivel) {}

void EscritorJson::salto() {
    if (!bonito_) return;
    s_.push_back('\n');
    s_.append(static_cast<std::size_t>(nivel_) * 2, ' ');
}

bool EscritorJson::tiene_miembros() const { return !con_miembros_.empty() && con_miembros_.back(); }

void EscritorJson::abrir_objeto() {
    s_.push_back('{');
    con_miembros_.push_back(false);
    ++nivel_;
}

void EscritorJson::cerrar_objeto() {
    --nivel_;
    bool hubo = con_miembros_.back();
    con_miembros_.pop_back();
    if (hubo) salto();
    s_.push_back('}');
}

void EscritorJson::abrir_arreglo() {
    s_.push_back('[');
    con_miembros_.push_back(false);
    ++nivel_;
}

void EscritorJson::cerrar_arreglo() {
    --nivel_;
    bool hubo = con_miembros_.back();
    con_miembros_.pop_back();
    if (hubo) salto();
    s_.push_back(']');
}

void EscritorJson::acotar(std::size_t maximo, Cota* cota) {
    maximo_ = maximo;
    cota_ = cota;
    cargado_ = 0;
    vigilar();
}

void EscritorJson::vigilar() {
    if (s_.size() > maximo_) throw TextoExcedido(maximo_);
    if (cota_ == nullptr) return;
    cota_->paso();
    if (s_.capacity() > cargado_) {
        cota_->cargar(s_.capacity() - cargado_);
        cargado_ = s_.capacity();
    }
}

void EscritorJson::elemento() {
    vigilar();
    if (con_miembros_.back()) s_.push_back(',');
    con_miembros_.back() = true;
    salto();
}

void EscritorJson::clave(std::string_view k) {
    elemento();
    escribir_cadena_json(s_, k);
    s_ += bonito_ ? ": " : ":";
}

void EscritorJson::cadena(std::string_view v) { escribir_cadena_json(s_, v); }

void EscritorJson::booleano(bool b) { s_ += b ? "true" : "false"; }

void EscritorJson::entero(std::uint64_t n) {
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, n);
    s_.append(b, r.ptr);
}

}  // namespace tolvani
