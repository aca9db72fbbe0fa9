#include "lienzo/disposicion.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>

#include "texto/texto.hpp"

namespace tolvani {

namespace {

// A value of this many characters or fewer is never shortened.
constexpr std::size_t MINIMO_VALOR = 6;
// A breakpoint's condition shows at most this many characters, then "…":
// at the smallest zoom that shows its pill they already span some 2 000 px
// left of the block, and the pill is measured every frame.
constexpr std::size_t LARGO_CONDICION = 1000;

bool es_poligono_vertical(FormaCaja f) { return f == FormaCaja::Decision || f == FormaCaja::Preparacion; }

struct Espacio {
    Pintor& medidor;
    const ContextoPintura& ctx;
    float z;
    RectP visible;
    // What marks must keep clear of: boxes, badges, breakpoint dots, and the
    // marks already placed (with their kind, for the result).
    std::vector<RectP> ocupado;
    // Connector segments: a mark on one hides where the line goes (and the
    // marker would read as an arrowhead).
    std::vector<RectP> trazos;
    DisposicionSuperpuesta salida;

    RectP en_pantalla(const Caja& k) const {
        return {ctx.origen.x + k.x0 * z, ctx.origen.y + k.y0 * z, ctx.origen.x + k.x1 * z, ctx.origen.y + k.y1 * z};
    }
    Punto en_pantalla(Punto p) const { return {ctx.origen.x + p.x * z, ctx.origen.y + p.y * z}; }
    bool libre(RectP r, bool con_trazos = false) const {
        const RectP h = crecer(r, HOLGURA_SUPERPUESTOS / 2, HOLGURA_SUPERPUESTOS / 2);
        for (const RectP& o : ocupado)
            if (se_solapan(h, o)) return false;
        if (con_trazos)
            for (const RectP& t : trazos)
                if (se_solapan(h, t)) return false;
        return true;
    }
    void poner(Superpuesto s) {
        ocupado.push_back(crecer(s.rect, HOLGURA_SUPERPUESTOS / 2, HOLGURA_SUPERPUESTOS / 2));
        salida.elementos.push_back(std::move(s));
    }
};

// Calls f(i) for the items of a list of `n` whose run of the diagram's
// index meets `cerca` on screen (every item without an index), so that the
// work follows what is near the view, not the function's length.
template <typename F>
void cerca_de(const Espacio& e, std::size_t n, std::vector<RectP> IndiceDiagrama::*lista, RectP cerca, F&& f) {
    constexpr std::size_t T = IndiceDiagrama::TRAMO;
    const std::vector<RectP>* tramos = e.ctx.indice != nullptr ? &(e.ctx.indice->*lista) : nullptr;
    for (std::size_t k = 0; k * T < n; ++k) {
        if (tramos != nullptr && k < tramos->size()) {
            const RectP& r = (*tramos)[k];
            const RectP s{e.ctx.origen.x + r.x0 * e.z, e.ctx.origen.y + r.y0 * e.z, e.ctx.origen.x + r.x1 * e.z,
                          e.ctx.origen.y + r.y1 * e.z};
            // Closed: a run of a single point still counts.
            if (!(s.x0 <= cerca.x1 && cerca.x0 <= s.x1 && s.y0 <= cerca.y1 && cerca.y0 <= s.y1)) continue;
        }
        for (std::size_t i = k * T; i < std::min(n, (k + 1) * T); ++i) f(i);
    }
}

// The boxes within `margen` of the visible area, in list order.
std::vector<const Caja*> cajas_cerca(const Espacio& e, const DiagramaFuncion& d, float margen) {
    std::vector<const Caja*> v;
    const RectP cerca = crecer(e.visible, margen, margen);
    cerca_de(e, d.cajas.size(), &IndiceDiagrama::cajas, cerca, [&](std::size_t i) {
        if (se_solapan(e.en_pantalla(d.cajas[i]), cerca)) v.push_back(&d.cajas[i]);
    });
    return v;
}

// A long value pill may reach this far beyond the area: the boxes it could
// meet there are obstacles too.
constexpr float MARGEN_OBSTACULOS = 4.0f * MARGEN_VALOR;

// The fixed parts: boxes and what the painter draws on them, branch labels,
// connectors.
void ocupar_fijos(Espacio& e, const DiagramaFuncion& d, const std::vector<const Caja*>& cajas) {
    const float z = e.z;
    const bool detalles = z > ZOOM_MIN_DETALLES;
    for (const Caja* k : cajas) {
        const RectP r = e.en_pantalla(*k);
        e.ocupado.push_back(r);
        if (detalles && k->requerido) e.ocupado.push_back({r.x1 - 36 * z, r.y0 - 8 * z, r.x1 - 4 * z, r.y0 + 7 * z});
        if (k->punto) {
            const float cy = (r.y0 + r.y1) / 2;
            e.ocupado.push_back({r.x0 - 20 * z, cy - 6 * z, r.x0 - 8 * z, cy + 6 * z});
        }
    }
    const RectP cerca = crecer(e.visible, MARGEN_OBSTACULOS, MARGEN_OBSTACULOS);
    // A label's anchor lies in its run's box; its text reaches at most the
    // value margin beyond.
    const RectP cerca_trazos = crecer(cerca, MARGEN_VALOR, MARGEN_VALOR);
    cerca_de(e, d.trazos.size(), &IndiceDiagrama::trazos, cerca_trazos, [&](std::size_t i) {
        const Trazo& t = d.trazos[i];
        if (const auto* l = std::get_if<trazo::Linea>(&t)) {
            for (std::size_t i = 1; i < l->puntos.size(); ++i) {
                const Punto a = e.en_pantalla(l->puntos[i - 1]), b = e.en_pantalla(l->puntos[i]);
                const RectP s{std::min(a.x, b.x) - 1, std::min(a.y, b.y) - 1, std::max(a.x, b.x) + 1,
                              std::max(a.y, b.y) + 1};
                if (se_solapan(s, cerca)) e.trazos.push_back(s);
            }
        } else if (const auto* et = std::get_if<trazo::Etiqueta>(&t)) {
            if (!(z > ZOOM_MIN_ETIQUETAS)) return;
            const RectP r = rect_etiqueta(e.medidor, *et, e.ctx);
            if (!se_solapan(r, cerca)) return;
            Superpuesto s;
            s.tipo = TipoSuperpuesto::Etiqueta;
            s.bloque = et->bloque;
            s.rect = r;
            s.texto = et->texto;
            e.poner(std::move(s));
        }
    });
}

// The first of `candidatos` (top-left corners of a `tam` rectangle) that is
// free; failing that, the nearest free place above, below, right or left of
// one of them, a few steps away; else none.
template <std::size_t N>
std::optional<RectP> primer_libre(const Espacio& e, const std::array<Punto, N>& candidatos, Punto tam,
                                  bool con_trazos = false) {
    const auto en = [&](Punto c) { return RectP{c.x, c.y, c.x + tam.x, c.y + tam.y}; };
    for (const Punto& c : candidatos)
        if (e.libre(en(c), con_trazos)) return en(c);
    const float paso = std::max(tam.y / 2.0f, 2.0f);
    for (int k = 1; k <= 6; ++k) {
        for (const Punto& c : candidatos) {
            for (const Punto d : {Punto{0, -k * paso}, Punto{0, k * paso}, Punto{k * paso, 0}, Punto{-k * paso, 0}}) {
                const RectP r = en({c.x + d.x, c.y + d.y});
                if (e.libre(r, con_trazos)) return r;
            }
        }
    }
    return std::nullopt;
}

// A pill `tam` large with its text `relleno` inside, at the first free
// place among `candidatos`, else at the first of them all the same.
template <std::size_t N>
void poner_pildora(Espacio& e, TipoSuperpuesto tipo, const Caja& k, const std::array<Punto, N>& candidatos, Punto tam,
                   Punto relleno, std::string texto, float tamano) {
    const std::optional<RectP> libre = primer_libre(e, candidatos, tam, true);
    const Punto c = candidatos[0];
    const RectP rect = libre ? *libre : RectP{c.x, c.y, c.x + tam.x, c.y + tam.y};
    Superpuesto s;
    s.tipo = tipo;
    s.bloque = k.id;
    s.rect = rect;
    s.texto_en = {rect.x0 + relleno.x, rect.y0 + relleno.y};
    s.texto = std::move(texto);
    s.tamano = tamano;
    e.poner(std::move(s));
}

// A breakpoint's condition: left of its dot, else above or below the
// block's left end, else right of the block, above or below its right end;
// where nothing is free, left of the dot all the same (the block's own fact).
void poner_condicion(Espacio& e, const Caja& k) {
    const float z = e.z;
    const RectP r = e.en_pantalla(k);
    const float cy = (r.y0 + r.y1) / 2;
    const std::string t = rellenar("pausa si {}", {acortar_caracteres(k.condicion, LARGO_CONDICION)});
    const float tam = 11 * z;
    const Punto m = e.medidor.medir(FamiliaLienzo::Proporcional, tam, t);
    const float px = 5 * z, py = 2 * z;
    const Punto tam_chip{m.x + 2 * px, m.y + 2 * py};
    const std::array<Punto, 6> candidatos{Punto{r.x0 - 38 * z - m.x - px, cy - m.y / 2 - py},
                                          Punto{r.x0 - 8 * z - tam_chip.x, r.y0 - 4 * z - tam_chip.y},
                                          Punto{r.x0 - 8 * z - tam_chip.x, r.y1 + 4 * z},
                                          Punto{r.x1 + 12 * z, cy - tam_chip.y / 2},
                                          Punto{r.x1 + 4 * z, r.y0 - 4 * z - tam_chip.y},
                                          Punto{r.x1 + 4 * z, r.y1 + 4 * z}};
    poner_pildora(e, TipoSuperpuesto::Condicion, k, candidatos, tam_chip, {px, py}, t, tam);
}

// The current block's triangle: left of the block on its middle, or on the
// left tip of a decision above or below its connector.
void poner_marca(Espacio& e, const Caja& k) {
    const float z = e.z;
    const RectP r = e.en_pantalla(k);
    const float cy = (r.y0 + r.y1) / 2;
    const Punto tam{12 * z, 14 * z};
    const float x = r.x0 - 30 * z;
    const std::array<Punto, 4> candidatos{Punto{x, cy - 7 * z}, Punto{x + 6 * z, cy - 22 * z},
                                          Punto{x + 6 * z, cy + 8 * z}, Punto{x - 14 * z, cy - 7 * z}};
    const std::optional<RectP> rect = primer_libre(e, candidatos, tam, true);
    Superpuesto s;
    s.tipo = TipoSuperpuesto::Marca;
    s.bloque = k.id;
    // Nowhere clear of connectors: on its usual place all the same.
    s.rect = rect ? *rect : RectP{candidatos[0].x, candidatos[0].y, candidatos[0].x + tam.x, candidatos[0].y + tam.y};
    e.poner(std::move(s));
}

// The current expression: above the block, else below, else beside.
void poner_actual(Espacio& e, const Caja& k, const std::string& texto) {
    const float z = e.z;
    const RectP r = e.en_pantalla(k);
    const float tam = std::max(TAM_ACTUAL * z, 8.0f);
    const Punto m = e.medidor.medir(FamiliaLienzo::Proporcional, tam, texto);
    const float px = RELLENO_ACTUAL_X * z, py = RELLENO_ACTUAL_Y * z;
    const Punto caja{m.x + 2 * px, m.y + 2 * py};
    const float cx = (r.x0 + r.x1) / 2;
    const float cy = (r.y0 + r.y1) / 2;
    // Beside the connector that comes in at the block's top middle (and the
    // one that leaves at its bottom), not on it.
    const float der = cx + 8 * z, izq = cx - 8 * z - caja.x;
    const float arriba = r.y0 - 12 * z - m.y - py, abajo = r.y1 + 12 * z - py;
    const std::array<Punto, 6> candidatos{Punto{der, arriba},
                                          Punto{izq, arriba},
                                          Punto{der, abajo},
                                          Punto{izq, abajo},
                                          Punto{r.x1 + 14 * z, cy - caja.y / 2},
                                          Punto{r.x0 - 14 * z - caja.x, cy - caja.y / 2}};
    // Where the run stands is never left out: above the block if need be.
    poner_pildora(e, TipoSuperpuesto::Actual, k, candidatos, caja, {px, py}, texto, tam);
}

// "×n": right of the block on its middle (below-left of a decision), never
// shortened.
void poner_conteo(Espacio& e, const Caja& k, std::uint32_t n) {
    const float z = e.z;
    const RectP r = e.en_pantalla(k);
    const std::string t = "×" + std::to_string(n);
    const float tam = TAM_CONTEO * z;
    const Punto m = e.medidor.medir(FamiliaLienzo::Proporcional, tam, t);
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    const Punto derecha{r.x1 + SEPARACION_CONTEO * z, cy - m.y / 2};
    const Punto abajo_izq{cx - 12 * z - m.x, r.y1 + 4 * z};
    const Punto abajo_der{cx + 12 * z, r.y1 + 4 * z};
    const Punto arriba_der{r.x1 + 4 * z, r.y0 - 4 * z - m.y};
    const std::array<Punto, 4> candidatos = es_poligono_vertical(k.forma)
                                                ? std::array<Punto, 4>{abajo_izq, abajo_der, derecha, arriba_der}
                                                : std::array<Punto, 4>{derecha, arriba_der, abajo_der, abajo_izq};
    const std::optional<RectP> rect = primer_libre(e, candidatos, m, true);
    if (!rect) return;  // no room anywhere near: left out, never cut
    Superpuesto s;
    s.tipo = TipoSuperpuesto::Conteo;
    s.bloque = k.id;
    const RectP r_ = *rect;
    s.rect = r_;
    s.texto_en = {r_.x0, r_.y0};
    s.texto = t;
    s.tamano = tam;
    e.poner(std::move(s));
}

// How far right of `x` a row [y0, y1] is free of what is already placed.
float libre_hasta(const Espacio& e, float x, float y0, float y1) {
    float fin = FLT_MAX;
    for (const RectP& o : e.ocupado)
        if (o.y0 < y1 && y0 < o.y1 && o.x1 > x) fin = std::min(fin, std::max(x, o.x0));
    return fin;
}

// A value pill: right of the block (after its count), else above or below
// its right part; its text shortened to the free width (and to the
// canvas's edge, down to 60 px), never below six characters; left out
// where no place is free.
void poner_valor(Espacio& e, const Caja& k, const ValorSuperpuesto& v) {
    const float z = e.z;
    const RectP r = e.en_pantalla(k);
    const float tam = std::max(TAM_VALOR * z, 7.0f);
    const float px = RELLENO_VALOR_X * z, py = RELLENO_VALOR_Y * z;
    const Punto m = e.medidor.medir(FamiliaLienzo::Proporcional, tam, v.texto);
    const float cy = (r.y0 + r.y1) / 2;
    // Text positions.
    float x_derecha = r.x1 + 12 * z;
    for (const Superpuesto& s : e.salida.elementos)
        if (s.tipo == TipoSuperpuesto::Conteo && s.bloque == k.id && s.rect.y0 < cy && cy < s.rect.y1)
            x_derecha = std::max(r.x1 + 40 * z, s.rect.x1 + 4 * z + px);
    const float x_poli = r.x1 - 0.22f * (r.x1 - r.x0);
    std::array<Punto, 4> candidatos{Punto{x_derecha, cy - m.y / 2}, Punto{x_poli, r.y0 - 3 * z - py - m.y},
                                    Punto{x_poli, r.y1 + 3 * z + py}, Punto{r.x1 + 12 * z, r.y0 - 3 * z - py - m.y}};
    if (es_poligono_vertical(k.forma)) std::swap(candidatos[0], candidatos[1]);
    for (const Punto& c : candidatos) {
        const float borde = std::max(e.ctx.area.x1 - c.x - 22 * z, 60.0f);
        const float hueco = libre_hasta(e, c.x - px, c.y - py, c.y + m.y + py) - HOLGURA_SUPERPUESTOS - px - c.x;
        const float disponible = std::min(borde, hueco);
        std::string t = elidir(
            v.texto, disponible,
            [&](std::string_view s) { return e.medidor.medir(FamiliaLienzo::Proporcional, tam, s).x; },
            4, MINIMO_VALOR);
        const Punto mt = t.size() == v.texto.size() ? m : e.medidor.medir(FamiliaLienzo::Proporcional, tam, t);
        const RectP rect = crecer(RectP{c.x, c.y, c.x + mt.x, c.y + mt.y}, px, py);
        if (!e.libre(rect, true)) continue;
        Superpuesto s;
        s.tipo = TipoSuperpuesto::Valor;
        s.bloque = k.id;
        s.rect = rect;
        s.texto_en = c;
        s.acortado = t.size() != v.texto.size();
        s.texto = std::move(t);
        s.tamano = tam;
        s.frescura = v.frescura;
        e.poner(std::move(s));
        return;
    }
}

}  // namespace

RectP rect_etiqueta(Pintor& medidor, const trazo::Etiqueta& e, const ContextoPintura& ctx) {
    const float z = ctx.zoom;
    const auto* ramas = ctx.superposicion != nullptr ? ctx.superposicion->ramas : nullptr;
    bool tomada = false;
    if (ramas != nullptr)
        if (auto it = ramas->find(e.bloque); it != ramas->end()) tomada = it->second == e.verdadero;
    const FamiliaLienzo fam = tomada ? FamiliaLienzo::Negrita : FamiliaLienzo::Proporcional;
    const float tam = tomada ? 11 * z : std::max(11 * z, 4.0f);
    const Punto m = medidor.medir(fam, tam, e.texto);
    const Punto pos{ctx.origen.x + e.x * z, ctx.origen.y + e.y * z};
    const float dx = e.ancla_h == 1 ? m.x / 2 : e.ancla_h == 2 ? m.x : 0.0f;
    const float dy = e.ancla_v == 1 ? m.y / 2 : e.ancla_v == 2 ? m.y : 0.0f;
    const RectP r{pos.x - dx, pos.y - dy, pos.x - dx + m.x, pos.y - dy + m.y};
    return tomada ? crecer(r, 5 * z, 2 * z) : r;
}

bool DisposicionSuperpuesta::cubre(Punto c, float r) const {
    const RectP h{c.x - r, c.y - r, c.x + r, c.y + r};
    for (const Superpuesto& s : elementos)
        if (s.tipo != TipoSuperpuesto::Etiqueta && se_solapan(h, s.rect)) return true;
    return false;
}

DisposicionSuperpuesta disponer_superposiciones(Pintor& medidor, const DiagramaFuncion& d,
                                                const ContextoPintura& ctx) {
    Espacio e{medidor, ctx, ctx.zoom, crecer(ctx.area, MARGEN_AREA, MARGEN_AREA), {}, {}, {}};
    const std::vector<const Caja*> cajas = cajas_cerca(e, d, MARGEN_VALOR);
    ocupar_fijos(e, d, cajas_cerca(e, d, MARGEN_OBSTACULOS));
    if (ctx.reservado) e.ocupado.push_back(*ctx.reservado);
    const SuperposicionDepuracion* sup = ctx.superposicion;
    const bool detalles = e.z > ZOOM_MIN_DETALLES;
    // The breakpoints' conditions first: they belong to their blocks. Then
    // the most telling first: where the run stands, then what it counted,
    // then the values.
    if (detalles)
        for (const Caja* k : cajas)
            if (k->punto && !k->condicion.empty()) poner_condicion(e, *k);
    for (const Caja* k : cajas)
        if (ctx.estado_actual != SIN_BLOQUE_ACTUAL && ctx.bloque_actual == k->id) poner_marca(e, *k);
    if (detalles && sup != nullptr && sup->actual) {
        // Also when its box lies just out of view; far away it shows nowhere.
        const RectP cerca = crecer(e.visible, MARGEN_VALOR, MARGEN_VALOR);
        bool puesto = false;
        cerca_de(e, d.cajas.size(), &IndiceDiagrama::cajas, cerca, [&](std::size_t i) {
            const Caja& k = d.cajas[i];
            if (puesto || k.id != sup->actual->first) return;
            puesto = true;
            if (se_solapan(e.en_pantalla(k), cerca)) poner_actual(e, k, sup->actual->second);
        });
    }
    if (detalles && ctx.conteos != nullptr) {
        for (const Caja* k : cajas)
            if (auto it = ctx.conteos->find(k->id); it != ctx.conteos->end()) poner_conteo(e, *k, it->second);
    }
    if (detalles && sup != nullptr && !sup->valores.empty()) {
        for (const Caja* k : cajas)
            if (auto it = sup->valores.find(k->id); it != sup->valores.end()) poner_valor(e, *k, it->second);
    }
    return std::move(e.salida);
}

}  // namespace tolvani
