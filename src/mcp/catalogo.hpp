// The protocol server's tool list and the wrapping of a tool's outcome.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/herramientas.hpp"

namespace tolvani {

// One tool: its name, its row of "tools/list" (title, description,
// annotations, input schema) and what runs it.
struct HerramientaMcp {
    std::string nombre;
    nlohmann::json fila;
    SalidaHerramienta (*manejar)(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
};

// The ten tools in their fixed order: the one table that "tools/list" and
// "tools/call" both read, built once.
const std::vector<HerramientaMcp>& mcp_herramientas();

// The tool called exactly `nombre`, or null.
const HerramientaMcp* mcp_buscar_herramienta(std::string_view nombre);

// The rows of "tools/list", in order.
nlohmann::json mcp_lista_herramientas();

// {"properties": propiedades, "required": requeridos, "type": "object"}.
nlohmann::json esquema_herramienta(nlohmann::json propiedades, nlohmann::json requeridos);

// {"content": [{"text": T, "type": "text"}], "isError": es_error}: T is the
// text itself for a JSON string, else the value as JSON indented by two.
nlohmann::json mcp_resultado_herramienta(nlohmann::json valor, bool es_error);

// Appends mcp_resultado_herramienta(valor, es_error) as compact JSON, the
// value's text escaped once as it is written.
void mcp_escribir_resultado_herramienta(std::string& salida, const nlohmann::json& valor, bool es_error);

}  // namespace tolvani
