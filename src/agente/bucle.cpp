/*
 * Runs one assistant turn as a request loop. Each step serialises the whole conversation with the
 * system prompt and the tool definitions, posts it, validates the reply and appends it to the
 * history. It then forwards the reply's text to the interface. When the model asks for tools, each
 * call goes to the interface thread and is awaited, and the results go back as the next user
 * message. Each event send wakes the window. The turn ends on a reply without tool use, on an
 * error returned as text, on cancellation, or after LIMITE_PASOS_AGENTE steps.
 */
#include "agente/bucle.hpp"

#include <chrono>
#include <thread>

#include "agente/cliente.hpp"
#include "agente/llave.hpp"
#include "app/plataforma.hpp"
#include "herramientas/definiciones.hpp"
#include "modelo/json_lector.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

using json = nlohmann::json;

// substr clamps to the string's length, so a shorter s just compares unequal.
bool empieza(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

// A tool's answer, polled: the call may still sit in the event channel when
// the interface stops the turn, and then nobody would ever answer or close it.
std::optional<ResultadoAccion> esperar_resultado(Receptor<ResultadoAccion>& r, const Emisor<EventoAgente>& eventos) {
    // Polls every 2 ms instead of blocking. It gives up once the result channel or the event
    // channel closes, or the client is closing. Before giving up it reads once more, so an answer
    // that landed just before the close is not lost.
    for (;;) {
        if (auto v = r.intentar_recibir()) return v;
        if (!r.abierto() || !eventos.abierto() || cerrando()) return r.intentar_recibir();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

const json& campo(const json& objeto, const char* clave) {
    // Missing keys and non-objects yield one static null, so callers can chain lookups and type
    // checks without testing for presence.
    static const json nulo;
    if (!objeto.is_object()) return nulo;
    auto it = objeto.find(clave);
    return it == objeto.end() ? nulo : *it;
}

constexpr std::string_view NO_VALIDA = "Respuesta no válida del servicio: ";

}  // namespace

std::string acotar_texto_mostrado(std::string texto) {
    if (texto.size() <= MAX_TEXTO_MOSTRADO) return texto;
    std::size_t n = MAX_TEXTO_MOSTRADO;
    while (n > 0 && (static_cast<unsigned char>(texto[n]) & 0xC0) == 0x80) --n;
    texto.resize(n);
    texto += "\n\n[La respuesta pasaba de 1 MiB: aquí se muestra sólo su principio.]";
    return texto;
}

std::variant<json, std::string> leer_respuesta(const std::string& cuerpo) {
    // Encoding is checked before parsing, so a non-UTF-8 body gets its own message.
    if (!es_utf8_valido(cuerpo)) return std::string(NO_VALIDA) + "no es texto UTF-8.";
    std::string error;
    auto v = leer_json(cuerpo, &error);
    if (!v) {
        // The parser's depth-limit error is recognised by its opening words and reported with
        // PROFUNDIDAD_MAXIMA_JSON instead of the raw text.
        if (error.starts_with("recursion limit exceeded"))
            return std::string(NO_VALIDA) + "anidada a más de " + std::to_string(PROFUNDIDAD_MAXIMA_JSON) +
                   " niveles.";
        return std::string(NO_VALIDA) + "no es JSON (" + error + ").";
    }
    // Only what the loop relies on is enforced: a top-level object, and a content that, if
    // present, is an array of objects. A missing content passes and is treated as empty later.
    bool forma = v->is_object();
    if (forma) {
        auto c = v->find("content");
        if (c != v->end()) {
            forma = c->is_array();
            for (std::size_t i = 0; forma && i < c->size(); ++i) forma = (*c)[i].is_object();
        }
    }
    if (!forma) return std::string(NO_VALIDA) + "no tiene la forma de un mensaje.";
    return std::move(*v);
}

bool modelo_con_respaldo(std::string_view m) { return empieza(m, "claude-opus-5") || empieza(m, "claude-fable-5"); }

bool modelo_con_thinking(std::string_view m) {
    for (std::string_view p : {"claude-haiku", "claude-3", "claude-opus-4-0", "claude-opus-4-1", "claude-opus-4-5",
                               "claude-sonnet-4-0", "claude-sonnet-4-5"})
        if (empieza(m, p)) return false;
    return true;
}

std::vector<std::string> cabeceras_base(const std::string& llave) {
    return {"x-api-key: " + llave, "anthropic-version: 2023-06-01"};
}

std::vector<std::string> cabeceras_mensajes(const std::string& llave, const std::string& modelo) {
    auto c = cabeceras_base(llave);
    // The beta header and the body's "fallbacks" field go together, both decided by
    // modelo_con_respaldo.
    if (modelo_con_respaldo(modelo)) c.push_back("anthropic-beta: server-side-fallback-2026-07-01");
    return c;
}

json cuerpo_mensajes(const json& mensajes, const std::string& modelo) {
    const json efimero = {{"type", "ephemeral"}};
    json c = json::object();
    c["cache_control"] = efimero;
    if (modelo_con_respaldo(modelo)) c["fallbacks"] = "default";
    c["max_tokens"] = MAX_TOKENS;
    c["messages"] = mensajes;
    c["model"] = modelo;
    // The system prompt is sent as a one-element array of text blocks that carries its own
    // cache_control.
    c["system"] = json::array({{{"type", "text"}, {"text", std::string(PROMPT_SISTEMA)}, {"cache_control", efimero}}});
    if (modelo_con_thinking(modelo)) c["thinking"] = {{"type", "adaptive"}};
    c["tools"] = definiciones_herramientas();
    return c;
}

// Compact output (indent −1). The replace handler substitutes invalid UTF-8 instead of throwing,
// so a bad string in the history cannot abort the dump.
std::string volcar(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

bool enviar_evento(Emisor<EventoAgente>& eventos, EventoAgente evento) {
    const bool ok = eventos.enviar(std::move(evento));
    // The window is woken whether or not the send succeeded. The result tells the caller whether
    // the interface still listens.
    despertar_interfaz();
    return ok;
}

std::optional<std::string> bucle_agente(json& conversacion, const std::string& llave, const std::string& modelo,
                                        Emisor<EventoAgente>& eventos, const std::atomic<bool>& cancelar) {
    // A failure to create the client becomes the turn's error. The client lives for the whole
    // turn, so each step reuses its handle.
    auto hecho = cliente_http();
    if (auto* e = std::get_if<std::string>(&hecho)) return *e;
    ClienteHttp& cliente = std::get<ClienteHttp>(hecho);
    // A key that would break a header line never reaches one.
    if (!llave_valida(llave)) return std::string("La llave contiene caracteres no válidos.");

    // Steps count from 1. Cancellation is checked at the top of each step and again after the
    // network call, since the request itself may take long.
    for (int paso = 1; paso <= LIMITE_PASOS_AGENTE; ++paso) {
        if (cancelar.load()) return std::string("Cancelado.");
        enviar_evento(eventos, evento_agente::Estado{paso == 1 ? "Pensando…" : "Trabajando…"});

        const std::string cuerpo = volcar(cuerpo_mensajes(conversacion, modelo));
        // The size limit is checked on the exact text that would be sent, so an oversized history
        // fails before any upload.
        if (cuerpo.size() > MAX_CONVERSACION)
            return std::string(
                "La conversación pasó de 32 MiB y ya no se puede enviar. Empiece una nueva conversación.");
        auto r = cliente.enviar("/v1/messages", cabeceras_mensajes(llave, modelo), cuerpo,
                                cliente.config().tiempo_mensajes);
        if (auto* fallo = std::get_if<std::string>(&r)) return error_contactar(*fallo);
        const RespuestaHttp& resp = std::get<RespuestaHttp>(r);
        // Non-2xx statuses become user texts. The body is read leniently, since leer_cuerpo yields
        // null on bad input, only to extract error.message.
        if (resp.estado < 200 || resp.estado > 299)
            return mensaje_error_api(static_cast<std::uint16_t>(resp.estado), mensaje_de_cuerpo(leer_cuerpo(resp.cuerpo)));
        // A reply that arrives after cancellation is dropped without being appended.
        if (cancelar.load()) return std::string("Cancelado.");
        auto leida = leer_respuesta(resp.cuerpo);
        if (auto* e = std::get_if<std::string>(&leida)) return *e;
        const json respuesta = std::move(std::get<json>(leida));

        const json& motivo_v = campo(respuesta, "stop_reason");
        // A missing or non-string stop_reason reads as empty, which falls through to a successful
        // end below.
        const std::string motivo = motivo_v.is_string() ? motivo_v.get<std::string>() : std::string();
        if (motivo == "max_tokens") return std::string("La respuesta se cortó por largo. Pida el cambio en partes más pequeñas.");
        if (motivo == "refusal") return std::string("Claude declinó esta solicitud. Intente reformularla.");

        const json& contenido_v = campo(respuesta, "content");
        const json contenido = contenido_v.is_array() ? contenido_v : json::array();
        // The assistant message is appended before any tool runs, with content forced to an array,
        // so the tool_result message that follows has its tool_use turn before it.
        conversacion.push_back({{"role", "assistant"}, {"content", contenido}});

        std::string texto;
        bool primero = true;
        // Text blocks are joined with blank lines, and other blocks or non-string texts are
        // skipped. Example: "A", a tool_use, then "B" give "A\n\nB".
        for (const json& b : contenido) {
            if (campo(b, "type") != "text") continue;
            const json& t = campo(b, "text");
            if (!t.is_string()) continue;
            if (!primero) texto += "\n\n";
            texto += t.get<std::string>();
            primero = false;
        }
        // Whitespace-only text is not shown. The shown copy is capped while the history keeps the
        // full reply.
        if (!recortar(texto).empty()) enviar_evento(eventos, evento_agente::Texto{acotar_texto_mostrado(std::move(texto))});

        if (motivo == "tool_use") {
            enviar_evento(eventos, evento_agente::Estado{"Aplicando cambios…"});
            json resultados = json::array();
            for (const json& b : contenido) {
                if (campo(b, "type") != "tool_use") continue;
                // Each call gets its own channel, whose sender travels inside the event, so the
                // interface answers this call alone.
                auto [emisor, receptor] = crear_canal<ResultadoAccion>();
                const json& nombre = campo(b, "name");
                evento_agente::LlamadaHerramienta llamada{std::move(emisor),
                                                          nombre.is_string() ? nombre.get<std::string>() : "",
                                                          campo(b, "input")};
                // If the interface is gone, either when the call is sent or while it is awaited,
                // the turn ends with the closed-window text and the results gathered so far are
                // discarded.
                if (!enviar_evento(eventos, std::move(llamada))) return error_ventana_cerrada();
                auto resultado = esperar_resultado(receptor, eventos);
                if (!resultado) return error_ventana_cerrada();
                enviar_evento(eventos, evento_agente::Actividad{resultado->resumen, resultado->es_error});
                // Each result echoes the block's id as-is (null if absent) so it pairs with its
                // call.
                resultados.push_back({{"type", "tool_result"},
                                      {"tool_use_id", campo(b, "id")},
                                      {"content", resultado->texto},
                                      {"is_error", resultado->es_error}});
            }
            // All results of one step go back as a single user message, then the next request is
            // made.
            conversacion.push_back({{"role", "user"}, {"content", std::move(resultados)}});
        } else if (motivo != "pause_turn") {
            return std::nullopt;
        }
    }
    // Reached only when every step ended in tool_use or pause_turn.
    return std::string("Se alcanzó el límite de pasos del agente.");
}

}  // namespace tolvani
