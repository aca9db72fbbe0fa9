// A run's time bound, shared by the controller that sets it and the
// interpreter thread that honours it: inside a step (long texts compared,
// copied or joined) as well as between steps.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tolvani {

class PlazoEjecucion {
public:
    using Reloj = std::chrono::steady_clock;

    // Past `fin`, or `por_entrega` after the interpreter took its last
    // command (when not zero), or once cancelled, the run fails with
    // `mensaje` at the interpreter's next look.
    explicit PlazoEjecucion(std::string mensaje, Reloj::time_point fin = Reloj::time_point::max(),
                            std::chrono::milliseconds por_entrega = std::chrono::milliseconds::zero())
        : mensaje_(std::move(mensaje)), fin_(fin), por_entrega_(por_entrega) {}
    PlazoEjecucion(const PlazoEjecucion&) = delete;
    PlazoEjecucion& operator=(const PlazoEjecucion&) = delete;

    const std::string& mensaje() const { return mensaje_; }
    Reloj::time_point fin() const { return fin_; }
    std::chrono::milliseconds por_entrega() const { return por_entrega_; }

    // From any thread: the run stops at the interpreter's next look.
    void cancelar() { cancelado_.store(true, std::memory_order_relaxed); }
    bool cancelado() const { return cancelado_.load(std::memory_order_relaxed); }

    // Set by the interpreter when it stopped the run on this bound.
    bool agotado() const { return agotado_.load(std::memory_order_acquire); }
    void marcar_agotado() { agotado_.store(true, std::memory_order_release); }

    // The live bytes (memoria_viva) past which the run fails with "Memoria
    // insuficiente…", looked at between steps and inside long ones; a step
    // that would make a large block past it is refused before it does, and
    // what a step makes uncharged takes the process margen_techo() beyond it
    // at most before the run ends. Set before the run
    // starts (SIZE_MAX until then: the session sets the run's budget from
    // what the process holds as it starts).
    std::size_t limite_memoria() const { return limite_memoria_; }
    void fijar_limite_memoria(std::size_t bytes) { limite_memoria_ = bytes; }

    // The work units (bytes compared, copied or joined; pauses passed) the
    // run had charged at its last look: what a step did before it stopped.
    std::uint64_t trabajo() const { return trabajo_.load(std::memory_order_relaxed); }
    void anotar_trabajo(std::uint64_t n) { trabajo_.store(n, std::memory_order_relaxed); }

private:
    const std::string mensaje_;
    const Reloj::time_point fin_;
    const std::chrono::milliseconds por_entrega_;
    std::size_t limite_memoria_ = SIZE_MAX;
    std::atomic<bool> cancelado_{false};
    std::atomic<bool> agotado_{false};
    std::atomic<std::uint64_t> trabajo_{0};
};

// Work units between two looks at a run's bound: about a millisecond of
// copying or comparing bytes, and many thousand pauses passed in a batch
// (each counts TRABAJO_PAUSA), so the clock is read rarely while a step that
// moves gigabytes still stops within a few milliseconds of its bound.
inline constexpr std::int64_t TRAMO_TRABAJO = std::int64_t{1} << 20;
inline constexpr std::int64_t TRABAJO_PAUSA = 64;

// Thrown from deep inside an evaluation when the bound is passed; the
// interpreter thread turns it into the run's failure with the bound's message.
struct PlazoVencido {};

}  // namespace tolvani
