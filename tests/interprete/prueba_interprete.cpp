// The interpreter thread seen through its two channels.
#include <gtest/gtest.h>

#include <thread>

#include "interprete/llamadas.hpp"
#include "programas.hpp"

namespace tolvani {
namespace {

using namespace prueba;

// Runs hilo_ejecucion on a thread and gives the controller's channel ends.
struct Conversacion {
    // The controller's side of the command channel: what a test sends here reaches hilo_ejecucion
    // as its commands.
    Emisor<Comando> comandos;
    // The controller's side of the event channel; it yields nullopt once the thread has closed the
    // other end.
    Receptor<Evento> eventos;
    std::thread hilo;

    // Each channel is split in two: the command receiver and the event sender move into the
    // lambda, so the thread owns them, and the test keeps the other two ends.
    Conversacion(Programa p, std::optional<std::string> funcion = std::nullopt, std::uint64_t semilla = 1) {
        auto [ctx, crx] = crear_canal<Comando>();
        auto [etx, erx] = crear_canal<Evento>();
        comandos = std::move(ctx);
        eventos = std::move(erx);
        hilo = std::thread(
            [p = std::move(p), funcion, semilla, etx = std::move(etx), crx = std::move(crx)]() mutable {
                hilo_ejecucion(std::move(etx), std::move(crx), std::move(p), funcion, semilla);
            });
    }
    // Both ends close before the join so that a thread still waiting at a pause ends instead of
    // blocking it, as in the test that drops the command end.
    ~Conversacion() {
        comandos.cerrar();
        eventos.cerrar();
        if (hilo.joinable()) hilo.join();
    }
    Evento siguiente() {
        auto e = eventos.recibir();
        EXPECT_TRUE(e.has_value());
        // On a closed channel the expectation has already failed, and an evento::Fin is returned
        // so the caller still gets an event.
        return e ? std::move(*e) : Evento(evento::Fin{});
    }
    // The next event, which must be of kind T.
    template <class T> T espera() {
        Evento e = siguiente();
        EXPECT_TRUE(std::holds_alternative<T>(e)) << "evento " << e.index();
        // A wrong kind has already failed the expectation; a default T lets the test reach its
        // later checks rather than stop here.
        if (auto* t = std::get_if<T>(&e)) return std::move(*t);
        return T{};
    }
};

TEST(Interprete, MainVacioPausaEnSusTerminalesYTermina) {
    Conversacion c(programa({}));
    // Even an empty Main pauses twice, at its start and end terminals, before Fin; at the end the
    // stack has a single frame, Main on its first call.
    EXPECT_EQ(c.espera<evento::Pausa>().bloque, "fMain:start");
    c.comandos.enviar(comando::Continuar{});
    auto fin = c.espera<evento::Pausa>();
    EXPECT_EQ(fin.bloque, "fMain:end");
    EXPECT_EQ(fin.funcion, "fMain");
    ASSERT_EQ(fin.pila.size(), 1u);
    EXPECT_EQ(fin.pila[0].funcion, "Main");
    EXPECT_EQ(fin.pila[0].llamada, 1u);
    c.comandos.enviar(comando::Continuar{});
    c.espera<evento::Fin>();
    EXPECT_EQ(c.eventos.recibir(), std::nullopt);  // the thread ended and closed its end
}

TEST(Interprete, EntradaEnPausaSeIgnoraYEvaluarEnEsperaDeDatoNoResponde) {
    Programa p = programa({declarar("x"), leer("x"), escribir("x")});
    const auto& cuerpo = p.functions[0].body;
    const std::string b1 = cuerpo[0].id, b2 = cuerpo[1].id, b3 = cuerpo[2].id;
    Conversacion c(std::move(p));
    c.espera<evento::Pausa>();
    c.comandos.enviar(comando::Entrada{"99"});  // dropped at a pause
    c.comandos.enviar(comando::Continuar{});
    // The first Continuar leaves the start terminal and pauses before the declaration without a
    // trace; later Continuars emit the trace of the block they ran, then the next Pausa.
    EXPECT_EQ(c.espera<evento::Pausa>().bloque, b1);
    c.comandos.enviar(comando::Continuar{});
    c.espera<evento::Traza>();
    EXPECT_EQ(c.espera<evento::Pausa>().bloque, b2);
    c.comandos.enviar(comando::Continuar{});
    // The read still asks for data, so the Entrada sent at the pause was not kept for it.
    auto pedido = c.espera<evento::PedirDato>().solicitud;
    EXPECT_EQ(pedido.destino, "x");
    EXPECT_FALSE(pedido.error);
    c.comandos.enviar(comando::Evaluar{"verdadero"});  // no reply while waiting for input
    c.comandos.enviar(comando::Continuar{});            // dropped too
    c.comandos.enviar(comando::Entrada{"5"});
    // Had Evaluar been answered or Continuar acted on, this wait would have met another event
    // first.
    EXPECT_EQ(texto_registro(c.espera<evento::Traza>().registro), "Leer x  ⇒  5");
    EXPECT_EQ(c.espera<evento::Pausa>().bloque, b3);
}

TEST(Interprete, EvaluarEnPausa) {
    Programa p = programa({declarar("n"), asignar("n", "3"), escribir("n")});
    const std::string b3 = p.functions[0].body[2].id;
    Conversacion c(std::move(p));
    // The passes wait at the start pause, then at b1, then at b2. Only the second and third runs
    // of a block, the declaration and the assignment, emit a Traza.
    for (int i = 0; i < 3; ++i) {
        c.espera<evento::Pausa>();
        c.comandos.enviar(comando::Continuar{});
        if (i > 0) c.espera<evento::Traza>();
    }
    EXPECT_EQ(c.espera<evento::Pausa>().bloque, b3);
    struct Caso {
        const char* texto;
        std::variant<bool, std::string> esperado;
    };
    const Caso casos[] = {
        {"n = 3", true},
        {"n > 3", false},
        {"n + 1", std::string("debe ser Lógica, se obtuvo Entero")},
        {"n +", std::string()},  // the parser's message, whatever it says
        {"m = 1", std::string("La variable 'm' no ha sido declarada")},
    };
    for (const auto& caso : casos) {
        c.comandos.enviar(comando::Evaluar{caso.texto});
        auto r = c.espera<evento::RespuestaEvaluacion>().resultado;
        // An empty expected string matches any non-empty error text, so the test does not depend
        // on the parser's wording.
        if (auto* s = std::get_if<std::string>(&caso.esperado); s && s->empty())
            EXPECT_TRUE(std::holds_alternative<std::string>(r) && !std::get<std::string>(r).empty()) << caso.texto;
        else
            EXPECT_EQ(r, caso.esperado) << caso.texto;
    }
    // Still at the same pause.
    c.comandos.enviar(comando::Continuar{});
    // Continuing from the same pause runs escribir, and its "3" shows that none of the evaluations
    // changed n.
    EXPECT_EQ(c.espera<evento::Salida>().texto, "3");
}

TEST(Interprete, SoltarLosExtremosTerminaElHiloSinMasEventos) {
    Conversacion c(programa({declarar("x"), leer("x")}));
    c.espera<evento::Pausa>();
    // Closing the command end while the thread waits at a pause: it ends
    // without running the block, so its event end closes with nothing more.
    c.comandos.cerrar();
    EXPECT_FALSE(c.eventos.recibir().has_value());
    // The thread has already ended, so the join returns at once, and the destructor then finds
    // hilo not joinable.
    c.hilo.join();
}

}  // namespace
}  // namespace tolvani
