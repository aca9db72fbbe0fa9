/*
 * Unit tests for the pure helpers behind the right-hand panel. They cover how the panel's height
 * is split between card and console, tab labels and widths, the pulsing busy mark, and colour
 * conversions. They also cover the dotted glow grid in a box corner, console counting, copying and
 * preview texts, variable change detection between pauses, trace formatting, the reference table
 * and the row-height cache. Each test feeds fixed inputs and compares the results with literal
 * expectations, with no frame or application drawn. The helpers linea, comentario, var and ambito
 * build model values that fill in only the fields the tests read.
 */
#include <cmath>
#include <numbers>
#include <set>

#include <gtest/gtest.h>

#include "estilo/tema.hpp"
#include "marco/panel_derecho_logica.hpp"
#include "modelo/arbol.hpp"

namespace tolvani {
namespace {

// Reads the 8-bit alpha channel through ImGui's own shift macro, so the test follows whatever
// channel layout IM_COL32 uses.
std::uint32_t alfa(ImU32 c) { return (c >> IM_COL32_A_SHIFT) & 0xff; }
// Keeps the low 24 bits, which hold the colour without its alpha under the default IM_COL32
// layout; used to compare hues regardless of opacity.
std::uint32_t sin_alfa(ImU32 c) { return c & 0x00ffffffu; }

// ---- Split and tabs ----

TEST(RepartoYPestanas, RepartoPorAlturaPestanaYConsolaMinimizada) {
    struct Caso {
        float alto;
        bool min;
        Pestana p;
        float consola;
    };
    // A minimised console is 46 whatever the tab or height. Otherwise the console's share depends
    // on tab and height: at 700 it is 182 for Agente and 280 for Variables and Traza; at 400 it is
    // 150 for Agente and 210 for Codigo. The card always gets the rest less a 12 gap, e.g. 700 −
    // 280 − 12 = 408.
    const Caso casos[] = {
        {700, true, Pestana::Variables, 46}, {700, true, Pestana::Agente, 46},
        {700, false, Pestana::Agente, 182},  {700, false, Pestana::Variables, 280},
        {700, false, Pestana::Traza, 280},   {400, false, Pestana::Agente, 150},
        {400, false, Pestana::Codigo, 210},  {400, true, Pestana::Referencia, 46},
    };
    for (const auto& c : casos) {
        const RepartoPanel r = repartir_panel(c.alto, c.min, c.p);
        EXPECT_FLOAT_EQ(r.consola, c.consola) << c.alto << " " << int(c.p);
        EXPECT_FLOAT_EQ(r.tarjeta, c.alto - c.consola - 12.0f);
    }
    // At a height of 100 the console plus the gap would leave a negative card, which is clamped to
    // 0.
    EXPECT_EQ(repartir_panel(100, false, Pestana::Variables).tarjeta, 0.0f);  // never negative
}

TEST(RepartoYPestanas, PestanasEnOrdenYAnchos) {
    // PESTANAS must list the tabs in enum order, because the loop checks that entry i holds the
    // enum value i.
    const char* esperadas[] = {"Variables", "Agente", "Traza", "Código", "Referencia"};
    ASSERT_EQ(PESTANAS.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(PESTANAS[i].etiqueta, esperadas[i]);
        EXPECT_EQ(static_cast<std::size_t>(PESTANAS[i].pestana), i);
    }
    // A label 40 wide gives a 52 wide tab for Traza. Agente is 72 because its label starts 26 in
    // instead of 6, and those 20 extra match the 72 − 52 difference. The busy flag adds 12 more,
    // but only on Agente.
    EXPECT_FLOAT_EQ(ancho_pestana(Pestana::Traza, 40, false), 52);
    EXPECT_FLOAT_EQ(ancho_pestana(Pestana::Traza, 40, true), 52);  // only Agente carries the mark
    EXPECT_FLOAT_EQ(ancho_pestana(Pestana::Agente, 40, false), 72);
    EXPECT_FLOAT_EQ(ancho_pestana(Pestana::Agente, 40, true), 84);
    EXPECT_FLOAT_EQ(sangria_etiqueta(Pestana::Agente), 26);
    EXPECT_FLOAT_EQ(sangria_etiqueta(Pestana::Codigo), 6);

    // The busy mark shows on a tab only while busy and not on Agente itself, which is the tab that
    // does the work.
    EXPECT_TRUE(muestra_marca_ocupado(true, Pestana::Variables));
    EXPECT_FALSE(muestra_marca_ocupado(true, Pestana::Agente));
    EXPECT_FALSE(muestra_marca_ocupado(false, Pestana::Traza));
}

TEST(RepartoYPestanas, MarcaOcupadoLatiendo) {
    // s = 0.5: radius 3.5, opacity 0.725; s = 1: radius 4, the opaque accent.
    MarcaOcupado m = marca_ocupado(0.0);
    EXPECT_FLOAT_EQ(m.radio, 3.5f);
    EXPECT_EQ(alfa(m.color), 185u);  // 0.725 × 255 = 184.875
    m = marca_ocupado(std::numbers::pi / 6.0);
    EXPECT_FLOAT_EQ(m.radio, 4.0f);
    EXPECT_EQ(m.color, ACENTO);
    m = marca_ocupado(std::numbers::pi / 2.0);  // s = 0
    EXPECT_FLOAT_EQ(m.radio, 3.0f);
    EXPECT_EQ(alfa(m.color), 115u);
    // Even at its faintest the mark keeps the accent's green channel near 0xa3, so it fades by
    // alpha and never by hue.
    EXPECT_NEAR(static_cast<double>((m.color >> IM_COL32_G_SHIFT) & 0xff), 0xa3, 2.0);
}

// recto_de_premultiplicado undoes premultiplication by scaling each channel by 255/alpha. For
// example, 11, 82 and 37 at alpha 128 become 21.9, 163.4 and 73.7, which round to #16a34a. Alpha 0
// gives all zero, and a channel above its alpha saturates at 255.
TEST(RepartoYPestanas, ColoresPremultiplicadosComoAlfaRecto) {
    struct Caso {
        int r, g, b, a;
        ImU32 esperado;
    };
    const Caso casos[] = {
        {12, 12, 12, 12, IM_COL32(255, 255, 255, 12)},
        {14, 14, 14, 14, IM_COL32(255, 255, 255, 14)},
        {22, 163, 74, 255, IM_COL32(0x16, 0xa3, 0x4a, 255)},
        {11, 82, 37, 128, IM_COL32(0x16, 0xa3, 0x4a, 128)},  // #16a34a at s ≈ 0.5
        {0, 0, 0, 0, IM_COL32(0, 0, 0, 0)},
        {40, 0, 0, 20, IM_COL32(255, 0, 0, 20)},  // a channel above its alpha is clamped
    };
    for (const auto& c : casos) {
        EXPECT_EQ(recto_de_premultiplicado(c.r, c.g, c.b, c.a), c.esperado) << c.r << "," << c.a;
    }
    // Full opacity returns the colour untouched; 0.55 × 255 = 140.25 truncates to an alpha of 140.
    EXPECT_EQ(con_opacidad(rgb(0xe6ece8), 1.0f), rgb(0xe6ece8));
    EXPECT_EQ(alfa(con_opacidad(rgb(0xe6ece8), 0.55f)), 140u);
}

// ---- Glow ----

TEST(Brillo, RejillaPorTamanoDeCaja) {
    struct Caso {
        ImVec2 a, b;
        bool hay;
        std::uint32_t columnas, filas;
    };
    // The grid depends only on the box size, as the second case (the same 360 × 240 box moved)
    // shows. A box 20 or 25 short in either direction yields no grid, and 36 × 40 is the smallest
    // one here with a single dot.
    const Caso casos[] = {
        {{0, 0}, {360, 240}, true, 15, 12},
        {{100, 50}, {460, 290}, true, 15, 12},  // the same box elsewhere
        {{0, 0}, {20, 20}, false, 0, 0},        // no column
        {{0, 0}, {400, 20}, false, 0, 0},       // no row
        {{0, 0}, {25, 400}, false, 0, 0},
        {{0, 0}, {36, 40}, true, 1, 1},
    };
    for (const auto& c : casos) {
        const auto r = rejilla_brillo(c.a, c.b);
        ASSERT_EQ(r.has_value(), c.hay) << c.b.x << "×" << c.b.y;
        if (!r) continue;
        EXPECT_EQ(r->columnas, c.columnas);
        EXPECT_EQ(r->filas, c.filas);
        // The grid's width is 11 per column less 4: 15 columns span 161. It is anchored 10 in from
        // the box's right and bottom edges.
        EXPECT_FLOAT_EQ(r->ancho, 11.0f * c.columnas - 4.0f);
        EXPECT_FLOAT_EQ(r->xs, c.b.x - 10.0f - r->ancho);
        EXPECT_FLOAT_EQ(r->ys, c.b.y - 10.0f - r->alto);
    }
}

// color_punto returns nullopt for an off dot, low-alpha white for a dim dot and the green accent
// for a bright one. The inner loop checks ticks 1 to 8 to prove that some dot changes over time.
TEST(Brillo, PuntosBrillantesYTenuesConSuTitileo) {
    const auto r = rejilla_brillo({0, 0}, {400, 300});
    ASSERT_TRUE(r);
    std::size_t brillantes = 0, tenues = 0, apagados = 0, cambian = 0;
    for (std::uint32_t i = 0; i < r->filas; ++i) {
        for (std::uint32_t j = 0; j < r->columnas; ++j) {
            const auto c = color_punto(*r, i, j, 0);
            if (!c) {
                ++apagados;
                continue;
            }
            // Dim dots are white and told apart by their RGB alone; their alpha stays between 5
            // and 19.
            if (sin_alfa(*c) == sin_alfa(IM_COL32(255, 255, 255, 0))) {
                ++tenues;
                EXPECT_GE(alfa(*c), 5u);
                EXPECT_LE(alfa(*c), 19u);
            } else {
                ++brillantes;
                // #16a34a give or take the rounding of the premultiplied channels.
                EXPECT_NEAR(double((*c >> IM_COL32_R_SHIFT) & 0xff), 0x16, 2.0);
                EXPECT_NEAR(double((*c >> IM_COL32_G_SHIFT) & 0xff), 0xa3, 2.0);
                EXPECT_NEAR(double((*c >> IM_COL32_B_SHIFT) & 0xff), 0x4a, 2.0);
                // 0.35 × 255 = 89.25, so any bright dot has an alpha of at least 89.
                EXPECT_GE(alfa(*c), 89u);  // s ≥ 0.35
            }
            bool en_algun_tic = false;
            for (std::uint32_t t = 1; t < 9; ++t) en_algun_tic |= color_punto(*r, i, j, t) != c;
            cambian += en_algun_tic;
        }
    }
    EXPECT_GT(brillantes, 0u);
    EXPECT_GT(tenues, 0u);
    EXPECT_GT(apagados, 0u);  // far from the corner the glow fades out
    EXPECT_GT(cambian, 0u);   // one tick in nine dims a bright dot
    // The bright dot nearest the corner: dx, dy small, v close to 1.
    EXPECT_EQ(tic_brillo(0.89), 0u);
    EXPECT_EQ(tic_brillo(0.9), 1u);
    EXPECT_EQ(tic_brillo(-3.0), 0u);
    // The marker blinks with a period of 1.25: on during the first 0.625 of each period (0 and
    // 1.3), off during the second half (0.7).
    EXPECT_TRUE(marcador_encendido(0.0));
    EXPECT_FALSE(marcador_encendido(0.7));
    EXPECT_TRUE(marcador_encendido(1.3));
    // The next change: blinks at 0.625, 1.25, 1.875…; ticks at 0.9, 1.8, 2.7…
    struct Caso {
        double t, espera;
    };
    // The wait is the time to whichever comes first, the next blink or the next tick, plus 0.001.
    // At 0.7 the tick at 0.9 is 0.2 away, and at 1.85 the blink at 1.875 is 0.025 away. A negative
    // time behaves like 0.
    for (const Caso c : {Caso{0.0, 0.625}, Caso{0.7, 0.2}, Caso{0.9, 0.35}, Caso{1.7, 0.1}, Caso{1.85, 0.025},
                         Caso{-1.0, 0.625}}) {
        EXPECT_NEAR(espera_brillo(c.t), c.espera + 0.001, 1e-9) << c.t;
    }
}

// ---- Console ----

LineaConsola linea(TipoLinea tipo, std::string texto, std::optional<DatosEntrada> e = {},
                   std::optional<std::string> bloque = {}, std::uint64_t paso = 1) {
    // Builds a console line with only the fields the console helpers read; the step defaults to 1.
    LineaConsola l;
    l.tipo = tipo;
    l.texto = std::move(texto);
    l.entrada = std::move(e);
    l.bloque = std::move(bloque);
    l.paso = paso;
    return l;
}

// The empty input line still counts as an input, giving 2. texto_conteo uses the singular only for
// exactly one, so zero reads "0 errores". color_conteo greys a zero count to white at alpha 90 and
// keeps the colour for any other count.
TEST(Consola, ConteosConSingularSoloParaUno) {
    const std::vector<LineaConsola> l = {
        linea(TipoLinea::Salida, "Hola"), linea(TipoLinea::Entrada, "12"), linea(TipoLinea::Entrada, ""),
        linea(TipoLinea::Nota, "Programa finalizado · 9 pasos")};
    const ConteoConsola c = contar_consola(l);
    EXPECT_EQ(texto_conteo(c.salidas, "salida", "salidas"), "1 salida");
    EXPECT_EQ(texto_conteo(c.entradas, "entrada", "entradas"), "2 entradas");
    EXPECT_EQ(texto_conteo(c.errores, "error", "errores"), "0 errores");
    EXPECT_EQ(color_conteo(0, rgb(0xfca5a5)), IM_COL32(255, 255, 255, 90));
    EXPECT_EQ(color_conteo(1, rgb(0xfca5a5)), rgb(0xfca5a5));
}

TEST(Consola, TextoCopiadoPorTipoDeLinea) {
    struct Caso {
        LineaConsola l;
        const char* texto;
    };
    // Copy formats by type. Output lines copy as they are. An input line copies as "> message ·
    // destination = value"; the message and its separator are dropped when the message is empty.
    // An input with no recorded request leaves an empty destination, hence two spaces. Notes get a
    // "-- " prefix and errors an "[error] " prefix.
    const Caso casos[] = {
        {linea(TipoLinea::Salida, "Hola"), "Hola"},
        {linea(TipoLinea::Entrada, "12", DatosEntrada{"edad", "¿Edad?", TipoDato::Integer}), "> ¿Edad? · edad = 12"},
        {linea(TipoLinea::Entrada, "", DatosEntrada{"x", "", TipoDato::String}), "> x = "},
        {linea(TipoLinea::Entrada, "7"), ">  = 7"},  // no request recorded
        {linea(TipoLinea::Nota, "Programa finalizado · 3 pasos"), "-- Programa finalizado · 3 pasos"},
        {linea(TipoLinea::Error, "División entre cero"), "[error] División entre cero"},
    };
    std::vector<LineaConsola> todas;
    std::string esperado;
    for (const auto& c : casos) {
        EXPECT_EQ(texto_copia_linea(c.l), c.texto);
        // Lines are joined by '\n' with no trailing newline, so an empty console copies as an
        // empty string.
        if (!todas.empty()) esperado += '\n';
        esperado += c.texto;
        todas.push_back(c.l);
    }
    EXPECT_EQ(texto_copia_consola(todas), esperado);
    EXPECT_EQ(texto_copia_consola({}), "");
}

TEST(Consola, VistaPreviaMinimizada) {
    // Preview rules shown by the cases. A null session, or one with only notes, shows "sin
    // salida". Otherwise the preview shows the last output or error line, skipping notes, with
    // errors in red. A session waiting for input overrides all of these with an amber prompt.
    Sesion s;
    EXPECT_EQ(vista_previa_consola(nullptr).texto, "sin salida");
    EXPECT_EQ(vista_previa_consola(nullptr).color, IM_COL32(255, 255, 255, 110));
    s.consola = {linea(TipoLinea::Nota, "inicio")};
    EXPECT_EQ(vista_previa_consola(&s).texto, "sin salida");
    s.consola.push_back(linea(TipoLinea::Salida, "Hola"));
    s.consola.push_back(linea(TipoLinea::Nota, "nota"));
    EXPECT_EQ(vista_previa_consola(&s).texto, "Hola");
    EXPECT_EQ(vista_previa_consola(&s).color, IM_COL32(255, 255, 255, 200));
    s.consola.push_back(linea(TipoLinea::Error, "falló"));
    EXPECT_EQ(vista_previa_consola(&s).texto, "falló");
    EXPECT_EQ(vista_previa_consola(&s).color, rgb(0xfecaca));
    s.estado = EstadoSesion::EsperandoEntrada;
    EXPECT_EQ(vista_previa_consola(&s).texto, "esperando un dato…");
    EXPECT_EQ(vista_previa_consola(&s).color, rgb(0xfde68a));
}

TEST(Consola, TextosDeFilasYTarjetaPendiente) {
    SolicitudEntrada s;
    s.destino = "edad";
    s.mensaje = "¿Edad?";
    s.tipo = TipoDato::Integer;
    s.requerido = true;
    // The header reads "esperando · destination · type word · requerido/opcional". When the
    // message is empty, texto_pendiente falls back to "Valor para <destination>".
    EXPECT_EQ(cabecera_pendiente(s), "esperando · edad · Entero · requerido");
    EXPECT_EQ(texto_pendiente(s), "¿Edad?");
    s.mensaje.clear();
    s.requerido = false;
    s.tipo = TipoDato::Boolean;
    EXPECT_EQ(cabecera_pendiente(s), "esperando · edad · Lógico · opcional");
    EXPECT_EQ(texto_pendiente(s), "Valor para edad");

    LineaConsola l = linea(TipoLinea::Entrada, "x", DatosEntrada{"nombre", "", TipoDato::String}, {}, 4);
    EXPECT_EQ(cabecera_entrada(l), "entrada · nombre · Cadena");
    l.entrada.reset();
    // Without a recorded request the header still names a type, Entero, next to an empty
    // destination.
    EXPECT_EQ(cabecera_entrada(l), "entrada ·  · Entero");
    EXPECT_EQ(cabecera_salida(linea(TipoLinea::Salida, "a", {}, {}, 12)), "salida · paso 12");
    EXPECT_STREQ(palabra_tipo(TipoDato::Real), "Real");
}

// Every block made here shares one id; the test overrides it wherever several blocks must be told
// apart.
Bloque comentario(std::string texto) {
    Bloque b;
    b.id = "abcd1234";
    b.tipo = bloque::Comentario{std::move(texto)};
    return b;
}

TEST(Consola, OrigenDeUnaLineaDeError) {
    Programa p;
    Funcion main;
    main.name = "Main";
    // A caption of 34 characters shows whole. The next one is 35 characters but more bytes, and it
    // keeps 33 characters plus "…", so the limit counts characters, not bytes.
    main.body.push_back(comentario(std::string(34, 'a')));
    Bloque b35 = comentario("áéíóúñÁÉÍÓÚÑ" + std::string(23, 'x'));  // 35 characters, more bytes
    b35.id = "bbbb0000";
    main.body.push_back(b35);
    Bloque vacio = comentario("");
    vacio.id = "cccc0000";
    main.body.push_back(vacio);
    p.functions.push_back(main);

    LineaConsola l = linea(TipoLinea::Error, "falló", {}, std::string("abcd1234"), 7);
    EXPECT_EQ(origen_linea(p, l), "en «" + std::string(34, 'a') + "» · paso 7");
    l.bloque = "bbbb0000";
    EXPECT_EQ(origen_linea(p, l), "en «áéíóúñÁÉÍÓÚÑ" + std::string(21, 'x') + "…» · paso 7");
    l.bloque = "cccc0000";
    // An empty caption, an id no longer in the program and a line with no block all give no
    // origin.
    EXPECT_FALSE(origen_linea(p, l));  // empty caption
    l.bloque = "borrado0";
    EXPECT_FALSE(origen_linea(p, l));  // block deleted since
    l.bloque.reset();
    EXPECT_FALSE(origen_linea(p, l));

    // A function's terminals are named as the canvas shows them.
    Funcion crece;
    crece.id = "fcrece01";
    crece.name = "crece";
    crece.params = {Param{"t", TipoDato::String, false}};
    p.functions.push_back(crece);
    // An id of the form "<function id>:start" names the start terminal as the function with its
    // parameter names, "crece(t)". ":end" names the end terminal "Fin", and any other suffix gives
    // nothing.
    l.bloque = "fcrece01:start";
    EXPECT_EQ(origen_linea(p, l), "en «crece(t)» · paso 7");
    l.bloque = "fcrece01:end";
    EXPECT_EQ(origen_linea(p, l), "en «Fin» · paso 7");
    l.bloque = "fcrece01:otro";
    EXPECT_FALSE(origen_linea(p, l));
}

TEST(Texto, AcortarCuentaCaracteres) {
    // Limits count UTF-8 characters: "ñññññ" at 4 keeps 3 plus "…", four characters in all. A
    // string exactly at the limit is left whole.
    EXPECT_EQ(acortar_caracteres("abc", 3), "abc");
    EXPECT_EQ(acortar_caracteres("abcd", 3), "ab…");
    EXPECT_EQ(acortar_caracteres("ñññññ", 4), "ñññ…");
    EXPECT_EQ(acortar_caracteres("", 3), "");
}

// ---- Variables ----

VariableVista var(std::string nombre, std::optional<std::string> valor,
                  std::vector<std::optional<std::string>> elementos = {}, bool arreglo = false) {
    VariableVista v;
    v.nombre = std::move(nombre);
    v.valor = std::move(valor);
    v.elementos = TextosElementos(std::move(elementos));
    v.es_arreglo = arreglo;
    return v;
}

AmbitoVista ambito(std::string funcion, std::uint64_t llamada, std::vector<VariableVista> vars) {
    return AmbitoVista{std::move(funcion), std::move(vars), llamada};
}

TEST(Variables, ValoresPreviosGuardanElMarcoPosterior) {
    // Main and f both hold n under call 1, so they share the key (1, "n"). The later level, f,
    // overwrites the earlier one and leaves a single entry with value "2".
    const PilaVista p(PilaVista::Niveles{ambito("Main", 1, {var("n", "1")}), ambito("f", 1, {var("n", "2")})});
    const ValoresPrevios m = valores_previos(p);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(*m.at({1, "n"})->valor, "2");
}

TEST(Variables, ReglaDelCambio) {
    const PilaVista anterior(PilaVista::Niveles{
        ambito("Main", 1, {var("a", "1"), var("b", std::nullopt), var("v", "[2]", {"5", std::nullopt}, true),
                           var("w", "[2]", {"1", "2"}, true), var("s", "\"x\"")}),
        ambito("fact", 2, {var("n", "3")})});
    // The rules the cases fix: a variable counts as changed when its (call, name) key is missing
    // from the previous pause, or when its value, any element or its element count differs.
    // Gaining or losing a value both count as changes. With no previous pause (hay_previa false),
    // nothing counts as changed.
    const ValoresPrevios m = valores_previos(anterior);
    struct Caso {
        const char* nombre;
        std::uint64_t llamada;
        VariableVista v;
        bool hay_previa;
        bool cambiada;
    };
    const Caso casos[] = {
        {"igual", 1, var("a", "1"), true, false},
        {"valor distinto", 1, var("a", "2"), true, true},
        {"asignada por primera vez", 1, var("b", "0"), true, true},
        {"valor perdido", 1, var("a", std::nullopt), true, true},
        {"arreglo igual", 1, var("v", "[2]", {"5", std::nullopt}, true), true, false},
        {"un elemento asignado", 1, var("v", "[2]", {"5", "6"}, true), true, true},
        {"un elemento distinto", 1, var("w", "[2]", {"1", "3"}, true), true, true},
        {"otro número de elementos", 1, var("w", "[2]", {"1", "2", "3"}, true), true, true},
        {"nueva desde la pausa anterior", 1, var("c", "1"), true, true},
        {"primera pausa", 1, var("c", "1"), false, false},
        {"mismo nombre en otra llamada", 3, var("n", "3"), true, true},
        {"misma llamada, mismo valor", 2, var("n", "3"), true, false},
        {"cadena igual", 1, var("s", "\"x\""), true, false},
    };
    for (const auto& c : casos) EXPECT_EQ(variable_cambiada(m, c.llamada, c.v, c.hay_previa), c.cambiada) << c.nombre;
}

TEST(Variables, EtiquetasNivelesYChips) {
    // Arrays get "[]" after the type word, and var's default type reads "Entero". Level 0 is the
    // current scope; the rest count down, so with 4 levels k = 1 reads "nivel 2". A chip is the
    // index, two spaces, then the value or an em dash.
    EXPECT_EQ(etiqueta_tipo(var("v", "[2]", {}, true)), "Entero[]");
    VariableVista r = var("r", "1.5");
    r.tipo = TipoDato::Real;
    EXPECT_EQ(etiqueta_tipo(r), "Real");
    const char* niveles[] = {"ámbito actual", "nivel 2", "nivel 1", "nivel 0"};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(texto_nivel(k, 4), niveles[k]);
    EXPECT_EQ(texto_nivel(0, 1), "ámbito actual");
    EXPECT_EQ(texto_chip(0, std::string("5")), "0  5");
    EXPECT_EQ(texto_chip(1, std::nullopt), "1  —");
}

// ---- Trace ----

TEST(Traza, PasosNombresYMedidas) {
    // Step numbers are zero-padded to three digits; wider numbers show whole.
    const std::pair<std::uint64_t, const char*> pasos[] = {{0, "000"}, {7, "007"}, {42, "042"}, {999, "999"},
                                                           {1000, "1000"}, {1234, "1234"}};
    for (const auto& [n, t] : pasos) EXPECT_EQ(texto_paso_traza(n), t);
    // Names of up to 9 characters show whole, while longer ones keep 8 plus "…". "año_bisie" is 9
    // characters although it is more bytes.
    EXPECT_EQ(nombre_funcion_traza("factorial"), "factorial");  // 9: whole
    EXPECT_EQ(nombre_funcion_traza("factoriales"), "factoria…");
    EXPECT_EQ(nombre_funcion_traza("factorial0"), "factoria…");
    EXPECT_EQ(nombre_funcion_traza("año_bisie"), "año_bisie");
    // The row heights fit the text height plus 14 with a floor of 30: 28.8 gives 42.8, while 14.4
    // + 14 = 28.4 is raised to 30.
    EXPECT_FLOAT_EQ(envoltura_traza(120), 80);
    EXPECT_FLOAT_EQ(envoltura_traza(400), 278);
    EXPECT_FLOAT_EQ(alto_fila_traza(14.4f), 30);
    EXPECT_FLOAT_EQ(alto_fila_traza(28.8f), 42.8f);
    // The name column moves only for a step number that would reach it.
    EXPECT_FLOAT_EQ(corrimiento_traza(20.0f), 0.0f);
    EXPECT_FLOAT_EQ(corrimiento_traza(30.0f), 0.0f);
    EXPECT_FLOAT_EQ(corrimiento_traza(40.5f), 11.0f);
    EXPECT_EQ(color_barra_traza(TipoTraza::Asignacion), rgb(0x0284c7));
    EXPECT_EQ(color_barra_traza(TipoTraza::Lectura), rgb(0x16a34a));
    EXPECT_EQ(color_barra_traza(TipoTraza::Decision), rgb(0xca8a04));
    EXPECT_EQ(color_barra_traza(TipoTraza::Llamada), rgb(0xdb2777));
}

// ---- Reference ----

TEST(Referencia, SeccionesConstruidasDeLaTablaDelInterprete) {
    // There are three sections of 9, 28 and 11 rows. The middle one mirrors FUNCIONES_INCORPORADAS
    // row by row, taking its keys from clave_funcion and its explanations from the table's
    // descriptions.
    const auto& s = secciones_referencia();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_STREQ(s[0].titulo, "Operadores");
    EXPECT_STREQ(s[1].titulo, "Funciones integradas");
    EXPECT_STREQ(s[2].titulo, "Atajos");
    EXPECT_EQ(s[0].filas.size(), 9u);
    ASSERT_EQ(s[1].filas.size(), 28u);
    EXPECT_EQ(s[2].filas.size(), 11u);
    ASSERT_EQ(FUNCIONES_INCORPORADAS.size(), 28u);
    std::set<std::string> claves;
    for (std::size_t i = 0; i < 28; ++i) {
        EXPECT_EQ(s[1].filas[i].clave, clave_funcion(FUNCIONES_INCORPORADAS[i]));
        EXPECT_EQ(s[1].filas[i].explicacion, FUNCIONES_INCORPORADAS[i].descripcion);
        claves.insert(s[1].filas[i].clave);
    }
    for (const char* k : {"sqrt(x) · raiz, rc", "pi()", "char(a, b) · caracter", "substring(s, i, n) · subcadena",
                          "size(x) · tamano, tamaño", "abs(x)", "max(a, b)"}) {
        EXPECT_TRUE(claves.count(k)) << k;
    }
    bool deshacer = false;
    for (const auto& sec : s) {
        for (const auto& f : sec.filas) {
            // Shortcuts are spelled out as text (Ctrl, Shift, Alt, Supr) and never as symbol
            // glyphs, and the undo pair must appear in some row.
            for (const char* g : {"⌘", "⇧", "⌥", "⌫"}) EXPECT_EQ(f.clave.find(g), std::string::npos) << f.clave;
            deshacer |= f.clave == "Ctrl+Z / Shift+Ctrl+Z";
        }
    }
    EXPECT_TRUE(deshacer);
    EXPECT_EQ(s[2].filas[8].clave, "Supr");
    EXPECT_EQ(s[2].filas[9].clave, "Alt+ + arrastrar");
}

// The explanations start in one column after the key cell, with room
// between; a key longer than its cell ("round(x) · redondear, redon") puts
// its explanation on the next line instead of running into it.
TEST(Referencia, LaExplicacionNoSePegaALaClave) {
    struct Caso {
        float ancho_fila, ancho_clave;
        LugarExplicacion esperado;
    };
    // The column where explanations start: the key cell's width plus the gap.
    const float x = ANCHO_CLAVE_REFERENCIA + HUECO_CLAVE_REFERENCIA;
    // A key up to the cell's width keeps the explanation on its own line at x. A 165 wide key
    // pushes the explanation down 18, still at x. In a 180 row there is no room for the column, so
    // the explanation goes below at x 0 with the full width.
    for (const Caso& c : {Caso{290, 40, {x, 0, 290 - x}}, Caso{290, ANCHO_CLAVE_REFERENCIA, {x, 0, 290 - x}},
                          Caso{290, 165, {x, 18, 290 - x}}, Caso{180, 40, {0, 18, 180}}}) {
        const LugarExplicacion l = lugar_explicacion(c.ancho_fila, c.ancho_clave);
        EXPECT_EQ(l.x, c.esperado.x) << c.ancho_clave;
        EXPECT_EQ(l.y, c.esperado.y) << c.ancho_clave;
        EXPECT_EQ(l.ancho, c.esperado.ancho) << c.ancho_clave;
        // On the key's line, never closer to it than the gap.
        if (l.y == 0) {
            EXPECT_GE(l.x - c.ancho_clave, HUECO_CLAVE_REFERENCIA);
        }
    }
}

TEST(Referencia, ClavePorAridadYAlias) {
    // Parameter names follow the arity: "()", "(x)", "(a, b)", "(s, i, n)". Aliases follow " · ",
    // joined by ", ".
    FuncionIncorporada f{"f", {}, "", nullptr, 0};
    EXPECT_EQ(clave_funcion(f), "f()");
    f.aridad = 1;
    EXPECT_EQ(clave_funcion(f), "f(x)");
    f.aridad = 2;
    f.alias = {"g"};
    EXPECT_EQ(clave_funcion(f), "f(a, b) · g");
    f.aridad = 3;
    f.alias = {"g", "h"};
    EXPECT_EQ(clave_funcion(f), "f(s, i, n) · g, h");
}

// ---- Row heights ----

TEST(AltosFilas, MideCadaFilaUnaVezYSigueAlRecorte) {
    // Each row's signature is an increasing id, a size that drives the fake measurement (10 + tam)
    // and a zero.
    std::vector<AltosFilas::Firma> filas;
    for (std::uint64_t i = 0; i < 5000; ++i) filas.push_back({i + 1, i % 7, 0});
    AltosFilas a;
    auto firma = [&](std::size_t i) { return filas[i]; };
    auto medir = [&](std::size_t i) { return 10.0f + static_cast<float>(filas[i].tam); };
    // The first sync measures all 5000 rows and returns that count; an identical second sync
    // measures none.
    EXPECT_EQ(a.sincronizar({1, 1, 300}, filas.size(), 0, firma, medir), 5000u);
    EXPECT_EQ(a.sincronizar({1, 1, 300}, filas.size(), 0, firma, medir), 0u);
    const float total = a.total();

    // The oldest 1000 go at once and one arrives: one row measured.
    filas.erase(filas.begin(), filas.begin() + 1000);
    filas.push_back({5001, 3, 0});
    EXPECT_EQ(a.sincronizar({1, 1, 300}, filas.size(), 0, firma, medir), 1u);
    ASSERT_EQ(a.size(), 4001u);
    EXPECT_FLOAT_EQ(a.arriba(0), 0.0f);
    float suma = 0;
    for (const auto& f : filas) suma += 10.0f + static_cast<float>(f.tam);
    EXPECT_FLOAT_EQ(a.total(), suma);
    EXPECT_LT(a.total(), total);

    // Another width, another run or another revision: all measured again.
    EXPECT_EQ(a.sincronizar({1, 1, 200}, filas.size(), 0, firma, medir), 4001u);
    EXPECT_EQ(a.sincronizar({2, 1, 200}, filas.size(), 0, firma, medir), 4001u);
    // A changed row in the middle: it and those after it.
    filas[4000].tam = 99;
    EXPECT_EQ(a.sincronizar({2, 1, 200}, filas.size(), 0, firma, medir), 1u);
}

TEST(AltosFilas, FilasVisiblesConSeparacion) {
    AltosFilas a;
    // Four 20-high rows with a gap of 6 start at 0, 26, 52 and 78. The total is 78 + 20 = 98, with
    // no gap after the last row.
    a.sincronizar({1, 1, 100}, 4, 6.0f, [](std::size_t i) { return AltosFilas::Firma{i, 0, 0}; },
                  [](std::size_t) { return 20.0f; });
    // Rows at 0, 26, 52, 78; the total has no gap after the last.
    EXPECT_FLOAT_EQ(a.arriba(2), 52.0f);
    EXPECT_FLOAT_EQ(a.total(), 98.0f);
    // visibles returns a half-open range [first, end). A span that starts in the gap (21) begins
    // at the next row, 30..60 reaches row 2 (52..72), and a span below every row gives the empty
    // range (4, 4).
    EXPECT_EQ(a.visibles(0, 10), std::make_pair(std::size_t{0}, std::size_t{1}));
    EXPECT_EQ(a.visibles(21, 30), std::make_pair(std::size_t{1}, std::size_t{2}));  // the gap, then row 1
    EXPECT_EQ(a.visibles(30, 60), std::make_pair(std::size_t{1}, std::size_t{3}));
    EXPECT_EQ(a.visibles(200, 300), std::make_pair(std::size_t{4}, std::size_t{4}));
}

}  // namespace
}  // namespace tolvani
