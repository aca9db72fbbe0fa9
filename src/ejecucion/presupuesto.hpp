// What the runs of one request may take together: one protocol request (or
// one batch line) or one assistant turn. Each run already stops at its own
// memory budget; these bounds keep many runs from adding up past it, a reply
// from growing without end, and one request from holding its caller.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "interprete/plazo.hpp"
#include "modelo/cota.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// What a process of ours holds of its own beside any request (its code,
// libraries, stacks and the allocator's slack): the protocol server and the
// command line leave it aside from a request's memory, so that the process
// as a whole stays within it.
inline constexpr std::size_t RESERVA_PROCESO = std::size_t{16} << 20;
// What the protocol server and the command line may hold on their heap
// while they serve a line or a command (their limite_proceso): what they
// hold as they start, and their memory (presupuesto_memoria) less the
// process's own and the room a step may still take past the bound before the
// run's next check ends it (margen_techo).
std::size_t limite_de_servicio();
// The same for the process's resident size (code, stacks and the
// allocator's kept pages included), from what it holds as it starts.
std::size_t residente_de_servicio();
// No reply of the protocol server is longer than this.
inline constexpr std::size_t MAX_RESPUESTA = std::size_t{64} << 20;
// A run's texts within a reply: the result is written out twice (value and
// text) and escaped, so what a request keeps is held to a quarter.
inline constexpr std::size_t MAX_RESULTADOS = MAX_RESPUESTA / 4;
// What one assistant tool result keeps for the model.
inline constexpr std::size_t MAX_RESULTADO_AGENTE = std::size_t{1} << 20;
// What the files written by one request (a batch line) may take together:
// four images or programs of the largest size.
inline constexpr std::size_t MAX_ESCRITURA = std::size_t{256} << 20;
// Where a text was cut to fit.
inline constexpr std::string_view MARCA_TRUNCADO = " … [truncado]";

// The time one request may spend running programs (60 s unless changed;
// tests set less), and the time of one assistant run on the window's thread.
std::chrono::milliseconds tiempo_peticion();
void fijar_tiempo_peticion(std::chrono::milliseconds t);
inline constexpr std::chrono::milliseconds TIEMPO_EJECUCION_AGENTE{5000};
// The longest one hand-over of the editor's run may keep the window from
// drawing: a step that runs longer ends the run with mensaje_paso_largo.
inline constexpr std::chrono::milliseconds TIEMPO_PASO_EDITOR{5000};

// "El paso tardó más de {} s; se detuvo la ejecución".
std::string mensaje_paso_largo(std::chrono::milliseconds t);
// The bound of an editor's run: TIEMPO_PASO_EDITOR for each hand-over.
std::shared_ptr<PlazoEjecucion> plazo_editor();

class PresupuestoEjecuciones {
public:
    // Memory: the run budget in force (presupuesto_memoria) for all runs.
    PresupuestoEjecuciones();
    PresupuestoEjecuciones(std::chrono::milliseconds tiempo, std::size_t memoria);

    std::chrono::milliseconds tiempo() const { return tiempo_; }
    std::chrono::steady_clock::time_point fin() const { return fin_; }
    bool vencido() const;
    // A bound for one run within this budget (its own, so that dropping the
    // run cancels no other): it fails with mensaje_tiempo_agotado at fin(),
    // inside a step as well as between steps.
    std::shared_ptr<PlazoEjecucion> plazo_ejecucion() const;
    // Bytes still free for the next run; what the request keeps is charged.
    std::size_t memoria() const { return memoria_; }
    // What the process may hold while this request is served, whatever was
    // charged: its memory beyond what the process held as it began, within
    // limite_proceso(). Its cotas and runs stop past it.
    std::size_t limite_vivo() const { return limite_vivo_; }
    // All it had, charged or free.
    std::size_t memoria_total() const { return memoria_ + cargado_; }
    bool memoria_excedida() const;
    // Takes `bytes`, or all that is free when less is; returns what it took,
    // which is what soltar may give back for this charge.
    std::size_t cargar(std::size_t bytes) {
        const std::size_t tomado = bytes < memoria_ ? bytes : memoria_;
        memoria_ -= tomado;
        cargado_ += tomado;
        return tomado;
    }
    // Gives back what cargar took for something held only for a while; never
    // more than is charged, so that no release makes memory out of nothing.
    void soltar(std::size_t tomado) {
        if (tomado > cargado_) tomado = cargado_;
        cargado_ -= tomado;
        memoria_ += tomado;
    }
    // Reading, checking, laying out or writing out a program: bounded by
    // what is left of the time and memory.
    Cota cota() const { return Cota(fin_, tiempo_, memoria_, limite_vivo_); }
    // Bytes the request may still write to files.
    std::size_t escritura() const { return escritura_; }
    void gastar_escritura(std::size_t bytes) { escritura_ = bytes < escritura_ ? escritura_ - bytes : 0; }
    // Bytes of results still allowed in the reply.
    std::size_t resultados() const { return resultados_; }
    void gastar_resultados(std::size_t bytes) { resultados_ = bytes < resultados_ ? resultados_ - bytes : 0; }
    // A message of a batch is served with the whole room, as it would be
    // alone, and then charged what it kept out of what was left before it.
    void fijar_resultados(std::size_t bytes) { resultados_ = bytes; }
    // A result found less left of resultados() than it needs, because
    // earlier messages of the batch took part of it: it cannot be given as
    // it would be alone, and the batch stops there instead of answering it cut.
    void sin_lugar_para_resultado() { sin_lugar_ = true; }
    bool sin_lugar() const { return sin_lugar_; }

private:
    std::chrono::milliseconds tiempo_;
    std::chrono::steady_clock::time_point fin_;
    std::size_t memoria_;
    std::size_t limite_vivo_;
    std::size_t cargado_ = 0;
    std::size_t resultados_ = MAX_RESULTADOS;
    std::size_t escritura_ = MAX_ESCRITURA;
    bool sin_lugar_ = false;
};

// A charge on `p` held only while this lives: given back on every path out,
// a CotaAgotada thrown by what it pays for included.
class CargaTemporal {
public:
    CargaTemporal(PresupuestoEjecuciones& p, std::size_t bytes) : p_(p), tomado_(p.cargar(bytes)) {}
    ~CargaTemporal() { p_.soltar(tomado_); }
    CargaTemporal(const CargaTemporal&) = delete;
    CargaTemporal& operator=(const CargaTemporal&) = delete;

private:
    PresupuestoEjecuciones& p_;
    std::size_t tomado_;
};

// While it lives, runs are bounded by at most `bytes` (the budget in force
// when smaller); the budget in force before comes back when it goes. Only
// for a run stepped on the creating thread, with no other run starting.
class MemoriaAcotada {
public:
    explicit MemoriaAcotada(std::size_t bytes);
    ~MemoriaAcotada();
    MemoriaAcotada(const MemoriaAcotada&) = delete;
    MemoriaAcotada& operator=(const MemoriaAcotada&) = delete;

private:
    std::size_t antes_;
};

// The bytes of `v` written as compact JSON (escapes counted). With `cota`,
// each element looks at its time (CotaAgotada past it).
std::size_t tamano_json(const nlohmann::json& v, Cota* cota = nullptr);

// Cuts the texts of `v` (and drops trailing elements of its arrays) so that
// written out it takes about `maximo` bytes at most; each cut text ends with
// MARCA_TRUNCADO and a shortened array with a last text saying how many
// elements it dropped. Returns the bytes it takes afterwards. With `cota`, as
// tamano_json.
std::size_t acotar_json(nlohmann::json& v, std::size_t maximo, Cota* cota = nullptr);

// How long after its deadline a request may still take to build the report
// of a run its deadline stopped, and its reply: the line is answered within
// its time and this.
inline constexpr std::chrono::milliseconds GRACIA_RESPUESTA{1500};
// What of it the reply keeps for itself once the report is made and cut: its
// wrapping and writing out. A reply of 10 MB takes some 0.4 s on a busy
// machine, after a report that may have used all the rest.
inline constexpr std::chrono::milliseconds RESERVA_RESPUESTA{500};

// `t` cut to `maximo` bytes (whole characters) with MARCA_TRUNCADO.
std::string acotar_texto(std::string t, std::size_t maximo);

// Steps `s` (inputs from `entradas`, `usadas` of them handed over, up to
// `limite` steps) until it stops by itself or, with a budget `p`, p's time
// is up (between steps, or inside one when `s` was started with
// p.plazo_ejecucion()); true in the second case. Without `p`: one batch for
// all it may run.
struct Sesion;
bool correr_con_plazo(Sesion& s, const std::vector<std::string>& entradas, std::size_t& usadas, std::uint64_t limite,
                      const PresupuestoEjecuciones* p);

// The run report of ejecutar_sin_ventana, run within `p`: the run's memory
// budget is what is left of p's (when `fijar_memoria`; the caller owns the
// process's budget), it stops with an error once p's time is up, and the
// report is cut to `maximo` bytes. With `tamano`, the report's tamano_json
// goes there (found while cutting, so the caller need not measure again).
nlohmann::json ejecutar_con_presupuesto(const Programa& programa, const std::vector<std::string>& entradas,
                                        std::uint64_t limite, const std::optional<std::string>& funcion,
                                        PresupuestoEjecuciones& p, bool fijar_memoria, std::size_t maximo,
                                        std::size_t* tamano = nullptr);
// The same on a program that several runs share: none copies it.
nlohmann::json ejecutar_con_presupuesto(const std::shared_ptr<const Programa>& programa,
                                        const std::vector<std::string>& entradas, std::uint64_t limite,
                                        const std::optional<std::string>& funcion, PresupuestoEjecuciones& p,
                                        bool fijar_memoria, std::size_t maximo, std::size_t* tamano = nullptr);

}  // namespace tolvani
