// A model service that answers badly: every such turn ends as a failure in
// the transcript (never as a silent success), and a huge text stays bounded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>

#include "agente/acciones.hpp"
#include "agente/bucle.hpp"
#include "agente/detener_agente.hpp"
#include "arnes.hpp"

namespace tolvani::prueba {
namespace {

using json = nlohmann::json;

long pico_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

class ServicioHostil : public Arnes {
protected:
    std::vector<EntradaChat>& chat() { return app->estado_agente.chat; }
    // Sends one message and waits for its end; the last transcript entry.
    // Huge replies take a while on a busy machine: a generous wait.
    const EntradaChat& turno(const std::string& texto = "hola") {
        enviar_mensaje_agente(*app, texto);
        EXPECT_TRUE(bombear([&] { return !app->estado_agente.ocupado; }, std::chrono::seconds(120)));
        return chat().back();
    }
};

TEST_F(ServicioHostil, RespuestaIlegibleTerminaConFallo) {
    std::string profunda;
    for (int i = 0; i < 5000; ++i) profunda += "[";
    const struct {
        const char* nombre;
        RespuestaGuion respuesta;
        std::string fallo;  // the start of the Fallo text
    } casos[] = {
        {"no es JSON", {200, "<html>hola</html>"}, "Respuesta no válida del servicio: no es JSON ("},
        {"vacía", {200, ""}, "Respuesta no válida del servicio: no es JSON ("},
        {"JSON cortado", {200, R"({"content":[{"type":"text","text":"ho)"}, "Respuesta no válida del servicio: no es JSON ("},
        {"no es UTF-8", {200, "{\"content\":[{\"type\":\"text\",\"text\":\"\xff\xfe\"}]}"},
         "Respuesta no válida del servicio: no es texto UTF-8."},
        {"anidada", {200, "{\"content\":" + profunda}, "Respuesta no válida del servicio: anidada a más de 127 niveles."},
        {"un arreglo", {200, "[1,2,3]"}, "Respuesta no válida del servicio: no tiene la forma de un mensaje."},
        {"contenido de texto", {200, R"({"stop_reason":"end_turn","content":"hola"})"},
         "Respuesta no válida del servicio: no tiene la forma de un mensaje."},
        {"bloques que no son objetos", {200, R"({"stop_reason":"end_turn","content":[1,"a"]})"},
         "Respuesta no válida del servicio: no tiene la forma de un mensaje."},
        {"conexión cerrada", {200, "", {}, RespuestaGuion::Modo::Cerrar}, "No se pudo contactar a Anthropic: "},
        {"cuerpo cortado", {200, respuesta_texto("hola"), {}, RespuestaGuion::Modo::Cortado},
         "No se pudo contactar a Anthropic: "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        servidor.guion("/v1/messages", {c.respuesta});
        const long antes = pico_kib();
        const EntradaChat& ultima = turno();
        ASSERT_TRUE(std::holds_alternative<chat::Fallo>(ultima)) << texto_de_entrada(ultima);
        EXPECT_TRUE(std::get<chat::Fallo>(ultima).texto.starts_with(c.fallo)) << std::get<chat::Fallo>(ultima).texto;
        EXPECT_FALSE(app->estado_agente.ocupado);
        EXPECT_TRUE(historia().empty());  // a failed turn leaves the history as it was
        std::printf("[pico] %s: %ld KiB (antes %ld KiB)\n", c.nombre, pico_kib(), antes);
    }
}

TEST_F(ServicioHostil, TextoEnormeSeRecortaConUnaNota) {
    // 40 MB of text: under the 64 MiB bound on a reply, over the history's 32 MiB.
    const std::string enorme(40'000'000, 'a');
    servidor.guion("/v1/messages", {{200, respuesta_texto(enorme)}});
    const EntradaChat& ultima = turno();
    ASSERT_TRUE(std::holds_alternative<chat::Respuesta>(ultima));
    const std::string& t = std::get<chat::Respuesta>(ultima).texto;
    EXPECT_LE(t.size(), MAX_TEXTO_MOSTRADO + 200);
    EXPECT_TRUE(t.ends_with("[La respuesta pasaba de 1 MiB: aquí se muestra sólo su principio.]"));
    std::printf("[pico] texto de 40 MB: %ld KiB\n", pico_kib());

    // The history keeps it whole, and past its bound the next turn fails
    // clearly, before anything is sent.
    EXPECT_EQ(historia().size(), 2u);
    const std::size_t enviadas = servidor.cuantas();
    const EntradaChat& ultima2 = turno("y otra");
    EXPECT_EQ(servidor.cuantas(), enviadas);
    ASSERT_TRUE(std::holds_alternative<chat::Fallo>(ultima2));
    EXPECT_EQ(std::get<chat::Fallo>(ultima2).texto,
              "La conversación pasó de 32 MiB y ya no se puede enviar. Empiece una nueva conversación.");
    std::printf("[pico] conversación larga: %ld KiB\n", pico_kib());
}

TEST_F(ServicioHostil, UnTurnoSinFinNoDejaLaPestanaOcupada) {
    auto& ea = app->estado_agente;
    {
        auto [emisor, receptor] = crear_canal<EventoAgente>();
        ea.receptor_turno = std::move(receptor);
        ea.ocupado = true;
        ea.texto_estado = "Pensando…";
        emisor.enviar(evento_agente::Texto{"a medias"});
    }  // the worker is gone without its Fin
    aplicar_eventos_agente(*app);
    EXPECT_FALSE(ea.ocupado);
    EXPECT_FALSE(ea.receptor_turno);
    EXPECT_FALSE(ea.texto_estado);
    ASSERT_EQ(chat().size(), 2u);
    EXPECT_EQ(std::get<chat::Respuesta>(chat()[0]).texto, "a medias");
    EXPECT_EQ(std::get<chat::Fallo>(chat()[1]).texto, "El agente terminó sin responder.");
}

TEST_F(ServicioHostil, DetenerYNuevaConversacionDejanElMismoEstado) {
    auto& ea = app->estado_agente;
    auto preparar = [&] {
        auto [emisor, receptor] = crear_canal<EventoAgente>();
        ea.receptor_turno = std::move(receptor);
        ea.ocupado = true;
        ea.texto_estado = "Trabajando…";
        ea.inicio_turno = app->ahora();
        ea.cancelar = std::make_shared<std::atomic<bool>>(false);
        return std::move(emisor);
    };
    for (int via = 0; via < 2; ++via) {
        auto emisor = preparar();
        const auto cancelar = ea.cancelar;
        if (via == 0) {
            detener_agente(*app);
        } else {
            nueva_conversacion(*app);
        }
        EXPECT_FALSE(ea.ocupado) << via;
        EXPECT_FALSE(ea.receptor_turno) << via;
        EXPECT_FALSE(ea.texto_estado) << via;
        EXPECT_FALSE(ea.inicio_turno) << via;
        EXPECT_TRUE(cancelar->load()) << via;
    }
}

TEST_F(ServicioHostil, ConHttpProxyElServicioLocalSeContactaDirecto) {
    // A proxy where nothing listens: a request sent to it would fail.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(puerto_muerto());
    setenv("http_proxy", proxy.c_str(), 1);
    setenv("HTTP_PROXY", proxy.c_str(), 1);
    unsetenv("NO_PROXY");
    unsetenv("no_proxy");
    servidor.guion("/v1/messages", {{200, respuesta_texto("directo")}});
    const EntradaChat& ultima = turno();
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ASSERT_TRUE(std::holds_alternative<chat::Respuesta>(ultima)) << texto_de_entrada(ultima);
    EXPECT_EQ(std::get<chat::Respuesta>(ultima).texto, "directo");
    ASSERT_EQ(servidor.cuantas(), 1u);
    EXPECT_EQ(servidor.peticiones()[0].destino, "/v1/messages");  // not an absolute proxy target
}

}  // namespace
}  // namespace tolvani::prueba
