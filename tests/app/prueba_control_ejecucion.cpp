// Running in the editor without a window: starts, stepping by hand and by
// itself, breakpoints, stepping back. The steady and wall clocks are fakes.
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "app/control_ejecucion.hpp"
#include "entorno.hpp"
#include "ejecucion/comparar_sesion.hpp"
#include "ejecucion/generador.hpp"
#include "ejecucion/presupuesto.hpp"
#include "expr/analizador.hpp"
#include "interprete/programas.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani::prueba {
namespace {

using std::chrono::milliseconds;

class Ejecutar : public EntornoApp {
protected:
    void SetUp() override {
        EntornoApp::SetUp();
        crear();
    }
    // Loads the program as a file would: no run, clean, new revision.
    void cargar(Programa p) { reemplazar_programa(app(), std::move(p), std::nullopt); }
    Sesion& sesion() { return *app().sesion; }
    RelojParedFalso& pared() { return *falsos_.reloj_pared; }
    Bloque& bloque(const std::string& id) {
        for (Funcion& f : app().programa_actual.functions)
            if (Bloque* b = buscar_bloque_mut(f.body, id)) return *b;
        throw std::runtime_error("no block " + id);
    }
    void punto(const std::string& id, std::string condicion = "") {
        bloque(id).breakpoint = true;
        bloque(id).breakpointCondition = std::move(condicion);
    }
    // Frames of automatic stepping, each `entre` after the last, until it
    // stops by itself (at most `limite` frames).
    int correr_hasta_parar(Duracion entre = std::chrono::seconds(2), int limite = 200) {
        int n = 0;
        while (app().corriendo && n < limite) {
            reloj().avanzar(entre);
            paso_automatico(app());
            ++n;
        }
        return n;
    }
    std::vector<std::string> salidas() { return salidas_de(sesion()); }
    static std::vector<std::string> salidas_de(const Sesion& s) {
        std::vector<std::string> r;
        for (const auto& l : s.consola)
            if (l.tipo == TipoLinea::Salida) r.push_back(l.texto);
        return r;
    }
    std::string aviso() { return app().aviso ? app().aviso->texto : std::string(); }
    bool sesion_en(const IdBloque& id) {
        return app().sesion && sesion().posicion && sesion().posicion->bloque == id;
    }
};

// Main: x = 0, then forever x = x + 1.
Programa sin_fin() {
    auto p = programa({declarar("x"), asignar("x", "0"), mientras("verdadero", {asignar("x", "x + 1")})});
    return p;
}

// ---- Timed speeds ----

TEST_F(Ejecutar, LentoDaElPrimerPasoAlInstanteYElSiguiente1100msDespues) {
    app().ajustes.velocidad = 0;
    cargar(sin_fin());
    correr_o_continuar(app());
    ASSERT_TRUE(app().corriendo);
    EXPECT_EQ(sesion().pasos, 1u);
    paso_automatico(app());
    EXPECT_EQ(sesion().pasos, 2u);
    EXPECT_EQ(ventana().repintados.back(), milliseconds(1100));

    reloj().avanzar(milliseconds(1099));
    paso_automatico(app());
    EXPECT_EQ(sesion().pasos, 2u);
    EXPECT_EQ(ventana().repintados.back(), milliseconds(1));
    reloj().avanzar(milliseconds(1));
    paso_automatico(app());
    EXPECT_EQ(sesion().pasos, 3u);
    EXPECT_EQ(ventana().repintados.back(), milliseconds(1100));

    // "Turbo" from the next frame, timed from the same last step.
    app().ajustes.velocidad = 3;
    reloj().avanzar(milliseconds(39));
    paso_automatico(app());
    EXPECT_EQ(sesion().pasos, 3u);
    EXPECT_EQ(ventana().repintados.back(), milliseconds(1));
    reloj().avanzar(milliseconds(1));
    paso_automatico(app());
    EXPECT_EQ(sesion().pasos, 4u);
    EXPECT_EQ(ventana().repintados.back(), milliseconds(40));
}

TEST_F(Ejecutar, UnIndiceDeVelocidadFueraDeLaTablaEsInstantaneo) {
    escribir_archivo(ajustes_json(), R"({"velocidad": 7})");
    crear();
    ASSERT_EQ(app().ajustes.velocidad, 7u);
    cargar(sin_fin());
    reloj().por_lectura = milliseconds(5);
    correr_o_continuar(app());
    paso_automatico(app());
    EXPECT_GT(sesion().pasos, 2u);  // several steps in one frame
    EXPECT_EQ(ventana().repintados.back(), Duracion::zero());
}

// A steady clock that moves 5 ms at every reading and notes how far the run
// had come at each one.
class RelojQueAnota final : public Reloj {
public:
    explicit RelojQueAnota(Aplicacion*& app) : app_(app) {}
    Instante ahora() const override {
        const Instante t = t_;
        t_ += milliseconds(5);
        lecturas.push_back({t, app_ && app_->sesion ? app_->sesion->pasos : 0});
        return t;
    }
    struct Lectura {
        Instante t;
        std::uint64_t pasos;
    };
    mutable std::vector<Lectura> lecturas;

private:
    Aplicacion*& app_;
    mutable Instante t_ = Instante{} + std::chrono::hours(1000);
};

TEST_F(Ejecutar, InstantaneoNoEmpiezaTramosTrasSuPlazoYPideRepintarEnSeguida) {
    Aplicacion* visto = nullptr;
    auto reloj_anota = std::make_shared<RelojQueAnota>(visto);
    Puertos p = falsos_.puertos();
    p.reloj = reloj_anota;
    app_ = Aplicacion::crear(p);
    visto = app_.get();
    app().ajustes.velocidad = 4;
    cargar(sin_fin());
    correr_o_continuar(app());
    for (int marco = 0; marco < 5; ++marco) {
        reloj_anota->lecturas.clear();
        ventana().repintados.clear();
        const std::uint64_t antes = sesion().pasos;
        paso_automatico(app());
        const auto& l = reloj_anota->lecturas;
        ASSERT_GE(l.size(), 2u);
        const Instante plazo = l.front().t + PRESUPUESTO_INSTANTANEO;
        // At least one chunk, none after a reading at or past the deadline.
        EXPECT_GT(sesion().pasos, antes);
        for (const auto& lectura : l)
            if (lectura.t >= plazo) {
                EXPECT_EQ(sesion().pasos, lectura.pasos);
            }
        EXPECT_EQ(ventana().repintados, std::vector<Duracion>{Duracion::zero()});
        EXPECT_TRUE(app().corriendo);
    }
}

// ---- Breakpoints at every speed ----

struct CasoPunto {
    std::string condicion;
    bool para;            // stepping stops before the block
    std::string aviso;    // the notice, if any
};

TEST_F(Ejecutar, PuntosDeParoConYSinCondicionEnLasCincoVelocidades) {
    const std::string mensaje_x_mas = *expresion_valida("x +");
    const std::vector<CasoPunto> casos = {
        {"", true, ""},
        {"  x > 100 ", false, ""},
        {"x +", true, "Condición de paro «x +»: " + mensaje_x_mas},
        {"x", true, "Condición de paro «x»: debe ser Lógica, se obtuvo Entero"},
    };
    for (std::uint64_t velocidad = 0; velocidad < 5; ++velocidad) {
        for (const auto& c : casos) {
            SCOPED_TRACE("velocidad " + std::to_string(velocidad) + ", condición «" + c.condicion + "»");
            auto p = programa({declarar("x"), asignar("x", "5"), escribir("x"), escribir("\"fin\"")});
            const IdBloque objetivo = p.functions[0].body[2].id;
            cargar(std::move(p));
            app().aviso.reset();
            app().ajustes.velocidad = velocidad;
            punto(objetivo, c.condicion);
            correr_o_continuar(app());
            correr_hasta_parar();
            EXPECT_FALSE(app().corriendo);
            if (c.para) {
                EXPECT_EQ(sesion().estado, EstadoSesion::EnPausa);
                ASSERT_TRUE(sesion().posicion);
                EXPECT_EQ(sesion().posicion->bloque, objetivo);
                EXPECT_TRUE(salidas().empty());
            } else {
                EXPECT_EQ(sesion().estado, EstadoSesion::Finalizado);
                EXPECT_EQ(salidas(), (std::vector<std::string>{"5", "fin"}));
            }
            EXPECT_EQ(aviso(), c.aviso);
        }
    }
}

TEST_F(Ejecutar, UnaCondicionQueLlamaARandomNoCambiaLosNumerosDelPrograma) {
    const auto correr = [&](bool con_punto) {
        auto p = programa({declarar("i"), para("i", "1", "3", "", {escribir("random(1000)")})});
        const IdBloque dentro = p.functions[0].body[1].como<bloque::Para>()->body[0].id;
        cargar(std::move(p));
        if (con_punto) punto(dentro, "random(10) > 100");
        app().ajustes.velocidad = 4;
        correr_o_continuar(app());
        correr_hasta_parar();
        EXPECT_EQ(sesion().estado, EstadoSesion::Finalizado);
        return salidas();
    };
    const auto sin = correr(false);
    ASSERT_EQ(sin.size(), 3u);
    EXPECT_EQ(correr(true), sin);
}

TEST_F(Ejecutar, UnaBreakpointCondicionadaQueNoPuedeEvaluarseSinInterpretePara) {
    cargar(programa({escribir("1")}));
    const IdBloque id = app().programa_actual.functions[0].body[0].id;
    punto(id, "verdadero");
    // A run whose interpreter is gone: the command cannot be sent.
    app().sesion.emplace();
    sesion().posicion = PosicionSesion{id, "fMain"};
    EXPECT_TRUE(probar_condicion(app()));
    EXPECT_EQ(aviso(), "Condición de paro «verdadero»: la ejecución terminó");
    // A terminal or a block without a breakpoint never stops.
    sesion().posicion = PosicionSesion{"fMain:end", "fMain"};
    EXPECT_FALSE(probar_condicion(app()));
    app().sesion.reset();
    EXPECT_FALSE(probar_condicion(app()));
}

// ---- Input while stepping ----

Programa con_entrada() {
    return programa({declarar("n"), leer("n"), escribir("n * 2"), escribir("\"fin\"")});
}

TEST_F(Ejecutar, EnTurboLaEsperaDeEntradaNoApagaNiPideRepintadosYLuegoSigueSola) {
    cargar(con_entrada());
    app().ajustes.velocidad = 3;
    correr_o_continuar(app());
    for (int i = 0; i < 20 && sesion().estado != EstadoSesion::EsperandoEntrada; ++i) {
        reloj().avanzar(milliseconds(40));
        paso_automatico(app());
    }
    ASSERT_EQ(sesion().estado, EstadoSesion::EsperandoEntrada);
    EXPECT_TRUE(app().corriendo);
    ventana().repintados.clear();
    reloj().avanzar(milliseconds(500));
    paso_automatico(app());
    paso_automatico(app());
    EXPECT_TRUE(ventana().repintados.empty());
    EXPECT_TRUE(app().corriendo);

    enviar_entrada(sesion(), "21");
    correr_hasta_parar(milliseconds(40));
    EXPECT_EQ(sesion().estado, EstadoSesion::Finalizado);
    EXPECT_EQ(salidas(), (std::vector<std::string>{"42", "fin"}));
    EXPECT_FALSE(app().corriendo);
}

TEST_F(Ejecutar, ContinuarDesdeUnPuntoCondicionadoSobreUnaEntrada) {
    for (std::uint64_t velocidad : {std::uint64_t{1}, std::uint64_t{4}}) {
        SCOPED_TRACE(velocidad);
        auto p = con_entrada();
        const IdBloque lectura = p.functions[0].body[1].id;
        cargar(std::move(p));
        app().aviso.reset();
        app().ajustes.velocidad = velocidad;
        punto(lectura, "verdadero");
        correr_o_continuar(app());
        correr_hasta_parar();
        ASSERT_EQ(sesion().estado, EstadoSesion::EnPausa);
        EXPECT_EQ(sesion().posicion->bloque, lectura);

        correr_o_continuar(app());  // F5 again
        correr_hasta_parar();
        EXPECT_EQ(sesion().estado, EstadoSesion::EsperandoEntrada);
        if (velocidad == 1) {
            EXPECT_FALSE(app().corriendo);
            EXPECT_EQ(aviso(), "Condición de paro «verdadero»: la ejecución no está en pausa");
        } else {
            EXPECT_TRUE(app().corriendo);
            EXPECT_EQ(aviso(), "");
            enviar_entrada(sesion(), "3");
            correr_hasta_parar();
            EXPECT_EQ(sesion().estado, EstadoSesion::Finalizado);
            EXPECT_EQ(salidas(), (std::vector<std::string>{"6", "fin"}));
        }
    }
}

// A breakpoint stops the run before its block whatever brought the run
// there: an answer to an input, a call's return, a loop's next turn; at
// every speed, with and without a condition.
struct CasoLlegada {
    const char* nombre;
    Programa (*hacer)(IdBloque& objetivo);
    std::vector<std::string> respuestas;  // given whenever the run asks
    std::string variable;                 // unchanged where the run stops
    std::string valor;
};

// The variable's value in the innermost frame, as the variables view shows it.
std::string valor_visto(const Sesion& s, const std::string& nombre) {
    if (s.pila_actual.empty()) return "";
    for (const auto& v : s.pila_actual.back().variables)
        if (v.nombre == nombre) return v.valor.value_or("");
    return "";
}

TEST_F(Ejecutar, UnPuntoParaAntesDeSuBloqueTrasUnaEntradaUnRetornoOUnaVuelta) {
    const std::vector<CasoLlegada> casos = {
        {"tras una entrada, dentro de un ciclo",
         [](IdBloque& objetivo) {
             Bloque suma = asignar("suma", "suma + datos[i]");
             objetivo = suma.id;
             return programa({declarar("n, i, suma"), declarar("datos", TipoDato::Integer, "5"), leer("n"),
                              asignar("suma", "0"), para("i", "0", "n - 1", "", {leer("datos[i]"), std::move(suma)})});
         },
         {"2", "4"}, "suma", "0"},
        {"sobre otra entrada",
         [](IdBloque& objetivo) {
             Bloque b = leer("b");
             objetivo = b.id;
             return programa({declarar("a, b"), leer("a"), std::move(b), escribir("a + b")});
         },
         {"3"}, "a", "3"},
        {"tras el retorno de una llamada",
         [](IdBloque& objetivo) {
             Bloque b = asignar("x", "x + 1");
             objetivo = b.id;
             return programa({declarar("x"), asignar("x", "0"), llamar("Nada", ""), std::move(b)},
                             {funcion("Nada", {}, TipoRetorno::None, "", {escribir("1")})});
         },
         {}, "x", "0"},
        {"en la vuelta siguiente de un ciclo",
         [](IdBloque& objetivo) {
             Bloque b = asignar("x", "x + 1");
             objetivo = b.id;
             return programa({declarar("x"), asignar("x", "0"), mientras("x < 3", {std::move(b)})});
         },
         {}, "x", "0"},
    };
    for (const auto& c : casos) {
        for (const char* condicion : {"", "verdadero"}) {
            for (std::uint64_t velocidad = 0; velocidad < 5; ++velocidad) {
                SCOPED_TRACE(std::string(c.nombre) + ", velocidad " + std::to_string(velocidad) + ", condición «" +
                             condicion + "»");
                IdBloque objetivo;
                cargar(c.hacer(objetivo));
                app().aviso.reset();
                app().ajustes.velocidad = velocidad;
                punto(objetivo, condicion);
                correr_o_continuar(app());
                std::size_t k = 0;
                for (int marco = 0; marco < 400 && app().corriendo; ++marco) {
                    if (sesion().estado == EstadoSesion::EsperandoEntrada && k < c.respuestas.size())
                        enviar_entrada(sesion(), c.respuestas[k++]);
                    reloj().avanzar(std::chrono::seconds(2));
                    paso_automatico(app());
                }
                EXPECT_FALSE(app().corriendo);
                ASSERT_EQ(sesion().estado, EstadoSesion::EnPausa);
                EXPECT_EQ(sesion().posicion->bloque, objetivo);
                EXPECT_EQ(sesion().conteo[objetivo], 1u);  // the pause before it, not a run of it
                EXPECT_EQ(valor_visto(sesion(), c.variable), c.valor);
                EXPECT_EQ(aviso(), "");
                EXPECT_EQ(k, c.respuestas.size());
                if (HasFailure()) return;
            }
        }
    }
}

// Continuing from a breakpoint, and from a block a step by hand reached,
// goes on past it: the test before a step is not asked twice at one pause.
TEST_F(Ejecutar, ContinuarPasaElPuntoDondeEstaParada) {
    for (std::uint64_t velocidad : {std::uint64_t{1}, std::uint64_t{4}}) {
        SCOPED_TRACE(velocidad);
        auto p = programa({declarar("x"), asignar("x", "0"), mientras("x < 3", {asignar("x", "x + 1")}),
                           escribir("x")});
        const IdBloque dentro = p.functions[0].body[2].como<bloque::Mientras>()->body[0].id;
        cargar(std::move(p));
        app().ajustes.velocidad = velocidad;
        punto(dentro);
        correr_o_continuar(app());
        for (int vuelta = 1; vuelta <= 3; ++vuelta) {
            correr_hasta_parar();
            ASSERT_EQ(sesion().estado, EstadoSesion::EnPausa);
            EXPECT_EQ(sesion().posicion->bloque, dentro);
            EXPECT_EQ(sesion().conteo[dentro], static_cast<std::uint32_t>(vuelta));
            correr_o_continuar(app());
        }
        correr_hasta_parar();
        EXPECT_EQ(sesion().estado, EstadoSesion::Finalizado);
        EXPECT_EQ(salidas(), (std::vector<std::string>{"3"}));

        // Stepped onto the breakpoint by hand: F5 runs it and goes on.
        cargar(programa({declarar("x"), asignar("x", "0"), asignar("x", "x + 1"), escribir("x")}));
        const IdBloque tercero = app().programa_actual.functions[0].body[2].id;
        punto(tercero);
        while (!sesion_en(tercero)) dar_paso(app());
        correr_o_continuar(app());
        correr_hasta_parar();
        EXPECT_EQ(sesion().estado, EstadoSesion::Finalizado);
        EXPECT_EQ(salidas(), (std::vector<std::string>{"1"}));
    }
}

// ---- Stepping by hand ----

TEST_F(Ejecutar, PasoAPasoInicioEntradaYFin) {
    cargar(con_entrada());
    dar_paso(app());  // no run: one starts, no step
    ASSERT_TRUE(app().sesion);
    EXPECT_EQ(sesion().pasos, 1u);
    EXPECT_EQ(sesion().estado, EstadoSesion::EnPausa);
    EXPECT_TRUE(app().paso_a_paso);
    dar_paso(app());
    EXPECT_EQ(sesion().pasos, 2u);
    while (sesion().estado == EstadoSesion::EnPausa) dar_paso(app());
    ASSERT_EQ(sesion().estado, EstadoSesion::EsperandoEntrada);

    // Waiting for input: nothing moves; stepping by itself goes off.
    const std::uint64_t pasos = sesion().pasos;
    app().corriendo = true;
    app().paso_a_paso = false;
    dar_paso(app());
    EXPECT_EQ(sesion().pasos, pasos);
    EXPECT_EQ(sesion().estado, EstadoSesion::EsperandoEntrada);
    EXPECT_FALSE(app().corriendo);
    EXPECT_TRUE(app().paso_a_paso);

    enviar_entrada(sesion(), "1");
    while (sesion().estado == EstadoSesion::EnPausa) dar_paso(app());
    ASSERT_EQ(sesion().estado, EstadoSesion::Finalizado);
    dar_paso(app());  // a finished run: a fresh one, not stepped
    EXPECT_EQ(sesion().estado, EstadoSesion::EnPausa);
    EXPECT_EQ(sesion().pasos, 1u);

    while (sesion().estado == EstadoSesion::EnPausa) dar_paso(app());
    enviar_entrada(sesion(), "1");
    while (sesion().estado == EstadoSesion::EnPausa) dar_paso(app());
    ASSERT_EQ(sesion().estado, EstadoSesion::Finalizado);
    correr_o_continuar(app());  // F5 on a finished run steps by itself
    EXPECT_TRUE(app().corriendo);
    EXPECT_EQ(sesion().pasos, 1u);
    paso_automatico(app());
    EXPECT_EQ(sesion().pasos, 2u);
}

TEST_F(Ejecutar, PasoDeDepuracionEnciendeLaVistaYGuardaSoloLaPrimeraVez) {
    cargar(con_entrada());
    app().ajustes.depurar = false;
    app().pestana = Pestana::Traza;
    paso_depuracion(app());
    EXPECT_TRUE(app().ajustes.depurar);
    EXPECT_EQ(app().pestana, Pestana::Variables);
    EXPECT_EQ(sesion().pasos, 1u);
    ASSERT_TRUE(fs::exists(ajustes_json()));
    EXPECT_NE(leer_archivo(ajustes_json()).find("\"depurar\": true"), std::string::npos);
    fs::remove(ajustes_json());
    paso_depuracion(app());
    EXPECT_EQ(sesion().pasos, 2u);
    EXPECT_FALSE(fs::exists(ajustes_json()));
}

TEST_F(Ejecutar, SinEjecucionElPasoAutomaticoSeApaga) {
    app().corriendo = true;
    paso_automatico(app());
    EXPECT_FALSE(app().corriendo);
}

// ---- Step back ----

struct Foto {
    std::vector<LineaConsola> consola;
    TrazaSesion traza;
    std::map<std::string, std::uint32_t> conteo;
    PilaVista pila;
    std::vector<std::string> entradas;
};
Foto foto(const Sesion& s) { return {s.consola, s.traza, s.conteo, s.pila_actual, s.entradas}; }

TEST_F(Ejecutar, PasoAtrasRepiteLaEjecucionHastaElPasoAnterior) {
    cargar(programa({declarar("n"), leer("n"), escribir("random(1000)"), escribir("random(1000) + n")}));
    dar_paso(app());
    // Every pause of the first run, with what it held there.
    std::map<std::uint64_t, Foto> fotos;
    std::vector<std::string> respuestas = {"abc", "21"};
    std::size_t k = 0;
    for (;;) {
        if (sesion().estado == EstadoSesion::EnPausa) {
            fotos[sesion().pasos] = foto(sesion());
            avanzar_sesion(sesion());
        } else if (sesion().estado == EstadoSesion::EsperandoEntrada) {
            ASSERT_LT(k, respuestas.size());
            enviar_entrada(sesion(), respuestas[k++]);
        } else {
            break;
        }
    }
    ASSERT_EQ(sesion().estado, EstadoSesion::Finalizado);
    const std::uint64_t n = sesion().pasos;
    const std::uint64_t semilla = sesion().semilla;
    const auto primeras = salidas();
    ASSERT_EQ(primeras.size(), 2u);

    app().corriendo = true;
    app().paso_a_paso = true;
    paso_atras(app());
    EXPECT_FALSE(app().corriendo);
    EXPECT_TRUE(app().paso_a_paso);
    ASSERT_EQ(sesion().estado, EstadoSesion::EnPausa);
    ASSERT_EQ(sesion().pasos, n - 1);
    const Foto& antes = fotos.at(n - 1);
    EXPECT_EQ(sesion().consola, antes.consola);
    EXPECT_EQ(sesion().traza, antes.traza);
    EXPECT_EQ(sesion().conteo, antes.conteo);
    EXPECT_EQ(sesion().pila_actual, antes.pila);
    EXPECT_EQ(sesion().entradas, antes.entradas);
    EXPECT_EQ(sesion().entradas, respuestas);
    EXPECT_EQ(sesion().semilla, semilla);
    // The refusal of "abc" is there again, and the random numbers repeat.
    EXPECT_TRUE(std::any_of(sesion().consola.begin(), sesion().consola.end(),
                            [](const LineaConsola& l) { return l.tipo == TipoLinea::Error; }));
    for (std::size_t i = 0; i < salidas().size(); ++i) EXPECT_EQ(salidas()[i], primeras[i]);

    // The replay tests no breakpoint of the live program.
    for (Funcion& f : app().programa_actual.functions)
        recorrer_bloques_mut(f.body, [](Bloque& b) { b.breakpoint = true; });
    paso_atras(app());
    ASSERT_EQ(sesion().pasos, n - 2);
    EXPECT_EQ(sesion().consola, fotos.at(n - 2).consola);

    // Back to the start, step by step; at step 1 only the stepping goes off.
    while (sesion().pasos > 1) {
        const std::uint64_t p = sesion().pasos;
        paso_atras(app());
        ASSERT_EQ(sesion().pasos, p - 1);
        EXPECT_EQ(sesion().consola, fotos.at(p - 1).consola);
    }
    app().corriendo = true;
    paso_atras(app());
    EXPECT_FALSE(app().corriendo);
    EXPECT_EQ(sesion().pasos, 1u);
    EXPECT_EQ(sesion().consola, fotos.at(1).consola);
}

// ---- The editor's batched paths against single steps ----

bool termino_sesion(const Sesion& s) {
    return s.estado == EstadoSesion::Finalizado || s.estado == EstadoSesion::ConError;
}

// Brings `uno`, stepped one block at a time, as far as `s`: as many steps,
// the same answers given.
void alcanzar(Sesion& uno, const Sesion& s) {
    for (;;) {
        // An input request, the end or an error come one advance after the
        // pause they follow, without a step of their own.
        if (uno.estado == EstadoSesion::EnPausa &&
            (uno.pasos < s.pasos || (uno.pasos == s.pasos && s.estado != EstadoSesion::EnPausa)))
            avanzar_sesion(uno);
        else if (uno.estado == EstadoSesion::EsperandoEntrada && uno.entradas.size() < s.entradas.size())
            enviar_entrada(uno, s.entradas[uno.entradas.size()]);
        else
            return;
    }
}

// Generated programs (recursion, arrays by reference, refused inputs,
// run-time errors, endless loops) stepped as the editor steps them: bursts
// of "Instantáneo" cut into several batches, "Turbo" frames, stops at
// breakpoints and continuing, then stepping back. After every frame and
// every step back the run equals single steps field by field.
TEST_F(Ejecutar, RafagasTurboYPasoAtrasIgualQuePasosSueltos) {
    constexpr std::uint64_t TOPE = 7000;  // past the trace's first trim
    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE("programa " + std::to_string(n));
        Generador g(9100 + static_cast<std::uint64_t>(n));
        Programa p = g.programa();
        const std::vector<std::string> entradas = g.entradas();
        if (n % 3 == 2) {
            int k = 0;
            for (Funcion& f : p.functions)
                recorrer_bloques_mut(f.body, [&](Bloque& b) { b.breakpoint = k++ % 4 == 1; });
        }
        cargar(std::move(p));
        app().ajustes.velocidad = n % 2 == 0 ? 4 : 3;
        reloj().por_lectura = milliseconds(1);
        correr_o_continuar(app());
        ASSERT_TRUE(app().sesion);
        Sesion uno = iniciar_sesion(clonar_programa(sesion().programa), sesion().semilla);
        std::size_t k = 0;
        while (!termino_sesion(sesion()) && sesion().pasos < TOPE) {
            if (sesion().estado == EstadoSesion::EsperandoEntrada) {
                if (k == entradas.size()) break;
                enviar_entrada(sesion(), entradas[k++]);
            }
            if (!app().corriendo) correr_o_continuar(app());  // past a breakpoint
            reloj().avanzar(milliseconds(40));
            paso_automatico(app());
            alcanzar(uno, sesion());
            comparar(uno, sesion(), false);
            if (HasFailure()) return;
        }
        comparar(uno, sesion(), true);
        for (int atras = 0; atras < 3 && sesion().pasos >= 2; ++atras) {
            paso_atras(app());
            Sesion referencia = iniciar_sesion(clonar_programa(sesion().programa), sesion().semilla);
            alcanzar(referencia, sesion());
            comparar(referencia, sesion(), true);
            if (HasFailure()) return;
        }
    }
}

TEST_F(Ejecutar, PasoAtrasSeDetieneCuandoSeAcabanLasRespuestasGrabadas) {
    cargar(programa({declarar("n"), leer("n"), escribir("n"), escribir("n")}));
    dar_paso(app());
    while (sesion().estado != EstadoSesion::Finalizado) {
        if (sesion().estado == EstadoSesion::EsperandoEntrada) {
            enviar_entrada(sesion(), "5");
        } else {
            avanzar_sesion(sesion());
        }
    }
    const std::uint64_t n = sesion().pasos;
    sesion().entradas.clear();
    paso_atras(app());
    EXPECT_EQ(sesion().estado, EstadoSesion::EsperandoEntrada);
    EXPECT_LT(sesion().pasos, n - 1);
    EXPECT_TRUE(sesion().entradas.empty());
}

// Main doubles a text to 64 KiB, then crece(t) calls itself with t & t
// until t reaches 2 MiB, then with t & "y" until the memory runs out.
Programa crece_sin_fin() {
    Funcion crece = funcion("crece", {Param{"t", TipoDato::String, false}}, TipoRetorno::None, "",
                            {si("len(t) < 2097152", {llamar("crece", "t & t")}, {llamar("crece", "t & \"y\"")})});
    return programa({declarar("s", TipoDato::String), declarar("k"), asignar("s", "\"x\""),
                     para("k", "1", "16", "1", {asignar("s", "s & s")}), llamar("crece", "s")},
                    {crece});
}

// A run at "Instantáneo" passes most pauses inside a batch, taking no
// variables there, until its memory runs out. Stepping back reaches the
// steps it passed (the replay takes variables only where it stops, so it
// holds no more than the run did); where even those do not fit, it says so
// and the run stays as it was.
TEST_F(Ejecutar, PasoAtrasTrasQuedarseSinMemoriaEnInstantaneo) {
    struct Caso {
        const char* nombre;
        std::size_t presupuesto;
        bool alcanza;
    };
    for (const Caso& c : {Caso{"alcanza", 82u << 20, true}, Caso{"no cabe", 56u << 20, false}}) {
        SCOPED_TRACE(c.nombre);
        const MemoriaAcotada memoria(c.presupuesto);
        cargar(crece_sin_fin());
        app().aviso.reset();
        app().ajustes.velocidad = INDICE_INSTANTANEO;
        correr_o_continuar(app());
        correr_hasta_parar();
        ASSERT_EQ(sesion().estado, EstadoSesion::ConError);
        ASSERT_EQ(sesion().error->mensaje, "Memoria insuficiente para continuar la ejecución");
        const std::uint64_t n = sesion().pasos;
        const ErrorSesion error = *sesion().error;
        if (c.alcanza) {
            for (std::uint64_t atras = 1; atras <= 2; ++atras) {
                paso_atras(app());
                ASSERT_EQ(sesion().estado, EstadoSesion::EnPausa) << sesion().error->mensaje << " en "
                                                                   << sesion().error->bloque;
                EXPECT_EQ(sesion().pasos, n - atras);
                EXPECT_FALSE(sesion().pila_actual.empty());
            }
            EXPECT_EQ(aviso(), "");
        } else {
            paso_atras(app());
            EXPECT_EQ(sesion().estado, EstadoSesion::ConError);
            EXPECT_EQ(sesion().pasos, n);
            EXPECT_EQ(sesion().error, error);
            EXPECT_EQ(aviso().rfind("No se pudo dar el paso atrás al paso " + std::to_string(n - 1) +
                                        ": Memoria insuficiente para continuar la ejecución",
                                    0),
                      0u)
                << aviso();
            ASSERT_TRUE(app().aviso);
            EXPECT_EQ(app().aviso->tipo, TipoAviso::Error);
        }
    }
}

// ---- Starting: reachable functions, findings, targets, seeds ----

struct CasoAlcance {
    const char* nombre;
    std::vector<Bloque> (*main)();
    const char* funcion;
    bool alcanzada;
};

TEST_F(Ejecutar, FuncionesAlcanzablesPorLasPalabrasDelTextoDeLosBloques) {
    const std::vector<CasoAlcance> casos = {
        {"llamada en mayúsculas", [] { return std::vector<Bloque>{asignar("x", "SUMA(2)")}; }, "Suma", true},
        {"sólo en un comentario", [] { return std::vector<Bloque>{comentario("luego Suma")}; }, "Suma", true},
        {"en un texto literal", [] { return std::vector<Bloque>{escribir("\"usa suma\"")}; }, "Suma", true},
        {"nombre ausente", [] { return std::vector<Bloque>{escribir("1")}; }, "Suma", false},
        {"parte de otra palabra", [] { return std::vector<Bloque>{escribir("sumas")}; }, "Suma", false},
        {"clave del texto: asignar", [] { return std::vector<Bloque>{asignar("x", "1")}; }, "Target", true},
        {"clave del texto: entrada", [] { return std::vector<Bloque>{leer("x")}; }, "Target", true},
        {"sin asignar ni entrada", [] { return std::vector<Bloque>{escribir("1")}; }, "Target", false},
        {"letras no ASCII", [] { return std::vector<Bloque>{escribir("Año(1)")}; }, "AÑO", true},
        {"nombre con guiones", [] { return std::vector<Bloque>{comentario("fin-de-ronda")}; }, "fin-de-ronda",
         false},
        // A name is called by its key: stored blanks around it do not count.
        {"nombre guardado con blancos", [] { return std::vector<Bloque>{llamar("suma", "")}; }, " Suma ", true},
        {"nombre con blancos Unicode", [] { return std::vector<Bloque>{escribir("Suma(1)")}; }, "\u00A0Suma\u3000",
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Programa p = programa(c.main(), {funcion(c.funcion, {}, TipoRetorno::None, "", {escribir("0")})});
        const auto alcance = funciones_alcanzables(p, "fMain");
        EXPECT_TRUE(alcance.count("fMain"));
        EXPECT_EQ(alcance.count("f" + std::string(c.funcion)) != 0, c.alcanzada);
        // A function is always reachable from itself.
        EXPECT_TRUE(funciones_alcanzables(p, "f" + std::string(c.funcion)).count("f" + std::string(c.funcion)));
    }
    // Through a chain, and not back into functions nothing names.
    Programa cadena = programa({asignar("x", "A()")},
                               {funcion("A", {}, TipoRetorno::None, "", {llamar("B", "")}),
                                funcion("B", {}, TipoRetorno::None, "", {escribir("1")}),
                                funcion("C", {}, TipoRetorno::None, "", {llamar("A", "")})});
    const auto alcance = funciones_alcanzables(cadena, "fMain");
    EXPECT_EQ(alcance, (std::unordered_set<IdBloque>{"fMain", "fA", "fB"}));
}

// Each function's name is folded once, not once per reached function: a
// chain of n functions costs a few foldings per function (the words of its
// blocks), not n.
TEST_F(Ejecutar, FuncionesAlcanzablesPlieganCadaNombreUnaVez) {
    constexpr int N = 2000;
    std::vector<Funcion> otras;
    for (int k = 1; k < N; ++k)
        otras.push_back(funcion("F" + std::to_string(k), {}, TipoRetorno::None, "",
                                {llamar("F" + std::to_string(k % (N - 1) + 1), "")}));
    const Programa p = programa({llamar("F1", "")}, std::move(otras));
    const std::uint64_t antes = minusculas_hechas();
    EXPECT_EQ(funciones_alcanzables(p, "fMain").size(), static_cast<std::size_t>(N));
    const std::uint64_t hechas = minusculas_hechas() - antes;
    EXPECT_LT(hechas, 20u * N) << hechas;
}

TEST_F(Ejecutar, UnHallazgoSoloImpideCorrerSiSuFuncionEsAlcanzable) {
    Bloque malo = asignar("x", "1 +");
    const IdBloque id_malo = malo.id;
    std::vector<Bloque> cuerpo_otra;
    cuerpo_otra.push_back(std::move(malo));
    cargar(programa({escribir("1")}, {funcion("Otra", {}, TipoRetorno::None, "", std::move(cuerpo_otra))}));
    const std::string mensaje = validar_programa(app().programa_actual).at(id_malo);

    correr_o_continuar(app());
    ASSERT_TRUE(app().sesion);
    correr_hasta_parar();
    ASSERT_EQ(sesion().estado, EstadoSesion::Finalizado);
    const auto consola = sesion().consola;

    // Main now names the function; the finished run stays as it was.
    app().programa_actual.functions[0].body.push_back(comentario("luego Otra"));
    ++app().revision;
    app().bloque_seleccionado.reset();
    correr_o_continuar(app());
    EXPECT_FALSE(app().corriendo);
    EXPECT_EQ(aviso(), "No se puede ejecutar: " + mensaje);
    EXPECT_EQ(app().aviso->tipo, TipoAviso::Error);
    EXPECT_EQ(app().funcion_visible, "fOtra");
    EXPECT_EQ(app().bloque_seleccionado, id_malo);
    ASSERT_TRUE(app().sesion);
    EXPECT_EQ(sesion().estado, EstadoSesion::Finalizado);
    EXPECT_EQ(sesion().consola, consola);
}

TEST_F(Ejecutar, LosHallazgosSeTomanDeLaCacheMientrasLaRevisionNoCambia) {
    cargar(programa({escribir("1"), escribir("2")}));
    const IdBloque b = app().programa_actual.functions[0].body[1].id;
    // A cached finding for the current revision is believed.
    app().cache_validacion.errores = {{b, "falso hallazgo"}, {"zz", "sin bloque"}};
    app().cache_validacion.revision = app().revision;
    EXPECT_FALSE(iniciar_ejecucion(app()));
    EXPECT_EQ(aviso(), "No se puede ejecutar: falso hallazgo");
    // A new revision validates again, and the program is valid.
    ++app().revision;
    EXPECT_TRUE(iniciar_ejecucion(app()));
    EXPECT_TRUE(app().cache_validacion.errores.empty());
    EXPECT_EQ(app().cache_validacion.revision, app().revision);
}

TEST_F(Ejecutar, PrimerErrorAlcanzableEnOrdenDeIdentificador) {
    Programa p = programa({escribir("1"), escribir("2"), escribir("3")});
    const auto& c = p.functions[0].body;
    ErroresValidacion e = {{c[2].id, "tercero"}, {c[1].id, "segundo"}, {c[0].id, "primero"}};
    std::vector<std::string> ids = {c[0].id, c[1].id, c[2].id};
    std::sort(ids.begin(), ids.end());
    auto r = primer_error_alcanzable(e, p, {"fMain"});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, ids.front());
    EXPECT_FALSE(primer_error_alcanzable(e, p, {"fOtra"}));

    // A block id held by two functions belongs to the first.
    Programa dos = programa({escribir("1")}, {funcion("Otra", {}, TipoRetorno::None, "", {escribir("2")})});
    dos.functions[1].body[0].id = dos.functions[0].body[0].id;
    const ErroresValidacion repetido = {{dos.functions[0].body[0].id, "de Main"}};
    EXPECT_FALSE(primer_error_alcanzable(repetido, dos, {"fOtra"}));
    ASSERT_TRUE(primer_error_alcanzable(repetido, dos, {"fMain"}));
}

TEST_F(Ejecutar, ObjetivoDeEjecucionYSemillas) {
    cargar(programa({escribir("\"main\"")}, {funcion("Sola", {}, TipoRetorno::None, "", {escribir("\"sola\"")})}));
    // A deleted function, or the first one: the whole program, target cleared.
    for (const char* objetivo : {"borrada", "fMain"}) {
        SCOPED_TRACE(objetivo);
        app().sesion.reset();
        app().correr_desde = objetivo;
        ASSERT_TRUE(iniciar_ejecucion(app()));
        EXPECT_FALSE(app().correr_desde);
        EXPECT_FALSE(sesion().funcion_inicial);
    }
    app().sesion.reset();
    app().correr_desde = "fSola";
    app().funcion_visible = "fMain";
    app().ultimo_seguido = "algo";
    ASSERT_TRUE(iniciar_ejecucion(app()));
    EXPECT_EQ(sesion().funcion_inicial, std::optional<std::string>("fSola"));
    EXPECT_EQ(app().funcion_visible, "fSola");
    EXPECT_FALSE(app().ultimo_seguido);
    while (sesion().estado == EstadoSesion::EnPausa) avanzar_sesion(sesion());
    ASSERT_FALSE(salidas().empty());
    EXPECT_EQ(salidas().front(), "sola");

    // Seeds from the wall clock.
    app().sesion.reset();
    ASSERT_TRUE(iniciar_ejecucion(app()));
    const std::uint64_t primera = sesion().semilla;
    EXPECT_EQ(primera, semilla_de(pared().ahora()));
    app().sesion.reset();
    pared().avanzar(std::chrono::nanoseconds(1));
    ASSERT_TRUE(iniciar_ejecucion(app()));
    EXPECT_NE(sesion().semilla, primera);
    app().sesion.reset();
    pared().poner(InstantePared{} - std::chrono::seconds(1));
    ASSERT_TRUE(iniciar_ejecucion(app()));
    EXPECT_EQ(sesion().semilla, 7u);
    EXPECT_EQ(semilla_de(InstantePared{} + std::chrono::nanoseconds(12345)), 12345u);

    // An active run is kept as it is.
    avanzar_sesion(sesion());
    EXPECT_TRUE(iniciar_ejecucion(app()));
    EXPECT_EQ(sesion().pasos, 2u);
    EXPECT_EQ(sesion().semilla, 7u);
}

TEST_F(Ejecutar, AvanzarLoteParaComoLosPasosSueltos) {
    auto p = programa({declarar("i, s"), asignar("s", "0"),
                       para("i", "1", "50", "", {asignar("s", "s + i"), si("i mod 7 == 0", {escribir("i")})}),
                       escribir("s")});
    const IdBloque dentro = p.functions[0].body[2].como<bloque::Para>()->body[1].como<bloque::Si>()->yes[0].id;
    Sesion a = iniciar_sesion(clonar_programa(p), 99);
    Sesion b = iniciar_sesion(clonar_programa(p), 99);
    auto paradas = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{dentro});
    while (a.estado == EstadoSesion::EnPausa) {
        avanzar_lote(a, 1000, paradas);
        do {
            avanzar_sesion(b);
        } while (b.estado == EstadoSesion::EnPausa && b.posicion->bloque != dentro);
        ASSERT_EQ(a.pasos, b.pasos);
        EXPECT_EQ(a.consola, b.consola);
        EXPECT_EQ(a.posicion, b.posicion);
    }
    EXPECT_EQ(a.estado, EstadoSesion::Finalizado);
    // A count bounds the batch.
    Sesion c = iniciar_sesion(clonar_programa(p), 99);
    avanzar_lote(c, 10, nullptr);
    EXPECT_EQ(c.pasos, 11u);
}

// ---- One long step ----

// The editor's runs, and the runs that stepping back replays, are bounded
// per hand-over: a step that keeps the interpreter past the bound ends the
// run at that step's block with the bound's message, and the window draws
// again. The bound is cancelled here instead of waited for.
TEST_F(Ejecutar, UnPasoLargoTerminaLaCorridaEnSuBloque) {
    std::string termino = "len(upper(s)) > 0";
    for (int i = 0; i < 10; ++i) termino = "(" + termino + ") and (" + termino + ")";  // 1 024 terms
    cargar(programa({declarar("s", TipoDato::String), declarar("i"), declarar("ok", TipoDato::Boolean),
                     asignar("s", "'a'"), para("i", "1", "20", "", {asignar("s", "s & s")}), asignar("ok", termino)}));
    const std::string id = app().programa_actual.functions[0].body.back().id;
    dar_paso(app());
    ASSERT_TRUE(app().sesion && app().sesion->plazo);
    EXPECT_EQ(sesion().plazo->por_entrega(), TIEMPO_PASO_EDITOR);
    EXPECT_EQ(sesion().plazo->mensaje(), "El paso tardó más de 5 s; se detuvo la ejecución");
    while (sesion().estado == EstadoSesion::EnPausa && sesion().posicion->bloque != id) dar_paso(app());
    ASSERT_EQ(sesion().estado, EstadoSesion::EnPausa);
    paso_atras(app());  // the replayed run carries the same bound
    ASSERT_TRUE(sesion().plazo);
    EXPECT_EQ(sesion().plazo->por_entrega(), TIEMPO_PASO_EDITOR);
    dar_paso(app());
    ASSERT_EQ(sesion().posicion->bloque, id);
    const std::uint64_t pasos = sesion().pasos;
    sesion().plazo->cancelar();
    dar_paso(app());
    EXPECT_EQ(sesion().estado, EstadoSesion::ConError);
    EXPECT_EQ(sesion().pasos, pasos);
    ASSERT_TRUE(sesion().error);
    EXPECT_EQ(sesion().error->bloque, id);
    EXPECT_EQ(sesion().error->mensaje, "El paso tardó más de 5 s; se detuvo la ejecución");
    EXPECT_EQ(sesion().consola.back().tipo, TipoLinea::Error);
    EXPECT_EQ(sesion().consola.back().bloque, id);
}

// ---- The memory of a run that ended ----

class MemoriaDeLaEjecucion : public Ejecutar {
protected:
    void SetUp() override {
        Ejecutar::SetUp();
        // Whether the run's interpreter thread was still there, holding its
        // frames, at each request to give back.
        falsos_.asignador->al_devolver = [this] {
            con_hilo_.push_back(app().sesion.has_value() && app().sesion->hilo.activo());
            // And the frames' snapshot nothing shows any more, kept for the
            // changes it marked.
            con_vistas_.push_back(app().sesion.has_value() && app().sesion->pila_actual.empty() &&
                                  !app().sesion->pila_anterior.empty());
        };
    }
    // A frame, as far as the run goes: automatic stepping, then its last step.
    void marco() {
        paso_automatico(app());
        devolver_memoria_al_terminar(app());
    }
    // F5, then frames until the run stops stepping by itself.
    void instantaneo() {
        app().ajustes.velocidad = INDICE_INSTANTANEO;
        correr_o_continuar(app());
        for (int i = 0; i < 100 && app().corriendo; ++i) marco();
    }
    // Steps by hand, a frame each, while the run stands at a pause: nothing
    // is given back before it ends.
    void pasos_a_mano() {
        const int antes = devoluciones();
        while (sesion().estado == EstadoSesion::EnPausa) {
            dar_paso(app());
            marco();
            if (sesion().estado == EstadoSesion::EnPausa || sesion().estado == EstadoSesion::EsperandoEntrada) {
                EXPECT_EQ(devoluciones(), antes) << "paso " << sesion().pasos;
            }
        }
    }
    int devoluciones() const { return falsos_.asignador->devoluciones; }

    std::vector<bool> con_hilo_;
    std::vector<bool> con_vistas_;
};

// Each way a run ends in the window: the frame it ends in gives back what
// it freed, once, after its thread let its frames go and the variables'
// snapshots nothing shows any more went; the frames after it ask nothing
// more.
TEST_F(MemoriaDeLaEjecucion, SeDevuelveUnaVezCuandoLaEjecucionTermina) {
    struct Caso {
        const char* nombre;
        Programa programa;
        std::function<void()> terminar;
        std::optional<EstadoSesion> fin;  // none: the run is gone
    };
    const std::vector<Caso> casos = {
        {"termina", programa({declarar("x"), asignar("x", "2"), escribir("x")}), [this] { instantaneo(); },
         EstadoSesion::Finalizado},
        {"falla", programa({declarar("x"), asignar("x", "0"), escribir("1 / x")}), [this] { instantaneo(); },
         EstadoSesion::ConError},
        {"paso a paso, con un dato", con_entrada(),
         [this] {
             dar_paso(app());
             pasos_a_mano();
             ASSERT_EQ(sesion().estado, EstadoSesion::EsperandoEntrada);
             marco();
             EXPECT_EQ(devoluciones(), 0);
             enviar_entrada(sesion(), "4");
             marco();
             pasos_a_mano();
         },
         EstadoSesion::Finalizado},
        {"detenida", con_entrada(),
         [this] {
             dar_paso(app());
             dar_paso(app());
             marco();
             EXPECT_EQ(devoluciones(), 0);
             detener_ejecucion(app());
             marco();
         },
         std::nullopt},
        {"otro programa", con_entrada(),
         [this] {
             dar_paso(app());
             marco();
             EXPECT_EQ(devoluciones(), 0);
             cargar(programa({}));
             marco();
         },
         std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        crear();
        falsos_.asignador->devoluciones = 0;
        con_hilo_.clear();
        con_vistas_.clear();
        cargar(clonar_programa(c.programa));
        marco();
        EXPECT_EQ(devoluciones(), 0) << "no run yet";
        c.terminar();
        ASSERT_EQ(app().sesion.has_value(), c.fin.has_value());
        if (c.fin) {
            ASSERT_EQ(sesion().estado, *c.fin);
        }
        EXPECT_EQ(devoluciones(), 1);
        EXPECT_EQ(con_hilo_, std::vector<bool>{false});
        EXPECT_EQ(con_vistas_, std::vector<bool>{false});
        for (int i = 0; i < 3; ++i) marco();
        EXPECT_EQ(devoluciones(), 1);
    }
}

// Stepping back replays the run into a new one that stands at a pause: the
// one it replaces gives nothing back, as the replay takes its memory again.
// Each new run gives back at its own end.
TEST_F(MemoriaDeLaEjecucion, PasoAtrasYUnaNuevaEjecucion) {
    cargar(con_entrada());
    dar_paso(app());
    pasos_a_mano();
    paso_atras(app());
    marco();
    EXPECT_EQ(devoluciones(), 0);
    pasos_a_mano();
    enviar_entrada(sesion(), "4");
    pasos_a_mano();
    ASSERT_EQ(sesion().estado, EstadoSesion::Finalizado);
    EXPECT_EQ(devoluciones(), 1);

    paso_atras(app());  // from the end: a replayed run at a pause
    ASSERT_EQ(sesion().estado, EstadoSesion::EnPausa);
    marco();
    EXPECT_EQ(devoluciones(), 1);
    pasos_a_mano();
    EXPECT_EQ(devoluciones(), 2);

    instantaneo();  // F5 on the finished run: a new one, to its input
    ASSERT_EQ(sesion().estado, EstadoSesion::EsperandoEntrada);
    EXPECT_EQ(devoluciones(), 2);
    enviar_entrada(sesion(), "5");
    for (int i = 0; i < 100 && app().corriendo; ++i) marco();
    ASSERT_EQ(sesion().estado, EstadoSesion::Finalizado);
    EXPECT_EQ(devoluciones(), 3);
    EXPECT_EQ(con_hilo_, std::vector<bool>(3, false));
}

}  // namespace
}  // namespace tolvani::prueba
