#include "marco/danos.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tolvani {

namespace {

using Zona = Danos::Zona;

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr Zona VACIA{INF, INF, -INF, -INF};

bool vacia(const Zona& z) { return !(z.x1 > z.x0 && z.y1 > z.y0); }
float area(const Zona& z) { return vacia(z) ? 0.0f : (z.x1 - z.x0) * (z.y1 - z.y0); }
Zona unir(const Zona& a, const Zona& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
bool se_tocan(const Zona& a, const Zona& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// The pixels a triangle can touch: its vertices' box inside its clip rectangle.
template <typename T>
Zona caja(const T& t) {
    Zona z = VACIA;
    for (const ImDrawVert& v : t.v) z = unir(z, {v.pos.x, v.pos.y, v.pos.x, v.pos.y});
    return {std::max(z.x0, t.recorte.x), std::max(z.y0, t.recorte.y), std::min(z.x1, t.recorte.z),
            std::min(z.y1, t.recorte.w)};
}

}  // namespace

std::optional<std::vector<Zona>> Danos::comparar(const ImDrawData& datos) {
    static_assert(sizeof(Triangulo) == sizeof(std::uint64_t) + 3 * sizeof(ImDrawVert) + sizeof(ImVec4) + 4,
                  "Triangulo must have no padding");
    std::vector<Lista> nuevas(static_cast<std::size_t>(std::max(0, datos.CmdListsCount)));
    bool llamada = false;
    for (int n = 0; n < datos.CmdListsCount; ++n) {
        const ImDrawList& l = *datos.CmdLists[n];
        Lista& nueva = nuevas[static_cast<std::size_t>(n)];
        nueva.id = &l;
        // Reuse the storage of the list this one was last frame.
        if (static_cast<std::size_t>(n) < listas_.size() && listas_[static_cast<std::size_t>(n)].id == &l)
            nueva.triangulos.reserve(listas_[static_cast<std::size_t>(n)].triangulos.size());
        for (const ImDrawCmd& c : l.CmdBuffer) {
            if (c.UserCallback != nullptr) {
                llamada = true;
                continue;
            }
            for (unsigned int i = 0; i + 2 < c.ElemCount; i += 3) {
                Triangulo t{};
                t.textura = reinterpret_cast<std::uintptr_t>(c.TextureId);
                for (int k = 0; k < 3; ++k)
                    t.v[k] = l.VtxBuffer[static_cast<int>(c.VtxOffset + l.IdxBuffer[static_cast<int>(c.IdxOffset + i) + k])];
                t.recorte = c.ClipRect;
                nueva.triangulos.push_back(t);
            }
        }
    }

    bool todo = llamada || listas_.empty() || listas_.size() != nuevas.size() || datos.DisplayPos.x != pos_.x ||
                datos.DisplayPos.y != pos_.y || datos.DisplaySize.x != tam_.x || datos.DisplaySize.y != tam_.y ||
                datos.FramebufferScale.x != escala_.x || datos.FramebufferScale.y != escala_.y;
    for (std::size_t n = 0; !todo && n < nuevas.size(); ++n) todo = listas_[n].id != nuevas[n].id;

    std::vector<Zona> zonas;
    if (!todo) {
        // In each list the triangles before the first difference and after
        // the last one are the same in both frames and drawn in the same
        // order, so only those in between, old and new, change pixels.
        const auto igual = [](const Triangulo& a, const Triangulo& b) {
            return std::memcmp(&a, &b, sizeof(Triangulo)) == 0;
        };
        for (std::size_t n = 0; n < nuevas.size(); ++n) {
            const auto& a = listas_[n].triangulos;
            const auto& b = nuevas[n].triangulos;
            const std::size_t comun = std::min(a.size(), b.size());
            std::size_t p = 0;
            while (p < comun && igual(a[p], b[p])) ++p;
            std::size_t s = 0;
            while (s < comun - p && igual(a[a.size() - 1 - s], b[b.size() - 1 - s])) ++s;
            Zona z = VACIA;
            for (std::size_t i = p; i < a.size() - s; ++i) z = unir(z, caja(a[i]));
            for (std::size_t i = p; i < b.size() - s; ++i) z = unir(z, caja(b[i]));
            if (vacia(z)) continue;
            // Whole pixels, one more on each side for the rasteriser's rounding.
            z = {std::floor(z.x0) - 1, std::floor(z.y0) - 1, std::ceil(z.x1) + 1, std::ceil(z.y1) + 1};
            zonas.push_back(z);
        }
        // Overlapping rectangles become one; past MAX_ZONAS, the pair whose
        // union adds the least area.
        for (bool unidas = true; unidas;) {
            unidas = false;
            for (std::size_t i = 0; i < zonas.size() && !unidas; ++i)
                for (std::size_t j = i + 1; j < zonas.size() && !unidas; ++j)
                    if (se_tocan(zonas[i], zonas[j])) {
                        zonas[i] = unir(zonas[i], zonas[j]);
                        zonas.erase(zonas.begin() + static_cast<std::ptrdiff_t>(j));
                        unidas = true;
                    }
        }
        while (zonas.size() > static_cast<std::size_t>(MAX_ZONAS)) {
            std::size_t mi = 0, mj = 1;
            float menor = INF;
            for (std::size_t i = 0; i < zonas.size(); ++i)
                for (std::size_t j = i + 1; j < zonas.size(); ++j) {
                    const float extra = area(unir(zonas[i], zonas[j])) - area(zonas[i]) - area(zonas[j]);
                    if (extra < menor) menor = extra, mi = i, mj = j;
                }
            zonas[mi] = unir(zonas[mi], zonas[mj]);
            zonas.erase(zonas.begin() + static_cast<std::ptrdiff_t>(mj));
        }
        float total = 0;
        for (const Zona& z : zonas) total += area(z);
        // Past most of the window one full pass costs less than several.
        todo = total > 0.6f * datos.DisplaySize.x * datos.DisplaySize.y;
    }

    listas_ = std::move(nuevas);
    pos_ = datos.DisplayPos;
    tam_ = datos.DisplaySize;
    escala_ = datos.FramebufferScale;
    if (llamada) listas_.clear();  // a callback may draw anything: every frame whole
    if (todo) return std::nullopt;
    return zonas;
}

}  // namespace tolvani
