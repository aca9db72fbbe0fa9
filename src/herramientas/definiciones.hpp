// The eight editing tools as the model service sees them: name, Spanish
// description and input schema of each.
#pragma once

#include <nlohmann/json.hpp>

namespace tolvani {

// A JSON array of eight tool definitions in their fixed order; only the last
// carries the prompt-caching mark. Never fails.
nlohmann::json definiciones_herramientas();

}  // namespace tolvani
