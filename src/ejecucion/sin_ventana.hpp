// A run without a window, stepped on the calling thread, and its JSON report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelo/tipos.hpp"

namespace tolvani {

// The block a run of `funcion` starts at: nothing for Main (no name given)
// or for a name no function has.
std::optional<IdBloque> inicio_de_funcion(const Programa& programa, const std::optional<std::string>& funcion);

// Runs `programa` (a copy) with the seed 12345, feeding `entradas` in order,
// until it ends, needs an input that is not there, or reaches `limite` steps.
// Returns the run report (ReporteEjecucion); never fails, and with `cota`
// its report is written within it (the short one past it, reporte_corto).
class Cota;
nlohmann::json ejecutar_sin_ventana(const Programa& programa, const std::vector<std::string>& entradas,
                                    std::uint64_t limite, const std::optional<std::string>& funcion,
                                    Cota* cota = nullptr);
// The same on a program the caller shares with the run, which nothing
// copies and nothing may change while it lasts.
nlohmann::json ejecutar_sin_ventana(const std::shared_ptr<const Programa>& programa,
                                    const std::vector<std::string>& entradas, std::uint64_t limite,
                                    const std::optional<std::string>& funcion, Cota* cota = nullptr);

// The run report of a Sesion as it stands, `usadas` inputs handed over.
struct Sesion;
nlohmann::json reporte_de_sesion(const Sesion& sesion, std::size_t usadas);
// The same, taking the console and trace texts out of `sesion` (left with
// those texts empty): the report does not hold them twice. With `cota`, each
// line written looks at its time and memory; a report that does not fit
// them is the short one instead (reporte_corto, saying mensaje_de_corte): a
// run that started always ends as a run.
nlohmann::json reporte_de_sesion(Sesion&& sesion, std::size_t usadas, Cota* cota = nullptr);
// The block a run ended on: where it failed, or its last pause.
std::string bloque_donde_termino(const Sesion& sesion);
// Why a run's report was cut short by `e`: out of memory, "Memoria
// insuficiente para continuar la ejecución"; out of time, the deadline's
// text (mensaje_tiempo_agotado).
class CotaAgotada;
std::string mensaje_de_corte(const CotaAgotada& e);
// The report of a run whose own report its bounds cannot hold: state
// "error", `mensaje` on `bloque`, its steps and inputs used, nothing of its
// console, trace or variables.
nlohmann::json reporte_corto(const std::string& bloque, std::uint64_t pasos, std::size_t usadas,
                             const std::string& mensaje);

// The word for a console line's kind in a run report and the tools' console
// text: "salida", "entrada", "sistema" or "error".
enum class TipoLinea : std::uint8_t;
const char* texto_tipo_linea(TipoLinea t);

// "{:03} {} · {}" of a trace entry (step zero-padded to at least three
// digits, function, text), its text written straight into the line. With
// `citas`, the program's long texts are quoted through it.
class EntradaTraza;
class CitasPrograma;
std::string texto_traza(const EntradaTraza& e, CitasPrograma* citas = nullptr);

}  // namespace tolvani
