/*
 * Tests the editor's top toolbar in two layers. The first layer covers the pure rules: layout by
 * width (disponer_barra), button faces and status word by run state (caras_barra, palabra_estado),
 * zoom, speed, run-from labels and status-bar texts. The second layer draws the toolbar through
 * the BancoBarras fixture, clicks named controls and checks the Aplicacion fields each click
 * changes. Starts and step-backs go through OperacionesFalsas, so they can be counted or refused.
 * Real sessions from iniciar_sesion and avanzar_sesion supply the paused, waiting and finished
 * states. A last test checks that every toolbar glyph exists in the font and size it is drawn
 * with.
 */
#include <chrono>

#include "banco_barras.hpp"
#include "estilo/iconos.hpp"
#include "interprete/programas.hpp"
#include "marco/estado_barras.hpp"

namespace tolvani {
namespace {

using prueba::BancoBarras;

// ---- Pure rules ----

EstadoBarra eb(bool corriendo, bool paso_a_paso = false, std::optional<EstadoSesion> sesion = std::nullopt,
               std::uint64_t pasos = 0) {
    // Only the four fields the face rules read are set. Every other field keeps its default, so
    // undo and redo stay off unless a test sets them.
    EstadoBarra e;
    e.corriendo = corriendo;
    e.paso_a_paso = paso_a_paso;
    e.sesion = sesion;
    e.pasos = pasos;
    return e;
}

TEST(DisponerBarra, UmbralesDeAncho) {
    struct Caso {
        float ancho;
        float espacio;
        bool estrecho, compacto, depurar_con_texto, con_nombre;
        float correr_desde, velocidad;
    };
    // The rows come in pairs around each width threshold. 1560 shows the name and 1559 does not.
    // 1500 keeps the Debug label and 1499 drops it. 1300 keeps the full combo widths, while 1299
    // turns compact with 104 and 92. 1199 turns narrow, with spacing 4 and a 34-wide speed combo.
    const Caso casos[] = {
        {1560, 6, false, false, true, true, 126, 108},  {1559, 6, false, false, true, false, 126, 108},
        {1500, 6, false, false, true, false, 126, 108}, {1499, 6, false, false, false, false, 126, 108},
        {1300, 6, false, false, false, false, 126, 108}, {1299, 6, false, true, false, false, 104, 92},
        {1200, 6, false, true, false, false, 104, 92},   {1199, 4, true, true, false, false, 92, 34},
    };
    for (const Caso& c : casos) {
        // disponer_barra depends on the width alone. Each field is checked on its own, and the
        // width is streamed so a failure names its row.
        const DisposicionBarra d = disponer_barra(c.ancho);
        EXPECT_EQ(d.espacio, c.espacio) << c.ancho;
        EXPECT_EQ(d.estrecho, c.estrecho) << c.ancho;
        EXPECT_EQ(d.compacto, c.compacto) << c.ancho;
        EXPECT_EQ(d.depurar_con_texto, c.depurar_con_texto) << c.ancho;
        EXPECT_EQ(d.con_nombre, c.con_nombre) << c.ancho;
        EXPECT_EQ(d.ancho_correr_desde, c.correr_desde) << c.ancho;
        EXPECT_EQ(d.ancho_velocidad, c.velocidad) << c.ancho;
    }
}

TEST(CarasBarra, PorEstadoDeLaEjecucion) {
    using E = EstadoSesion;
    struct Caso {
        const char* nombre;
        EstadoBarra e;
        const char* boton;
        float ancho;
        const char* ayuda;
        bool ejecutar, paso_atras, depurar, depurar_activo, detener;
        const char* palabra;
    };
    // A paused session that is not running shows "Continuar". Step back needs two steps: pasos 1
    // disables it and 2 enables it. Waiting for input while not running disables Run and Debug.
    // Running shows "Pausar" at 118 wide instead of 128. In every row, depurar_activo matches the
    // paso_a_paso flag given to eb.
    const Caso casos[] = {
        {"sin ejecución", eb(false), "Ejecutar", 128, "Ejecutar (F5)", true, false, true, false, false, "Listo"},
        {"en pausa, paso 1", eb(false, false, E::EnPausa, 1), "Continuar", 128, "Ejecutar (F5)", true, false, true,
         false, true, "En pausa"},
        {"en pausa, paso 2", eb(false, false, E::EnPausa, 2), "Continuar", 128, "Ejecutar (F5)", true, true, true,
         false, true, "En pausa"},
        {"depurando", eb(false, true, E::EnPausa, 3), "Continuar", 128, "Ejecutar (F5)", true, true, true, true, true,
         "Depurando"},
        {"esperando", eb(false, false, E::EsperandoEntrada, 4), "Ejecutar", 128,
         "Ejecutar (F5): el programa espera un dato; escríbalo en el recuadro junto al bloque", false, true, false,
         false, true, "Esperando entrada"},
        {"esperando y corriendo", eb(true, false, E::EsperandoEntrada, 4), "Pausar", 118, "Pausar (F5)", true, true,
         false, false, true, "Esperando entrada"},
        {"corriendo", eb(true, false, E::EnPausa, 5), "Pausar", 118, "Pausar (F5)", true, true, true, false, true,
         "Ejecutando"},
        {"finalizado", eb(false, true, E::Finalizado, 9), "Ejecutar", 128, "Ejecutar (F5)", true, true, true, true,
         true, "Finalizado"},
        {"con error", eb(false, false, E::ConError, 9), "Ejecutar", 128, "Ejecutar (F5)", true, true, true, false,
         true, "Error"},
    };
    for (const Caso& c : casos) {
        const CarasBarra f = caras_barra(c.e);
        EXPECT_EQ(f.ejecutar.texto, c.boton) << c.nombre;
        EXPECT_EQ(f.ejecutar.ancho, c.ancho) << c.nombre;
        EXPECT_EQ(f.ejecutar.ayuda, c.ayuda) << c.nombre;
        EXPECT_EQ(f.ejecutar.habilitado, c.ejecutar) << c.nombre;
        // The pause flag is not in the table; in every row it must equal corriendo.
        EXPECT_EQ(f.ejecutar.pausar, c.e.corriendo) << c.nombre;
        EXPECT_EQ(f.paso_atras, c.paso_atras) << c.nombre;
        EXPECT_EQ(f.depurar, c.depurar) << c.nombre;
        EXPECT_EQ(f.depurar_activo, c.depurar_activo) << c.nombre;
        EXPECT_EQ(f.detener, c.detener) << c.nombre;
        EXPECT_EQ(palabra_estado(c.e).texto, c.palabra) << c.nombre;
    }
    // {} is a default EstadoBarra: not running and no session, so the play icon and the plain
    // debug tooltip are expected.
    EXPECT_STREQ(caras_barra({}).ejecutar.icono, ICONO_EJECUTAR);
    EXPECT_STREQ(caras_barra(eb(true)).ejecutar.icono, ICONO_PAUSA);
    EXPECT_EQ(caras_barra({}).ayuda_depurar,
              "Depurar paso a paso (F6): se detiene en cada bloque y muestra los valores");
    EXPECT_EQ(caras_barra(eb(false, true, EstadoSesion::EnPausa, 1)).ayuda_depurar,
              "Depurando paso a paso: siguiente paso (F10)");
    // Undo and redo follow their stacks.
    EstadoBarra e;
    // Only redo is set. Undo is disabled, and its tooltip gives the reason while the redo tooltip
    // stays plain.
    e.puede_rehacer = true;
    EXPECT_FALSE(caras_barra(e).deshacer);
    EXPECT_TRUE(caras_barra(e).rehacer);
    // A disabled button's hover text says why.
    EXPECT_EQ(caras_barra(e).ayuda_deshacer, "Deshacer (⌘Z): no hay cambios que deshacer");
    EXPECT_EQ(caras_barra(e).ayuda_rehacer, "Rehacer (⇧⌘Z)");
    EXPECT_EQ(caras_barra({}).ayuda_detener, "Detener (⇧F5): no hay una ejecución en curso");
    EXPECT_EQ(caras_barra({}).ayuda_paso_atras, "Paso atrás (⇧F10): no hay una ejecución en curso");
    // A session at step 1 stands before its first block, so there is nothing to step back to. From
    // step 2 on, the tooltip is plain.
    EXPECT_EQ(caras_barra(eb(false, false, E::EnPausa, 1)).ayuda_paso_atras,
              "Paso atrás (⇧F10): aún no hay un paso anterior");
    EXPECT_EQ(caras_barra(eb(false, false, E::EnPausa, 2)).ayuda_paso_atras, "Paso atrás (⇧F10)");
    // While the program waits for input, Debug and Step forward explain where to type the value
    // instead of just being greyed.
    const CarasBarra espera = caras_barra(eb(false, false, E::EsperandoEntrada, 4));
    EXPECT_EQ(espera.ayuda_depurar, "Depurar: el programa espera un dato; escríbalo en el recuadro junto al bloque");
    EXPECT_EQ(espera.ayuda_paso_adelante,
              "Paso adelante (F10): el programa espera un dato; escríbalo en el recuadro junto al bloque");
}

TEST(PalabraEstado, Colores) {
    using E = EstadoSesion;
    struct Caso {
        EstadoBarra e;
        ImU32 oscuro, claro;
    };
    // Each row gives the dark-theme colour first and the light-theme colour second. Paused and
    // running share a colour. Finished and error differ between the themes.
    const Caso casos[] = {
        {eb(false), rgb(0x5e6a63), rgb(0x9aa49e)},
        {eb(false, false, E::EnPausa, 1), rgb(0x16a34a), rgb(0x16a34a)},
        {eb(true, false, E::EnPausa, 1), rgb(0x16a34a), rgb(0x16a34a)},
        {eb(true, false, E::EsperandoEntrada, 1), rgb(0xfbbf24), rgb(0xfbbf24)},
        {eb(false, false, E::Finalizado, 1), rgb(0xe6ece8), rgb(0x0a0d0b)},
        {eb(false, false, E::ConError, 1), rgb(0xef4444), rgb(0xb91c1c)},
    };
    for (const Caso& c : casos) {
        const PalabraEstado p = palabra_estado(c.e);
        // Streaming the status text identifies which case failed.
        EXPECT_EQ(p.oscuro, c.oscuro) << p.texto;
        EXPECT_EQ(p.claro, c.claro) << p.texto;
    }
}

TEST(Zoom, LimitesYTextos) {
    // Zooming is capped at 2.5. From 2.45 the result is held at 2.5, and at 2.5 it stays there.
    // Zooming out has a floor of 0.2.
    EXPECT_FLOAT_EQ(zoom_acercado(2.45f), 2.5f);
    EXPECT_FLOAT_EQ(zoom_acercado(2.5f), 2.5f);
    EXPECT_FLOAT_EQ(zoom_alejado(0.25f), 0.2f);
    EXPECT_FLOAT_EQ(zoom_alejado(0.2f), 0.2f);
    // The label is the zoom times 100 with no decimals: 1.1 gives "110%".
    EXPECT_EQ(texto_porcentaje(1.0f), "100%");
    EXPECT_EQ(texto_porcentaje(1.1f), "110%");
    EXPECT_EQ(texto_porcentaje(0.2f), "20%");
    EXPECT_EQ(ayuda_acercar(1.0f), "Acercar (⌘+)\nZoom 100%");
    EXPECT_EQ(ayuda_alejar(2.5f), "Alejar (⌘−)\nZoom 250%");
}

TEST(Velocidad, FilasTextosYValoresFueraDeTabla) {
    const char* filas[] = {"Lento  ·  1100 ms por paso", "Normal  ·  550 ms por paso", "Rápido  ·  180 ms por paso",
                           "Turbo  ·  40 ms por paso", "Instantáneo  ·  sin pausa"};
    // The speed table has five rows, indexed 0 (Lento) to 4 (Instantáneo).
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(fila_velocidad(i), filas[i]);
    EXPECT_EQ(ayuda_velocidad(1), "Velocidad de ejecución: Normal");
    // An index past the table, such as 9, reads as the last speed. With the compact flag the combo
    // shows only the icon.
    EXPECT_EQ(ayuda_velocidad(9), "Velocidad de ejecución: Instantáneo");
    EXPECT_EQ(texto_velocidad(9, false), std::string(ICONO_VELOCIDAD) + " Instantáneo");
    EXPECT_EQ(texto_velocidad(1, true), ICONO_VELOCIDAD);
}

TEST(CorrerDesde, TextoCerradoYLista) {
    using namespace prueba;
    // A function named "Suma" is referred to by the id "fSuma".
    Programa p = programa({}, {funcion("Suma", {}, TipoRetorno::None, "", {})});
    EXPECT_EQ(texto_correr_desde(p, std::nullopt), "Todo (Main)");
    EXPECT_EQ(texto_correr_desde(p, std::string("fSuma")), "Sólo Suma");
    // An id that names no function falls back to the whole program, so a deleted choice reads as
    // Main.
    EXPECT_EQ(texto_correr_desde(p, std::string("fBorrada")), "Todo (Main)");
    // Only user functions are eligible; Main is not listed. One function in gives one entry out.
    const auto lista = funciones_elegibles(p);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].id, "fSuma");
    EXPECT_EQ(lista[0].nombre, "Suma");
}

TEST(BarraEstado, PosicionYCaja) {
    using namespace prueba;
    const Programa p = programa({declarar("x"), asignar("x", "1")},
                                {funcion("F", {}, TipoRetorno::None, "", {si("x > 0", {escribir("x")})})});
    // functions[0] is Main, so body[1] is the assignment. A block id resolves to "kind · summary",
    // including a block nested in a Si's yes branch. The synthetic ids "fMain:start" and "fF:end"
    // read as Inicio and Fin.
    EXPECT_EQ(texto_posicion(p, p.functions[0].body[1].id), "Asignar · x ← 1");
    const auto& si_f = std::get<bloque::Si>(p.functions[1].body[0].tipo);
    EXPECT_EQ(texto_posicion(p, si_f.yes[0].id), "Salida · Escribir x");
    EXPECT_EQ(texto_posicion(p, "fMain:start"), "Inicio");
    EXPECT_EQ(texto_posicion(p, "fF:end"), "Fin");
    // Widths of 500 and 560 both give the 60 floor, while 1440 gives 500.
    EXPECT_EQ(ancho_caja_posicion(500), 60.0f);
    EXPECT_EQ(ancho_caja_posicion(560), 60.0f);
    EXPECT_EQ(ancho_caja_posicion(1440), 500.0f);
    // The verdict reports how many blocks have errors, or that the diagram is valid when there are
    // none.
    EXPECT_EQ(texto_veredicto(0), "Diagrama válido");
    EXPECT_EQ(texto_veredicto(2), "2 bloque(s) con error");
}

// ---- The toolbar drawn ----

// Stands in for the run-in-editor operations: a paused or waiting run is
// kept, anything else starts a fresh run before its first block.
struct OperacionesFalsas {
    // inicios counts every start call, including refused ones and ones that keep the session.
    // pasos_atras counts step-back calls. negar makes the start refuse.
    int inicios = 0;
    int pasos_atras = 0;
    bool negar = false;
    // Both lambdas capture this, so the OperacionesFalsas must outlive the toolbar. The fixture
    // keeps it as a member for that reason.
    OperacionesEjecucion op() {
        return {[this](Aplicacion& app) {
                    ++inicios;
                    // A refused start returns before touching the session. EjecutarYPausar checks
                    // that nothing else changes either.
                    if (negar) return false;
                    if (app.sesion && (app.sesion->estado == EstadoSesion::EnPausa ||
                                       app.sesion->estado == EstadoSesion::EsperandoEntrada))
                        return true;
                    // The new session runs a clone of the current program and honours
                    // correr_desde, so a chosen function applies.
                    app.sesion = iniciar_sesion(clonar_programa(app.programa_actual), 1, app.correr_desde);
                    return true;
                },
                [this](Aplicacion&) { ++pasos_atras; }};
    }
};

class Barra : public BancoBarras {
protected:
    void SetUp() override {
        // The program declares, assigns, then reads x, so stepping it ends up waiting for input.
        // Its one function, Suma, fills the run-from list. Only the toolbar is drawn, 1440 wide.
        BancoBarras::SetUp();
        using namespace prueba;
        app_->programa_actual =
            programa({declarar("x"), asignar("x", "1"), leer("x")},
                     {funcion("Suma", {}, TipoRetorno::None, "", {escribir("1")})});
        app_->funcion_visible = "fMain";
        solo_barra(1440, falsas_.op());
    }
    OperacionesFalsas falsas_;
};

TEST_F(Barra, ControlesPorAncho) {
    struct Caso {
        float ancho;
        bool nombre, depurar_texto, tamano_real, ejemplos_texto, tema;
        float correr_desde, velocidad;
    };
    const Caso casos[] = {
        {1560, true, true, true, true, true, 126, 108},   {1559, false, true, true, true, true, 126, 108},
        {1500, false, true, true, true, true, 126, 108},  {1499, false, false, true, true, true, 126, 108},
        {1300, false, false, true, true, true, 126, 108}, {1299, false, false, false, false, true, 104, 92},
        {1199, false, false, false, false, false, 92, 34},
    };
    for (const Caso& c : casos) {
        // Each width gets a fresh toolbar with the same fake operations before its frames are
        // drawn.
        solo_barra(c.ancho, falsas_.op());
        marco();
        marco();
        // control_dibujado gives null for a control not drawn this frame. control() is used where
        // the control must exist.
        EXPECT_EQ(control_dibujado(*app_, "nombre") != nullptr, c.nombre) << c.ancho;
        EXPECT_EQ(control("depurar").texto == "Depurar", c.depurar_texto) << c.ancho;
        EXPECT_EQ(control_dibujado(*app_, "tamano_real") != nullptr, c.tamano_real) << c.ancho;
        EXPECT_EQ(control("ejemplos").texto == std::string("Ejemplos  ") + ICONO_ABAJO, c.ejemplos_texto) << c.ancho;
        EXPECT_EQ(control_dibujado(*app_, "tema") != nullptr, c.tema) << c.ancho;
        EXPECT_EQ(control("correr_desde").ancho(), c.correr_desde) << c.ancho;
        EXPECT_EQ(control("velocidad").ancho(), c.velocidad) << c.ancho;
        EXPECT_EQ(control("ejecutar").ancho(), 128.0f) << c.ancho;
        EXPECT_EQ(control("paso_atras").ancho(), 34.0f) << c.ancho;
        // Items stand 4 apart when narrow, else 6.
        EXPECT_EQ(control("rehacer").min.x - control("deshacer").max.x, c.ancho < 1200 ? 4.0f : 6.0f) << c.ancho;
        // The right end fills the row to its end; the logo opens it.
        EXPECT_EQ(control("ayuda").max.x, 16.0f + c.ancho) << c.ancho;
        EXPECT_EQ(control("logo").min.x, 16.0f) << c.ancho;
        EXPECT_EQ(control("logo").ancho(), 30.0f) << c.ancho;
        // At every width the speed combo ends left of the status capsule, so the two never
        // overlap.
        EXPECT_LT(control("velocidad").max.x, control("estado").min.x) << c.ancho;
    }
    solo_barra(1299, falsas_.op());
    marco();
    // At 1299 Examples shows only its icon while speed still shows its name. At 1199 speed shows
    // only its icon too.
    EXPECT_EQ(control("ejemplos").texto, ICONO_EJEMPLOS);
    EXPECT_EQ(control("velocidad").texto, std::string(ICONO_VELOCIDAD) + " Normal");
    solo_barra(1199, falsas_.op());
    marco();
    EXPECT_EQ(control("velocidad").texto, ICONO_VELOCIDAD);
    EXPECT_EQ(control("correr_desde").texto, "Todo (Main)");
}

TEST_F(Barra, SinEjecucionYConUnaEnPausa) {
    marco();
    EXPECT_EQ(control("ejecutar").texto, "Ejecutar");
    EXPECT_TRUE(control("ejecutar").habilitado);
    EXPECT_FALSE(control("paso_atras").habilitado);
    EXPECT_FALSE(control("detener").habilitado);
    EXPECT_TRUE(control("depurar").habilitado);
    EXPECT_TRUE(control("paso_adelante").habilitado);
    EXPECT_FALSE(control("deshacer").habilitado);
    EXPECT_EQ(control("estado").texto, "Listo");
    // With no run, the status reads "Listo" in the light theme's grey.
    EXPECT_EQ(control("estado").color, rgb(0x9aa49e));  // light theme

    // A disabled control ignores clicks.
    clic("detener");
    // Both buttons are disabled, so neither click reaches the operations.
    clic("paso_atras");
    EXPECT_EQ(falsas_.pasos_atras, 0);

    // A fresh session is at step 1, and one advance brings it to step 2, which enables step back.
    app_->sesion = iniciar_sesion(clonar_programa(app_->programa_actual), 1);
    avanzar_sesion(*app_->sesion);
    marco();
    EXPECT_EQ(control("ejecutar").texto, "Continuar");
    EXPECT_TRUE(control("paso_atras").habilitado);
    clic("paso_atras");
    EXPECT_EQ(falsas_.pasos_atras, 1);
    // Stop drops the session and the running flag without going through the fake operations.
    clic("detener");
    EXPECT_FALSE(app_->sesion);
    EXPECT_FALSE(app_->corriendo);
}

TEST_F(Barra, EjecutarYPausar) {
    marco();
    // Run calls the fake start, which makes a session; the toolbar then sets corriendo.
    clic("ejecutar");
    ASSERT_TRUE(app_->sesion);
    EXPECT_TRUE(app_->corriendo);
    // ultimo_paso is set five seconds back, which is longer than any speed's pause, so a step is
    // already due.
    EXPECT_EQ(app_->ultimo_paso, app_->ahora() - std::chrono::seconds(5));
    EXPECT_EQ(control("ejecutar").texto, "Pausar");
    EXPECT_EQ(control("ejecutar").ancho(), 118.0f);
    EXPECT_EQ(control("estado").texto, "Ejecutando");
    // A second click only pauses. The session is kept, and the button reads "Continuar".
    clic("ejecutar");
    EXPECT_FALSE(app_->corriendo);
    EXPECT_TRUE(app_->sesion);
    EXPECT_EQ(control("ejecutar").texto, "Continuar");

    // A refused start changes nothing else.
    app_->sesion.reset();
    falsas_.negar = true;
    const Instante antes = app_->ultimo_paso;
    clic("ejecutar");
    EXPECT_FALSE(app_->corriendo);
    EXPECT_EQ(app_->ultimo_paso, antes);
}

TEST_F(Barra, EsperandoEntrada) {
    // The loop steps until the first non-paused state, which here is the read of x waiting for
    // input.
    app_->sesion = iniciar_sesion(clonar_programa(app_->programa_actual), 1);
    while (app_->sesion->estado == EstadoSesion::EnPausa) avanzar_sesion(*app_->sesion);
    ASSERT_EQ(app_->sesion->estado, EstadoSesion::EsperandoEntrada);
    marco();
    EXPECT_EQ(control("ejecutar").texto, "Ejecutar");
    EXPECT_FALSE(control("ejecutar").habilitado);
    EXPECT_FALSE(control("depurar").habilitado);
    EXPECT_FALSE(control("paso_adelante").habilitado);
    EXPECT_TRUE(control("detener").habilitado);
    EXPECT_EQ(control("estado").texto, "Esperando entrada");
    // Run is disabled, so the click never reaches the start: inicios stays 0.
    clic("ejecutar");
    EXPECT_EQ(falsas_.inicios, 0);

    // A waiting run that is marked running can still be paused.
    app_->corriendo = true;
    marco();
    EXPECT_EQ(control("ejecutar").texto, "Pausar");
    EXPECT_TRUE(control("ejecutar").habilitado);
    EXPECT_EQ(control("estado").texto, "Esperando entrada");
}

TEST_F(Barra, UnaEjecucionTerminadaSeReiniciaAlPulsar) {
    // A single declaration finishes within a few steps.
    app_->programa_actual = prueba::programa({prueba::declarar("x")});
    app_->sesion = iniciar_sesion(clonar_programa(app_->programa_actual), 1);
    while (app_->sesion->estado == EstadoSesion::EnPausa) avanzar_sesion(*app_->sesion);
    ASSERT_EQ(app_->sesion->estado, EstadoSesion::Finalizado);
    marco();
    EXPECT_EQ(control("ejecutar").texto, "Ejecutar");
    EXPECT_EQ(control("estado").texto, "Finalizado");
    // The fake start does not keep a finished session. It makes a new one, paused before its first
    // block at step 1.
    clic("ejecutar");
    ASSERT_TRUE(app_->sesion);
    EXPECT_EQ(app_->sesion->estado, EstadoSesion::EnPausa);
    EXPECT_EQ(app_->sesion->pasos, 1u);
}

TEST_F(Barra, DepurarIniciaSinPasoYLuegoAvanzaUnBloque) {
    // Debug is off in the settings and the tab is Traza, so the first debug click visibly changes
    // both.
    app_->ajustes.depurar = false;
    app_->pestana = Pestana::Traza;
    marco();
    // The first click starts a run without stepping. It switches to the Variables tab, turns on
    // step-by-step and saves depurar true.
    clic("depurar");
    ASSERT_TRUE(app_->sesion);
    EXPECT_EQ(app_->sesion->pasos, 1u);  // before its first block
    EXPECT_EQ(app_->sesion->posicion->bloque, "fMain:start");
    EXPECT_TRUE(app_->paso_a_paso);
    EXPECT_FALSE(app_->corriendo);
    EXPECT_EQ(app_->pestana, Pestana::Variables);
    EXPECT_NE(ajustes_guardados().find("\"depurar\": true"), std::string::npos);

    // Removing the settings file lets hay_ajustes detect any later write.
    std::filesystem::remove(ajustes_json());
    // With a session already debugging, the click advances one block, from step 1 to step 2.
    clic("depurar");
    EXPECT_EQ(app_->sesion->pasos, 2u);
    EXPECT_EQ(control("estado").texto, "Depurando");
    EXPECT_FALSE(hay_ajustes());  // already on: not written again

    // Step forward takes the same step and leaves tab and settings alone.
    app_->pestana = Pestana::Codigo;
    // Step forward is the same single step but leaves the tab and the settings untouched.
    clic("paso_adelante");
    EXPECT_EQ(app_->sesion->pasos, 3u);
    EXPECT_EQ(app_->pestana, Pestana::Codigo);
    EXPECT_FALSE(hay_ajustes());
}

TEST_F(Barra, DepurarSobreUnaEjecucionTerminadaEmpiezaOtraSinDarPaso) {
    app_->programa_actual = prueba::programa({prueba::declarar("x")});
    app_->sesion = iniciar_sesion(clonar_programa(app_->programa_actual), 1);
    while (app_->sesion->estado == EstadoSesion::EnPausa) avanzar_sesion(*app_->sesion);
    marco();
    // Step forward on a finished run starts a new one through the fake start without stepping:
    // step 1, step-by-step on.
    clic("paso_adelante");
    ASSERT_TRUE(app_->sesion);
    EXPECT_EQ(app_->sesion->estado, EstadoSesion::EnPausa);
    EXPECT_EQ(app_->sesion->pasos, 1u);
    EXPECT_TRUE(app_->paso_a_paso);
}

TEST_F(Barra, DeshacerYRehacer) {
    // A single program on the undo stack. Undo moves it to redo, and redo moves it back.
    app_->pila_deshacer.push_back(prueba::programa({}));
    marco();
    EXPECT_TRUE(control("deshacer").habilitado);
    EXPECT_FALSE(control("rehacer").habilitado);
    clic("deshacer");
    EXPECT_TRUE(app_->pila_deshacer.empty());
    EXPECT_EQ(app_->pila_rehacer.size(), 1u);
    EXPECT_TRUE(control("rehacer").habilitado);
    clic("rehacer");
    EXPECT_EQ(app_->pila_deshacer.size(), 1u);
}

TEST_F(Barra, MenusAnclados4BajoElBoton) {
    // Both the regular and the narrow width anchor menus at the button's left edge, 4 below its
    // bottom.
    for (float ancho : {1440.0f, 1199.0f}) {
        solo_barra(ancho, falsas_.op());
        marco();
        const ControlDibujado archivo = control("archivo");
        EXPECT_EQ(archivo.texto, std::string("Archivo  ") + ICONO_ABAJO);
        clic("archivo");
        ASSERT_TRUE(app_->menu_abierto);
        const auto* m = std::get_if<menu::Archivo>(&*app_->menu_abierto);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ancla.x, archivo.min.x);
        EXPECT_EQ(m->ancla.y, archivo.max.y + 4.0f);

        const ControlDibujado ejemplos = control("ejemplos");
        // Clicking Examples while File is open replaces the open menu.
        clic("ejemplos");
        const auto* e = std::get_if<menu::Ejemplos>(&*app_->menu_abierto);
        ASSERT_NE(e, nullptr) << ancho;
        EXPECT_EQ(e->ancla.x, ejemplos.min.x);
        EXPECT_EQ(e->ancla.y, ejemplos.max.y + 4.0f);
        // The menu is closed before the next width so that it starts fresh.
        app_->menu_abierto.reset();
    }
}

TEST_F(Barra, ElegirQueEjecutar) {
    marco();
    EXPECT_EQ(control("correr_desde").texto, "Todo (Main)");
    app_->sesion = iniciar_sesion(clonar_programa(app_->programa_actual), 1);
    // The input text is set so the test can see whether a choice clears it.
    app_->texto_entrada = "42";
    clic("correr_desde");
    marco();
    std::vector<std::string> filas;
    for (const ControlDibujado& c : controles_dibujados(*app_))
        if (c.nombre == "fila") filas.push_back(c.texto);
    EXPECT_EQ(filas, (std::vector<std::string>{"Todo el programa (Main)", "Sólo la función Suma"}));

    // The choice in force keeps the run.
    clic("fila");
    EXPECT_TRUE(app_->sesion);
    EXPECT_EQ(app_->texto_entrada, "42");
    EXPECT_FALSE(app_->correr_desde);

    clic("correr_desde");
    marco();
    const ControlDibujado* suma = nullptr;
    for (const ControlDibujado& c : controles_dibujados(*app_))
        if (c.texto == "Sólo la función Suma") suma = &c;
    ASSERT_NE(suma, nullptr);
    // The row is clicked by position, since every row shares the name "fila". Choosing another
    // function drops the session, clears the input and sets correr_desde to "fSuma".
    clic_en(ImVec2(suma->min.x + 4, (suma->min.y + suma->max.y) / 2));
    EXPECT_FALSE(app_->sesion);
    EXPECT_EQ(app_->texto_entrada, "");
    EXPECT_EQ(app_->correr_desde, "fSuma");
    EXPECT_EQ(control("correr_desde").texto, "Sólo Suma");

    // The chosen function deleted: the whole program again.
    app_->programa_actual.functions.pop_back();
    marco();
    EXPECT_EQ(control("correr_desde").texto, "Todo (Main)");
}

// With thousands of functions the open list draws only the rows in sight,
// and the closed one copies none: a frame costs what it costs with a few.
TEST_F(Barra, LaListaDeQueEjecutarDibujaSoloLasFilasALaVista) {
    // Five thousand functions are added after Suma, making 5002 entries with Main.
    for (int i = 0; i < 5000; ++i)
        app_->programa_actual.functions.push_back(
            prueba::funcion("F" + std::to_string(i), {}, TipoRetorno::None, "", {}));
    const auto filas = [&] {
        std::vector<std::string> r;
        for (const ControlDibujado& c : controles_dibujados(*app_))
            if (c.nombre == "fila") r.push_back(c.texto);
        return r;
    };
    marco();
    // The closed list draws no rows.
    EXPECT_TRUE(filas().empty());
    clic("correr_desde");
    marco();
    const std::vector<std::string> abiertas = filas();
    // The open list draws at least 3 rows and fewer than 60 of the 5002, in program order from the
    // top.
    ASSERT_GE(abiertas.size(), 3u);
    EXPECT_LT(abiertas.size(), 60u);
    EXPECT_EQ(abiertas[0], "Todo el programa (Main)");
    EXPECT_EQ(abiertas[1], "Sólo la función Suma");
    EXPECT_EQ(abiertas[2], "Sólo la función F0");
}

TEST_F(Barra, ElegirVelocidadGuardaSinDetener) {
    // A running session shows that choosing a speed neither stops nor pauses it.
    app_->sesion = iniciar_sesion(clonar_programa(app_->programa_actual), 1);
    app_->corriendo = true;
    marco();
    clic("velocidad");
    marco();
    std::vector<std::string> filas;
    for (const ControlDibujado& c : controles_dibujados(*app_))
        if (c.nombre == "fila") filas.push_back(c.texto);
    ASSERT_EQ(filas.size(), 5u);
    EXPECT_EQ(filas.front(), "Lento  ·  1100 ms por paso");
    EXPECT_EQ(filas.back(), "Instantáneo  ·  sin pausa");
    const ControlDibujado* turbo = nullptr;
    for (const ControlDibujado& c : controles_dibujados(*app_))
        if (c.texto == "Turbo  ·  40 ms por paso") turbo = &c;
    ASSERT_NE(turbo, nullptr);
    clic_en(ImVec2(turbo->min.x + 4, (turbo->min.y + turbo->max.y) / 2));
    // Turbo is index 3, counting Lento as 0, and the choice is saved to the settings file.
    EXPECT_EQ(app_->ajustes.velocidad, 3u);
    EXPECT_NE(ajustes_guardados().find("\"velocidad\": 3"), std::string::npos);
    EXPECT_TRUE(app_->corriendo);
    EXPECT_TRUE(app_->sesion);

    // A stored speed past the table, such as 9, still labels the combo as Instantáneo.
    app_->ajustes.velocidad = 9;
    marco();
    EXPECT_EQ(control("velocidad").texto, std::string(ICONO_VELOCIDAD) + " Instantáneo");
}

TEST_F(Barra, AyudaDeLosCombosSobreSuMarco) {
    marco();
    const ControlDibujado c = control("correr_desde");
    ImGuiIO& io = ImGui::GetIO();
    // The pointer rests inside the combo's frame.
    io.MousePos = ImVec2(c.min.x + 10, c.min.y + 10);
    auto ayuda_visible = [] {
        // The name is the one ImGui gives its first tooltip window.
        ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
        return w != nullptr && w->Active;
    };
    marco();
    EXPECT_FALSE(ayuda_visible());
    // A frame of 0.4 s lets the hover delay pass, and the following frame shows the tooltip.
    marco(0.4f);
    marco();
    EXPECT_TRUE(ayuda_visible());
}

TEST_F(Barra, ExtremoDerecho) {
    // Zooming in from 2.45 caps at 2.5, and a second click stays there. Real size resets to 1.0,
    // and zooming out from 0.25 stops at 0.2.
    app_->zoom = 2.45f;
    marco();
    clic("acercar");
    EXPECT_FLOAT_EQ(app_->zoom, 2.5f);
    clic("acercar");
    EXPECT_FLOAT_EQ(app_->zoom, 2.5f);
    EXPECT_EQ(control("tamano_real").texto, "250%");
    clic("tamano_real");
    EXPECT_FLOAT_EQ(app_->zoom, 1.0f);
    app_->zoom = 0.25f;
    marco();
    clic("alejar");
    EXPECT_FLOAT_EQ(app_->zoom, 0.2f);

    // Each toggle of the wide view asks for a refit. Nothing here consumes ajustar_pendiente, so
    // it is cleared by hand between clicks.
    clic("vista_amplia");
    EXPECT_TRUE(app_->vista_amplia);
    EXPECT_TRUE(app_->ajustar_pendiente);
    EXPECT_EQ(control("vista_amplia").texto, ICONO_VISTA_NORMAL);
    app_->ajustar_pendiente = false;
    clic("vista_amplia");
    EXPECT_FALSE(app_->vista_amplia);
    EXPECT_TRUE(app_->ajustar_pendiente);
    app_->ajustar_pendiente = false;
    clic("ajustar");
    EXPECT_TRUE(app_->ajustar_pendiente);

    // The light theme shows the moon icon. The click turns on the dark theme and saves it.
    EXPECT_EQ(control("tema").texto, ICONO_LUNA);
    clic("tema");
    EXPECT_TRUE(app_->ajustes.oscuro);
    EXPECT_NE(ajustes_guardados().find("\"oscuro\": true"), std::string::npos);

    // Help toggles open and closed.
    clic("ayuda");
    EXPECT_TRUE(app_->ayuda_abierta);
    clic("ayuda");
    EXPECT_FALSE(app_->ayuda_abierta);
}

TEST_F(Barra, EstadoCompactoEsUnaCapsulaDe34) {
    solo_barra(1299, falsas_.op());
    marco();
    // In compact layout the status is a 34-wide capsule that still carries its text. At 1440 it is
    // wider than 44.
    EXPECT_EQ(control("estado").ancho(), 34.0f);
    EXPECT_EQ(control("estado").texto, "Listo");
    solo_barra(1440, falsas_.op());
    marco();
    EXPECT_GT(control("estado").ancho(), 44.0f);
}

}  // namespace
}  // namespace tolvani

namespace tolvani {
namespace {

// Every glyph the bars and rails draw, in the font it is drawn with, is in
// the atlas (a missing one would show as '?').
TEST(GlifosDeLasBarras, EstanEnElAtlas) {
    // This sets up an ImGui context with no window, so the font atlas gets built.
    prueba::ImGuiSinVentana imgui;
    struct Caso {
        Familia familia;
        float tamano;
        std::vector<const char*> glifos;
    };
    // Each case lists a font family, a size and the glyphs drawn in it.
    const Caso casos[] = {
        {Familia::Iconos, TAM_ICONO_BARRA,
         {ICONO_DESHACER, ICONO_REHACER, ICONO_EJEMPLOS, ICONO_EJECUTAR, ICONO_DEPURAR, ICONO_AYUDA, ICONO_SOL,
          ICONO_LUNA, ICONO_VISTA_AMPLIA, ICONO_VISTA_NORMAL, ICONO_AJUSTAR, ICONO_MAS, ICONO_MENOS}},
        {Familia::IconosRelleno, TAM_ICONO_BARRA,
         {ICONO_PASO_ATRAS, ICONO_PASO_ADELANTE, ICONO_DETENER, ICONO_PAUSA, ICONO_DEPURAR}},
        {Familia::Proporcional, TAM_BOTON, {ICONO_ABAJO, ICONO_DEPURAR}},
        {Familia::Proporcional, 13.0f, {ICONO_VELOCIDAD, "·", "ó", "á"}},
        {Familia::Iconos, 18.0f,
         {ICONO_DOBLE_IZQUIERDA, ICONO_LISTA, ICONO_AGENTE, ICONO_CONSOLA, ICONO_DOBLE_DERECHA, ICONO_BLOQUES,
          ICONO_FUNCIONES}},
        {Familia::Iconos, 16.0f, {ICONO_CHINCHETA}},
        {Familia::Iconos, 12.0f, {ICONO_ABAJO}},
        {Familia::Iconos, 15.0f, {ICONO_CHINCHETA}},
        {Familia::IconosRelleno, 15.0f, {ICONO_CHINCHETA}},
        {Familia::Proporcional, 12.5f, {"©", "·", "←", "á"}},
    };
    for (const Caso& c : casos) {
        ImFont* f = fuente(c.familia, c.tamano);
        ASSERT_NE(f, nullptr);
        for (const char* g : c.glifos) {
            unsigned int cp = 0;
            // The first code point is decoded from the UTF-8 string. FindGlyphNoFallback gives
            // null for a missing glyph instead of the fallback glyph.
            ImTextCharFromUtf8(&cp, g, nullptr);
            EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(cp)), nullptr)
                << std::hex << cp << " a " << c.tamano;
        }
    }
    // The play glyph is the family's own play, not U+E042.
    EXPECT_STREQ(ICONO_EJECUTAR, "\uE3D0");
}

}  // namespace
}  // namespace tolvani
