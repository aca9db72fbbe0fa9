// The two fixed texts served to protocol clients: the guide for AI assistants
// and the JSON Schema of the ".tolvani" document. Both live in the source
// tree under recursos/ and are embedded in the executable when it is built.
#pragma once

#include <string_view>

namespace tolvani {

// The guide (Markdown, Spanish), ending with one line break.
extern const std::string_view GUIA_IA;

// The JSON Schema (draft 2020-12) of a ".tolvani" document, indented by two
// spaces, served as stored.
extern const std::string_view ESQUEMA_PROGRAMA;

}  // namespace tolvani
