/*
 * Draws the right side of the window: a rounded card with a hand-made tab bar and the current
 * tab's body, and under it the console, with the height split between them by repartir_panel. The
 * derecho helpers measure and draw text with a font from the registry, fall back to ImGui's
 * current font when the registry gives none, and snap drawing positions to whole pixels.
 * marco_panel_derecho opens the card as a child window. panel_derecho draws the tabs, the pin
 * toggle and the body, and acts on a trace click only after the body is done. While the busy mark
 * shows, the tab bar asks the window for a repaint every 50 ms so that its pulse keeps moving.
 */
#include "marco/panel_derecho.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui_internal.h>

#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "agente/pestana_agente.hpp"
#include "marco/laterales.hpp"
#include "marco/panel_derecho_interno.hpp"
#include "marco/panel_derecho_logica.hpp"
#include "texto/texto.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

namespace derecho {

// No width limit is passed; with an `envoltura` of 0, ImGui's CalcTextSizeA does not wrap, so the
// result is the size of the text on one line.
ImVec2 medir(Familia f, float tam, std::string_view texto, float envoltura) {
    ImFont* fu = fuente(f, tam);
    if (fu == nullptr) fu = ImGui::GetFont();
    return fu->CalcTextSizeA(tam, FLT_MAX, envoltura, texto.data(), texto.data() + texto.size());
}

void texto_en(ImDrawList* dl, Familia f, float tam, ImVec2 pos, ImU32 col, std::string_view texto,
              float envoltura) {
    ImFont* fu = fuente(f, tam);
    if (fu == nullptr) fu = ImGui::GetFont();
    // Flooring the position puts glyphs on whole pixels, so they are not drawn between two pixels.
    dibujar_texto(dl, fu, tam, ImVec2(std::floor(pos.x), std::floor(pos.y)), col, texto, envoltura);
}

void texto_en_renglones(ImDrawList* dl, Familia f, float tam, ImVec2 pos, ImU32 col, std::string_view texto,
                        const std::vector<std::uint32_t>& inicios) {
    ImFont* fu = fuente(f, tam);
    if (fu == nullptr) fu = ImGui::GetFont();
    dibujar_renglones(dl, fu, tam, ImVec2(std::floor(pos.x), std::floor(pos.y)), col, texto, inicios);
}

MemoriaFilas& memoria_filas(Aplicacion& app) {
    // The object is made on the first call and kept in the shared_ptr, so every later call returns
    // the same heights.
    if (!app.memoria_filas) app.memoria_filas = std::make_shared<MemoriaFilas>();
    return *app.memoria_filas;
}

std::string ajustar_a_ancho(Familia f, float tam, std::string_view texto, float ancho, bool* cortado) {
    std::string r = elidir(texto, ancho, [&](std::string_view t) { return medir(f, tam, t).x; });
    // The size test only saves the full comparison; a result of equal length that differs still
    // counts as cut.
    if (cortado != nullptr) *cortado = r.size() != texto.size() || r != texto;
    return r;
}

void estado_vacio(std::string_view titulo, std::string_view texto) {
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    // Leaves 20 points of margin on each side; the max keeps the wrap width positive when the
    // region is narrower than 40.
    const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x - 40.0f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 t = medir(Familia::Negrita, 17.0f, titulo, ancho);
    texto_en(dl, Familia::Negrita, 17.0f, ImVec2(origen.x + 20.0f, origen.y + 22.0f), color_texto(), titulo, ancho);
    // The grey line starts 6 points under the title's wrapped height.
    const float y = origen.y + 22.0f + t.y + 6.0f;
    const ImVec2 s = medir(Familia::Proporcional, TAM_CUERPO, texto, ancho);
    texto_en(dl, Familia::Proporcional, TAM_CUERPO, ImVec2(origen.x + 20.0f, y), color_texto_tenue(), texto, ancho);
    // The draw list does not move the layout cursor, so the Dummy reserves the drawn area: 22
    // above, the title, a 6 gap, the text and 22 below. With a title 20 high and a text 36 high,
    // that is 106 points.
    ImGui::Dummy(ImVec2(ancho + 40.0f, 22.0f + t.y + 6.0f + s.y + 22.0f));
}

void etiqueta_acento(std::string_view texto) {
    const ImVec2 t = medir(Familia::Proporcional, 13.0f, texto);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    texto_en(ImGui::GetWindowDrawList(), Familia::Proporcional, 13.0f, p, ACENTO, texto);
    // The Dummy has the text's size, so the next item comes after the label.
    ImGui::Dummy(t);
}

}  // namespace derecho

namespace {

// The tab bar: our own tabs, not ImGui's, so that their sizes, colours,
// underline and busy mark are exactly ours.
void pestanas_derecha(Aplicacion& app) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const bool ocupado = app.estado_agente.ocupado;
    const Pestana actual = app.pestana;
    const double t = ImGui::GetTime();
    bool marca_visible = false;
    for (std::size_t k = 0; k < PESTANAS.size(); ++k) {
        const DatosPestana& d = PESTANAS[k];
        // Tabs sit on one line, 2 points apart.
        if (k > 0) ImGui::SameLine(0.0f, 2.0f);
        // The mark goes only on the assistant tab, and only while it is busy and another tab is
        // current.
        const bool con_marca = d.pestana == Pestana::Agente && muestra_marca_ocupado(ocupado, actual);
        const ImVec2 etiqueta = derecho::medir(Familia::Proporcional, 13.0f, d.etiqueta);
        const float ancho = ancho_pestana(d.pestana, etiqueta.x, con_marca);
        const ImVec2 a = ImGui::GetCursorScreenPos();
        // The "##" prefix hides the button's label; the tab's label makes each id unique.
        const std::string id = rellenar("##Pestaña {}", {d.etiqueta});
        // `actual` was read before the loop, so a click changes the tab but this frame still draws
        // the old tab as current.
        if (ImGui::InvisibleButton(id.c_str(), ImVec2(ancho, ALTO_PESTANA))) app.pestana = d.pestana;
        const bool sobre = ImGui::IsItemHovered();
        const bool es_actual = d.pestana == actual;
        const ImVec2 b(a.x + ancho, a.y + ALTO_PESTANA);
        const float cy = a.y + ALTO_PESTANA / 2.0f;
        // The current or hovered tab uses full text colour; the others are dimmed.
        const ImU32 col = (es_actual || sobre) ? color_texto() : color_texto_tenue();
        if (d.pestana == Pestana::Agente) {
            // Our own avatar for the assistant, a glyph of the icon font.
            const ImVec2 ic = derecho::medir(Familia::Iconos, LADO_ICONO_AGENTE, ICONO_AGENTE);
            // The glyph is centred in a square LADO_ICONO_AGENTE wide that starts 6 points in, and
            // is centred vertically on the row.
            derecho::texto_en(dl, Familia::Iconos, LADO_ICONO_AGENTE,
                              ImVec2(a.x + 6.0f + (LADO_ICONO_AGENTE - ic.x) / 2.0f, cy - ic.y / 2.0f), col,
                              ICONO_AGENTE);
        }
        derecho::texto_en(dl, Familia::Proporcional, 13.0f,
                          ImVec2(a.x + sangria_etiqueta(d.pestana), cy - etiqueta.y / 2.0f), col, d.etiqueta);
        if (con_marca) {
            // The radius and opacity follow the clock, which makes the mark pulse.
            const MarcaOcupado m = marca_ocupado(t);
            dl->AddCircleFilled(ImVec2(b.x - 9.0f, cy), m.radio, m.color, 16);
            marca_visible = true;
        }
        // The current tab gets a 2-point underline along its bottom edge.
        if (es_actual) dl->AddLine(ImVec2(a.x, b.y - 1.0f), ImVec2(b.x, b.y - 1.0f), color_texto(), 2.0f);
    }
    // The rest of the row, right to left, is the place of the side bar's
    // pin toggle, which the side bars add.
    if (marca_visible) app.puertos.ventana->pedir_repintado(std::chrono::milliseconds(50));
}

// The card's content: tab bar, separator, the current tab's body.
void panel_derecho(Aplicacion& app) {
    // Zero spacing lets the items touch. The style stays pushed through the whole body and is
    // popped only at the end.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    ImGui::SetCursorPos(ImVec2(8.0f, 6.0f));
    pestanas_derecha(app);
    // The side bar's pin toggle at the row's right end, as on the left.
    ImGui::SameLine();
    // The toggle sits 8 points from the right edge, but never left of where the tabs ended. It is
    // centred vertically in the tab row.
    ImGui::SetCursorPos(ImVec2(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowWidth() - LADO_CHINCHETA - 8.0f),
                               6.0f + (ALTO_PESTANA - LADO_CHINCHETA) / 2.0f));
    cabecera_barra(app, true);
    // Sends the cursor back to the left edge, so the separator starts from there.
    ImGui::SetCursorPosX(0.0f);
    ImGui::Separator();

    // A row clicked in the trace is kept here and is jumped to only once the body is drawn and the
    // style is popped.
    std::optional<IdBloque> ir;
    switch (app.pestana) {
        case Pestana::Variables:
            // With no session, a prompt to run is shown; with an empty stack, a line saying that
            // the run ended or has declared nothing yet.
            if (!app.sesion) {
                derecho::estado_vacio("Sin ejecución activa",
                                      "Presione Paso (F10) o Ejecutar (F5) para ver cómo cambian las variables.");
            } else if (app.sesion->pila_actual.empty()) {
                derecho::estado_vacio("Sin variables", "El programa terminó o aún no declara variables.");
            } else {
                derecho::cuerpo_variables(app);
            }
            break;
        case Pestana::Agente:
            pestana_agente(app);
            break;
        case Pestana::Traza:
            // The trace shows its empty state both with no session and with a session that has no
            // steps yet.
            if (!app.sesion || app.sesion->traza.empty()) {
                derecho::estado_vacio("Traza vacía", "Cada paso ejecutado se registra aquí con su resultado.");
            } else {
                ir = derecho::cuerpo_traza(app);
            }
            break;
        case Pestana::Codigo:
            derecho::cuerpo_codigo(app);
            break;
        case Pestana::Referencia:
            derecho::cuerpo_referencia();
            break;
    }
    ImGui::PopStyleVar();
    if (ir) ir_a_bloque(app, *ir);
}

}  // namespace

void marco_panel_derecho(Aplicacion& app) {
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    // The split follows the tab current before the tab bar is drawn.
    const RepartoPanel r = repartir_panel(disponible.y, app.ajustes.consola_min, app.pestana);
    // BeginChild reads a size of 0 as "use the rest", so both sides are kept at 1 or more.
    const float ancho = std::max(1.0f, disponible.x);
    const float y0 = ImGui::GetCursorPosY();

    ImGui::PushStyleColor(ImGuiCol_ChildBg, a_vec4(color_superficie()));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 12.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    // The child has no scrollbar and no wheel scrolling. The padding, rounding and border vars and
    // the background colour are needed only while it opens, so they are popped right after.
    const bool visible = ImGui::BeginChild("##tarjeta_derecha", ImVec2(ancho, std::max(1.0f, r.tarjeta)), false,
                                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
    // ImGui needs EndChild whether or not BeginChild returned true, so only the body depends on
    // `visible`.
    if (visible) panel_derecho(app);
    ImGui::EndChild();

    // The console's y is set from the card's top, the card's height and the gap, not from where
    // the body left the cursor.
    ImGui::SetCursorPosY(y0 + r.tarjeta + SEPARACION_TARJETA_CONSOLA);
    derecho::consola(app, r.consola);
}

// Takes all the height left; consola itself lowers it while minimised.
void panel_consola(Aplicacion& app) { derecho::consola(app, ImGui::GetContentRegionAvail().y); }

}  // namespace tolvani
