// Steps 8 and 12 of the canvas frame: what ImGui reports of the pointer,
// handed to the windowless logic of lienzo/puntero.hpp.
#include <unordered_map>

#include <imgui.h>

#include "lienzo/interaccion.hpp"
#include "lienzo/vista.hpp"
#include "lienzo/puntero.hpp"

namespace tolvani {

namespace {

Punto2 centro(const RectP& a) { return {(a.x0 + a.x1) * 0.5f, (a.y0 + a.y1) * 0.5f}; }

Punto2 punto(ImVec2 v) { return {v.x, v.y}; }

}  // namespace

void edicion_puntero_inicio(Aplicacion& app, MarcoLienzo& m) {
    const ImGuiIO& io = ImGui::GetIO();
    const DiagramaFuncion& d = app.cache_diagrama.diagrama;
    const Punto2 origen{m.area.x0 + app.desplazamiento.x, m.area.y0 + app.desplazamiento.y};
    const bool con_puntero = ImGui::IsMousePosValid(&io.MousePos);

    // Hit test, only where no other layer covers the canvas.
    Impacto bajo;
    const IndiceDiagrama* indice = &indice_de(app);
    if (m.sobre && con_puntero) bajo = impacto_en(d, a_diagrama(punto(io.MousePos), origen, app.zoom), indice);
    m.bajo_puntero = bajo.bloque;
    m.insercion_activa = bajo.insercion;

    // Start of a block drag: the block under the press, not under the
    // pointer where the drag is recognised.
    const bool arrastre_primario = m.activo && ImGui::IsMouseDown(ImGuiMouseButton_Left) &&
                                   ImGui::IsMouseDragging(ImGuiMouseButton_Left);
    bool& previo = memoria_lienzo(app).arrastre_previo;
    if (arrastre_primario && !previo) {
        const Punto p = a_diagrama(punto(io.MouseClickedPos[ImGuiMouseButton_Left]), origen, app.zoom);
        (void)empezar_arrastre_bloque(app, caja_en(d, p, indice));
    }
    previo = arrastre_primario;

    // Panning with the primary or the middle button while nothing is dragged.
    const bool paneando =
        m.activo && !app.arrastre &&
        (arrastre_primario || (ImGui::IsMouseDown(ImGuiMouseButton_Middle) &&
                               ImGui::IsMouseDragging(ImGuiMouseButton_Middle)));
    if (paneando) {
        app.desplazamiento.x += io.MouseDelta.x;
        app.desplazamiento.y += io.MouseDelta.y;
        if (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f) vista_del_usuario(app);
    }
    if (auto f = forma_lienzo(paneando, m.sobre, bajo.bloque || bajo.insercion, app.arrastre.has_value()))
        app.forma_puntero = *f;

    // Clicks: a release of the canvas button within the drag threshold.
    if (!m.pulsado) return;
    int boton = -1;
    for (int b = ImGuiMouseButton_Left; b <= ImGuiMouseButton_Middle && boton < 0; ++b)
        if (io.MouseReleased[b]) boton = b;
    if (boton < 0) {
        // The keyboard's activation of the focused canvas.
        clic_primario(app, bajo, centro(m.area));
        return;
    }
    const float umbral = io.MouseDragThreshold;
    if (io.MouseDragMaxDistanceSqr[boton] >= umbral * umbral) return;  // a drag
    const Punto2 ancla = con_puntero ? punto(io.MousePos) : centro(m.area);
    switch (boton) {
        case ImGuiMouseButton_Left:
            clic_primario(app, bajo, ancla);
            if (io.MouseClickedLastCount[ImGuiMouseButton_Left] >= 2) clic_doble(app, bajo);
            break;
        case ImGuiMouseButton_Right:
            clic_secundario(app, bajo, ancla);
            break;
        default:
            clic_medio(app, bajo);
            break;
    }
}

void edicion_puntero_fin(Aplicacion& app, MarcoLienzo& m) {
    if (!app.arrastre) return;
    const ImGuiIO& io = ImGui::GetIO();
    bool soltado = false;
    for (bool r : io.MouseReleased) soltado = soltado || r;
    if (soltado) soltar_arrastre(app, m.insercion_activa, io.KeyAlt);
}

}  // namespace tolvani
