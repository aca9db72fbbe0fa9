/*
 * Draws a small symbol for each block kind on a 30 × 20 grid, stretched to any size, through the
 * Pintor interface. pintar_icono_bloque maps grid points to the target rectangle and picks a shape
 * per kind, stroked in the kind's colour group with a faint fill of the same group.
 * dibujar_icono_bloque wraps an ImGui draw list in a PintorImGui at the fixed icon size and the
 * interface theme. icono_bloque first reserves that space at the ImGui cursor, then draws into it.
 */
#include "marco/icono_bloque.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "diagrama/colores.hpp"
#include "estilo/tema.hpp"
#include "lienzo/pintor_imgui.hpp"

namespace tolvani {

namespace {

// Copies the four channels of a model Color into the painter's colour type, in the same order.
ColorP a_color(Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

void pintar_icono_bloque(Pintor& p, Punto o, ImVec2 tam, IndiceTipo tipo, Tema tema) {
    // ex and ey are the pixels per grid unit, so a 60 × 40 target gives 2 on both axes. q then
    // maps the grid point (15, 10) to o + (30, 20).
    const float ex = tam.x / 30.0f;
    const float ey = tam.y / 20.0f;
    const auto q = [&](float x, float y) { return Punto{o.x + x * ex, o.y + y * ey}; };
    const std::uint8_t grupo = grupo_color(tipo);
    const ColorP s = a_color(color_bloque(grupo, tema));
    const ColorP f = a_color(color_relleno(grupo, 0.1f, tema));
    // This is a fully transparent fill, so the loop circle adds only an outline over the diamond's
    // own fill.
    const ColorP nada{0, 0, 0, 0};

    const auto rectangulo = [&] {
        const Punto a = q(1, 2), b = q(29, 18);
        const RectP r{a.x, a.y, b.x, b.y};
        p.rect_relleno(r, f, radio_entero(3.0f));
        p.rect_borde(r, s, radio_entero(3.0f), 1.4f);
    };
    const auto vertical = [&](float x) { p.linea(q(x, 2), q(x, 18), s, 1.1f); };
    const auto rombo = [&] {
        const std::array<Punto, 4> v{q(15, 1), q(29, 10), q(15, 19), q(1, 10)};
        p.poligono(v, f, s, 1.4f);
    };
    // An arrow on x = 15 from `desde` to the tip `punta`, its head two
    // strokes of 2 at 36° either side of the shaft.
    const auto flecha = [&](float desde, float punta) {
        const Punto a = q(15, desde), t = q(15, punta);
        p.linea(a, t, s, 1.2f);
        // The arrow is traced for Entrada, flecha(6, 14). Since desde < punta, dy = −1, so y =
        // −cos 36° ≈ −0.81 and x = ±sin 36° ≈ ±0.59. Each head stroke then ends about (±1.18,
        // −1.62) grid units from the tip, pointing back up the shaft.
        const float dy = desde > punta ? 1.0f : -1.0f;  // from the tip back along the shaft
        const float ang = 36.0f * std::numbers::pi_v<float> / 180.0f;
        for (float lado : {-1.0f, 1.0f}) {
            const float x = -dy * std::sin(ang) * lado;
            const float y = dy * std::cos(ang);
            p.linea(t, Punto{t.x + 2.0f * x * ex, t.y + 2.0f * y * ey}, s, 1.2f);
        }
    };

    // Only the kinds listed here draw anything; the loop kinds share a shape, and so do input and
    // output.
    switch (tipo) {
        case IndiceTipo::Declarar:
            rectangulo();
            vertical(5);
            p.linea(q(1, 6), q(29, 6), s, 1.1f);
            break;
        case IndiceTipo::Asignar:
            rectangulo();
            break;
        case IndiceTipo::Llamar:
            rectangulo();
            vertical(6);
            vertical(24);
            break;
        case IndiceTipo::Entrada:
        case IndiceTipo::Salida: {
            const std::array<Punto, 4> v{q(7, 2), q(29, 2), q(23, 18), q(1, 18)};
            p.poligono(v, f, s, 1.4f);
            if (tipo == IndiceTipo::Entrada) {
                flecha(6, 14);
            } else {
                flecha(14, 6);
            }
            break;
        }
        case IndiceTipo::Si:
            rombo();
            break;
        case IndiceTipo::Mientras:
        case IndiceTipo::HacerMientras:
            rombo();
            // The radius uses the smaller axis scale, so the ring stays round and inside the
            // diamond when the icon is stretched unevenly.
            p.circulo(q(15, 10), 3.5f * std::min(ex, ey), nada, s, 1.2f);
            break;
        case IndiceTipo::Para: {
            const std::array<Punto, 6> v{q(7, 2), q(23, 2), q(29, 10), q(23, 18), q(7, 18), q(1, 10)};
            p.poligono(v, f, s, 1.4f);
            break;
        }
        case IndiceTipo::Comentario: {
            // The last point repeats the first, so the open dashed path still closes at the
            // top-left corner. The top-right corner is cut from (23, 2) to (29, 8).
            const std::array<Punto, 6> v{q(1, 2), q(23, 2), q(29, 8), q(29, 18), q(1, 18), q(1, 2)};
            p.discontinua(v, false, s, 1.4f, 3.0f, 2.0f);
            break;
        }
    }
}

void dibujar_icono_bloque(ImDrawList* dl, ImVec2 origen, IndiceTipo tipo) {
    PintorImGui p(dl);
    pintar_icono_bloque(p, Punto{origen.x, origen.y}, TAM_ICONO_BLOQUE, tipo, tema_interfaz());
}

void icono_bloque(IndiceTipo tipo) {
    // The cursor position is read before Dummy, because Dummy advances the cursor past the
    // reserved area.
    const ImVec2 a = ImGui::GetCursorScreenPos();
    ImGui::Dummy(TAM_ICONO_BLOQUE);
    dibujar_icono_bloque(ImGui::GetWindowDrawList(), a, tipo);
}

}  // namespace tolvani
