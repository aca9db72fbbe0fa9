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
// on the next place's published flag before it parks, and the sender
// notifies only a parked receiver. Spinning is done only when two or more CPUs are available: on a
// single CPU it would steal the time slice of the very thread it waits for.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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

// One message place. The flag shares its cache line with the start of the
// message, so that the receiver learns of a message and reads it with one
// transfer between cores.
template <class T>
struct alignas(64) Ranura {
    std::atomic<bool> lista{false};  // published; set by the sender, never cleared while in use
    std::optional<T> valor;          // written by the sender before the flag, emptied by the receiver
};

// A run of places. The queue is a chain of them: the sender fills one after
// the other and links a new one when the last is full; the receiver follows
// and hands each emptied one back for reuse, so the steady back-and-forth of
// a run allocates nothing.
template <class T>
struct Segmento {
    static constexpr std::size_t N = 32;
    Ranura<T> ranuras[N];
    std::atomic<Segmento*> siguiente{nullptr};
};

// Shared state of one channel. The queue needs no lock: each side owns its
// own cursor and the two meet only at the published flag of each place (a
// lock word touched by both sides costs a round trip between cores on every
// message, and a run sends two messages per step). Fields are grouped by the
// side that writes them, one cache line each.
template <class T>
struct Estado {
    using Seg = Segmento<T>;

    Estado() : cola_seg(new Seg), cabeza_seg(cola_seg) {}
    ~Estado() {
        // Both ends are gone: what was sent and never taken goes with its place.
        for (Seg* s = cabeza_seg; s;) {
            Seg* sig = s->siguiente.load(std::memory_order_relaxed);
            delete s;
            s = sig;
        }
        for (Seg* s : reciclados) delete s;
    }
    Estado(const Estado&) = delete;
    Estado& operator=(const Estado&) = delete;

    // The sender's side.
    alignas(64) Seg* cola_seg;
    std::size_t cola_i = 0;
    std::vector<Ranura<T>*> sin_publicar;  // written, flag not yet set, in order

    // The receiver's side.
    alignas(64) Seg* cabeza_seg;
    std::size_t cabeza_i = 0;

    // Emptied segments handed back by the receiver for the sender to reuse:
    // a batch keeps many segments in flight, and allocating each on one
    // thread and freeing it on the other costs both sides the allocator's
    // locks. Touched once per segment by each side.
    static constexpr std::size_t MAX_RECICLADOS = 64;
    alignas(64) std::mutex m_reciclados;
    std::vector<Seg*> reciclados;

    // Written only at closure and parking.
    alignas(64) std::atomic<bool> emisor_vivo{true};
    std::atomic<bool> receptor_vivo{true};
    // Parking. The receiver announces itself in `dormido` before its last look
    // for a message; the sender looks at `dormido` after publishing. Both
    // sequentially consistent, so one of them sees the other.
    std::atomic<bool> dormido{false};
    std::mutex m;
    std::condition_variable cv;

    void despertar() {
        { std::lock_guard<std::mutex> g(m); }
        cv.notify_all();
    }

    // Sender: writes a message into the next place without publishing it.
    void escribir(T v) {
        if (cola_i == Seg::N) {
            Seg* nuevo = nullptr;
            {
                std::lock_guard<std::mutex> g(m_reciclados);
                if (!reciclados.empty()) {
                    nuevo = reciclados.back();
                    reciclados.pop_back();
                }
            }
            if (!nuevo) nuevo = new Seg;
            cola_seg->siguiente.store(nuevo, std::memory_order_seq_cst);
            cola_seg = nuevo;
            cola_i = 0;
        }
        Ranura<T>& r = cola_seg->ranuras[cola_i++];
        r.valor.emplace(std::move(v));
        sin_publicar.push_back(&r);
        // A long run of held-back messages goes out in parts, so the
        // receiver works through them meanwhile and they never pile up.
        if (sin_publicar.size() >= MAX_SIN_PUBLICAR) publicar();
    }
    static constexpr std::size_t MAX_SIN_PUBLICAR = 256;
    // Sender: makes the written messages visible and wakes a parked receiver.
    void publicar() {
        if (sin_publicar.empty()) return;
        const std::size_t n = sin_publicar.size();
        for (std::size_t k = 0; k + 1 < n; ++k) sin_publicar[k]->lista.store(true, std::memory_order_release);
        sin_publicar[n - 1]->lista.store(true, std::memory_order_seq_cst);
        sin_publicar.clear();
        if (dormido.load(std::memory_order_seq_cst)) despertar();
    }

    // Receiver: the next published place, or null.
    Ranura<T>* siguiente_lista(std::memory_order orden) {
        if (cabeza_i == Seg::N) {
            Seg* sig = cabeza_seg->siguiente.load(orden);
            if (!sig) return nullptr;
            Seg* usado = cabeza_seg;
            cabeza_seg = sig;
            cabeza_i = 0;
            // Every place of `usado` was emptied; clear it for reuse.
            for (auto& r : usado->ranuras) r.lista.store(false, std::memory_order_relaxed);
            usado->siguiente.store(nullptr, std::memory_order_relaxed);
            {
                std::lock_guard<std::mutex> g(m_reciclados);
                if (reciclados.size() < MAX_RECICLADOS) {
                    reciclados.push_back(usado);
                    usado = nullptr;
                }
            }
            delete usado;
        }
        Ranura<T>& r = cabeza_seg->ranuras[cabeza_i];
        return r.lista.load(orden) ? &r : nullptr;
    }
    // Receiver: takes the next published message.
    std::optional<T> tomar() {
        Ranura<T>* r = siguiente_lista(std::memory_order_acquire);
        if (!r) return std::nullopt;
        std::optional<T> v(std::move(r->valor));
        r->valor.reset();
        ++cabeza_i;
        return v;
    }

    void cerrar_emisor() {
        publicar();
        emisor_vivo.store(false, std::memory_order_seq_cst);
        despertar();
    }
    void cerrar_receptor() {
        receptor_vivo.store(false, std::memory_order_seq_cst);
        // The messages already published are dropped now; any the sender
        // still slips in go when the state goes.
        while (tomar()) {
        }
        despertar();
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

    // Publishes the messages held back by `enviar_despues`, then this one;
    // false (messages dropped) when the receiver is gone or this end is closed.
    bool enviar(T valor) {
        if (!enviar_despues(std::move(valor))) return false;
        e_->publicar();
        return true;
    }

    // Holds the message back: it is published, in order, with the next
    // `enviar` or `publicar`, or when this end closes. One publication for
    // several messages costs the receiver one hand-off.
    bool enviar_despues(T valor) {
        if (!e_ || !e_->receptor_vivo.load(std::memory_order_acquire)) return false;
        e_->escribir(std::move(valor));
        return true;
    }

    // Publishes the held-back messages; false when the receiver is gone.
    bool publicar() {
        if (!e_) return false;
        // Looked at before publishing: a receiver that takes the messages and
        // goes right away must not turn them into a failure.
        const bool vivo = e_->receptor_vivo.load(std::memory_order_acquire);
        e_->publicar();
        return vivo;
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

    // Blocks until a message arrives; nullopt once the sender is gone and
    // everything it published was taken (or this end is closed).
    std::optional<T> recibir() {
        if (!e_) return std::nullopt;
        auto& e = *e_;
        if (!hay_mensaje(std::memory_order_acquire) && detalle_canal::hay_varias_cpu()) esperar_girando();
        if (!hay_mensaje(std::memory_order_acquire)) {
            std::unique_lock<std::mutex> g(e.m);
            e.dormido.store(true, std::memory_order_seq_cst);
            while (!hay_mensaje(std::memory_order_seq_cst) && e.emisor_vivo.load(std::memory_order_seq_cst))
                e.cv.wait(g);
            e.dormido.store(false, std::memory_order_relaxed);
        }
        return e.tomar();
    }

    // Takes a published message without waiting; nullopt when none is.
    std::optional<T> intentar_recibir() {
        if (!e_) return std::nullopt;
        return e_->tomar();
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
    bool hay_mensaje(std::memory_order orden) const { return e_->siguiente_lista(orden) != nullptr; }

    // Polls for up to 50 µs before the caller parks: a step of the other side
    // usually ends well within that, and parking costs two system calls.
    void esperar_girando() {
        auto& e = *e_;
        auto listo = [&] {
            return hay_mensaje(std::memory_order_acquire) || !e.emisor_vivo.load(std::memory_order_acquire);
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
