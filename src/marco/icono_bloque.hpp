// The small drawing of a block kind that the palette and the insert menu
// show beside the kind's name.
#pragma once

#include <imgui.h>

#include "lienzo/pintor.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

inline const ImVec2 TAM_ICONO_BLOQUE{30.0f, 20.0f};

// The kind's symbol in the 30 × 20 grid, its top-left corner at `origen`,
// stretched to `tam`: the kind's colour group for the stroke, its fill at 0.1,
// in look `tema`.
void pintar_icono_bloque(Pintor& p, Punto origen, ImVec2 tam, IndiceTipo tipo, Tema tema);
// The same on a draw list at 30 × 20, in the interface's look.
void dibujar_icono_bloque(ImDrawList* dl, ImVec2 origen, IndiceTipo tipo);
// Reserves 30 × 20 at the cursor (no interaction) and draws the symbol there.
void icono_bloque(IndiceTipo tipo);

}  // namespace tolvani
