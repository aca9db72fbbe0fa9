#include "diagrama/colores.hpp"

#include <algorithm>
#include <cmath>

#include "texto/texto.hpp"

namespace tolvani {

namespace {

std::string con_paso(const bloque::Para& p) {
    std::string r = p.variable + " ← " + p.from + " → " + p.to;
    std::string paso = recortar(p.step);
    if (!paso.empty() && paso != "1") r += "  paso " + p.step;
    return r;
}

// Halves away from zero, then clamped to a byte.
std::uint8_t canal(float v) {
    float r = std::round(v);
    if (!(r > 0.0f)) return 0;  // NaN too
    if (r > 255.0f) return 255;
    return static_cast<std::uint8_t>(r);
}

}  // namespace

std::string texto_bloque(const Bloque& b) {
    struct Visitante {
        std::string operator()(const bloque::Declarar& d) const {
            if (recortar(d.names).empty()) return {};
            std::string r = std::string(nombre_tipo_dato(d.varType)) + " " + d.names;
            if (d.isArray) r += "[" + d.size + "]";
            return r;
        }
        std::string operator()(const bloque::Asignar& a) const {
            if (a.target.empty() && a.expr.empty()) return {};
            return a.target + " ← " + a.expr;
        }
        std::string operator()(const bloque::Entrada& e) const {
            return e.target.empty() ? std::string() : "Leer " + e.target;
        }
        std::string operator()(const bloque::Salida& s) const {
            return s.expr.empty() ? std::string() : "Escribir " + s.expr;
        }
        std::string operator()(const bloque::Si& s) const { return s.cond; }
        std::string operator()(const bloque::Mientras& m) const { return m.cond; }
        std::string operator()(const bloque::HacerMientras& h) const { return h.cond; }
        std::string operator()(const bloque::Para& p) const {
            return p.variable.empty() ? std::string() : con_paso(p);
        }
        std::string operator()(const bloque::Llamar& l) const {
            return l.name.empty() ? std::string() : l.name + "(" + l.args + ")";
        }
        std::string operator()(const bloque::Comentario& c) const { return c.text; }
    };
    return std::visit(Visitante{}, b.tipo);
}

std::string recortar_texto(std::string texto) { return acortar_caracteres(texto, MAX_TEXTO_CAJA); }

std::uint8_t grupo_color(IndiceTipo t) { return fila_tipo(t).grupo_color; }

Color color_bloque(std::uint8_t grupo, Tema tema) {
    switch (grupo) {
        case 0: return {0x16, 0xa3, 0x4a, 255};
        case 1: return {0x02, 0x84, 0xc7, 255};
        case 2: return {0xca, 0x8a, 0x04, 255};
        case 3: return {0xea, 0x58, 0x0c, 255};
        case 4: return {0xdb, 0x27, 0x77, 255};
        case 5: return tema == Tema::Oscuro ? Color{0x26, 0x30, 0x2a, 255} : Color{0x00, 0x00, 0x00, 255};
        default: return {0x5c, 0x66, 0x60, 255};
    }
}

Color color_relleno(std::uint8_t grupo, float x, Tema tema) {
    Color c = color_bloque(grupo, tema);
    if (tema == Tema::Oscuro) {
        // Toward the dark background; full colour from x = 1/2.4 on.
        const float k = std::min(2.4f * x, 1.0f);
        auto mezcla = [k](float base, std::uint8_t v) {
            return canal(base + (static_cast<float>(v) - base) * k);
        };
        return {mezcla(18.0f, c.r), mezcla(25.0f, c.g), mezcla(20.0f, c.b), 255};
    }
    auto tinte = [x](std::uint8_t v) { return canal(255.0f - (255.0f - static_cast<float>(v)) * x); };
    return {tinte(c.r), tinte(c.g), tinte(c.b), 255};
}

std::string color_hex(Color c) {
    static const char D[] = "0123456789abcdef";
    std::string r = "#";
    for (std::uint8_t v : {c.r, c.g, c.b}) {
        r += D[v >> 4];
        r += D[v & 15];
    }
    return r;
}

}  // namespace tolvani
