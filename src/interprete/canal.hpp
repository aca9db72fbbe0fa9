// Unbounded two-ended channel between the interpreter thread and its controller.
//
// Sending never blocks and fails once the receiving end is gone; receiving
// blocks until a message arrives or the sending end is gone, and every message
// queued before the closure is still delivered. Each end is move-only; a
// moved-from end closes nothing.
//
// The two threads of a run take turns on every step, so a plain mutex and
// condition variable hand-off (tens of microseconds across cores) would
// dominate the step cost. The receiver therefore spins for a few microseconds
// on an atomic count before it parks, and the sender notifies only a parked
// receiver. Spinning is done only when two or more CPUs are available: on a
// single CPU it would steal the time slice of the very thread it waits for.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tolvani {

namespace detalle_canal {

// True when the process may run on two or more CPUs (computed once).
bool hay_varias_cpu();
// One CPU relax instruction (pause on x86, yield on ARM, nothing elsewhere).
void relajar_cpu();

template <class T>
struct Estado {
    std::mutex m;
    std::condition_variable cv;
    std::deque<T> cola;
    std::atomic<std::size_t> pendientes{0};  // queue length, readable without the lock
    std::atomic<bool> emisor_vivo{true};
    std::atomic<bool> receptor_vivo{true};
    bool receptor_dormido = false;  // guarded by m

    void cerrar_emisor() {
        {
            std::lock_guard<std::mutex> g(m);
            emisor_vivo.store(false, std::memory_order_release);
        }
        cv.notify_all();
    }
    void cerrar_receptor() {
        std::deque<T> descartados;
        {
            std::lock_guard<std::mutex> g(m);
            receptor_vivo.store(false, std::memory_order_release);
            descartados.swap(cola);
            pendientes.store(0, std::memory_order_release);
        }
        cv.notify_all();
        // The dropped messages are destroyed outside the lock.
    }
};

}  // namespace detalle_canal

template <class T>
class Emisor {
public:
    Emisor() = default;
    explicit Emisor(std::shared_ptr<detalle_canal::Estado<T>> e) : e_(std::move(e)) {}
    Emisor(const Emisor&) = delete;
    Emisor& operator=(const Emisor&) = delete;
    Emisor(Emisor&& o) noexcept : e_(std::move(o.e_)) {}
    Emisor& operator=(Emisor&& o) noexcept {
        if (this != &o) {
            cerrar();
            e_ = std::move(o.e_);
        }
        return *this;
    }
    ~Emisor() { cerrar(); }

    // Queues the message; false (message dropped) when the receiver is gone or
    // this end is closed.
    bool enviar(T valor) {
        if (!e_) return false;
        bool despertar;
        {
            std::lock_guard<std::mutex> g(e_->m);
            if (!e_->receptor_vivo.load(std::memory_order_relaxed)) return false;
            e_->cola.push_back(std::move(valor));
            e_->pendientes.fetch_add(1, std::memory_order_release);
            despertar = e_->receptor_dormido;
        }
        if (despertar) e_->cv.notify_one();
        return true;
    }

    // Whether the receiving end still exists.
    bool abierto() const { return e_ && e_->receptor_vivo.load(std::memory_order_acquire); }

    void cerrar() {
        if (e_) {
            e_->cerrar_emisor();
            e_.reset();
        }
    }

private:
    std::shared_ptr<detalle_canal::Estado<T>> e_;
};

template <class T>
class Receptor {
public:
    Receptor() = default;
    explicit Receptor(std::shared_ptr<detalle_canal::Estado<T>> e) : e_(std::move(e)) {}
    Receptor(const Receptor&) = delete;
    Receptor& operator=(const Receptor&) = delete;
    Receptor(Receptor&& o) noexcept : e_(std::move(o.e_)) {}
    Receptor& operator=(Receptor&& o) noexcept {
        if (this != &o) {
            cerrar();
            e_ = std::move(o.e_);
        }
        return *this;
    }
    ~Receptor() { cerrar(); }

    // Blocks until a message arrives; nullopt once the sender is gone and the
    // queue is empty (or this end is closed).
    std::optional<T> recibir() {
        if (!e_) return std::nullopt;
        auto& e = *e_;
        if (e.pendientes.load(std::memory_order_acquire) == 0 && detalle_canal::hay_varias_cpu())
            esperar_girando();
        std::unique_lock<std::mutex> g(e.m);
        while (e.cola.empty() && e.emisor_vivo.load(std::memory_order_relaxed)) {
            e.receptor_dormido = true;
            e.cv.wait(g);
            e.receptor_dormido = false;
        }
        if (e.cola.empty()) return std::nullopt;
        std::optional<T> r(std::move(e.cola.front()));
        e.cola.pop_front();
        e.pendientes.fetch_sub(1, std::memory_order_relaxed);
        return r;
    }

    // Takes a queued message without waiting; nullopt when none is queued.
    std::optional<T> intentar_recibir() {
        if (!e_) return std::nullopt;
        std::lock_guard<std::mutex> g(e_->m);
        if (e_->cola.empty()) return std::nullopt;
        std::optional<T> r(std::move(e_->cola.front()));
        e_->cola.pop_front();
        e_->pendientes.fetch_sub(1, std::memory_order_relaxed);
        return r;
    }

    // Whether the sending end still exists (queued messages may remain either way).
    bool abierto() const { return e_ && e_->emisor_vivo.load(std::memory_order_acquire); }

    void cerrar() {
        if (e_) {
            e_->cerrar_receptor();
            e_.reset();
        }
    }

private:
    // Polls for about 20 µs, then yields a few times, before the caller parks.
    void esperar_girando() {
        auto& e = *e_;
        auto listo = [&] {
            return e.pendientes.load(std::memory_order_acquire) != 0 ||
                   !e.emisor_vivo.load(std::memory_order_acquire);
        };
        const auto limite = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        for (;;) {
            for (int i = 0; i < 64; ++i) {
                if (listo()) return;
                detalle_canal::relajar_cpu();
            }
            if (std::chrono::steady_clock::now() >= limite) break;
        }
        for (int i = 0; i < 4; ++i) {
            if (listo()) return;
            std::this_thread::yield();
        }
    }

    std::shared_ptr<detalle_canal::Estado<T>> e_;
};

template <class T>
std::pair<Emisor<T>, Receptor<T>> crear_canal() {
    auto e = std::make_shared<detalle_canal::Estado<T>>();
    return {Emisor<T>(e), Receptor<T>(e)};
}

}  // namespace tolvani
