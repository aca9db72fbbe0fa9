// The run's memory budget: arrays and texts that would pass it end the run on
// the block that asked; what a run lets go of no longer counts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "../ejecucion/ayuda_sesion.hpp"
#include "modelo/pico_en_hijo.hpp"
#include "ejecucion/sesion.hpp"
#include "expr/analizador.hpp"
#include "expr/valor.hpp"
#include "interprete/memoria.hpp"
#include "memoria/viva.hpp"
#include "programas.hpp"
#include "texto/repetido.hpp"

namespace tolvani {
namespace {

using namespace prueba;

constexpr std::size_t PRESUPUESTO = std::size_t{8} << 20;
const std::string SIN_MEMORIA = "Memoria insuficiente para continuar la ejecución";

class Memoria : public ::testing::Test {
protected:
    void SetUp() override { fijar_presupuesto_memoria(PRESUPUESTO); }
    void TearDown() override { fijar_presupuesto_memoria(PRESUPUESTO_MEMORIA_EJECUCION); }

    static Sesion correr_programa(Programa p) {
        Sesion s = iniciar_sesion(std::move(p), 1);
        correr(s);
        return s;
    }
};

// Elements such that `k` arrays of that size fit in the budget and k + 1 do not.
std::string elementos_para(std::size_t k) {
    return std::to_string(PRESUPUESTO / (k * BYTES_POR_ELEMENTO + BYTES_POR_ELEMENTO / 2) - 1);
}

// s <- a text of 2^potencia bytes, by doubling.
std::vector<Bloque> texto_de(unsigned potencia) {
    return {declarar("s", TipoDato::String), declarar("k"), asignar("s", "\"x\""),
            para("k", "1", std::to_string(potencia), "1", {asignar("s", "s + s")})};
}

TEST_F(Memoria, ArreglosQuePasanElPresupuestoTerminanLaEjecucion) {
    const std::string n = elementos_para(2);
    Bloque tercero = declarar("c", TipoDato::Integer, n);
    const std::string id = tercero.id;
    Sesion bien = correr_programa(programa({declarar("a", TipoDato::Integer, n), declarar("b", TipoDato::Integer, n)}));
    EXPECT_EQ(bien.estado, EstadoSesion::Finalizado);
    Sesion mal = correr_programa(programa({declarar("a", TipoDato::Integer, n), declarar("b", TipoDato::Integer, n),
                                           tercero, declarar("d", TipoDato::Integer, n)}));
    ASSERT_EQ(mal.estado, EstadoSesion::ConError);
    EXPECT_EQ(mal.error->mensaje, SIN_MEMORIA);
    EXPECT_EQ(mal.error->bloque, id) << "the block that asked";
    // Several names in one declaration count together.
    Sesion juntos = correr_programa(programa({declarar("a, b, c", TipoDato::Integer, n)}));
    EXPECT_EQ(juntos.error.value_or(ErrorSesion{}).mensaje, SIN_MEMORIA);
}

// A function's body is prepared on its first call and kept for the run:
// that counts too, before it is made, so a body of millions of blocks ends
// the run instead of passing its memory.
TEST_F(Memoria, PrepararUnCuerpoCuentaAntesDeHacerse) {
    const std::size_t caben = PRESUPUESTO / BYTES_PREPARACION_POR_BLOQUE;
    auto comentarios = [](std::size_t n) {
        std::vector<Bloque> r;
        for (std::size_t i = 0; i < n; ++i) r.push_back(comentario("x"));
        return r;
    };
    EXPECT_EQ(correr_programa(programa(comentarios(caben / 2))).estado, EstadoSesion::Finalizado);
    Sesion mal = correr_programa(programa(comentarios(caben)));
    ASSERT_EQ(mal.estado, EstadoSesion::ConError);
    EXPECT_EQ(mal.error->mensaje, SIN_MEMORIA);
    // Called from Main, the function that does not fit fails at its call.
    Bloque llamada = llamar("Grande", "");
    const std::string id = llamada.id;
    Sesion llamado = correr_programa(
        programa({std::move(llamada)}, {funcion("Grande", {}, TipoRetorno::None, "", comentarios(caben))}));
    ASSERT_EQ(llamado.estado, EstadoSesion::ConError);
    EXPECT_EQ(llamado.error->mensaje, SIN_MEMORIA);
    EXPECT_EQ(llamado.error->bloque, id);
}

TEST_F(Memoria, TextosQuePasanElPresupuestoTerminanLaEjecucion) {
    // 512 KiB texts: each kept with its quoted form by the variable (its
    // trace line quotes only its start).
    std::vector<Bloque> cuerpo = texto_de(19);
    cuerpo.push_back(declarar("t1, t2, t3, t4, t5, t6, t7, t8", TipoDato::String));
    for (int k = 1; k <= 8; ++k) cuerpo.push_back(asignar("t" + std::to_string(k), "s"));
    Sesion mal = correr_programa(programa(cuerpo));
    ASSERT_EQ(mal.estado, EstadoSesion::ConError);
    EXPECT_EQ(mal.error->mensaje, SIN_MEMORIA);

    // The same texts stored in array elements.
    cuerpo = texto_de(19);
    cuerpo.push_back(declarar("v", TipoDato::String, "8"));
    cuerpo.push_back(para("k", "0", "7", "1", {asignar("v[k]", "s")}));
    mal = correr_programa(programa(cuerpo));
    EXPECT_EQ(mal.error.value_or(ErrorSesion{}).mensaje, SIN_MEMORIA);

    // One more fits. (Two more no longer do as the process really holds
    // them: each pause's views carry every text to the controller too.)
    cuerpo = texto_de(19);
    cuerpo.push_back(declarar("t1", TipoDato::String));
    cuerpo.push_back(asignar("t1", "s"));
    Sesion bien = correr_programa(programa(cuerpo));
    EXPECT_EQ(bien.estado, EstadoSesion::Finalizado) << (bien.error ? bien.error->mensaje : "");
}

// Preparing a run parses the expressions of the function it enters and keeps
// their trees for the run: each node counts before it is made, so a program
// of expressions as deep or as wide as the parser takes ends the run with the
// memory error instead of building past its budget. One copy of each shape
// fits; enough copies for twice the budget do not.
TEST_F(Memoria, PrepararExpresionesCuentaCadaNodo) {
    const std::string menos = repetido("-", 256) + "1";
    const std::string negada = repetido("!", 256) + "falso";
    const std::string unos = "1" + repetido(",1", 1999);
    struct Forma {
        const char* nombre;
        std::function<Bloque()> copia;
        std::size_t nodos;  // of one copy
        std::vector<Bloque> antes = {};
    };
    const Forma formas[] = {
        {"menos", [&] { return escribir(menos); }, 257},
        {"paréntesis", [&] { return escribir(repetido("(", 255) + "1" + repetido("+1)", 255)); }, 511},
        {"binaria", [&] { return escribir("1" + repetido("+1", 256)); }, 513},
        {"argumentos", [&] { return escribir("max(" + unos + ")"); }, 2001},
        {"llamar", [&] { return llamar("Uno", unos); }, 2000},
        {"índices", [&] { return escribir("a" + repetido("[1]", 256)); }, 513},
        {"si", [&] { return si(negada, {}); }, 257},
        {"mientras", [&] { return mientras(negada, {}); }, 257},
        {"para", [&] { return para("i", menos, menos, menos, {}); }, 3 * 257, {declarar("i")}},
    };
    for (const Forma& f : formas) {
        SCOPED_TRACE(f.nombre);
        auto hacer = [&](std::size_t copias) {
            std::vector<Bloque> cuerpo = f.antes;
            for (std::size_t i = 0; i < copias; ++i) cuerpo.push_back(f.copia());
            return programa(std::move(cuerpo),
                            {funcion("Uno", {Param{"x", TipoDato::Integer, false}}, TipoRetorno::None, "", {})});
        };
        Sesion una = correr_programa(hacer(1));
        EXPECT_NE(una.error.value_or(ErrorSesion{}).mensaje, SIN_MEMORIA);
        Sesion muchas = correr_programa(hacer(2 * PRESUPUESTO / (f.nodos * sizeof(Expresion)) + 1));
        EXPECT_EQ(muchas.error.value_or(ErrorSesion{}).mensaje, SIN_MEMORIA);
        EXPECT_TRUE(lineas(muchas, TipoLinea::Salida).empty()) << "nothing ran";
    }
    // In a called function, the call fails.
    std::vector<Bloque> profundos;
    for (std::size_t i = 0; i < 2 * PRESUPUESTO / (257 * sizeof(Expresion)) + 1; ++i) profundos.push_back(escribir(menos));
    Bloque llamada = llamar("Grande", "");
    const std::string id = llamada.id;
    Sesion llamado = correr_programa(
        programa({std::move(llamada)}, {funcion("Grande", {}, TipoRetorno::None, "", std::move(profundos))}));
    ASSERT_EQ(llamado.estado, EstadoSesion::ConError);
    EXPECT_EQ(llamado.error->mensaje, SIN_MEMORIA);
    EXPECT_EQ(llamado.error->bloque, id);
}

// A breakpoint condition is parsed at the pause that asks for it: its tree
// counts the same, and one that would pass the budget is answered with the
// memory error while the run waits at its pause, as after any condition
// that fails.
TEST_F(Memoria, UnaCondicionDeParoCuentaCadaNodo) {
    const std::string ancha = "max(1" + repetido(",1", 2 * PRESUPUESTO / sizeof(Expresion)) + ") = 1";
    Sesion s = iniciar_sesion(programa({escribir("1")}), 1);
    ASSERT_EQ(s.estado, EstadoSesion::EnPausa);
    EXPECT_EQ(responder_en_pausa(s, ancha), (std::variant<bool, std::string>(SIN_MEMORIA)));
    EXPECT_EQ(responder_en_pausa(s, "1 = 1"), (std::variant<bool, std::string>(true)));
    correr(s);
    EXPECT_EQ(s.estado, EstadoSesion::Finalizado) << (s.error ? s.error->mensaje : "");
}

// The run counts the trace lines its controller keeps.
static_assert(TRAZAS_RETENIDAS == MAX_TRAZA);

TEST_F(Memoria, LoEscritoCuentaPorqueLaConsolaLoGuarda) {
    std::vector<Bloque> cuerpo = texto_de(18);
    Bloque escribir_s = escribir("s");
    const std::string id = escribir_s.id;
    cuerpo.push_back(para("k", "1", "40", "1", {escribir_s}));
    Sesion s = correr_programa(programa(cuerpo));
    ASSERT_EQ(s.estado, EstadoSesion::ConError);
    EXPECT_EQ(s.error->mensaje, SIN_MEMORIA);
    EXPECT_EQ(s.error->bloque, id);
    // What was written fits the budget twice over: the console holds it, and
    // a report lists it again beside the console. Counted afresh after the
    // first refusal, it once counted only the console's copy.
    std::size_t escrito = 0;
    for (const LineaConsola& l : s.consola)
        if (l.tipo == TipoLinea::Salida) escrito += l.texto.size();
    constexpr std::size_t TEXTO = std::size_t{1} << 18;  // s, held beside what was written
    EXPECT_GE(escrito, TEXTO);
    EXPECT_LE(2 * escrito + TEXTO, PRESUPUESTO) << escrito;
    // Small lines, many of them: far below the budget.
    cuerpo = {declarar("k"), para("k", "1", "5000", "1", {escribir("k")})};
    s = correr_programa(programa(cuerpo));
    EXPECT_EQ(s.estado, EstadoSesion::Finalizado) << (s.error ? s.error->mensaje : "");
}

TEST_F(Memoria, LoQueLaEjecucionSueltaYaNoCuenta) {
    // The same variable given a 256 KiB text twelve times: only the last is
    // held, though the charges pass the budget.
    std::vector<Bloque> cuerpo = texto_de(18);
    cuerpo.push_back(declarar("t", TipoDato::String));
    cuerpo.push_back(para("k", "1", "12", "1", {asignar("t", "s"), asignar("t", "\"\"")}));
    Sesion s = correr_programa(programa(cuerpo));
    EXPECT_EQ(s.estado, EstadoSesion::Finalizado) << (s.error ? s.error->mensaje : "");

    // A function whose big array goes away when it returns, called forty times.
    auto f = funcion("F", {}, TipoRetorno::None, "", {declarar("a", TipoDato::Integer, elementos_para(2))});
    s = correr_programa(programa({declarar("k"), para("k", "1", "40", "1", {llamar("F", "")})}, {f}));
    EXPECT_EQ(s.estado, EstadoSesion::Finalizado) << (s.error ? s.error->mensaje : "");

    // A text handed down a chain of calls is held once per level.
    auto g = funcion("G", {Param{"p", TipoDato::String, false}, Param{"n", TipoDato::Integer, false}},
                     TipoRetorno::None, "", {si("n > 0", {llamar("G", "p, n - 1")})});
    cuerpo = texto_de(18);
    cuerpo.push_back(llamar("G", "s, 100"));
    s = correr_programa(programa(cuerpo, {g}));
    EXPECT_EQ(s.error.value_or(ErrorSesion{}).mensaje, SIN_MEMORIA);
}

// What no charge sees is held all the same: the process's live memory
// bounds the run, whatever holds it. Each call below gets a text of its own,
// made for its argument (256 KiB, 200 deep: 50 MiB in all), which the run's
// charges did not count; it peaked at six times the budget before its end.
TEST_F(Memoria, LoQueNingunCargoVeTambienAcotaLaEjecucion) {
    if (BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer inflates the resident size";
    auto p = funcion("P", {Param{"s", TipoDato::String, false}, Param{"n", TipoDato::Integer, false}},
                     TipoRetorno::None, "", {si("n > 0", {llamar("P", "s + \"x\", n - 1")})});
    std::vector<Bloque> cuerpo = texto_de(18);
    cuerpo.push_back(llamar("P", "s, 200"));
    const Programa programa_p = programa(cuerpo, {p});
    const long crecimiento = crece_en_hijo([&] {
        Sesion s = correr_programa(clonar_programa(programa_p));
        return s.error && s.error->mensaje == SIN_MEMORIA;
    });
    ASSERT_GE(crecimiento, 0) << "the run did not end with the memory error";
    // The budget, and room for the thread's stack and the allocator's own.
    EXPECT_LE(static_cast<std::size_t>(crecimiento) * 1024, PRESUPUESTO + PRESUPUESTO / 2) << crecimiento << " KiB";
}

// A text passed to a function is the argument's own value, charged as it
// was made, and the function's result leaves its frame as it is: neither is
// copied again before it is held. Each was, with no charge, and took the
// process a whole text past the run's bound, further than any step may pass
// it (margen_techo); the run then ended "Memoria insuficiente…" on the
// call. Main holds a text of 8 MiB and an array of 20 MiB, some 36 MiB
// with what the run keeps besides, under a bound of 48 MiB: the argument
// fits, a second copy of it does not. With an array of 26 MiB the argument
// itself no longer fits, and the call is refused before it is made.
// Windowless, so that no pause's snapshot of the frames refuses first.
TEST_F(Memoria, UnaLlamadaNoCopiaSuArgumentoNiSuResultado) {
    constexpr std::size_t MiB = std::size_t{1} << 20;
    constexpr std::size_t LIMITE = 48 * MiB;
    fijar_presupuesto_memoria(128 * MiB);  // its estimates stay out of the way
    const Param p{"p", TipoDato::String, false};
    const std::vector<Funcion> funciones{funcion("P", {p}, TipoRetorno::None, "", {}),
                                         funcion("D", {p}, TipoRetorno::String, "p", {})};
    struct Caso {
        const char* nombre;
        std::size_t arreglo;  // MiB of Main's array
        Bloque llamada;
        const char* salida;  // nullptr: the call fails on its block
    };
    const Caso casos[] = {
        {"un texto pasado a un procedimiento", 20, llamar("P", "s"), ""},
        {"un texto pasado y devuelto", 20, escribir("len(D(s))"), "8388608"},
        {"un argumento que no cabe", 26, llamar("P", "s"), nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::vector<Bloque> cuerpo = texto_de(23);
        cuerpo.push_back(declarar("a", TipoDato::Integer, std::to_string(c.arreglo * MiB / sizeof(Elemento))));
        cuerpo.push_back(c.llamada);
        const auto compartido = std::make_shared<const Programa>(programa(std::move(cuerpo), funciones));
        const std::size_t antes = memoria_viva();
        const LimiteProceso limite(antes + LIMITE, SIZE_MAX);
        reiniciar_pico_memoria();
        Sesion s = iniciar_sesion_compartida(compartido, 1, std::nullopt, nullptr, Vistas::Reporte);
        correr(s);
        if (c.salida) {
            EXPECT_EQ(s.estado, EstadoSesion::Finalizado) << (s.error ? s.error->mensaje : "");
            EXPECT_EQ(lineas(s, TipoLinea::Salida),
                      *c.salida ? std::vector<std::string>{c.salida} : std::vector<std::string>{});
        } else {
            ASSERT_EQ(s.estado, EstadoSesion::ConError);
            EXPECT_EQ(s.error->mensaje, SIN_MEMORIA);
            EXPECT_EQ(s.error->bloque, c.llamada.id);
        }
        EXPECT_LE(pico_memoria(), antes + LIMITE + margen_techo()) << (pico_memoria() - antes) / 1024 << " KiB";
    }
}

// A text built by appending: each line of the trace quotes the text as it
// was, but keeps no more of it than the line shows: 2 000 steps that grow a
// text to 40 000 characters (40 MB of lines quoted whole) fit in the budget,
// single-stepped and batched, and the whole text is still written.
TEST_F(Memoria, UnTextoQueCreceNoLlenaLaTraza) {
    const std::string diez = "\"abcdefghij\"";
    const Programa p = programa({declarar("s", TipoDato::String), declarar("k"), asignar("s", "\"\""),
                                 para("k", "1", "2000", "1", {asignar("s", "s + " + diez + " + " + diez)}),
                                 escribir("s")});
    for (bool lotes : {false, true}) {
        SCOPED_TRACE(lotes ? "en lotes" : "paso a paso");
        Sesion s = iniciar_sesion(clonar_programa(p), 1);
        if (lotes) correr_en_lotes(s);
        else correr(s);
        ASSERT_EQ(s.estado, EstadoSesion::Finalizado) << (s.error ? s.error->mensaje : "");
        const auto salida = lineas(s, TipoLinea::Salida);
        ASSERT_EQ(salida.size(), 1u);
        EXPECT_EQ(salida[0].size(), 40000u);
        for (const auto& e : s.traza) {
            // What the record holds, its unused room included.
            const auto* dato = std::get_if<Cadena>(&e.registro.dato);
            EXPECT_LE(e.registro.valor.capacity() + (dato ? dato->capacity() : 0), 1000u) << e.texto().substr(0, 60);
            EXPECT_LE(e.largo_texto(), 400u) << e.texto().substr(0, 60);
        }
    }
}

}  // namespace
}  // namespace tolvani
