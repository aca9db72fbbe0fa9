// The system's allocator as the editor asks it to give back what a run
// freed: the search runs on a thread of its own, started at the first
// request, and that thread is joined as the editor ends.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/puertos.hpp"
#include "memoria/viva.hpp"
#include "modelo/pico_en_hijo.hpp"

namespace tolvani {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

std::size_t hilos_del_proceso() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// The threads once `n` are listed, or after 10 s: a joined thread may still
// be listed for a moment on a busy machine.
std::size_t hilos_cuando_sean(std::size_t n) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (hilos_del_proceso() != n && std::chrono::steady_clock::now() < fin)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return hilos_del_proceso();
}

TEST(AsignadorSistema, DevuelveDesdeSuHiloLoQueLiberoOtroQueTermino) {
    // A run's thread: its arena keeps what it freed after it has ended.
    const std::size_t hilos = hilos_del_proceso();
    std::unique_ptr<std::array<char, 48>> queda;
    std::thread([&] { queda = prueba::hueco_residente(64 * MiB); }).join();
    const std::size_t con_hueco = memoria_residente();

    auto asignador = asignador_del_sistema();
    EXPECT_EQ(hilos_cuando_sean(hilos), hilos) << "no thread before the first request";
    asignador->devolver();
    asignador->devolver();  // while the first search may still run: one thread serves both
    EXPECT_EQ(hilos_del_proceso(), hilos + 1);
    if (!prueba::BAJO_SANITIZADOR) {
        // Given back by the other thread, whenever it gets there.
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (memoria_residente() + 48 * MiB >= con_hueco && std::chrono::steady_clock::now() < fin)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_LT(memoria_residente() + 48 * MiB, con_hueco);
    }

    asignador.reset();
    EXPECT_EQ(hilos_cuando_sean(hilos), hilos) << "joined as it goes";
}

}  // namespace
}  // namespace tolvani
