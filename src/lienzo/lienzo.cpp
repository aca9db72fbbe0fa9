#include "lienzo/lienzo.hpp"

namespace tolvani {

void panel_central(Aplicacion&, DibujoConsola) {}

}  // namespace tolvani
