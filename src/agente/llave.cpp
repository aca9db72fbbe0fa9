#include "agente/llave.hpp"

namespace tolvani {

bool llave_valida(std::string_view llave) {
    for (unsigned char c : llave) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

void cargar_llave_al_iniciar(Aplicacion&) {}

bool guardar_llave_recibida(Aplicacion& app, const std::string& llave) {
    app.estado_agente.llave = llave;
    return true;
}

void borrar_llave(Aplicacion& app) {
    app.estado_agente.llave.reset();
    app.estado_agente.modelos.clear();
}

}  // namespace tolvani
