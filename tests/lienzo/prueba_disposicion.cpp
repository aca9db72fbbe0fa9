// The run's marks and the breakpoints' conditions on the canvas never cover
// one another, a box or a connector, and a value is shortened only where its
// whole text would not fit: over every
// function of the examples and a function of 2 000 blocks, with every block
// counted to six digits and carrying a value, at three zooms, window by
// window down the diagram.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "diagrama/diagrama.hpp"
#include "lienzo/disposicion.hpp"
#include "lienzo/pintor.hpp"
#include "modelo/ejemplos.hpp"
#include "texto/texto.hpp"
#include "funcion_grande.hpp"
#include "pintor_grabador.hpp"

namespace tolvani {
namespace {

using prueba::PintorGrabador;

bool se_cruzan(RectP a, RectP b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

std::string nombre(TipoSuperpuesto t) {
    switch (t) {
        case TipoSuperpuesto::Etiqueta: return "etiqueta";
        case TipoSuperpuesto::Marca: return "marca";
        case TipoSuperpuesto::Actual: return "actual";
        case TipoSuperpuesto::Conteo: return "conteo";
        case TipoSuperpuesto::Valor: return "valor";
        case TipoSuperpuesto::Condicion: return "condición";
    }
    return "?";
}

struct DatosDisposicion {
    std::map<std::string, std::uint32_t> conteos;
    std::map<std::string, bool> ramas;
    SuperposicionDepuracion sup;
};

// Every block ran 499 999 times; values alternate long and short; every
// decision went its true way.
DatosDisposicion datos_de(const DiagramaFuncion& d) {
    DatosDisposicion r;
    bool largo = false;
    for (const Caja& k : d.cajas) {
        r.conteos[k.id] = 499999;
        r.sup.valores[k.id] = {largo ? "⇒ suma=12345 · promedio=3.14159 · nombre=Ana María" : "⇒ 3", 1.0f};
        largo = !largo;
        if (k.forma == FormaCaja::Decision) r.ramas[k.id] = true;
    }
    r.sup.ramas = &r.ramas;
    return r;
}

// Checks one frame's marks; returns how many it looked at.
std::size_t revisar(const DiagramaFuncion& d, const ContextoPintura& ctx, const std::string& donde) {
    PintorGrabador medidor;
    const DisposicionSuperpuesta disp = disponer_superposiciones(medidor, d, ctx);
    const auto& el = disp.elementos;
    std::vector<RectP> cajas;
    for (const Caja& k : d.cajas)
        cajas.push_back({ctx.origen.x + k.x0 * ctx.zoom, ctx.origen.y + k.y0 * ctx.zoom,
                         ctx.origen.x + k.x1 * ctx.zoom, ctx.origen.y + k.y1 * ctx.zoom});
    // The connectors' segments on screen, as wide as they are drawn.
    std::vector<RectP> tramos;
    for (const Trazo& t : d.trazos) {
        const auto* l = std::get_if<trazo::Linea>(&t);
        if (l == nullptr) continue;
        for (std::size_t i = 1; i < l->puntos.size(); ++i) {
            const Punto a{ctx.origen.x + l->puntos[i - 1].x * ctx.zoom, ctx.origen.y + l->puntos[i - 1].y * ctx.zoom};
            const Punto b{ctx.origen.x + l->puntos[i].x * ctx.zoom, ctx.origen.y + l->puntos[i].y * ctx.zoom};
            tramos.push_back({std::min(a.x, b.x) - 0.5f, std::min(a.y, b.y) - 0.5f, std::max(a.x, b.x) + 0.5f,
                              std::max(a.y, b.y) + 0.5f});
        }
    }
    for (std::size_t i = 0; i < el.size(); ++i) {
        const Superpuesto& a = el[i];
        // What lies out of view hides nothing.
        if (a.tipo == TipoSuperpuesto::Etiqueta || !se_cruzan(a.rect, ctx.area)) continue;
        // No mark lies on a line: it would hide where the line goes.
        for (const RectP& t : tramos)
            EXPECT_FALSE(se_cruzan(a.rect, t)) << donde << ": " << nombre(a.tipo) << " de " << a.bloque
                                               << " sobre una línea en x " << t.x0 << ".." << t.x1 << ", y " << t.y0
                                               << ".." << t.y1;
        for (std::size_t j = 0; j < el.size(); ++j) {
            if (j == i || (j < i && el[j].tipo != TipoSuperpuesto::Etiqueta)) continue;
            EXPECT_FALSE(se_cruzan(a.rect, el[j].rect))
                << donde << ": " << nombre(a.tipo) << " de " << a.bloque << " sobre " << nombre(el[j].tipo) << " de "
                << el[j].bloque;
        }
        for (std::size_t c = 0; c < cajas.size(); ++c)
            EXPECT_FALSE(se_cruzan(a.rect, cajas[c]))
                << donde << ": " << nombre(a.tipo) << " de " << a.bloque << " sobre la caja " << d.cajas[c].id;
        EXPECT_FALSE(a.tipo == TipoSuperpuesto::Conteo && a.acortado) << donde;
        if (a.tipo != TipoSuperpuesto::Valor || !a.acortado) continue;
        // Shortened: the whole text would have met something placed before
        // it or a box, or passed the canvas's edge (the last 22 px, with 60
        // px always allowed).
        const std::string& entero = ctx.superposicion->valores.at(std::string(a.bloque)).texto;
        const Punto m = PintorGrabador::medida(a.tamano, entero);
        const Punto t = a.texto_en;
        const float px = RELLENO_VALOR_X * ctx.zoom, py = RELLENO_VALOR_Y * ctx.zoom;
        const RectP completo{t.x - px, t.y - py, t.x + m.x + px, t.y + m.y + py};
        bool choca = m.x > std::max(ctx.area.x1 - t.x - 22 * ctx.zoom, 60.0f);
        for (std::size_t j = 0; j < i && !choca; ++j) choca = se_cruzan(completo, el[j].rect);
        for (std::size_t c = 0; c < cajas.size() && !choca; ++c) choca = se_cruzan(completo, cajas[c]);
        EXPECT_TRUE(choca) << donde << ": " << a.texto << " acortado sin necesidad";
    }
    return el.size();
}

// The zooms each function is looked through at.
constexpr float ZOOMS[] = {0.6f, 1.0f, 1.6f};

void recorrer(const Funcion& f, const std::string& nombre_funcion, int actuales, float z) {
    DiagramaFuncion d = diagramar_funcion(f, medidor_estimado());
    // A breakpoint with a condition on every third block, beside the loops'
    // return lines and the branches.
    for (std::size_t i = 0; i < d.cajas.size(); i += 3) {
        d.cajas[i].punto = true;
        d.cajas[i].condicion = "i = 3";
    }
    DatosDisposicion datos = datos_de(d);
    std::size_t vistos = 0;
    const RectP area{300, 100, 1072, 790};  // the canvas with both side bars at 1440 × 900
    const float alto = area.y1 - area.y0;
    int n = 0;
    for (float y = 0; y < d.alto * z + alto && n < 400; y += alto * 0.8f, ++n) {
        ContextoPintura ctx;
        ctx.area = area;
        ctx.zoom = z;
        ctx.origen = {area.x0 + ((area.x1 - area.x0) - d.ancho * z) / 2, area.y0 - y};
        ctx.conteos = &datos.conteos;
        ctx.superposicion = &datos.sup;
        // The current block: each in turn, among the first ones.
        const Caja& k = d.cajas[std::size_t(n) % std::min<std::size_t>(d.cajas.size(), actuales)];
        ctx.bloque_actual = k.id;
        ctx.estado_actual = ESTADO_PAUSA;
        datos.sup.actual = std::pair<IdBloque, std::string>{k.id, "total + precio * cantidad   →   120 + 35 * 4"};
        const std::string donde = nombre_funcion + " zoom " + std::to_string(z) + " y " + std::to_string(y);
        vistos += revisar(d, ctx, donde);
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(vistos, 0u) << nombre_funcion << " zoom " << z;
}

TEST(DisposicionSuperpuesta, EnLosEjemplosNadaSeTapa) {
    for (const Ejemplo& e : EJEMPLOS) {
        const Programa p = e.construir();
        for (const Funcion& f : p.functions)
            for (const float z : ZOOMS) {
                recorrer(f, std::string(e.titulo) + "/" + f.name, 1000, z);
                if (::testing::Test::HasFailure()) return;
            }
    }
}

// One test per zoom: the longest of the canvas tests, dealt among the
// program's processes instead of filling one of them.
class DisposicionGrande : public ::testing::TestWithParam<float> {};

TEST_P(DisposicionGrande, EnUnaFuncionDeDosMilBloquesNadaSeTapa) {
    recorrer(prueba::GeneradorFuncion(2000).funcion(), "grande", 60, GetParam());
}

INSTANTIATE_TEST_SUITE_P(PorZoom, DisposicionGrande, ::testing::ValuesIn(ZOOMS));

// Where the input box stands no mark goes: counts and values find another
// place or are left out.
TEST(DisposicionSuperpuesta, NadaBajoLaCajaDeEntrada) {
    const Programa p = ejemplo_mayor();
    const DiagramaFuncion d = diagramar_funcion(p.functions[0], medidor_estimado());
    DatosDisposicion datos = datos_de(d);
    ContextoPintura ctx;
    ctx.area = {300, 100, 1072, 790};
    ctx.origen = {ctx.area.x0 + ((ctx.area.x1 - ctx.area.x0) - d.ancho) / 2, ctx.area.y0};
    ctx.conteos = &datos.conteos;
    ctx.superposicion = &datos.sup;
    // Beside the third block, as the box stands beside a waiting input.
    const Caja& k = d.cajas[2];
    const float x = ctx.origen.x + k.x1 + 44;
    ctx.reservado = RectP{x, ctx.origen.y + k.y0 - 34, x + 340, ctx.origen.y + k.y0 + 200};
    PintorGrabador medidor;
    std::size_t cerca = 0;
    for (const Superpuesto& s : disponer_superposiciones(medidor, d, ctx).elementos) {
        if (s.tipo == TipoSuperpuesto::Etiqueta) continue;
        EXPECT_FALSE(se_cruzan(s.rect, *ctx.reservado)) << nombre(s.tipo) << " de " << s.bloque;
        cerca += s.rect.y0 < ctx.reservado->y1 && ctx.reservado->y0 < s.rect.y1;
    }
    EXPECT_GT(cerca, 0u);  // marks in the box's rows, beside it
}

// The current expression sits above its block; a handle under it hides.
TEST(DisposicionSuperpuesta, LaExpresionActualVaEncimaYTapaLasAsas) {
    const Programa p = ejemplo_mayor();
    const DiagramaFuncion d = diagramar_funcion(p.functions[0], medidor_estimado());
    const Caja& k = d.cajas[2];
    SuperposicionDepuracion sup;
    sup.actual = std::pair<IdBloque, std::string>{k.id, "3"};
    ContextoPintura ctx;
    ctx.area = {0, 0, 800, 2000};
    ctx.superposicion = &sup;
    PintorGrabador medidor;
    const DisposicionSuperpuesta disp = disponer_superposiciones(medidor, d, ctx);
    const Superpuesto* actual = nullptr;
    for (const Superpuesto& s : disp.elementos)
        if (s.tipo == TipoSuperpuesto::Actual) actual = &s;
    ASSERT_NE(actual, nullptr);
    EXPECT_LT(actual->rect.y1, k.y0);
    EXPECT_EQ(actual->texto, "3");
    const Punto centro{(actual->rect.x0 + actual->rect.x1) / 2, (actual->rect.y0 + actual->rect.y1) / 2};
    EXPECT_TRUE(disp.cubre(centro, 8.5f));
    EXPECT_FALSE(disp.cubre({centro.x, k.y1 + 200}, 8.5f));
}

// A breakpoint's condition of a million characters: its pill holds its
// first thousand and "…", as wide as those, not millions of points.
TEST(DisposicionSuperpuesta, UnaCondicionEnormeSeCorta) {
    Programa p = ejemplo_mayor();
    Bloque& b = p.functions[0].body[2];
    b.breakpoint = true;
    std::string condicion;
    while (condicion.size() < 1000000) condicion += "x < 1 and ";
    b.breakpointCondition = condicion;
    const DiagramaFuncion d = diagramar_funcion(p.functions[0], medidor_estimado());
    ContextoPintura ctx;
    ctx.area = {0, 0, 1200, 2000};
    ctx.origen = {600, 0};
    PintorGrabador medidor;
    const Superpuesto* pildora = nullptr;
    const DisposicionSuperpuesta disp = disponer_superposiciones(medidor, d, ctx);
    for (const Superpuesto& s : disp.elementos)
        if (s.tipo == TipoSuperpuesto::Condicion) pildora = &s;
    ASSERT_NE(pildora, nullptr);
    EXPECT_TRUE(pildora->texto == "pausa si " + acortar_caracteres(condicion, 1000)) << pildora->texto.size();
    EXPECT_LT(pildora->rect.x1 - pildora->rect.x0, 20000.0f);
}

}  // namespace
}  // namespace tolvani
