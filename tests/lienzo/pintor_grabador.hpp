// A painter that records every call, for reading what the diagram painter
// drew as tables. Text is measured as 0.5 × size per Unicode scalar, size tall.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diagrama/colores.hpp"
#include "lienzo/pintor.hpp"
#include "texto/texto.hpp"

namespace tolvani::prueba {

// One tag per recording method; each override stamps its record with the matching tag so `de` and
// `texto_igual` can filter by kind.
enum class Op { RectRelleno, RectBorde, Poligono, Polilinea, Linea, Circulo, Texto, Discontinua };

// One record per painter call. Only the fields that call passes are set, and the rest keep these
// defaults, so a check on a field a call never passes reads zero, false or empty.
struct Llamada {
    Op op = Op::Texto;
    std::vector<Punto> puntos;  // polygon, polyline, dash path; the two ends of a line; a circle's centre
    RectP rect;
    ColorP color;                 // fill, or the stroke of strokes and text
    std::optional<ColorP> borde;  // outline of polygons and circles
    float radio = 0, grosor = 0, tamano = 0, guion = 0, hueco = 0;
    bool cerrada = false;
    FamiliaLienzo familia = FamiliaLienzo::Proporcional;
    std::string texto;
};

// Alpha is forced to 255 before formatting, so two colours that differ only in alpha give the same
// hex string.
inline std::string hexp(ColorP c) { return color_hex(Color{c.r, c.g, c.b, 255}); }

class PintorGrabador final : public Pintor {
public:
    // Calls in the order they were made. A later call can reallocate the vector, which invalidates
    // pointers and references taken earlier.
    std::vector<Llamada> llamadas;

    // Width is half the size per Unicode scalar, height is the size. For example, size 14 with
    // "añb" counts 3 scalars and gives 21 × 14, although "ñ" is two bytes.
    static Punto medida(float tamano, std::string_view t) {
        return {0.5f * tamano * static_cast<float>(contar_escalares(t)), tamano};
    }

    void rect_relleno(RectP r, ColorP c, float radio) override {
        Llamada& l = nueva(Op::RectRelleno);
        l.rect = r, l.color = c, l.radio = radio;
    }
    void rect_borde(RectP r, ColorP c, float radio, float grosor) override {
        Llamada& l = nueva(Op::RectBorde);
        l.rect = r, l.color = c, l.radio = radio, l.grosor = grosor;
    }
    void poligono(std::span<const Punto> p, ColorP relleno, std::optional<ColorP> borde, float grosor) override {
        Llamada& l = nueva(Op::Poligono);
        l.puntos.assign(p.begin(), p.end()), l.color = relleno, l.borde = borde, l.grosor = grosor;
    }
    void polilinea(std::span<const Punto> p, ColorP c, float grosor) override {
        Llamada& l = nueva(Op::Polilinea);
        l.puntos.assign(p.begin(), p.end()), l.color = c, l.grosor = grosor;
    }
    void linea(Punto a, Punto b, ColorP c, float grosor) override {
        Llamada& l = nueva(Op::Linea);
        l.puntos = {a, b}, l.color = c, l.grosor = grosor;
    }
    void circulo(Punto centro, float radio, ColorP relleno, std::optional<ColorP> borde, float grosor) override {
        Llamada& l = nueva(Op::Circulo);
        l.puntos = {centro}, l.color = relleno, l.borde = borde, l.radio = radio, l.grosor = grosor;
    }
    void texto(FamiliaLienzo f, float tamano, Punto pos, ColorP c, std::string_view t) override {
        const Punto m = medida(tamano, t);
        Llamada& l = nueva(Op::Texto);
        // The recorded box starts at `pos` and uses the same `medida` that `medir` returns, so a
        // layout measured through this painter matches what is recorded.
        l.puntos = {pos}, l.rect = {pos.x, pos.y, pos.x + m.x, pos.y + m.y}, l.color = c, l.tamano = tamano;
        l.familia = f, l.texto = std::string(t);
    }
    Punto medir(FamiliaLienzo, float tamano, std::string_view t) override { return medida(tamano, t); }
    void discontinua(std::span<const Punto> p, bool cerrada, ColorP c, float grosor, float guion,
                     float hueco) override {
        Llamada& l = nueva(Op::Discontinua);
        l.puntos.assign(p.begin(), p.end()), l.color = c, l.grosor = grosor, l.guion = guion, l.hueco = hueco;
        l.cerrada = cerrada;
    }

    // Pointers into `llamadas` in call order; an empty result means no call of that kind.
    std::vector<const Llamada*> de(Op op) const {
        std::vector<const Llamada*> r;
        for (const auto& l : llamadas)
            if (l.op == op) r.push_back(&l);
        return r;
    }
    // The returned reference is valid only until the next call appends another record.
    Llamada& nueva(Op op) {
        llamadas.emplace_back();
        llamadas.back().op = op;
        return llamadas.back();
    }
    // First text call whose string is byte-for-byte equal to `t`, or nullptr when none is.
    const Llamada* texto_igual(std::string_view t) const {
        for (const auto& l : llamadas)
            if (l.op == Op::Texto && l.texto == t) return &l;
        return nullptr;
    }
};

}  // namespace tolvani::prueba
