// The Traza tab: every recorded step, painted row by row; rows out of view
// keep their space and are not drawn.
#include <algorithm>

#include <imgui_internal.h>

#include "estilo/tema.hpp"
#include "estilo/texto_acotado.hpp"
#include "estilo/widgets.hpp"
#include "marco/panel_derecho_interno.hpp"
#include "marco/panel_derecho_logica.hpp"

namespace tolvani::derecho {

namespace {

// Size of a step's text; TAM_DATO is that of its step number and function name.
constexpr float TAM_TEXTO = 12.5f;
constexpr float TAM_DATO = 11.5f;

}  // namespace

// Returns the block of the row clicked this frame, if any. Rows come from the session's trace and
// their heights from the row memory; only rows in view, plus the end of the list while following
// it, are painted.
std::optional<IdBloque> cuerpo_traza(Aplicacion& app) {
    std::optional<IdBloque> ir;
    const Sesion& s = *app.sesion;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    const bool visible = ImGui::BeginChild("##traza", ImGui::GetContentRegionAvail(), false);
    if (visible) {
        const float w = std::max(1.0f, ImGui::GetContentRegionAvail().x);
        // Steps only grow: the last one is the widest number in the list.
        const float corrido = s.traza.empty() ? 0.0f
                                               : corrimiento_traza(medir(Familia::Proporcional, TAM_DATO,
                                                                         texto_paso_traza(s.traza.back().paso))
                                                                       .x);
        // The text column starts 112 pixels plus the step-number shift in, so its wrap width
        // depends on the widest step number.
        const float envoltura = envoltura_traza(w - corrido);
        // Read before anything is drawn: whether the view is at its bottom, within half a pixel,
        // decides whether it keeps following new steps.
        const bool al_final = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 0.5f;
        AltosFilas& altos = memoria_filas(app).traza;
        // The kept heights are keyed by the session seed and the text width, each row signed by
        // its step, text length and kind; the second lambda measures a row's wrapped text when a
        // height is needed.
        altos.sincronizar(
            {s.semilla, 0, w - corrido}, s.traza.size(), 0.0f,
            [&](std::size_t i) {
                const auto& e = s.traza[i];
                return AltosFilas::Firma{e.paso, e.texto().size(), static_cast<std::uint8_t>(e.tipo)};
            },
            [&](std::size_t i) {
                return alto_fila_traza(medir(Familia::Proporcional, TAM_TEXTO, s.traza[i].texto(), envoltura).y);
            });
        RenglonesTraza& renglones = memoria_filas(app).traza_renglones;
        const AltosFilas::Clave clave{s.semilla, 0, envoltura};
        // The kept line starts of long texts depend on the seed and the wrap width, so they are
        // dropped when either changes.
        if (!(renglones.clave == clave)) {
            renglones.textos.clear();
            renglones.clave = clave;
        }
        const float total = altos.total();
        const ImVec2 origen = ImGui::GetCursorScreenPos();
        const float vista = ImGui::GetWindowHeight();
        const float desde = ImGui::GetScrollY();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImU32 fondo = color_fondo();

        // Paints row i at the top its kept heights give it; an invisible button over the whole row
        // gives hover and click, and a click returns that step's block.
        auto fila = [&](std::size_t i) {
            const EntradaTraza& e = s.traza[i];
            const ImVec2 a(origen.x, origen.y + altos.arriba(i));
            const float h = altos.alto(i);
            const ImVec2 b(a.x + w, a.y + h);
            const std::string nombre = nombre_funcion_traza(e.funcion());
            // Each row's ##fila button needs its own ID.
            ImGui::PushID(static_cast<int>(i));
            ImGui::SetCursorScreenPos(a);
            if (ImGui::InvisibleButton("##fila", ImVec2(w, h))) ir = e.bloque();
            const bool sobre = ImGui::IsItemHovered();
            // When nombre_funcion_traza shortened the function's name, the whole name is given as
            // hover help.
            if (nombre.size() != e.funcion().size()) ayuda_literal(e.funcion());
            ImGui::PopID();
            if (sobre) dl->AddRectFilled(a, b, fondo);
            dl->AddRectFilled(a, ImVec2(a.x + 3.0f, b.y), color_barra_traza(e.tipo));
            dl->AddLine(ImVec2(a.x, b.y - 0.5f), ImVec2(b.x, b.y - 0.5f), fondo, 1.0f);
            texto_en(dl, Familia::Proporcional, TAM_DATO, ImVec2(a.x + 14.0f, a.y + 8.0f), color_pista(),
                     texto_paso_traza(e.paso));
            texto_en(dl, Familia::Proporcional, TAM_DATO, ImVec2(a.x + 48.0f + corrido, a.y + 8.0f),
                     color_texto_tenue(), nombre);
            const std::string& texto = e.texto();
            const ImVec2 pt(a.x + 112.0f + corrido, a.y + 7.0f);
            // Texts up to MAX_BYTES_TRAZO are wrapped while drawn; longer ones use line starts
            // computed once per row signature and kept.
            if (texto.size() <= MAX_BYTES_TRAZO) {
                texto_en(dl, Familia::Proporcional, TAM_TEXTO, pt, color_texto(), texto, envoltura);
            } else {
                const AltosFilas::Firma firma{e.paso, texto.size(), static_cast<std::uint8_t>(e.tipo)};
                texto_en_renglones(dl, Familia::Proporcional, TAM_TEXTO, pt, color_texto(), texto,
                                   renglones.de(i, firma, [&] {
                                       return inicios_renglones(fuente(Familia::Proporcional, TAM_TEXTO), TAM_TEXTO,
                                                                texto, envoltura);
                                   }));
            }
        };
        // The rows in view, and those at the end where the list is about to go.
        auto [i0, i1] = altos.visibles(desde, desde + vista);
        for (std::size_t i = i0; i < i1; ++i) fila(i);
        // While following the end, the rows of the last view height are painted too, skipping
        // those already done: first those after i1, then those before i0. With 90..100 in view and
        // 95..105 at the end, 100..105 are added.
        if (al_final) {
            auto [j0, j1] = altos.visibles(std::max(0.0f, total - vista), total);
            for (std::size_t i = std::max(j0, i1); i < j1; ++i) fila(i);
            for (std::size_t i = j0; i < std::min(j1, i0); ++i) fila(i);
        }
        renglones.podar();
        ImGui::SetCursorScreenPos(origen);
        // The cursor goes back to the origin and one Dummy spans every row, so the scroll range
        // covers the whole list, painted or not.
        ImGui::Dummy(ImVec2(w, total));
        // With the cursor at the list's end, this keeps the bottom in view.
        if (al_final) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
    // Both style variables were pushed before BeginChild so that zero item spacing holds inside
    // it, letting rows touch.
    ImGui::PopStyleVar(2);
    return ir;
}

}  // namespace tolvani::derecho
