// The Código tab (the program as pseudocode, made again when the program
// changes) and the Referencia tab (operators, built-in functions, shortcuts).
#include <algorithm>
#include <cfloat>

#include <imgui.h>

#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "exportar/pseudocodigo.hpp"
#include "marco/panel_derecho_interno.hpp"
#include "marco/panel_derecho_logica.hpp"

namespace tolvani::derecho {

namespace {

// Size of the monospaced font; the cached width and height are measured at it and the field is
// drawn with it, so the two must stay equal.
constexpr float TAM_CODIGO = 13.0f;
constexpr float TAM_REFERENCIA = 12.5f;

}  // namespace

// Makes the pseudocode again only when app.revision differs from the one kept in the row memory,
// and measures it only then, so unchanged frames reuse both text and size; then lays out a heading
// row and a read-only field inside an area that scrolls.
void cuerpo_codigo(Aplicacion& app) {
    TextoCodigo& codigo = memoria_filas(app).codigo;
    // An empty kept text also counts as stale, so a program whose pseudocode is empty has it made
    // again on each frame it stays empty.
    if (codigo.revision != app.revision || codigo.texto.empty()) {
        codigo.texto = pseudocodigo_programa(app.programa_actual);
        codigo.mostrado = codigo_mostrado(codigo.texto);
        codigo.revision = app.revision;
        // codigo_mostrado may give nothing, in which case the plain text is what gets measured;
        // the drawing below makes the same choice.
        const std::string& m = codigo.mostrado.empty() ? codigo.texto : codigo.mostrado;
        ImFont* f = fuente(Familia::Mono, TAM_CODIGO);
        // A wrap width of 0 means no wrapping, so the width is that of the longest line and the
        // height that of all lines.
        const ImVec2 t = f->CalcTextSizeA(TAM_CODIGO, FLT_MAX, 0.0f, m.data(), m.data() + m.size());
        codigo.ancho = t.x;
        codigo.alto = t.y;
    }
    const std::string& texto = codigo.texto;
    // Not const because InputTextMultiline takes a char buffer; the size given is size() + 1 to
    // count the terminating null that std::string keeps.
    std::string& mostrado = codigo.mostrado.empty() ? codigo.texto : codigo.mostrado;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    // The outer child never scrolls; only the inner child below does, so the heading row stays in
    // place.
    const bool visible = ImGui::BeginChild("##codigo", ImGui::GetContentRegionAvail(), false,
                                           ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar |
                                               ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    if (visible) {
        // Heading row: the label, and "Copiar" at the right end.
        BotonTema copiar = boton_tema("Copiar");
        const ImVec2 tb = copiar.tamano();
        const float ancho = ImGui::GetContentRegionAvail().x;
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const ImVec2 te = medir(Familia::Proporcional, 13.0f, "Pseudocódigo (PSeInt)");
        // Centres the label against the button: a 28-pixel button and a 16-pixel label put the
        // label 6 pixels down.
        ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + (tb.y - te.y) / 2.0f));
        etiqueta_acento("Pseudocódigo (PSeInt)");
        // The button goes at the right edge; the max keeps it at the left edge when the panel is
        // narrower than the button.
        ImGui::SetCursorScreenPos(ImVec2(p.x + std::max(0.0f, ancho - tb.x), p.y));
        if (copiar.mostrar().pulsado) {
            // Copies the plain pseudocode, not the form shown on screen.
            app.puertos.portapapeles->escribir(texto);
            mostrar_aviso(app, "Pseudocódigo copiado", TipoAviso::Info);
        }
        // The heading's items were placed by hand, so the cursor is put back below the row with an
        // 8-pixel gap.
        ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + tb.y + 8.0f));

        // The text area, as large as its text, inside an area that scrolls
        // both ways. It is read-only: the text is made anew every frame.
        ImGui::PushStyleColor(ImGuiCol_ChildBg, a_vec4(color_lienzo()));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        const bool area = ImGui::BeginChild("##codigo_desplazable", ImGui::GetContentRegionAvail(), false,
                                            ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::PopStyleVar();
        if (area) {
            ImFont* f = fuente(Familia::Mono, TAM_CODIGO);
            ImGui::PushFont(f);
            const ImVec2 t(codigo.ancho, codigo.alto);
            const ImVec2 marco = ImGui::GetStyle().FramePadding;
            const ImVec2 disponible = ImGui::GetContentRegionAvail();
            // At least the visible area; wider or taller when the text plus frame padding on both
            // sides, an 8-pixel margin and one spare line of height needs it, which is when the
            // child's horizontal scrollbar appears. The field's own horizontal scroll is off so
            // the surrounding child does the scrolling.
            const ImVec2 tam(std::max(disponible.x, t.x + 2.0f * marco.x + 8.0f),
                             std::max(disponible.y, t.y + 2.0f * marco.y + TAM_CODIGO));
            ImGui::PushStyleColor(ImGuiCol_FrameBg, a_vec4(color_lienzo()));
            // Read-only: ImGui never writes into the kept text, so no copy a frame.
            ImGui::InputTextMultiline("##Pseudocódigo", mostrado.data(), mostrado.size() + 1, tam,
                                      ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_NoHorizontalScroll);
            ImGui::PopStyleColor();
            ImGui::PopFont();
        }
        ImGui::EndChild();
        ImGui::PopStyleColor();
    }
    ImGui::EndChild();
}

// Draws each reference section: an accent title, then rows of a bold key and a dim explanation
// painted on the draw list, with one Dummy per row to move the layout on.
void cuerpo_referencia() {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18.0f, 12.0f));
    const bool visible = ImGui::BeginChild("##referencia", ImGui::GetContentRegionAvail(), false,
                                           ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    if (visible) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const auto& secciones = secciones_referencia();
        for (std::size_t k = 0; k < secciones.size(); ++k) {
            // 10 pixels between sections, less the item spacing ImGui already adds after the
            // previous item.
            if (k > 0) ImGui::Dummy(ImVec2(0.0f, 10.0f - ImGui::GetStyle().ItemSpacing.y));
            etiqueta_acento(secciones[k].titulo);
            for (const FilaReferencia& f : secciones[k].filas) {
                const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
                const ImVec2 a = ImGui::GetCursorScreenPos();
                // Keys never wrap; a longer one than its cell pushes its
                // explanation to the next line.
                const ImVec2 sc = medir(Familia::Negrita, TAM_REFERENCIA, f.clave);
                // The key's cell is at least ANCHO_CLAVE_REFERENCIA wide; only the Dummy uses it,
                // so a wider key widens the scrolled extent.
                const float celda = std::max(ANCHO_CLAVE_REFERENCIA, std::ceil(sc.x));
                texto_en(dl, Familia::Negrita, TAM_REFERENCIA, ImVec2(a.x, a.y + (18.0f - sc.y) / 2.0f), color_texto(),
                         f.clave);
                // lugar_explicacion gives the explanation's offset and wrap width from the row
                // width and the key's measured width.
                const LugarExplicacion l = lugar_explicacion(ancho, sc.x);
                const float resto = l.ancho;
                const ImVec2 pe(a.x + l.x, a.y + l.y);
                float alto = 18.0f;
                const ImVec2 se = medir(Familia::Proporcional, TAM_REFERENCIA, f.explicacion, resto);
                texto_en(dl, Familia::Proporcional, TAM_REFERENCIA, ImVec2(pe.x, pe.y + (18.0f - sc.y) / 2.0f),
                         color_texto_tenue(), f.explicacion, resto);
                // Row height is 18 at least, or the explanation's top offset plus its wrapped
                // height: pushed down by 18 and wrapped into three 15-pixel lines, it is 18 plus
                // the centring offset plus 45.
                alto = std::max(alto, pe.y - a.y + (18.0f - sc.y) / 2.0f + se.y);
                ImGui::Dummy(ImVec2(std::max(ancho, celda), alto));
            }
        }
    }
    ImGui::EndChild();
}

}  // namespace tolvani::derecho
