// The side rails shown when a side panel is not pinned, and the panels that
// float out of them.
#pragma once

#include "app/aplicacion.hpp"
#include "marco/ventana_marco.hpp"

namespace tolvani {

void riel_lateral(Aplicacion& app, bool derecho);
void panel_flotante(Aplicacion& app, bool derecho, const Rectangulo& riel);

}  // namespace tolvani
