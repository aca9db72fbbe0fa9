#include "marco/ventana_marco.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <imgui_internal.h>

#include "agente/modelos.hpp"
#include "agente/pestana_agente.hpp"
#include "agente/turno.hpp"
#include "app/control_ejecucion.hpp"
#include "dialogos/dialogos.hpp"
#include "dialogos/formulario.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "lienzo/lienzo.hpp"
#include "lienzo/caja_entrada.hpp"
#include "marco/atajos.hpp"
#include "marco/barras.hpp"
#include "marco/laterales.hpp"
#include "marco/menus.hpp"
#include "marco/panel_derecho.hpp"
#include "marco/panel_izquierdo.hpp"
#include "marco/registro_marco.hpp"

namespace tolvani {

namespace {

constexpr ImGuiWindowFlags BANDERAS_PANEL =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollbar |
    ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing;

// One fixed panel of the window: color_fondo behind it (the colour the
// frame is cleared to, so the panel adds no fill of its own: one layer less
// for a software renderer), square corners, no stroke, its content inside
// the given inner margins.
template <typename Contenido>
void panel(const char* nombre, const Rectangulo& r, Margenes m, Contenido&& contenido) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + r.pos.x, vp->Pos.y + r.pos.y));
    ImGui::SetNextWindowSize(r.tamano);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));  // the 30-point status bar
    const bool visible = ImGui::Begin(nombre, nullptr, BANDERAS_PANEL | ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar(4);
    if (visible) {
        ImGui::SetCursorPos(ImVec2(m.izq, m.arriba));
        const ImVec2 interior(std::max(1.0f, r.tamano.x - m.izq - m.der),
                              std::max(1.0f, r.tamano.y - m.arriba - m.abajo));
        if (ImGui::BeginChild("##contenido", interior, false,
                              ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings)) {
            contenido();
        }
        ImGui::EndChild();
    }
    ImGui::End();
}

// The menu's shadow is lighter than the dialogs' in both looks.
constexpr std::uint8_t ALFA_SOMBRA_MENU = 36;
constexpr float MARGEN_MENU = 6.0f;  // inner margin on every side

// The popup menu: taken out of the state while it is drawn, put back unless
// a row's action ran, a press fell outside it, or Esc was pressed (unless
// that Esc already closed the help window).
void menu_emergente(Aplicacion& app, const EntradaMarco& entrada, bool esc_tomado) {
    if (!app.menu_abierto) return;
    MenuAbierto menu = std::move(*app.menu_abierto);
    app.menu_abierto.reset();

    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const char* nombre = "##menu_emergente";
    // One window for every menu, sized and placed by what this menu measured
    // in its earlier frames (ImGui's own fitting would follow the content of
    // the frame before, maybe another menu's). A menu never measured is
    // hidden while it measures, as ImGui hides a new window.
    ImGuiWindow* previa = ImGui::FindWindowByName(nombre);
    const TamanoMenu medido = tamano_menu(menu, previa != nullptr ? &previa->StateStorage : nullptr);
    // Whole points up: ImGui would cut a fraction off the rows' width.
    const ImVec2 tam(std::ceil(ancho_contenido_menu(menu, medido.ancho) + 2.0f * MARGEN_MENU),
                     std::ceil(medido.alto.value_or(0.0f) + 2.0f * MARGEN_MENU));
    const ImVec2 pos = posicion_menu(menu, tam, vp->Size);
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + pos.x, vp->Pos.y + pos.y));
    ImGui::SetNextWindowSize(medido.alto ? tam : ImVec2(tam.x, 0.0f));
    // (Begin counts the hidden frames down once before it looks at them.)
    if (!medido.alto && previa != nullptr) previa->HiddenFramesCannotSkipItems = 2;
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(MARGEN_MENU, MARGEN_MENU));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImGuiWindowFlags banderas = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing;
    std::optional<AccionDiferida> accion;
    bool sobre = false;
    if (ImGui::Begin(nombre, nullptr, banderas)) {
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        ImGui::BringWindowToDisplayFront(w);
        marco_con_sombra(ImGui::GetWindowDrawList(), w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y),
                         6.0f, color_superficie(), color_borde(), ALFA_SOMBRA_MENU);
        construir_menus(menu, app, accion, registro_marco(app).menu);
        sobre = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows |
                                       ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();

    if (accion) {
        ejecutar_accion_menu(app, *accion);
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    bool pulsado_fuera = false;
    for (bool c : io.MouseClicked) pulsado_fuera = pulsado_fuera || (c && !sobre);
    // With a dialog open (help included) Esc is the dialog's.
    const bool esc =
        !esc_tomado && !dialogo_toma_escape(app) && entrada.veces(ImGui::GetKeyIndex(ImGuiKey_Escape)) > 0;
    if (pulsado_fuera || esc) return;
    // A menu opened meanwhile is replaced by this one, as it was first.
    app.menu_abierto = std::move(menu);
}

// The label that follows the pointer while something is dragged.
void etiqueta_de_arrastre(Aplicacion& app) {
    if (!app.arrastre) return;
    const ImGuiIO& io = ImGui::GetIO();
    if (!ImGui::IsAnyMouseDown()) {
        app.arrastre.reset();
        return;
    }
    if (!ImGui::IsMousePosValid(&io.MousePos)) return;
    app.forma_puntero = FormaPuntero::ManoCerrada;
    etiqueta_arrastre(texto_arrastre(*app.arrastre, io.KeyAlt), io.MousePos);
}

// The pointer's shape, sent once per frame: the last asked for by the canvas
// or the drag label, else ImGui's (a text field's beam, a widget's hand),
// with the pointing hand over anything else that reacts to the pointer.
void enviar_forma_puntero(Aplicacion& app) {
    FormaPuntero forma = FormaPuntero::Flecha;
    if (app.forma_puntero) {
        forma = *app.forma_puntero;
    } else {
        ImGuiMouseCursor c = ImGui::GetMouseCursor();
        if (c == ImGuiMouseCursor_Arrow && ImGui::IsAnyItemHovered()) c = ImGuiMouseCursor_Hand;
        forma = forma_de_imgui(c);
    }
    app.forma_puntero.reset();
    app.puertos.ventana->poner_cursor(forma);
}

// Requests of the widgets (hover texts), of a text field's caret and of a
// click's release.
void pedir_marcos_de_widgets(Aplicacion& app) {
    std::optional<double> s = tomar_marco_pedido();
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // A click acts on its release, after parts drawn earlier in the frame
    // (the tab row, the toolbar) showed the state before it. The release
    // usually comes as input of its own, which is owed a frame after it; a
    // touchpad's tap sends it with the press, and ImGui sees it a frame
    // later, with nothing owed any more.
    for (bool soltado : ImGui::GetIO().MouseReleased) {
        if (soltado) s = 0.0;
    }
    if (ImGui::GetIO().WantTextInput && ImGui::GetIO().ConfigInputTextCursorBlink) {
        // ImGui shows the caret for 0.8 s of every 1.2 s.
        const float t = std::fmod(std::max(0.0f, g.InputTextState.CursorAnim), 1.2f);
        const double falta = (t <= 0.8f ? 0.8f - t : 1.2f - t) + 0.01;
        if (!s || falta < *s) s = falta;
    }
    if (s) {
        app.puertos.ventana->pedir_repintado(
            std::chrono::duration_cast<Duracion>(std::chrono::duration<double>(*s)));
    }
}

}  // namespace

DisposicionPaneles disponer_paneles(ImVec2 pantalla, bool vista_amplia, bool fijo_izq, bool fijo_der) {
    DisposicionPaneles d;
    d.superior = {ImVec2(0.0f, 0.0f), ImVec2(pantalla.x, ALTO_BARRA_SUPERIOR)};
    d.estado = {ImVec2(0.0f, pantalla.y - ALTO_BARRA_ESTADO), ImVec2(pantalla.x, ALTO_BARRA_ESTADO)};
    const float arriba = ALTO_BARRA_SUPERIOR;
    const float alto = std::max(0.0f, pantalla.y - ALTO_BARRA_SUPERIOR - ALTO_BARRA_ESTADO);
    float izq = 0.0f;
    float der = pantalla.x;
    if (!vista_amplia) {
        const float ancho_izq = fijo_izq ? ANCHO_PANEL_IZQ : ANCHO_RIEL;
        const float ancho_der = fijo_der ? ANCHO_PANEL_DER : ANCHO_RIEL;
        d.izquierdo = Rectangulo{ImVec2(0.0f, arriba), ImVec2(ancho_izq, alto)};
        d.derecho = Rectangulo{ImVec2(pantalla.x - ancho_der, arriba), ImVec2(ancho_der, alto)};
        izq = ancho_izq;
        der = pantalla.x - ancho_der;
        d.margen_centro = {6.0f, 6.0f, 0.0f, 4.0f};
    } else {
        d.margen_centro = {16.0f, 16.0f, 0.0f, 4.0f};
    }
    d.centro = {ImVec2(izq, arriba), ImVec2(std::max(0.0f, der - izq), alto)};
    return d;
}

FormaPuntero forma_de_imgui(ImGuiMouseCursor c) {
    switch (c) {
        case ImGuiMouseCursor_TextInput: return FormaPuntero::Texto;
        case ImGuiMouseCursor_ResizeAll: return FormaPuntero::MoverTodo;
        case ImGuiMouseCursor_ResizeNS: return FormaPuntero::RedimensionarNS;
        case ImGuiMouseCursor_ResizeEW: return FormaPuntero::RedimensionarEO;
        case ImGuiMouseCursor_ResizeNESW: return FormaPuntero::RedimensionarNESO;
        case ImGuiMouseCursor_ResizeNWSE: return FormaPuntero::RedimensionarNOSE;
        case ImGuiMouseCursor_Hand: return FormaPuntero::Mano;
        case ImGuiMouseCursor_NotAllowed: return FormaPuntero::Prohibido;
        default: return FormaPuntero::Flecha;
    }
}

std::string texto_arrastre(const Arrastre& a, bool alt) {
    if (const auto* p = std::get_if<arrastre::Paleta>(&a)) return nombre_tipo_bloque(p->tipo);
    return alt ? "Copiar bloque" : "Mover bloque";
}

ImVec2 posicion_menu(const MenuAbierto& m, ImVec2 tamano_menu, ImVec2 pantalla) {
    ImVec2 p = std::visit(
        [](const auto& v) -> ImVec2 {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, menu::InsertarBloque>) {
                return ImVec2(v.punto.x - 170.0f, v.punto.y + 14.0f);
            } else {
                return ImVec2(v.ancla.x, v.ancla.y);
            }
        },
        m);
    // Kept inside the window: moved back from the right and bottom edges
    // first, so a menu larger than the window still starts at its corner.
    p.x = std::max(0.0f, std::min(p.x, pantalla.x - tamano_menu.x));
    p.y = std::max(0.0f, std::min(p.y, pantalla.y - tamano_menu.y));
    return p;
}

void actualizar(Aplicacion& app, const EntradaMarco& entrada) {
    // 1. Theme: a change of the setting takes effect here, on the next frame.
    if (tema_interfaz() != tema_de(app.ajustes.oscuro)) aplicar_tema(ImGui::GetCurrentContext(), app.ajustes.oscuro);

    // 2-3. The model list, then the assistant's events (tool calls run here).
    aplicar_lista_modelos(app);
    aplicar_eventos_agente(app);

    // 4. Keyboard shortcuts (they hold back by themselves while a dialog is
    // open). An open list lies above everything: Esc is its own.
    const ResultadoAtajos atajos = atajos_teclado(app, entrada,
                                                   lista_abierta()                  ? Teclado::Lista
                                                   : caja_entrada_tiene_teclado()   ? Teclado::CajaEntrada
                                                   : ImGui::GetIO().WantTextInput ? Teclado::Texto
                                                                                  : Teclado::Libre);
    // 5. Dropped program files, every frame.
    archivos_soltados(app, entrada);
    // 6. Automatic stepping while `corriendo`.
    paso_automatico(app);

    // 7. Backup when due.
    paso_respaldo(app);
    // 8. Window title, sent only when it changes.
    actualizar_titulo(app);
    // 9. Notice expiry.
    vencer_aviso(app);

    // The message box takes Enter from the window's key events.
    vista_agente(app).enter = enter_pulsado(entrada, false, true);

    // 10. Panels: the bars first so they span the whole width.
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const DisposicionPaneles d =
        disponer_paneles(vp->Size, app.vista_amplia, app.ajustes.fijo_izq, app.ajustes.fijo_der);
    panel("##barra_superior", d.superior, {16, 16, 12, 6}, [&] { barra_superior(app); });
    panel("##barra_estado", d.estado, {20, 20, 2, 8}, [&] { barra_estado(app); });
    if (d.izquierdo) {
        const bool fijo = app.ajustes.fijo_izq;
        panel("##panel_izquierdo", *d.izquierdo, {16, 6, 0, 4}, [&] { dibujar_lado_izquierdo(app, fijo); });
        if (!app.ajustes.fijo_izq) panel_flotante(app, false, *d.izquierdo);
    }
    if (d.derecho) {
        panel("##panel_derecho", *d.derecho, {6, 16, 0, 4}, [&] {
            if (app.ajustes.fijo_der) {
                marco_panel_derecho(app);
            } else {
                riel_lateral(app, true);
            }
        });
        if (!app.ajustes.fijo_der) panel_flotante(app, true, *d.derecho);
    }
    panel("##centro", d.centro, d.margen_centro, [&] { panel_central(app, panel_consola); });

    // 11. Popup menu.
    menu_emergente(app, entrada, atajos.esc_tomado);
    // 12. Dialogs.
    mostrar_dialogos(app, entrada);
    // 13. Drag label.
    etiqueta_de_arrastre(app);
    // 14. Notice, above everything.
    if (app.aviso) aviso_flotante(app.aviso->texto, app.aviso->tipo == TipoAviso::Error);

    // The list Esc closed: drawn open this frame, as a menu Esc closes is.
    if (atajos.cerrar_lista) cerrar_listas();

    enviar_forma_puntero(app);
    pedir_marcos_de_widgets(app);
    // 15. What an ended run freed goes back to the system, whichever of
    // the steps above ended it.
    devolver_memoria_al_terminar(app);
}

}  // namespace tolvani
