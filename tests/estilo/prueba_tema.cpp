/*
 * Tests the theme: each colour role's dark and light pair, the interface look that role functions
 * fall back to, how `aplicar_tema` rebuilds the current context's ImGui style, and how
 * `estilo_tema` fills a style without touching the look. `TearDown` puts the light look back after
 * every test, so a test that sets dark leaves nothing behind. The last test shows that the look is
 * kept per thread, and that a new thread sees light.
 */
#include <thread>

#include <gtest/gtest.h>

#include "estilo/tema.hpp"
#include "imgui_sin_ventana.hpp"

namespace tolvani {
namespace {

constexpr auto OSCURO = Tema::Oscuro, CLARO = Tema::Claro;

class TemaInterfaz : public ::testing::Test {
protected:
    // Without this reset, a dark look set by one test would change the expected colours of the
    // next test.
    void TearDown() override { fijar_tema_interfaz(CLARO); }
};

TEST_F(TemaInterfaz, CadaRolDaSuParOscuroYClaro) {
    struct Caso {
        const char* nombre;
        ImU32 (*rol)(Tema);
        std::uint32_t oscuro, claro;
    };
    const Caso casos[] = {
        {"fondo", color_fondo, 0x0a0e0b, 0xf2f3f2},
        {"superficie", color_superficie, 0x121914, 0xffffff},
        {"borde", color_borde, 0x2a342e, 0xd5dad7},
        {"texto", color_texto, 0xe6ece8, 0x0a0d0b},
        {"texto_tenue", color_texto_tenue, 0x9ba7a0, 0x5c6660},
        {"pista", color_pista, 0x5e6a63, 0x9aa49e},
        {"realce", color_realce, 0x18241c, 0xeef6f0},
        {"seleccion", color_seleccion, 0x10341d, 0xd3f9de},
        {"lienzo", color_lienzo, 0x0e1410, 0xfafbfa},
        {"aviso", color_aviso, 0x26302a, 0x000000},
        {"error", color_error, 0xef4444, 0xb91c1c},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(c.rol(OSCURO), rgb(c.oscuro)) << c.nombre;
        EXPECT_EQ(c.rol(CLARO), rgb(c.claro)) << c.nombre;
    }
    // Without a look given, the interface's.
    fijar_tema_interfaz(OSCURO);
    EXPECT_EQ(color_texto(), rgb(0xe6ece8));
    // `por_tema` picks its first argument under the dark look and its second under the light one.
    EXPECT_EQ(por_tema(1, 2), 1u);
    fijar_tema_interfaz(CLARO);
    EXPECT_EQ(color_texto(), rgb(0x0a0d0b));
    EXPECT_EQ(por_tema(1, 2), 2u);
    EXPECT_EQ(ACENTO, rgb(0x16a34a));
    EXPECT_EQ(rgb(0x16a34a), IM_COL32(0x16, 0xa3, 0x4a, 255));
}

TEST_F(TemaInterfaz, AplicarTemaFijaLaBanderaYReconstruyeElEstilo) {
    prueba::ImGuiSinVentana imgui(prueba::ImGuiSinVentana::Atlas::PropioSinFuentes);
    // Going dark, then light, then dark again checks that each call rebuilds the style, not only
    // the first call.
    for (bool oscuro : {true, false, true}) {
        aplicar_tema(imgui.ctx(), oscuro);
        EXPECT_EQ(tema_interfaz(), tema_de(oscuro));
        const ImGuiStyle& s = ImGui::GetStyle();
        // Text without a colour of its own, windows, panels' text fields.
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_Text]), rgb(oscuro ? 0xe6ece8 : 0x0a0d0b));
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_WindowBg]), rgb(oscuro ? 0x121914 : 0xffffff));
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_Border]), rgb(oscuro ? 0x2a342e : 0xd5dad7));
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_TextSelectedBg]),
                  rgb(oscuro ? 0x10341d : 0xd3f9de));
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_ButtonActive]),
                  rgb(oscuro ? 0x18241c : 0xeef6f0));
        // The shadow alpha follows the look that was just applied.
        EXPECT_EQ(alfa_sombra(), oscuro ? 110 : 35);
    }
}

TEST_F(TemaInterfaz, EstiloTemaNoCambiaLaBanderaYFijaLasMedidas) {
    ImGuiStyle s;
    estilo_tema(true, s);
    // Building a dark style leaves the look flag at the light value set by `TearDown`.
    EXPECT_EQ(tema_interfaz(), CLARO);
    // The shadow belongs to the look in force, not to the style last built.
    EXPECT_EQ(alfa_sombra(), 35);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_Text]), rgb(0xe6ece8));
    EXPECT_FLOAT_EQ(s.ItemSpacing.x, 8.0f);
    EXPECT_FLOAT_EQ(s.ItemSpacing.y, 8.0f);
    EXPECT_FLOAT_EQ(s.FramePadding.x, 12.0f);
    // Widgets with body text are 30 points high.
    EXPECT_FLOAT_EQ(13.5f + 2.0f * s.FramePadding.y, 30.0f);
    EXPECT_FLOAT_EQ(s.FrameRounding, 4.0f);
    EXPECT_FLOAT_EQ(s.WindowRounding, 6.0f);
    EXPECT_FLOAT_EQ(s.WindowBorderSize, 1.0f);
}

TEST_F(TemaInterfaz, OtroHiloVeElTemaClaro) {
    fijar_tema_interfaz(OSCURO);
    ImU32 visto = 0;
    // `join` finishes the thread before `visto` is read. The thread sees light even though this
    // thread set dark.
    std::thread([&] { visto = color_texto(); }).join();
    EXPECT_EQ(visto, rgb(0x0a0d0b));
    EXPECT_EQ(color_texto(), rgb(0xe6ece8));
}

}  // namespace
}  // namespace tolvani
