/*
 * Checks that font installation bakes a glyph for every symbol and icon the interface writes, at
 * every size of every family, and that losing system font files degrades without failing.
 * `SetUpTestSuite` looks for the system files once per suite. Tests that need those files skip
 * when any of the regular, bold or symbol files is missing. Tests that call `instalar_fuentes`
 * themselves first make a context with an atlas of its own, so the shared atlas in
 * `imgui_sin_ventana.hpp` keeps its fonts. The first later test that uses the shared atlas notices
 * that the font lookup has moved and rebakes the atlas.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "estilo/fuentes.hpp"
#include "estilo/iconos.hpp"
#include "imgui_sin_ventana.hpp"

namespace tolvani {
namespace {

// The symbols the interface writes that Latin-1 does not hold, and a few
// that it does.
const char* const SIMBOLOS_USADOS = "áéíóúñÑ¿¡⇒↵⚙⌘⇧⌥⌫…•—·−←→";

// Decodes UTF-8 into one code point per scalar. `ImTextCharFromUtf8` returns how many bytes it
// consumed, and a null end means it reads up to the terminating zero. For example, "áb" is three
// bytes and gives two scalars.
std::vector<char32_t> escalares(const std::string& s) {
    std::vector<char32_t> r;
    unsigned int c = 0;
    for (const char* p = s.c_str(); *p != 0;) {
        p += ImTextCharFromUtf8(&c, p, nullptr);
        r.push_back(c);
    }
    return r;
}

class Fuentes : public ::testing::Test {
protected:
    // Runs once, before any test in the suite. `hay_sistema_` is true only when the regular, bold
    // and symbol files were all found.
    static void SetUpTestSuite() {
        const ArchivosFuentes a = buscar_fuentes_sistema();
        hay_sistema_ = a.regular && a.negrita && a.simbolos;
    }
    static inline bool hay_sistema_ = false;
};

// `FindGlyphNoFallback` returns null for a missing code point instead of the fallback glyph, so a
// missing code point fails the check rather than passing unnoticed.
TEST_F(Fuentes, TextoSimbolosEIconosSonGlifosEnCadaTamano) {
    if (!hay_sistema_) GTEST_SKIP() << "faltan Liberation Sans o DejaVu Sans";
    prueba::ImGuiSinVentana imgui;
    for (Familia fam : {Familia::Proporcional, Familia::Negrita}) {
        for (float t : TAMANOS_TEXTO) {
            ImFont* f = fuente(fam, t);
            ASSERT_NE(f, nullptr);
            // The font returned for a size must be baked at exactly that size, not at a nearby
            // one.
            EXPECT_FLOAT_EQ(f->FontSize, t);
            for (char32_t c : escalares(SIMBOLOS_USADOS)) {
                EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                    << "U+" << std::hex << static_cast<unsigned>(c) << " a " << t;
            }
            // Icons are merged into every text size as well, so text can put them inline.
            for (char16_t c : ICONOS_USADOS) {
                EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << "icono U+" << std::hex << unsigned(c);
            }
        }
    }
    for (Familia fam : {Familia::Iconos, Familia::IconosRelleno}) {
        for (float t : TAMANOS_ICONOS) {
            ImFont* f = fuente(fam, t);
            ASSERT_NE(f, nullptr);
            for (char16_t c : ICONOS_USADOS) {
                EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << "icono U+" << std::hex << unsigned(c);
            }
        }
    }
    // The shared-atlas context makes the body font the default.
    EXPECT_EQ(ImGui::GetIO().FontDefault, fuente(Familia::Proporcional, TAM_CUERPO));
}

// Needs no context: it only inspects the strings. Each constant must encode exactly one code
// point, and that code point must be one of the baked icons.
TEST_F(Fuentes, LasConstantesDeIconosSonLosPuntosHorneados) {
    const char* const textos[] = {ICONO_EJECUTAR, ICONO_DETENER, ICONO_MAS, ICONO_LIMPIAR, ICONO_AGENTE};
    for (const char* t : textos) {
        const auto e = escalares(t);
        ASSERT_EQ(e.size(), 1u);
        bool esta = false;
        for (char16_t c : ICONOS_USADOS) esta = esta || c == e[0];
        EXPECT_TRUE(esta) << t;
    }
}

TEST_F(Fuentes, LasNegritasUsanOtraCaraQueElTextoNormal) {
    if (!hay_sistema_) GTEST_SKIP() << "faltan Liberation Sans o DejaVu Sans";
    prueba::ImGuiSinVentana imgui;
    const ImFontGlyph* normal = fuente(Familia::Proporcional, 15)->FindGlyphNoFallback('r');
    const ImFontGlyph* negrita = fuente(Familia::Negrita, 15)->FindGlyphNoFallback('r');
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(negrita, nullptr);
    // Different advances for 'r' at size 15 show that bold is a separate face, not the regular
    // glyphs reused.
    EXPECT_NE(normal->AdvanceX, negrita->AdvanceX);
}

TEST_F(Fuentes, CursivaYMonoEspaciadaSonOtrasCarasConLosMismosSimbolos) {
    const ArchivosFuentes a = buscar_fuentes_sistema();
    if (!hay_sistema_ || !a.cursiva || !a.mono) GTEST_SKIP() << "faltan Liberation Sans Italic o Liberation Mono";
    // Its own atlas: the end of the test rebuilds it.
    prueba::ImGuiSinVentana imgui(prueba::ImGuiSinVentana::Atlas::Propio);
    for (float t : TAMANOS_CURSIVA) {
        ImFont* c = fuente(Familia::Cursiva, t);
        ASSERT_NE(c, nullptr);
        EXPECT_NE(c, fuente(Familia::Proporcional, t));
        for (char32_t ch : escalares(SIMBOLOS_USADOS)) EXPECT_NE(c->FindGlyphNoFallback(static_cast<ImWchar>(ch)), nullptr);
    }
    ImFont* m = fuente(Familia::Mono, 13.0f);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->FindGlyphNoFallback('i'), nullptr);
    // Equal advances for a narrow letter and a wide one show that the face is fixed-width.
    EXPECT_FLOAT_EQ(m->FindGlyphNoFallback('i')->AdvanceX, m->FindGlyphNoFallback('M')->AdvanceX);
    EXPECT_NE(m->FindGlyphNoFallback(0x00F1), nullptr);  // ñ

    // Without those two files the families fall back to the regular face.
    ArchivosFuentes sin = a;
    // Emptying these two optionals makes `instalar_fuentes` behave as if the italic and mono files
    // were absent.
    sin.cursiva.reset();
    sin.mono.reset();
    instalar_fuentes(ImGui::GetIO(), sin);
    EXPECT_EQ(fuente(Familia::Cursiva, 13.5f), fuente(Familia::Proporcional, 13.5f));
    EXPECT_EQ(fuente(Familia::Mono, 13.0f), fuente(Familia::Proporcional, 13.0f));
}

TEST_F(Fuentes, SinUnaDeLasCarasDeTextoSeUsaLaFuentePropiaYSiguenLosIconos) {
    ArchivosFuentes a = buscar_fuentes_sistema();
    // Removing only the bold file is enough: `texto_liberation` ends false, and the icons must
    // still be merged into the text font.
    a.negrita.reset();  // a regular face alone is never paired with another bold one
    prueba::ImGuiSinVentana imgui(prueba::ImGuiSinVentana::Atlas::PropioSinFuentes);
    const InformeFuentes inf = instalar_fuentes(ImGui::GetIO(), a);
    EXPECT_FALSE(inf.texto_liberation);
    ImFont* f = fuente(Familia::Proporcional, TAM_CUERPO);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->FindGlyphNoFallback('a'), nullptr);
    for (char16_t c : ICONOS_USADOS) EXPECT_NE(f->FindGlyphNoFallback(c), nullptr);
}

TEST_F(Fuentes, SinNingunArchivoDelSistemaNoFalla) {
    prueba::ImGuiSinVentana imgui(prueba::ImGuiSinVentana::Atlas::PropioSinFuentes);
    // An empty `ArchivosFuentes` means every system file is missing.
    const InformeFuentes inf = instalar_fuentes(ImGui::GetIO(), ArchivosFuentes{});
    EXPECT_FALSE(inf.texto_liberation);
    EXPECT_FALSE(inf.simbolos);
    ASSERT_NE(fuente(Familia::Negrita, TAM_TITULO), nullptr);
    // The filled icon is found even with no system files, so it does not come from any of them.
    EXPECT_NE(fuente(Familia::IconosRelleno, 14)->FindGlyphNoFallback(0xE3D0), nullptr);
    // A missing symbol is missing, not silently replaced.
    EXPECT_EQ(fuente(Familia::Proporcional, TAM_CUERPO)->FindGlyphNoFallback(0x21D2), nullptr);
}

}  // namespace
}  // namespace tolvani
