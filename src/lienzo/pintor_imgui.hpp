// The painter on ImGui's draw list, the canvas's one text width function and
// the pieces of drawing ImGui 1.86 lacks (dashes, straight alpha, polygon
// winding).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "diagrama/diagrama.hpp"
#include "lienzo/pintor.hpp"

namespace tolvani {

// The canvas text is drawn at any zoom from one bake of each family at this
// size; zooming never rebuilds the atlas.
inline constexpr float TAM_HORNEADO_LIENZO = 36.0f;
// Captions are laid out at this size (zoom 1).
inline constexpr float TAM_LEYENDA = 14.0f;

ImFont* fuente_lienzo(FamiliaLienzo f);

// Width of `t` on one line at size 14 in the canvas's proportional font: the
// layout sizes the boxes with it (the canvas and the SVG export alike).
// Without fonts, the windowless estimate.
float ancho_lienzo(std::string_view t);
MedidorTexto medidor_lienzo();
// How many times ancho_lienzo has run (layout cost, for tests and benchmarks).
std::uint64_t llamadas_ancho_lienzo();

// Premultiplied to ImGui's straight alpha: (14, 14, 14, 14) is white at alpha 14.
ImU32 a_imgui(ColorP c);

// Twice the signed area of a polygon on screen (y down): positive when its
// points run clockwise.
float area_doble(std::span<const Punto> p);

// Cuts a path into dashes of `guion` separated by gaps of `hueco`, measured
// along the path, the first dash starting at the first point; a closed path
// runs back to its first point. Each dash is a polyline (it may turn a
// corner). Nothing for a dash ≤ 0, a gap < 0 or either not a number.
std::vector<std::vector<Punto>> cortar_discontinua(std::span<const Punto> p, bool cerrada, float guion,
                                                   float hueco);

class PintorImGui final : public Pintor {
public:
    explicit PintorImGui(ImDrawList* dl) : dl_(dl) {}
    void rect_relleno(RectP r, ColorP c, float radio) override;
    void rect_borde(RectP r, ColorP c, float radio, float grosor) override;
    void poligono(std::span<const Punto> p, ColorP relleno, std::optional<ColorP> borde, float grosor) override;
    void polilinea(std::span<const Punto> p, ColorP c, float grosor) override;
    void linea(Punto a, Punto b, ColorP c, float grosor) override;
    void circulo(Punto centro, float radio, ColorP relleno, std::optional<ColorP> borde, float grosor) override;
    void texto(FamiliaLienzo f, float tamano, Punto pos, ColorP c, std::string_view t) override;
    Punto medir(FamiliaLienzo f, float tamano, std::string_view t) override;
    void discontinua(std::span<const Punto> p, bool cerrada, ColorP c, float grosor, float guion,
                     float hueco) override;

private:
    ImDrawList* dl_;
    std::vector<ImVec2> tmp_;
};

}  // namespace tolvani
