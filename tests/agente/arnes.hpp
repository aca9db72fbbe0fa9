// An editor state without a window, a fake model service, and a pump that
// runs the frame's intake steps until something holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <thread>

#include "agente/cliente.hpp"
#include "agente/modelos.hpp"
#include "agente/turno.hpp"
#include "app/ajustes.hpp"
#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "servidor_falso.hpp"

namespace tolvani::prueba {

// A dummy key; it must never show up anywhere but in request headers.
inline const std::string LLAVE = "sk-prueba-centinela-1234";

inline std::string respuesta_texto(const std::string& texto, const std::string& motivo = "end_turn") {
    nlohmann::json r = {{"stop_reason", motivo},
                        {"content", nlohmann::json::array({{{"type", "text"}, {"text", texto}}})}};
    return r.dump();
}

// A reply asking for one tool call.
inline std::string respuesta_herramienta(const std::string& id, const std::string& nombre,
                                         const nlohmann::json& entrada) {
    nlohmann::json b = {{"type", "tool_use"}, {"id", id}, {"name", nombre}, {"input", entrada}};
    nlohmann::json r = {{"stop_reason", "tool_use"}, {"content", nlohmann::json::array({b})}};
    return r.dump();
}

inline ConfigCliente config_para(const ServidorFalso& s) {
    ConfigCliente c;
    c.base = s.base();
    return c;
}

class Arnes : public ::testing::Test {
protected:
    void SetUp() override {
        reanudar_transferencias();
        fijar_config_cliente(config_para(servidor));
        // The backup an earlier test of this process forced out would be
        // restored, and a restored backup counts as unsaved work.
        if (auto carpeta = carpeta_ajustes()) {
            std::error_code ec;
            std::filesystem::remove(*carpeta / "respaldo.tolvani", ec);
        }
        app = Aplicacion::crear(falsos.puertos());
        app->estado_agente.llave = LLAVE;
        app->estado_agente.mostrar_llave = false;
    }
    void TearDown() override {
        sin_centinela();
        app.reset();
        servidor.parar();
        EXPECT_TRUE(esperar_hilos(std::chrono::seconds(5)));
    }

    // The key never reaches the transcript, the key form's message, the
    // notice or a file we write (the backup is forced out first).
    void sin_centinela() {
        if (!app) return;
        auto& ea = app->estado_agente;
        for (const auto& e : ea.chat)
            std::visit([](const auto& v) {
                if constexpr (requires { v.texto; }) {
                    EXPECT_EQ(v.texto.find(LLAVE), std::string::npos);
                }
                if constexpr (requires { v.resumen; }) {
                    EXPECT_EQ(v.resumen.find(LLAVE), std::string::npos);
                }
            }, e);
        EXPECT_EQ(ea.mensaje_llave.value_or("").find(LLAVE), std::string::npos);
        if (app->aviso) {
            EXPECT_EQ(app->aviso->texto.find(LLAVE), std::string::npos);
        }
        if (app->respaldo_pendiente) {
            falsos.reloj->avanzar(std::chrono::seconds(5));
            paso_respaldo(*app);
        }
        if (auto carpeta = carpeta_ajustes())
            for (const char* nombre : {"ajustes.json", "respaldo.tolvani", "ia.key"}) {
                std::ifstream f(*carpeta / nombre, std::ios::binary);
                std::ostringstream s;
                s << f.rdbuf();
                EXPECT_EQ(s.str().find(LLAVE), std::string::npos) << nombre;
            }
    }

    // Runs the intake steps of frames until `listo` holds or `limite` passes.
    bool bombear(const std::function<bool()>& listo, std::chrono::milliseconds limite = std::chrono::seconds(10)) {
        const auto fin = std::chrono::steady_clock::now() + limite;
        for (;;) {
            aplicar_lista_modelos(*app);
            aplicar_eventos_agente(*app);
            if (listo()) return true;
            if (std::chrono::steady_clock::now() > fin) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool turno_terminado() {
        return bombear([&] { return !app->estado_agente.ocupado; });
    }
    nlohmann::json historia() {
        std::lock_guard<std::mutex> g(app->estado_agente.conversacion->mutex);
        return app->estado_agente.conversacion->mensajes;
    }

    ServidorFalso servidor;
    PuertosFalsos falsos;
    std::unique_ptr<Aplicacion> app;
};

}  // namespace tolvani::prueba
