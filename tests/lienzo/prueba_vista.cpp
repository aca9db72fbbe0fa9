// The canvas view's pure rules: fit and centre (with their not-a-number
// rows), zoom about a point, the wheel, the grid, the scroll target's band
// and the floating console's place.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "diagrama/tema.hpp"
#include "lienzo/pintor_imgui.hpp"
#include "lienzo/reticula.hpp"
#include "lienzo/vista.hpp"

namespace tolvani {
namespace {

const float NaN = std::nanf("");
const float INF = INFINITY;

// Equal, or both not a number.
bool igual(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(Vista, AjusteConSusFilasSinNumero) {
    struct Fila {
        const char* caso;
        float W, H, ancho, alto;
        float zoom, x;
    };
    // The rows show a zoom of (size − 24) / content, taken on each axis and held to the range 0.2
    // to 1.25. For example, (1000 − 24) / 800 = 1.22. An axis that divides to NaN or infinity
    // (0/0, 776/0) is ignored. If both axes give NaN, NaN passes straight through. x centres the
    // scaled width and may go negative (−300 for 8000 at 0.2).
    const Fila filas[] = {
        {"pequeño: se detiene en 1.25", 1000, 800, 200, 300, 1.25f, 375},
        {"grande: se detiene en 0.2", 1000, 800, 300, 50000, 0.2f, 470},
        {"más ancho que el lienzo a 0.2", 1000, 800, 8000, 50000, 0.2f, -300},
        {"alto justo", 1000, 424, 100, 400, 1.0f, 450},
        {"h no es número: z = w", 1000, 24, 800, 0, (1000 - 24) / 800.0f, (1000 - 800 * ((1000 - 24) / 800.0f)) * 0.5f},
        {"solo w no es número: z = h", 24, 800, 0, 7760, 0.2f, 12},
        {"ambos sin número: pasa sin cambio", 24, 24, 0, 0, NaN, NaN},
        {"h infinito: z = w", 1000, 800, 4880, 0, 0.2f, (1000 - 4880 * 0.2f) * 0.5f},
    };
    for (const Fila& f : filas) {
        SCOPED_TRACE(f.caso);
        // y is always 0, so the diagram starts at the top.
        const Vista v = vista_ajustada(f.W, f.H, f.ancho, f.alto);
        EXPECT_TRUE(igual(v.zoom, f.zoom)) << v.zoom;
        EXPECT_TRUE(igual(v.desplazamiento.x, f.x)) << v.desplazamiento.x;
        EXPECT_EQ(v.desplazamiento.y, 0.0f);
    }
}

TEST(Vista, CentradoConSusFilasSinNumero) {
    struct Fila {
        float W, ancho, zoom, x;
    };
    // x is (W − width·zoom) / 2, for example (1000 − 3000·0.2) / 2 = 200. Content wider than the
    // view gives 0 here, unlike the fit rows. A NaN or infinite input also gives 0.
    for (const Fila& f : {Fila{1000, 200, 1, 400}, Fila{1000, 3000, 0.2f, 200}, Fila{1000, 6000, 0.2f, 0},
                          Fila{1000, 200, NaN, 0}, Fila{1000, INF, 0, 0}, Fila{NaN, 200, 1, 0}}) {
        EXPECT_EQ(x_centrada(f.W, f.ancho, f.zoom), f.x) << f.W << " " << f.ancho << " " << f.zoom;
    }
}

TEST(Vista, ZoomSobreElPunteroYSusLimitesBitABit) {
    // Ten notches in, then ten out, about one point: the layout point under it stays.
    Vista v{1.0f, {37.0f, -120.0f}};
    const Punto2 d{613.0f, 417.0f};
    const auto punto_bajo = [&](const Vista& w) {
        return Punto2{(d.x - w.desplazamiento.x) / w.zoom, (d.y - w.desplazamiento.y) / w.zoom};
    };
    const Punto2 antes = punto_bajo(v);
    // Ten notches are enough to reach ZOOM_MAX from 1.
    for (int i = 0; i < 10; ++i) v = zoom_sobre(v, factor_rueda(1, true), d);
    EXPECT_EQ(v.zoom, ZOOM_MAX);
    // At the bound one more notch changes nothing, bit for bit.
    const Vista en_limite = v;
    v = zoom_sobre(v, factor_rueda(1, true), d);
    EXPECT_EQ(std::memcmp(&v, &en_limite, sizeof v), 0);
    for (int i = 0; i < 10; ++i) v = zoom_sobre(v, factor_rueda(-1, true), d);
    const Punto2 despues = punto_bajo(v);
    // Scaling by the zoom turns the check into a check in pixels, so the tolerance is half a pixel
    // on screen.
    EXPECT_NEAR(despues.x * v.zoom, antes.x * v.zoom, 0.5f);
    EXPECT_NEAR(despues.y * v.zoom, antes.y * v.zoom, 0.5f);
    EXPECT_NEAR(v.desplazamiento.x, d.x - antes.x * v.zoom, 0.5f);

    Vista abajo{0.2f, {5.5f, 6.25f}};
    // At zoom 0.2 a step out leaves the view byte for byte as it was, offset included.
    const Vista tras = zoom_sobre(abajo, 1 / 1.1f, d);
    EXPECT_EQ(std::memcmp(&abajo, &tras, sizeof abajo), 0);
}

TEST(Vista, RuedaYFactorDeZoom) {
    // A factor applies only with the flag set. Zero notches give 1, and negative notches give the
    // reciprocal powers.
    EXPECT_EQ(factor_rueda(1, false), 1.0f);
    EXPECT_EQ(factor_rueda(0, true), 1.0f);
    EXPECT_FLOAT_EQ(factor_rueda(1, true), FACTOR_MUESCA);
    EXPECT_FLOAT_EQ(factor_rueda(-2, true), 1 / (FACTOR_MUESCA * FACTOR_MUESCA));
    // Without the flag the vertical wheel scrolls y; with it, the vertical wheel scrolls x. A
    // horizontal wheel scrolls x.
    EXPECT_EQ(desplazamiento_rueda(1, 0, false), (Punto2{0, PIXELES_MUESCA}));
    EXPECT_EQ(desplazamiento_rueda(-1, 0, true), (Punto2{-PIXELES_MUESCA, 0}));
    EXPECT_EQ(desplazamiento_rueda(0, 2, false), (Punto2{2 * PIXELES_MUESCA, 0}));
}

TEST(Reticula, PasoYDesfases) {
    // The step is 22 at zoom 1 and scales with the zoom (44 at 2, 11 at 0.5). It never goes below
    // 11, which is also what a NaN zoom gets.
    EXPECT_EQ(reticula(1.0f, {}).paso, 22.0f);
    EXPECT_EQ(reticula(0.5f, {}).paso, 11.0f);
    EXPECT_EQ(reticula(0.3f, {}).paso, 11.0f);
    EXPECT_EQ(reticula(NaN, {}).paso, 11.0f);
    EXPECT_EQ(reticula(2.0f, {}).paso, 44.0f);
    const Reticula r = reticula(1.0f, {-5, 7});
    // The offsets are the origin brought into [0, step): −5 gives 17, and −44 and 66 give 0.
    EXPECT_EQ(r.ox, 17.0f);
    EXPECT_EQ(r.oy, 7.0f);
    const Reticula q = reticula(1.0f, {-44, 66});
    EXPECT_EQ(q.ox, 0.0f);
    EXPECT_EQ(q.oy, 0.0f);
}

// The tile's dot, stretched over one step, covers about as much as an
// anti-aliased circle of radius 1 (3.4 pixels' worth), whatever the step.
TEST(Reticula, TileConUnPuntoDeRadioUnoEnPantalla) {
    for (float paso : {11.0f, 13.9f, 22.0f, 27.5f, 55.0f}) {
        const int lado = lado_tile_reticula(paso);
        // The tile side is the step rounded to whole pixels.
        EXPECT_NEAR(static_cast<float>(lado), paso, 0.5f);
        const std::vector<std::uint8_t> t = tile_reticula(lado, paso);
        ASSERT_EQ(t.size(), static_cast<std::size_t>(lado * lado * 4));
        double cobertura = 0;
        for (std::size_t i = 0; i < t.size(); i += 4) {
            // The colour channels stay white, and only alpha carries the dot.
            EXPECT_EQ(t[i], 255);
            cobertura += t[i + 3] / 255.0;
        }
        // This undoes the rounding of the side, for example 14 against 13.9, so the coverage is
        // compared in screen pixels.
        const double escala = lado / paso;
        EXPECT_NEAR(cobertura / (escala * escala), 3.4, 0.35) << paso;
        // The centre is lit; the edges (where tiles meet) are clear.
        const auto alfa = [&](int x, int y) { return t[(static_cast<std::size_t>(y) * lado + x) * 4 + 3]; };
        EXPECT_GT(alfa(lado / 2, lado / 2), 100);
        EXPECT_EQ(alfa(0, 0), 0);
        EXPECT_EQ(alfa(lado - 1, lado / 2), 0);
    }
    EXPECT_EQ(lado_tile_reticula(NaN), 11);
}

TEST(Reticula, ColoresPremultiplicadosLleganComoAlfaRecto) {
    // a_imgui turns a premultiplied colour into straight alpha.
    EXPECT_EQ(a_imgui(color_puntos_reticula(Tema::Oscuro)), IM_COL32(255, 255, 255, 14));
    EXPECT_EQ(a_imgui(color_puntos_reticula(Tema::Claro)), IM_COL32(11, 11, 11, 24));
    // Zero alpha gives all zeros.
    EXPECT_EQ(a_imgui(ColorP{0, 0, 0, 0}), IM_COL32(0, 0, 0, 0));
    EXPECT_EQ(a_imgui(hex(0x16a34a)), IM_COL32(0x16, 0xa3, 0x4a, 255));
}

TEST(Vista, BandaDelDestino) {
    const RectP a{0, 0, 1000, 800};
    // The target must lie at least 30 px inside every edge of the area, and each side is checked.
    // A NaN coordinate fails.
    EXPECT_TRUE(bien_a_la_vista({30, 30, 970, 770}, a));
    EXPECT_FALSE(bien_a_la_vista({29, 30, 100, 100}, a));
    EXPECT_FALSE(bien_a_la_vista({30, 30, 971, 100}, a));
    EXPECT_FALSE(bien_a_la_vista({30, 30, 100, 771}, a));
    EXPECT_FALSE(bien_a_la_vista({30, 29, 100, 100}, a));
    EXPECT_FALSE(bien_a_la_vista({NaN, 30, 100, 100}, a));
}

TEST(Vista, EstadoDePintura) {
    // Paused and finished draw alike (0); waiting for input is 1 and an error is 2.
    EXPECT_EQ(estado_de_pintura(EstadoSesion::EnPausa), 0);
    EXPECT_EQ(estado_de_pintura(EstadoSesion::Finalizado), 0);
    EXPECT_EQ(estado_de_pintura(EstadoSesion::EsperandoEntrada), 1);
    EXPECT_EQ(estado_de_pintura(EstadoSesion::ConError), 2);
}

TEST(ConsolaFlotante, LugarYMedidas) {
    const RectP a{100, 50, 1100, 850};
    // The console is 360 × 240, placed 16 px in from the right and bottom: 1100 − 16 = 1084 and
    // 1084 − 360 = 724. When collapsed it keeps the same bottom and is 46 tall: 834 − 46 = 788.
    EXPECT_EQ(area_consola_flotante(a, false), (RectP{724, 594, 1084, 834}));
    EXPECT_EQ(area_consola_flotante(a, true), (RectP{724, 788, 1084, 834}));
}

}  // namespace
}  // namespace tolvani
