// The side rails shown when a side panel is not pinned, the panels that
// float out of them, and the pin toggle of the panel headers. `derecho`
// picks the side: true for the right one.
#pragma once

#include "app/aplicacion.hpp"
#include "marco/estado_barras.hpp"
#include "marco/ventana_marco.hpp"

namespace tolvani {

// The rail, in the side panel's content area.
void riel_lateral(Aplicacion& app, bool derecho);
// The floating panel beside that side's panel `riel` (as drawn this frame):
// opened by the pointer on the rail, closed shortly after it leaves.
void panel_flotante(Aplicacion& app, bool derecho, const Rectangulo& riel);
// The pin toggle the left and right panel headers show, at the cursor,
// LADO_CHINCHETA square.
inline constexpr float LADO_CHINCHETA = 24.0f;
void cabecera_barra(Aplicacion& app, bool derecho);

// The fixed names of the two floating areas.
inline constexpr const char* NOMBRE_FLOTANTE_IZQ = "##flotante_izq";
inline constexpr const char* NOMBRE_FLOTANTE_DER = "##flotante_der";

}  // namespace tolvani
