// The canvas: the diagram of the visible function, in the centre of the window.
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

// Draws the floating console inside the area the canvas gives it. The frame
// passes the console panel in, so the canvas needs nothing above it.
using DibujoConsola = void (*)(Aplicacion&);

// The centre panel: the card, the canvas header and the canvas itself.
void panel_central(Aplicacion& app, DibujoConsola consola_flotante);

// The canvas below the header: one frame of it, in the remaining region of
// the current window.
void lienzo(Aplicacion& app, DibujoConsola consola_flotante);

// ImGui window names of the canvas and of its floating console.
inline constexpr const char* NOMBRE_LIENZO = "##lienzo";
inline constexpr const char* NOMBRE_CONSOLA_FLOTANTE = "##consola_flotante";
// Corner radius of the card (its bottom corners round the canvas too).
inline constexpr float RADIO_TARJETA = 12.0f;

}  // namespace tolvani
