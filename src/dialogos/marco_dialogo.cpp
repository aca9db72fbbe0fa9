#include "dialogos/marco_dialogo.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include <imgui_internal.h>

#include "dialogos/formulario.hpp"
#include "dialogos/textos.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

namespace {

const ImVec2 MARGEN_DIALOGO(24.0f, 20.0f);

// Above every panel and menu, and above the dialogs drawn before it; not
// above an open list of its own (the call block's functions), which would
// then lie under the dialog.
void al_frente() {
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return;
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

// The current window's items lay out in `ancho` from its left content edge.
void ancho_de_trabajo(float ancho) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const float derecha = w->DC.CursorStartPos.x + ancho;
    w->ContentRegionRect.Max.x = std::min(w->ContentRegionRect.Max.x, derecha);
    w->WorkRect.Max.x = std::min(w->WorkRect.Max.x, derecha);
}

}  // namespace

bool boton_cerrar_dialogo(float lado) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const bool pulsado = ImGui::InvisibleButton("##Cerrar", ImVec2(lado, lado));
    const bool sobre = ImGui::IsItemHovered();
    ayuda_emergente(textos::CERRAR);
    anotar_item(textos::CERRAR);
    ImFont* f = fuente(Familia::Iconos, 18.0f);
    if (f == nullptr) f = ImGui::GetFont();
    const std::string_view g(ICONO_CERRAR);
    const ImVec2 t = f->CalcTextSizeA(18.0f, FLT_MAX, 0.0f, g.data(), g.data() + g.size());
    ImGui::GetWindowDrawList()->AddText(
        f, 18.0f, ImVec2(std::floor(a.x + (lado - t.x) / 2.0f), std::floor(a.y + (lado - t.y) / 2.0f)),
        ImGui::GetColorU32(a_vec4(sobre ? color_texto() : color_texto_tenue())), g.data(), g.data() + g.size());
    if (sobre) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return pulsado;
}

void titulo_dialogo(std::string_view titulo, float ancho, bool& cerrar) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float alto = ImGui::GetFrameHeight();
    ImFont* f = fuente(Familia::Proporcional, 14.0f);
    if (f == nullptr) f = ImGui::GetFont();
    const float ancho_texto = std::max(1.0f, ancho - alto - 8.0f);
    ImGui::GetWindowDrawList()->PushClipRect(a, ImVec2(a.x + ancho_texto, a.y + alto), true);
    dibujar_texto(ImGui::GetWindowDrawList(), f, 14.0f, ImVec2(a.x, std::floor(a.y + (alto - 14.0f) / 2.0f)), ACENTO,
                  titulo);
    ImGui::GetWindowDrawList()->PopClipRect();
    anotar_texto("titulo", titulo, ACENTO);
    ImGui::SetCursorScreenPos(ImVec2(a.x + ancho - alto, a.y));
    cerrar = boton_cerrar_dialogo(alto);
    ImGui::SetCursorScreenPos(a);
    ImGui::Dummy(ImVec2(ancho, alto));
}

RespuestaModal ventana_modal(const ModalDialogo& m, MemoriaDialogos& memoria, const std::function<void()>& cuerpo,
                             const std::function<void()>& pie) {
    RespuestaModal r;
    const ImGuiViewport* vp = ImGui::GetMainViewport();

    // The backdrop takes every press outside the dialog, so nothing below reacts.
    const std::string fondo = std::string("##fondo-") + m.id;
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, a_vec4(COLOR_FONDO_MODAL));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    const ImGuiWindowFlags banderas_fondo =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing |
        ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;
    if (ImGui::Begin(fondo.c_str(), nullptr, banderas_fondo)) {
        al_frente();
        if (ImGui::IsWindowHovered()) {
            const ImGuiIO& io = ImGui::GetIO();
            for (bool c : io.MouseClicked) r.fondo_pulsado = r.fondo_pulsado || c;
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();

    const GeometriaDialogo& g = m.geometria;
    const float ancho_ventana = g.ancho_contenido + 2.0f * MARGEN_DIALOGO.x;
    const ImVec2 centro(vp->Pos.x + vp->Size.x / 2.0f, vp->Pos.y + vp->Size.y / 2.0f);
    ImGui::SetNextWindowSizeConstraints(ImVec2(ancho_ventana, 0.0f),
                                        ImVec2(ancho_ventana, g.alto_maximo + 2.0f * MARGEN_DIALOGO.y));
    // The window is placed before it begins, with the size it takes this
    // frame, so the frame and everything drawn in it stand in one place. A
    // dialog that grows keeps its top edge (a row added under the pointer
    // must not move the button the student clicks again) as far as the
    // window lets it; one that shrinks is centred again.
    if (ImGuiWindow* w = ImGui::FindWindowByName(m.id); w != nullptr && w->WasActive && !w->Hidden) {
        const float alto = ImGui::CalcWindowNextAutoFitSize(w).y;
        const float centrado = centro.y - alto / 2.0f;
        const float preferido = alto >= w->Size.y - 0.5f ? w->Pos.y : centrado;
        const float arriba = std::max(vp->Pos.y, std::min(preferido, vp->Pos.y + vp->Size.y - alto));
        ImGui::SetNextWindowPos(ImVec2(centro.x, arriba), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    } else {
        ImGui::SetNextWindowPos(centro, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    }
    if (m.enfocar) ImGui::SetNextWindowFocus();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, a_vec4(color_superficie()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, MARGEN_DIALOGO);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImGuiWindowFlags banderas = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoScrollWithMouse;
    const bool visible = ImGui::Begin(m.id, nullptr, banderas);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
    if (visible) {
        al_frente();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 8.0f));
        titulo_dialogo(m.titulo, g.ancho_contenido, r.cerrar);
        {
            ImFont* f = fuente_espaciada(Familia::Negrita, 24.0f, ESPACIADO_ENCABEZADO);
            ImGui::PushFont(f != nullptr ? f : ImGui::GetFont());
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + g.ancho_contenido);
            // A heading quoting a name keeps to a few rows, so the body and
            // the buttons stay in the window whatever the name's length.
            const std::string encabezado = filas_a_lo_mas(ImGui::GetFont(), ImGui::GetFontSize(), m.encabezado,
                                                          g.ancho_contenido, FILAS_ENCABEZADO);
            texto_sin_formato(encabezado);
            anotar_texto("encabezado", encabezado, color_texto());
            ImGui::PopTextWrapPos();
            ImGui::PopFont();
        }
        espacio(4.0f);

        // The body lies in the window itself while its content, measured
        // last frame, fits in what the maximum height leaves beside the
        // title, the heading and the footer: it then grows with the window in
        // the very frame it grows. Past that it scrolls in a child of that
        // height. Both ways its items keep their ids, so a field being edited
        // stays so when the body starts or stops scrolling.
        const float usado = ImGui::GetCursorPosY() - MARGEN_DIALOGO.y + memoria.alto_pie(m.id);
        const float limite = std::max(120.0f, std::min(g.alto_cuerpo, g.alto_maximo - usado));
        const float medido = memoria.alto_contenido(m.id);
        const char* nombre_cuerpo = "##cuerpo";
        if (medido > 0.0f && medido <= limite) {
            // The id stack the child window would start with (ImGui names a
            // child "parent/name_ID" and seeds its ids with that name's hash).
            ImGuiWindow* w = ImGui::GetCurrentWindow();
            char hijo[256];
            std::snprintf(hijo, sizeof hijo, "%s/%s_%08X", w->Name, nombre_cuerpo, w->GetID(nombre_cuerpo));
            ImGui::PushOverrideID(ImHashStr(hijo));
            ImGui::BeginGroup();
            const float arriba = ImGui::GetCursorPosY();
            const ImRect trabajo = w->WorkRect, contenido = w->ContentRegionRect;
            ancho_de_trabajo(g.ancho_cuerpo);
            cuerpo();
            w->WorkRect = trabajo;
            w->ContentRegionRect = contenido;
            memoria.poner_alto_contenido(
                m.id, std::ceil(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y - arriba));
            ImGui::EndGroup();
            ImGui::PopID();
        } else {
            // The first frame (hidden while ImGui sizes the window) takes the limit.
            // Its scroll range is the content measured last frame, not what
            // ImGui would take from a child that may only now appear.
            if (medido > 0.0f) ImGui::SetNextWindowContentSize(ImVec2(0.0f, medido));
            if (ImGui::BeginChild(nombre_cuerpo, ImVec2(g.ancho_contenido, limite), false,
                                  ImGuiWindowFlags_NoSavedSettings)) {
                // The body lays out in the content width less 12, room for the scroll bar.
                ancho_de_trabajo(g.ancho_cuerpo);
                cuerpo();
                memoria.poner_alto_contenido(m.id,
                                             std::ceil(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y));
            }
            ImGui::EndChild();
        }

        // The footer stays below the scroller, always in view, right-aligned
        // with the body's fields.
        const float antes_pie = ImGui::GetCursorPosY();
        ancho_de_trabajo(g.ancho_cuerpo);
        pie();
        memoria.poner_alto_pie(m.id, std::ceil(ImGui::GetCursorPosY() - antes_pie));
        ImGui::PopStyleVar();
        // ImGui sizes the window from the content of the frame before: while
        // that still differs, the window draws again, so it never rests half
        // grown with its footer cut.
        asentar_ventana_actual();
    }
    ImGui::End();
    return r;
}

}  // namespace tolvani
