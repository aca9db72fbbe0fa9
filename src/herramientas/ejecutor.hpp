// Carries out one tool call of the assistant on a copy of the program. The
// arguments come from a remote model: they are read leniently (a missing key
// or a value of another JSON type counts as not given), every check runs
// before the first change, and no input makes the call throw.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ejecucion/presupuesto.hpp"

#include "herramientas/resultado.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// "Error: {mensaje}", "Error en {herramienta}", es_error, no change.
ResultadoAccion error_herramienta(std::string_view mensaje, std::string_view herramienta);

// Dispatches on the exact tool name. `programa` is the caller's copy: it is
// changed only when the result says `cambio`.
// `turno`, when given, is the budget all runs of one assistant turn share.
ResultadoAccion ejecutar_herramienta(std::string_view nombre, const nlohmann::json& argumentos, Programa& programa,
                                     PresupuestoEjecuciones* turno = nullptr);

// Steps a run on the calling thread stops at this many steps.
inline constexpr std::uint64_t PASOS_PRUEBA_AGENTE = 20000;

}  // namespace tolvani
