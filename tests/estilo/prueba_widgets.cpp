#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "estilo/campo_unicode.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "estilo/iconos.hpp"
#include "imgui_sin_ventana.hpp"

namespace tolvani {
namespace {

TEST(RetrasoAyuda, MuestraTrasReposar035SobreElMismoElemento) {
    struct Paso {
        ImGuiID id;
        bool sobre;
        double t;
        bool muestra;
    };
    const Paso pasos[] = {
        {1, true, 10.00, false},  // rest starts
        {1, true, 10.34, false},
        {1, true, 10.35, true},   // exactly 0.35 s
        {1, true, 12.00, true},
        {2, true, 12.10, false},  // another item starts its own wait
        {2, true, 12.46, true},
        {2, false, 12.50, false}, // leaving resets it
        {2, true, 12.60, false},
        {2, true, 12.96, true},
    };
    RetrasoAyuda r;
    for (const auto& p : pasos) {
        EXPECT_EQ(r.actualizar(p.id, p.sobre, p.t), p.muestra) << "t=" << p.t;
    }
}

TEST(RetrasoAyuda, DiceCuantoFaltaParaDespertar) {
    RetrasoAyuda r;
    EXPECT_FALSE(r.falta(0.0));
    r.actualizar(7, true, 1.0);
    ASSERT_TRUE(r.falta(1.1));
    EXPECT_NEAR(*r.falta(1.1), 0.25, 1e-9);
    EXPECT_FALSE(r.falta(1.4));  // already due
}

// The widgets' frame requests and hover timing belong to the ImGui context
// that drew them: a request left in one context never reaches another (the
// next test's, another window's), and a destroyed context takes its own along.
TEST(MemoriaWidgets, CadaContextoGuardaSusPedidosYSuRetraso) {
    prueba::ImGuiSinVentana a;
    pedir_marco_en(1.5);
    retraso_ayuda().actualizar(7, true, 1.0);
    {
        prueba::ImGuiSinVentana b;  // now the current one
        EXPECT_EQ(tomar_marco_pedido(), std::nullopt);
        EXPECT_FALSE(retraso_ayuda().falta(1.1));
        pedir_marco_en(0.2);
        ImGui::SetCurrentContext(a.ctx());
        EXPECT_EQ(tomar_marco_pedido(), std::optional<double>(1.5));
        EXPECT_TRUE(retraso_ayuda().falta(1.1));
        ImGui::SetCurrentContext(b.ctx());
        EXPECT_EQ(tomar_marco_pedido(), std::optional<double>(0.2));
        pedir_marco_en(0.3);  // left behind when b goes
    }
    ImGui::SetCurrentContext(nullptr);
    pedir_marco_en(0.1);  // no context, nothing keeps it
    EXPECT_EQ(tomar_marco_pedido(), std::nullopt);
    prueba::ImGuiSinVentana c;
    EXPECT_EQ(tomar_marco_pedido(), std::nullopt);
    EXPECT_FALSE(retraso_ayuda().falta(1.1));
}

// The tooltip window of ImGui is active in the last frame.
bool hay_ayuda() {
    ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    return w != nullptr && w->Active;
}

TEST(BotonIcono, SuAyudaApareceTras035YPideUnMarcoParaEllo) {
    prueba::ImGuiSinVentana imgui;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(20.0f, 20.0f);
    auto cuerpo = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("##w", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        boton_icono(ICONO_DESHACER, "Deshacer (⌘Z)");
        ImGui::End();
    };
    tomar_marco_pedido();
    imgui.marco(cuerpo);  // the pointer arrives
    imgui.marco(cuerpo);
    auto pedido = tomar_marco_pedido();
    ASSERT_TRUE(pedido);
    EXPECT_LE(*pedido, RETRASO_AYUDA);
    EXPECT_GT(*pedido, 0.2);
    imgui.marco(cuerpo, 0.30f);
    EXPECT_FALSE(hay_ayuda());
    imgui.marco(cuerpo, 0.06f);
    EXPECT_TRUE(hay_ayuda());
    // Away from the button the hover text goes at once.
    io.MousePos = ImVec2(150.0f, 80.0f);
    imgui.marco(cuerpo);
    imgui.marco(cuerpo);
    EXPECT_FALSE(hay_ayuda());
}

TEST(BotonTema, TamanoMinimoYMargenes) {
    prueba::ImGuiSinVentana imgui;
    BotonTema b = boton_tema("Guardar", true);
    EXPECT_TRUE(b.destacado);
    const ImVec2 t = b.tamano();
    EXPECT_FLOAT_EQ(t.y, 32.0f);
    const float texto = fuente(Familia::Proporcional, 13.5f)->CalcTextSizeA(13.5f, FLT_MAX, 0, "Guardar").x;
    EXPECT_NEAR(t.x, texto + 24.0f, 1.0f);
    b.minimo.y = 26.0f;  // the canvas header lowers it
    EXPECT_FLOAT_EQ(b.tamano().y, 26.0f);
    EXPECT_FLOAT_EQ(boton_tema("", false).tamano().x, 24.0f);
}

TEST(BotonTema, UnClicSeDaAlSoltarEncima) {
    prueba::ImGuiSinVentana imgui;
    ImGuiIO& io = ImGui::GetIO();
    Interaccion r;
    auto cuerpo = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 100));
        ImGui::Begin("##w", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        r = boton_tema("Abrir").mostrar();
        ImGui::End();
    };
    io.MousePos = ImVec2(20, 20);
    imgui.marco(cuerpo);
    io.MouseDown[0] = true;
    imgui.marco(cuerpo);
    EXPECT_TRUE(r.activo);
    EXPECT_FALSE(r.pulsado);
    io.MouseDown[0] = false;
    imgui.marco(cuerpo);
    EXPECT_TRUE(r.pulsado);
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
}

TEST(CampoTexto, EscribeYAvisaDelEnter) {
    prueba::ImGuiSinVentana imgui;
    ImGuiIO& io = ImGui::GetIO();
    std::string texto;
    Interaccion r;
    auto cuerpo = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 100));
        ImGui::Begin("##w", nullptr, ImGuiWindowFlags_NoDecoration);
        r = campo_texto(texto, "Nombre", "Escriba un nombre", 16.0f);
        ImGui::End();
    };
    io.MousePos = ImVec2(50, 20);
    imgui.marco(cuerpo);
    io.MouseDown[0] = true;
    imgui.marco(cuerpo);
    EXPECT_TRUE(r.foco_ganado);
    io.MouseDown[0] = false;
    io.AddInputCharactersUTF8("año");
    imgui.marco(cuerpo);
    EXPECT_TRUE(r.cambiado);
    EXPECT_EQ(texto, "año");
    EXPECT_TRUE(ImGui::GetIO().WantTextInput);
    io.KeysDown[257] = true;  // Enter
    imgui.marco(cuerpo);
    io.KeysDown[257] = false;
    EXPECT_TRUE(r.enter);
    EXPECT_TRUE(r.foco_perdido);
    EXPECT_TRUE(r.pulsado);
    imgui.marco(cuerpo);
    EXPECT_FALSE(r.enter);
}

// Characters above U+FFFF go through the 16-bit field as private-use stand-ins
// and come back; a private-use character the text really holds is never
// mistaken for one.
TEST(SustitutosCampo, IdaYVuelta) {
    const std::string casos[] = {"Dado 🎲", "Ganó 🎉 ✓", "🎲🎲🎉", "\uF8FF🎲\uF8FE𝄞", "sin nada especial", ""};
    for (const std::string& t : casos) {
        SustitutosCampo s;
        const std::string campo = s.al_campo(t);
        EXPECT_FALSE(tiene_suplementarios(campo)) << t;
        EXPECT_EQ(s.del_campo(campo), t) << t;
        SustitutosCampo otra;
        EXPECT_EQ(otra.al_campo(t), campo) << t;  // the same text, the same stand-ins
    }
    SustitutosCampo s;
    const std::string campo = s.al_campo("\uF8FF🎲");
    EXPECT_EQ(campo.substr(0, 3), "\uF8FF");
    EXPECT_NE(campo.substr(3), "\uF8FF");
    // An edit that drops the emoji leaves the real private-use character.
    EXPECT_EQ(s.del_campo(campo.substr(0, 3)), "\uF8FF");
    EXPECT_TRUE(tiene_suplementarios("🎲"));
    EXPECT_FALSE(tiene_suplementarios("ñ✓\uFFFD"));
}

TEST(Aviso, SeEnvuelveA640OAlAnchoDeLaVentana) {
    EXPECT_FLOAT_EQ(ancho_envoltura_aviso(1440.0f), 640.0f);
    EXPECT_FLOAT_EQ(ancho_envoltura_aviso(500.0f), 500.0f);
    // Anchored by its bottom centre, 46 points above the bottom edge.
    const CajaAviso c = caja_aviso(ImVec2(1440, 900), ImVec2(300, 17));
    EXPECT_FLOAT_EQ(c.tamano.x, 332.0f);
    EXPECT_FLOAT_EQ(c.tamano.y, 37.0f);
    EXPECT_FLOAT_EQ(c.pos.x, 554.0f);
    EXPECT_FLOAT_EQ(c.pos.y + c.tamano.y, 900.0f - 46.0f);
}

}  // namespace
}  // namespace tolvani
