// The validation report that the protocol tools give a client.
#pragma once

#include <cstddef>

#include <nlohmann/json.hpp>

#include "ejecucion/presupuesto.hpp"
#include "modelo/tipos.hpp"
#include "validacion/validacion.hpp"

namespace tolvani {

// The findings a report lists at most.
inline constexpr std::size_t MAX_HALLAZGOS_REPORTE = 10000;

// ReporteValidacion: {"errores": findings sorted by block id (bytes),
// "funciones": [{"nombre", "parametros", "retorna"}] in program order,
// "valido": no finding}, made within `pr`: it lists at most
// MAX_HALLAZGOS_REPORTE findings, and of the findings and then the functions
// only what fits in the reply `pr` has left, as the report is written there
// (indented, inside a text); what it leaves out, a "nota" counts. What it
// keeps is charged to `pr`. The validation itself runs within `pr`'s time
// and memory too: once they are passed it throws CotaAgotada.
nlohmann::json mcp_reporte_validacion(const Programa& programa, PresupuestoEjecuciones& pr);
// The same of the findings `errores` that validar_programa gave for `programa`.
nlohmann::json mcp_reporte_validacion(const Programa& programa, const ErroresValidacion& errores,
                                      PresupuestoEjecuciones& pr);

}  // namespace tolvani
