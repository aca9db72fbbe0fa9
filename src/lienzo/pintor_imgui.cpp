/*
 * Carries the painter's drawing calls onto an ImGui draw list and supplies what that list lacks.
 * Colours are turned from premultiplied to straight alpha by a_imgui, polygons are put into
 * clockwise order with area_doble, and dashed paths are cut by cortar_discontinua into short
 * polylines drawn one by one. Text uses the canvas fonts baked at one size and scaled per call.
 * ancho_lienzo is the width the layout sizes boxes with, and it counts its calls. Each path call
 * refills the shared tmp_ buffer before handing it to the draw list.
 */
#include "lienzo/pintor_imgui.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "estilo/fuentes.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

// Checked at compile time: the canvas fonts are only fetched at the bake size, so that size must
// be among the baked text sizes.
static_assert(std::find(TAMANOS_TEXTO.begin(), TAMANOS_TEXTO.end(), TAM_HORNEADO_LIENZO) != TAMANOS_TEXTO.end(),
              "the canvas bake must be one of the baked text sizes");

namespace {

// Bumped on every ancho_lienzo call and never reset here; read back by llamadas_ancho_lienzo.
std::uint64_t g_llamadas_ancho = 0;

// A long path cut into tiny dashes would never end; past this many, stop.
constexpr std::size_t MAX_GUIONES = 100000;

ImVec2 v(Punto p) { return {p.x, p.y}; }

// Falls back to ImGui's current font when the canvas font is absent, so drawing and measuring text
// still have a font.
ImFont* o_la_actual(ImFont* f) { return f != nullptr ? f : ImGui::GetFont(); }

}  // namespace

ImFont* fuente_lienzo(FamiliaLienzo f) {
    return fuente(f == FamiliaLienzo::Negrita ? Familia::Negrita : Familia::Proporcional, TAM_HORNEADO_LIENZO);
}

float ancho_lienzo(std::string_view t) {
    ++g_llamadas_ancho;
    ImFont* f = fuente_lienzo(FamiliaLienzo::Proporcional);
    // Without a loaded font the windowless estimate stands in, so a layout can still be sized;
    // otherwise the width is measured at caption size from the larger bake, with no wrapping.
    if (f == nullptr || !f->IsLoaded()) return ancho_texto_estimado(t);
    return f->CalcTextSizeA(TAM_LEYENDA, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x;
}

MedidorTexto medidor_lienzo() { return MedidorTexto(ancho_lienzo); }

std::uint64_t llamadas_ancho_lienzo() { return g_llamadas_ancho; }

ImU32 a_imgui(ColorP c) {
    // Zero alpha would divide by zero below; it becomes fully transparent black.
    if (c.a == 0) return IM_COL32(0, 0, 0, 0);
    // Each channel is divided back by alpha, rounded and capped at 255: with alpha 14, a channel
    // of 14 gives 14 × 255 / 14 = 255, and 7 gives 127.5, rounded to 128.
    auto recto = [a = c.a](std::uint8_t x) {
        return static_cast<ImU32>(std::min<long>(255, std::lround(static_cast<float>(x) * 255.0f / a)));
    };
    return IM_COL32(recto(c.r), recto(c.g), recto(c.b), c.a);
}

float area_doble(std::span<const Punto> p) {
    float s = 0.0f;
    // Shoelace sum over every edge, the last point joining the first: for (0,0), (1,0), (1,1),
    // (0,1), right then down on screen, the terms are 0, 1, 1, 0, giving 2.
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Punto& a = p[i];
        const Punto& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

std::vector<std::vector<Punto>> cortar_discontinua(std::span<const Punto> p, bool cerrada, float guion,
                                                   float hueco) {
    std::vector<std::vector<Punto>> guiones;
    // Fewer than two points, or a dash or gap length that fails the checks, gives no dashes at
    // all.
    if (!(guion > 0.0f) || !(hueco >= 0.0f) || !std::isfinite(guion) || !std::isfinite(hueco) || p.size() < 2)
        return guiones;
    bool en_guion = true;
    float resto = guion;  // left of the current dash or gap
    guiones.push_back({p[0]});
    // A closed path has one more segment, from the last point back to the first.
    const std::size_t tramos = cerrada ? p.size() : p.size() - 1;
    for (std::size_t i = 0; i < tramos; ++i) {
        const Punto a = p[i];
        const Punto b = p[(i + 1) % p.size()];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float largo = std::sqrt(dx * dx + dy * dy);
        // Any segment of non-finite length drops every dash, even those already cut.
        if (!std::isfinite(largo)) return {};
        float t = 0.0f;
        // Each step walks to whichever comes first, the end of the current dash or gap or the end
        // of the segment; a zero-length segment takes no step. Example, (0,0)–(10,0) with dash 4
        // and gap 2: dashes (0,0)–(4,0) and (6,0)–(10,0).
        while (largo - t > 0.0f) {
            const float paso = std::min(resto, largo - t);
            t += paso;
            resto -= paso;
            const float f = t / largo;
            const Punto q{a.x + dx * f, a.y + dy * f};
            if (en_guion) guiones.back().push_back(q);
            if (resto <= 0.0f) {
                en_guion = !en_guion;
                resto = en_guion ? guion : hueco;
                if (en_guion) {
                    // The cap is checked only as a new dash would begin, so every dash returned
                    // has its end point.
                    if (guiones.size() >= MAX_GUIONES) return guiones;
                    guiones.push_back({q});
                }
            }
        }
        // The dash goes on round the corner: the corner is one of its points.
        if (en_guion && !(guiones.back().back() == b)) guiones.back().push_back(b);
    }
    // A dash begun exactly at the path's end has no length.
    if (guiones.back().size() < 2) guiones.pop_back();
    return guiones;
}

void PintorImGui::rect_relleno(RectP r, ColorP c, float radio) {
    dl_->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, a_imgui(c), radio_entero(radio));
}

void PintorImGui::rect_borde(RectP r, ColorP c, float radio, float grosor) {
    dl_->AddRect({r.x0, r.y0}, {r.x1, r.y1}, a_imgui(c), radio_entero(radio), 0, grosor);
}

void PintorImGui::poligono(std::span<const Punto> p, ColorP relleno, std::optional<ColorP> borde, float grosor) {
    if (p.size() < 3) return;
    tmp_.clear();
    for (const Punto& q : p) tmp_.push_back(v(q));
    // ImGui anti-aliases a filled polygon's edge outward only for clockwise points.
    if (area_doble(p) < 0.0f) std::reverse(tmp_.begin(), tmp_.end());
    dl_->AddConvexPolyFilled(tmp_.data(), static_cast<int>(tmp_.size()), a_imgui(relleno));
    if (borde) dl_->AddPolyline(tmp_.data(), static_cast<int>(tmp_.size()), a_imgui(*borde), ImDrawFlags_Closed, grosor);
}

void PintorImGui::polilinea(std::span<const Punto> p, ColorP c, float grosor) {
    if (p.size() < 2) return;
    tmp_.clear();
    for (const Punto& q : p) tmp_.push_back(v(q));
    dl_->AddPolyline(tmp_.data(), static_cast<int>(tmp_.size()), a_imgui(c), ImDrawFlags_None, grosor);
}

void PintorImGui::linea(Punto a, Punto b, ColorP c, float grosor) { dl_->AddLine(v(a), v(b), a_imgui(c), grosor); }

void PintorImGui::circulo(Punto centro, float radio, ColorP relleno, std::optional<ColorP> borde, float grosor) {
    // Junction dots are handed over however far away they are; one wholly
    // outside the clip rectangle would only cost vertices.
    const ImVec2 a = dl_->GetClipRectMin(), b = dl_->GetClipRectMax();
    // The outline's width counts toward the reach, so a dot whose stroke alone reaches into the
    // clip rectangle is still drawn.
    const float r = radio + grosor;
    if (centro.x + r < a.x || centro.x - r > b.x || centro.y + r < a.y || centro.y - r > b.y) return;
    dl_->AddCircleFilled(v(centro), radio, a_imgui(relleno));
    if (borde) dl_->AddCircle(v(centro), radio, a_imgui(*borde), 0, grosor);
}

void PintorImGui::texto(FamiliaLienzo f, float tamano, Punto pos, ColorP c, std::string_view t) {
    dibujar_texto(dl_, o_la_actual(fuente_lienzo(f)), tamano, v(pos), a_imgui(c), t);
}

Punto PintorImGui::medir(FamiliaLienzo f, float tamano, std::string_view t) {
    const ImVec2 m = o_la_actual(fuente_lienzo(f))->CalcTextSizeA(tamano, FLT_MAX, 0.0f, t.data(), t.data() + t.size());
    return {m.x, m.y};
}

void PintorImGui::discontinua(std::span<const Punto> p, bool cerrada, ColorP c, float grosor, float guion,
                              float hueco) {
    const ImU32 col = a_imgui(c);
    // Each dash is its own open polyline; the colour is converted once for all of them.
    for (const auto& g : cortar_discontinua(p, cerrada, guion, hueco)) {
        tmp_.clear();
        for (const Punto& q : g) tmp_.push_back(v(q));
        dl_->AddPolyline(tmp_.data(), static_cast<int>(tmp_.size()), col, ImDrawFlags_None, grosor);
    }
}

}  // namespace tolvani
