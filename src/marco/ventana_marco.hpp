// The editor's per-frame update: called by the window loop between ImGui's
// NewFrame and Render, once per frame, on the interface thread.
#pragma once

#include <string>

#include <imgui.h>

#include "app/aplicacion.hpp"
#include "app/plataforma.hpp"

namespace tolvani {

// Sizes of the window frame, in points.
inline constexpr float ALTO_BARRA_SUPERIOR = 58.0f;
inline constexpr float ALTO_BARRA_ESTADO = 30.0f;
inline constexpr float ANCHO_PANEL_IZQ = 268.0f;
inline constexpr float ANCHO_PANEL_DER = 400.0f;
inline constexpr float ANCHO_RIEL = 58.0f;

struct Rectangulo {
    ImVec2 pos;
    ImVec2 tamano;
    // Spelled out: ImVec2 has no == of its own to default to.
    bool operator==(const Rectangulo& o) const {
        return pos.x == o.pos.x && pos.y == o.pos.y && tamano.x == o.tamano.x && tamano.y == o.tamano.y;
    }
};

struct Margenes {
    float izq = 0, der = 0, arriba = 0, abajo = 0;
};

// Where the panels of the window go. The top and status bars span the whole
// width; the sides fill the height between them (absent in wide view).
struct DisposicionPaneles {
    Rectangulo superior, estado, centro;
    std::optional<Rectangulo> izquierdo, derecho;
    Margenes margen_centro;
};
DisposicionPaneles disponer_paneles(ImVec2 pantalla, bool vista_amplia, bool fijo_izq, bool fijo_der);

// The drag label's text: the palette kind's name, or "Copiar bloque" /
// "Mover bloque" for a block by whether Alt is held.
std::string texto_arrastre(const Arrastre& a, bool alt);

// The pointer shape of ours that stands for an ImGui cursor.
FormaPuntero forma_de_imgui(ImGuiMouseCursor c);

// Where a popup menu is drawn: the insertion menu 170 left of and 14 below
// its point, the others at their anchor; kept inside the window.
ImVec2 posicion_menu(const MenuAbierto& m, ImVec2 tamano_menu, ImVec2 pantalla);

// One frame of the editor.
void actualizar(Aplicacion& app, const EntradaMarco& entrada);

}  // namespace tolvani
