// The Variables tab: every active call frame of the paused run, the running
// one first, with the values the last step changed highlighted.
#include <algorithm>
#include <cmath>

#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "marco/panel_derecho_interno.hpp"
#include "marco/panel_derecho_logica.hpp"

namespace tolvani::derecho {

namespace {

constexpr float ALTO_LINEA = 18.0f;
constexpr float ANCHO_NOMBRE = 96.0f;
constexpr float ANCHO_TIPO = 70.0f;
constexpr float SEPARACION_CHIPS = 4.0f;

struct Chip {
    ImVec2 pos;  // relative to the chips' top-left corner
    ImVec2 tam;
    std::string texto;
    bool presente = false;
};

// The chips of an array, left to right, wrapping at `ancho`; returns their height.
float disponer_chips(const VariableVista& v, float ancho, std::vector<Chip>& chips) {
    chips.clear();
    float x = 0.0f, y = 0.0f, alto_linea = 0.0f;
    for (std::size_t i = 0; i < v.elementos.size(); ++i) {
        Chip c;
        c.presente = v.elementos[i].has_value();
        c.texto = texto_chip(i, v.elementos[i]);
        const ImVec2 t = medir(Familia::Proporcional, 12.5f, c.texto);
        c.tam = ImVec2(std::ceil(t.x) + 14.0f, std::ceil(t.y) + 6.0f);
        if (x > 0.0f && x + c.tam.x > ancho) {
            x = 0.0f;
            y += alto_linea + SEPARACION_CHIPS;
            alto_linea = 0.0f;
        }
        c.pos = ImVec2(x, y);
        x += c.tam.x + SEPARACION_CHIPS;
        alto_linea = std::max(alto_linea, c.tam.y);
        chips.push_back(std::move(c));
    }
    return chips.empty() ? 0.0f : y + alto_linea;
}

// A text in a cell `ancho` wide, cut with "…" and the whole as hover text.
void celda(ImDrawList* dl, Familia f, float tam, ImVec2 pos, float ancho, ImU32 col, std::string_view texto,
           bool a_la_derecha, float cy) {
    bool cortado = false;
    const std::string t = ajustar_a_ancho(f, tam, texto, std::max(1.0f, ancho), &cortado);
    const ImVec2 s = medir(f, tam, t);
    const ImVec2 p(a_la_derecha ? pos.x + ancho - s.x : pos.x, cy - s.y / 2.0f);
    texto_en(dl, f, tam, p, col, t);
    if (cortado) {
        ImGui::SetCursorScreenPos(p);
        ImGui::Dummy(s);
        ayuda_literal(texto);
    }
}

void rejilla_variables(const AmbitoVista& ambito, std::size_t nivel, std::size_t cuenta,
                       const ValoresPrevios& previos, bool hay_previa) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float w = std::max(1.0f, ImGui::GetContentRegionAvail().x);

    // Header band.
    const std::string nivel_texto = texto_nivel(nivel, cuenta);
    const ImVec2 sn = medir(Familia::Negrita, 13.5f, ambito.funcion);
    const ImVec2 sv = medir(Familia::Proporcional, 12.0f, nivel_texto);
    const float alto_cab = std::ceil(std::max(sn.y, sv.y)) + 16.0f;
    dl->AddRectFilled(a, ImVec2(a.x + w, a.y + alto_cab), color_fondo(), 6.0f, ImDrawFlags_RoundCornersTop);
    const float cyc = a.y + alto_cab / 2.0f;
    const ImU32 col_nombre = nivel == 0 ? color_texto() : con_opacidad(color_texto(), 0.55f);
    celda(dl, Familia::Negrita, 13.5f, ImVec2(a.x + 12.0f, a.y), std::max(1.0f, w - 36.0f - sv.x), col_nombre,
          ambito.funcion, false, cyc);
    texto_en(dl, Familia::Proporcional, 12.0f, ImVec2(a.x + w - 12.0f - sv.x, cyc - sv.y / 2.0f),
             color_texto_tenue(), nivel_texto);
    float y = a.y + alto_cab;

    if (ambito.variables.empty()) {
        const ImVec2 s = medir(Familia::Cursiva, TAM_CUERPO, "sin variables declaradas");
        texto_en(dl, Familia::Cursiva, TAM_CUERPO, ImVec2(a.x + 12.0f, y + 7.0f), color_texto_tenue(),
                 "sin variables declaradas");
        y += s.y + 14.0f;
    }
    std::vector<Chip> chips;
    for (std::size_t k = 0; k < ambito.variables.size(); ++k) {
        const VariableVista& v = ambito.variables[k];
        const float alto_chips = v.es_arreglo ? disponer_chips(v, std::max(1.0f, w - 24.0f), chips) : 0.0f;
        const float alto = 7.0f + ALTO_LINEA + (alto_chips > 0.0f ? SEPARACION_CHIPS + alto_chips : 0.0f) + 7.0f;
        const bool ultima = k + 1 == ambito.variables.size();
        if (nivel == 0 && variable_cambiada(previos, ambito.llamada, v, hay_previa)) {
            dl->AddRectFilled(ImVec2(a.x, y), ImVec2(a.x + w, y + alto), color_seleccion(), ultima ? 6.0f : 0.0f,
                              ImDrawFlags_RoundCornersBottom);
        }
        const float cy = y + 7.0f + ALTO_LINEA / 2.0f;
        const float x = a.x + 12.0f;
        ImGui::PushID(static_cast<int>(k));
        // A long name is cut a gap before its type tag, not against it.
        celda(dl, Familia::Negrita, 13.5f, ImVec2(x, y), ANCHO_NOMBRE - 8.0f, color_texto(), v.nombre, false, cy);
        const std::string tipo = etiqueta_tipo(v);
        const ImVec2 st = medir(Familia::Proporcional, 12.0f, tipo);
        texto_en(dl, Familia::Proporcional, 12.0f, ImVec2(x + ANCHO_NOMBRE, cy - st.y / 2.0f), color_texto_tenue(),
                 tipo);
        const float xv = x + ANCHO_NOMBRE + ANCHO_TIPO;
        const float ancho_valor = a.x + w - 12.0f - xv;
        if (!v.es_arreglo) {
            if (v.valor) {
                celda(dl, Familia::Proporcional, 14.0f, ImVec2(xv, y), ancho_valor, color_texto(), *v.valor, true, cy);
            } else {
                celda(dl, Familia::Cursiva, TAM_CUERPO, ImVec2(xv, y), ancho_valor, color_pista(), "sin valor", true,
                      cy);
            }
        }
        const ImVec2 c0(x, y + 7.0f + ALTO_LINEA + SEPARACION_CHIPS);
        for (const Chip& c : chips) {
            if (!v.es_arreglo) break;
            const ImVec2 p(c0.x + c.pos.x, c0.y + c.pos.y);
            dl->AddRectFilled(p, ImVec2(p.x + c.tam.x, p.y + c.tam.y), color_fondo(), 4.0f);
            texto_en(dl, Familia::Proporcional, 12.5f, ImVec2(p.x + 7.0f, p.y + 3.0f),
                     c.presente ? color_texto() : color_pista(), c.texto);
        }
        ImGui::PopID();
        y += alto;
    }
    dl->AddRect(a, ImVec2(a.x + w, y), color_borde(), 6.0f, 0, 1.0f);
    ImGui::SetCursorScreenPos(a);
    ImGui::Dummy(ImVec2(w, y - a.y));
}

}  // namespace

void cuerpo_variables(Aplicacion& app) {
    const Sesion& s = *app.sesion;
    const ValoresPrevios previos = valores_previos(s.pila_anterior);
    const bool hay_previa = !s.pila_anterior.empty();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    const bool visible = ImGui::BeginChild("##variables", ImGui::GetContentRegionAvail(), false,
                                           ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    if (visible) {
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 10.0f));
        const std::size_t n = s.pila_actual.size();
        for (std::size_t nivel = 0; nivel < n; ++nivel) {
            ImGui::PushID(static_cast<int>(nivel));
            rejilla_variables(s.pila_actual[n - 1 - nivel], nivel, n, previos, hay_previa);
            ImGui::PopID();
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
}

}  // namespace tolvani::derecho
