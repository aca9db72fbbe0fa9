// What changed between two frames' draw data: the rectangles must cover every
// triangle that differs, old and new, and leave out what stayed.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "estilo/imgui_sin_ventana.hpp"
#include "estilo/iconos.hpp"
#include "marco/danos.hpp"
#include "marco/presentar.hpp"

namespace tolvani {
namespace {

using Zona = Danos::Zona;

// A filled box in display coordinates, from (x0, y0) to (x1, y1); two boxes with the same corners
// but different colours draw the same triangles with different vertex colours.
struct Caja {
    float x0, y0, x1, y1;
    ImU32 color = IM_COL32(200, 10, 10, 255);
};

// A frame of draw lists, each a series of filled boxes inside the whole display.
class MarcoDanos {
public:
    // Each list shares the current ImGui context's draw-list data, so the context (the fixture's
    // imgui_) must exist before a MarcoDanos is built.
    explicit MarcoDanos(int listas) {
        for (int i = 0; i < listas; ++i) listas_.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
    }
    // Draws list `n` again with `cajas` (clipped to `recorte`).
    void dibujar(int n, const std::vector<Caja>& cajas, ImVec4 recorte = {0, 0, 1440, 900}) {
        ImDrawList& l = *listas_[static_cast<std::size_t>(n)];
        // Clears what the list held from the previous frame; without it the new boxes would be
        // appended after the old ones and every later comparison would see both.
        l._ResetForNewFrame();
        // The clip rectangle is stored with the draw command, which is how a narrowed clip with
        // identical vertices still shows up as a change.
        l.PushClipRect({recorte.x, recorte.y}, {recorte.z, recorte.w});
        for (const Caja& c : cajas) l.AddRectFilled({c.x0, c.y0}, {c.x1, c.y1}, c.color);
        l.PopClipRect();
    }
    // The draw data of the lists in `orden` (all, in order, by default).
    ImDrawData& datos(std::vector<int> orden = {}, ImVec2 tam = {1440, 900}) {
        // An empty order means every list, in index order.
        if (orden.empty())
            for (std::size_t i = 0; i < listas_.size(); ++i) orden.push_back(static_cast<int>(i));
        // punteros_ is a member because CmdLists points into it after return; each call rebuilds
        // it and datos_, so a reference from an earlier call then describes the new order.
        punteros_.clear();
        for (int i : orden) punteros_.push_back(listas_[static_cast<std::size_t>(i)].get());
        datos_ = ImDrawData{};
        datos_.Valid = true;
        datos_.CmdLists = punteros_.data();
        datos_.CmdListsCount = static_cast<int>(punteros_.size());
        datos_.DisplayPos = {0, 0};
        // The default 1440 × 900 matches the default clip in dibujar; any other size is a change
        // of the window's shape.
        datos_.DisplaySize = tam;
        datos_.FramebufferScale = {1, 1};
        return datos_;
    }

private:
    std::vector<std::unique_ptr<ImDrawList>> listas_;
    std::vector<ImDrawList*> punteros_;
    ImDrawData datos_;
};

// True when some zone fully encloses the box, edges included; for example a zone from (190, 190)
// to (330, 280) holds both a and a_movida.
bool contiene(const std::vector<Zona>& zonas, const Caja& c) {
    for (const Zona& z : zonas)
        if (z.x0 <= c.x0 && z.y0 <= c.y0 && z.x1 >= c.x1 && z.y1 >= c.y1) return true;
    return false;
}
// Overlap with strict comparisons, so a zone that only shares an edge with the box does not touch
// it: a zone ending at x = 300 and a box starting at 300 give 300 < 300, false.
bool toca(const std::vector<Zona>& zonas, const Caja& c) {
    for (const Zona& z : zonas)
        if (z.x0 < c.x1 && c.x0 < z.x1 && z.y0 < c.y1 && c.y0 < z.y1) return true;
    return false;
}

// imgui_ is declared before danos_, so the ImGui context is created first and destroyed last.
class DanosPrueba : public ::testing::Test {
protected:
    prueba::ImGuiSinVentana imgui_;
    Danos danos_;
};

TEST_F(DanosPrueba, ElPrimerMarcoEsEnteroYUnoIgualNoPideNada) {
    MarcoDanos m(2);
    m.dibujar(0, {{10, 10, 100, 40}});
    m.dibujar(1, {{200, 200, 300, 260}});
    // No earlier frame to compare against: the result is nullopt, which these tests read as the
    // whole window.
    EXPECT_EQ(danos_.comparar(m.datos()), std::nullopt);
    const auto igual = danos_.comparar(m.datos());
    ASSERT_TRUE(igual.has_value());
    EXPECT_TRUE(igual->empty());
    // After olvidar the stored frame is gone and the next comparison behaves like the first.
    danos_.olvidar();
    EXPECT_EQ(danos_.comparar(m.datos()), std::nullopt);
}

// Each case changes list 1 between two frames; list 0 (a box at the top
// left) and the other boxes of list 1 stay.
TEST_F(DanosPrueba, CubreLoViejoYLoNuevoDeCadaCambioYNadaMas) {
    const Caja fija{10, 10, 100, 40};
    const Caja a{200, 200, 300, 260}, b{400, 200, 500, 260}, c{600, 600, 700, 660};
    struct Caso {
        const char* nombre;
        std::vector<Caja> antes, despues;
        std::vector<Caja> cubiertas;  // must lie inside the zones
        std::vector<Caja> intactas;   // must not be touched
    };
    // a_movida is a shifted by (20, 10); b_roja has b's corners with another colour; nueva lies
    // below b and above c.
    const Caja a_movida{220, 210, 320, 270}, b_roja{400, 200, 500, 260, IM_COL32(0, 90, 0, 255)};
    const Caja nueva{420, 420, 460, 460};
    // Inserting or removing nueva shifts the vertices and indices of every later box in list 1,
    // yet b and c must stay untouched: identical triangles at other buffer positions must not
    // count as changed.
    const std::vector<Caso> casos = {
        {"una caja se mueve", {a, b, c}, {a_movida, b, c}, {a, a_movida}, {b, c, fija}},
        {"una caja cambia de color", {a, b, c}, {a, b_roja, c}, {b}, {a, c, fija}},
        {"una caja aparece en medio", {a, b, c}, {a, nueva, b, c}, {nueva}, {a, b, c, fija}},
        {"una caja desaparece", {a, nueva, b, c}, {a, b, c}, {nueva}, {a, b, c, fija}},
        {"la última cambia", {a, b, c}, {a, b}, {c}, {a, b, fija}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // A fresh Danos and frame per case, so no stored frame carries over from the previous
        // case.
        Danos d;
        MarcoDanos m(2);
        m.dibujar(0, {fija});
        m.dibujar(1, k.antes);
        // This call only stores the frame to compare against.
        ASSERT_EQ(d.comparar(m.datos()), std::nullopt);
        m.dibujar(1, k.despues);
        const auto zonas = d.comparar(m.datos());
        ASSERT_TRUE(zonas.has_value());
        ASSERT_FALSE(zonas->empty());
        EXPECT_LE(zonas->size(), static_cast<std::size_t>(Danos::MAX_ZONAS));
        for (const Caja& x : k.cubiertas) EXPECT_TRUE(contiene(*zonas, x)) << x.x0 << "," << x.y0;
        for (const Caja& x : k.intactas) EXPECT_FALSE(toca(*zonas, x)) << x.x0 << "," << x.y0;
    }
}

TEST_F(DanosPrueba, UnRecorteNuevoCuentaComoCambio) {
    MarcoDanos m(1);
    const Caja a{200, 200, 300, 260};
    m.dibujar(0, {a});
    // The result is dropped; the call only stores the first frame.
    danos_.comparar(m.datos());
    // The clip now ends at x = 250, cutting the box (200 to 300) in half while its vertices stay
    // the same.
    m.dibujar(0, {a}, {0, 0, 250, 900});
    const auto zonas = danos_.comparar(m.datos());
    ASSERT_TRUE(zonas.has_value());
    EXPECT_TRUE(contiene(*zonas, a));  // the part cut away must be drawn again
}

TEST_F(DanosPrueba, MuchosCambiosQuedanEnPocasZonasQueLosCubren) {
    std::vector<Caja> antes, despues;
    for (int i = 0; i < 9; ++i) {
        // x runs from 20 for list 0 to 20 + 150 × 8 = 1220 for list 8, so the changed boxes form a
        // row at y 20 to 60 and the unchanged ones a row at y 700 to 740.
        const float x = 20.0f + 150.0f * static_cast<float>(i);
        antes.push_back({x, 20, x + 40, 60});
        despues.push_back({x, 20, x + 40, 60, IM_COL32(0, 0, 200, 255)});
        antes.push_back({x, 700, x + 40, 740});  // unchanged boxes between the changed ones
        despues.push_back({x, 700, x + 40, 740});
    }
    MarcoDanos m(9);
    // Boxes were pushed in pairs, so index 2i is list i's changed box and 2i + 1 its unchanged
    // one.
    for (int i = 0; i < 9; ++i) m.dibujar(i, {antes[static_cast<std::size_t>(2 * i)], antes[static_cast<std::size_t>(2 * i + 1)]});
    danos_.comparar(m.datos());
    for (int i = 0; i < 9; ++i) m.dibujar(i, {despues[static_cast<std::size_t>(2 * i)], despues[static_cast<std::size_t>(2 * i + 1)]});
    const auto zonas = danos_.comparar(m.datos());
    ASSERT_TRUE(zonas.has_value());
    EXPECT_LE(zonas->size(), static_cast<std::size_t>(Danos::MAX_ZONAS));
    // Zones may merge the changed boxes to keep within MAX_ZONAS, but must never reach down to the
    // unchanged row.
    for (std::size_t i = 0; i < despues.size(); i += 2) EXPECT_TRUE(contiene(*zonas, despues[i]));
    for (std::size_t i = 1; i < despues.size(); i += 2) EXPECT_FALSE(toca(*zonas, despues[i]));
}

TEST_F(DanosPrueba, PideLaVentanaEnteraCuandoCambiaSuFormaOLaMayorParte) {
    MarcoDanos m(3);
    m.dibujar(0, {{10, 10, 100, 40}});
    m.dibujar(1, {{200, 200, 300, 260}});
    m.dibujar(2, {{600, 600, 700, 660}});
    // Returns a Danos that has stored the frame in the default order, so every block below starts
    // from the same comparison.
    const auto primero = [&] {
        Danos d;
        d.comparar(m.datos());
        return d;
    };
    {
        Danos d = primero();
        // The same three lists, with lists 1 and 2 swapped.
        EXPECT_EQ(d.comparar(m.datos({0, 2, 1})), std::nullopt) << "windows reordered";
    }
    {
        Danos d = primero();
        EXPECT_EQ(d.comparar(m.datos({0, 1})), std::nullopt) << "a window gone";
    }
    {
        Danos d = primero();
        EXPECT_EQ(d.comparar(m.datos({}, {1100, 700})), std::nullopt) << "another size";
    }
    {
        Danos d = primero();
        // Redraws list 1 as one box over the whole 1440 × 900 display.
        m.dibujar(1, {{0, 0, 1440, 900}});
        EXPECT_EQ(d.comparar(m.datos()), std::nullopt) << "most of the window";
    }
}

// Once the renderer has the atlas, its pixels and build input go; the fonts
// still measure and find every glyph as before, and a rebuilt atlas (fonts
// installed again) has its pixels again for the renderer.
TEST(AsentarAtlas, SueltaLosPixelesSinCambiarLasFuentesYUnAtlasNuevoVuelveASubirse) {
    // Propio gives the context an atlas of its own, which this test frees and rebuilds.
    prueba::ImGuiSinVentana imgui(prueba::ImGuiSinVentana::Atlas::Propio);
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const char* texto = "Año ← π ✓ mayor ≥ 10";
    ImFont* f = fuente(Familia::Proporcional, TAM_CUERPO);
    // A max width of 1e9 and a wrap width of 0 measure the text on one line, neither wrapped nor
    // cut.
    const ImVec2 antes = f->CalcTextSizeA(f->FontSize, 1e9f, 0, texto);
    ASSERT_NE(atlas.TexPixelsAlpha8, nullptr);
    ASSERT_NE(atlas.TexPixelsRGBA32, nullptr);

    asentar_atlas(atlas);
    EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr);
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
    // Besides the pixels, the font build input is released, while the atlas still reports itself
    // built.
    EXPECT_TRUE(atlas.ConfigData.empty());
    EXPECT_TRUE(atlas.IsBuilt());
    const ImVec2 despues = f->CalcTextSizeA(f->FontSize, 1e9f, 0, texto);
    EXPECT_EQ(antes.x, despues.x);
    EXPECT_EQ(antes.y, despues.y);
    // Every icon in ICONOS_USADOS must still resolve to its own glyph, not the fallback.
    for (char16_t c : ICONOS_USADOS) EXPECT_NE(f->FindGlyphNoFallback(c), nullptr);
    asentar_atlas(atlas);  // nothing left to free: no harm

    instalar_fuentes(ImGui::GetIO());
    EXPECT_NE(atlas.TexPixelsAlpha8, nullptr);
    ImFont* g = fuente(Familia::Proporcional, TAM_CUERPO);
    // The rebuilt font measures the text exactly as the original did.
    EXPECT_EQ(g->CalcTextSizeA(g->FontSize, 1e9f, 0, texto).x, antes.x);
}

}  // namespace
}  // namespace tolvani
