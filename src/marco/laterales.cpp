/*
 * Draws the side rails, the panels that float out of them and the header pin toggle, with ImGui.
 * Whether a floating panel shows is decided by paso_flotante. panel_flotante gathers the pointer,
 * keyboard focus and the side's open flag and close time from Aplicacion, feeds them to
 * paso_flotante, and writes the results back. It asks the window for a timed repaint when one is
 * needed, and only then draws the floating window. Pin clicks go to fijar_lado from the rail and
 * to alternar_fijo from the header.
 */
#include "marco/laterales.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>

#include <imgui_internal.h>

#include "estilo/trazo.hpp"
#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "marco/barras.hpp"
#include "marco/panel_derecho.hpp"
#include "marco/panel_izquierdo.hpp"

namespace tolvani {

namespace {

// A rail entry is a glyph and its hover text. The text also names the control given to
// anotar_control, for example "riel_der:Variables".
struct IconoRiel {
    const char* icono;
    const char* ayuda;
};
constexpr std::array<IconoRiel, 4> ICONOS_RIEL_DER = {{
    {ICONO_DOBLE_IZQUIERDA, "Abrir"},
    {ICONO_LISTA, "Variables"},
    {ICONO_AGENTE, "Agente"},
    {ICONO_CONSOLA, "Consola"},
}};
constexpr std::array<IconoRiel, 3> ICONOS_RIEL_IZQ = {{
    {ICONO_DOBLE_DERECHA, "Abrir"},
    {ICONO_BLOQUES, "Bloques"},
    {ICONO_FUNCIONES, "Funciones"},
}};

// These are pixel sizes. SEPARACION_RIEL sets the vertical gap that follows each rail icon.
constexpr float TAM_ICONO_RIEL = 18.0f;
constexpr float TAM_CHINCHETA_RIEL = 16.0f;
constexpr float TAM_CHINCHETA_CABECERA = 15.0f;
constexpr float SEPARACION_RIEL = 14.0f;

// A glyph button with no frame, at least `minimo` square, the glyph centred.
bool chincheta(const char* id, Familia familia, float tamano, ImU32 color, float minimo, std::string_view ayuda) {
    // The hit area is the measured glyph grown to at least `minimo` on each axis. For example, a
    // 13 × 15 glyph in a 24-pixel header square sits at offset (floor 5.5, floor 4.5) = (5, 4),
    // which keeps it on whole pixels.
    ImFont* f = fuente(familia, tamano);
    const ImVec2 t = medir(f, tamano, ICONO_CHINCHETA);
    const ImVec2 tam(std::max(minimo, t.x), std::max(minimo, t.y));
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const bool pulsado = ImGui::InvisibleButton(id, tam);
    ayuda_emergente(ayuda);
    ImGui::GetWindowDrawList()->AddText(
        f, tamano, ImVec2(std::floor(a.x + (tam.x - t.x) / 2.0f), std::floor(a.y + (tam.y - t.y) / 2.0f)),
        con_alfa(color), ICONO_CHINCHETA);
    // AddText adds no ImGui item, so IsItemHovered still refers to the invisible button.
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return pulsado;
}

// The rail's column: the side's icons as labels, then its pin button.
template <std::size_t N>
void botones_riel(Aplicacion& app, bool derecho, const std::array<IconoRiel, N>& iconos, float ancho) {
    ImFont* f = fuente(Familia::Iconos, TAM_ICONO_RIEL);
    // x0 is the column's left edge. Each glyph is centred in `ancho` from there.
    const float x0 = ImGui::GetCursorPosX();
    for (const IconoRiel& i : iconos) {
        const ImVec2 t = medir(f, TAM_ICONO_RIEL, i.icono);
        ImGui::SetCursorPosX(x0 + std::floor((ancho - t.x) / 2.0f));
        const ImVec2 a = ImGui::GetCursorScreenPos();
        // The icons are labels, not buttons. Dummy gives each one layout space and makes it the
        // last item for anotar_control and ayuda_emergente.
        ImGui::Dummy(t);
        ImGui::GetWindowDrawList()->AddText(f, TAM_ICONO_RIEL, a, con_alfa(color_texto_tenue()), i.icono);
        anotar_control(app, std::string(derecho ? "riel_der:" : "riel_izq:") + i.ayuda, i.icono);
        ayuda_emergente(i.ayuda);
        ImGui::Dummy(ImVec2(0.0f, SEPARACION_RIEL - ImGui::GetStyle().ItemSpacing.y));
    }
    // This adds extra room before the pin, clamped at zero. With ItemSpacing.y = 4 it adds a
    // 2-pixel gap.
    ImGui::Dummy(ImVec2(0.0f, std::max(0.0f, 6.0f - ImGui::GetStyle().ItemSpacing.y)));
    const ImVec2 t = medir(fuente(Familia::Iconos, TAM_CHINCHETA_RIEL), TAM_CHINCHETA_RIEL, ICONO_CHINCHETA);
    ImGui::SetCursorPosX(x0 + std::floor((ancho - t.x) / 2.0f));
    // The label is also the button's ImGui ID. The rail's pin only calls fijar_lado, so it can pin
    // but never unpin.
    if (chincheta(derecho ? "Fijar barra derecha" : "Fijar barra izquierda", Familia::Iconos, TAM_CHINCHETA_RIEL,
                  color_texto_tenue(), 0.0f, "Fijar la barra abierta")) {
        fijar_lado(app, derecho);
    }
    // The annotation runs every frame, whether or not the pin was clicked.
    anotar_control(app, derecho ? "fijar_der" : "fijar_izq", ICONO_CHINCHETA);
}

// A soft black shadow under a rounded rectangle: rings growing out to
// the blur, each fainter, drawn outside the window's clip rectangle.
void sombra(ImDrawList* dl, ImVec2 a, ImVec2 b, float radio) {
    // Each ring grows by paso = 24 / 2 / 12 = 1 pixel, from e = 12 down to e = 1. Each ring is 6
    // pixels lower, with alpha 46 / 12 = 3 after integer division. The inner area is covered by
    // all twelve layers and the outer edge by one, so the shadow darkens toward the rectangle.
    constexpr float desplazamiento = 6.0f;
    constexpr float difuminado = 24.0f;
    constexpr int alfa = 46;
    constexpr int capas = 12;
    // A full-screen clip lets the shadow spill past the floating window's own rectangle.
    dl->PushClipRectFullScreen();
    const float paso = difuminado / 2.0f / capas;
    for (int i = capas; i >= 1; --i) {
        const float e = paso * static_cast<float>(i);
        dl->AddRectFilled(ImVec2(a.x - e, a.y - e + desplazamiento), ImVec2(b.x + e, b.y + e + desplazamiento),
                          IM_COL32(0, 0, 0, alfa / capas), radio + e);
    }
    dl->PopClipRect();
}

// Whether the keyboard is in a text field inside the window `nombre`.
bool foco_en(const char* nombre) {
    // A text input is active when ImGui's ActiveId equals the id of its text-edit state. Comparing
    // RootWindow counts child windows inside the panel too. The function returns false before the
    // window exists or when nothing is active.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* w = ImGui::FindWindowByName(nombre);
    if (w == nullptr || g.ActiveId == 0 || g.ActiveIdWindow == nullptr) return false;
    return g.ActiveId == g.InputTextState.ID && g.ActiveIdWindow->RootWindow == w;
}

void dibujar_flotante(Aplicacion& app, bool derecho, const Rectangulo& p) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // The rectangle is relative to the main viewport; adding vp->Pos turns it into screen
    // coordinates.
    ImGui::SetNextWindowPos(suma(vp->Pos, p.pos));
    ImGui::SetNextWindowSize(p.tamano);
    // A transparent background, zero padding and border, and a 1-pixel minimum size make the
    // window exactly `p`. These styles only matter to Begin, so they are popped right after it.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
    // NoFocusOnAppearing stops a hover-opened panel from taking keyboard focus.
    const ImGuiWindowFlags banderas = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                      ImGuiWindowFlags_NoFocusOnAppearing;
    const bool visible = ImGui::Begin(derecho ? NOMBRE_FLOTANTE_DER : NOMBRE_FLOTANTE_IZQ, nullptr, banderas);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
    if (visible) {
        // Above the canvas, which is drawn after it.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 a = ImGui::GetWindowPos();
        const ImVec2 b = suma(a, p.tamano);
        // The shadow is drawn before the content, so it lies underneath it.
        sombra(dl, a, b, 12.0f);
        const ImGuiWindowFlags sin_fondo = ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;
        if (derecho) {
            if (ImGui::BeginChild("##contenido", p.tamano, false, sin_fondo)) marco_panel_derecho(app);
            ImGui::EndChild();
        } else {
            // The left side paints its own rounded surface and insets its content 18 pixels from
            // the sides and 16 from the top and bottom. The size is clamped to at least 1, because
            // ImGui reads a child size of 0 or less as relative to the remaining space.
            dl->AddRectFilled(a, b, color_superficie(), 12.0f);
            ImGui::SetCursorPos(ImVec2(18.0f, 16.0f));
            const ImVec2 interior(std::max(1.0f, p.tamano.x - 36.0f), std::max(1.0f, p.tamano.y - 32.0f));
            if (ImGui::BeginChild("##contenido", interior, false, sin_fondo)) panel_izquierdo(app);
            ImGui::EndChild();
        }
    }
    // ImGui requires End even when Begin returns false.
    ImGui::End();
}

}  // namespace

void riel_lateral(Aplicacion& app, bool derecho) {
    // The rail fills the content region that is left, with a rounded surface behind it. The cursor
    // then moves 12 pixels down before the icons start.
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 tam = ImGui::GetContentRegionAvail();
    ImGui::GetWindowDrawList()->AddRectFilled(a, suma(a, tam), color_superficie(), 12.0f);
    const ImVec2 c = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(c.x, c.y + 12.0f));
    if (derecho) {
        botones_riel(app, derecho, ICONOS_RIEL_DER, tam.x);
    } else {
        botones_riel(app, derecho, ICONOS_RIEL_IZQ, tam.x);
    }
}

void panel_flotante(Aplicacion& app, bool derecho, const Rectangulo& riel) {
    const ImGuiIO& io = ImGui::GetIO();
    EntradaFlotante e;
    // When ImGui has no valid mouse position, puntero stays absent. Otherwise it is made
    // viewport-relative, like the rectangles.
    if (ImGui::IsMousePosValid(&io.MousePos)) {
        const ImVec2 vp = ImGui::GetMainViewport()->Pos;
        e.puntero = ImVec2(io.MousePos.x - vp.x, io.MousePos.y - vp.y);
    }
    e.riel = riel;
    e.panel = rectangulo_flotante(riel, derecho);
    e.derecho = derecho;
    e.foco_dentro = foco_en(derecho ? NOMBRE_FLOTANTE_DER : NOMBRE_FLOTANTE_IZQ);
    // These are references into Aplicacion, so the step's result persists into the next frame.
    // Each side keeps its own flag and close time.
    bool& abierto = derecho ? app.panel_abierto_der : app.panel_abierto_izq;
    std::optional<double>& cierre = derecho ? app.cierre_der : app.cierre_izq;
    e.abierto = abierto;
    e.cierre = cierre;
    // ImGui::GetTime is in seconds, the unit paso_flotante's close time and repaint delay use.
    e.ahora = ImGui::GetTime();

    const PasoFlotante r = paso_flotante(e);
    abierto = r.abierto;
    cierre = r.cierre;
    // The delay is rounded to the window's duration type. The repaint request lets a pending close
    // complete without waiting for input.
    if (r.repintar) {
        app.puertos.ventana->pedir_repintado(
            std::chrono::round<Duracion>(std::chrono::duration<double>(*r.repintar)));
    }
    // The window is drawn only after the new state has been stored.
    if (r.dibujar) dibujar_flotante(app, derecho, e.panel);
}

void cabecera_barra(Aplicacion& app, bool derecho) {
    // When pinned, the header shows the filled glyph in text colour. When not, it shows the
    // outline glyph in the dim colour. Both use one ID, so the button keeps its ImGui identity
    // across the switch.
    const bool fijo = derecho ? app.ajustes.fijo_der : app.ajustes.fijo_izq;
    const char* id = derecho ? "Fijar barra derecha" : "Fijar barra izquierda";
    const bool pulsado =
        fijo ? chincheta(id, Familia::IconosRelleno, TAM_CHINCHETA_CABECERA, color_texto(), LADO_CHINCHETA,
                         "Desfijar: la barra se oculta y se abre al acercar el mouse")
             : chincheta(id, Familia::Iconos, TAM_CHINCHETA_CABECERA, color_texto_tenue(), LADO_CHINCHETA,
                         "Fijar la barra abierta");
    // The annotation is written before any toggle, so it records the state the frame was drawn
    // with.
    anotar_control(app, derecho ? "cabecera_der" : "cabecera_izq", fijo ? "fijo" : "suelto");
    if (pulsado) alternar_fijo(app, derecho);
}

}  // namespace tolvani
