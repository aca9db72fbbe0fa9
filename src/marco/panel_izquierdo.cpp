#include "marco/panel_izquierdo.hpp"

namespace tolvani {

void panel_izquierdo(Aplicacion&) {}

}  // namespace tolvani
