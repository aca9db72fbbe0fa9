// Small drawing arithmetic every panel uses: one definition each.
#pragma once

#include <cfloat>
#include <cmath>
#include <string_view>

#include <imgui.h>

#include "estilo/tema.hpp"

namespace tolvani {

inline ImVec2 suma(ImVec2 a, ImVec2 b) { return ImVec2(a.x + b.x, a.y + b.y); }

// Whole pixels: AddRect strokes look crisp only on them.
inline ImVec2 entero(ImVec2 p) { return ImVec2(std::floor(p.x), std::floor(p.y)); }

// The colour with the current style alpha applied (disabled widgets fade).
inline ImU32 con_alfa(ImU32 c) { return ImGui::GetColorU32(a_vec4(c)); }

// A text's size in whole pixels; no font means the current one.
inline ImVec2 medir(ImFont* f, float tamano, std::string_view texto, float envoltura = 0.0f) {
    if (f == nullptr) f = ImGui::GetFont();
    const ImVec2 t = f->CalcTextSizeA(tamano, FLT_MAX, envoltura, texto.data(), texto.data() + texto.size());
    return ImVec2(std::ceil(t.x), std::ceil(t.y));
}

}  // namespace tolvani
