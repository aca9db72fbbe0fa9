#include "lienzo/reticula.hpp"

#include <algorithm>
#include <cmath>

namespace tolvani {

int lado_tile_reticula(float paso) {
    if (!(paso > 0.0f)) paso = PASO_RETICULA_MIN;
    return std::clamp(static_cast<int>(std::lround(paso)), 2, 256);
}

std::vector<std::uint8_t> tile_reticula(int lado, float paso) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(lado) * static_cast<std::size_t>(lado) * 4, 255);
    // Texels per screen pixel: the tile is stretched over one step.
    const float escala = static_cast<float>(lado) / std::max(paso, 1.0f);
    const float c = static_cast<float>(lado) / 2.0f;
    for (int j = 0; j < lado; ++j) {
        for (int i = 0; i < lado; ++i) {
            const float dx = (static_cast<float>(i) + 0.5f - c) / escala;
            const float dy = (static_cast<float>(j) + 0.5f - c) / escala;
            // Full inside half a pixel of the rim, fading to nothing half a
            // pixel outside it, as an anti-aliased filled circle does.
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(RADIO_PUNTO_RETICULA + 0.5f - d, 0.0f, 1.0f);
            rgba[(static_cast<std::size_t>(j) * static_cast<std::size_t>(lado) + static_cast<std::size_t>(i)) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    }
    return rgba;
}

std::vector<std::uint8_t> tile_reticula_sobre(int lado, float paso, ColorP fondo, ColorP puntos) {
    std::vector<std::uint8_t> t = tile_reticula(lado, paso);
    // Straight colour, as the renderer gets it and blends it.
    const auto recto = [a = puntos.a](std::uint8_t x) {
        return a == 0 ? 0.0f : std::min(255.0f, std::round(static_cast<float>(x) * 255.0f / a));
    };
    const float pr = recto(puntos.r), pg = recto(puntos.g), pb = recto(puntos.b);
    const float pa = static_cast<float>(puntos.a) / 255.0f;
    const auto mezcla = [](float punto, std::uint8_t f, float k) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(punto * k + static_cast<float>(f) * (1.0f - k), 0.0f, 255.0f)));
    };
    for (std::size_t i = 0; i + 3 < t.size(); i += 4) {
        const float k = pa * static_cast<float>(t[i + 3]) / 255.0f;
        t[i] = mezcla(pr, fondo.r, k);
        t[i + 1] = mezcla(pg, fondo.g, k);
        t[i + 2] = mezcla(pb, fondo.b, k);
        t[i + 3] = 255;
    }
    return t;
}

CuadroReticula cuadro_reticula(const RectP& area, const Reticula& r) {
    CuadroReticula q;
    q.pantalla = area;
    // u = 0.5 (the dot) at the first dot, one unit per step.
    q.u0 = 0.5f - r.ox / r.paso;
    q.v0 = 0.5f - r.oy / r.paso;
    q.u1 = q.u0 + (area.x1 - area.x0) / r.paso;
    q.v1 = q.v0 + (area.y1 - area.y0) / r.paso;
    return q;
}

}  // namespace tolvani
