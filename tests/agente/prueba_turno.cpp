// The conversation loop and the turn: events, history, tool calls on the
// interface side with their edit bookkeeping, stop and cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "agente/bucle.hpp"
#include "agente/detener_agente.hpp"
#include "app/plataforma.hpp"
#include "arnes.hpp"
#include "herramientas/contexto.hpp"
#include "herramientas/ejecutor.hpp"
#include "modelo/ejemplos.hpp"
#include "modelo/json_lector.hpp"

namespace tolvani::prueba {
namespace {

using json = nlohmann::json;

std::string describir(const EventoAgente& e) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, evento_agente::Texto>) return "Texto:" + v.texto;
            if constexpr (std::is_same_v<T, evento_agente::Actividad>)
                return "Actividad:" + v.resumen + (v.es_error ? ":error" : "");
            if constexpr (std::is_same_v<T, evento_agente::Estado>) return "Estado:" + v.texto.value_or("-");
            if constexpr (std::is_same_v<T, evento_agente::Error>) return "Error:" + v.texto;
            if constexpr (std::is_same_v<T, evento_agente::LlamadaHerramienta>)
                return "Llamada:" + v.nombre + ":" + v.entrada.dump();
            return "Fin";
        },
        e);
}

json mensajes_de(const PeticionRecibida& p) {
    auto c = leer_json(p.cuerpo);
    return c ? (*c)["messages"] : json();
}

// The turn thread on its own, with this thread as the interface: every tool
// call runs on `programa`.
struct TurnoSuelto {
    std::vector<std::string> eventos;
    Programa programa = ejemplo_mayor();

    void correr(std::shared_ptr<Conversacion> conv, std::shared_ptr<std::atomic<bool>> cancelar = nullptr) {
        if (!cancelar) cancelar = std::make_shared<std::atomic<bool>>(false);
        auto [emisor, receptor] = crear_canal<EventoAgente>();
        DatosTurno d{std::move(emisor), LLAVE, "claude-opus-5", "hola", "<ctx>", conv, cancelar};
        std::thread hilo([d = std::move(d)]() mutable { hilo_turno_agente(std::move(d)); });
        while (auto e = receptor.recibir()) {
            eventos.push_back(describir(*e));
            if (auto* ll = std::get_if<evento_agente::LlamadaHerramienta>(&*e))
                ll->respuesta.enviar(ejecutar_herramienta(ll->nombre, ll->entrada, programa));
        }
        hilo.join();
    }
};

class Bucle : public Arnes {};

TEST_F(Bucle, IntercambioConHerramienta) {
    const json primero = json::array({{{"type", "thinking"}, {"thinking", "pienso"}, {"signature", "firma=="}},
                                      {{"type", "text"}, {"text", "Hola"}},
                                      {{"type", "text"}, {"text", 5}},
                                      {{"type", "tool_use"}, {"id", 7}, {"name", "set_program_info"}}});
    servidor.guion("/v1/messages", {{200, json({{"stop_reason", "tool_use"}, {"content", primero}}).dump()},
                                    {200, respuesta_texto("Listo")}});
    auto conv = std::make_shared<Conversacion>();
    TurnoSuelto t;
    t.correr(conv);
    EXPECT_EQ(t.eventos, (std::vector<std::string>{"Estado:Pensando…", "Texto:Hola", "Estado:Aplicando cambios…",
                                                   "Llamada:set_program_info:null", "Actividad:Actualizó el título",
                                                   "Estado:Trabajando…", "Texto:Listo", "Estado:-", "Fin"}));
    ASSERT_EQ(servidor.cuantas(), 2u);
    const json segundo = mensajes_de(servidor.peticiones()[1]);
    ASSERT_EQ(segundo.size(), 3u);
    EXPECT_EQ(segundo[1], json({{"role", "assistant"}, {"content", primero}}));
    EXPECT_EQ(segundo[2], json({{"role", "user"},
                                {"content", json::array({{{"type", "tool_result"},
                                                          {"tool_use_id", 7},
                                                          {"content", "OK."},
                                                          {"is_error", false}}})}}));
    std::lock_guard<std::mutex> g(conv->mutex);
    EXPECT_EQ(conv->mensajes.size(), 4u);
}

TEST_F(Bucle, FinDelTurnoPorMotivo) {
    const struct {
        std::string cuerpo;
        std::string error;  // empty: success
    } casos[] = {
        {json({{"stop_reason", "max_tokens"}, {"content", json::array()}}).dump(),
         "La respuesta se cortó por largo. Pida el cambio en partes más pequeñas."},
        {json({{"stop_reason", "refusal"}, {"content", json::array()}}).dump(),
         "Claude declinó esta solicitud. Intente reformularla."},
        // A reply that cannot be read is a failure, never a silent success.
        {"esto no es JSON", "Respuesta no válida del servicio: no es JSON (expected value at line 1 column 1)."},
        {json({{"content", "no es lista"}}).dump(), "Respuesta no válida del servicio: no tiene la forma de un mensaje."},
        {json({{"stop_reason", "end_turn"}}).dump(), ""},  // no content: an empty one
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cuerpo);
        servidor.guion("/v1/messages", {{201, c.cuerpo}});
        auto conv = std::make_shared<Conversacion>();
        TurnoSuelto t;
        t.correr(conv);
        std::lock_guard<std::mutex> g(conv->mutex);
        if (c.error.empty()) {
            EXPECT_EQ(t.eventos, (std::vector<std::string>{"Estado:Pensando…", "Estado:-", "Fin"}));
            ASSERT_EQ(conv->mensajes.size(), 2u);
            EXPECT_EQ(conv->mensajes[1], json({{"role", "assistant"}, {"content", json::array()}}));
        } else {
            EXPECT_EQ(t.eventos, (std::vector<std::string>{"Estado:Pensando…", "Error:" + c.error, "Estado:-", "Fin"}));
            EXPECT_TRUE(conv->mensajes.empty());
        }
    }
}

TEST_F(Bucle, ToolUseSinBloquesAgregaResultadoVacio) {
    servidor.guion("/v1/messages", {{200, respuesta_texto("  \n ", "tool_use")}, {200, respuesta_texto("fin")}});
    auto conv = std::make_shared<Conversacion>();
    TurnoSuelto t;
    t.correr(conv);
    EXPECT_EQ(t.eventos, (std::vector<std::string>{"Estado:Pensando…", "Estado:Aplicando cambios…",
                                                   "Estado:Trabajando…", "Texto:fin", "Estado:-", "Fin"}));
    ASSERT_EQ(servidor.cuantas(), 2u);
    const json m = mensajes_de(servidor.peticiones()[1]);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[2], json({{"role", "user"}, {"content", json::array()}}));
}

TEST_F(Bucle, CancelarEsperaLaRespuestaEnCurso) {
    servidor.guion("/v1/messages", {{200, respuesta_texto("tarde"), std::chrono::milliseconds(300)}});
    auto conv = std::make_shared<Conversacion>();
    auto cancelar = std::make_shared<std::atomic<bool>>(false);
    std::thread cancelador([&] {
        servidor.esperar(1);
        cancelar->store(true);
    });
    TurnoSuelto t;
    t.correr(conv, cancelar);
    cancelador.join();
    EXPECT_EQ(t.eventos, (std::vector<std::string>{"Estado:Pensando…", "Error:Cancelado.", "Estado:-", "Fin"}));
    EXPECT_EQ(servidor.cuantas(), 1u);
    std::lock_guard<std::mutex> g(conv->mutex);
    EXPECT_TRUE(conv->mensajes.empty());
}

// ---- The turn through the editor state ----

class Turno : public Arnes {
protected:
    void tool_use_veces(int n, const std::string& final, const std::string& motivo_final) {
        std::vector<RespuestaGuion> g;
        for (int i = 0; i < n; ++i)
            g.push_back({200, respuesta_herramienta("t" + std::to_string(i), "set_program_info",
                                                    {{"title", "T" + std::to_string(i)}})});
        g.push_back({200, respuesta_texto(final, motivo_final)});
        servidor.guion("/v1/messages", g);
    }
    std::vector<EntradaChat>& chat() { return app->estado_agente.chat; }
};

TEST_F(Turno, LimiteDePasosConExito) {
    tool_use_veces(24, "terminé", "end_turn");
    enviar_mensaje_agente(*app, "  cambia el título  ");
    ASSERT_TRUE(turno_terminado());
    EXPECT_EQ(servidor.cuantas(), 25u);
    EXPECT_EQ(historia().size(), 50u);
    EXPECT_EQ(app->programa_actual.title, "T23");
    ASSERT_FALSE(chat().empty());
    EXPECT_EQ(std::get<chat::Respuesta>(chat().back()).texto, "terminé");
}

TEST_F(Turno, LimiteDePasosAlcanzado) {
    tool_use_veces(24, "sigo", "pause_turn");
    const Programa antes = clonar_programa(app->programa_actual);
    enviar_mensaje_agente(*app, "cambia el título");
    ASSERT_TRUE(turno_terminado());
    EXPECT_EQ(servidor.cuantas(), 25u);
    EXPECT_TRUE(historia().empty());
    EXPECT_EQ(std::get<chat::Fallo>(chat().back()).texto, "Se alcanzó el límite de pasos del agente.");
    EXPECT_EQ(app->programa_actual.title, "T23");
    ASSERT_EQ(app->pila_deshacer.size(), 1u);
    deshacer(*app);
    EXPECT_EQ(app->programa_actual, antes);
}

TEST_F(Turno, Error503YRespuesta204) {
    servidor.guion("/v1/messages", {{503, R"({"error":{"message":"ocupado"}})"}, {204, ""}});
    enviar_mensaje_agente(*app, "hola");
    ASSERT_TRUE(turno_terminado());
    ASSERT_EQ(chat().size(), 2u);
    EXPECT_EQ(std::get<chat::Usuario>(chat()[0]).texto, "hola");
    EXPECT_EQ(std::get<chat::Fallo>(chat()[1]).texto,
              "Anthropic está saturado o falló. Intente de nuevo en un momento.");
    EXPECT_FALSE(app->estado_agente.ocupado);
    EXPECT_FALSE(app->estado_agente.texto_estado);
    EXPECT_TRUE(historia().empty());

    // An empty body cannot be read: a failure, never a silent success.
    enviar_mensaje_agente(*app, "otra vez");
    ASSERT_TRUE(turno_terminado());
    ASSERT_EQ(chat().size(), 4u);
    EXPECT_TRUE(std::get<chat::Fallo>(chat()[3]).texto.starts_with("Respuesta no válida del servicio: no es JSON"));
    EXPECT_TRUE(historia().empty());
}

TEST_F(Turno, EnvioSinTextoSinLlaveOOcupado) {
    enviar_mensaje_agente(*app, " \n\t ");
    EXPECT_FALSE(app->estado_agente.ocupado);
    app->estado_agente.llave.reset();
    app->estado_agente.texto_mensaje = "hola";
    enviar_mensaje_agente(*app, "hola");
    EXPECT_TRUE(app->estado_agente.mostrar_llave);
    EXPECT_EQ(app->estado_agente.texto_mensaje, "hola");
    EXPECT_TRUE(chat().empty());
    EXPECT_EQ(servidor.cuantas(), 0u);
}

TEST_F(Turno, ContextoEHistoria) {
    servidor.guion("/v1/messages", {{200, respuesta_texto("uno")}, {500, "{}"}, {200, respuesta_texto("tres")}});
    const std::string ctx = "<diagrama_actual funcion_visible=\"Main\">\n" + programa_para_agente(app->programa_actual) +
                            "\n</diagrama_actual>";
    EXPECT_EQ(contexto_agente(*app), ctx);
    const IdBloque bloque = app->programa_actual.functions.front().body.front().id;
    app->bloque_seleccionado = bloque;
    EXPECT_EQ(contexto_agente(*app),
              "<diagrama_actual funcion_visible=\"Main\" bloque_seleccionado=\"" + bloque + "\">\n" +
                  programa_para_agente(app->programa_actual) + "\n</diagrama_actual>");
    app->bloque_seleccionado.reset();

    enviar_mensaje_agente(*app, "  primero ");
    ASSERT_TRUE(turno_terminado());
    const json m1 = mensajes_de(servidor.peticiones()[0]);
    ASSERT_EQ(m1.size(), 1u);
    EXPECT_EQ(m1[0], json({{"role", "user"},
                           {"content", json::array({{{"type", "text"}, {"text", ctx + "\n\nprimero"}}})}}));
    // Sent in the frame that handled `Fin`: it carries the first turn.
    enviar_mensaje_agente(*app, "segundo");
    ASSERT_TRUE(turno_terminado());
    const json m2 = mensajes_de(servidor.peticiones()[1]);
    ASSERT_EQ(m2.size(), 3u);
    EXPECT_EQ(m2[0], m1[0]);
    EXPECT_EQ(m2[1]["role"], "assistant");
    // The failed turn is not carried.
    enviar_mensaje_agente(*app, "tercero");
    ASSERT_TRUE(turno_terminado());
    const json m3 = mensajes_de(servidor.peticiones()[2]);
    ASSERT_EQ(m3.size(), 3u);
    EXPECT_EQ(m3[2]["content"][0]["text"], ctx + "\n\ntercero");
}

TEST_F(Turno, DosTurnosDosPasosDeDeshacer) {
    servidor.guion("/v1/messages",
                   {{200, respuesta_herramienta("a", "set_program_info", {{"title", "Uno"}})},
                    {200, respuesta_texto("ok")},
                    {200, respuesta_herramienta("b", "set_program_info", {{"title", "Dos"}})},
                    {200, respuesta_herramienta("c", "set_program_info", {{"description", "d"}})},
                    {200, respuesta_texto("ok")}});
    const Programa inicial = clonar_programa(app->programa_actual);
    const auto revision = app->revision;
    enviar_mensaje_agente(*app, "uno");
    ASSERT_TRUE(turno_terminado());
    const Programa tras_uno = clonar_programa(app->programa_actual);
    EXPECT_EQ(app->estado_agente.copia_revertir, inicial);
    enviar_mensaje_agente(*app, "dos");
    ASSERT_TRUE(turno_terminado());
    EXPECT_EQ(app->programa_actual.title, "Dos");
    EXPECT_EQ(app->revision, revision + 3);
    EXPECT_TRUE(app->sucio);
    EXPECT_TRUE(app->respaldo_pendiente);
    EXPECT_EQ(app->estado_agente.copia_revertir, tras_uno);
    ASSERT_EQ(app->pila_deshacer.size(), 2u);
    deshacer(*app);
    EXPECT_EQ(app->programa_actual, tras_uno);
    deshacer(*app);
    EXPECT_EQ(app->programa_actual, inicial);
}

TEST_F(Turno, EdicionDelUsuarioAntesDeLaPrimeraLlamada) {
    servidor.guion("/v1/messages", {{200, respuesta_herramienta("a", "set_program_info", {{"title", "Agente"}})},
                                    {200, respuesta_texto("ok")}});
    const Programa enviado = clonar_programa(app->programa_actual);
    enviar_mensaje_agente(*app, "cambia");
    // The user's own edit, before any frame took the call.
    eliminar_bloque(*app, app->programa_actual.functions.front().body.front().id);
    const Programa editado = clonar_programa(app->programa_actual);
    ASSERT_TRUE(turno_terminado());
    EXPECT_EQ(app->programa_actual.title, "Agente");
    EXPECT_EQ(app->estado_agente.copia_revertir, enviado);
    deshacer(*app);
    EXPECT_EQ(app->programa_actual, editado);
}

TEST_F(Turno, LlamadaDuranteUnaEjecucionConDialogoYRechazada) {
    servidor.guion("/v1/messages",
                   {{200, respuesta_herramienta("a", "delete_function", {{"name", "NoExiste"}})},
                    {200, respuesta_texto("no pude")},
                    {200, respuesta_herramienta("b", "set_program_info", {{"title", "Nuevo"}})},
                    {200, respuesta_texto("ok")}});
    app->corriendo = true;
    app->paso_a_paso = true;
    app->texto_entrada = "42";
    const Bloque& b = app->programa_actual.functions.front().body.front();
    app->edicion_bloque = DialogoBloque{clonar_bloque(b), false};
    const Bloque copia_dialogo = clonar_bloque(b);
    const auto revision = app->revision;

    // A turn whose only call is refused changes nothing.
    enviar_mensaje_agente(*app, "borra NoExiste");
    ASSERT_TRUE(turno_terminado());
    ASSERT_GE(chat().size(), 2u);
    EXPECT_TRUE(std::get<chat::Accion>(chat()[1]).es_error);
    EXPECT_EQ(app->revision, revision);
    EXPECT_FALSE(app->sucio);
    EXPECT_TRUE(app->corriendo);
    EXPECT_FALSE(app->estado_agente.copia_revertir);
    enviar_mensaje_agente(*app, "cambia");
    ASSERT_TRUE(turno_terminado());
    EXPECT_EQ(app->revision, revision + 1);
    EXPECT_FALSE(app->corriendo);
    EXPECT_FALSE(app->paso_a_paso);
    EXPECT_TRUE(app->texto_entrada.empty());
    ASSERT_TRUE(app->edicion_bloque);
    EXPECT_EQ(app->edicion_bloque->bloque, copia_dialogo);
}

TEST_F(Turno, BorrarLaFuncionVisibleMuestraLaPrimera) {
    Funcion doble;
    doble.id = "f-doble";
    doble.name = "Doble";
    app->programa_actual.functions.push_back(std::move(doble));
    app->funcion_visible = "f-doble";
    servidor.guion("/v1/messages", {{200, respuesta_herramienta("a", "delete_function", {{"name", "Doble"}})},
                                    {200, respuesta_texto("ok")}});
    enviar_mensaje_agente(*app, "borra Doble");
    ASSERT_TRUE(turno_terminado());
    EXPECT_EQ(app->funcion_visible, app->programa_actual.functions.front().id);
    enviar_mensaje_agente(*app, "¿y ahora?");
    ASSERT_TRUE(turno_terminado());
    const json m = mensajes_de(servidor.peticiones()[2]);
    EXPECT_EQ(m.back()["content"][0]["text"].get<std::string>().rfind("<diagrama_actual funcion_visible=\"Main\">", 0),
              0u);
}

// Counts the turn thread's wakes of the interface: one after each event it publishes.
std::atomic<int> g_despertares{0};

TEST_F(Turno, DetenerConUnaLlamadaEnCola) {
    servidor.guion("/v1/messages", {{200, respuesta_herramienta("a", "set_program_info", {{"title", "Nunca"}})},
                                    {200, respuesta_texto("otra")}});
    const Programa antes = clonar_programa(app->programa_actual);
    g_despertares = 0;
    fijar_despertador([] { ++g_despertares; });
    struct Quitar {
        ~Quitar() { fijar_despertador(nullptr); }
    } quitar;
    enviar_mensaje_agente(*app, "cambia");
    // "Pensando…", "Aplicando cambios…", then the call: it waits in the
    // channel once the third wake came; no frame takes it.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_despertares < 3 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(g_despertares, 3);
    detener_agente(*app);
    EXPECT_FALSE(app->estado_agente.ocupado);
    EXPECT_FALSE(app->estado_agente.receptor_turno);
    EXPECT_EQ(std::get<chat::Sistema>(chat().back()).texto, "Detenido. No se cambió nada.");
    EXPECT_EQ(app->estado_agente.texto_mensaje, "cambia");
    EXPECT_TRUE(esperar_hilos(std::chrono::seconds(1)));
    EXPECT_EQ(hilos_vivos(), 0);
    EXPECT_EQ(app->programa_actual, antes);
    EXPECT_EQ(servidor.cuantas(), 1u);
    EXPECT_TRUE(historia().empty());

    // Right after: a normal turn, whose events alone are shown.
    enviar_mensaje_agente(*app, "sigue");
    ASSERT_TRUE(turno_terminado());
    ASSERT_EQ(chat().size(), 4u);
    EXPECT_EQ(std::get<chat::Usuario>(chat()[2]).texto, "sigue");
    EXPECT_EQ(std::get<chat::Respuesta>(chat()[3]).texto, "otra");
}

TEST_F(Turno, DetenerTrasUnCambioYConTextoEnLaCaja) {
    servidor.guion("/v1/messages", {{200, respuesta_herramienta("a", "set_program_info", {{"title", "Uno"}})},
                                    {200, respuesta_texto("x"), std::chrono::seconds(30)}});
    enviar_mensaje_agente(*app, "cambia");
    ASSERT_TRUE(bombear([&] { return servidor.cuantas() >= 2; }));
    app->estado_agente.texto_mensaje = "a medias";
    detener_agente(*app);
    EXPECT_EQ(std::get<chat::Sistema>(chat().back()).texto,
              "Detenido. Los cambios que alcanzó a hacer siguen en el diagrama; puede revertirlos.");
    EXPECT_EQ(app->estado_agente.texto_mensaje, "a medias");
    EXPECT_EQ(app->programa_actual.title, "Uno");
    detener_agente(*app);  // nothing runs: nothing more
    EXPECT_EQ(chat().size(), 3u);
}

TEST_F(Turno, FinDescartaElRestoDelLoteYRepintado) {
    auto [emisor, receptor] = crear_canal<EventoAgente>();
    app->estado_agente.receptor_turno = std::move(receptor);
    app->estado_agente.ocupado = true;
    emisor.enviar(evento_agente::Estado{"Pensando…"});
    aplicar_eventos_agente(*app);
    EXPECT_EQ(app->estado_agente.texto_estado, "Pensando…");
    ASSERT_FALSE(falsos.ventana->repintados.empty());
    EXPECT_EQ(falsos.ventana->repintados.back(), std::chrono::milliseconds(80));
    emisor.enviar(evento_agente::Texto{"antes"});
    emisor.enviar(evento_agente::Fin{});
    emisor.enviar(evento_agente::Texto{"después"});
    falsos.ventana->repintados.clear();
    aplicar_eventos_agente(*app);
    ASSERT_EQ(chat().size(), 1u);
    EXPECT_EQ(std::get<chat::Respuesta>(chat()[0]).texto, "antes");
    EXPECT_FALSE(app->estado_agente.ocupado);
    EXPECT_FALSE(app->estado_agente.receptor_turno);
    EXPECT_TRUE(falsos.ventana->repintados.empty());
}

TEST_F(Turno, CerrarLaVentanaAbortaUnaPeticionColgada) {
    servidor.guion("/v1/messages", {{200, "", {}, RespuestaGuion::Modo::SinRespuesta}});
    enviar_mensaje_agente(*app, "hola");
    ASSERT_TRUE(servidor.esperar(1));
    // Stop does not interrupt the request; only the closing flag does.
    detener_agente(*app);
    EXPECT_FALSE(esperar_hilos(std::chrono::milliseconds(300)));
    cerrar_transferencias();
    EXPECT_TRUE(esperar_hilos(std::chrono::seconds(2)));
    reanudar_transferencias();
}

}  // namespace
}  // namespace tolvani::prueba
