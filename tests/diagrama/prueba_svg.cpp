/*
 * Turns laid-out functions into SVG text with diagrama_a_svg and checks it byte for byte or by the
 * lines it must contain. Every document is also run through expat to prove it is well-formed XML.
 * Further tests cover the three number formats, escaping, the dropping of control characters, that
 * the editor's global dark theme leaves the image unchanged, the bounded variant with a byte cap
 * and a Cota, and the least number of bytes each block kind adds.
 */
#include <gtest/gtest.h>
#include <expat.h>

#include <string>
#include <vector>

#include "ayuda.hpp"
#include "diagrama/svg.hpp"
#include "diagrama/tema.hpp"

using namespace tolvani;
using namespace tolvani::prueba;

namespace {

// Parses with a real XML parser; returns the parser's message, empty when well-formed.
std::string error_xml(const std::string& doc) {
    // The final argument 1 marks the whole document as the last chunk, so an unclosed element is
    // reported too.
    XML_Parser p = XML_ParserCreate("UTF-8");
    std::string error;
    if (XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1) == XML_STATUS_ERROR)
        error = XML_ErrorString(XML_GetErrorCode(p));
    XML_ParserFree(p);
    return error;
}

// Splits on '\n' without keeping an empty piece after a trailing newline: "a\nb\n" gives {"a",
// "b"}, while "a\n\nb" keeps the empty middle line.
std::vector<std::string> lineas(const std::string& s) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t f = s.find('\n', i);
        if (f == std::string::npos) f = s.size();
        r.push_back(s.substr(i, f - i));
        i = f + 1;
    }
    return r;
}

std::string svg_de(std::vector<Bloque> cuerpo, std::string_view titulo = "Main") {
    return diagrama_a_svg(diagramar_funcion(funcion_main(std::move(cuerpo)), medidor_estimado()), titulo);
}

bool contiene(const std::string& s, std::string_view parte) { return s.find(parte) != std::string::npos; }

// The destructor sets the editor theme back to light even when an assertion fails, so later tests
// do not start dark.
struct VuelveAlTemaClaro {
    ~VuelveAlTemaClaro() { fijar_tema_oscuro(false); }
};

}  // namespace

TEST(Svg, MainVacioCompleto) {
    // Line points carry one decimal ("120.0"), while arrow, box and text coordinates are whole
    // numbers. The start and end boxes are drawn after all traces.
    const std::string esperado =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"248\" viewBox=\"0 0 240 248\" "
        "font-family=\"Arial, 'Liberation Sans', sans-serif\">\n"
        "<title>Main</title>\n"
        "<rect width=\"100%\" height=\"100%\" fill=\"#fafbfa\"/>\n"
        "<polyline points=\"120.0,102.0 120.0,146.0\" fill=\"none\" stroke=\"#8d9792\" stroke-width=\"1.4\" "
        "stroke-linejoin=\"round\"/>\n"
        "<path d=\"M115 138 L125 138 L120 146 Z\" fill=\"#6b7570\"/>\n"
        "<rect x=\"60\" y=\"60\" width=\"120\" height=\"42\" rx=\"21\" fill=\"#000000\" stroke=\"#000000\" "
        "stroke-width=\"1.5\"/>\n"
        "<text x=\"120\" y=\"82\" font-size=\"14\" fill=\"#ffffff\" text-anchor=\"middle\" "
        "dominant-baseline=\"middle\">Main</text>\n"
        "<rect x=\"60\" y=\"146\" width=\"120\" height=\"42\" rx=\"21\" fill=\"#000000\" stroke=\"#000000\" "
        "stroke-width=\"1.5\"/>\n"
        "<text x=\"120\" y=\"168\" font-size=\"14\" fill=\"#ffffff\" text-anchor=\"middle\" "
        "dominant-baseline=\"middle\">Fin</text>\n"
        "</svg>\n";
    const std::string svg = svg_de({});
    EXPECT_EQ(svg, esperado);
    EXPECT_EQ(error_xml(svg), "");
}

TEST(Svg, FormasConSusNumeros) {
    struct Caso {
        const char* nombre;
        Bloque bloque;
        std::vector<std::string> lineas;  // outline, caption, and badge when required
    };
    // The input box is a slanted outline 140 wide with 14 of slant ("M74 146 H200 L186 188 H60").
    // The required flag adds a badge line. The empty call is 20·7.7 + 36 = 190 wide, and its
    // marker caption is grey like a comment's.
    const Caso casos[] = {
        {"entrada requerida", blq("b", bloque::Entrada{"x", "", true}),
         {R"(<path d="M74 146 H200 L186 188 H60 Z" fill="#f1f9f4" stroke="#16a34a" stroke-width="1.5"/>)",
          R"(<text x="130" y="168" font-size="14" fill="#0a0d0b" text-anchor="middle" dominant-baseline="middle">Leer x</text>)",
          R"(<rect x="164" y="138" width="32" height="15" rx="3" fill="#0a0d0b"/><text x="180" y="146" font-size="9" font-weight="bold" fill="#fff" text-anchor="middle" dominant-baseline="middle">REQ</text>)"}},
        {"entrada opcional", blq("b", bloque::Entrada{"x", "", false}),
         {R"(<path d="M74 146 H200 L186 188 H60 Z" fill="#f1f9f4" stroke="#16a34a" stroke-width="1.5"/>)",
          R"(<text x="130" y="168" font-size="14" fill="#0a0d0b" text-anchor="middle" dominant-baseline="middle">Leer x</text>)"}},
        {"si", blq("b", bloque::Si{"c", {}, {}}),
         {R"(<path d="M169 146 L234 175 L169 204 L104 175 Z" fill="#fcf8f0" stroke="#ca8a04" stroke-width="1.5"/>)",
          R"(<text x="169" y="176" font-size="14" fill="#0a0d0b" text-anchor="middle" dominant-baseline="middle">c</text>)"}},
        {"para", blq("b", bloque::Para{"i", "1", "n", "", {}}),
         {R"(<path d="M114 174 H228 L246 197 L228 220 H114 L96 197 Z" fill="#fef5f0" stroke="#ea580c" stroke-width="1.5"/>)",
          R"(<text x="171" y="198" font-size="14" fill="#0a0d0b" text-anchor="middle" dominant-baseline="middle">i ← 1 → n</text>)"}},
        {"comentario", blq("b", bloque::Comentario{"nota"}),
         {R"(<rect x="60" y="146" width="130" height="42" rx="8" fill="#ffffff" stroke="#5c6660" stroke-width="1.5" stroke-dasharray="4 3"/>)",
          R"(<text x="125" y="168" font-size="14" fill="#5c6660" text-anchor="middle" dominant-baseline="middle">nota</text>)"}},
        {"llamada vacia", blq("b", bloque::Llamar{"", ""}),
         {R"(<rect x="60" y="146" width="190" height="42" rx="8" fill="#fdf2f7" stroke="#db2777" stroke-width="1.5"/>)",
          R"(<text x="155" y="168" font-size="14" fill="#5c6660" text-anchor="middle" dominant-baseline="middle">(vacío — doble clic)</text>)"}},
        {"asignar", blq("b", bloque::Asignar{"x", "1"}),
         {R"(<rect x="60" y="146" width="130" height="42" rx="8" fill="#f0f8fc" stroke="#0284c7" stroke-width="1.5"/>)",
          R"(<text x="125" y="168" font-size="14" fill="#0a0d0b" text-anchor="middle" dominant-baseline="middle">x ← 1</text>)"}},
    };
    for (const auto& c : casos) {
        const std::string svg = svg_de({c.bloque});
        const auto ls = lineas(svg);
        // Header (4), traces, then the start box (2 lines), this box, the end box (2 lines), "</svg>".
        ASSERT_GE(ls.size(), c.lineas.size() + 9) << c.nombre;
        // Takes the c.lineas.size() lines that end just before the end box's two lines and
        // "</svg>".
        const std::vector<std::string> caja(ls.end() - 3 - static_cast<long>(c.lineas.size()), ls.end() - 3);
        EXPECT_EQ(caja, c.lineas) << c.nombre;
        EXPECT_EQ(error_xml(svg), "") << c.nombre;
    }
}

TEST(Svg, ColoresFijosAunqueElEditorUseElTemaOscuro) {
    VuelveAlTemaClaro guardia;
    const std::string claro = svg_de({blq("b", bloque::Entrada{"x", "", true})});
    // After the global theme turns dark, a second image must be identical to the light one.
    fijar_tema_oscuro(true);
    const std::string oscuro = svg_de({blq("b", bloque::Entrada{"x", "", true})});
    EXPECT_EQ(oscuro, claro);
    EXPECT_TRUE(contiene(oscuro, R"(fill="#f1f9f4" stroke="#16a34a")"));
    EXPECT_FALSE(contiene(oscuro, "#26302a"));
}

TEST(Svg, EtiquetasYUniones) {
    const std::string svg = svg_de({blq("s", bloque::Si{"c", {}, {}}), blq("w", bloque::Mientras{"c", {}})});
    // Top-anchored labels move down by 10; right-anchored ones end at x.
    EXPECT_TRUE(contiene(svg, R"(font-size="11" fill="#5c6660" text-anchor="end">Falso</text>)"));
    EXPECT_TRUE(contiene(svg, R"(font-size="11" fill="#5c6660" text-anchor="start">Verdadero</text>)"));
    const std::string t = svg_de({blq("w", bloque::Mientras{"c", {}})});
    // H = 97: axis 161, box top 174, the node's bottom 310.
    EXPECT_TRUE(contiene(t, R"(<text x="171" y="245" font-size="11" fill="#5c6660" text-anchor="start">Verdadero</text>)"));
    EXPECT_TRUE(contiene(t, R"(<text x="234" y="196" font-size="11" fill="#5c6660" text-anchor="start">Falso</text>)"));
    EXPECT_TRUE(contiene(t, R"(<circle cx="161" cy="308" r="3.5" fill="#6b7570"/>)"));
    EXPECT_TRUE(contiene(t, R"(<path d="M153 155 L153 165 L161 160 Z" fill="#6b7570"/>)"));
    EXPECT_EQ(error_xml(svg), "");
}

TEST(Svg, Numeros) {
    struct Caso {
        float v;
        const char *corto, *punto, *entero;
    };
    const Caso casos[] = {
        {125.0f, "125", "125.0", "125"},
        {124.5f, "124.5", "124.5", "124"},
        {7.7f, "7.7", "7.7", "8"},
        {153.95f, "153.95", "153.9", "154"},  // 153.95f is just below 153.95
        {1e6f, "1000000", "1000000.0", "1000000"},
        {0.25f, "0.25", "0.2", "0"},
        {0.75f, "0.75", "0.8", "1"},
        {284.5f, "284.5", "284.5", "284"},
        {285.5f, "285.5", "285.5", "286"},
        {14.0f * 7.7f, "107.799995", "107.8", "108"},
    };
    for (const auto& c : casos) {
        // numero_svg prints the shortest form, with up to six decimals. numero_svg_punto prints
        // one decimal. numero_svg_entero rounds halves to even: 124.5 gives 124, 285.5 gives 286,
        // and for 0.25 the one-decimal form is 0.2. None of the three uses exponents.
        EXPECT_EQ(numero_svg(c.v), c.corto);
        EXPECT_EQ(numero_svg_punto(c.v), c.punto);
        EXPECT_EQ(numero_svg_entero(c.v), c.entero);
    }
    DiagramaFuncion d;
    d.ancho = 284.5f;
    d.alto = 1e6f;
    const std::string svg = diagrama_a_svg(d, "t");
    // Width and height use the whole-number form, so 284.5 becomes 284.
    EXPECT_TRUE(contiene(svg, R"(width="284" height="1000000" viewBox="0 0 284 1000000")"));
    EXPECT_FALSE(contiene(svg, "e+"));
}

TEST(Svg, Escapes) {
    // Quotes, "<", ">" and "&" are escaped but apostrophes are not, and an existing entity is
    // escaped again.
    EXPECT_EQ(escapar_xml(R"(a < b & "c")"), "a &lt; b &amp; &quot;c&quot;");
    EXPECT_EQ(escapar_xml("it's > &amp;"), "it's &gt; &amp;amp;");
    const std::string svg = svg_de({blq("b", bloque::Salida{R"(a < b & "c")", true})}, R"(a < b & "c" 'd')");
    EXPECT_TRUE(contiene(svg, "<title>a &lt; b &amp; &quot;c&quot; 'd'</title>"));
    EXPECT_TRUE(contiene(svg, ">Escribir a &lt; b &amp; &quot;c&quot;</text>"));
    EXPECT_EQ(error_xml(svg), "");
}

TEST(Svg, CaracteresDeControlSeOmitenYElXmlQuedaBienFormado) {
    // As the control characters would reach the file unfiltered, the parser refuses it.
    EXPECT_NE(error_xml("<a>x\x01y</a>"), "");

    const std::string svg =
        svg_de({blq("b", bloque::Asignar{"x\x01", "\"a\x1b[0m\"\tb\r\n\x7f\xc2\x85"}),
                blq("c", bloque::Comentario{std::string("n\0ul", 4)})},
               "t\x0bí\xff\xef\xbf\xbe");
    // After cleaning, the document parses and every byte is either at least 0x20 or a newline.
    EXPECT_EQ(error_xml(svg), "");
    EXPECT_TRUE(contiene(svg, "<title>tí\xef\xbf\xbd</title>"));
    EXPECT_TRUE(contiene(svg, ">x ← &quot;a[0m&quot;b</text>"));
    EXPECT_TRUE(contiene(svg, ">nul</text>"));
    for (char c : svg) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 0x20 || c == '\n') << int(u);
    }
    // Plain ASCII and valid non-ASCII text pass through unchanged.
    EXPECT_EQ(limpiar_para_xml("plain ascii"), "plain ascii");
    EXPECT_EQ(limpiar_para_xml("ñ←…"), "ñ←…");
}

TEST(Svg, AcotadoSeDetieneEnSuLimiteYNadaMas) {
    std::vector<Bloque> cuerpo;
    // Enough elements for the clock to be looked at (every 256).
    for (int i = 0; i < 200; ++i) cuerpo.push_back(nuevo_bloque(IndiceTipo::Salida));
    const DiagramaFuncion d = diagramar_funcion(funcion_main(std::move(cuerpo)), medidor_estimado());
    const std::string entero = diagrama_a_svg(d, "Main");
    Cota sin_cota;
    struct Caso {
        std::size_t maximo;
        bool cabe;
    };
    // An exact fit returns the same text as the unbounded call. One byte less, or any smaller cap,
    // gives an empty optional rather than a partial string.
    for (const Caso c : {Caso{entero.size(), true}, Caso{SIZE_MAX, true}, Caso{entero.size() - 1, false},
                         Caso{entero.size() / 2, false}, Caso{10, false}}) {
        const auto r = diagrama_a_svg(d, "Main", c.maximo, sin_cota);
        EXPECT_EQ(r.has_value(), c.cabe) << c.maximo;
        if (r) {
            EXPECT_EQ(*r, entero);
        }
    }
    // The clock is looked at while it writes.
    Cota vencida(Cota::Reloj::now(), std::chrono::seconds(1), SIZE_MAX);
    // Running out of the Cota throws CotaAgotada instead of returning an empty optional as the
    // byte cap does.
    EXPECT_THROW(diagrama_a_svg(d, "Main", SIZE_MAX, vencida), CotaAgotada);
}

TEST(Svg, CadaClaseDeBloqueAgregaAlMenosElMinimoQueSuponeElLimite) {
    // The protocol server refuses a function with more blocks than its
    // image bound over this minimum without laying it out: no kind may add
    // less, or an image that fits would be refused. Empty texts give the
    // shortest captions.
    const std::size_t vacio = svg_de({}).size();
    for (std::size_t k = 0; k < NUM_TIPOS; ++k) {
        std::vector<Bloque> cuerpo;
        for (int i = 0; i < 50; ++i) {
            Bloque b = nuevo_bloque(static_cast<IndiceTipo>(k));
            b.id = "b" + std::to_string(i);
            cuerpo.push_back(std::move(b));
        }
        // Integer division rounds the average down, so each kind's average over 50 default blocks
        // must still reach MIN_BYTES_SVG_POR_BLOQUE.
        const std::size_t por_bloque = (svg_de(std::move(cuerpo)).size() - vacio) / 50;
        EXPECT_GE(por_bloque, MIN_BYTES_SVG_POR_BLOQUE) << etiqueta_tipo_bloque(static_cast<IndiceTipo>(k));
    }
}
