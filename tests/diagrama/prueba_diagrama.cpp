/*
 * Lays out functions with diagramar_funcion and compares the boxes, traces, holes and overall size
 * against fixed coordinates. The cases cover an empty Main, a single assignment with and without a
 * breakpoint, each loop kind, Si and nesting. Other tests check shape, group and size per kind,
 * empty-caption markers, clipping, header and footer text, that the caller's measurer is used, and
 * the extents diagramar_lista reports for a list. Coordinates follow from the estimated measurer,
 * 7.7 per scalar, so changing it moves every expected number.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "ayuda.hpp"
#include "diagrama/colores.hpp"
#include "diagrama/diagrama.hpp"
#include "modelo/tipos_bloque.hpp"

using namespace tolvani;
using namespace tolvani::prueba;
using V = std::vector<std::string>;

namespace {

// All tests but the one with a fixed measurer go through the estimated measurer.
DiagramaFuncion diagramar(const Funcion& f) { return diagramar_funcion(f, medidor_estimado()); }

Bloque asignar(std::string id) { return blq(std::move(id), bloque::Asignar{"x", "1"}); }  // 5 scalars

}  // namespace

TEST(MedidorEstimado, SieteComaSieteEnFloatPorEscalar) {
    // Width counts Unicode scalars, not bytes: "ñandú←" is six scalars and is measured as six.
    EXPECT_EQ(ancho_texto_estimado(""), 0.0f);
    EXPECT_EQ(ancho_texto_estimado("abc"), 3.0f * 7.7f);
    EXPECT_EQ(ancho_texto_estimado("ñandú←"), 6.0f * 7.7f);
    // float(14) * 7.7f, not float(14 * 7.7): the two differ in the last bit.
    EXPECT_EQ(ancho_texto_estimado("abcdefghijklmn"), 14.0f * 7.7f);
    EXPECT_NE(ancho_texto_estimado("abcdefghijklmn"), static_cast<float>(14 * 7.7));
}

// The start box is 120 wide and 42 tall at y 60. A gap of 44 follows with its hole at the midpoint
// 124, then the end box. The width is 60 + 120 + 60 = 240 and the height is the end box's bottom
// 188 plus 60 = 248.
TEST(Diagrama, MainVacio) {
    DiagramaFuncion d = diagramar(funcion_main({}));
    EXPECT_EQ(cajas(d), (V{"f0:start 60,60 180,102", "f0:end 60,146 180,188"}));
    EXPECT_EQ(trazos(d), (V{"L 120,102 120,146", "FA 120,146"}));
    EXPECT_EQ(huecos(d), (V{"f0/-/0/Cuerpo 120,124"}));
    EXPECT_EQ(d.ancho, 240.0f);
    EXPECT_EQ(d.alto, 248.0f);
    const Caja& inicio = d.cajas.front();
    EXPECT_EQ(inicio.texto, "Main");
    EXPECT_EQ(inicio.grupo, 5);
    EXPECT_EQ(inicio.forma, FormaCaja::Terminal);
    EXPECT_FALSE(inicio.vacio || inicio.punto || inicio.requerido);
    EXPECT_EQ(d.cajas.back().texto, "Fin");
    EXPECT_EQ(d.cajas.back().grupo, 5);
    EXPECT_EQ(d.cajas.back().forma, FormaCaja::Terminal);
    EXPECT_EQ(d.huecos[0].ubicacion(), (Ubicacion{"f0", std::nullopt, 0, Rama::Cuerpo}));
}

// Without a breakpoint the 130-wide box centres the axis at 60 + 65 = 125. A breakpoint moves the
// axis 22 right and widens the diagram by 22, while box sizes and y positions stay the same. The
// condition reaches the box only when the breakpoint is set.
TEST(Diagrama, UnaAsignacionYSuPuntoDeInterrupcion) {
    struct Caso {
        bool punto;
        float eje, ancho;
    };
    for (const Caso c : {Caso{false, 125, 284}, Caso{true, 147, 306}}) {
        Bloque b = asignar("a1");
        b.breakpoint = c.punto;
        b.breakpointCondition = "x > 3";
        DiagramaFuncion d = diagramar(funcion_main({b}));
        const std::string e = numero_svg(c.eje);
        const std::string izq = numero_svg(c.eje - 65), der = numero_svg(c.eje + 65);
        EXPECT_EQ(cajas(d), (V{"f0:start " + numero_svg(c.eje - 60) + ",60 " + numero_svg(c.eje + 60) + ",102",
                               "a1 " + izq + ",146 " + der + ",188",
                               "f0:end " + numero_svg(c.eje - 60) + ",232 " + numero_svg(c.eje + 60) + ",274"}));
        EXPECT_EQ(huecos(d), (V{"f0/-/0/Cuerpo " + e + ",124", "f0/-/1/Cuerpo " + e + ",210"}));
        EXPECT_EQ(d.ancho, c.ancho);
        EXPECT_EQ(d.alto, 334.0f);
        const Caja& caja = d.cajas[1];
        EXPECT_EQ(caja.texto, "x ← 1");
        EXPECT_EQ(caja.punto, c.punto);
        EXPECT_EQ(caja.condicion, c.punto ? "x > 3" : "");
        EXPECT_EQ(caja.forma, FormaCaja::Proceso);
        EXPECT_EQ(caja.grupo, 1);
    }
}

TEST(Diagrama, MientrasVuelveALaIzquierdaYSaleALaDerecha) {
    Bloque w = blq("w", bloque::Mientras{"c", {asignar("a")}});
    DiagramaFuncion d = diagramar(funcion_main({w}));
    // The body's traces come first, then the way back entering the decision at y 160, then the
    // exit on the right down to the join at y 394, then the labels. The arrow into the decision
    // box comes after all of these.
    EXPECT_EQ(trazos(d), (V{
        "L 161,102 161,146",
        "L 161,146 161,174",
        "L 161,232 161,276", "FA 161,276", "L 161,318 161,362",       // the body
        "L 161,362 161,378 64,378 64,160 161,160",                    // way back at x - H
        "FD 161,160",
        "L 226,203 286,203 286,394 161,394 161,396",                  // exit at x + I
        "U 161,394",
        "E w Verdadero(v) 171,235 0/0",
        "E w Falso(f) 234,196 0/2",
        "FA 161,174",
        "L 161,396 161,440",
        "FA 161,440",
    }));
    // The body box "a" is listed before its parent "w", so children are placed before the block
    // that holds them.
    EXPECT_EQ(cajas(d), (V{"f0:start 101,60 221,102", "a 96,276 226,318", "w 96,174 226,232",
                           "f0:end 101,440 221,482"}));
    // The loop body's holes sit between the main list's first and second holes, in top-to-bottom
    // order.
    EXPECT_EQ(huecos(d), (V{"f0/-/0/Cuerpo 161,124", "f0/w/0/Cuerpo 161,254", "f0/w/1/Cuerpo 161,340",
                            "f0/-/1/Cuerpo 161,418"}));
    EXPECT_EQ(d.ancho, 350.0f);
    EXPECT_EQ(d.alto, 542.0f);
    // The decision box is 130 wide and 58 tall, from y 174 to 232.
    EXPECT_EQ(d.cajas[2].forma, FormaCaja::Decision);
    EXPECT_EQ(d.cajas[2].grupo, 3);
}

TEST(Diagrama, ParaConCuerpoVacio) {
    Bloque p = blq("p", bloque::Para{"i", "1", "n", "1", {}});  // "i ← 1 → n": L = 69.3, box 150 x 46
    DiagramaFuncion d = diagramar(funcion_main({p}));
    // H = 107, I = 127, t = 152; axis 111 + 60.
    EXPECT_EQ(trazos(d), (V{
        "L 171,102 171,146",
        "L 171,146 171,174",
        "L 171,220 171,264",
        "L 171,264 171,280 64,280 64,160 171,160",
        "FD 171,160",
        "L 246,197 298,197 298,296 171,296 171,298",
        "U 171,296",
        "E p Verdadero(v) 181,223 0/0",
        "E p Falso(f) 254,190 0/2",
        "FA 171,174",
        "L 171,298 171,342",
        "FA 171,342",
    }));
    EXPECT_EQ(cajas(d), (V{"f0:start 111,60 231,102", "p 96,174 246,220", "f0:end 111,342 231,384"}));
    EXPECT_EQ(huecos(d), (V{"f0/-/0/Cuerpo 171,124", "f0/p/0/Cuerpo 171,242", "f0/-/1/Cuerpo 171,320"}));
    // The width is the axis 171, plus a right extent of 131, plus the 60 margin.
    EXPECT_EQ(d.ancho, 171.0f + 131.0f + 60.0f);
    EXPECT_EQ(d.cajas[1].texto, "i ← 1 → n");
    EXPECT_EQ(d.cajas[1].forma, FormaCaja::Preparacion);
}

// The body sits at y 218, above the decision box at 304. The way back leaves the decision's left
// vertex (146,333) for x 64 and re-enters above the body at y 160. The true label is anchored 2/2
// on the left, the false label below.
TEST(Diagrama, HacerMientrasConLaCondicionDespuesDelCuerpo) {
    Bloque h = blq("h", bloque::HacerMientras{"c", {asignar("a")}});
    DiagramaFuncion d = diagramar(funcion_main({h}));
    EXPECT_EQ(trazos(d), (V{
        "L 211,102 211,146",
        "L 211,146 211,174",
        "L 211,174 211,218", "FA 211,218", "L 211,260 211,304",
        "L 146,333 64,333 64,160 211,160",
        "FD 211,160",
        "L 211,362 211,380",
        "E h Verdadero(v) 138,326 2/2",
        "E h Falso(f) 221,365 0/0",
        "FA 211,304",
        "L 211,380 211,424",
        "FA 211,424",
    }));
    EXPECT_EQ(cajas(d), (V{"f0:start 151,60 271,102", "a 146,218 276,260", "h 146,304 276,362",
                           "f0:end 151,424 271,466"}));
    EXPECT_EQ(huecos(d), (V{"f0/-/0/Cuerpo 211,124", "f0/h/0/Cuerpo 211,196", "f0/h/1/Cuerpo 211,282",
                            "f0/-/1/Cuerpo 211,402"}));
    EXPECT_EQ(d.ancho, 374.0f);
    EXPECT_EQ(d.alto, 526.0f);
}

TEST(Diagrama, SiConLaRamaFalsaALaIzquierda) {
    Bloque s = blq("s", bloque::Si{"c", {asignar("a")}, {}});
    DiagramaFuncion d = diagramar(funcion_main({s}));
    // K = J = 89 for a box 130 wide.
    EXPECT_EQ(trazos(d), (V{
        "L 169,102 169,146",
        "L 104,175 80,175",
        "L 234,175 258,175",
        "E s Falso(f) 98,167 2/2",
        "E s Verdadero(v) 240,167 0/2",
        "L 80,175 80,219",                                            // the empty no list
        "L 258,175 258,219", "FA 258,219", "L 258,261 258,305",       // the yes list
        "L 80,219 80,321 258,321 258,305",
        "U 169,321",
        "FA 169,146",
        "L 169,321 169,365",
        "FA 169,365",
    }));
    EXPECT_EQ(cajas(d), (V{"f0:start 109,60 229,102", "a 193,219 323,261", "s 104,146 234,204",
                           "f0:end 109,365 229,407"}));
    EXPECT_EQ(huecos(d), (V{"f0/-/0/Cuerpo 169,124", "f0/s/0/Falso 80,197", "f0/s/0/Verdadero 258,197",
                            "f0/s/1/Verdadero 258,283", "f0/-/1/Cuerpo 169,343"}));
    EXPECT_EQ(d.ancho, 417.0f);
    EXPECT_EQ(d.alto, 467.0f);
}

// The expected ids show the Si's false list (a2) placed before its true list (a1), both before s.
// Holes of a nested list fall between the holes of the list around it, and main's last hole comes
// after all of w's.
TEST(Diagrama, AnidadosEnOrdenDeColocacion) {
    Bloque s = blq("s", bloque::Si{"c", {asignar("a1")}, {asignar("a2")}});
    Bloque w = blq("w", bloque::Mientras{"c", {s, asignar("a3")}});
    DiagramaFuncion d = diagramar(funcion_main({blq("d", bloque::Declarar{"x", TipoDato::Integer, false, ""}), w}));
    std::vector<std::string> ids;
    for (const auto& c : d.cajas) ids.push_back(c.id);
    EXPECT_EQ(ids, (V{"f0:start", "d", "a2", "a1", "s", "a3", "w", "f0:end"}));
    std::vector<std::string> padres;
    for (const auto& h : d.huecos) padres.push_back(h.padre.value_or("-") + "/" + nombre_rama(h.rama));
    EXPECT_EQ(padres, (V{"-/Cuerpo", "-/Cuerpo", "w/Cuerpo", "s/Falso", "s/Falso", "s/Verdadero",
                         "s/Verdadero", "w/Cuerpo", "w/Cuerpo", "-/Cuerpo"}));
}

// Every child list a kind has is laid out: a kind with children that fell to
// a plain box would drop them from the diagram without a word.
TEST(Diagrama, CadaListaHijaDeCadaTipoSeDibuja) {
    // lista_hija returns null for a branch the kind lacks. Each existing branch gets one
    // assignment with id "h" plus the branch number, which must then appear among the boxes.
    for (const FilaTipo& fila : TIPOS_BLOQUE) {
        Bloque b = nuevo_bloque(fila.tipo);
        b.id = "b";
        std::vector<std::string> hijos;
        for (Rama r : {Rama::Cuerpo, Rama::Verdadero, Rama::Falso}) {
            std::vector<Bloque>* lista = lista_hija(b, r);
            if (lista == nullptr) continue;
            hijos.push_back("h" + std::to_string(static_cast<int>(r)));
            lista->push_back(asignar(hijos.back()));
        }
        DiagramaFuncion d = diagramar(funcion_main({b}));
        for (const std::string& h : hijos) {
            const bool esta = std::any_of(d.cajas.begin(), d.cajas.end(), [&](const Caja& c) { return c.id == h; });
            EXPECT_TRUE(esta) << fila.nombre << ": " << h;
        }
    }
}

TEST(Diagrama, FormaGrupoYMarcasPorTipo) {
    struct Caso {
        TipoBloque tipo;
        FormaCaja forma;
        std::uint8_t grupo;
        bool requerido;
        float ancho, alto;
    };
    // Narrow captions get the floor sizes: 130 by 42 in general, 140 for Datos, 58 tall for a
    // decision, and 150 by 46 for Para. The wide rows all have 30 scalars, so L = 231: a comment
    // is L + 36, output is L + 52, Si is 1.25·L + 56, and Para is L + 56.
    const Caso casos[] = {
        {bloque::Declarar{"x", TipoDato::Integer, false, ""}, FormaCaja::Declaracion, 1, false, 130, 42},
        {bloque::Asignar{"x", "1"}, FormaCaja::Proceso, 1, false, 130, 42},
        {bloque::Entrada{"x", "", true}, FormaCaja::Datos, 0, true, 140, 42},
        {bloque::Entrada{"x", "", false}, FormaCaja::Datos, 0, false, 140, 42},
        {bloque::Salida{"x", true}, FormaCaja::Datos, 0, false, 140, 42},
        {bloque::Si{"c", {}, {}}, FormaCaja::Decision, 2, false, 130, 58},
        {bloque::Mientras{"c", {}}, FormaCaja::Decision, 3, false, 130, 58},
        {bloque::HacerMientras{"c", {}}, FormaCaja::Decision, 3, false, 130, 58},
        {bloque::Para{"i", "1", "2", "", {}}, FormaCaja::Preparacion, 3, false, 150, 46},
        {bloque::Llamar{"f", ""}, FormaCaja::Subproceso, 4, false, 130, 42},
        {bloque::Comentario{"n"}, FormaCaja::Anotacion, 6, false, 130, 42},
        // Wide captions: 30 scalars, L = 231.
        {bloque::Comentario{std::string(30, 'n')}, FormaCaja::Anotacion, 6, false, 30.0f * 7.7f + 36, 42},
        {bloque::Salida{std::string(21, 'n'), true}, FormaCaja::Datos, 0, false, 30.0f * 7.7f + 52, 42},
        {bloque::Si{std::string(30, 'n'), {}, {}}, FormaCaja::Decision, 2, false, 1.25f * (30.0f * 7.7f) + 56, 58},
        {bloque::Para{"iiiiiiiiiiiiiiiiiiiiii", "1", "2", "", {}}, FormaCaja::Preparacion, 3, false,
         30.0f * 7.7f + 56, 46},
    };
    for (const auto& c : casos) {
        DiagramaFuncion d = diagramar(funcion_main({blq("b", c.tipo)}));
        const Caja* caja = nullptr;
        for (const auto& k : d.cajas)
            if (k.id == "b") caja = &k;
        // ASSERT stops this test if the block's box is missing, so the dereferences below never
        // see null.
        ASSERT_NE(caja, nullptr);
        EXPECT_EQ(caja->forma, c.forma) << caja->texto;
        EXPECT_EQ(caja->grupo, c.grupo) << caja->texto;
        EXPECT_EQ(caja->requerido, c.requerido) << caja->texto;
        EXPECT_EQ(caja->x1 - caja->x0, c.ancho) << caja->texto;
        EXPECT_EQ(caja->y1 - caja->y0, c.alto) << caja->texto;
    }
}

TEST(Diagrama, MarcadoresDeLeyendaVacia) {
    struct Caso {
        TipoBloque tipo;
        std::string texto;
        float ancho;
    };
    // The marker replaces the empty caption and is measured as text: 13 scalars for the comment
    // marker and 20 for "(vacío — doble clic)". A non-empty caption leaves vacio false.
    const Caso casos[] = {
        {bloque::Comentario{""}, "// comentario", 13.0f * 7.7f + 36},
        {bloque::Llamar{"", "a"}, "(vacío — doble clic)", 20.0f * 7.7f + 36},
        {bloque::Si{"", {}, {}}, "(vacío — doble clic)", 1.25f * (20.0f * 7.7f) + 56},
    };
    for (const auto& c : casos) {
        DiagramaFuncion d = diagramar(funcion_main({blq("b", c.tipo)}));
        const Caja& caja = d.cajas[1];
        EXPECT_EQ(caja.texto, c.texto);
        EXPECT_TRUE(caja.vacio);
        EXPECT_EQ(caja.x1 - caja.x0, c.ancho) << c.texto;
    }
    DiagramaFuncion d = diagramar(funcion_main({asignar("b")}));
    EXPECT_FALSE(d.cajas[1].vacio);
}

// Sixty scalars are cut to 45 plus "…" before measuring, so the width is 46·7.7 + 36, not 60·7.7 +
// 36.
TEST(Diagrama, LeyendaLargaSeRecortaAntesDeMedir) {
    Bloque b = blq("b", bloque::Comentario{std::string(60, 'z')});
    DiagramaFuncion d = diagramar(funcion_main({b}));
    EXPECT_EQ(d.cajas[1].texto, std::string(45, 'z') + "…");
    EXPECT_EQ(d.cajas[1].x1 - d.cajas[1].x0, 46.0f * 7.7f + 36);
}

TEST(Diagrama, EncabezadoYFinDeLaFuncion) {
    struct Caso {
        std::string nombre;
        std::vector<Param> params;
        TipoRetorno retorno;
        std::string variable;
        std::string cabeza, pie;
    };
    // Only "Main" without parameters shows a bare name; "main" and any name with parameters get
    // parentheses, and array parameters get "[]". A return type with no variable ends in "Retornar
    // ?". The header is cut to 46 scalars, while the footer keeps all 50 "r".
    const Caso casos[] = {
        {"Main", {}, TipoRetorno::None, "", "Main", "Fin"},
        {"Main", {{"a", TipoDato::Integer, false}}, TipoRetorno::None, "", "Main(a)", "Fin"},
        {"main", {}, TipoRetorno::None, "", "main()", "Fin"},
        {"suma", {{"a", TipoDato::Integer, false}, {"v", TipoDato::Real, true}}, TipoRetorno::Integer, "",
         "suma(a, v[])", "Retornar ?"},
        {"f", {}, TipoRetorno::Boolean, "ok", "f()", "Retornar ok"},
        {std::string(50, 'f'), {}, TipoRetorno::String, std::string(50, 'r'), std::string(45, 'f') + "…",
         "Retornar " + std::string(50, 'r')},
    };
    for (const auto& c : casos) {
        Funcion f;
        f.id = "fx";
        f.name = c.nombre;
        f.params = c.params;
        f.returnType = c.retorno;
        f.returnVar = c.variable;
        DiagramaFuncion d = diagramar(f);
        const Caja& ini = d.cajas.front();
        const Caja& fin = d.cajas.back();
        EXPECT_EQ(ini.id, "fx:start");
        EXPECT_EQ(fin.id, "fx:end");
        EXPECT_EQ(ini.texto, c.cabeza);
        EXPECT_EQ(fin.texto, c.pie);
        // Terminal boxes are L + 40 wide with a floor of 120. The axis sits the larger half plus
        // 60 from the left; "Main" gives 4·7.7 + 40 = 70.8, so 120.
        const float wS = std::max(ancho_texto_estimado(c.cabeza) + 40.0f, 120.0f);
        const float wE = std::max(ancho_texto_estimado(c.pie) + 40.0f, 120.0f);
        const float x = std::max(wS / 2.0f, wE / 2.0f) + 60.0f;
        EXPECT_EQ(ini.x0, x - wS / 2.0f) << c.cabeza;
        EXPECT_EQ(ini.x1, x + wS / 2.0f) << c.cabeza;
        EXPECT_EQ(fin.x0, x - wE / 2.0f) << c.pie;
        EXPECT_EQ(d.ancho, x + std::max(wS / 2.0f, wE / 2.0f) + 60.0f);
    }
    EXPECT_EQ(id_inicio("abc"), "abc:start");
    EXPECT_EQ(id_fin("abc"), "abc:end");
}

TEST(Diagrama, UsaElMedidorDelLlamador) {
    // Every text measures 200, so the terminals are 200 + 40 and the assignment is 200 + 36,
    // centred on axis 180.
    MedidorTexto fijo([](std::string_view) { return 200.0f; });
    DiagramaFuncion d = diagramar_funcion(funcion_main({asignar("a")}), fijo);
    // Header and end boxes 240 wide, the block 236.
    EXPECT_EQ(cajas(d), (V{"f0:start 60,60 300,102", "a 62,146 298,188", "f0:end 60,232 300,274"}));
}

TEST(DiagramarLista, ExtensionesDeUnaListaVaciaYDeUnaLlena) {
    std::vector<Bloque> vacia;
    // An empty list extends 20 to each side of its axis and is one 44-tall gap. It keeps the
    // parent and branch it was given.
    ListaDiagrama l = diagramar_lista(vacia, std::string("p"), Rama::Falso, medidor_estimado());
    EXPECT_EQ(l.izquierda, 20.0f);
    EXPECT_EQ(l.derecha, 20.0f);
    EXPECT_EQ(l.alto, 44.0f);
    EXPECT_EQ(l.padre, std::optional<IdBloque>("p"));
    EXPECT_EQ(l.rama, Rama::Falso);

    std::vector<Bloque> dos = {asignar("a"), blq("s", bloque::Si{"c", {asignar("b")}, {}})};
    // The Si node is 175 tall with 89 to each side and 130 of branches. The list is three gaps of
    // 44, plus the assignment's 42, plus that 175. Nodes point into the caller's vector (&dos[0]),
    // so the vector must outlive the result.
    l = diagramar_lista(dos, std::nullopt, Rama::Cuerpo, medidor_estimado());
    ASSERT_EQ(l.nodos.size(), 2u);
    const auto& si = std::get<estructura::Bifurcacion>(l.nodos[1].estructura);
    EXPECT_EQ(si.dx_no, 89.0f);
    EXPECT_EQ(si.dx_si, 89.0f);
    EXPECT_EQ(si.alto_ramas, 130.0f);
    EXPECT_EQ(l.nodos[1].alto, 175.0f);
    EXPECT_EQ(l.nodos[0].bloque, &dos[0]);
    EXPECT_EQ(l.izquierda, 109.0f);
    EXPECT_EQ(l.derecha, 188.0f);
    EXPECT_EQ(l.alto, 3.0f * 44.0f + 42.0f + 175.0f);
}
