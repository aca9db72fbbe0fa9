#include "agente/turno.hpp"

#include <type_traits>
#include <variant>
#include <vector>

#include "agente/bucle.hpp"
#include "agente/cliente.hpp"
#include "agente/detener_agente.hpp"
#include "herramientas/contexto.hpp"
#include "herramientas/ejecutor.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

using json = nlohmann::json;

// A tool call on the interface thread: the tool works on a copy, and a
// change replaces the program under the edit rule, one undo step per turn.
void ejecutar_llamada(Aplicacion& app, evento_agente::LlamadaHerramienta& llamada) {
    auto& ea = app.estado_agente;
    Programa copia = clonar_programa(app.programa_actual);
    ResultadoAccion r = ejecutar_herramienta(llamada.nombre, llamada.entrada, copia, &ea.presupuesto_turno);
    if (r.cambio) {
        // One undo step for all of a turn's changes: its first one takes it.
        const Regla regla = ea.copia_revertir ? Regla::MismoPaso : Regla::Completa;
        if (!ea.copia_revertir)
            ea.copia_revertir = clonar_programa(ea.programa_enviado ? *ea.programa_enviado : app.programa_actual);
        editar(app, regla, [&](Programa& p) { p = std::move(copia); });
    }
    // A stopped turn no longer listens; the result is then dropped.
    llamada.respuesta.enviar(std::move(r));
}

}  // namespace

std::string contexto_agente(const Aplicacion& app) {
    const Funcion* visible = funcion_mostrada(app);
    std::string s = "<diagrama_actual funcion_visible=\"" + (visible ? visible->name : std::string()) + "\"";
    if (app.bloque_seleccionado) s += " bloque_seleccionado=\"" + *app.bloque_seleccionado + "\"";
    s += ">\n" + programa_para_agente(app.programa_actual) + "\n</diagrama_actual>";
    return s;
}

void enviar_mensaje_agente(Aplicacion& app, const std::string& texto) {
    auto& ea = app.estado_agente;
    const std::string t = recortar(texto);
    if (t.empty() || ea.ocupado) return;
    if (!ea.llave) {
        ea.mostrar_llave = true;
        return;
    }
    ea.chat.push_back(chat::Usuario{t});
    ea.texto_mensaje.clear();
    ea.ocupado = true;
    ea.inicio_turno = app.ahora();
    ea.copia_revertir.reset();
    ea.presupuesto_turno = PresupuestoEjecuciones();
    ea.programa_enviado = clonar_programa(app.programa_actual);
    ea.cancelar = std::make_shared<std::atomic<bool>>(false);
    auto [emisor, receptor] = crear_canal<EventoAgente>();
    ea.receptor_turno = std::move(receptor);
    auto datos = std::make_shared<DatosTurno>(DatosTurno{std::move(emisor), *ea.llave, ea.modelo, t,
                                                         contexto_agente(app), ea.conversacion, ea.cancelar});
    lanzar_hilo([datos] { hilo_turno_agente(std::move(*datos)); });
}

void hilo_turno_agente(DatosTurno d) {
    json copia;
    {
        std::lock_guard<std::mutex> g(d.conversacion->mutex);
        copia = d.conversacion->mensajes;
    }
    copia.push_back({{"role", "user"},
                     {"content", json::array({{{"type", "text"}, {"text", d.contexto + "\n\n" + d.texto}}})}});
    std::optional<std::string> error;
    try {
        error = bucle_agente(copia, d.llave, d.modelo, d.eventos, *d.cancelar);
    } catch (const std::bad_alloc&) {
        error = "No hubo memoria suficiente para esta conversación. Empiece una nueva conversación.";
    } catch (const std::exception& e) {
        error = std::string("El agente falló: ") + e.what();
    }
    if (error) enviar_evento(d.eventos, evento_agente::Error{acotar_texto_mostrado(std::move(*error))});
    enviar_evento(d.eventos, evento_agente::Estado{std::nullopt});
    // Before `Fin`: a message sent in the frame that handles `Fin` copies
    // the history with this turn in it. A failed or stopped turn leaves the
    // history as it was.
    if (!error && !d.cancelar->load()) {
        std::lock_guard<std::mutex> g(d.conversacion->mutex);
        d.conversacion->mensajes = std::move(copia);
    }
    enviar_evento(d.eventos, evento_agente::Fin{});
}

void aplicar_eventos_agente(Aplicacion& app) {
    auto& ea = app.estado_agente;
    if (!ea.receptor_turno) return;
    std::vector<EventoAgente> lote;
    while (auto e = ea.receptor_turno->intentar_recibir()) lote.push_back(std::move(*e));
    // A worker that ended without its `Fin` (it died, or its channel went)
    // closes the channel: the turn ends here as a failure, never stays busy.
    const bool sin_emisor = !ea.receptor_turno->abierto();
    bool fin = false;
    for (auto& evento : lote) {
        if (std::holds_alternative<evento_agente::Fin>(evento)) {
            fin = true;
            break;  // what follows `Fin` in this frame's batch is dropped
        }
        std::visit(
            [&](auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, evento_agente::Texto>) {
                    ea.chat.push_back(chat::Respuesta{std::move(e.texto)});
                } else if constexpr (std::is_same_v<T, evento_agente::Actividad>) {
                    ea.chat.push_back(chat::Accion{std::move(e.resumen), e.es_error});
                } else if constexpr (std::is_same_v<T, evento_agente::Estado>) {
                    ea.texto_estado = std::move(e.texto);
                } else if constexpr (std::is_same_v<T, evento_agente::Error>) {
                    ea.chat.push_back(chat::Fallo{std::move(e.texto)});
                } else if constexpr (std::is_same_v<T, evento_agente::LlamadaHerramienta>) {
                    ejecutar_llamada(app, e);
                }
            },
            evento);
    }
    if (!fin && sin_emisor) {
        ea.chat.push_back(chat::Fallo{"El agente terminó sin responder."});
        fin = true;
    }
    if (fin) terminar_turno(ea);
    if (ea.ocupado) app.puertos.ventana->pedir_repintado(REPINTADO_AGENTE);
}

}  // namespace tolvani
