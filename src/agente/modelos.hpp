// The model list: proves that a key works and tells which models it may use.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/aplicacion.hpp"

namespace tolvani {

// While a fetch is pending, each frame asks for the next within this.
inline constexpr std::chrono::milliseconds REPINTADO_MODELOS{150};
inline constexpr const char* MODELO_PREFERIDO = "claude-opus-5";

// Starts a fetch of the model list with `llave`; an older pending fetch is
// forgotten.
void pedir_modelos(Aplicacion& app, const std::string& llave);

// Body of the fetch thread: one request, one result on `resultado`.
void hilo_modelos(Emisor<ResultadoModelos> resultado, const std::string& llave);

// One element of the reply's "data": an object with a text "id"; the name is
// "display_name" when that is text, else the id.
std::optional<ModeloDisponible> leer_lista_modelos(const nlohmann::json& elemento);

// The model chosen for a received list: the current choice (trimmed) when
// listed, else the preferred one when listed, else the first.
std::string elegir_modelo(const std::string& actual, const std::vector<ModeloDisponible>& lista);

// Once per frame, before the turn's events: takes a fetch's result.
void aplicar_lista_modelos(Aplicacion& app);

// The key form's submit: the trimmed `texto_llave`, refused when it holds a
// control character, else a fetch with it.
void enviar_formulario_llave(Aplicacion& app);

}  // namespace tolvani
