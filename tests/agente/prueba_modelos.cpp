// The model list: reading the reply, choosing the model, the intake and the
// key form's submit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "agente/modelos.hpp"
#include "arnes.hpp"

namespace tolvani::prueba {
namespace {

using json = nlohmann::json;

std::vector<ModeloDisponible> lista(std::initializer_list<const char*> ids) {
    std::vector<ModeloDisponible> r;
    for (const char* id : ids) r.push_back({id, id});
    return r;
}

TEST(ListaModelos, LeerEntradas) {
    const struct {
        const char* elemento;
        std::optional<std::pair<std::string, std::string>> leido;
    } casos[] = {
        {R"({"id":"claude-opus-5","display_name":"Claude Opus 5"})", {{"claude-opus-5", "Claude Opus 5"}}},
        {R"({"id":"claude-x"})", {{"claude-x", "claude-x"}}},
        {R"({"id":"claude-x","display_name":7})", {{"claude-x", "claude-x"}}},
        {R"({"id":5,"display_name":"cinco"})", std::nullopt},
        {R"({"display_name":"sin id"})", std::nullopt},
        {R"("claude-opus-5")", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.elemento);
        const auto m = leer_lista_modelos(leer_cuerpo(c.elemento));
        ASSERT_EQ(m.has_value(), c.leido.has_value());
        if (m) {
            EXPECT_EQ(m->id, c.leido->first);
            EXPECT_EQ(m->nombre, c.leido->second);
        }
    }
}

TEST(ListaModelos, ElegirModelo) {
    EXPECT_EQ(elegir_modelo("claude-opus-4-5", lista({"claude-opus-5", "claude-opus-4-5"})), "claude-opus-4-5");
    EXPECT_EQ(elegir_modelo("  claude-opus-4-5\t", lista({"claude-opus-4-5"})), "claude-opus-4-5");
    EXPECT_EQ(elegir_modelo("claude-opus-4-5", lista({"claude-haiku", "claude-opus-5"})), "claude-opus-5");
    EXPECT_EQ(elegir_modelo("claude-opus-4-5", lista({"claude-haiku", "claude-sonnet"})), "claude-haiku");
    EXPECT_EQ(elegir_modelo("", lista({"claude-haiku"})), "claude-haiku");
    EXPECT_EQ(elegir_modelo("claude-x", {}), "claude-opus-5");
}

class Modelos : public Arnes {
protected:
    bool sin_pendiente() {
        return bombear([&] { return !app->estado_agente.receptor_modelos; });
    }
};

TEST_F(Modelos, ExitoEligeYNoEscribeAjustes) {
    servidor.guion("/v1/models", {{200, R"({"data":[{"id":5},{"id":"claude-haiku","display_name":"Haiku"},
                                    {"id":"claude-x","display_name":"X"}]})"}});
    app->estado_agente.modelo = "  claude-x  ";
    app->estado_agente.mensaje_llave = "viejo";
    const auto ajustes = carpeta_ajustes().value() / "ajustes.json";
    const bool existia = std::filesystem::exists(ajustes);
    pedir_modelos(*app, LLAVE);
    EXPECT_FALSE(app->estado_agente.mensaje_llave);  // cleared at the start
    ASSERT_TRUE(sin_pendiente());
    EXPECT_EQ(app->estado_agente.modelo, "claude-x");
    ASSERT_EQ(app->estado_agente.modelos.size(), 2u);
    EXPECT_EQ(app->estado_agente.modelos[0].nombre, "Haiku");
    EXPECT_FALSE(app->estado_agente.mensaje_llave);
    EXPECT_EQ(std::filesystem::exists(ajustes), existia);
    EXPECT_EQ(app->ajustes.modelo, "");
}

TEST_F(Modelos, MismaLlaveNoTocaElFormulario) {
    servidor.guion("/v1/models", {{200, R"({"data":[{"id":"claude-opus-5"}]})"}});
    app->estado_agente.mostrar_llave = true;
    app->estado_agente.texto_llave = " " + LLAVE + " ";
    enviar_formulario_llave(*app);
    ASSERT_TRUE(sin_pendiente());
    EXPECT_EQ(servidor.cuantas(), 1u);
    EXPECT_TRUE(app->estado_agente.mostrar_llave);
    EXPECT_EQ(app->estado_agente.texto_llave, " " + LLAVE + " ");
    EXPECT_EQ(app->estado_agente.llave, LLAVE);
    EXPECT_EQ(app->estado_agente.modelo, "claude-opus-5");
    EXPECT_FALSE(std::filesystem::exists(carpeta_ajustes().value() / "ia.key"));
}

TEST_F(Modelos, UnaLlaveNuevaSeTomaRecortada) {
    servidor.guion("/v1/models", {{200, R"({"data":[{"id":"claude-opus-5"}]})"}});
    app->estado_agente.llave.reset();
    app->estado_agente.mostrar_llave = true;
    app->estado_agente.texto_llave = "  sk-prueba-nueva-4321 \t";
    enviar_formulario_llave(*app);
    ASSERT_TRUE(sin_pendiente());
    ASSERT_EQ(servidor.cuantas(), 1u);
    EXPECT_EQ(servidor.peticiones()[0].cabecera("x-api-key"), "sk-prueba-nueva-4321");
    EXPECT_EQ(app->estado_agente.llave, "sk-prueba-nueva-4321");
    EXPECT_EQ(app->estado_agente.modelo, "claude-opus-5");
}

TEST_F(Modelos, FallosDejanLlaveListaYModelo) {
    const struct {
        RespuestaGuion respuesta;
        std::string mensaje;
    } casos[] = {
        {{401, R"({"error":{"message":"invalid x-api-key"}})"},
         "La API key de Anthropic no es válida o no tiene permiso. Revísela en ⚙ del agente."},
        {{204, ""}, "Error de Anthropic (204): "},
        {{201, R"({"data":[{"id":"claude-opus-5"}]})"}, "Error de Anthropic (201): "},
        {{200, R"({"data":[]})"}, "La API key funciona, pero Anthropic no ofrece ningún modelo a su cuenta."},
        {{200, R"({"data":{"id":"x"}})"}, "La API key funciona, pero Anthropic no ofrece ningún modelo a su cuenta."},
        {{200, "<html>hola</html>", {}, RespuestaGuion::Modo::Normal, "text/html"},
         "La API key funciona, pero Anthropic no ofrece ningún modelo a su cuenta."},
    };
    app->estado_agente.modelos = lista({"claude-viejo"});
    app->estado_agente.modelo = "claude-viejo";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje);
        servidor.guion("/v1/models", {c.respuesta});
        pedir_modelos(*app, "sk-prueba-otra-5678");
        ASSERT_TRUE(sin_pendiente());
        EXPECT_EQ(app->estado_agente.mensaje_llave, c.mensaje);
        EXPECT_EQ(app->estado_agente.llave, LLAVE);
        EXPECT_EQ(app->estado_agente.modelo, "claude-viejo");
        ASSERT_EQ(app->estado_agente.modelos.size(), 1u);
    }
}

TEST_F(Modelos, SoloLaPrimeraPagina) {
    json datos = json::array();
    for (int i = 0; i < 100; ++i) datos.push_back({{"id", "claude-" + std::to_string(i)}});
    servidor.guion("/v1/models", {{200, json({{"data", datos}, {"has_more", true}, {"last_id", "claude-99"}}).dump()}});
    pedir_modelos(*app, LLAVE);
    ASSERT_TRUE(sin_pendiente());
    // Once the fetch's thread has ended, no request for a next page can follow.
    ASSERT_TRUE(esperar_hilos(std::chrono::seconds(5)));
    EXPECT_EQ(servidor.cuantas(), 1u);
    EXPECT_EQ(app->estado_agente.modelos.size(), 100u);
    EXPECT_EQ(app->estado_agente.modelo, "claude-0");
}

TEST_F(Modelos, LaSegundaPeticionGanaYRepintado) {
    servidor.guion("/v1/models", {{200, R"({"data":[{"id":"claude-primera"}]})", std::chrono::milliseconds(500)},
                                  {200, R"({"data":[{"id":"claude-segunda"}]})"}});
    pedir_modelos(*app, LLAVE);
    ASSERT_TRUE(servidor.esperar(1));
    aplicar_lista_modelos(*app);
    ASSERT_FALSE(falsos.ventana->repintados.empty());
    EXPECT_EQ(falsos.ventana->repintados.back(), std::chrono::milliseconds(150));
    pedir_modelos(*app, LLAVE);
    ASSERT_TRUE(sin_pendiente());
    EXPECT_EQ(app->estado_agente.modelo, "claude-segunda");
    // The first one's late answer goes nowhere.
    ASSERT_TRUE(esperar_hilos(std::chrono::seconds(3)));
    aplicar_lista_modelos(*app);
    EXPECT_EQ(app->estado_agente.modelo, "claude-segunda");
    ASSERT_EQ(app->estado_agente.modelos.size(), 1u);
    EXPECT_EQ(app->estado_agente.modelos[0].id, "claude-segunda");
}

TEST_F(Modelos, FormularioRechazaCaracteresDeControl) {
    for (const std::string& llave : {std::string("sk-prueba\r1234"), std::string("sk-prueba\x7f"), std::string("sk\0x", 4)}) {
        app->estado_agente.texto_llave = llave;
        enviar_formulario_llave(*app);
        EXPECT_EQ(app->estado_agente.mensaje_llave, "La llave contiene caracteres no válidos.");
        EXPECT_FALSE(app->estado_agente.receptor_modelos);
    }
    app->estado_agente.texto_llave = "   ";
    app->estado_agente.mensaje_llave.reset();
    enviar_formulario_llave(*app);
    EXPECT_FALSE(app->estado_agente.receptor_modelos);
    EXPECT_FALSE(app->estado_agente.mensaje_llave);
    EXPECT_EQ(servidor.cuantas(), 0u);
}

}  // namespace
}  // namespace tolvani::prueba
