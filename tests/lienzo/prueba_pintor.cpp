// The diagram painter read back from a recording: colours in both themes,
// run states, marks, level-of-detail thresholds and culling.
#include <cmath>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "diagrama/tema.hpp"
#include "lienzo/pintor.hpp"
#include "lienzo/funcion_grande.hpp"
#include "lienzo/pintor_grabador.hpp"

namespace tolvani {
namespace {

using prueba::hexp;
using prueba::Llamada;
using prueba::Op;
using prueba::PintorGrabador;

// Builds a test box with the given id, shape and group, spanning (100,100)-(200,140) by default so
// its centre is (150,120). Every box gets the same legend, which lets tests find it with
// texto_igual("x ← 1").
Caja caja(std::string id, FormaCaja forma, std::uint8_t grupo, float x0 = 100, float y0 = 100, float x1 = 200,
          float y1 = 140) {
    Caja c;
    c.id = std::move(id);
    c.texto = "x ← 1";
    c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
    c.forma = forma;
    c.grupo = grupo;
    return c;
}

// A stroke built in place in the list: moving a whole temporary variant
// trips GCC 12's -Wmaybe-uninitialized.
template <class T>
void agregar(DiagramaFuncion& d, T t) {
    d.trazos.emplace_back(std::in_place_type<T>, std::move(t));
}

// Sets the visible area to 1000 × 800 from the origin. The culling tests measure against these
// edges: right at 1000, bottom at 800, and left and top at 0.
ContextoPintura contexto(float zoom = 1.0f, Tema tema = Tema::Claro) {
    ContextoPintura c;
    c.area = {0, 0, 1000, 800};
    c.zoom = zoom;
    c.tema = tema;
    return c;
}

// Paints into a fresh recorder and returns it, so each call yields its own list of recorded calls
// with nothing carried over from an earlier paint.
PintorGrabador pintar(const DiagramaFuncion& d, const ContextoPintura& c) {
    PintorGrabador p;
    pintar_diagrama(p, d, c);
    return p;
}

// Makes a diagram holding only the given boxes, with no strokes or handles, so every recorded call
// comes from the boxes and their marks.
DiagramaFuncion con(std::vector<Caja> cajas) {
    DiagramaFuncion d;
    d.cajas = std::move(cajas);
    return d;
}

// The fill of the one box drawn.
ColorP relleno(const PintorGrabador& p) {
    // Takes the first rect fill or polygon recorded. This relies on the box's own fill being
    // recorded before any badge, marker or pill that uses the same ops.
    for (const auto& l : p.llamadas)
        if (l.op == Op::RectRelleno || l.op == Op::Poligono) return l.color;
    // ADD_FAILURE marks the test failed without stopping it. The default colour returned then also
    // fails the caller's comparison.
    ADD_FAILURE() << "sin relleno";
    return {};
}

// Each row pairs a shape and group with its idle fill in the dark and light themes. Where the row
// has them, it also gives the fills when the pointer is over the box. Rows with null hover colours
// only check the idle fill.
TEST(Pintor, RellenosPorGrupoEnReposoYBajoElPunteroEnLosDosTemas) {
    struct Fila {
        FormaCaja forma;
        std::uint8_t grupo;
        const char *oscuro, *claro, *oscuro_sobre, *claro_sobre;
    };
    const Fila filas[] = {
        {FormaCaja::Proceso, 1, "#10282e", "#f0f8fc", "#0d3a4c", "#deeff8"},
        {FormaCaja::Declaracion, 1, "#10282e", "#f0f8fc", "#0d3a4c", "#deeff8"},
        {FormaCaja::Datos, 0, "#132d1c", "#f1f9f4", nullptr, nullptr},
        {FormaCaja::Decision, 2, "#2c2912", "#fcf8f0", nullptr, nullptr},
        {FormaCaja::Decision, 3, "#312213", "#fef5f0", nullptr, nullptr},
        {FormaCaja::Preparacion, 3, "#312213", "#fef5f0", nullptr, nullptr},
        {FormaCaja::Subproceso, 4, "#2f1b22", "#fdf2f7", nullptr, nullptr},
        {FormaCaja::Terminal, 5, "#26302a", "#000000", "#333f38", "#1c221e"},
        {FormaCaja::Anotacion, 6, "#121914", "#ffffff", "#121914", "#ffffff"},
    };
    for (const Fila& f : filas) {
        for (bool oscuro : {true, false}) {
            // Labels any failure with the shape number and theme, since the same expectations run
            // eighteen times.
            SCOPED_TRACE(testing::Message() << "forma " << int(f.forma) << (oscuro ? " oscuro" : " claro"));
            const DiagramaFuncion d = con({caja("b", f.forma, f.grupo)});
            ContextoPintura c = contexto(1.0f, tema_de(oscuro));
            EXPECT_EQ(hexp(relleno(pintar(d, c))), oscuro ? f.oscuro : f.claro);
            if (f.oscuro_sobre == nullptr) continue;
            // Repaints with the pointer over the box's id "b" to get the hover fill.
            c.bajo_puntero = "b";
            EXPECT_EQ(hexp(relleno(pintar(d, c))), oscuro ? f.oscuro_sobre : f.claro_sobre);
        }
    }
}

// A terminal's legend is white in both themes while idle. Once it becomes the paused current
// block, its legend and fill switch to the theme's run colours.
TEST(Pintor, TerminalesConLeyendaBlancaSalvoSiSonElBloqueActual) {
    for (bool oscuro : {true, false}) {
        const DiagramaFuncion d = con({caja("f:start", FormaCaja::Terminal, 5)});
        ContextoPintura c = contexto(1.0f, tema_de(oscuro));
        auto p = pintar(d, c);
        EXPECT_EQ(hexp(p.texto_igual("x ← 1")->color), "#ffffff");
        // A pill: the radius is half the height.
        EXPECT_EQ(p.de(Op::RectRelleno)[0]->radio, 20.0f);
        // Marks the terminal as the current block in the pause state, then repaints the same
        // diagram.
        c.bloque_actual = "f:start";
        c.estado_actual = ESTADO_PAUSA;
        p = pintar(d, c);
        EXPECT_EQ(hexp(p.texto_igual("x ← 1")->color), oscuro ? "#e6ece8" : "#0a0d0b");
        EXPECT_EQ(hexp(relleno(p)), oscuro ? "#10341d" : "#d3f9de");
    }
}

// Outline of the one box drawn: solid (rect or polygon outline) or dashed.
struct Contorno {
    // Outline colour kept as a hex string so it compares directly with the table's literals.
    std::string color;
    float grosor = 0;
    bool discontinuo = false;
};
// Returns the first outline-like call: a rect border, a polygon that carries a border, or a dashed
// path. If none is recorded it returns an empty Contorno, whose empty colour fails any comparison
// with an expected colour.
Contorno contorno(const PintorGrabador& p) {
    for (const auto& l : p.llamadas) {
        if (l.op == Op::RectBorde) return {hexp(l.color), l.grosor, false};
        // A polygon records fill and outline in one call, so only polygons with a border count as
        // an outline.
        if (l.op == Op::Poligono && l.borde) return {hexp(*l.borde), l.grosor, false};
        if (l.op == Op::Discontinua) return {hexp(l.color), l.grosor, true};
    }
    return {};
}

// Each row sets whether box "b" is current, under which state number, and whether it has an error.
// It then checks the fill, the outline colour, width and dash, and the run marker. The rows pair
// state 0 with pause, 1 with waiting and 2 with failure, as their case labels say.
TEST(Pintor, EstadosDeEjecucionErroresYNotas) {
    struct Fila {
        const char* caso;
        FormaCaja forma;
        std::uint8_t grupo;
        bool actual, con_error;
        std::uint8_t estado;
        const char *relleno_o, *relleno_c, *contorno_o, *contorno_c;
        float grosor;
        bool discontinuo;
        const char *marca_o, *marca_c;  // run marker, or null
    };
    const Fila filas[] = {
        {"pausa", FormaCaja::Proceso, 1, true, false, 0, "#10341d", "#d3f9de", "#16a34a", "#16a34a", 2.2f, false,
         "#16a34a", "#16a34a"},
        {"espera", FormaCaja::Datos, 0, true, false, 1, "#3a2a08", "#fef3c7", "#f59e0b", "#a16207", 2.2f, false,
         "#f59e0b", "#a16207"},
        {"fallo con hallazgo", FormaCaja::Decision, 2, true, true, 2, "#3b1313", "#fee2e2", "#ef4444", "#b91c1c",
         2.2f, false, "#ef4444", "#b91c1c"},
        {"nota actual", FormaCaja::Anotacion, 6, true, false, 0, "#10341d", "#d3f9de", "#16a34a", "#16a34a", 2.2f,
         true, "#16a34a", "#16a34a"},
        {"hallazgo", FormaCaja::Proceso, 1, false, true, 0, "#10282e", "#f0f8fc", "#ef4444", "#b91c1c", 1.5f, true,
         nullptr, nullptr},
        {"hallazgo en rombo", FormaCaja::Decision, 3, false, true, 0, "#312213", "#fef5f0", "#ef4444", "#b91c1c",
         1.5f, true, nullptr, nullptr},
        {"nota", FormaCaja::Anotacion, 6, false, false, 0, "#121914", "#ffffff", "#5c6660", "#5c6660", 1.5f, true,
         nullptr, nullptr},
        {"reposo", FormaCaja::Subproceso, 4, false, false, 0, "#2f1b22", "#fdf2f7", "#db2777", "#db2777", 1.5f,
         false, nullptr, nullptr},
    };
    // The error map is keyed only by "b" and passed by pointer. It is attached only for rows with
    // con_error, so the other rows paint with no errors.
    const std::unordered_map<IdBloque, std::string> errores{{"b", "falta la expresión"}};
    for (const Fila& f : filas) {
        for (bool oscuro : {true, false}) {
            SCOPED_TRACE(testing::Message() << f.caso << (oscuro ? " oscuro" : " claro"));
            ContextoPintura c = contexto(1.0f, tema_de(oscuro));
            if (f.actual) {
                c.bloque_actual = "b";
                c.estado_actual = f.estado;
            }
            if (f.con_error) c.errores = &errores;
            const auto p = pintar(con({caja("b", f.forma, f.grupo)}), c);
            EXPECT_EQ(hexp(relleno(p)), oscuro ? f.relleno_o : f.relleno_c);
            const Contorno k = contorno(p);
            EXPECT_EQ(k.color, oscuro ? f.contorno_o : f.contorno_c);
            EXPECT_FLOAT_EQ(k.grosor, f.grosor);
            EXPECT_EQ(k.discontinuo, f.discontinuo);
            // The marker: a triangle left of the box pointing at it.
            const Llamada* marca = nullptr;
            // The marker is picked out as a 3-point polygon whose middle point sits at x = 82,
            // which is 18 left of the box's left edge at 100. The box's own polygons have four or
            // six points and never match. The expected points span y 113 to 127, ±7 around the
            // box's middle at 120.
            for (const auto* l : p.de(Op::Poligono))
                if (l->puntos.size() == 3 && l->puntos[1].x == 82.0f) marca = l;
            if (f.marca_o == nullptr) {
                EXPECT_EQ(marca, nullptr);
            } else {
                // ASSERT ends this row before the null marker would be dereferenced.
                ASSERT_NE(marca, nullptr);
                EXPECT_EQ(hexp(marca->color), oscuro ? f.marca_o : f.marca_c);
                EXPECT_EQ(marca->puntos, (std::vector<Punto>{{70, 113}, {82, 120}, {70, 127}}));
            }
        }
    }
}

// With the state SIN_BLOQUE_ACTUAL, a named current block is ignored. The group-1 box keeps the
// light idle fill #f0f8fc from the first test.
TEST(Pintor, SinBloqueActualCuandoElEstadoEs255) {
    ContextoPintura c = contexto();
    c.bloque_actual = "b";
    c.estado_actual = SIN_BLOQUE_ACTUAL;
    const auto p = pintar(con({caja("b", FormaCaja::Proceso, 1)}), c);
    EXPECT_EQ(hexp(relleno(p)), "#f0f8fc");
}

TEST(Pintor, GrosoresYRadiosSiguenAlZoomDentroDeSusLimites) {
    struct Fila {
        float zoom, contorno, radio, interior;
    };
    // Outline 1.5 × clamp(z, 0.6, 1.4); corner radius 8z truncated to whole pixels.
    for (const Fila& f : {Fila{1.0f, 1.5f, 8, 1.1f}, Fila{2.5f, 2.1f, 20, 1.54f}, Fila{0.3f, 0.9f, 2, 0.66f},
                          Fila{0.45f, 0.9f, 3, 0.66f}}) {
        // Traced through the rows. At 2.5 the clamp gives 1.4, so the outline is 2.1 and the
        // radius 20. At 0.3 the clamp gives 0.6, so the outline is 0.9 and the radius 2.4
        // truncates to 2. At 0.45 the radius 3.6 becomes 3. The inner lines are 1.1 times the same
        // clamp: 1.54 and 0.66.
        SCOPED_TRACE(f.zoom);
        const auto p = pintar(con({caja("b", FormaCaja::Declaracion, 1)}), contexto(f.zoom));
        EXPECT_FLOAT_EQ(p.de(Op::RectBorde)[0]->grosor, f.contorno);
        EXPECT_EQ(p.de(Op::RectBorde)[0]->radio, f.radio);
        EXPECT_EQ(p.de(Op::RectRelleno)[0]->radio, f.radio);
        EXPECT_FLOAT_EQ(p.de(Op::Linea)[0]->grosor, f.interior);
    }
    // radio_entero truncates downward, gives 0 for negative input and NaN, and caps large values
    // at 255, as asserted here.
    EXPECT_EQ(radio_entero(3.99f), 3.0f);
    EXPECT_EQ(radio_entero(-2.0f), 0.0f);
    EXPECT_EQ(radio_entero(1e6f), 255.0f);
    EXPECT_EQ(radio_entero(std::nanf("")), 0.0f);
}

TEST(Pintor, PuntosDeLasFormasYLineasInteriores) {
    // Box (100,100)-(200,142): h = 42, so the parallelogram's d = 14.
    const auto forma = [](FormaCaja f, float y1) {
        // Every shape is painted with group 0, and the lambda returns the points of the first
        // polygon recorded.
        const auto p = pintar(con({caja("b", f, 0, 100, 100, 200, y1)}), contexto());
        return p.de(Op::Poligono)[0]->puntos;
    };
    EXPECT_EQ(forma(FormaCaja::Datos, 142), (std::vector<Punto>{{114, 100}, {200, 100}, {186, 142}, {100, 142}}));
    // The diamond's vertices are the midpoints of the box's edges: top (150,100), right (200,120),
    // bottom (150,140), left (100,120).
    EXPECT_EQ(forma(FormaCaja::Decision, 140), (std::vector<Punto>{{150, 100}, {200, 120}, {150, 140}, {100, 120}}));
    // h = 46: d = 18.
    EXPECT_EQ(forma(FormaCaja::Preparacion, 146),
              (std::vector<Punto>{{118, 100}, {182, 100}, {200, 123}, {182, 146}, {118, 146}, {100, 123}}));

    // Paints a group-1 box at zoom 2 and collects the points of every inner line in recording
    // order.
    const auto lineas = [](FormaCaja f) {
        std::vector<std::vector<Punto>> r;
        const auto p = pintar(con({caja("b", f, 1)}), contexto(2.0f));
        for (const auto* l : p.de(Op::Linea)) r.push_back(l->puntos);
        return r;
    };
    // Zoom 2: the box is (200,200)-(400,280).
    EXPECT_EQ(lineas(FormaCaja::Declaracion),
              (std::vector<std::vector<Punto>>{{{218, 201}, {218, 279}}, {{201, 218}, {399, 218}}}));
    // The Subproceso bars stand 20 px in from each side, at 220 and 380, and run the full height.
    // The Declaracion lines sit 18 px from the left and top and stop 1 px inside the outline.
    EXPECT_EQ(lineas(FormaCaja::Subproceso),
              (std::vector<std::vector<Punto>>{{{220, 200}, {220, 280}}, {{380, 200}, {380, 280}}}));
    // The inner lines take the outline colour at opacity 0.5: #0284c7 → (1, 66, 100, 128).
    const auto p = pintar(con({caja("b", FormaCaja::Declaracion, 1)}), contexto());
    // Each channel, alpha included, is halved and rounded: 0x84 = 132 → 66, 0xc7 = 199 → 99.5 →
    // 100, and 255 → 128.
    EXPECT_EQ(p.de(Op::Linea)[0]->color, (ColorP{1, 66, 100, 128}));
}

TEST(Pintor, ContornoDiscontinuoRecorreLasEsquinasRectas) {
    // At zoom 2 the annotation box covers (200,200)-(400,280). It gets one closed dashed path
    // through its four corners with dash 10 and gap 6, and no solid rect border.
    const auto p = pintar(con({caja("b", FormaCaja::Anotacion, 6)}), contexto(2.0f));
    const auto d = p.de(Op::Discontinua);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_TRUE(d[0]->cerrada);
    EXPECT_EQ(d[0]->puntos, (std::vector<Punto>{{200, 200}, {400, 200}, {400, 280}, {200, 280}}));
    EXPECT_EQ(d[0]->guion, 10.0f);
    EXPECT_EQ(d[0]->hueco, 6.0f);
    EXPECT_TRUE(p.de(Op::RectBorde).empty());
}

// The selection frame is dashed and sits 12 px outside the zoomed box, from 200 − 12 = 188 to 400
// + 12 = 412. Its width 1.2, dash 4 and gap 3 stay the same at zoom 2.
TEST(Pintor, SeleccionDiscontinuaSinEscalar) {
    ContextoPintura c = contexto(2.0f);
    c.seleccionado = "b";
    const auto p = pintar(con({caja("b", FormaCaja::Proceso, 1)}), c);
    const auto d = p.de(Op::Discontinua);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->puntos, (std::vector<Punto>{{188, 188}, {412, 188}, {412, 292}, {188, 292}}));
    EXPECT_EQ(d[0]->grosor, 1.2f);
    EXPECT_EQ(d[0]->guion, 4.0f);
    EXPECT_EQ(d[0]->hueco, 3.0f);
    EXPECT_EQ(hexp(d[0]->color), "#0a0d0b");
}

// Which of the zoom-dependent marks a frame drew.
struct Detalles {
    // Each flag records whether one zoom-dependent text or the breakpoint dot appeared in the
    // frame.
    bool leyenda = false, etiqueta = false, req = false, conteo = false, pausa_si = false, interrogacion = false,
         punto = false, valor = false;
};

// Paints one Datos box that carries every mark at once: required, breakpoint, condition "x > 3",
// count 7, value "42" and a branch label. It then reports which of those marks were drawn. The
// breakpoint dot is recognised by its #b91c1c circle fill.
Detalles detalles_a(float zoom) {
    Caja k = caja("b", FormaCaja::Datos, 0);
    k.requerido = true;
    k.punto = true;
    k.condicion = "x > 3";
    DiagramaFuncion d = con({k});
    agregar(d, trazo::Etiqueta{"b", "Verdadero", 150, 160, 0, 0, true});
    const std::map<std::string, std::uint32_t> conteos{{"b", 7}};
    SuperposicionDepuracion sup;
    sup.valores["b"] = {"42", 1.0f};
    ContextoPintura c = contexto(zoom);
    c.conteos = &conteos;
    c.superposicion = &sup;
    const auto p = pintar(d, c);
    Detalles r;
    r.leyenda = p.texto_igual("x ← 1") != nullptr;
    r.etiqueta = p.texto_igual("Verdadero") != nullptr;
    r.req = p.texto_igual("REQ") != nullptr;
    r.conteo = p.texto_igual("×7") != nullptr;
    r.pausa_si = p.texto_igual("pausa si x > 3") != nullptr;
    r.interrogacion = p.texto_igual("?") != nullptr;
    r.valor = p.texto_igual("42") != nullptr;
    for (const auto* l : p.de(Op::Circulo)) r.punto = r.punto || hexp(l->color) == "#b91c1c";
    return r;
}

// Each threshold is strict and is probed just at and just above it. The legend needs zoom > 0.28.
// The badges, counts, pause pill, "?" and values need > 0.4. Branch labels need > 0.45. The
// breakpoint dot appears at every zoom tried.
TEST(Pintor, UmbralesDeDetalleEstrictos) {
    Detalles d = detalles_a(0.28f);
    EXPECT_FALSE(d.leyenda);
    EXPECT_TRUE(d.punto);  // the breakpoint dot at every zoom
    d = detalles_a(0.2f);
    EXPECT_TRUE(d.punto);
    d = detalles_a(0.2801f);
    EXPECT_TRUE(d.leyenda);
    EXPECT_FALSE(d.req || d.conteo || d.pausa_si || d.interrogacion || d.valor);

    d = detalles_a(0.4f);
    EXPECT_FALSE(d.req || d.conteo || d.pausa_si || d.interrogacion || d.valor);
    d = detalles_a(0.4001f);
    EXPECT_TRUE(d.req && d.conteo && d.pausa_si && d.interrogacion && d.valor);
    EXPECT_FALSE(d.etiqueta);

    EXPECT_FALSE(detalles_a(0.45f).etiqueta);
    EXPECT_TRUE(detalles_a(0.4501f).etiqueta);
    EXPECT_TRUE(detalles_a(2.5f).punto);
}

TEST(Pintor, RecorteDeCajasTrazosYAsas) {
    ContextoPintura c = contexto();
    c.puntero_en_lienzo = true;
    // Beyond the right edge (1000): the box grown by 30 must reach the area grown by 40.
    const auto cajas_dibujadas = [&](float fuera) {
        return pintar(con({caja("b", FormaCaja::Proceso, 1, 1000 + fuera, 100, 1100 + fuera, 140)}), c)
            .de(Op::RectRelleno)
            .size();
    };
    // At 71 the box's left edge is 1071, which becomes 1041 after growing by 30. That is past the
    // grown right edge 1040, so nothing is drawn. At 69 the edge is 1039 and the box is drawn.
    EXPECT_EQ(cajas_dibujadas(71), 0u);
    EXPECT_EQ(cajas_dibujadas(69), 1u);
    // Above the top edge, likewise.
    EXPECT_EQ(pintar(con({caja("b", FormaCaja::Proceso, 1, 100, -111, 200, -71)}), c).de(Op::RectRelleno).size(), 0u);
    EXPECT_EQ(pintar(con({caja("b", FormaCaja::Proceso, 1, 100, -109, 200, -69)}), c).de(Op::RectRelleno).size(), 1u);

    // Counts every call recorded for a diagram holding only this one stroke.
    const auto trazos = [&](Trazo t) {
        DiagramaFuncion d;
        d.trazos.push_back(std::move(t));
        return pintar(d, c).llamadas.size();
    };
    // A connector by its bounding box grown by 4.
    EXPECT_EQ(trazos(trazo::Linea{{{1045, 10}, {1045, 90}}}), 0u);
    EXPECT_EQ(trazos(trazo::Linea{{{1043, 10}, {1043, 90}}}), 1u);
    EXPECT_EQ(trazos(trazo::Linea{}), 0u);
    // Arrow heads by their tip, edges included.
    EXPECT_EQ(trazos(trazo::FlechaAbajo{{500, 840}}), 1u);
    EXPECT_EQ(trazos(trazo::FlechaAbajo{{500, 840.5f}}), 0u);
    EXPECT_EQ(trazos(trazo::FlechaDerecha{{-40, 300}}), 1u);
    EXPECT_EQ(trazos(trazo::FlechaDerecha{{-40.5f, 300}}), 0u);
    // Junction dots are never culled.
    EXPECT_EQ(trazos(trazo::Union{{5000, 5000}}), 1u);

    // Handles by their centre.
    DiagramaFuncion d;
    // Handles need the pointer on the canvas, which this context sets. Of the two centres, 1040
    // lies on the grown edge and 1040.5 lies beyond it, so only one circle is drawn.
    d.huecos.push_back(Hueco{"f", std::nullopt, 0, Rama::Cuerpo, 1040, 400});
    d.huecos.push_back(Hueco{"f", std::nullopt, 1, Rama::Cuerpo, 1040.5f, 400});
    EXPECT_EQ(pintar(d, c).de(Op::Circulo).size(), 1u);

    // Value pills by the box grown by 200.
    SuperposicionDepuracion sup;
    sup.valores["b"] = {"5", 1.0f};
    c.superposicion = &sup;
    // The box grown by 200 starts at 1241 − 200 = 1041, past 1040, so the pill "5" is dropped.
    // Starting at 1239 gives 1039 and the pill is kept.
    EXPECT_EQ(pintar(con({caja("b", FormaCaja::Proceso, 1, 1241, 100, 1300, 140)}), c).texto_igual("5"), nullptr);
    EXPECT_NE(pintar(con({caja("b", FormaCaja::Proceso, 1, 1239, 100, 1300, 140)}), c).texto_igual("5"), nullptr);
}

TEST(Pintor, ElTextoDelBloqueActualSeDibujaAunqueSuCajaQuedeFuera) {
    SuperposicionDepuracion sup;
    sup.actual = {{"b", "5 > 3"}};
    ContextoPintura c = contexto();
    c.superposicion = &sup;
    // The box 71 px below the area: culled (40 + 30); its pill near the edge.
    const auto p = pintar(con({caja("b", FormaCaja::Decision, 2, 100, 871, 200, 911)}), c);
    EXPECT_TRUE(p.de(Op::Poligono).empty());
    const Llamada* t = p.texto_igual("5 > 3");
    ASSERT_NE(t, nullptr);
    // Right of the connector into the box's top middle (its pill 8 from it,
    // the text 9 further in), its bottom 12 above the box's top; size 12.5.
    EXPECT_EQ(t->rect, (RectP{150 + 8 + 9, 871 - 12 - 12.5f, 150 + 8 + 9 + 31.25f, 859}));
    // Far from the area it is not drawn at all.
    EXPECT_EQ(pintar(con({caja("b", FormaCaja::Decision, 2, 100, 2000, 200, 2040)}), c).texto_igual("5 > 3"),
              nullptr);
    // The only rect border recorded is the pill's outline: green and 1.2 wide.
    const auto r = p.de(Op::RectBorde);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(hexp(r[0]->color), "#16a34a");
    EXPECT_FLOAT_EQ(r[0]->grosor, 1.2f);
}

TEST(Pintor, InsigniaPuntoDeParadaYConteo) {
    // Box "b" spans (100,100)-(200,140). Diamond "r" sits lower at (100,300)-(200,340), so each
    // one's count is placed by its own rule.
    Caja k = caja("b", FormaCaja::Datos, 0);
    k.requerido = true;
    k.punto = true;
    const std::map<std::string, std::uint32_t> conteos{{"b", 12}, {"r", 3}};
    ContextoPintura c = contexto();
    c.conteos = &conteos;
    auto p = pintar(con({k, caja("r", FormaCaja::Decision, 2, 100, 300, 200, 340)}), c);

    // "REQ" on a 32 × 15 badge from (R − 36, T − 8): across the top edge.
    const auto rr = p.de(Op::RectRelleno);
    ASSERT_FALSE(rr.empty());
    // With R = 200 and T = 100: 200 − 36 = 164, 100 − 8 = 92, 164 + 32 = 196 and 92 + 15 = 107.
    // The badge is the last rect fill recorded.
    EXPECT_EQ(rr.back()->rect, (RectP{164, 92, 196, 107}));
    EXPECT_EQ(rr.back()->radio, 3.0f);
    const Llamada* req = p.texto_igual("REQ");
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(req->familia, FamiliaLienzo::Negrita);
    EXPECT_EQ(req->tamano, 9.0f);
    EXPECT_EQ(hexp(req->color), "#ffffff");

    // Without a condition: the dot only.
    EXPECT_EQ(p.texto_igual("?"), nullptr);
    bool punto = false;
    for (const auto* l : p.de(Op::Circulo)) {
        if (hexp(l->color) != "#b91c1c") continue;
        punto = true;
        // The dot sits 14 px left of the box (100 − 14 = 86) at the box's vertical middle, with a
        // white 1.5 px ring.
        EXPECT_EQ(l->puntos[0], (Punto{86, 120}));
        EXPECT_EQ(l->radio, 6.0f);
        EXPECT_EQ(hexp(*l->borde), "#ffffff");
        EXPECT_EQ(l->grosor, 1.5f);
    }
    EXPECT_TRUE(punto);

    // Counts: right of a plain box, below a diamond (top-right at cx − 12, B + 4).
    const Llamada* c12 = p.texto_igual("×12");
    ASSERT_NE(c12, nullptr);
    // The count starts 10 px right of the box's right edge (200 + 10) and is centred on y 120.
    EXPECT_EQ(c12->rect.x0, 210.0f);
    EXPECT_EQ((c12->rect.y0 + c12->rect.y1) / 2, 120.0f);
    const Llamada* c3 = p.texto_igual("×3");
    ASSERT_NE(c3, nullptr);
    // Diamond count: its right edge is at cx − 12 = 150 − 12 = 138 and its top at B + 4 = 340 + 4
    // = 344.
    EXPECT_EQ(c3->rect.x1, 138.0f);
    EXPECT_EQ(c3->rect.y0, 344.0f);

    // With a condition: "?" and the pill, its right edge 38 left of the box.
    k.condicion = "i = 3";
    p = pintar(con({k}), c);
    ASSERT_NE(p.texto_igual("?"), nullptr);
    const Llamada* pausa = p.texto_igual("pausa si i = 3");
    ASSERT_NE(pausa, nullptr);
    // The pill text ends at 100 − 38 = 62. Its border rectangle reaches x 67, 5 past the text, and
    // spans 15 px centred on y 120.
    EXPECT_EQ(pausa->rect.x1, 62.0f);
    EXPECT_EQ((pausa->rect.y0 + pausa->rect.y1) / 2, 120.0f);
    EXPECT_EQ(hexp(pausa->color), "#b91c1c");
    bool fondo = false;
    for (const auto* l : p.de(Op::RectBorde))
        fondo = fondo || (l->rect == RectP{-20, 112.5f, 67, 127.5f} && l->grosor == 1.0f);
    EXPECT_TRUE(fondo);
}

// The boxes test four placements. A plain box puts its pill to its right. A counted box moves the
// pill past the count. A diamond puts it above its top. A long value near the area's right edge
// gets shortened.
TEST(Pintor, PildorasDeValorPosicionYRecorte) {
    const std::map<std::string, std::uint32_t> conteos{{"contado", 1}};
    SuperposicionDepuracion sup;
    sup.valores["simple"] = {"7", 1.0f};
    sup.valores["contado"] = {"8", 0.0f};
    sup.valores["rombo"] = {"verdadero", 1.0f};
    // Only 60 px are available (the area ends near the box): shortened.
    sup.valores["largo"] = {"abcdefghijklmnopqrstuvwxyz", 1.0f};
    ContextoPintura c = contexto();
    c.conteos = &conteos;
    c.superposicion = &sup;
    const auto p = pintar(con({caja("simple", FormaCaja::Proceso, 1, 100, 100, 200, 140),
                              caja("contado", FormaCaja::Proceso, 1, 100, 200, 200, 240),
                              caja("rombo", FormaCaja::Decision, 2, 100, 300, 200, 340),
                              caja("largo", FormaCaja::Proceso, 1, 800, 400, 950, 440)}),
                          c);
    // The plain box's text starts at 200 + 12 = 212. For the counted box it starts further right
    // at 240.
    EXPECT_EQ(p.texto_igual("7")->rect.x0, 212.0f);
    EXPECT_EQ(p.texto_igual("8")->rect.x0, 240.0f);
    const Llamada* r = p.texto_igual("verdadero");
    // For the diamond the text starts 0.22 of the box width in from its right edge: 200 − 22 =
    // 178.
    EXPECT_EQ(r->rect.x0, 200 - 0.22f * 100);
    // Its pill (3 px around the text) keeps 3 px clear of the box.
    EXPECT_EQ(r->rect.y1, 294.0f);
    EXPECT_EQ(hexp(r->color), "#ffffff");
    // 26 letters at 5.75 px each, 60 px available: 23, 20, 17, 14, 11 and 8 scalars ("…" is one).
    EXPECT_NE(p.texto_igual("abcdefg…"), nullptr);
    // The pill's opacity follows freshness: 0.25 at 0.
    for (const auto* l : p.de(Op::RectRelleno)) {
        // The counted box's pill is identified by its left edge, 7 px before its text at 240. Its
        // freshness is 0, so its fill takes opacity 0.25.
        if (l->rect.x0 == 240 - 7) {
            EXPECT_EQ(l->color, con_opacidad(hex(0x0a0d0b), 0.25f));
        }
    }
}

// A declared variable without a value shows "—": drawn as a bar a whole
// pixel high in the pill's text colour, not as the font's sub-pixel dash.
TEST(Pintor, LaRayaSinValorEsUnaBarraDePixelesEnteros) {
    // Each "—" splits the value into text pieces and is replaced by a bar. Two dashes give three
    // text pieces and two bars. The bars are recognised by their white fill, the pill's text
    // colour.
    SuperposicionDepuracion sup;
    sup.valores["d"] = {"n=—, m=[4, —]", 1.0f};
    ContextoPintura c = contexto();
    c.superposicion = &sup;
    const auto p = pintar(con({caja("d", FormaCaja::Proceso, 1, 100, 100, 200, 140)}), c);
    for (const auto* l : p.de(Op::Texto)) EXPECT_EQ(l->texto.find("—"), std::string::npos) << l->texto;
    ASSERT_NE(p.texto_igual("n="), nullptr);
    ASSERT_NE(p.texto_igual(", m=[4, "), nullptr);
    ASSERT_NE(p.texto_igual("]"), nullptr);
    int barras = 0;
    for (const auto* l : p.de(Op::RectRelleno)) {
        if (hexp(l->color) != "#ffffff") continue;
        ++barras;
        EXPECT_GE(l->rect.y1 - l->rect.y0, 1.0f);
        // Both edges of each bar sit on whole pixels, and each bar is at least 1 px high.
        EXPECT_EQ(l->rect.y0, std::round(l->rect.y0));
        EXPECT_EQ(l->rect.x0, std::round(l->rect.x0));
        // Between the text around it.
        EXPECT_GT(l->rect.x0, p.texto_igual("n=")->rect.x0);
    }
    EXPECT_EQ(barras, 2);
}

TEST(Pintor, UnValorCortoNoSeRecortaAunqueNoQuepa) {
    SuperposicionDepuracion sup;
    sup.valores["b"] = {"123456", 1.0f};
    // At zoom 2.5 the box's right edge is at 500. With the area ending at 560, at most 60 px
    // remain for the pill.
    ContextoPintura c = contexto(2.5f);
    c.area = {0, 0, 560, 800};  // 60 px left at most
    c.superposicion = &sup;
    const auto p = pintar(con({caja("b", FormaCaja::Proceso, 1, 100, 100, 200, 140)}), c);
    EXPECT_NE(p.texto_igual("123456"), nullptr);
    // Seven characters are shortened: the first three and "…".
    sup.valores["b"] = {"1234567", 1.0f};
    // A seven-character value no longer stays whole, and shortening keeps three characters plus
    // "…".
    EXPECT_NE(pintar(con({caja("b", FormaCaja::Proceso, 1, 100, 100, 200, 140)}), c).texto_igual("123…"), nullptr);
}

TEST(Pintor, EtiquetasDeRamaSimplesTomadasYAtenuadas) {
    DiagramaFuncion d;
    // The first label is checked for placement and the second for its bottom edge. The trailing
    // fields of each Etiqueta differ, and no meaning is drawn from them here.
    agregar(d, trazo::Etiqueta{"si", "Verdadero", 300, 100, 2, 1, true});
    agregar(d, trazo::Etiqueta{"si", "Falso", 500, 100, 0, 2, false});
    ContextoPintura c = contexto();
    auto p = pintar(d, c);
    const Llamada* v = p.texto_igual("Verdadero");
    ASSERT_NE(v, nullptr);
    // Right edge at x, centred on y; size 11, muted.
    EXPECT_EQ(v->rect, (RectP{300 - 49.5f, 94.5f, 300, 105.5f}));
    EXPECT_EQ(hexp(v->color), "#5c6660");
    EXPECT_EQ(p.texto_igual("Falso")->rect.y1, 100.0f);

    // After the if ran (true): the taken label bold on the green tint, the other at 40 %.
    const std::map<std::string, bool> ramas{{"si", true}};
    SuperposicionDepuracion sup;
    sup.ramas = &ramas;
    c.superposicion = &sup;
    p = pintar(d, c);
    v = p.texto_igual("Verdadero");
    EXPECT_EQ(v->familia, FamiliaLienzo::Negrita);
    EXPECT_EQ(hexp(v->color), "#0b5d29");
    const auto fondo = p.de(Op::RectRelleno);
    ASSERT_EQ(fondo.size(), 1u);
    // The background pads the text by 5 px on each side and 2 px above and below: 94.5 − 2 = 92.5
    // and 105.5 + 2 = 107.5. It is the only rect fill in this frame.
    EXPECT_EQ(fondo[0]->rect, (RectP{300 - 49.5f - 5, 92.5f, 305, 107.5f}));
    EXPECT_EQ(hexp(fondo[0]->color), "#d3f9de");
    const Llamada* f = p.texto_igual("Falso");
    EXPECT_EQ(f->familia, FamiliaLienzo::Proporcional);
    EXPECT_EQ(f->color, con_opacidad(hex(0x5c6660), 0.4f));
    // Worked: 0x5c = 92 × 0.4 = 36.8 → 37, 0x66 = 102 → 40.8 → 41, 0x60 = 96 → 38.4 → 38, and 255
    // → 102.
    EXPECT_EQ(f->color, (ColorP{37, 41, 38, 102}));
}

TEST(Pintor, AsasEnSusCuatroEstilos) {
    DiagramaFuncion d;
    // The second handle matches the Ubicacion in activa exactly, so it is the active one. Each
    // handle records one circle and two lines for its plus sign, so lin[2] is the first line of
    // the active handle.
    d.huecos.push_back(Hueco{"f", std::nullopt, 0, Rama::Cuerpo, 100, 100});
    d.huecos.push_back(Hueco{"f", "si", 0, Rama::Verdadero, 200, 100});
    const Ubicacion activa{"f", "si", 0, Rama::Verdadero};
    struct Fila {
        bool arrastrando;
        const char *relleno, *borde, *cruz;  // the inactive handle, then the active one
        const char *relleno_a, *borde_a, *cruz_a;
        float radio_a;
    };
    // With the pointer merely over the canvas, the active handle stays at radius 8.5 but turns
    // dark. While dragging, it grows to 12 and turns green, and the inactive one gets a green ring
    // and cross.
    for (const Fila& f : {Fila{false, "#ffffff", "#d5dad7", "#0a0d0b", "#0a0d0b", "#0a0d0b", "#ffffff", 8.5f},
                          Fila{true, "#ffffff", "#16a34a", "#16a34a", "#16a34a", "#16a34a", "#ffffff", 12.0f}}) {
        ContextoPintura c = contexto();
        // The pointer-on-canvas flag is set whenever not dragging, so that handles are drawn in
        // both rows.
        c.puntero_en_lienzo = !f.arrastrando;
        c.arrastrando = f.arrastrando;
        c.insercion_activa = &activa;
        const auto p = pintar(d, c);
        const auto circ = p.de(Op::Circulo);
        const auto lin = p.de(Op::Linea);
        ASSERT_EQ(circ.size(), 2u);
        ASSERT_EQ(lin.size(), 4u);
        EXPECT_EQ(hexp(circ[0]->color), f.relleno);
        EXPECT_EQ(hexp(*circ[0]->borde), f.borde);
        EXPECT_EQ(hexp(lin[0]->color), f.cruz);
        EXPECT_EQ(circ[0]->radio, 8.5f);
        EXPECT_EQ(circ[0]->grosor, 1.0f);
        EXPECT_EQ(hexp(circ[1]->color), f.relleno_a);
        EXPECT_EQ(hexp(*circ[1]->borde), f.borde_a);
        EXPECT_EQ(hexp(lin[2]->color), f.cruz_a);
        EXPECT_EQ(circ[1]->radio, f.radio_a);
        // The plus sign reaches 0.45 r from the centre, 1.5 px wide.
        EXPECT_EQ(lin[2]->puntos, (std::vector<Punto>{{200 - 0.45f * f.radio_a, 100}, {200 + 0.45f * f.radio_a, 100}}));
        EXPECT_EQ(lin[2]->grosor, 1.5f);
    }
    // Off the canvas with nothing dragged: no handles. Radius follows clamp(z, 0.7, 1.3).
    ContextoPintura c = contexto();
    // The default context has the pointer off the canvas and nothing dragged, so nothing at all is
    // recorded.
    EXPECT_TRUE(pintar(d, c).llamadas.empty());
    c = contexto(0.2f);
    c.puntero_en_lienzo = true;
    // Zoom 0.2 clamps to 0.7 and 2.5 clamps to 1.3, so the radii are 8.5 × 0.7 and 12 × 1.3.
    EXPECT_FLOAT_EQ(pintar(d, c).de(Op::Circulo)[0]->radio, 8.5f * 0.7f);
    c = contexto(2.5f);
    c.arrastrando = true;
    c.insercion_activa = &activa;
    EXPECT_FLOAT_EQ(pintar(d, c).de(Op::Circulo)[1]->radio, 12.0f * 1.3f);
}

TEST(Pintor, ConectoresFlechasYUniones) {
    DiagramaFuncion d;
    agregar(d, trazo::Linea{{{10, 10}, {10, 50}, {60, 50}}});
    agregar(d, trazo::FlechaAbajo{{10, 50}});
    agregar(d, trazo::FlechaDerecha{{60, 50}});
    agregar(d, trazo::Union{{10, 30}});
    // Calls are recorded in stroke order, one per stroke. A point maps to origin + zoom × point:
    // (10,10) becomes (25,25) and (60,50) becomes (125,105).
    ContextoPintura c = contexto(2.0f, Tema::Oscuro);
    c.origen = {5, 5};
    const auto p = pintar(d, c);
    ASSERT_EQ(p.llamadas.size(), 4u);
    EXPECT_EQ(p.llamadas[0].puntos, (std::vector<Punto>{{25, 25}, {25, 105}, {125, 105}}));
    EXPECT_EQ(hexp(p.llamadas[0].color), "#5b6760");
    // The width is clamp(1.4 × 2, 1, 2.2) = 2.2. At zoom 0.5, 0.7 is raised to 1.
    EXPECT_FLOAT_EQ(p.llamadas[0].grosor, 2.2f);
    // The down arrow's base lies 16 px above its tip at (25,105), 10 px to each side. The right
    // arrow's base lies 16 px left of its tip, 10 px above and below.
    EXPECT_EQ(p.llamadas[1].puntos, (std::vector<Punto>{{15, 89}, {35, 89}, {25, 105}}));
    EXPECT_EQ(p.llamadas[2].puntos, (std::vector<Punto>{{109, 95}, {109, 115}, {125, 105}}));
    EXPECT_EQ(hexp(p.llamadas[2].color), "#8f9a94");
    EXPECT_EQ(p.llamadas[3].radio, 7.0f);
    // Line width clamp(1.4 z, 1, 2.2).
    EXPECT_FLOAT_EQ(pintar(d, contexto(0.5f)).llamadas[0].grosor, 1.0f);
    EXPECT_FLOAT_EQ(pintar(d, contexto(1.0f)).llamadas[0].grosor, 1.4f);
}

TEST(Pintor, LeyendaCentradaConTamanoMinimo) {
    Caja k = caja("b", FormaCaja::Proceso, 1);
    k.vacio = true;
    auto p = pintar(con({k}), contexto());
    const Llamada* t = p.texto_igual("x ← 1");
    // At zoom 1 the empty box's legend is size 14, centred horizontally on 150. Its middle sits at
    // 120.5, half a pixel below the box's middle at 120.
    EXPECT_EQ(t->tamano, 14.0f);
    EXPECT_EQ((t->rect.x0 + t->rect.x1) / 2, 150.0f);
    EXPECT_EQ((t->rect.y0 + t->rect.y1) / 2, 120.5f);
    EXPECT_EQ(hexp(t->color), "#5c6660");  // an empty block's placeholder is muted
    p = pintar(con({k}), contexto(0.285f));
    // 14 × 0.285 = 3.99 is raised to the minimum size of 4.
    EXPECT_EQ(p.texto_igual("x ← 1")->tamano, 4.0f);
}

TEST(Pintor, ConIndiceDibujaLoMismoQueSinEl) {
    // The generated function laid out with the windowless widths, seen at
    // three zooms in three places: the index only skips what is out of view.
    const DiagramaFuncion d = diagramar_funcion(prueba::GeneradorFuncion(600).funcion(), medidor_estimado());
    const IndiceDiagrama ix = indexar(d);
    // The index groups the boxes in runs of 32, so it holds the rounded-up count, n / 32.
    EXPECT_EQ(ix.cajas.size(), (d.cajas.size() + 31) / 32);
    const std::map<std::string, std::uint32_t> conteos{{d.cajas[40].id, 3}};
    SuperposicionDepuracion sup;
    for (const Caja& k : d.cajas) sup.valores[k.id] = {"valor", 1.0f};
    for (float z : {0.2f, 1.0f, 2.5f}) {
        for (float y : {0.0f, -0.5f, -1.0f}) {
            ContextoPintura c = contexto(z);
            // y = 0, −0.5 and −1 shift the diagram so that screen y 400 shows its top, its middle
            // and its bottom.
            c.origen = {100, y * d.alto * z + 400};
            c.puntero_en_lienzo = true;
            c.conteos = &conteos;
            c.superposicion = &sup;
            const auto sin = pintar(d, c);
            c.indice = &ix;
            const auto con_indice = pintar(d, c);
            // Junction dots are never culled without the index; with it, only
            // those far out of view are left out.
            const RectP lejos{-240, -240, 1240, 1040};
            const auto cerca = [&](const PintorGrabador& p) {
                std::vector<const Llamada*> r;
                for (const auto& l : p.llamadas) {
                    // Junction dots are recognised as borderless #6b7570 circles.
                    const bool punto_lejano = l.op == Op::Circulo && !l.borde && hexp(l.color) == "#6b7570" &&
                                              (l.puntos[0].x < lejos.x0 || l.puntos[0].x > lejos.x1 ||
                                               l.puntos[0].y < lejos.y0 || l.puntos[0].y > lejos.y1);
                    if (!punto_lejano) r.push_back(&l);
                }
                return r;
            };
            const auto a = cerca(sin), b = cerca(con_indice);
            ASSERT_EQ(a.size(), b.size()) << z << " " << y;
            // Both frames must record the same ops, points and texts in the same order, not just
            // the same number of calls.
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i]->op, b[i]->op);
                EXPECT_EQ(a[i]->puntos, b[i]->puntos);
                EXPECT_EQ(a[i]->texto, b[i]->texto);
            }
            EXPECT_LT(b.size(), d.cajas.size());  // most of the function is out of view
        }
    }
}

// An empty diagram is painted while the selection, current block, current text and value all name
// an id that has no box. None of them may produce a call on their own.
TEST(Pintor, IdsQueNoExistenNoDibujanNada) {
    DiagramaFuncion vacio;
    ContextoPintura c = contexto();
    c.seleccionado = "nadie";
    c.bloque_actual = "nadie";
    c.estado_actual = 0;
    SuperposicionDepuracion sup;
    sup.actual = {{"nadie", "1"}};
    sup.valores["nadie"] = {"2", 1};
    c.superposicion = &sup;
    c.puntero_en_lienzo = true;
    EXPECT_TRUE(pintar(vacio, c).llamadas.empty());
}

}  // namespace
}  // namespace tolvani
