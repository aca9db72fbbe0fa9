// The assistant's part of the editor's state: the conversation shown and sent,
// the turn thread's channel and its events, the model list and the key. The
// tab and the turn live in `agente`; the state holds this by value, so its
// types live with the state (the settings give it its model at start-up).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/puertos.hpp"
#include "ejecucion/presupuesto.hpp"
#include "herramientas/resultado.hpp"
#include "interprete/canal.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

struct ModeloDisponible {
    std::string id;
    std::string nombre;
};

namespace chat {
struct Usuario {
    std::string texto;  // the message as sent, trimmed
};
struct Sistema {
    std::string texto;
};
struct Respuesta {
    std::string texto;
};
struct Accion {
    std::string resumen;
    bool es_error = false;
};
struct Fallo {
    std::string texto;
};
}  // namespace chat
using EntradaChat = std::variant<chat::Usuario, chat::Sistema, chat::Respuesta, chat::Accion, chat::Fallo>;

// What a turn thread sends to the interface thread; `Fin` is always last.
namespace evento_agente {
struct Texto {
    std::string texto;
};
struct Actividad {
    std::string resumen;
    bool es_error = false;
};
struct Estado {
    std::optional<std::string> texto;  // absent clears the status line
};
struct Error {
    std::string texto;
};
struct LlamadaHerramienta {
    Emisor<ResultadoAccion> respuesta;  // one reply
    std::string nombre;
    nlohmann::json entrada;
};
struct Fin {};
}  // namespace evento_agente
using EventoAgente = std::variant<evento_agente::Texto, evento_agente::Actividad, evento_agente::Estado,
                                  evento_agente::Error, evento_agente::LlamadaHerramienta, evento_agente::Fin>;

// The one result of a model-list fetch: a failure text, or the key it was
// fetched with and the list.
struct ModelosRecibidos {
    std::string llave;
    std::vector<ModeloDisponible> modelos;
};
using ResultadoModelos = std::variant<std::string, ModelosRecibidos>;

// The message history shared with the turn thread.
struct Conversacion {
    std::mutex mutex;
    nlohmann::json mensajes = nlohmann::json::array();
};

// The Agente tab's memory between frames, and the register of what it drew
// (agente/pestana_agente.hpp).
struct VistaAgente;
struct RegistroPestanaAgente;

// The assistant's part of the state.
struct EstadoAgente {
    std::optional<Receptor<EventoAgente>> receptor_turno;
    std::optional<Receptor<ResultadoModelos>> receptor_modelos;
    std::vector<EntradaChat> chat;
    std::string texto_mensaje;
    std::vector<ModeloDisponible> modelos;
    std::string modelo;  // the model id used for requests
    std::string texto_llave;
    std::optional<std::string> texto_estado;
    std::optional<std::string> llave;
    std::optional<std::string> mensaje_llave;
    bool mostrar_llave = true;  // the key panel is open
    std::optional<Programa> programa_enviado;
    std::optional<Programa> copia_revertir;
    std::optional<Instante> inicio_turno;
    std::shared_ptr<Conversacion> conversacion = std::make_shared<Conversacion>();
    std::shared_ptr<std::atomic<bool>> cancelar = std::make_shared<std::atomic<bool>>(false);
    bool ocupado = false;
    // What the runs of the current turn share (run_program), new each turn.
    PresupuestoEjecuciones presupuesto_turno;
    // Made by the tab on first use; a new conversation drops it, so that the
    // tab measures the new transcript afresh.
    std::shared_ptr<VistaAgente> vista;
    // Set by tests and the screenshot script, not owned; null draws nothing into it.
    RegistroPestanaAgente* registro = nullptr;
};

}  // namespace tolvani
