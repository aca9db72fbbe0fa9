// The protocol server's tool list and the wrapping of a tool's outcome.
#pragma once

#include <nlohmann/json.hpp>

namespace tolvani {

// The ten tool rows, in their fixed order, built afresh on every call.
nlohmann::json mcp_lista_herramientas();

// {"properties": propiedades, "required": requeridos, "type": "object"}.
nlohmann::json esquema_herramienta(nlohmann::json propiedades, nlohmann::json requeridos);

// {"content": [{"text": T, "type": "text"}], "isError": es_error}: T is the
// text itself for a JSON string, else the value as JSON indented by two.
nlohmann::json mcp_resultado_herramienta(nlohmann::json valor, bool es_error);

}  // namespace tolvani
