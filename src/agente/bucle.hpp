// The conversation loop of one assistant turn: requests to the model
// service, the replies' texts and tool calls handed to the interface thread.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado_agente.hpp"

namespace tolvani {

// 25 lines joined by line feeds, without a final one.
extern const std::string_view PROMPT_SISTEMA;

inline constexpr int LIMITE_PASOS_AGENTE = 25;
inline constexpr int MAX_TOKENS = 16000;

// The text of one reply kept for the transcript; the rest is dropped with a
// note, so a huge reply cannot swell the window (the history keeps it whole).
inline constexpr std::size_t MAX_TEXTO_MOSTRADO = 1u << 20;
// The history sent with every step, as JSON text: past it the turn fails.
inline constexpr std::size_t MAX_CONVERSACION = 32u << 20;

// `texto` cut to MAX_TEXTO_MOSTRADO bytes (whole characters) with the note.
std::string acotar_texto_mostrado(std::string texto);
// A successful reply's body read as the loop needs it: an object whose
// `content`, when present, is an array of objects. Else the error's text,
// "Respuesta no válida del servicio: …".
std::variant<nlohmann::json, std::string> leer_respuesta(const std::string& cuerpo);

// Byte-exact prefix rules on the model id.
bool modelo_con_respaldo(std::string_view modelo);   // beta header and "fallbacks"
bool modelo_con_thinking(std::string_view modelo);

// The request of one step: headers (without content-type) and body.
std::vector<std::string> cabeceras_mensajes(const std::string& llave, const std::string& modelo);
nlohmann::json cuerpo_mensajes(const nlohmann::json& mensajes, const std::string& modelo);
// The headers every request carries: the key and the API version.
std::vector<std::string> cabeceras_base(const std::string& llave);
// JSON text of a request body (keys in byte order, invalid UTF-8 replaced).
std::string volcar(const nlohmann::json& v);

// Sends an event and wakes the window; false when the interface is gone.
bool enviar_evento(Emisor<EventoAgente>& eventos, EventoAgente evento);

// One turn on `conversacion`, which already ends with the turn's user
// message; the loop only appends. Nothing on success, else the error's text.
std::optional<std::string> bucle_agente(nlohmann::json& conversacion, const std::string& llave,
                                        const std::string& modelo, Emisor<EventoAgente>& eventos,
                                        const std::atomic<bool>& cancelar);

}  // namespace tolvani
