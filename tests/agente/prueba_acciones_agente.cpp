// The Agente tab's state operations and texts, without a window.
#include <chrono>

#include <gtest/gtest.h>

#include "agente/acciones.hpp"
#include "agente/cliente.hpp"
#include "agente/llave.hpp"
#include "app/control_ejecucion.hpp"
#include "app/entorno.hpp"
#include "interprete/canal.hpp"
#include "modelo/ejemplos.hpp"

namespace tolvani {
namespace {

using std::chrono::milliseconds;

class AccionesAgente : public prueba::EntornoApp {
protected:
    void SetUp() override {
        prueba::EntornoApp::SetUp();
        crear();
    }
    EstadoAgente& e() { return app_->estado_agente; }
};

// ---- Nueva conversación ----

TEST_F(AccionesAgente, NuevaConversacionVaciaElTurnoYConservaCajaModeloYLlave) {
    auto [emisor, receptor] = crear_canal<EventoAgente>();
    e().receptor_turno.emplace(std::move(receptor));
    e().ocupado = true;
    e().chat.emplace_back(chat::Usuario{"hola"});
    e().chat.emplace_back(chat::Respuesta{"qué tal"});
    e().copia_revertir = ejemplo_saludo();
    e().texto_mensaje = "borrador";
    e().modelo = "claude-x";
    e().llave = "sk-prueba-1234";
    const auto cancelar_viejo = e().cancelar;
    const auto conversacion_vieja = e().conversacion;
    conversacion_vieja->mensajes.push_back({{"role", "user"}});

    nueva_conversacion(*app_);

    EXPECT_TRUE(cancelar_viejo->load());
    EXPECT_NE(e().conversacion, conversacion_vieja);
    ASSERT_NE(e().conversacion, nullptr);
    EXPECT_TRUE(e().conversacion->mensajes.empty());
    EXPECT_TRUE(e().chat.empty());
    EXPECT_FALSE(e().copia_revertir);
    EXPECT_FALSE(e().ocupado);
    EXPECT_FALSE(e().receptor_turno);
    EXPECT_EQ(e().texto_mensaje, "borrador");
    EXPECT_EQ(e().modelo, "claude-x");
    EXPECT_EQ(e().llave, "sk-prueba-1234");
    // The old turn's channel has no reader any more.
    EXPECT_FALSE(emisor.abierto());
}

// ---- Revert ----

TEST_F(AccionesAgente, RevertirEsUnaEdicionQueSeDeshaceEnUnPaso) {
    const Programa enviado = ejemplo_saludo();
    const Programa del_agente = ejemplo_factorial();
    app_->programa_actual = clonar_programa(del_agente);
    app_->funcion_visible = del_agente.functions.front().id;
    e().copia_revertir = clonar_programa(enviado);
    app_->pila_deshacer.push_back(ejemplo_mayor());
    app_->pila_rehacer.push_back(ejemplo_mayor());
    ASSERT_TRUE(iniciar_ejecucion(*app_));
    app_->corriendo = true;
    app_->paso_a_paso = true;
    app_->texto_entrada = "5";
    app_->sucio = false;
    const auto revision = app_->revision;
    const auto deshacer_antes = app_->pila_deshacer.size();
    const Instante ahora = app_->ahora();

    revertir_cambios_agente(*app_);

    EXPECT_EQ(app_->programa_actual, enviado);
    EXPECT_FALSE(app_->sesion);
    EXPECT_FALSE(app_->corriendo);
    EXPECT_FALSE(app_->paso_a_paso);
    EXPECT_TRUE(app_->texto_entrada.empty());
    EXPECT_EQ(app_->pila_deshacer.size(), deshacer_antes + 1);
    EXPECT_EQ(app_->pila_deshacer.back(), del_agente);
    EXPECT_TRUE(app_->pila_rehacer.empty());
    EXPECT_EQ(app_->revision, revision + 1);
    EXPECT_TRUE(app_->sucio);
    ASSERT_TRUE(app_->respaldo_pendiente);
    EXPECT_EQ(*app_->respaldo_pendiente, ahora + milliseconds(800));
    EXPECT_FALSE(e().copia_revertir);
    // The visible function exists in the restored program.
    EXPECT_EQ(app_->funcion_visible, enviado.functions.front().id);
    ASSERT_EQ(e().chat.size(), 1u);
    const auto* a = std::get_if<chat::Accion>(&e().chat.back());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->resumen, "Cambios del agente revertidos");
    EXPECT_FALSE(a->es_error);

    deshacer(*app_);
    EXPECT_EQ(app_->programa_actual, del_agente);
}

TEST_F(AccionesAgente, RevertirSinCopiaNoHaceNada) {
    const auto revision = app_->revision;
    revertir_cambios_agente(*app_);
    EXPECT_EQ(app_->revision, revision);
    EXPECT_TRUE(app_->pila_deshacer.empty());
    EXPECT_TRUE(e().chat.empty());
}

// ---- Model ----

TEST_F(AccionesAgente, ElegirModeloEscribeLosAjustesEnElActoYSobreviveAlReinicio) {
    elegir_modelo(*app_, "claude-nuevo");
    EXPECT_EQ(e().modelo, "claude-nuevo");
    EXPECT_EQ(app_->ajustes.modelo, "claude-nuevo");
    EXPECT_NE(prueba::leer_archivo(ajustes_json()).find("\"modelo\": \"claude-nuevo\""), std::string::npos);

    crear();
    EXPECT_EQ(e().modelo, "claude-nuevo");
    e().modelos = {{"claude-otro", "Claude Otro"}, {"claude-nuevo", "Claude Nuevo"}};
    EXPECT_EQ(texto_modelo_elegido(e()), "Claude Nuevo");
}

TEST(TextosAgente, ElCombinadoMuestraElNombreOElIdYSeHabilitaSoloLibreYConLista) {
    EstadoAgente e;
    e.modelo = "claude-opus-5";
    EXPECT_EQ(texto_modelo_elegido(e), "claude-opus-5");
    EXPECT_FALSE(selector_modelo_habilitado(e));
    e.modelos = {{"claude-opus-5x", "Otro"}, {"claude-opus-5", "Claude Opus 5"}};
    EXPECT_EQ(texto_modelo_elegido(e), "Claude Opus 5");
    EXPECT_TRUE(selector_modelo_habilitado(e));
    e.ocupado = true;
    EXPECT_FALSE(selector_modelo_habilitado(e));
    // Compared byte for byte.
    e.modelo = "CLAUDE-OPUS-5";
    EXPECT_EQ(texto_modelo_elegido(e), "CLAUDE-OPUS-5");
}

// ---- Key form texts ----

TEST(TextosAgente, LaLineaDeLlaveMuestraSoloLosUltimosCuatroCaracteres) {
    const struct {
        const char* llave;
        const char* esperado;
    } casos[] = {
        {"sk-prueba-1234567890", "Llave guardada …7890"},
        {"k1", "Llave guardada …k1"},
        {"abcd", "Llave guardada …abcd"},
        {"", "Llave guardada …"},
        {"xxñáéíó", "Llave guardada …áéíó"},  // whole characters, never half of one
    };
    for (const auto& c : casos) EXPECT_EQ(linea_llave_guardada(c.llave), c.esperado) << c.llave;
}

TEST(TextosAgente, ExplicacionYPistaDeLaLlave) {
    const struct {
        bool llavero;
        const char* inicio;
    } casos[] = {
        {true, "Se guarda sólo en este equipo, cifrada con el llavero de su sesión."},
        {false, "En este equipo no hay un llavero de sesión disponible: la llave no se guardará y se usará sólo "
                "hasta cerrar Tolvani."},
    };
    for (const auto& c : casos) {
        const std::string t = explicacion_llave(c.llavero);
        EXPECT_EQ(t.rfind(c.inicio, 0), 0u) << t;
        EXPECT_EQ(t.find("Windows"), std::string::npos);
        EXPECT_NE(t.find(config_cliente()->host_consola), std::string::npos);
        EXPECT_EQ(t.back(), '.');
    }
    EXPECT_EQ(pista_llave(), config_cliente()->prefijo_llave + "…");
}

// The form says the key is kept only where a keyring may keep it, and no
// longer once storing found none.
TEST_F(AccionesAgente, LaExplicacionDiceSiHayLlaveroParaLaLlave) {
    falsos_.protector->disponible = true;
    EXPECT_TRUE(llavero_para_la_llave(*app_));
    e().mensaje_llave = MENSAJE_SIN_LLAVERO;
    EXPECT_FALSE(llavero_para_la_llave(*app_));
    e().mensaje_llave.reset();
    falsos_.protector->disponible = false;
    EXPECT_FALSE(llavero_para_la_llave(*app_));
    // Without a keyring port of its own, the application has none.
    Puertos sin = falsos_.puertos();
    sin.protector = std::make_shared<ProtectorSinLlavero>();
    EXPECT_FALSE(llavero_para_la_llave(*Aplicacion::crear(sin)));
}

TEST(TextosAgente, BotonesSoloConTextoQueNoSeaBlanco) {
    EstadoAgente e;
    for (const char* t : {"", " ", " \n\t ", "\n"}) {
        e.texto_mensaje = t;
        e.texto_llave = t;
        EXPECT_FALSE(puede_enviar_mensaje(e));
        EXPECT_FALSE(puede_enviar_llave(e));
    }
    e.texto_mensaje = " hola\n";
    e.texto_llave = " sk-1 ";
    EXPECT_TRUE(puede_enviar_mensaje(e));
    EXPECT_TRUE(puede_enviar_llave(e));
    auto [emisor, receptor] = crear_canal<ResultadoModelos>();
    e.receptor_modelos.emplace(std::move(receptor));
    EXPECT_FALSE(puede_enviar_llave(e));
}

// ---- Busy row ----

TEST(TextosAgente, FilaOcupadaEstadoSegundosYEtiqueta) {
    EstadoAgente e;
    EXPECT_EQ(texto_estado_ocupado(e), "Pensando…");
    EXPECT_EQ(etiqueta_ocupado(e), "Claude: Pensando…");
    e.texto_estado = "Probando el programa…";
    EXPECT_EQ(etiqueta_ocupado(e), "Claude: Probando el programa…");

    const Instante t0 = Instante{} + std::chrono::hours(5);
    EXPECT_EQ(segundos_turno(e, t0), 0);  // no start
    e.inicio_turno = t0;
    const struct {
        milliseconds tras;
        const char* texto;
    } casos[] = {{milliseconds(0), ""}, {milliseconds(900), ""}, {milliseconds(999), ""},
                 {milliseconds(1000), "1 s"}, {milliseconds(61500), "61 s"}};
    for (const auto& c : casos)
        EXPECT_EQ(texto_segundos(segundos_turno(e, t0 + c.tras)), c.texto) << c.tras.count();
}

TEST(TextosAgente, PuntosPulsantesPremultiplicados) {
    EXPECT_EQ(color_punto(0.0, 0), (ColorPremultiplicado{13, 96, 44, 150}));
    // Phase-shifted dots differ; every channel stays within its alpha.
    for (double t : {0.0, 0.3, 1.7, 100.25}) {
        for (int k = 0; k < 3; ++k) {
            const ColorPremultiplicado c = color_punto(t, k);
            EXPECT_GE(c.a, static_cast<int>(0.18 * 255) - 1);
            EXPECT_LE(c.a, 255);
            EXPECT_LE(c.r, c.a);
            EXPECT_LE(c.g, c.a);
            EXPECT_LE(c.b, c.a);
        }
    }
    EXPECT_NE(color_punto(0.0, 0), color_punto(0.0, 2));
    // At the peak the dot is the accent itself.
    const double pico = (3.14159265358979 / 2.0) / 2.4;
    EXPECT_EQ(color_punto(pico, 0), (ColorPremultiplicado{0x16, 0xa3, 0x4a, 0xff}));
}

TEST(TextosAgente, TextoDeCadaEntrada) {
    EXPECT_EQ(texto_de_entrada(EntradaChat{chat::Usuario{"a"}}), "a");
    EXPECT_EQ(texto_de_entrada(EntradaChat{chat::Sistema{"b"}}), "b");
    EXPECT_EQ(texto_de_entrada(EntradaChat{chat::Respuesta{"c"}}), "c");
    EXPECT_EQ(texto_de_entrada(EntradaChat{chat::Accion{"d", true}}), "d");
    EXPECT_EQ(texto_de_entrada(EntradaChat{chat::Fallo{"e"}}), "e");
}

}  // namespace
}  // namespace tolvani
