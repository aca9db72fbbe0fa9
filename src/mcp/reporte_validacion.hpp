// The validation report that the protocol tools give a client.
#pragma once

#include <nlohmann/json.hpp>

#include "modelo/tipos.hpp"

namespace tolvani {

// ReporteValidacion: {"errores": findings sorted by block id (bytes),
// "funciones": [{"nombre", "parametros", "retorna"}] in program order,
// "valido": no finding}. Never fails.
nlohmann::json mcp_reporte_validacion(const Programa& programa);

}  // namespace tolvani
