// The small floating box beside the block where a run waits for input: it
// names the target and its type, shows the block's prompt, takes the answer
// (a text field, or two buttons for a Boolean) and hands it to the run.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/aplicacion.hpp"
#include "estilo/fuentes.hpp"
#include "lienzo/pintor.hpp"

namespace tolvani {

// The box's window (one fixed name, placed every frame).
inline constexpr const char* NOMBRE_CAJA_ENTRADA = "##caja_entrada";
inline constexpr float ANCHO_CAJA_ENTRADA = 340.0f;
inline constexpr float MARGEN_X_CAJA_ENTRADA = 16.0f;
inline constexpr float MARGEN_Y_CAJA_ENTRADA = 14.0f;
inline constexpr float ANCHO_CONTENIDO_ENTRADA = ANCHO_CAJA_ENTRADA - 2.0f * MARGEN_X_CAJA_ENTRADA;  // 308
inline constexpr float ANCHO_CAMPO_ENTRADA = ANCHO_CAJA_ENTRADA - 128.0f;                         // 212
inline constexpr float FILAS_CAJA_ENTRADA = 6.0f;      // between rows
inline constexpr float ESPACIO_X_CAJA_ENTRADA = 8.0f;  // within a row (the theme's)
inline constexpr float RADIO_CAJA_ENTRADA = 12.0f;
// Placement beside the block: the gap to it, and the room kept to the
// canvas's edges.
inline constexpr float SEPARACION_CAJA_ENTRADA = 44.0f;
inline constexpr float BORDE_CAJA_ENTRADA = 10.0f;
inline constexpr float ALZA_CAJA_ENTRADA = 34.0f;  // above the block's centre
inline constexpr float BAJO_CAJA_ENTRADA = 14.0f;  // below the block, when placed there
// The prompt: bold 19 with −0.4 between letters (its own baked instance).
inline constexpr float TAM_PREGUNTA_ENTRADA = 19.0f;
inline constexpr float ESPACIADO_PREGUNTA_ENTRADA = ESPACIADO_PREGUNTA;

inline constexpr const char* TEXTO_ENVIAR_ENTRADA = "Enviar ↵";

// Top-left corner of a box `alto` tall for a block at `bloque` (screen) in
// the canvas `area`: right of the block when it fits across, else left of
// it, else below it, else above it, else on the side with more room; always
// kept 10 px inside the canvas (in a canvas too small for the box, its left
// and top limits win).
// `otras`: the other blocks on screen; beside the block, the box keeps clear
// of those beside its rows (the next block may be wider), and of the marks
// right of them, by SEPARACION_CAJA_ENTRADA, where the canvas has room;
// else it stands beside its block as without them.
Punto2 posicion_caja_entrada(RectP bloque, RectP area, float alto, std::span<const RectP> otras = {});

// Where the box stands this frame in the canvas `area`, as the canvas's
// marks must keep clear of it; nothing when it does not show.
std::optional<RectP> rect_caja_entrada(Aplicacion& app, RectP area);

// The pan that brings the block and its box into the canvas together, for
// the frame the box appears: (0, 0) when the block shows and its box fits
// beside, below or above it. A block taller or wider than the canvas
// shows its top-left part.
Punto2 encuadre_caja_entrada(RectP bloque, RectP area, float alto, std::span<const RectP> otras = {});

// Whether a field of the input box holds the keyboard (the shortcuts that
// type nothing still act then).
bool caja_entrada_tiene_teclado();

// "ej. 42", "ej. 3.14", "texto"; "{} · vacío = por omisión" around them
// when the value may be left out.
std::string pista_entrada(TipoDato tipo, bool requerido);

// What the box shows this frame: the pending request and its block's
// screen rectangle in the canvas `area`; nothing when the run does not wait
// for input at a block of the visible layout.
struct CajaEntradaVisible {
    const SolicitudEntrada* solicitud = nullptr;
    RectP bloque;
};
std::optional<CajaEntradaVisible> caja_entrada_visible(const Aplicacion& app, RectP area);

// The answer of a submission: the text leaves `texto_entrada` and goes to
// the run, if it still exists; the next field takes the keyboard.
void enviar_respuesta(Aplicacion& app);

}  // namespace tolvani
