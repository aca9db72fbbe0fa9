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
#include <vector>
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

// A lock for the few instructions of a queue push or pop. A futex-backed
// mutex makes the two sides of a run fall into the kernel whenever they touch
// the queue at the same moment, which is every step.
class Cerrojo {
public:
    void lock() {
        while (ocupado_.exchange(true, std::memory_order_acquire)) {
            while (ocupado_.load(std::memory_order_relaxed)) relajar_cpu();
        }
    }
    void unlock() { ocupado_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> ocupado_{false};
};

// A growable ring of slots. Unlike std::deque it keeps its storage once
// grown, so the steady back-and-forth of a run allocates nothing here, and
// no block is allocated by one thread and freed by the other.
template <class T>
class Anillo {
public:
    bool empty() const { return cuantos_ == 0; }
    void push_back(T v) {
        if (cuantos_ == ranuras_.size()) crecer();
        ranuras_[(inicio_ + cuantos_) % ranuras_.size()].emplace(std::move(v));
        ++cuantos_;
    }
    T sacar_frente() {
        auto& r = ranuras_[inicio_];
        T v(std::move(*r));
        r.reset();
        inicio_ = (inicio_ + 1) % ranuras_.size();
        --cuantos_;
        return v;
    }
    void swap(Anillo& o) noexcept {
        ranuras_.swap(o.ranuras_);
        std::swap(inicio_, o.inicio_);
        std::swap(cuantos_, o.cuantos_);
    }

private:
    void crecer() {
        std::vector<std::optional<T>> nuevas(ranuras_.empty() ? 8 : ranuras_.size() * 2);
        for (std::size_t i = 0; i < cuantos_; ++i)
            nuevas[i] = std::move(ranuras_[(inicio_ + i) % ranuras_.size()]);
        ranuras_.swap(nuevas);
        inicio_ = 0;
    }
    std::vector<std::optional<T>> ranuras_;
    std::size_t inicio_ = 0;
    std::size_t cuantos_ = 0;
};

template <class T>
struct Estado {
    Cerrojo cola_cerrojo;
    Anillo<T> cola;                          // guarded by cola_cerrojo
    std::atomic<std::size_t> pendientes{0};  // queue length, readable without the lock
    std::atomic<bool> emisor_vivo{true};
    std::atomic<bool> receptor_vivo{true};

    // Parking. The receiver announces itself in `dormido` before its last look
    // at `pendientes`; the sender looks at `dormido` after counting its
    // message. Both sequentially consistent, so one of them sees the other.
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> dormido{false};

    void despertar() {
        { std::lock_guard<std::mutex> g(m); }
        cv.notify_all();
    }
    void cerrar_emisor() {
        emisor_vivo.store(false, std::memory_order_seq_cst);
        despertar();
    }
    void cerrar_receptor() {
        Anillo<T> descartados;
        receptor_vivo.store(false, std::memory_order_seq_cst);
        {
            std::lock_guard<Cerrojo> g(cola_cerrojo);
            descartados.swap(cola);
            pendientes.store(0, std::memory_order_release);
        }
        despertar();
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
        auto& e = *e_;
        if (!e.receptor_vivo.load(std::memory_order_acquire)) return false;
        {
            std::lock_guard<detalle_canal::Cerrojo> g(e.cola_cerrojo);
            e.cola.push_back(std::move(valor));
        }
        e.pendientes.fetch_add(1, std::memory_order_seq_cst);
        if (e.dormido.load(std::memory_order_seq_cst)) e.despertar();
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
        if (e.pendientes.load(std::memory_order_acquire) == 0) {
            std::unique_lock<std::mutex> g(e.m);
            e.dormido.store(true, std::memory_order_seq_cst);
            while (e.pendientes.load(std::memory_order_seq_cst) == 0 &&
                   e.emisor_vivo.load(std::memory_order_seq_cst))
                e.cv.wait(g);
            e.dormido.store(false, std::memory_order_relaxed);
        }
        return intentar_recibir();
    }

    // Takes a queued message without waiting; nullopt when none is queued.
    std::optional<T> intentar_recibir() {
        if (!e_) return std::nullopt;
        auto& e = *e_;
        std::lock_guard<detalle_canal::Cerrojo> g(e.cola_cerrojo);
        if (e.cola.empty()) return std::nullopt;
        std::optional<T> r(e.cola.sacar_frente());
        e.pendientes.fetch_sub(1, std::memory_order_relaxed);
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
    // Polls for up to 50 µs before the caller parks: a step of the other side
    // usually ends well within that, and parking costs two system calls.
    void esperar_girando() {
        auto& e = *e_;
        auto listo = [&] {
            return e.pendientes.load(std::memory_order_acquire) != 0 ||
                   !e.emisor_vivo.load(std::memory_order_acquire);
        };
        const auto limite = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        for (;;) {
            for (int i = 0; i < 64; ++i) {
                if (listo()) return;
                detalle_canal::relajar_cpu();
            }
            if (std::chrono::steady_clock::now() >= limite) break;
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
