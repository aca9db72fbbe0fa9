#include "agente/detener_agente.hpp"

#include <variant>

#include "texto/texto.hpp"

namespace tolvani {

void terminar_turno(EstadoAgente& ea) {
    // The thread reads its own flag; dropping the receiver discards what it
    // still sends, a queued tool call included (it is never executed).
    ea.cancelar->store(true);
    ea.ocupado = false;
    ea.receptor_turno.reset();
    ea.texto_estado.reset();
    ea.inicio_turno.reset();
}

void detener_agente(Aplicacion& app) {
    auto& ea = app.estado_agente;
    if (!ea.ocupado) return;
    terminar_turno(ea);
    ea.chat.push_back(chat::Sistema{ea.copia_revertir
                                        ? "Detenido. Los cambios que alcanzó a hacer siguen en el diagrama; "
                                          "puede revertirlos."
                                        : "Detenido. No se cambió nada."});
    if (recortar(ea.texto_mensaje).empty()) {
        for (auto it = ea.chat.rbegin(); it != ea.chat.rend(); ++it)
            if (auto* u = std::get_if<chat::Usuario>(&*it)) {
                ea.texto_mensaje = u->texto;
                break;
            }
    }
}

}  // namespace tolvani
