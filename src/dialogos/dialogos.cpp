#include "dialogos/dialogos.hpp"

namespace tolvani {

void mostrar_dialogos(Aplicacion&) {}

bool dialogo_retiene_atajos(const Aplicacion& app) {
    return app.edicion_bloque || app.edicion_funcion || app.edicion_punto || app.confirmacion;
}

}  // namespace tolvani
