// The test main: no test may reach the real service, use a real key or touch
// the user's configuration.
#include <gtest/gtest.h>
#include <curl/curl.h>
#include <sodium.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <string>

#include "agente/cliente.hpp"
#include "servidor_falso.hpp"

int main(int argc, char** argv) {
    ::unsetenv("ANTHROPIC_API_KEY");
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    char plantilla[] = "/tmp/tolvani-agente-XXXXXX";
    if (::mkdtemp(plantilla) == nullptr) return 1;
    const std::filesystem::path raiz = plantilla;
    ::setenv("HOME", raiz.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (raiz / "config").c_str(), 1);
    const std::string muerta = "http://127.0.0.1:" + std::to_string(tolvani::prueba::puerto_muerto());
    ::setenv("TOLVANI_API_URL", muerta.c_str(), 1);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (sodium_init() < 0) return 1;
    tolvani::limitar_a_loopback();
    tolvani::fijar_config_cliente(tolvani::config_desde_entorno());

    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    const bool terminados = tolvani::esperar_hilos(std::chrono::seconds(10));
    std::error_code ec;
    std::filesystem::remove_all(raiz, ec);
    if (!terminados) {
        // A worker still running would meet the statics as they go.
        std::fputs("quedaron hilos del agente vivos al terminar\n", stderr);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    curl_global_cleanup();
    return rc;
}
