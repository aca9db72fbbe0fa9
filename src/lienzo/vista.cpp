#include "lienzo/vista.hpp"

#include <algorithm>
#include <cmath>

#include "diagrama/tema.hpp"

namespace tolvani {

namespace {

// Raised to `min` first, then lowered to `max`; a value that is not a
// number passes unchanged.
float acotar(float z, float min, float max) {
    if (z < min) z = min;
    if (z > max) z = max;
    return z;
}

}  // namespace

Vista vista_ajustada(float W, float H, float ancho, float alto) {
    const float h = (H - MARGEN_AJUSTE) / alto;
    const float w = (W - MARGEN_AJUSTE) / ancho;
    // The smaller ratio; a ratio that is not a number yields to the other.
    const float z = acotar(std::fmin(h, w), ZOOM_MIN, ZOOM_MAX_AJUSTE);
    return {z, Punto2{(W - ancho * z) * 0.5f, 0.0f}};
}

Vista vista_inicial(float W, float ancho) {
    // Only the width counts: a long program reads from its top at a legible zoom.
    const float z = acotar(std::fmin((W - MARGEN_AJUSTE) / ancho, 1.0f), ZOOM_MIN, 1.0f);
    return {z, Punto2{x_centrada(W, ancho, z), 0.0f}};
}

float zoom_acercado(float zoom) { return std::min(zoom + PASO_ZOOM, ZOOM_MAX); }
float zoom_alejado(float zoom) { return std::max(zoom - PASO_ZOOM, ZOOM_MIN); }

float x_centrada(float W, float ancho, float zoom) { return std::fmax((W - ancho * zoom) * 0.5f, 0.0f); }

Vista zoom_sobre(Vista v, float factor, Punto2 d) {
    const float viejo = v.zoom;
    const float nuevo = acotar(viejo * factor, ZOOM_MIN, ZOOM_MAX);
    if (nuevo == viejo) return v;  // held at a bound: the pan stays bit for bit
    float dx = d.x - v.desplazamiento.x;
    float dy = d.y - v.desplazamiento.y;
    dx = dx / viejo * nuevo;
    dy = dy / viejo * nuevo;
    return {nuevo, Punto2{d.x - dx, d.y - dy}};
}

float factor_rueda(float muescas, bool ctrl) {
    if (!ctrl || muescas == 0.0f) return 1.0f;
    return std::pow(FACTOR_MUESCA, muescas);
}

Punto2 desplazamiento_rueda(float muescas, float muescas_h, bool shift) {
    // Shift turns the vertical wheel into the horizontal one, as ImGui does.
    const float h = muescas_h != 0.0f ? muescas_h : shift ? muescas : 0.0f;
    const float v = shift ? 0.0f : muescas;
    return {h * PIXELES_MUESCA, v * PIXELES_MUESCA};
}

void entrada_vista(Aplicacion& app, float factor, Punto2 puntero_relativo, Punto2 scroll) {
    if (std::fabs(factor - 1.0f) > TOLERANCIA_ZOOM) {
        const Vista v = zoom_sobre({app.zoom, app.desplazamiento}, factor, puntero_relativo);
        app.zoom = v.zoom;
        app.desplazamiento = v.desplazamiento;
        vista_del_usuario(app);
        return;
    }
    if (scroll.x != 0.0f || scroll.y != 0.0f) {
        app.desplazamiento.x += scroll.x;
        app.desplazamiento.y += scroll.y;
        vista_del_usuario(app);
    }
}

void vista_del_usuario(Aplicacion& app) {
    app.memoria_vista.modo = Aplicacion::ModoVista::Libre;
    app.memoria_vista.zoom = app.zoom;
}

void ajustes_pendientes(Aplicacion& app, float W, float H) {
    using Modo = Aplicacion::ModoVista;
    auto& mem = app.memoria_vista;
    const DiagramaFuncion& d = app.cache_diagrama.diagrama;
    // A zoom from the keys or the toolbar since the last frame is the user's.
    if (app.zoom != mem.zoom) mem.modo = Modo::Libre;
    // A new area size (window, side bars, wide view) or a diagram of another
    // size places the view again the way it was placed.
    const bool otro_tamano = mem.ancho > 0.0f && (W != mem.ancho || H != mem.alto);
    const bool otro_diagrama =
        mem.ancho > 0.0f && (d.ancho != mem.ancho_diagrama || d.alto != mem.alto_diagrama);
    mem.ancho = W;
    mem.alto = H;
    mem.ancho_diagrama = d.ancho;
    mem.alto_diagrama = d.alto;
    bool de_nuevo = false;
    if (otro_tamano || otro_diagrama) {
        if (mem.modo == Modo::Ajustada && otro_tamano) app.ajustar_pendiente = true;
        if (mem.modo == Modo::Centrada) de_nuevo = true;
        // A view left over nothing (a large program undone to a small one).
        if (mem.modo == Modo::Libre && otro_diagrama) {
            const float x0 = app.desplazamiento.x, y0 = app.desplazamiento.y;
            const float x1 = x0 + d.ancho * app.zoom, y1 = y0 + d.alto * app.zoom;
            if (!(x1 > 0.0f && x0 < W && y1 > 0.0f && y0 < H)) de_nuevo = true;
        }
    }
    // Another function or program: a fitted view is fitted, any other starts
    // afresh; a fit asked for in the same frame is centred after it.
    bool centrar_ajuste = false;
    if (app.centrar_pendiente) {
        app.centrar_pendiente = false;
        centrar_ajuste = app.ajustar_pendiente;
        if (mem.modo == Modo::Ajustada) {
            app.ajustar_pendiente = true;
        } else {
            de_nuevo = true;
        }
    }
    const bool colocada = app.ajustar_pendiente || de_nuevo;
    if (app.ajustar_pendiente) {
        app.ajustar_pendiente = false;
        const Vista v = vista_ajustada(W, H, d.ancho, d.alto);
        app.zoom = v.zoom;
        app.desplazamiento = v.desplazamiento;
        if (centrar_ajuste) app.desplazamiento.x = x_centrada(W, d.ancho, app.zoom);
        mem.modo = Modo::Ajustada;
    } else if (de_nuevo) {
        const Vista v = vista_inicial(W, d.ancho);
        app.zoom = v.zoom;
        app.desplazamiento = v.desplazamiento;
        mem.modo = Modo::Centrada;
    }
    // A view placed again during a run brings the run's block back into view.
    if (colocada && (otro_tamano || otro_diagrama) && app.sesion && app.sesion->posicion)
        app.ir_a = app.sesion->posicion->bloque;
    mem.zoom = app.zoom;
}

std::uint8_t estado_de_pintura(EstadoSesion e) {
    switch (e) {
        case EstadoSesion::EsperandoEntrada: return ESTADO_ESPERA;
        case EstadoSesion::ConError: return ESTADO_FALLO;
        case EstadoSesion::EnPausa:
        case EstadoSesion::Finalizado: return ESTADO_PAUSA;
    }
    return SIN_BLOQUE_ACTUAL;
}

BloqueActual bloque_actual(const Aplicacion& app) {
    if (!app.sesion || !app.sesion->posicion) return {};
    return {app.sesion->posicion->bloque, estado_de_pintura(app.sesion->estado)};
}

bool seguir_ejecucion_paso(Aplicacion& app) {
    if (!app.sesion || !app.seguir_ejecucion || !app.sesion->posicion) return false;
    const PosicionSesion& pos = *app.sesion->posicion;
    if (app.ultimo_seguido && *app.ultimo_seguido == pos.bloque) return false;
    app.ultimo_seguido = pos.bloque;
    // The block is brought into view in any case; after a switch, on the
    // frame that shows the new function.
    app.ir_a = pos.bloque;
    if (pos.funcion == app.funcion_visible) return false;
    for (const Funcion& f : app.programa_actual.functions) {
        if (f.id != pos.funcion) continue;
        app.funcion_visible = f.id;
        app.puertos.ventana->pedir_repintado(Duracion::zero());
        return true;
    }
    return false;
}

bool bien_a_la_vista(RectP c, RectP a) {
    return c.x0 >= a.x0 + BANDA_IR_A && c.x1 <= a.x1 - BANDA_IR_A && c.y0 >= a.y0 + BANDA_IR_A &&
           c.y1 <= a.y1 - BANDA_IR_A;
}

void paso_ir_a(Aplicacion& app, RectP area) {
    const std::optional<IdBloque> id = std::move(app.ir_a);
    app.ir_a.reset();
    if (!id) return;
    for (const Caja& k : app.cache_diagrama.diagrama.cajas) {
        if (k.id != *id) continue;
        const float ox = area.x0 + app.desplazamiento.x;
        const float oy = area.y0 + app.desplazamiento.y;
        const RectP r{ox + k.x0 * app.zoom, oy + k.y0 * app.zoom, ox + k.x1 * app.zoom, oy + k.y1 * app.zoom};
        if (bien_a_la_vista(r, area)) return;
        app.desplazamiento.x += (area.x0 + area.x1) / 2 - (r.x0 + r.x1) / 2;
        app.desplazamiento.y += (area.y0 + area.y1) / 2 - (r.y0 + r.y1) / 2;
        return;
    }
}

Reticula reticula(float zoom, Punto2 d) {
    Reticula r;
    r.paso = std::fmax(PASO_RETICULA * zoom, PASO_RETICULA_MIN);
    r.ox = std::fmod(d.x, r.paso);
    if (r.ox < 0.0f) r.ox += r.paso;
    r.oy = std::fmod(d.y, r.paso);
    if (r.oy < 0.0f) r.oy += r.paso;
    return r;
}

ColorP color_puntos_reticula(Tema t) { return t == Tema::Oscuro ? ColorP{14, 14, 14, 14} : ColorP{1, 1, 1, 24}; }

bool consola_flotante_visible(const Aplicacion& app) {
    return app.vista_amplia || (!app.ajustes.fijo_der && !app.panel_abierto_der && app.sesion.has_value());
}

RectP area_consola_flotante(RectP area, bool minimizada) {
    const float h = minimizada ? ALTO_CONSOLA_MINIMA : ALTO_CONSOLA_FLOTANTE;
    const float x = area.x1 - ANCHO_CONSOLA_FLOTANTE - MARGEN_CONSOLA_FLOTANTE;
    const float y = area.y1 - h - MARGEN_CONSOLA_FLOTANTE;
    return {x, y, x + ANCHO_CONSOLA_FLOTANTE, y + h};
}

}  // namespace tolvani
