#include <thread>

#include <gtest/gtest.h>

#include "estilo/tema.hpp"
#include "imgui_sin_ventana.hpp"

namespace tolvani {
namespace {

class Tema : public ::testing::Test {
protected:
    void TearDown() override { fijar_tema_oscuro(false); }
};

TEST_F(Tema, CadaRolDaSuParOscuroYClaro) {
    struct Caso {
        const char* nombre;
        ImU32 (*rol)();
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
        fijar_tema_oscuro(true);
        EXPECT_EQ(c.rol(), rgb(c.oscuro)) << c.nombre;
        fijar_tema_oscuro(false);
        EXPECT_EQ(c.rol(), rgb(c.claro)) << c.nombre;
    }
    EXPECT_EQ(ACENTO, rgb(0x16a34a));
    EXPECT_EQ(rgb(0x16a34a), IM_COL32(0x16, 0xa3, 0x4a, 255));
}

TEST_F(Tema, AplicarTemaFijaLaBanderaYReconstruyeElEstilo) {
    prueba::ImGuiSinVentana imgui(prueba::ImGuiSinVentana::Atlas::PropioSinFuentes);
    for (bool oscuro : {true, false, true}) {
        aplicar_tema(imgui.ctx(), oscuro);
        EXPECT_EQ(tema_oscuro(), oscuro);
        const ImGuiStyle& s = ImGui::GetStyle();
        // Text without a colour of its own, windows, panels' text fields.
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_Text]), rgb(oscuro ? 0xe6ece8 : 0x0a0d0b));
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_WindowBg]), rgb(oscuro ? 0x121914 : 0xffffff));
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_Border]), rgb(oscuro ? 0x2a342e : 0xd5dad7));
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_TextSelectedBg]),
                  rgb(oscuro ? 0x10341d : 0xd3f9de));
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_ButtonActive]),
                  rgb(oscuro ? 0x18241c : 0xeef6f0));
        EXPECT_EQ(alfa_sombra(), oscuro ? 110 : 35);
    }
}

TEST_F(Tema, EstiloTemaNoCambiaLaBanderaYFijaLasMedidas) {
    ImGuiStyle s;
    estilo_tema(true, s);
    EXPECT_FALSE(tema_oscuro());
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

TEST_F(Tema, OtroHiloVeElTemaClaro) {
    fijar_tema_oscuro(true);
    ImU32 visto = 0;
    std::thread([&] { visto = color_texto(); }).join();
    EXPECT_EQ(visto, rgb(0x0a0d0b));
    EXPECT_EQ(color_texto(), rgb(0xe6ece8));
}

}  // namespace
}  // namespace tolvani
