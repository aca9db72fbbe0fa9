// What changed on screen between two frames, found from ImGui's draw data
// alone. On the software renderer a frame costs what it fills, so the window
// fills again only the rectangles where this frame's triangles differ from
// the last one's, and shows nothing new when none differ.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <imgui.h>

#include "app/plataforma.hpp"

namespace tolvani {

class Danos {
public:
    using Zona = PlanRepintado::Zona;
    // More changed rectangles than this are merged: each costs a pass over
    // the draw data.
    static constexpr int MAX_ZONAS = 4;

    // Compares `datos` with the frame given last and remembers it. Returns
    // the rectangles (ImGui's coordinates, whole pixels) outside which both
    // frames paint the same pixels, empty when nothing changed; nullopt when
    // the whole window must be drawn: the first frame, after `olvidar`, a
    // different size or scale, windows added, removed or reordered, a draw
    // callback, or changes over most of the window.
    std::optional<std::vector<Zona>> comparar(const ImDrawData& datos);
    // The next comparison asks for the whole window (the picture on screen
    // was lost, or a texture's pixels changed under the same id).
    void olvidar() { listas_.clear(); }

private:
    // One triangle as drawn: its vertices, clip rectangle and texture, laid
    // out without padding so that equal triangles compare equal byte by byte.
    struct Triangulo {
        std::uint64_t textura;
        ImDrawVert v[3];
        ImVec4 recorte;
        std::uint32_t relleno;
    };
    struct Lista {
        const ImDrawList* id = nullptr;
        std::vector<Triangulo> triangulos;
    };
    std::vector<Lista> listas_;
    ImVec2 pos_{}, tam_{}, escala_{};
};

}  // namespace tolvani
