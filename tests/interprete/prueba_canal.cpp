#include <gtest/gtest.h>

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
    auto [tx, rx] = crear_canal<int>();
    std::optional<int> recibido = 1;
    std::thread t([&, &rx = rx] { recibido = rx.recibir(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it park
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
