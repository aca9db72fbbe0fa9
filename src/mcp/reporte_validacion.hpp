// The validation report that the protocol tools give a client.
#pragma once

#include <nlohmann/json.hpp>

#include "modelo/cota.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// ReporteValidacion: {"errores": findings sorted by block id (bytes),
// "funciones": [{"nombre", "parametros", "retorna"}] in program order,
// "valido": no finding}. Never fails.
nlohmann::json mcp_reporte_validacion(const Programa& programa);
// The same within a request's bounds: the validation throws CotaAgotada
// once a bound of `cota` is passed.
nlohmann::json mcp_reporte_validacion(const Programa& programa, Cota& cota);

}  // namespace tolvani
