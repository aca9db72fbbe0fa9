/*
 * Paints one function's diagram through an abstract Pintor, in screen pixels: a Mapa turns diagram
 * units into screen points by origin plus zoom, and each pass culls against the canvas area grown
 * by MARGEN_AREA. pintar_diagrama first lays out the run overlays, then draws strokes, boxes,
 * overlay marks and insertion handles in that order, so each pass sits over the ones before it.
 * indexar groups each list into runs of IndiceDiagrama::TRAMO items with one bounding box per run,
 * and por_tramos uses those boxes to skip whole runs that are off screen. The colour helpers turn
 * theme roles and hex values into ColorP.
 */
#include "lienzo/pintor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "diagrama/colores.hpp"
#include "estilo/tema.hpp"
#include "lienzo/disposicion.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// A pill's text with its no-value dashes ("—") drawn as bars a whole pixel
// high: at the pills' size the font's dash is thinner than a pixel, and light
// on the light theme's dark pill it all but vanished.
void texto_con_rayas(Pintor& p, float tam, Punto pos, ColorP col, std::string_view t) {
    // Each dash is measured and replaced by a bar. For "3—5" the code draws "3", advances by its
    // width, fills a bar over 8%–92% of the dash's width, advances by the dash's width, then draws
    // "5".
    constexpr std::string_view RAYA = "—";
    float x = pos.x;
    while (!t.empty()) {
        const std::size_t i = t.find(RAYA);
        const std::string_view tramo = t.substr(0, i);
        if (!tramo.empty()) {
            p.texto(FamiliaLienzo::Proporcional, tam, Punto{x, pos.y}, col, tramo);
            x += p.medir(FamiliaLienzo::Proporcional, tam, tramo).x;
        }
        if (i == std::string_view::npos) break;
        const float ancho = p.medir(FamiliaLienzo::Proporcional, tam, RAYA).x;
        // The bar is about 9% of the font size, rounded, and never thinner than one pixel: size 11
        // gives 1, size 20 gives 2. It is centred 55% of the size below the top, and rounding y
        // keeps it on whole pixels.
        const float alto = std::max(1.0f, std::round(tam * 0.09f));
        const float y = std::round(pos.y + tam * 0.55f - alto / 2);
        p.rect_relleno(RectP{std::round(x + ancho * 0.08f), y, std::round(x + ancho * 0.92f), y + alto}, col, 0.0f);
        x += ancho;
        // Skips past the dash just drawn. The loop ends when the text runs out or, through the
        // break above, when no dash is left.
        t.remove_prefix(i + RAYA.size());
    }
}

// Clamps before rounding, so 300 gives 255 and -3 gives 0. lround rounds halves away from zero:
// 127.5 gives 128.
std::uint8_t canal(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// An opaque colour role of the interface (straight alpha, as ImGui keeps it).
ColorP de_rol(ImU32 c) {
    // The role's own alpha is dropped: the result is always opaque.
    return {static_cast<std::uint8_t>((c >> IM_COL32_R_SHIFT) & 0xff),
            static_cast<std::uint8_t>((c >> IM_COL32_G_SHIFT) & 0xff),
            static_cast<std::uint8_t>((c >> IM_COL32_B_SHIFT) & 0xff), 255};
}

ColorP de_color(Color c) { return {c.r, c.g, c.b, 255}; }

constexpr ColorP BLANCO_P = hex(0xffffff);

// screen = origen + diagram * z. With origen (100, 50) and z 2, the point (10, 5) maps to (120,
// 60).
struct Mapa {
    Punto origen;
    float z;
    Punto operator()(float x, float y) const { return {origen.x + x * z, origen.y + y * z}; }
    Punto operator()(Punto p) const { return (*this)(p.x, p.y); }
};

// Closed rectangles: a shape touching the visible area's edge is drawn.
bool se_tocan(RectP a, RectP b) { return a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0; }
bool contiene(RectP r, Punto p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

// Everything one call needs, worked out once.
struct Pintura {
    Pintor& p;
    const ContextoPintura& ctx;
    ColoresDiagrama col;
    Mapa mapa;
    RectP visible;
    float z;
    // Stroke widths are multiplied by s, so lines neither vanish when zoomed far out nor swell
    // when zoomed far in.
    float s;  // clamp(z, 0.6, 1.4)
    const DisposicionSuperpuesta* disp = nullptr;
};

// Whether run `k` of a list may hold something to draw: its box, mapped and
// grown by `margen`, meets the visible area. Always true without an index.
bool tramo_visible(const Pintura& q, const std::vector<RectP>* tramos, std::size_t k, float margen) {
    // With no index, or a run past the index's end, the run counts as visible, so nothing is
    // skipped.
    if (tramos == nullptr || k >= tramos->size()) return true;
    const RectP& r = (*tramos)[k];
    const Punto a = q.mapa(r.x0, r.y0), b = q.mapa(r.x1, r.y1);
    return se_tocan(crecer(RectP{a.x, a.y, b.x, b.y}, margen), q.visible);
}

// The member pointer picks which of the index's run lists (strokes, boxes or handles) to use.
const std::vector<RectP>* tramos_de(const Pintura& q, std::vector<RectP> IndiceDiagrama::*lista) {
    return q.ctx.indice != nullptr ? &(q.ctx.indice->*lista) : nullptr;
}

// Calls f(i) for every item of a list of `n` items whose run may be visible.
template <typename F>
void por_tramos(const Pintura& q, std::size_t n, const std::vector<RectP>* tramos, float margen, F&& f) {
    constexpr std::size_t T = IndiceDiagrama::TRAMO;
    // Run k covers items k*T up to (k+1)*T, capped at n, so the last run may be shorter. An
    // off-screen run skips all of its items without looking at them.
    for (std::size_t k = 0; k * T < n; ++k) {
        if (!tramo_visible(q, tramos, k, margen)) continue;
        for (std::size_t i = k * T; i < std::min(n, (k + 1) * T); ++i) f(i);
    }
}

void pasada_trazos(Pintura& q, const DiagramaFuncion& d) {
    const float z = q.z;
    const ColoresDiagrama& c = q.col;
    // Maps a block to the branch the run took. It exists only when an overlay is present, and
    // labels use it to pick their emphasis.
    const auto* ramas = q.ctx.superposicion != nullptr ? q.ctx.superposicion->ramas : nullptr;
    // Reused across lines, so the point buffer is not reallocated for each one.
    std::vector<Punto> puntos;
    // A run's box holds its lines, tips, dots and label anchors; the labels'
    // text reaches at most the label margin beyond them.
    por_tramos(q, d.trazos.size(), tramos_de(q, &IndiceDiagrama::trazos), MARGEN_VALOR, [&](std::size_t i) {
        const Trazo& t = d.trazos[i];
        if (const auto* l = std::get_if<trazo::Linea>(&t)) {
            if (l->puntos.empty()) return;
            puntos.clear();
            // The box starts inverted, so the first point sets it.
            RectP caja{INFINITY, INFINITY, -INFINITY, -INFINITY};
            for (const Punto& pt : l->puntos) {
                const Punto m = q.mapa(pt);
                puntos.push_back(m);
                caja = {std::min(caja.x0, m.x), std::min(caja.y0, m.y), std::max(caja.x1, m.x),
                        std::max(caja.y1, m.y)};
            }
            // A line is culled by its screen box grown by MARGEN_TRAZO. Its width is 1.4z clamped
            // to 1–2.2: z 0.5 gives 1.0, z 1 gives 1.4, z 2 gives 2.2.
            if (!se_tocan(crecer(caja, MARGEN_TRAZO), q.visible)) return;
            q.p.polilinea(puntos, c.linea, std::clamp(1.4f * z, 1.0f, 2.2f));
        } else if (const auto* a = std::get_if<trazo::FlechaAbajo>(&t)) {
            const Punto pt = q.mapa(a->p);
            if (!contiene(q.visible, pt)) return;
            // The triangle's tip is at pt, with a base 10z wide lying 8z above it. An arrow is
            // culled by its tip alone.
            const std::array<Punto, 3> tri{Punto{pt.x - 5 * z, pt.y - 8 * z}, Punto{pt.x + 5 * z, pt.y - 8 * z}, pt};
            q.p.poligono(tri, c.flecha, std::nullopt, 0.0f);
        } else if (const auto* a = std::get_if<trazo::FlechaDerecha>(&t)) {
            const Punto pt = q.mapa(a->p);
            if (!contiene(q.visible, pt)) return;
            const std::array<Punto, 3> tri{Punto{pt.x - 8 * z, pt.y - 5 * z}, Punto{pt.x - 8 * z, pt.y + 5 * z}, pt};
            q.p.poligono(tri, c.flecha, std::nullopt, 0.0f);
        } else if (const auto* u = std::get_if<trazo::Union>(&t)) {
            // Junction dots are never culled: they are few and tiny.
            q.p.circulo(q.mapa(u->p), 3.5f * z, c.flecha, std::nullopt, 0.0f);
        } else if (const auto* e = std::get_if<trazo::Etiqueta>(&t)) {
            // Labels hide at or below ZOOM_MIN_LABELS. The test is written as a negation, so a NaN
            // zoom hides them too.
            if (!(z > ZOOM_MIN_ETIQUETAS)) return;
            const Punto pos = q.mapa(e->x, e->y);
            // Cheap test first; the text's own rectangle decides below.
            if (!contiene(crecer(q.visible, MARGEN_VALOR), pos)) return;
            // When the run recorded a branch for this label's block, the label whose verdadero
            // matches is Tomada and the other is Atenuada. Without a record, the label stays
            // Simple.
            enum { Simple, Tomada, Atenuada } modo = Simple;
            if (ramas != nullptr) {
                if (auto it = ramas->find(e->bloque); it != ramas->end())
                    modo = it->second == e->verdadero ? Tomada : Atenuada;
            }
            const FamiliaLienzo fam = modo == Tomada ? FamiliaLienzo::Negrita : FamiliaLienzo::Proporcional;
            // A taken label is bold at 11z with no minimum; the others are never smaller than 4
            // px.
            const float tam = modo == Tomada ? 11 * z : std::max(11 * z, 4.0f);
            const Punto m = q.p.medir(fam, tam, e->texto);
            // Anchors 0, 1 and 2 put pos at the start, centre or end of the text. A text 30 wide
            // with ancla_h 1 starts 15 left of pos.
            const float dx = e->ancla_h == 1 ? m.x / 2 : e->ancla_h == 2 ? m.x : 0.0f;
            const float dy = e->ancla_v == 1 ? m.y / 2 : e->ancla_v == 2 ? m.y : 0.0f;
            const RectP r{pos.x - dx, pos.y - dy, pos.x - dx + m.x, pos.y - dy + m.y};
            if (!se_tocan(r, q.visible)) return;
            if (modo == Tomada) {
                // The taken label's pill reaches 5z beyond the text on each side and 2z above and
                // below it.
                q.p.rect_relleno(crecer(r, 5 * z, 2 * z), c.tinte_verde, radio_entero(4 * z));
                q.p.texto(fam, tam, {r.x0, r.y0}, c.etiqueta_tomada, e->texto);
            } else {
                q.p.texto(fam, tam, {r.x0, r.y0}, modo == Atenuada ? con_opacidad(c.tenue, 0.4f) : c.tenue, e->texto);
            }
        }
    });
}

struct Estilo {
    ColorP relleno, borde;
    float base = 1.5f;
    bool discontinuo = false;
};

// The current block's fill and border follow the run state (waiting amber, failed red, otherwise
// green), with a thicker 2.2 base. A current block wins over an error mark. An error only reddens
// the border and dashes it, and annotations are dashed in every case.
Estilo estilo_caja(const Pintura& q, const Caja& k, bool actual, bool sobre, bool con_error) {
    const ColoresDiagrama& c = q.col;
    Estilo e;
    e.relleno = relleno_caja(k, sobre, q.ctx.tema);
    e.borde = de_color(color_bloque(k.grupo, q.ctx.tema));
    const bool nota = k.forma == FormaCaja::Anotacion;
    if (actual) {
        switch (q.ctx.estado_actual) {
            case ESTADO_ESPERA: e.relleno = c.tinte_ambar; e.borde = c.ambar; break;
            case ESTADO_FALLO: e.relleno = c.tinte_rojo; e.borde = c.rojo; break;
            default: e.relleno = c.tinte_verde; e.borde = c.verde; break;
        }
        e.base = 2.2f;
        e.discontinuo = nota;
    } else if (con_error) {
        e.borde = c.rojo;
        e.discontinuo = true;
    } else {
        e.discontinuo = nota;
    }
    return e;
}

ColorP color_estado(const ColoresDiagrama& c, std::uint8_t estado) {
    return estado == ESTADO_ESPERA ? c.ambar : estado == ESTADO_FALLO ? c.rojo : c.verde;
}

void pintar_caja(Pintura& q, const Caja& k) {
    const float z = q.z;
    const ColoresDiagrama& c = q.col;
    const Punto a = q.mapa(k.x0, k.y0);
    const Punto b = q.mapa(k.x1, k.y1);
    const float L = a.x, T = a.y, R = b.x, B = b.y;
    const RectP rect{L, T, R, B};
    // Boxes are culled by their screen rectangle grown by MARGEN_CAJA.
    if (!se_tocan(crecer(rect, MARGEN_CAJA), q.visible)) return;
    const float h = B - T;
    const float cx = (L + R) / 2, cy = (T + B) / 2;

    // A block is current only when the run state is not SIN_BLOQUE_ACTUAL and the ids match.
    const bool actual = q.ctx.estado_actual != SIN_BLOQUE_ACTUAL && q.ctx.bloque_actual == k.id;
    const bool sobre = q.ctx.bajo_puntero && *q.ctx.bajo_puntero == k.id;
    const bool con_error = q.ctx.errores != nullptr && q.ctx.errores->count(k.id) > 0;
    const Estilo e = estilo_caja(q, k, actual, sobre, con_error);
    // At z 2, s clamps to 1.4, so a base of 1.5 gives a stroke of 2.1.
    const float grosor = e.base * q.s;

    // Shape: filled, then its solid outline or its dashes.
    std::array<Punto, 6> pts{};
    std::size_t n = 0;
    switch (k.forma) {
        case FormaCaja::Datos: {
            // The slant is 14/42 of the height, so a box 42 high is offset 14 at the top left and
            // at the bottom right.
            const float d = 14 * h / 42;
            pts = {Punto{L + d, T}, Punto{R, T}, Punto{R - d, B}, Punto{L, B}};
            n = 4;
            break;
        }
        case FormaCaja::Decision:
            pts = {Punto{cx, T}, Punto{R, cy}, Punto{cx, B}, Punto{L, cy}};
            n = 4;
            break;
        case FormaCaja::Preparacion: {
            // The hexagon's side points sit 18/46 of the height in from each end.
            const float d = 18 * h / 46;
            pts = {Punto{L + d, T}, Punto{R - d, T}, Punto{R, cy}, Punto{R - d, B}, Punto{L + d, B}, Punto{L, cy}};
            n = 6;
            break;
        }
        default: break;
    }
    if (n > 0) {
        const std::span<const Punto> poli(pts.data(), n);
        // A dashed shape is filled with no outline, then traced with dashes 5z long and gaps 3z
        // long.
        q.p.poligono(poli, e.relleno, e.discontinuo ? std::nullopt : std::optional<ColorP>(e.borde), grosor);
        if (e.discontinuo) q.p.discontinua(poli, true, e.borde, grosor, 5 * z, 3 * z);
    } else {
        // A Terminal's radius of half its height gives it round pill ends. radio_entero truncates
        // the radius and caps it.
        const float radio = radio_entero(k.forma == FormaCaja::Terminal ? h / 2 : 8 * z);
        q.p.rect_relleno(rect, e.relleno, radio);
        if (e.discontinuo) {
            const std::array<Punto, 4> esq{Punto{L, T}, Punto{R, T}, Punto{R, B}, Punto{L, B}};
            q.p.discontinua(esq, true, e.borde, grosor, 5 * z, 3 * z);
        } else {
            q.p.rect_borde(rect, e.borde, radio, grosor);
        }
    }

    // Inner lines of declare and call.
    const ColorP interior = con_opacidad(e.borde, 0.5f);
    if (k.forma == FormaCaja::Declaracion) {
        // The 1 px insets keep the inner lines inside the outline.
        q.p.linea({L + 9 * z, T + 1}, {L + 9 * z, B - 1}, interior, 1.1f * q.s);
        q.p.linea({L + 1, T + 9 * z}, {R - 1, T + 9 * z}, interior, 1.1f * q.s);
    } else if (k.forma == FormaCaja::Subproceso) {
        q.p.linea({L + 10 * z, T}, {L + 10 * z, B}, interior, 1.1f * q.s);
        q.p.linea({R - 10 * z, T}, {R - 10 * z, B}, interior, 1.1f * q.s);
    }

    // The legend is centred in the box, 0.5 px lower. A terminal that is not current gets white
    // text over its dark fill, and empty boxes and annotations get the dim colour.
    if (z > ZOOM_MIN_LEYENDAS) {
        const float tam = std::max(14 * z, 4.0f);
        ColorP color = c.texto;
        if (k.grupo == GRUPO_TERMINAL && !actual) color = BLANCO_P;
        else if (k.vacio || k.forma == FormaCaja::Anotacion) color = c.tenue;
        const Punto m = q.p.medir(FamiliaLienzo::Proporcional, tam, k.texto);
        q.p.texto(FamiliaLienzo::Proporcional, tam, {cx - m.x / 2, cy + 0.5f - m.y / 2}, color, k.texto);
    }

    // The selection outline's width and dashes are fixed in pixels and do not follow the zoom.
    if (q.ctx.seleccionado && *q.ctx.seleccionado == k.id) {
        // A decision's follows its diamond, clear of the branch labels at its tips.
        const std::array<Punto, 4> sel =
            k.forma == FormaCaja::Decision
                ? std::array<Punto, 4>{Punto{cx, T - 7 * z}, Punto{R + 10 * z, cy}, Punto{cx, B + 7 * z},
                                       Punto{L - 10 * z, cy}}
                : std::array<Punto, 4>{Punto{L - 6 * z, T - 6 * z}, Punto{R + 6 * z, T - 6 * z},
                                       Punto{R + 6 * z, B + 6 * z}, Punto{L - 6 * z, B + 6 * z}};
        q.p.discontinua(sel, true, c.texto, 1.2f, 4.0f, 3.0f);
    }

    const bool detalles = z > ZOOM_MIN_DETALLES;
    if (detalles && k.requerido) {
        // The badge is 32z by 15z. Its right edge is 4z inside the box's right edge, and it starts
        // 8z above the box's top.
        const RectP insignia{R - 36 * z, T - 8 * z, R - 36 * z + 32 * z, T - 8 * z + 15 * z};
        q.p.rect_relleno(insignia, c.texto, radio_entero(3 * z));
        const Punto m = q.p.medir(FamiliaLienzo::Negrita, 9 * z, "REQ");
        q.p.texto(FamiliaLienzo::Negrita, 9 * z,
                  {(insignia.x0 + insignia.x1) / 2 - m.x / 2, (insignia.y0 + insignia.y1) / 2 - m.y / 2}, c.inverso,
                  "REQ");
    }

    // The dot sits 14z left of the box, on its middle line.
    if (k.punto) {
        const Punto centro{L - 14 * z, cy};
        q.p.circulo(centro, 6 * z, c.rojo, c.inverso, 1.5f);
        // Its condition's chip is placed with the run's marks, off the lines.
        if (detalles && !k.condicion.empty()) {
            const Punto m = q.p.medir(FamiliaLienzo::Negrita, 8.5f * z, "?");
            q.p.texto(FamiliaLienzo::Negrita, 8.5f * z, {centro.x - m.x / 2, centro.y - m.y / 2}, BLANCO_P, "?");
        }
    }
}

// The run's marks, where the overlay layout put them.
void pasada_superposicion(Pintura& q) {
    const float z = q.z;
    const ColoresDiagrama& c = q.col;
    // q.disp must be set: pintar_diagrama always points it at the layout it built.
    for (const Superpuesto& s : q.disp->elementos) {
        const RectP& r = s.rect;
        switch (s.tipo) {
            case TipoSuperpuesto::Etiqueta: break;  // drawn with the connectors
            case TipoSuperpuesto::Marca: {
                const std::array<Punto, 3> tri{Punto{r.x0, r.y0}, Punto{r.x1, (r.y0 + r.y1) / 2}, Punto{r.x0, r.y1}};
                q.p.poligono(tri, color_estado(c, q.ctx.estado_actual), std::nullopt, 0.0f);
                break;
            }
            case TipoSuperpuesto::Actual:
                q.p.rect_relleno(r, c.tinte_verde, radio_entero(6 * z));
                q.p.rect_borde(r, c.verde, radio_entero(6 * z), 1.2f);
                q.p.texto(FamiliaLienzo::Proporcional, s.tamano, s.texto_en, c.texto, s.texto);
                break;
            case TipoSuperpuesto::Conteo:
                q.p.texto(FamiliaLienzo::Proporcional, s.tamano, s.texto_en, c.tenue, s.texto);
                break;
            case TipoSuperpuesto::Condicion:
                q.p.rect_relleno(r, c.tinte_rojo, radio_entero(4 * z));
                q.p.rect_borde(r, c.rojo, radio_entero(4 * z), 1.0f);
                q.p.texto(FamiliaLienzo::Proporcional, s.tamano, s.texto_en, c.rojo, s.texto);
                break;
            case TipoSuperpuesto::Valor: {
                // Opacity is 0.25 + 0.75 * frescura, clamped first: frescura 0 gives 0.25 and 1
                // gives 1.0.
                const float frescura = std::clamp(s.frescura, 0.0f, 1.0f);
                q.p.rect_relleno(r, con_opacidad(c.texto, 0.25f + 0.75f * frescura), radio_entero(5 * z));
                texto_con_rayas(q.p, s.tamano, s.texto_en, c.inverso, s.texto);
                break;
            }
        }
    }
}

// A handle is the active one only when all four of its location fields match.
bool es_activa(const Hueco& h, const Ubicacion* u) {
    return u != nullptr && u->funcion == h.funcion && u->padre == h.padre && u->rama == h.rama &&
           u->indice == h.indice;
}

void pasada_asas(Pintura& q, const DiagramaFuncion& d) {
    // Handles are drawn only while the pointer is on the canvas or something is being dragged.
    if (!q.ctx.puntero_en_lienzo && !q.ctx.arrastrando) return;
    const ColoresDiagrama& c = q.col;
    // Limits how much the zoom can grow or shrink the handles.
    const float k = std::clamp(q.z, 0.7f, 1.3f);
    por_tramos(q, d.huecos.size(), tramos_de(q, &IndiceDiagrama::huecos), 0.0f, [&](std::size_t i) {
        const Hueco& h = d.huecos[i];
        const Punto centro = q.mapa(h.x, h.y);
        if (!contiene(q.visible, centro)) return;
        const bool activa = es_activa(h, q.ctx.insercion_activa);
        // At z 2, k is 1.3, so an active handle during a drag has radius 15.6 and any other handle
        // 11.05.
        const float r = (activa && q.ctx.arrastrando ? 12.0f : 8.5f) * k;
        // Under a run's mark the handle would hide its text.
        if (!activa && q.disp->cubre(centro, r)) return;
        ColorP relleno = c.inverso, borde = c.borde_asa, cruz = c.texto;
        if (activa && q.ctx.arrastrando) {
            // The commas assign all three colours in one statement.
            relleno = c.verde, borde = c.verde, cruz = BLANCO_P;
        } else if (activa) {
            relleno = c.texto, borde = c.texto, cruz = c.inverso;
        } else if (q.ctx.arrastrando) {
            borde = c.verde, cruz = c.verde;
        }
        q.p.circulo(centro, r, relleno, borde, 1.0f);
        // The cross's arms reach 45% of the radius.
        const float brazo = 0.45f * r;
        q.p.linea({centro.x - brazo, centro.y}, {centro.x + brazo, centro.y}, cruz, 1.5f);
        q.p.linea({centro.x, centro.y - brazo}, {centro.x, centro.y + brazo}, cruz, 1.5f);
    });
}

}  // namespace

// Premultiplies: all four channels are scaled by a, and the colour's own alpha is ignored. (200,
// 100, 0) at 0.5 gives (100, 50, 0, 128).
ColorP con_opacidad(ColorP c, float a) {
    return {canal(c.r * a), canal(c.g * a), canal(c.b * a), canal(255.0f * a)};
}

float radio_entero(float r) {
    // Negative, zero and NaN radii give 0; others are truncated and capped at 255, so 7.9 gives 7.
    if (!(r > 0.0f)) return 0.0f;  // NaN too
    return std::min(std::trunc(r), 255.0f);
}

ColoresDiagrama colores_diagrama(Tema t) {
    // The dark theme and the light theme each use their own fixed hex values; the other values
    // come from the interface's colour roles.
    const bool o = t == Tema::Oscuro;
    ColoresDiagrama c;
    c.linea = o ? hex(0x5b6760) : hex(0x8d9792);
    c.flecha = o ? hex(0x8f9a94) : hex(0x6b7570);
    c.texto = de_rol(color_texto(t));
    c.tenue = de_rol(color_texto_tenue(t));
    c.inverso = de_rol(color_superficie(t));
    c.rojo = de_rol(color_error(t));
    c.verde = de_rol(ACENTO);
    c.ambar = o ? hex(0xf59e0b) : hex(0xa16207);
    c.tinte_verde = de_rol(color_seleccion(t));
    c.tinte_ambar = o ? hex(0x3a2a08) : hex(0xfef3c7);
    c.tinte_rojo = o ? hex(0x3b1313) : hex(0xfee2e2);
    c.borde_asa = de_rol(color_borde(t));
    c.etiqueta_tomada = o ? hex(0x86efac) : hex(0x0b5d29);
    return c;
}

ColorP relleno_caja(const Caja& c, bool sobre, Tema t) {
    // Annotations take the surface colour and the terminal group takes fixed dark fills. Other
    // groups take their tint at 6%, or at 13% under the pointer.
    if (c.forma == FormaCaja::Anotacion) return de_rol(color_superficie(t));
    if (c.grupo == GRUPO_TERMINAL) {
        return t == Tema::Oscuro ? (sobre ? hex(0x333f38) : hex(0x26302a)) : (sobre ? hex(0x1c221e) : hex(0x000000));
    }
    return de_color(color_relleno(c.grupo, sobre ? 0.13f : 0.06f, t));
}

namespace {

// Every TRAMO-th item starts a new run box, and the items after it grow that box. Counting every
// item keeps run k on the same items that por_tramos visits.
struct Acumulador {
    std::vector<RectP>& tramos;
    std::size_t n = 0;
    void agregar(float x0, float y0, float x1, float y1) {
        if (n++ % IndiceDiagrama::TRAMO == 0) {
            tramos.push_back({x0, y0, x1, y1});
            return;
        }
        RectP& r = tramos.back();
        r = {std::min(r.x0, x0), std::min(r.y0, y0), std::max(r.x1, x1), std::max(r.y1, y1)};
    }
};

}  // namespace

IndiceDiagrama indexar(const DiagramaFuncion& d) {
    IndiceDiagrama ix;
    Acumulador t{ix.trazos}, c{ix.cajas}, h{ix.huecos};
    for (const Trazo& tr : d.trazos) {
        if (const auto* l = std::get_if<trazo::Linea>(&tr)) {
            if (l->puntos.empty()) {
                // An empty line is still counted, so the indices stay aligned. Its inverted box
                // leaves the run's bounds unchanged.
                t.agregar(INFINITY, INFINITY, -INFINITY, -INFINITY);  // draws nothing
                continue;
            }
            RectP r{INFINITY, INFINITY, -INFINITY, -INFINITY};
            for (const Punto& p : l->puntos)
                r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
            t.agregar(r.x0, r.y0, r.x1, r.y1);
        } else {
            // Every other stroke is a single point: the label's anchor, or the stroke's p.
            const Punto p = std::visit(
                [](const auto& v) -> Punto {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, trazo::Etiqueta>) return {v.x, v.y};
                    else if constexpr (std::is_same_v<V, trazo::Linea>) return {};
                    else return v.p;
                },
                tr);
            t.agregar(p.x, p.y, p.x, p.y);
        }
    }
    // Boxes are indexed by their extents; handles by their centres.
    for (const Caja& k : d.cajas) c.agregar(k.x0, k.y0, k.x1, k.y1);
    for (const Hueco& k : d.huecos) h.agregar(k.x, k.y, k.x, k.y);
    return ix;
}

void pintar_diagrama(Pintor& p, const DiagramaFuncion& d, const ContextoPintura& ctx) {
    const float z = ctx.zoom;
    // The overlays are laid out first, so the handle pass can tell which handles a mark covers.
    const DisposicionSuperpuesta disp = disponer_superposiciones(p, d, ctx);
    Pintura q{p, ctx, colores_diagrama(ctx.tema), Mapa{ctx.origen, z}, crecer(ctx.area, MARGEN_AREA), z,
              std::clamp(z, 0.6f, 1.4f), &disp};
    // The pass order sets the stacking: strokes, then boxes, then overlay marks, then handles on
    // top.
    pasada_trazos(q, d);
    por_tramos(q, d.cajas.size(), tramos_de(q, &IndiceDiagrama::cajas), MARGEN_CAJA,
               [&](std::size_t i) { pintar_caja(q, d.cajas[i]); });
    pasada_superposicion(q);
    pasada_asas(q, d);
}

}  // namespace tolvani
