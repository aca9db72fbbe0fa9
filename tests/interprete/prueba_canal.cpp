#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "interprete/canal.hpp"

namespace tolvani {
namespace {

TEST(Canal, EntregaEnOrdenYLuegoCierre) {
    auto [tx, rx] = crear_canal<std::string>();
    EXPECT_TRUE(tx.enviar("a"));
    EXPECT_TRUE(tx.enviar("b"));
    tx.cerrar();
    // Messages queued before the closure still arrive.
    EXPECT_EQ(rx.recibir(), "a");
    EXPECT_EQ(rx.recibir(), "b");
    EXPECT_EQ(rx.recibir(), std::nullopt);
    EXPECT_EQ(rx.recibir(), std::nullopt);
}

TEST(Canal, EnviarFallaSinReceptor) {
    auto [tx, rx] = crear_canal<int>();
    EXPECT_TRUE(tx.abierto());
    { Receptor<int> fuera = std::move(rx); }
    EXPECT_FALSE(tx.abierto());
    EXPECT_FALSE(tx.enviar(1));
}

TEST(Canal, ExtremoMovidoNoCierraNada) {
    auto [tx, rx] = crear_canal<int>();
    Emisor<int> otro = std::move(tx);
    { Emisor<int> vacio = std::move(tx); }  // moved-from twice: still closes nothing
    EXPECT_TRUE(rx.abierto());
    EXPECT_TRUE(otro.enviar(7));
    EXPECT_EQ(rx.intentar_recibir(), 7);
    EXPECT_EQ(rx.intentar_recibir(), std::nullopt);
}

TEST(Canal, CierreDespiertaAlReceptorDormido) {
    auto estado = std::make_shared<detalle_canal::Estado<int>>();
    Emisor<int> tx(estado);
    Receptor<int> rx(estado);
    std::optional<int> recibido = 1;
    std::thread t([&] { recibido = rx.recibir(); });
    // Closed only once the receiver has parked (a generous bound: a run
    // that never parks fails below instead of hanging here).
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!estado->dormido.load() && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
    EXPECT_TRUE(estado->dormido.load());
    tx.cerrar();
    t.join();
    EXPECT_EQ(recibido, std::nullopt);
}

TEST(Canal, IdaYVueltaEntreHilos) {
    auto [ida_tx, ida_rx] = crear_canal<int>();
    auto [vuelta_tx, vuelta_rx] = crear_canal<int>();
    std::thread eco([&, rx = std::move(ida_rx), tx = std::move(vuelta_tx)]() mutable {
        while (auto v = rx.recibir()) tx.enviar(*v + 1);
    });
    long suma = 0;
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(ida_tx.enviar(i));
        auto r = vuelta_rx.recibir();
        ASSERT_TRUE(r);
        suma += *r;
    }
    ida_tx.cerrar();
    eco.join();
    EXPECT_EQ(suma, 20000L * 19999 / 2 + 20000);
    EXPECT_EQ(vuelta_rx.recibir(), std::nullopt);
}

}  // namespace
}  // namespace tolvani

namespace tolvani {
namespace {

// Thousands of messages in flight across many segments while the other side
// is busy, and each side closing in the middle: everything sent before the
// sender closes arrives, in order; nothing arrives once the receiver closed;
// queued messages (heap texts) go with the channel, which ASan checks.
TEST(Canal, EstresConCierresEnPlenoTrabajo) {
    for (int ronda = 0; ronda < 40; ++ronda) {
        const int total = 3000 + ronda * 500;
        auto [tx, rx] = crear_canal<std::string>();
        const bool cierra_el_receptor = ronda % 2 == 1;
        const int leer_hasta = cierra_el_receptor ? total / 3 : total;
        std::atomic<int> enviados{0};
        std::thread emisor([&, tx = std::move(tx)]() mutable {
            // With the receiver closing, it sends on until a send fails.
            for (int i = 0; cierra_el_receptor || i < total; ++i) {
                // Bursts held back and published together, as the interpreter does.
                const bool ok = i % 97 == 0 ? tx.enviar(std::to_string(i)) : tx.enviar_despues(std::to_string(i));
                if (!ok) break;
                enviados.store(i + 1, std::memory_order_relaxed);
                if (i >= total) std::this_thread::yield();
            }
            if (!cierra_el_receptor) tx.cerrar();  // publishes what is held back, then closes
        });
        int esperado = 0;
        while (esperado < leer_hasta) {
            auto v = rx.recibir();
            if (!v) break;
            ASSERT_EQ(*v, std::to_string(esperado));
            ++esperado;
        }
        if (cierra_el_receptor) {
            rx.cerrar();  // while the sender is still sending
            EXPECT_EQ(rx.recibir(), std::nullopt);
            emisor.join();
            EXPECT_EQ(esperado, leer_hasta);
            EXPECT_GE(enviados.load(), leer_hasta);
        } else {
            emisor.join();
            EXPECT_EQ(esperado, total);
            EXPECT_EQ(rx.recibir(), std::nullopt);
        }
    }
}

// The sender closes with a backlog that the receiver has not started on.
TEST(Canal, CierreConAtrasoEntregaTodoYLuegoNada) {
    auto [tx, rx] = crear_canal<std::string>();
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(tx.enviar_despues(std::string(40, 'a' + i % 26)));
    tx.cerrar();
    int n = 0;
    while (auto v = rx.recibir()) {
        ASSERT_EQ(*v, std::string(40, 'a' + n % 26));
        ++n;
    }
    EXPECT_EQ(n, 5000);
    // A receiver that goes with messages still queued frees them.
    auto [tx2, rx2] = crear_canal<std::string>();
    for (int i = 0; i < 5000; ++i) tx2.enviar_despues(std::string(40, 'z'));
    tx2.publicar();
    rx2.cerrar();
    EXPECT_FALSE(tx2.enviar("x"));
}

}  // namespace
}  // namespace tolvani
