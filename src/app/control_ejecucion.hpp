// Running the program in the editor: starting a run, stepping it by hand or
// by itself at the chosen speed, stepping back, and the breakpoint test.
// Interface thread only; every operation that moves the run blocks until the
// interpreter stands still again, at most TIEMPO_PASO_EDITOR per hand-over (a
// step that runs longer ends the run at its block).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "app/aplicacion.hpp"
#include "validacion/validacion.hpp"

namespace tolvani {

// ---- Speeds ----

struct Velocidad {
    std::string_view nombre;
    std::uint64_t ms_por_paso;  // unused by "Instantáneo"
};

inline constexpr std::array<Velocidad, 5> VELOCIDADES{{
    {"Lento", 1100},
    {"Normal", 550},
    {"Rápido", 180},
    {"Turbo", 40},
    {"Instantáneo", 0},
}};
// Any index from this one on steps as "Instantáneo".
inline constexpr std::uint64_t INDICE_INSTANTANEO = 4;
// The stored index as a row of VELOCIDADES: anything above the last row
// counts as the last one.
constexpr std::size_t indice_velocidad(std::uint64_t guardado) {
    return guardado >= VELOCIDADES.size() ? VELOCIDADES.size() - 1 : static_cast<std::size_t>(guardado);
}
// Time within which "Instantáneo" may start new steps in one frame.
inline constexpr std::chrono::milliseconds PRESUPUESTO_INSTANTANEO{12};
// The longest a single hand-over of many steps should last, so a burst ends
// at most this long after its deadline.
inline constexpr std::chrono::milliseconds TRAMO_MAXIMO{1};
// How far back `ultimo_paso` is put when running starts, so the first step is
// due at once at every speed.
inline constexpr std::chrono::seconds ADELANTO_PRIMER_PASO{5};

// ---- Pieces of the start ----

// Ids of the functions reachable from `inicio`: a function is reached when
// its key (clave_funcion) is a word, lower-cased, of a reached body's block text.
std::unordered_set<IdBloque> funciones_alcanzables(const Programa& p, const IdBloque& inicio);

// The first finding (block id, message), in block-id byte order, whose block
// lies in a reachable function; nothing when none does.
std::optional<std::pair<IdBloque, std::string>> primer_error_alcanzable(
    const ErroresValidacion& errores, const Programa& p, const std::unordered_set<IdBloque>& alcanzables);

// The seed for a run started at `t`: nanoseconds since 1970, or 7 before it.
std::uint64_t semilla_de(InstantePared t);

// The block ids that carry a breakpoint in `p`, for a batched advance; null
// when there are none.
std::shared_ptr<const std::vector<std::string>> paradas_de(const Programa& p);

// Up to `pasos` steps of a paused run, stopping where single steps would stop
// (input, end, error, step limit) or at the first pause before a block of
// `paradas`. Leaves the Sesion as that many avanzar_sesion calls would.
void avanzar_lote(Sesion& s, std::uint64_t pasos, std::shared_ptr<const std::vector<std::string>> paradas);

// Sends `condicion` to the interpreter at the current pause and waits for its
// answer, dropping whatever else arrives meanwhile: the truth value, or the
// interpreter's message. Absent when the run is gone before it answers.
std::optional<std::variant<bool, std::string>> evaluar_en_sesion(Sesion& s, const std::string& condicion);

// ---- Operations ----

// True when a run exists afterwards (an active one, or a new one stopped
// before its first block); false when validation findings refused the start.
bool iniciar_ejecucion(Aplicacion& app);

// Replays the run to one step before where it stands.
void paso_atras(Aplicacion& app);

// Whether automatic stepping must stop before the block the run stands at.
bool probar_condicion(Aplicacion& app);

// Run or continue (F5 and the run button): on a successful start, automatic
// stepping goes on with its first step due at once.
void correr_o_continuar(Aplicacion& app);
// Pause: automatic stepping stops; the run stays.
void pausar_ejecucion(Aplicacion& app);
// One step by hand (F10 and the step button).
void dar_paso(Aplicacion& app);
// The debug step (F6): debug view on (saved the first time), the Variables
// tab, then one step by hand.
void paso_depuracion(Aplicacion& app);

// Step 6 of the frame: the automatic stepping while `corriendo`.
void paso_automatico(Aplicacion& app);

// The frame's last step: once the run has ended (finished, failed, stopped,
// or dropped with its program), its interpreter thread is joined, so that
// its frames are gone, and the allocator gives back what the run freed.
// Once per run; a run that stands at a pause or waits for input keeps its
// memory, as does the one a step back replays.
void devolver_memoria_al_terminar(Aplicacion& app);

}  // namespace tolvani
