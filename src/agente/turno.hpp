// One assistant turn: the send step, the turn thread, and the intake of its
// events on the interface thread.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "app/aplicacion.hpp"

namespace tolvani {

// While a turn runs, each frame asks for the next within this.
inline constexpr std::chrono::milliseconds REPINTADO_AGENTE{80};

// What the turn thread gets: copies, the event channel's sending end, and
// handles to the shared history and to the turn's own cancel flag.
struct DatosTurno {
    Emisor<EventoAgente> eventos;
    std::string llave;
    std::string modelo;
    std::string texto;     // the user's message, trimmed
    std::string contexto;  // contexto_agente at the send
    std::shared_ptr<Conversacion> conversacion;
    std::shared_ptr<std::atomic<bool>> cancelar;
};

// `<diagrama_actual funcion_visible="…"[ bloque_seleccionado="…"]>`, the
// program for the assistant, `</diagrama_actual>`, joined by line feeds.
std::string contexto_agente(const Aplicacion& app);

// Sends the user's message (a turn thread starts); nothing happens while a
// turn runs or when the trimmed text is empty; with no key the key form opens.
void enviar_mensaje_agente(Aplicacion& app, const std::string& texto);

// Body of the turn thread. The history is written back before `Fin`, so a
// message sent in the frame that handles `Fin` already carries this turn.
void hilo_turno_agente(DatosTurno datos);

// Once per frame: takes the running turn's events; tool calls run here.
void aplicar_eventos_agente(Aplicacion& app);

}  // namespace tolvani
