// The canvas view without a window: fit, centre, zoom about the pointer,
// wheel scrolling, following a run, the scroll target, the dot grid and the
// floating console's place. The canvas frame calls these with what ImGui
// reports; tests call them directly.
#pragma once

#include <cstdint>
#include <optional>

#include "app/aplicacion.hpp"
#include "lienzo/pintor.hpp"

namespace tolvani {

// Zoom bounds: a fit keeps within 0.2..1.25, a gesture within 0.2..2.5.
inline constexpr float ZOOM_MIN = 0.2f;
inline constexpr float ZOOM_MAX_AJUSTE = 1.25f;
inline constexpr float ZOOM_MAX = 2.5f;
// The zoom buttons and keys: one step in or out, within the gesture's bounds.
inline constexpr float PASO_ZOOM = 0.1f;
float zoom_acercado(float zoom);
float zoom_alejado(float zoom);
// The fit leaves this much of the canvas free (12 each side).
inline constexpr float MARGEN_AJUSTE = 24.0f;
// Zoom per Ctrl+wheel notch, and pixels the wheel pans per notch.
inline constexpr float FACTOR_MUESCA = 1.1f;
inline constexpr float PIXELES_MUESCA = 48.0f;
// A factor this close to 1 is no zoom.
inline constexpr float TOLERANCIA_ZOOM = 0.0001f;
// A scroll target well inside the canvas by this much stays where it is.
inline constexpr float BANDA_IR_A = 30.0f;
// Dot grid.
inline constexpr float PASO_RETICULA = 22.0f;
inline constexpr float PASO_RETICULA_MIN = 11.0f;
inline constexpr float RADIO_PUNTO_RETICULA = 1.0f;
// Floating console.
inline constexpr float ANCHO_CONSOLA_FLOTANTE = 360.0f;
inline constexpr float ALTO_CONSOLA_FLOTANTE = 240.0f;
inline constexpr float ALTO_CONSOLA_MINIMA = 46.0f;
inline constexpr float MARGEN_CONSOLA_FLOTANTE = 16.0f;

struct Vista {
    float zoom = 1.0f;
    Punto2 desplazamiento;
    bool operator==(const Vista&) const = default;
};

// Fit of a diagram `ancho` × `alto` into a canvas W × H: the zoom clamped to
// 0.2..1.25 (a value that is not a number passes), centred horizontally, its
// top at the canvas's top.
Vista vista_ajustada(float W, float H, float ancho, float alto);
// A fresh view of a diagram `ancho` wide in a canvas W wide: zoom 1, or less
// (down to 0.2) where the diagram would be wider than the canvas less the
// fit's margin; centred horizontally, its top at the canvas's top.
Vista vista_inicial(float W, float ancho);
// Horizontal pan that centres the diagram, or puts its left edge at the
// canvas's left edge when it is wider (also when the result is not a number).
float x_centrada(float W, float ancho, float zoom);

// Zoom by `factor` about `d` (pointer − canvas top-left). A zoom that the
// bounds hold where it was leaves the view untouched, bit for bit.
Vista zoom_sobre(Vista v, float factor, Punto2 d);

// The Ctrl+wheel factor of `muescas` notches (1 without Ctrl or wheel).
float factor_rueda(float muescas, bool ctrl);
// Pan of the wheel: vertical notches move the diagram vertically, the
// horizontal wheel (or Shift with the vertical one) horizontally.
Punto2 desplazamiento_rueda(float muescas, float muescas_h, bool shift);

// One frame of zoom and scroll input over the canvas: a zoom ignores the
// frame's scroll; otherwise the scroll pans.
void entrada_vista(Aplicacion& app, float factor, Punto2 puntero_relativo, Punto2 scroll);

// The user zoomed or panned: the view stays where it is put until the next
// fit asked for.
void vista_del_usuario(Aplicacion& app);

// The pending fit and centring, in that order (W, H: canvas area size).
// Another function or program shown starts a fresh view (a fitted one is
// fitted instead). A change of the area's size fits a fitted view again and
// places an untouched one afresh; so does an edit that changes the
// diagram's size, and on a view the user zoomed or panned only when it
// leaves nothing of the diagram in sight. Otherwise a moved view stays.
void ajustes_pendientes(Aplicacion& app, float W, float H);

// The run's current block and its state as the painter numbers them.
struct BloqueActual {
    std::string_view id;
    std::uint8_t estado = SIN_BLOQUE_ACTUAL;
};
BloqueActual bloque_actual(const Aplicacion& app);
std::uint8_t estado_de_pintura(EstadoSesion e);

// Following the run. True when the visible function switched: the canvas
// paints nothing more this frame (another frame has been asked for).
bool seguir_ejecucion_paso(Aplicacion& app);

// The scroll target: taken every frame; its box is brought to the middle of
// `area` unless it already lies 30 px inside every edge.
void paso_ir_a(Aplicacion& app, RectP area);
bool bien_a_la_vista(RectP caja, RectP area);

// Dot grid of a canvas area: spacing and the first dot's offsets from the
// area's left and top edges.
struct Reticula {
    float paso = PASO_RETICULA;
    float ox = 0, oy = 0;
};
Reticula reticula(float zoom, Punto2 desplazamiento);
// The dots' colours (premultiplied) in look `t`.
ColorP color_puntos_reticula(Tema t);

// Whether the floating console shows, and its rectangle in `area`.
bool consola_flotante_visible(const Aplicacion& app);
RectP area_consola_flotante(RectP area, bool minimizada);

}  // namespace tolvani
