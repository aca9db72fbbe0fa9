/*
 * Turns pointer positions and clicks on the canvas into changes of the application state. A screen
 * point is brought to layout units by a_diagrama, and impacto_en finds the box and the «+» under
 * it, skipping runs of the layout's index whose bounds cannot hold the point. The click handlers
 * read that Impacto to set the selection, menu, dialogs or a breakpoint. A drag starts in
 * empezar_arrastre_bloque and ends in soltar_arrastre, which applies the drop as one edit.
 */
#include "lienzo/puntero.hpp"

#include <utility>
#include <vector>

#include "modelo/arbol.hpp"

namespace tolvani {

namespace {

bool misma_lista(const Ubicacion& a, const Ubicacion& b) {
    return a.funcion == b.funcion && a.padre == b.padre && a.rama == b.rama;
}

// Inserts one block through the list form of insertar_bloques; on failure the block is moved back
// out of the vector into `b`, so the caller still holds it and can try another place.
bool insertar_uno(std::vector<Funcion>& fs, const Ubicacion& donde, Bloque& b) {
    std::vector<Bloque> v;
    v.push_back(std::move(b));
    if (insertar_bloques(fs, donde, std::move(v))) return true;
    b = std::move(v.front());  // left with us untouched
    return false;
}

}  // namespace

bool es_terminal(std::string_view funcion, std::string_view id) {
    // The suffix is ":end" (4 bytes) or ":start" (6), so the length alone rejects most ids: for
    // function "f", only ids of length 5 or 7 go on.
    if (id.size() != funcion.size() + 4 && id.size() != funcion.size() + 6) return false;
    if (id.substr(0, funcion.size()) != funcion) return false;
    const std::string_view resto = id.substr(funcion.size());
    return resto == ":start" || resto == ":end";
}

Punto a_diagrama(Punto2 pantalla, Punto2 origen, float zoom) {
    return {(pantalla.x - origen.x) / zoom, (pantalla.y - origen.y) / zoom};
}

namespace {

// Whether run `k` of an index list, grown by `m`, may hold `p` (always
// without an index).
bool tramo_con(const std::vector<RectP>* tramos, std::size_t k, Punto p, float m) {
    // With no index, or for a run the index does not cover, the run is never skipped.
    if (tramos == nullptr || k >= tramos->size()) return true;
    const RectP& r = (*tramos)[k];
    return p.x >= r.x0 - m && p.x <= r.x1 + m && p.y >= r.y0 - m && p.y <= r.y1 + m;
}

}  // namespace

const Caja* caja_en(const DiagramaFuncion& d, Punto p, const IndiceDiagrama* indice) {
    constexpr std::size_t T = IndiceDiagrama::TRAMO;
    const std::vector<RectP>* tramos = indice != nullptr ? &indice->cajas : nullptr;
    // Runs are scanned from the last and boxes within each run from the last, so the first match
    // is the list's last box holding the point. With 70 boxes, runs 2, 1, 0 cover items 64–69,
    // 32–63 and 0–31.
    for (std::size_t k = (d.cajas.size() + T - 1) / T; k-- > 0;) {
        if (!tramo_con(tramos, k, p, HOLGURA_CAJA)) continue;
        for (std::size_t i = std::min(d.cajas.size(), (k + 1) * T); i-- > k * T;) {
            const Caja& c = d.cajas[i];
            if (p.x >= c.x0 - HOLGURA_CAJA && p.x <= c.x1 + HOLGURA_CAJA && p.y >= c.y0 - HOLGURA_CAJA &&
                p.y <= c.y1 + HOLGURA_CAJA)
                return &c;
        }
    }
    return nullptr;
}

const Hueco* hueco_en(const DiagramaFuncion& d, Punto p, const IndiceDiagrama* indice) {
    // Squared distances in double: 14 itself is exact and included.
    const double limite = double(RADIO_HUECO) * double(RADIO_HUECO);
    constexpr std::size_t T = IndiceDiagrama::TRAMO;
    const std::vector<RectP>* tramos = indice != nullptr ? &indice->huecos : nullptr;
    const Hueco* mejor = nullptr;
    double mejor_d = 0;
    // Runs are scanned in list order, each run's bounds grown by the radius, so the earliest of
    // equally near «+» is met first.
    for (std::size_t k = 0; k * T < d.huecos.size(); ++k) {
        if (!tramo_con(tramos, k, p, RADIO_HUECO)) continue;
        for (std::size_t i = k * T; i < std::min(d.huecos.size(), (k + 1) * T); ++i) {
            const Hueco& h = d.huecos[i];
            const double dx = double(h.x) - double(p.x), dy = double(h.y) - double(p.y);
            const double d2 = dx * dx + dy * dy;
            if (d2 > limite) continue;
            if (mejor == nullptr || d2 < mejor_d) {  // strict: a tie keeps the earlier
                mejor = &h;
                mejor_d = d2;
            }
        }
    }
    return mejor;
}

Impacto impacto_en(const DiagramaFuncion& d, Punto p, const IndiceDiagrama* indice) {
    Impacto i;
    // Both may be set at once; clic_primario then gives the «+» precedence.
    if (const Caja* c = caja_en(d, p, indice)) i.bloque = c->id;
    if (const Hueco* h = hueco_en(d, p, indice)) i.insercion = h->ubicacion();
    return i;
}

bool es_terminal_mostrado(const Aplicacion& app, std::string_view id) {
    const Funcion* f = funcion_mostrada(app);
    return f != nullptr && es_terminal(f->id, id);
}

void clic_primario(Aplicacion& app, const Impacto& i, Punto2 ancla) {
    if (i.insercion) {
        app.menu_abierto = menu::InsertarBloque{*i.insercion, ancla};
    } else if (i.bloque) {
        app.bloque_seleccionado = *i.bloque;
        app.menu_abierto.reset();
    } else {
        app.bloque_seleccionado.reset();
        app.menu_abierto.reset();
    }
}

void clic_doble(Aplicacion& app, const Impacto& i) {
    if (!i.bloque) return;
    if (es_terminal_mostrado(app, *i.bloque)) {
        // A terminal opens the editor of the whole visible function, on a clone.
        app.edicion_funcion = DialogoFuncion{clonar_funcion(*funcion_mostrada(app)), false};
        return;
    }
    // The block is looked up in every function; an id that is no longer there opens nothing.
    if (const Bloque* b = buscar_bloque_en_programa(app.programa_actual.functions, *i.bloque))
        app.edicion_bloque = DialogoBloque{clonar_bloque(*b), false};
}

void clic_secundario(Aplicacion& app, const Impacto& i, Punto2 ancla) {
    if (!i.bloque) return;
    app.bloque_seleccionado = *i.bloque;
    app.menu_abierto = menu::Bloque{*i.bloque, ancla};
}

void clic_medio(Aplicacion& app, const Impacto& i) {
    if (!i.bloque || es_terminal_mostrado(app, *i.bloque)) return;
    (void)alternar_punto(app, *i.bloque);
}

bool empezar_arrastre_bloque(Aplicacion& app, const Caja* caja) {
    // False for no box or a terminal, with the state left as it was, so the caller pans instead.
    if (caja == nullptr || es_terminal_mostrado(app, caja->id)) return false;
    app.bloque_seleccionado = caja->id;
    app.arrastre = arrastre::Bloque{caja->id};
    return true;
}

std::optional<FormaPuntero> forma_lienzo(bool paneando, bool sobre, bool algo_bajo_puntero, bool arrastrando) {
    // Checked in order: panning wins over hovering an item, which wins over the bare canvas when
    // nothing is dragged.
    if (paneando) return FormaPuntero::ManoCerrada;
    if (algo_bajo_puntero) return FormaPuntero::Mano;
    if (sobre && !arrastrando) return FormaPuntero::ManoAbierta;
    return std::nullopt;
}

void soltar_arrastre(Aplicacion& app, const std::optional<Ubicacion>& destino, bool alt) {
    // The drag is moved out and reset first, so every return below leaves no drag pending.
    std::optional<Arrastre> a = std::move(app.arrastre);
    app.arrastre.reset();
    if (!a || !destino) return;
    if (const auto* p = std::get_if<arrastre::Paleta>(&*a)) {
        insertar_bloque(app, *destino, nuevo_bloque(p->tipo), true);
        return;
    }
    const IdBloque id = std::get<arrastre::Bloque>(*a).id;
    auto& fs = app.programa_actual.functions;
    const Bloque* original = buscar_bloque_en_programa(fs, id);
    if (original == nullptr) return;  // gone meanwhile (an undo)
    // Only a move is refused for a target inside the block itself; a copy with `alt` may land
    // inside its original.
    if (!alt && destino->padre && contiene_bloque(*original, *destino->padre)) {
        mostrar_aviso(app, AVISO_DENTRO_DE_SI, TipoAviso::Error);
        return;
    }
    editar(app, Regla::Completa, [&](Programa& p) {
        auto& fs = p.functions;
        if (alt) {
            // The copy gets fresh ids before insertion; if the insertion fails the copy is
            // dropped.
            Bloque copia = clonar_bloque(*buscar_bloque_en_programa(fs, id));
            renovar_ids(copia);
            (void)insertar_uno(fs, *destino, copia);
            return;
        }
        // The origin is found before removal, since the block is gone from its list afterward.
        const std::optional<Ubicacion> origen = ubicar_bloque_en_programa(fs, id);
        std::optional<Bloque> quitado = quitar_bloque(fs, id);
        if (origen && quitado) {
            Ubicacion d = *destino;
            // Removing from the same list shifts later places down by one: origin at 1 and target
            // at 4 gives target 3 after the removal.
            if (misma_lista(*origen, d) && origen->indice < d.indice) --d.indice;
            // A target list that is gone would lose the block: it goes back.
            if (!insertar_uno(fs, d, *quitado)) (void)insertar_uno(fs, *origen, *quitado);
        }
    });
}

}  // namespace tolvani
