// The system's allocator as the editor asks it to give back what a run
// freed: glibc's search of the interpreter's arena takes a tenth of a second
// or two for the gigabyte a long run may leave, too long for a frame.
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/puertos.hpp"
#include "memoria/viva.hpp"

namespace tolvani {

namespace {

// One thread, started at the first request and joined as the editor ends.
// Requests made while it searches are served by one more search after it:
// pages freed meanwhile in an arena it had passed are not left behind.
class AsignadorSistema final : public Asignador {
public:
    AsignadorSistema() = default;
    AsignadorSistema(const AsignadorSistema&) = delete;
    AsignadorSistema& operator=(const AsignadorSistema&) = delete;
    ~AsignadorSistema() override {
        {
            std::lock_guard<std::mutex> l(m_);
            fin_ = true;
        }
        cv_.notify_one();
        if (hilo_.joinable()) hilo_.join();
    }

    void devolver() override {
        bool aqui = false;
        {
            std::lock_guard<std::mutex> l(m_);
            if (!hilo_.joinable()) {
                try {
                    hilo_ = std::thread([this] { trabajar(); });
                } catch (const std::system_error&) {
                    aqui = true;
                }
            }
            pedido_ = !aqui;
        }
        // No thread to be had: the caller searches, once.
        if (aqui) {
            devolver_al_sistema();
            return;
        }
        cv_.notify_one();
    }

private:
    void trabajar() {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            cv_.wait(l, [this] { return pedido_ || fin_; });
            if (fin_) return;
            pedido_ = false;
            l.unlock();
            devolver_al_sistema();
            l.lock();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    bool pedido_ = false;
    bool fin_ = false;
    std::thread hilo_;
};

}  // namespace

std::shared_ptr<Asignador> asignador_del_sistema() { return std::make_shared<AsignadorSistema>(); }

}  // namespace tolvani
