/*
 * Tests the caption text of each block kind, both whole and cut to a byte bound. Also covers
 * recortar_texto's cut at 46 scalars, the colour group of each kind index, each group's colour in
 * both themes, and the blend that gives a box's fill. The last test runs the colour calls on a
 * second thread to show that the theme they use is only the one passed in.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "diagrama/colores.hpp"
#include "diagrama/tema.hpp"
#include "texto/repetido.hpp"

using namespace tolvani;
using prueba::repetido;

namespace {

// Every case wraps its kind in a block with id "b1"; the caption does not depend on the id.
Bloque con(TipoBloque t) { return Bloque{"b1", false, "", std::move(t)}; }

}  // namespace

TEST(TextoBloque, LeyendaDeCadaTipo) {
    struct Caso {
        const char* nombre;
        TipoBloque tipo;
        std::string esperado;
    };
    // Blank names, an empty target-and-value, or a missing variable give an empty caption. A Para
    // step that trims to exactly "1" is omitted, while "1.0" and other steps are kept untrimmed
    // after "  paso ".
    const Caso casos[] = {
        {"arreglo", bloque::Declarar{"a, b", TipoDato::Integer, true, "10"}, "Entero a, b[10]"},
        {"escalar", bloque::Declarar{"a, b", TipoDato::Integer, false, "10"}, "Entero a, b"},
        {"logico", bloque::Declarar{"ok", TipoDato::Boolean, false, ""}, "Lógico ok"},
        {"real sin recortar", bloque::Declarar{" x ", TipoDato::Real, false, ""}, "Real  x "},
        {"nombres en blanco", bloque::Declarar{" \t ", TipoDato::String, true, "3"}, ""},
        {"asignar", bloque::Asignar{"x", "x + 1"}, "x ← x + 1"},
        {"asignar sin destino", bloque::Asignar{"", "1"}, " ← 1"},
        {"asignar sin nada", bloque::Asignar{"", ""}, ""},
        {"entrada", bloque::Entrada{"edad", "¿Edad?", true}, "Leer edad"},
        {"entrada vacia", bloque::Entrada{"", "¿Edad?", true}, ""},
        {"salida", bloque::Salida{"\"Hola\"", true}, "Escribir \"Hola\""},
        {"salida vacia", bloque::Salida{"", true}, ""},
        {"si", bloque::Si{"a > b", {}, {}}, "a > b"},
        {"mientras", bloque::Mientras{"i < 3", {}}, "i < 3"},
        {"hacer", bloque::HacerMientras{"", {}}, ""},
        {"para sin paso", bloque::Para{"i", "1", "n", "", {}}, "i ← 1 → n"},
        {"para paso 1", bloque::Para{"i", "1", "n", "1", {}}, "i ← 1 → n"},
        {"para paso 1 con blancos", bloque::Para{"i", "1", "n", "  1 ", {}}, "i ← 1 → n"},
        {"para paso 2", bloque::Para{"i", "1", "n", "2", {}}, "i ← 1 → n  paso 2"},
        {"para paso 1.0", bloque::Para{"i", "1", "n", "1.0", {}}, "i ← 1 → n  paso 1.0"},
        {"para paso sin recortar", bloque::Para{"i", "1", "n", " -1", {}}, "i ← 1 → n  paso  -1"},
        {"para sin variable", bloque::Para{"", "1", "n", "2", {}}, ""},
        {"llamar", bloque::Llamar{"suma", "a, 1"}, "suma(a, 1)"},
        {"llamar sin nombre", bloque::Llamar{"", "a"}, ""},
        {"comentario", bloque::Comentario{"nota"}, "nota"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(texto_bloque(con(c.tipo)), c.esperado) << c.nombre;
        // With a bound: the same caption up to one byte past it, the rest not built.
        for (const std::size_t tope : {std::size_t{0}, std::size_t{3}, std::size_t{9}, std::size_t{14}}) {
            // With bound tope the caption equals the first tope + 1 bytes of the full one. For
            // example, tope 3 on "Entero a, b[10]" gives "Ente", and tope 0 gives one byte.
            EXPECT_EQ(texto_bloque(con(c.tipo), tope), c.esperado.substr(0, tope + 1)) << c.nombre << ", " << tope;
        }
    }
}

TEST(TextoBloque, NoMiraLasListasHijas) {
    Bloque hijo = con(bloque::Asignar{"x", "1"});
    // A Si's caption is its condition alone, whatever its two child lists hold.
    EXPECT_EQ(texto_bloque(con(bloque::Si{"c", {hijo}, {hijo}})), "c");
}

// Up to 46 scalars are kept whole. Longer text keeps 45 and adds "…", so the result is never more
// than 46 scalars. Forty "é" are 80 bytes and are still kept, and 44 "a" plus "←→x" (47 scalars)
// become 44 "a", "←" and "…".
TEST(RecortarTexto, CortaEn46EscalaresNoBytes) {
    struct Caso {
        std::string entrada, esperado;
    };
    const Caso casos[] = {
        {"", ""},
        {repetido("a", 46), repetido("a", 46)},
        {repetido("a", 47), repetido("a", 45) + "…"},
        {repetido("a", 100), repetido("a", 45) + "…"},
        {repetido("é", 40), repetido("é", 40)},  // 80 bytes
        {repetido("é", 46), repetido("é", 46)},
        {repetido("é", 47), repetido("é", 45) + "…"},
        {repetido("a", 44) + "←→", repetido("a", 44) + "←→"},
        {repetido("a", 44) + "←→x", repetido("a", 44) + "←…"},
    };
    for (const auto& c : casos) EXPECT_EQ(recortar_texto(c.entrada), c.esperado) << c.entrada;
}

TEST(Colores, GruposPorTipo) {
    // Expected group for kind indices 0 to 9 in order. The two lines after repeat indices 7 and 9
    // by name.
    const std::uint8_t esperados[] = {1, 1, 0, 0, 2, 3, 3, 3, 4, 6};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(grupo_color(static_cast<IndiceTipo>(i)), esperados[i]) << i;
    EXPECT_EQ(grupo_color(IndiceTipo::HacerMientras), 3);
    EXPECT_EQ(grupo_color(IndiceTipo::Comentario), 6);
}

TEST(Colores, ColorDeCadaGrupo) {
    const char* claros[] = {"#16a34a", "#0284c7", "#ca8a04", "#ea580c", "#db2777", "#000000", "#5c6660"};
    // Seven groups, each fully opaque in the light theme.
    for (std::uint8_t g = 0; g < 7; ++g) {
        EXPECT_EQ(color_hex(color_bloque(g, Tema::Claro)), claros[g]) << int(g);
        EXPECT_EQ(color_bloque(g, Tema::Claro).a, 255);
    }
    EXPECT_EQ(color_hex(color_bloque(5, Tema::Oscuro)), "#26302a");
    EXPECT_EQ(color_hex(color_bloque(0, Tema::Oscuro)), "#16a34a");  // only the terminals follow the theme
}

TEST(Colores, RellenoClaroYOscuro) {
    struct Caso {
        bool oscuro;
        std::uint8_t grupo;
        float x;
        Color esperado;
    };
    // In the light theme the fill is 255 + (base − 255)·x per channel. For group 0 (22,163,74) at
    // x = 0.06 the red is 255 − 233·0.06 = 241.02, so 241. In the dark theme x = 0 gives
    // (18,25,20), and the cases at 0.5 and 1 give the base.
    const Caso casos[] = {
        {false, 0, 0.06f, {241, 249, 244, 255}},
        {false, 0, 0.0f, {255, 255, 255, 255}},
        {false, 0, 1.0f, {22, 163, 74, 255}},
        {false, 5, 0.5f, {128, 128, 128, 255}},  // 127.5 rounds away from zero
        {true, 0, 0.5f, {22, 163, 74, 255}},
        {true, 0, 0.0f, {18, 25, 20, 255}},
        {true, 0, 1.0f, {22, 163, 74, 255}},
        {true, 1, 0.25f, {8, 89, 127, 255}},  // k = 0.6, a channel below the base
        {true, 5, 1.0f, {0x26, 0x30, 0x2a, 255}},
    };
    for (const auto& c : casos) {
        // tema_de maps the bool to the Tema value passed to the colour call.
        Color r = color_relleno(c.grupo, c.x, tema_de(c.oscuro));
        EXPECT_EQ(r, c.esperado) << c.oscuro << " " << int(c.grupo) << " " << c.x << " -> " << int(r.r)
                                 << "," << int(r.g) << "," << int(r.b);
    }
}

// The look is a value: no state of the calling thread takes part, so a
// windowless thread gets the colours of the look it names.
TEST(Tema, CadaHiloRecibeElTemaQuePide) {
    std::string oscuro, claro;
    // The thread sets no theme of its own. The dark group-5 colour and the light full fill must
    // still come out as named.
    std::thread t([&] {
        oscuro = color_hex(color_bloque(5, Tema::Oscuro));
        claro = color_hex(color_relleno(5, 1.0f, Tema::Claro));
    });
    t.join();
    EXPECT_EQ(oscuro, "#26302a");
    EXPECT_EQ(claro, "#000000");
    EXPECT_EQ(color_hex(color_bloque(5, Tema::Claro)), "#000000");
}
