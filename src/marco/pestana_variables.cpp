// The Variables tab: every active call frame of the paused run, the running
// one first, with the values the last step changed highlighted.
#include <algorithm>
#include <cmath>

#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_acotado.hpp"
#include "estilo/widgets.hpp"
#include "marco/chips_arreglo.hpp"
#include "marco/panel_derecho_interno.hpp"
#include "marco/panel_derecho_logica.hpp"

namespace tolvani::derecho {

namespace {

// Height of a row's first line; each row adds 7 pixels above and below it.
constexpr float ALTO_LINEA = 18.0f;
// Width of the name column; the type column follows, and the value starts after both.
constexpr float ANCHO_NOMBRE = 96.0f;
constexpr float ANCHO_TIPO = 70.0f;

// A text in a cell `ancho` wide, cut with "…" and the whole as hover text.
void celda(ImDrawList* dl, Familia f, float tam, ImVec2 pos, float ancho, ImU32 col, std::string_view texto,
           bool a_la_derecha, float cy) {
    // Cuts the text to fit ancho (at least 1), places it left or right aligned and centred on cy;
    // when cut, a Dummy over the drawn text gives the hover help a place.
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

// What one frame section needs from the tab, shared by its rows.
struct ContextoSeccion {
    // Kept between frames: folds, chips and changed-value results per call and variable.
    MemoriaVariables& memoria;
    const ValoresPrevios& previos;
    bool hay_previa = false;
    float y0_visible = 0, y1_visible = 0;  // the scrolling area's clip band, on screen
};

// One line of 12.5-pixel text, rounded up, plus the chip padding above and below; it must match
// the size chips are measured and drawn at.
float alto_chip() { return std::ceil(medir(Familia::Proporcional, 12.5f, "0").y) + 2.0f * RELLENO_CHIP_Y; }

MedidorChips medidor_chips() {
    // Chip text width at the same 12.5 size.
    return [](std::string_view t) { return medir(Familia::Proporcional, 12.5f, t).x; };
}

// The length of an array and its fold toggle, at the right end of the row.
void pliegue(MemoriaVariables& mem, const MemoriaVariables::Vista& clave, std::size_t n, bool plegado, float derecha,
             float cy) {
    const std::string texto = texto_longitud(n);
    const ImVec2 st = medir(Familia::Proporcional, 12.0f, texto);
    const char* icono = plegado ? ICONO_ARRIBA : ICONO_ABAJO;
    const ImVec2 si = medir(Familia::Iconos, 12.0f, icono);
    // The toggle is the icon, a 4-pixel gap and the length text, placed so its right end meets
    // derecha.
    const float ancho = si.x + 4.0f + st.x;
    const ImVec2 p(derecha - ancho, cy - ALTO_LINEA / 2.0f);
    ImGui::SetCursorScreenPos(p);
    // A click flips the fold of this variable in this call; n goes along with the key.
    if (ImGui::InvisibleButton("##pliegue", ImVec2(std::max(1.0f, ancho), ALTO_LINEA))) mem.alternar(clave, n);
    const bool sobre = ImGui::IsItemHovered();
    ayuda_emergente(plegado ? "Mostrar los elementos" : "Ocultar los elementos");
    const ImU32 col = sobre ? color_texto() : color_texto_tenue();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    texto_en(dl, Familia::Iconos, 12.0f, ImVec2(p.x, cy - si.y / 2.0f), col, icono);
    texto_en(dl, Familia::Proporcional, 12.0f, ImVec2(p.x + si.x + 4.0f, cy - st.y / 2.0f), col, texto);
    if (sobre) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

// One variable: its chips brought in step (when shown) and its height.
struct FilaPreparada {
    ChipsArreglo* chips = nullptr;  // arrays shown unfolded
    bool plegado = false;
    float alto = 0;
};

// Brings a variable's chips up to date when it is an unfolded, non-empty array and returns its
// height: a plain value is 7 + 18 + 7 = 32 pixels, and an unfolded array adds the chip gap and the
// chips' height.
FilaPreparada preparar_fila(MemoriaVariables& mem, std::uint64_t llamada, const VariableVista& v, float ancho) {
    FilaPreparada f;
    float alto_chips = 0.0f;
    if (v.es_arreglo) {
        // Keyed by call and name, so the same name in two frames keeps its own fold and chips.
        const MemoriaVariables::Vista clave{llamada, v.nombre};
        ChipsArreglo& chips = mem.chips(clave);
        const ElementosArreglo elementos(v);
        f.plegado = mem.plegado(clave, elementos.size());
        if (!f.plegado && elementos.size() > 0) {
            // The chips fit the row less 12 pixels on each side.
            chips.preparar(fuente_de(elementos), std::max(1.0f, ancho - 24.0f), alto_chip(), medidor_chips());
            f.chips = &chips;
            alto_chips = chips.alto();
        }
    }
    f.alto = 7.0f + ALTO_LINEA + (alto_chips > 0.0f ? SEPARACION_CHIPS + alto_chips : 0.0f) + 7.0f;
    return f;
}

// Draws one prepared row at y: highlight, name, type tag, then either the value or, for an array,
// its fold toggle and the chips inside the visible band.
void fila_variable(ContextoSeccion& cx, ImDrawList* dl, std::uint64_t llamada, const VariableVista& v,
                   const FilaPreparada& f, bool resaltada, bool ultima, ImVec2 a, float w, float y) {
    if (resaltada) {
        // The last row rounds its bottom corners at the 6-pixel radius of the section's border.
        dl->AddRectFilled(ImVec2(a.x, y), ImVec2(a.x + w, y + f.alto), color_seleccion(), ultima ? 6.0f : 0.0f,
                          ImDrawFlags_RoundCornersBottom);
    }
    const float cy = y + 7.0f + ALTO_LINEA / 2.0f;
    const float x = a.x + 12.0f;
    // A long name is cut a gap before its type tag, not against it.
    celda(dl, Familia::Negrita, 13.5f, ImVec2(x, y), ANCHO_NOMBRE - 8.0f, color_texto(), v.nombre, false, cy);
    const std::string tipo = etiqueta_tipo(v);
    const ImVec2 st = medir(Familia::Proporcional, 12.0f, tipo);
    texto_en(dl, Familia::Proporcional, 12.0f, ImVec2(x + ANCHO_NOMBRE, cy - st.y / 2.0f), color_texto_tenue(), tipo);
    const float xv = x + ANCHO_NOMBRE + ANCHO_TIPO;
    // The value takes what is left up to 12 pixels from the right edge and is right-aligned.
    const float ancho_valor = a.x + w - 12.0f - xv;
    if (!v.es_arreglo) {
        if (v.valor) {
            celda(dl, Familia::Proporcional, 14.0f, ImVec2(xv, y), ancho_valor, color_texto(), *v.valor, true, cy);
        } else {
            celda(dl, Familia::Cursiva, TAM_CUERPO, ImVec2(xv, y), ancho_valor, color_pista(), "sin valor", true, cy);
        }
        return;
    }
    const ElementosArreglo elementos(v);
    // An empty array gets neither toggle nor chips.
    if (elementos.size() > 0) pliegue(cx.memoria, {llamada, v.nombre}, elementos.size(), f.plegado, a.x + w - 12.0f, cy);
    if (f.chips == nullptr) return;
    // Only the chips inside the scrolling area's band are built and drawn.
    const ImVec2 c0(x, y + 7.0f + ALTO_LINEA + SEPARACION_CHIPS);
    const float alto = alto_chip();
    for (const ChipVisible& c :
         f.chips->visibles(fuente_de(elementos), cx.y0_visible - c0.y, cx.y1_visible - c0.y, medidor_chips())) {
        const ImVec2 p(c0.x + c.x, c0.y + c.y);
        dl->AddRectFilled(p, ImVec2(p.x + c.ancho, p.y + alto), color_fondo(), 4.0f);
        texto_en(dl, Familia::Proporcional, 12.5f, ImVec2(p.x + RELLENO_CHIP_X, p.y + RELLENO_CHIP_Y),
                 c.presente ? color_texto() : color_pista(), *c.texto);
        // A chip with a completo text gets it as hover help over a Dummy covering the chip; the
        // index keeps each Dummy's ID apart.
        if (c.completo != nullptr) {
            ImGui::PushID(static_cast<int>(c.indice));
            ImGui::SetCursorScreenPos(p);
            ImGui::Dummy(ImVec2(c.ancho, alto));
            ayuda_literal(*c.completo);
            ImGui::PopID();
        }
    }
}

// One call frame's section: every row's height is worked out first, so a section outside the clip
// band is only a Dummy of its height; otherwise the header, the rows in the band and a rounded
// border are drawn.
void rejilla_variables(ContextoSeccion& cx, const AmbitoVista& ambito, std::size_t nivel, std::size_t cuenta) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float w = std::max(1.0f, ImGui::GetContentRegionAvail().x);

    // Heights first, so that a section out of sight costs no drawing.
    const std::string nivel_texto = texto_nivel(nivel, cuenta);
    // Its height: what the name's cell draws at most (texto_para_trazo).
    const ImVec2 sn = medir(Familia::Negrita, 13.5f, prefijo_utf8(ambito.funcion, MAX_BYTES_TRAZO));
    const ImVec2 sv = medir(Familia::Proporcional, 12.0f, nivel_texto);
    // Header height: the taller of name and level text, rounded up, plus 8 pixels above and below.
    const float alto_cab = std::ceil(std::max(sn.y, sv.y)) + 16.0f;
    const ImVec2 s_vacio = medir(Familia::Cursiva, TAM_CUERPO, "sin variables declaradas");
    std::vector<FilaPreparada> filas;
    filas.reserve(ambito.variables.size());
    // An empty frame adds one line for "sin variables declaradas" with 7 pixels above and below.
    float alto_total = alto_cab + (ambito.variables.empty() ? s_vacio.y + 14.0f : 0.0f);
    for (const VariableVista& v : ambito.variables) {
        filas.push_back(preparar_fila(cx.memoria, ambito.llamada, v, w));
        alto_total += filas.back().alto;
    }
    // A section wholly above or below the band only reserves its space.
    if (a.y + alto_total < cx.y0_visible || a.y > cx.y1_visible) {
        ImGui::Dummy(ImVec2(w, alto_total));
        return;
    }

    // Header band.
    dl->AddRectFilled(a, ImVec2(a.x + w, a.y + alto_cab), color_fondo(), 6.0f, ImDrawFlags_RoundCornersTop);
    const float cyc = a.y + alto_cab / 2.0f;
    // Frames other than the running one show their name at 55% opacity.
    const ImU32 col_nombre = nivel == 0 ? color_texto() : con_opacidad(color_texto(), 0.55f);
    // The name cell leaves 12 pixels at each end and 12 before the level text.
    celda(dl, Familia::Negrita, 13.5f, ImVec2(a.x + 12.0f, a.y), std::max(1.0f, w - 36.0f - sv.x), col_nombre,
          ambito.funcion, false, cyc);
    texto_en(dl, Familia::Proporcional, 12.0f, ImVec2(a.x + w - 12.0f - sv.x, cyc - sv.y / 2.0f),
             color_texto_tenue(), nivel_texto);
    float y = a.y + alto_cab;

    if (ambito.variables.empty()) {
        texto_en(dl, Familia::Cursiva, TAM_CUERPO, ImVec2(a.x + 12.0f, y + 7.0f), color_texto_tenue(),
                 "sin variables declaradas");
        y += s_vacio.y + 14.0f;
    }
    for (std::size_t k = 0; k < ambito.variables.size(); ++k) {
        const VariableVista& v = ambito.variables[k];
        const FilaPreparada& f = filas[k];
        // Rows outside the band still move y on but are not drawn.
        if (y + f.alto >= cx.y0_visible && y <= cx.y1_visible) {
            bool resaltada = false;
            // Only the running frame is compared with the previous pause.
            if (nivel == 0) {
                // Comparing a large array costs a pass over it: once per pair of pauses.
                auto it = cx.memoria.cambiadas.find(MemoriaVariables::Vista{ambito.llamada, v.nombre});
                if (it == cx.memoria.cambiadas.end()) {
                    // The result is kept per call and name until cuerpo_variables clears it at a
                    // new pause.
                    it = cx.memoria.cambiadas
                             .emplace(MemoriaVariables::Clave{ambito.llamada, v.nombre},
                                      variable_cambiada(cx.previos, ambito.llamada, v, cx.hay_previa))
                             .first;
                }
                resaltada = it->second;
            }
            ImGui::PushID(static_cast<int>(k));
            fila_variable(cx, dl, ambito.llamada, v, f, resaltada, k + 1 == ambito.variables.size(), a, w, y);
            ImGui::PopID();
        }
        y += f.alto;
    }
    dl->AddRect(a, ImVec2(a.x + w, y), color_borde(), 6.0f, 0, 1.0f);
    ImGui::SetCursorScreenPos(a);
    // One Dummy for the whole section, from its top to the end of the last row, so the 10-pixel
    // item spacing separates it from the next.
    ImGui::Dummy(ImVec2(w, y - a.y));
}

}  // namespace

// Shows the paused run's call frames, running one first. The row memory is made on first use and
// forgotten when the session seed changes; the changed-value cache is cleared when either stack is
// a different one.
void cuerpo_variables(Aplicacion& app) {
    const Sesion& s = *app.sesion;
    if (!app.memoria_variables) app.memoria_variables = std::make_shared<MemoriaVariables>();
    MemoriaVariables& mem = *app.memoria_variables;
    if (mem.semilla != s.semilla) {
        mem.olvidar();
        mem.semilla = s.semilla;
    }
    // A new pause is told by the address of the stacks' level storage, not their contents, so an
    // unchanged pause compares no values.
    if (&mem.actual_visto.niveles() != &s.pila_actual.niveles() ||
        &mem.anterior_visto.niveles() != &s.pila_anterior.niveles()) {
        mem.cambiadas.clear();
        mem.actual_visto = s.pila_actual;
        mem.anterior_visto = s.pila_anterior;
    }
    const ValoresPrevios previos = valores_previos(s.pila_anterior);
    // With no previous stack, variable_cambiada is told there is nothing to compare against.
    const bool hay_previa = !s.pila_anterior.empty();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    const bool visible = ImGui::BeginChild("##variables", ImGui::GetContentRegionAvail(), false,
                                           ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    if (visible) {
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 10.0f));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // The child's clip rectangle gives the band used to skip sections, rows and chips.
        ContextoSeccion cx{mem, previos, hay_previa, dl->GetClipRectMin().y, dl->GetClipRectMax().y};
        mem.empezar();
        const std::size_t n = s.pila_actual.size();
        for (std::size_t nivel = 0; nivel < n; ++nivel) {
            ImGui::PushID(static_cast<int>(nivel));
            // The last element of pila_actual is the running frame: with 3 frames, level 0 draws
            // index 2 and level 2 draws index 0.
            rejilla_variables(cx, s.pila_actual[n - 1 - nivel], nivel, n);
            ImGui::PopID();
        }
        mem.podar();
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
}

}  // namespace tolvani::derecho
