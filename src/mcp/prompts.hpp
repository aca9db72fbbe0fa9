// The two prompts of the protocol server: "auditar" and "diagramar".
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tolvani {

// The "prompts/list" rows: name, title, description and the one required
// argument of each prompt, "auditar" first.
nlohmann::json mcp_lista_prompts();

// The "prompts/get" result {"description", "messages": [one user message]}
// for `nombre`, with the argument taken from `argumentos` when that is an
// object holding it as a text (else the prompt's fallback); nothing when no
// prompt has that name.
std::optional<nlohmann::json> mcp_obtener_prompt(std::string_view nombre, const nlohmann::json& argumentos);

}  // namespace tolvani
