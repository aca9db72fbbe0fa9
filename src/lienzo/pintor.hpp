// The diagram painter: draws the cached layout of the visible function in
// four passes (connectors, boxes, run overlays, insertion handles) through a
// small drawing interface, so the same drawing runs on ImGui's draw list in
// the window and on a recording in tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "diagrama/diagrama.hpp"
#include "diagrama/tema.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// A colour in premultiplied form: red, green and blue already multiplied by
// alpha. Opaque colours read the same either way.
struct ColorP {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const ColorP&) const = default;
};

// "#rrggbb", opaque.
constexpr ColorP hex(std::uint32_t v) {
    return {static_cast<std::uint8_t>((v >> 16) & 0xff), static_cast<std::uint8_t>((v >> 8) & 0xff),
            static_cast<std::uint8_t>(v & 0xff), 255};
}
// `c` at opacity `a` (0..1): each channel and alpha 255 × a, to the nearest
// whole number.
ColorP con_opacidad(ColorP c, float a);

// A corner radius in whole pixels: truncated toward zero, within 0..255
// (0 for a value that is not a number).
float radio_entero(float r);

// Screen rectangle, pixels.
struct RectP {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const RectP&) const = default;
};

// `r` grown on every side by `m`, or by `mx` across and `my` down.
inline RectP crecer(RectP r, float m) { return {r.x0 - m, r.y0 - m, r.x1 + m, r.y1 + m}; }
inline RectP crecer(RectP r, float mx, float my) { return {r.x0 - mx, r.y0 - my, r.x1 + mx, r.y1 + my}; }
// Two rectangles share some area (edges that only touch do not count).
inline bool se_solapan(RectP a, RectP b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

enum class FamiliaLienzo : std::uint8_t { Proporcional, Negrita };

// What the painter needs of a drawing surface. Every position is in screen
// pixels; `radio` of the rectangles is already a whole number of pixels.
class Pintor {
public:
    virtual ~Pintor() = default;
    virtual void rect_relleno(RectP r, ColorP c, float radio) = 0;
    virtual void rect_borde(RectP r, ColorP c, float radio, float grosor) = 0;
    // A closed polygon, filled; then outlined when `borde` is set.
    virtual void poligono(std::span<const Punto> p, ColorP relleno, std::optional<ColorP> borde,
                          float grosor) = 0;
    virtual void polilinea(std::span<const Punto> p, ColorP c, float grosor) = 0;
    virtual void linea(Punto a, Punto b, ColorP c, float grosor) = 0;
    // A filled circle; then outlined when `borde` is set.
    virtual void circulo(Punto centro, float radio, ColorP relleno, std::optional<ColorP> borde,
                         float grosor) = 0;
    // One line of text, its top-left corner at `pos`.
    virtual void texto(FamiliaLienzo f, float tamano, Punto pos, ColorP c, std::string_view t) = 0;
    // Width and height of one line of text.
    virtual Punto medir(FamiliaLienzo f, float tamano, std::string_view t) = 0;
    // A dashed path starting with a dash at its first point; a closed path
    // runs back to its first point. Dashes continue across corners.
    virtual void discontinua(std::span<const Punto> p, bool cerrada, ColorP c, float grosor, float guion,
                             float hueco) = 0;
};

// Run overlays (values beside the blocks, the annotated current expression
// and the branches taken), built by the run overlays each frame.
struct ValorSuperpuesto {
    std::string texto;
    float frescura = 1.0f;  // 0..1
};
struct SuperposicionDepuracion {
    std::optional<std::pair<IdBloque, std::string>> actual;
    std::unordered_map<IdBloque, ValorSuperpuesto> valores;
    // Last condition result of each decision block; the run's own map.
    const std::map<std::string, bool>* ramas = nullptr;
};

// The run state of the current block as the painter numbers it.
inline constexpr std::uint8_t ESTADO_PAUSA = 0;
inline constexpr std::uint8_t ESTADO_ESPERA = 1;
inline constexpr std::uint8_t ESTADO_FALLO = 2;
inline constexpr std::uint8_t SIN_BLOQUE_ACTUAL = 255;

// Bounding boxes (layout units) of runs of consecutive items of a layout's
// lists, so that the painter passes over whole runs that lie out of view and
// its work follows what is visible, not the function's length. Built once
// per layout; items keep their list order.
struct IndiceDiagrama {
    static constexpr std::size_t TRAMO = 32;
    std::vector<RectP> trazos, cajas, huecos;  // one per run of TRAMO items
};
IndiceDiagrama indexar(const DiagramaFuncion& d);

// The painter's input, filled by the canvas each frame. Maps are borrowed
// from their owners, never copied per frame.
struct ContextoPintura {
    std::optional<std::string_view> seleccionado;
    std::optional<std::string_view> bajo_puntero;
    Punto origen;  // screen position of the layout's (0, 0)
    RectP area;    // the canvas area (its clip rectangle)
    const std::map<std::string, std::uint32_t>* conteos = nullptr;
    const Ubicacion* insercion_activa = nullptr;
    const SuperposicionDepuracion* superposicion = nullptr;
    const std::unordered_map<IdBloque, std::string>* errores = nullptr;
    std::string_view bloque_actual;
    std::uint8_t estado_actual = SIN_BLOQUE_ACTUAL;
    float zoom = 1.0f;
    bool puntero_en_lienzo = false;
    bool arrastrando = false;
    // Of the diagram being painted, or absent (then every item is looked at).
    const IndiceDiagrama* indice = nullptr;
    Tema tema = Tema::Claro;  // the look it is painted in
    // Where the input box stands (screen): the marks keep clear of it.
    std::optional<RectP> reservado;
};

// Level-of-detail thresholds (strict: drawn only above them).
inline constexpr float ZOOM_MIN_ETIQUETAS = 0.45f;
inline constexpr float ZOOM_MIN_LEYENDAS = 0.28f;
inline constexpr float ZOOM_MIN_DETALLES = 0.4f;  // badge, counts, breakpoint text, overlays
// Culling margins, pixels.
inline constexpr float MARGEN_AREA = 40.0f;
inline constexpr float MARGEN_CAJA = 30.0f;
inline constexpr float MARGEN_TRAZO = 4.0f;
inline constexpr float MARGEN_VALOR = 200.0f;

void pintar_diagrama(Pintor& p, const DiagramaFuncion& d, const ContextoPintura& ctx);

// The colours of the diagram that are not block colours, in look `t`.
struct ColoresDiagrama {
    ColorP linea, flecha, texto, tenue, inverso, rojo, verde, ambar, tinte_verde, tinte_ambar, tinte_rojo,
        borde_asa, etiqueta_tomada;
};
ColoresDiagrama colores_diagrama(Tema t);

// Fill of a box at rest or hovered (no run state), in look `t`.
ColorP relleno_caja(const Caja& c, bool sobre, Tema t);

}  // namespace tolvani
