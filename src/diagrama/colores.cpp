/*
 * Derives what a block's box shows and how it is coloured. texto_bloque builds a one-line caption
 * from a block's fields through a visitor over its kind, and recortar_texto shortens it. The
 * colour functions map a group to a base colour, a theme-tinted fill and a hex string, with canal
 * turning each float channel into a byte.
 */
#include "diagrama/colores.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "texto/texto.hpp"

namespace tolvani {

namespace {

// Halves away from zero, then clamped to a byte.
std::uint8_t canal(float v) {
    // std::round takes halves away from zero, so 128.5 becomes 129; the negated test sends zero,
    // negatives and NaN to 0.
    float r = std::round(v);
    if (!(r > 0.0f)) return 0;  // NaN too
    if (r > 255.0f) return 255;
    return static_cast<std::uint8_t>(r);
}

}  // namespace

std::string texto_bloque(const Bloque& b, std::size_t tope) {
    // The caption's pieces joined, no further than `tope` allows.
    struct Visitante {
        std::size_t tope;
        // Every piece goes through agregar_hasta with the same tope, so a long caption stops
        // growing once the limit is reached.
        std::string poner(std::initializer_list<std::string_view> piezas) const {
            std::string r;
            for (const std::string_view p : piezas) agregar_hasta(r, p, tope);
            return r;
        }
        std::string operator()(const bloque::Declarar& d) const {
            if (recortar(d.names).empty()) return {};
            if (d.isArray) return poner({nombre_tipo_dato(d.varType), " ", d.names, "[", d.size, "]"});
            return poner({nombre_tipo_dato(d.varType), " ", d.names});
        }
        std::string operator()(const bloque::Asignar& a) const {
            // Only a fully empty assignment counts as empty; "x ← " is still shown when just the
            // expression is missing.
            if (a.target.empty() && a.expr.empty()) return {};
            return poner({a.target, " ← ", a.expr});
        }
        std::string operator()(const bloque::Entrada& e) const {
            return e.target.empty() ? std::string() : poner({"Leer ", e.target});
        }
        std::string operator()(const bloque::Salida& s) const {
            return s.expr.empty() ? std::string() : poner({"Escribir ", s.expr});
        }
        std::string operator()(const bloque::Si& s) const { return poner({s.cond}); }
        std::string operator()(const bloque::Mientras& m) const { return poner({m.cond}); }
        std::string operator()(const bloque::HacerMientras& h) const { return poner({h.cond}); }
        std::string operator()(const bloque::Para& p) const {
            if (p.variable.empty()) return {};
            // The step is compared trimmed but printed as typed; a step of "1" or a blank one
            // gives the short form "i ← a → b".
            const std::string paso = recortar(p.step);
            if (!paso.empty() && paso != "1") return poner({p.variable, " ← ", p.from, " → ", p.to, "  paso ", p.step});
            return poner({p.variable, " ← ", p.from, " → ", p.to});
        }
        std::string operator()(const bloque::Llamar& l) const {
            return l.name.empty() ? std::string() : poner({l.name, "(", l.args, ")"});
        }
        std::string operator()(const bloque::Comentario& c) const { return poner({c.text}); }
    };
    return std::visit(Visitante{tope}, b.tipo);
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
        // Group 5 is near-black on the dark theme and pure black otherwise; every other group
        // ignores the theme.
        case 5: return tema == Tema::Oscuro ? Color{0x26, 0x30, 0x2a, 255} : Color{0x00, 0x00, 0x00, 255};
        // Group 6 and any larger value share this grey.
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
    // Light theme: x = 0 gives white and x = 1 the full colour; group 1's red 2 at x = 0.5 is 255
    // - 253 * 0.5 = 128.5, then 129.
    auto tinte = [x](std::uint8_t v) { return canal(255.0f - (255.0f - static_cast<float>(v)) * x); };
    return {tinte(c.r), tinte(c.g), tinte(c.b), 255};
}

std::string color_hex(Color c) {
    static const char D[] = "0123456789abcdef";
    // Alpha is not written; {255, 0, 16} becomes "#ff0010".
    std::string r = "#";
    for (std::uint8_t v : {c.r, c.g, c.b}) {
        r += D[v >> 4];
        r += D[v & 15];
    }
    return r;
}

}  // namespace tolvani
