// The outcome of one assistant tool call.
#pragma once

#include <string>

namespace tolvani {

struct ResultadoAccion {
    std::string texto;    // what the model reads
    std::string resumen;  // one line for the user's transcript
    bool es_error = false;
    bool cambio = false;  // the program copy changed and replaces the current program
    bool operator==(const ResultadoAccion&) const = default;
};

}  // namespace tolvani
