// The canvas frame on a windowless ImGui with fake ports: the layout cache,
// centring and fit, wheel input over the canvas and over other layers,
// following a run, the scroll target, the grid, the floating console, the
// fonts, and the ImGui drawing adapter.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <imgui_internal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../modelo/tipos_ausentes.hpp"
#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "ejecucion/sesion.hpp"
#include "estilo/entorno_imgui.hpp"
#include "estilo/tema.hpp"
#include "lienzo/funcion_grande.hpp"
#include "lienzo/lienzo.hpp"
#include "lienzo/pintor_imgui.hpp"
#include "lienzo/reticula.hpp"
#include "lienzo/vista.hpp"
#include "modelo/documento.hpp"

namespace tolvani {
namespace {

int g_consolas = 0;
void consola_de_prueba(Aplicacion&) { ++g_consolas; }

Programa leer_fixture(const char* nombre) {
    ProgramaLeido r = leer_programa(prueba::leer_archivo(std::string(TOLVANI_DATOS_LIENZO) + "/" + nombre));
    EXPECT_TRUE(r.programa) << r.error;
    return *r.programa;
}

Programa programa_con(std::vector<Funcion> fs) {
    Programa p;
    p.title = "Prueba";
    p.functions = std::move(fs);
    return p;
}

Funcion tres_bloques() {
    Funcion f;
    f.id = "f3";
    f.name = "Main";
    for (int i = 0; i < 3; ++i)
        f.body.push_back(Bloque{"a" + std::to_string(i), false, "", bloque::Asignar{"x", std::to_string(i)}});
    return f;
}

// A balanced tree of ifs: wide, not tall.
Bloque arbol_si(int prof, int& n) {
    Bloque b{"s" + std::to_string(n++), false, "", bloque::Si{"x > 0", {}, {}}};
    if (prof > 0) {
        b.como<bloque::Si>()->yes.push_back(arbol_si(prof - 1, n));
        b.como<bloque::Si>()->no.push_back(arbol_si(prof - 1, n));
    }
    return b;
}

// The canvas in a 1000 × 800 centre panel at (100, 58), as the frame places it.
class Lienzo : public prueba::EntornoImGui {
protected:
    inline static const ImVec2 POS_CENTRO{100, 58};
    inline static const ImVec2 TAM_CENTRO{1000, 800};

    void SetUp() override {
        EntornoImGui::SetUp();
        g_consolas = 0;
    }

    void marco() {
        imgui_.marco([&] {
            ImGui::SetNextWindowPos(POS_CENTRO);
            ImGui::SetNextWindowSize(TAM_CENTRO);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
            ImGui::Begin("##centro", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
            ImGui::PopStyleVar();
            panel_central(*app_, consola_de_prueba);
            ImGui::End();
            if (lateral_) {
                // A side panel over the canvas's right part.
                ImGui::SetNextWindowPos({900, 58});
                ImGui::SetNextWindowSize({200, 800});
                ImGui::Begin("##lateral", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
                ImGui::End();
            }
        });
        ImGuiIO& io = ImGui::GetIO();
        io.MouseWheel = io.MouseWheelH = 0;
    }

    static RectP rect_de(const ImGuiWindow* w) {
        if (w == nullptr) return {};
        return {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
    }
    static RectP area() { return rect_de(prueba::buscar_ventana(NOMBRE_LIENZO)); }
    static bool activa(const char* parte) {
        ImGuiWindow* w = prueba::buscar_ventana(parte);
        return w != nullptr && w->Active;
    }
    void instalar(Programa p) { reemplazar_programa(*app_, std::move(p), std::nullopt); }
    void editar() {
        tolvani::editar(*app_, Regla::Completa, [](Programa&) {});
    }
    static void puntero(ImVec2 p, float rueda = 0, bool ctrl = false, bool shift = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = p;
        io.MouseWheel = rueda;
        io.KeyCtrl = ctrl;
        io.KeyShift = shift;
    }
    // Width-function calls of one layout of `f`.
    static std::uint64_t llamadas_de_un_diagrama(const Funcion& f) {
        const std::uint64_t antes = llamadas_ancho_lienzo();
        (void)diagramar_funcion(f, medidor_lienzo());
        return llamadas_ancho_lienzo() - antes;
    }

    bool lateral_ = false;
};

TEST_F(Lienzo, AlArrancarDiagramaMainUnaVezYLoCentra) {
    const Funcion main = app_->programa_actual.functions.front();
    const std::uint64_t una = llamadas_de_un_diagrama(main);
    ASSERT_GT(una, 0u);
    std::uint64_t antes = llamadas_ancho_lienzo();
    marco();
    EXPECT_EQ(llamadas_ancho_lienzo() - antes, una);
    const RectP a = area();
    const float W = a.x1 - a.x0;
    EXPECT_EQ(a.x0, 100.0f);
    EXPECT_EQ(app_->cache_diagrama.funcion, main.id);
    EXPECT_EQ(app_->cache_diagrama.revision, app_->revision);
    EXPECT_EQ(app_->zoom, 1.0f);
    EXPECT_EQ(app_->desplazamiento.x, std::max((W - app_->cache_diagrama.diagrama.ancho) / 2, 0.0f));
    EXPECT_EQ(app_->desplazamiento.y, 0.0f);
    EXPECT_FALSE(app_->centrar_pendiente);

    antes = llamadas_ancho_lienzo();
    marco();
    marco();
    EXPECT_EQ(llamadas_ancho_lienzo(), antes);

    // An edit lays out once more and keeps the pan.
    app_->desplazamiento = {-40, -70};
    editar();
    antes = llamadas_ancho_lienzo();
    marco();
    EXPECT_EQ(llamadas_ancho_lienzo() - antes, una);
    EXPECT_EQ(app_->desplazamiento, (Punto2{-40, -70}));
    EXPECT_EQ(app_->cache_diagrama.revision, app_->revision);
    antes = llamadas_ancho_lienzo();
    marco();
    EXPECT_EQ(llamadas_ancho_lienzo(), antes);
}

// Step 10 of the frame keeps the validation cache at the current revision,
// with or without a run.
TEST_F(Lienzo, ElMarcoValidaLaRevisionEnCurso) {
    marco();
    EXPECT_EQ(app_->cache_validacion.revision, app_->revision);
    app_->programa_actual.functions.front().body.push_back(Bloque{"malo", false, "", bloque::Asignar{"", "1"}});
    editar();
    marco();
    EXPECT_EQ(app_->cache_validacion.revision, app_->revision);
    EXPECT_EQ(app_->cache_validacion.errores.count("malo"), 1u);
}

// The program the canvas's tests draw every kind with holds a block of each
// kind of the table.
TEST(TodosLosBloques, UnoDeCadaTipo) {
    EXPECT_EQ(prueba::tipos_ausentes(leer_fixture("todos_los_bloques.tolvani")), std::vector<std::string_view>{});
}

TEST_F(Lienzo, OtraFuncionSeDiagramaYSeCentraYUnIdDesconocidoMuestraLaPrimera) {
    instalar(leer_fixture("todos_los_bloques.tolvani"));
    marco();
    const Funcion& doble = app_->programa_actual.functions[1];
    app_->desplazamiento = {-300, -300};
    app_->funcion_visible = doble.id;
    marco();
    EXPECT_EQ(app_->cache_diagrama.diagrama.cajas, diagramar_funcion(doble, medidor_lienzo()).cajas);
    const float W = area().x1 - area().x0;
    EXPECT_EQ(app_->desplazamiento, (Punto2{std::max((W - app_->cache_diagrama.diagrama.ancho) / 2, 0.0f), 0}));

    app_->funcion_visible = "nadie";
    app_->desplazamiento = {-300, -300};
    marco();
    EXPECT_EQ(app_->funcion_visible, "nadie");
    EXPECT_EQ(app_->cache_diagrama.funcion, "nadie");
    EXPECT_EQ(app_->cache_diagrama.diagrama.cajas,
              diagramar_funcion(app_->programa_actual.functions[0], medidor_lienzo()).cajas);
    EXPECT_EQ(app_->desplazamiento.y, 0.0f);  // a new id: centred
    const std::uint64_t antes = llamadas_ancho_lienzo();
    marco();
    EXPECT_EQ(llamadas_ancho_lienzo(), antes);

    // A new program with the same visible id is centred again.
    app_->funcion_visible = app_->programa_actual.functions[0].id;
    marco();
    app_->desplazamiento = {-300, -300};
    instalar(leer_fixture("todos_los_bloques.tolvani"));
    marco();
    EXPECT_EQ(app_->desplazamiento.y, 0.0f);
}

TEST_F(Lienzo, LaExportacionYElLienzoCompartenUnaSolaDisposicion) {
    // Export first: the frame after it lays out nothing.
    editar();
    exportar_svg(*app_, medidor_lienzo());
    std::uint64_t antes = llamadas_ancho_lienzo();
    marco();
    EXPECT_EQ(llamadas_ancho_lienzo(), antes);
    EXPECT_EQ(app_->desplazamiento.y, 0.0f);
    // The frame first: the export after it lays out nothing.
    editar();
    marco();
    antes = llamadas_ancho_lienzo();
    exportar_svg(*app_, medidor_lienzo());
    EXPECT_EQ(llamadas_ancho_lienzo(), antes);
}

TEST_F(Lienzo, AjustarTresBloquesYDosMil) {
    instalar(programa_con({tres_bloques()}));
    marco();
    app_->ajustar_pendiente = true;
    marco();
    const RectP a = area();
    const float W = a.x1 - a.x0;
    EXPECT_FALSE(app_->ajustar_pendiente);
    EXPECT_EQ(app_->zoom, 1.25f);
    EXPECT_EQ(app_->desplazamiento, (Punto2{(W - app_->cache_diagrama.diagrama.ancho * 1.25f) * 0.5f, 0}));

    instalar(programa_con({prueba::GeneradorFuncion(2000).funcion()}));
    app_->ajustar_pendiente = true;
    marco();
    EXPECT_EQ(app_->zoom, 0.2f);
    EXPECT_EQ(app_->desplazamiento.y, 0.0f);

    // Wider than the canvas even at 0.2, with a centring pending in the same
    // frame: its left edge at the canvas's left edge.
    int n = 0;
    Funcion ancha;
    ancha.id = "ancha";
    ancha.name = "Main";
    ancha.body.push_back(arbol_si(7, n));
    instalar(programa_con({ancha}));
    app_->ajustar_pendiente = true;
    marco();
    ASSERT_GT(app_->cache_diagrama.diagrama.ancho * 0.2f, W);
    EXPECT_EQ(app_->zoom, 0.2f);
    EXPECT_EQ(app_->desplazamiento, (Punto2{0, 0}));
}

TEST_F(Lienzo, RuedaConCtrlAmpliaAlrededorDelPunteroYSeDetieneEnSusLimites) {
    marco();
    const RectP a = area();
    const ImVec2 p{a.x0 + 400, a.y0 + 300};
    const auto punto_bajo = [&] {
        return Punto2{(p.x - a.x0 - app_->desplazamiento.x) / app_->zoom,
                      (p.y - a.y0 - app_->desplazamiento.y) / app_->zoom};
    };
    const Punto2 antes = punto_bajo();
    for (int i = 0; i < 10; ++i) {
        puntero(p, 1, true);
        marco();
    }
    EXPECT_EQ(app_->zoom, 2.5f);
    const Vista en_limite{app_->zoom, app_->desplazamiento};
    puntero(p, 1, true);
    marco();
    EXPECT_EQ(app_->zoom, en_limite.zoom);
    EXPECT_EQ(app_->desplazamiento, en_limite.desplazamiento);
    for (int i = 0; i < 10; ++i) {
        puntero(p, -1, true);
        marco();
    }
    const Punto2 despues = punto_bajo();
    EXPECT_NEAR(despues.x * app_->zoom, antes.x * app_->zoom, 0.5f);
    EXPECT_NEAR(despues.y * app_->zoom, antes.y * app_->zoom, 0.5f);
    // Down to 0.2 and one notch beyond: unchanged.
    for (int i = 0; i < 40; ++i) {
        puntero(p, -1, true);
        marco();
    }
    EXPECT_EQ(app_->zoom, 0.2f);
    const Punto2 d = app_->desplazamiento;
    puntero(p, -1, true);
    marco();
    EXPECT_EQ(app_->zoom, 0.2f);
    EXPECT_EQ(app_->desplazamiento, d);

    // A factor within 0.0001 of 1 is no zoom: the frame's scroll applies.
    puntero(p, 0.0005f, true);
    marco();
    EXPECT_EQ(app_->zoom, 0.2f);
    EXPECT_EQ(app_->desplazamiento.y, d.y + 0.0005f * PIXELES_MUESCA);
}

TEST_F(Lienzo, LaRuedaDesplazaSoloSobreElLienzo) {
    app_->vista_amplia = true;  // the floating console shows
    marco();
    const RectP a = area();
    const Punto2 d0 = app_->desplazamiento;
    puntero({a.x0 + 300, a.y0 + 200}, 1);
    marco();
    EXPECT_EQ(app_->desplazamiento, (Punto2{d0.x, d0.y + PIXELES_MUESCA}));
    puntero({a.x0 + 300, a.y0 + 200}, 1, false, true);
    marco();
    EXPECT_EQ(app_->desplazamiento, (Punto2{d0.x + PIXELES_MUESCA, d0.y + PIXELES_MUESCA}));

    const Punto2 d1 = app_->desplazamiento;
    const RectP consola = area_consola_flotante(a, false);
    struct Caso {
        ImVec2 p;
        bool lateral;
    };
    for (const Caso& c : {Caso{{a.x0 + 300, a.y0 - 20}, false},                // the header
                          Caso{{950, a.y0 + 200}, true},                       // a side panel
                          Caso{{consola.x0 + 20, consola.y0 + 20}, false}}) {  // the floating console
        lateral_ = c.lateral;
        puntero(c.p);
        marco();  // which window is under the pointer is known from the frame before
        for (bool ctrl : {false, true}) {
            puntero(c.p, 1, ctrl);
            marco();
            EXPECT_EQ(app_->desplazamiento, d1) << c.p.x << "," << c.p.y;
            EXPECT_EQ(app_->zoom, 1.0f);
        }
    }
}

TEST_F(Lienzo, ReticulaOscuraAnclaAlOrigenBlancaConAlfa14) {
    aplicar_tema(imgui_.ctx(), true);
    app_->ajustes.oscuro = true;
    marco();
    app_->desplazamiento = {-5, 7};
    vista_del_usuario(*app_);  // panned by the user: it stays
    imgui_.marco([&] {
        ImGui::SetNextWindowPos(POS_CENTRO);
        ImGui::SetNextWindowSize(TAM_CENTRO);
        ImGui::Begin("##centro", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        panel_central(*app_, nullptr);
        ImGui::End();
        // Read the canvas's draw list before it is rendered.
    });
    ImGuiWindow* w = prueba::buscar_ventana(NOMBRE_LIENZO);
    ASSERT_NE(w, nullptr);
    const RectP a = area();
    float min_x = INFINITY, min_y = INFINITY;
    int puntos = 0;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer) {
        if (v.col != IM_COL32(255, 255, 255, 14)) continue;
        ++puntos;
        min_x = std::min(min_x, v.pos.x);
        min_y = std::min(min_y, v.pos.y);
    }
    ASSERT_GT(puntos, 0);
    // The first column 17 px and the first row 7 px from the edges (radius 1).
    EXPECT_NEAR(min_x, a.x0 + 17, 1.0f);
    EXPECT_NEAR(min_y, a.y0 + 7, 1.0f);
    aplicar_tema(imgui_.ctx(), false);
}

// With a texture to hand, the canvas's background and grid are one quad
// (rounded at the bottom as the card) whose texture coordinates put the
// tile's dot on every grid point; the tile is opaque, the theme's canvas
// colour with the theme's dots, and is made again only when the step's
// rounded size or the theme changes. Nothing else fills the canvas.
TEST_F(Lienzo, ReticulaEnUnCuadroConTextura) {
    std::vector<std::pair<int, void*>> subidas;
    std::vector<std::uint8_t> ultimo;
    app_->textura_reticula.subir = [&](int lado, const std::vector<std::uint8_t>& rgba, void* anterior) {
        EXPECT_EQ(rgba.size(), static_cast<std::size_t>(lado * lado * 4));
        subidas.emplace_back(lado, anterior);
        ultimo = rgba;
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(100 + subidas.size()));
    };
    aplicar_tema(imgui_.ctx(), true);
    app_->ajustes.oscuro = true;
    marco();
    // The vertices drawn with the grid's texture, and how many commands of
    // the canvas draw untextured triangles over its whole area.
    const auto cuadro = [&](float zoom, Punto2 d) {
        app_->zoom = zoom;
        app_->desplazamiento = d;
        marco();
        ImGuiWindow* w = prueba::buscar_ventana(NOMBRE_LIENZO);
        std::vector<ImDrawVert> v;
        for (const ImDrawCmd& c : w->DrawList->CmdBuffer) {
            if (c.TextureId != app_->textura_reticula.id) continue;
            for (unsigned k = 0; k < c.ElemCount; ++k)
                v.push_back(w->DrawList->VtxBuffer[static_cast<int>(c.VtxOffset + w->DrawList->IdxBuffer[static_cast<int>(c.IdxOffset + k)])]);
        }
        return v;
    };
    const auto texel = [&](int lado, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(lado) + static_cast<std::size_t>(x)) * 4;
        return IM_COL32(ultimo[i], ultimo[i + 1], ultimo[i + 2], ultimo[i + 3]);
    };
    auto v = cuadro(1.0f, {-5, 7});
    ASSERT_FALSE(v.empty());
    const RectP a = area();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const ImDrawVert& x : v) {
        x0 = std::min(x0, x.pos.x);
        y0 = std::min(y0, x.pos.y);
        x1 = std::max(x1, x.pos.x);
        y1 = std::max(y1, x.pos.y);
        EXPECT_EQ(x.col | IM_COL32_A_MASK, IM_COL32_WHITE);  // the tile's own colours
        // The first dot is 17 px right and 7 px down: u = 0.5 there, one
        // unit per 22 px (the rim outside the area keeps the edge's).
        if (x.pos.x < a.x0 || x.pos.y < a.y0 || x.pos.x > a.x1 || x.pos.y > a.y1) continue;
        EXPECT_NEAR(x.uv.x - (x.pos.x - (a.x0 + 17.0f)) / 22.0f, 0.5f, 1e-4f);
        EXPECT_NEAR(x.uv.y - (x.pos.y - (a.y0 + 7.0f)) / 22.0f, 0.5f, 1e-4f);
    }
    // The whole area (the anti-aliased rim half a pixel beyond it).
    EXPECT_NEAR(x0, a.x0, 0.51f);
    EXPECT_NEAR(y0, a.y0, 0.51f);
    EXPECT_NEAR(x1, a.x1, 0.51f);
    EXPECT_NEAR(y1, a.y1, 0.51f);
    ASSERT_EQ(subidas.size(), 1u);
    EXPECT_EQ(subidas[0], std::make_pair(22, static_cast<void*>(nullptr)));
    // Opaque: the canvas colour where tiles meet, a faint light dot in the middle.
    EXPECT_EQ(texel(22, 0, 0), color_lienzo());
    const ImU32 centro = texel(22, 11, 11);
    EXPECT_EQ(centro >> IM_COL32_A_SHIFT, 255u);
    EXPECT_GT((centro >> IM_COL32_R_SHIFT) & 0xff, (color_lienzo() >> IM_COL32_R_SHIFT) & 0xff);
    // No other fill under the grid: the card's own drawing (its header's
    // fill, the separator's line) stops at the canvas's top edge.
    ImGuiWindow* tarjeta = prueba::buscar_ventana("##tarjeta");
    ASSERT_NE(tarjeta, nullptr);
    for (const ImDrawVert& x : tarjeta->DrawList->VtxBuffer) EXPECT_LT(x.pos.y, a.y0 + 4.0f);

    cuadro(1.01f, {0, 0});  // 22.22: same tile
    EXPECT_EQ(subidas.size(), 1u);
    v = cuadro(2.0f, {0, 0});
    ASSERT_EQ(subidas.size(), 2u);
    EXPECT_EQ(subidas[1].first, 44);
    EXPECT_EQ(subidas[1].second, reinterpret_cast<void*>(std::uintptr_t{101}));
    EXPECT_EQ(app_->textura_reticula.id, reinterpret_cast<void*>(std::uintptr_t{102}));
    EXPECT_FALSE(v.empty());

    // The light theme: the same step, a tile of its own colours; the dots darker.
    aplicar_tema(imgui_.ctx(), false);
    app_->ajustes.oscuro = false;
    cuadro(2.0f, {0, 0});
    ASSERT_EQ(subidas.size(), 3u);
    EXPECT_EQ(texel(44, 0, 0), color_lienzo());
    EXPECT_LT((texel(44, 22, 22) >> IM_COL32_R_SHIFT) & 0xff, (color_lienzo() >> IM_COL32_R_SHIFT) & 0xff);
}

TEST_F(Lienzo, DestinoDeDesplazamiento) {
    instalar(leer_fixture("todos_los_bloques.tolvani"));
    marco();
    const RectP a = area();
    const Caja& k = app_->cache_diagrama.diagrama.cajas[3];
    const float z = app_->zoom;
    // Puts the box `margen` px inside the left and top edges.
    const auto colocar = [&](float margen) {
        app_->desplazamiento = {margen - k.x0 * z, margen - k.y0 * z};
    };
    colocar(30);
    app_->ir_a = k.id;
    marco();
    EXPECT_EQ(app_->desplazamiento, (Punto2{30 - k.x0 * z, 30 - k.y0 * z}));
    EXPECT_FALSE(app_->ir_a);

    colocar(29);
    app_->ir_a = k.id;
    marco();
    const float cx = a.x0 + app_->desplazamiento.x + (k.x0 + k.x1) / 2 * z;
    const float cy = a.y0 + app_->desplazamiento.y + (k.y0 + k.y1) / 2 * z;
    EXPECT_NEAR(cx, (a.x0 + a.x1) / 2, 0.01f);
    EXPECT_NEAR(cy, (a.y0 + a.y1) / 2, 0.01f);

    const Punto2 d = app_->desplazamiento;
    app_->ir_a = "nadie";
    marco();
    EXPECT_FALSE(app_->ir_a);
    EXPECT_EQ(app_->desplazamiento, d);
}

TEST_F(Lienzo, ConsolaFlotanteSuReglaYSuArea) {
    marco();
    EXPECT_FALSE(activa(NOMBRE_CONSOLA_FLOTANTE));
    EXPECT_EQ(g_consolas, 0);
    app_->vista_amplia = true;  // even with no run
    marco();
    ASSERT_TRUE(activa(NOMBRE_CONSOLA_FLOTANTE));
    EXPECT_EQ(g_consolas, 1);
    const RectP a = area();
    ImGuiWindow* w = prueba::buscar_ventana(NOMBRE_CONSOLA_FLOTANTE);
    EXPECT_EQ(rect_de(w), (RectP{a.x1 - 376, a.y1 - 240 - 16, a.x1 - 16, a.y1 - 16}));
    app_->ajustes.consola_min = true;
    marco();
    EXPECT_EQ(rect_de(w), (RectP{a.x1 - 376, a.y1 - 46 - 16, a.x1 - 16, a.y1 - 16}));

    // The right bar unpinned: only while a run exists and the bar is not open.
    app_->vista_amplia = false;
    app_->ajustes.fijo_der = false;
    EXPECT_FALSE(consola_flotante_visible(*app_));
    app_->sesion = iniciar_sesion(app_->programa_actual, 1);
    EXPECT_TRUE(consola_flotante_visible(*app_));
    app_->panel_abierto_der = true;
    EXPECT_FALSE(consola_flotante_visible(*app_));
    app_->panel_abierto_der = false;
    app_->ajustes.fijo_der = true;
    EXPECT_FALSE(consola_flotante_visible(*app_));
}

// A long Main whose block 40 calls `sub`.
Programa programa_con_llamada() {
    Funcion main;
    main.id = "fmain";
    main.name = "Main";
    for (int i = 0; i < 40; ++i)
        main.body.push_back(Bloque{"m" + std::to_string(i), false, "", bloque::Asignar{"x", std::to_string(i)}});
    main.body.insert(main.body.begin(), Bloque{"dx", false, "", bloque::Declarar{"x", TipoDato::Integer, false, ""}});
    main.body.push_back(Bloque{"ll", false, "", bloque::Llamar{"sub", ""}});
    main.body.push_back(Bloque{"fin", false, "", bloque::Asignar{"x", "0"}});
    Funcion sub;
    sub.id = "fsub";
    sub.name = "sub";
    sub.body.push_back(Bloque{"s1", false, "", bloque::Comentario{"dentro"}});
    return programa_con({main, sub});
}

void avanzar_hasta(Sesion& s, std::string_view bloque) {
    for (int i = 0; i < 200 && s.estado == EstadoSesion::EnPausa; ++i) {
        if (s.posicion && s.posicion->bloque == bloque) return;
        avanzar_sesion(s);
    }
    FAIL() << "la ejecución no llegó a " << bloque;
}

TEST_F(Lienzo, SeguirLaEjecucion) {
    instalar(programa_con_llamada());
    marco();
    const RectP a = area();
    app_->sesion = iniciar_sesion(app_->programa_actual, 1);
    app_->ultimo_seguido.reset();
    const auto caja_en_pantalla = [&](std::string_view id) {
        for (const Caja& k : app_->cache_diagrama.diagrama.cajas)
            if (k.id == id) {
                const float ox = a.x0 + app_->desplazamiento.x, oy = a.y0 + app_->desplazamiento.y;
                const float z = app_->zoom;
                return RectP{ox + k.x0 * z, oy + k.y0 * z, ox + k.x1 * z, oy + k.y1 * z};
            }
        ADD_FAILURE() << "sin caja " << id;
        return RectP{};
    };

    // A paused block far below is centred once...
    avanzar_hasta(*app_->sesion, "m30");
    marco();
    EXPECT_TRUE(bien_a_la_vista(caja_en_pantalla("m30"), a));
    EXPECT_EQ(app_->ultimo_seguido, "m30");
    // ...then the view stays where the user pans it.
    app_->desplazamiento.y += 500;
    const Punto2 d = app_->desplazamiento;
    marco();
    marco();
    EXPECT_EQ(app_->desplazamiento, d);

    // Into the called function: one frame of the panel's fill only, another frame asked for at once.
    avanzar_hasta(*app_->sesion, "fsub:start");
    app_->vista_amplia = true;
    falsos_.ventana->repintados.clear();
    g_consolas = 0;
    marco();
    EXPECT_EQ(app_->funcion_visible, "fsub");
    ASSERT_FALSE(falsos_.ventana->repintados.empty());
    EXPECT_EQ(falsos_.ventana->repintados.back(), Duracion::zero());
    EXPECT_EQ(prueba::buscar_ventana(NOMBRE_LIENZO)->DrawList->VtxBuffer.Size, 0);
    EXPECT_FALSE(activa(NOMBRE_CONSOLA_FLOTANTE));
    EXPECT_EQ(g_consolas, 0);
    marco();
    EXPECT_EQ(app_->cache_diagrama.funcion, "fsub");
    // Centred, then its start terminal brought into view.
    EXPECT_TRUE(bien_a_la_vista(caja_en_pantalla("fsub:start"), a));
    EXPECT_GT(prueba::buscar_ventana(NOMBRE_LIENZO)->DrawList->VtxBuffer.Size, 0);
    EXPECT_EQ(g_consolas, 1);

    // Back into the long caller: the current block is brought into view.
    avanzar_hasta(*app_->sesion, "fin");
    marco();
    EXPECT_EQ(app_->funcion_visible, "fmain");
    marco();
    EXPECT_TRUE(bien_a_la_vista(caja_en_pantalla("fin"), a));

    // Not following: nothing moves.
    app_->seguir_ejecucion = false;
    app_->desplazamiento = {0, 0};
    avanzar_sesion(*app_->sesion);
    marco();
    EXPECT_EQ(app_->desplazamiento, (Punto2{0, 0}));
}

TEST(FuentesLienzo, SimbolosRealesEnLasDosHorneadasYLeyendasDentroDeSusCajas) {
    prueba::ImGuiSinVentana imgui;
    for (FamiliaLienzo f : {FamiliaLienzo::Proporcional, FamiliaLienzo::Negrita}) {
        ImFont* fuente = fuente_lienzo(f);
        ASSERT_NE(fuente, nullptr);
        EXPECT_EQ(fuente->FontSize, TAM_HORNEADO_LIENZO);
        for (char16_t c : std::u16string(u"⇒←→…×—·")) {
            EXPECT_NE(fuente->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << int(c);
        }
    }
    // Captions measured by the width function and drawn at 2.5 stay inside their boxes.
    const Programa p = leer_fixture("todos_los_bloques.tolvani");
    ImFont* fuente = fuente_lienzo(FamiliaLienzo::Proporcional);
    for (const Funcion& fn : p.functions) {
        const DiagramaFuncion d = diagramar_funcion(fn, medidor_lienzo());
        for (const Caja& k : d.cajas) {
            const float z = 2.5f;
            const ImVec2 m = fuente->CalcTextSizeA(TAM_LEYENDA * z, FLT_MAX, 0, k.texto.c_str());
            EXPECT_LE(m.x, (k.x1 - k.x0) * z) << k.texto;
            EXPECT_LE(m.y, (k.y1 - k.y0) * z) << k.texto;
        }
    }
}

TEST(AdaptadorImGui, PoligonosRellenosEnSentidoHorarioYDiscontinuas) {
    prueba::ImGuiSinVentana imgui;
    // The right-pointing arrow's points run counter-clockwise on screen.
    const std::array<Punto, 3> flecha{Punto{92, 95}, Punto{92, 105}, Punto{100, 100}};
    EXPECT_LT(area_doble(flecha), 0.0f);
    imgui.marco([&] {
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        const int antes = dl->VtxBuffer.Size;
        PintorImGui p(dl);
        p.poligono(flecha, hex(0x6b7570), std::nullopt, 0);
        // Anti-aliasing: the transparent fringe must lie outside the solid core.
        const float cx = (92 + 92 + 100) / 3.0f, cy = 100;
        float solido = 0, borde = 0;
        int ns = 0, nb = 0;
        for (int i = antes; i < dl->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = dl->VtxBuffer[i];
            const float dist = std::hypot(v.pos.x - cx, v.pos.y - cy);
            if ((v.col >> IM_COL32_A_SHIFT) == 0) borde += dist, ++nb;
            else solido += dist, ++ns;
        }
        ASSERT_GT(nb, 0);
        ASSERT_GT(ns, 0);
        EXPECT_GT(borde / nb, solido / ns);

        // A dash of 0 or not a number draws nothing and returns.
        const std::array<Punto, 4> r{Punto{0, 0}, Punto{40, 0}, Punto{40, 24}, Punto{0, 24}};
        const int n = dl->VtxBuffer.Size;
        p.discontinua(r, true, hex(0), 1, 0, 3);
        p.discontinua(r, true, hex(0), 1, std::nanf(""), 3);
        p.discontinua(r, true, hex(0), 1, -1, 3);
        p.discontinua(r, true, hex(0), 1, 5, std::nanf(""));
        EXPECT_EQ(dl->VtxBuffer.Size, n);
        p.discontinua(r, true, hex(0), 1, 5, 3);
        EXPECT_GT(dl->VtxBuffer.Size, n);
    });
}

// Position of a point along the 40 × 24 rectangle's outline, from (0, 0) clockwise.
float a_lo_largo(Punto q) {
    if (q.y == 0 && q.x < 40) return q.x;
    if (q.x == 40 && q.y < 24) return 40 + q.y;
    if (q.y == 24 && q.x > 0) return 64 + (40 - q.x);
    return 104 + (24 - q.y);
}

TEST(Discontinuas, RectanguloCerradoDieciseisGuionesQueDoblanLasEsquinas) {
    const std::array<Punto, 4> r{Punto{0, 0}, Punto{40, 0}, Punto{40, 24}, Punto{0, 24}};
    const auto g = cortar_discontinua(r, true, 5, 3);
    ASSERT_EQ(g.size(), 16u);
    for (std::size_t i = 0; i < g.size(); ++i) {
        float largo = 0;
        for (std::size_t j = 1; j < g[i].size(); ++j)
            largo += std::hypot(g[i][j].x - g[i][j - 1].x, g[i][j].y - g[i][j - 1].y);
        EXPECT_NEAR(largo, 5.0f, 1e-4f) << i;
        // Each dash starts 8 after the previous one: gaps of 3 along the path.
        EXPECT_NEAR(a_lo_largo(g[i].front()), 8.0f * i, 1e-4f) << i;
    }
    EXPECT_EQ(g[0].front(), (Punto{0, 0}));
    // A dash turns a corner with its length kept; a gap does too.
    const std::array<Punto, 3> esquina{Punto{0, 0}, Punto{4, 0}, Punto{4, 10}};
    EXPECT_EQ(cortar_discontinua(esquina, false, 5, 3),
              (std::vector<std::vector<Punto>>{{{0, 0}, {4, 0}, {4, 1}}, {{4, 4}, {4, 9}}}));
    // Open paths stop at their last point.
    const std::array<Punto, 2> l{Punto{0, 0}, Punto{12, 0}};
    const auto a = cortar_discontinua(l, false, 5, 3);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1], (std::vector<Punto>{{8, 0}, {12, 0}}));
    EXPECT_TRUE(cortar_discontinua(l, false, 0, 3).empty());
    EXPECT_TRUE(cortar_discontinua(l, false, std::nanf(""), 3).empty());
    EXPECT_TRUE(cortar_discontinua(l, false, 5, -1).empty());
    const std::array<Punto, 2> infinita{Punto{0, 0}, Punto{INFINITY, 0}};
    EXPECT_TRUE(cortar_discontinua(infinita, false, 5, 3).empty());
}

}  // namespace
}  // namespace tolvani
