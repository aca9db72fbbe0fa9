// The dark and light looks of the interface. One flag per thread (kept by the
// diagram module, which the block colours read too) says which one is in
// force; every colour is asked for through a role that reads it at the
// moment of drawing, so the program's own drawing and ImGui's widgets agree.
#pragma once

#include <cstdint>

#include <imgui.h>

#include "diagrama/tema.hpp"

namespace tolvani {

// Colour roles shared by the whole interface; each returns the dark member
// of its pair while the calling thread's flag is set, else the light one.
ImU32 color_fondo();        // panels; background of text fields
ImU32 color_superficie();   // windows, dialogs, popups, buttons
ImU32 color_borde();        // borders and separators
ImU32 color_texto();        // text without a colour of its own
ImU32 color_texto_tenue();  // captions, badges
ImU32 color_pista();        // hints of empty fields, minor notes
ImU32 color_realce();       // hovered menu row, pressed button
ImU32 color_seleccion();    // selected text
ImU32 color_lienzo();       // canvas and code background
ImU32 color_aviso();        // information notice and drag label
ImU32 color_error();        // error texts, error notice

// The accent, the same in both looks.
inline constexpr ImU32 ACENTO = IM_COL32(0x16, 0xa3, 0x4a, 0xff);
inline constexpr ImU32 BLANCO = IM_COL32(0xff, 0xff, 0xff, 0xff);
// The theme's window padding, which hover texts keep inside lists that
// set none.
inline const ImVec2 RELLENO_VENTANA{8.0f, 8.0f};

// A dark/light pair picked by the calling thread's flag (for the pairs other
// modules define next to their own drawing).
inline ImU32 por_tema(ImU32 oscuro, ImU32 claro) { return tema_oscuro() ? oscuro : claro; }

// "#rrggbb" (alpha 255) as an ImU32.
constexpr ImU32 rgb(std::uint32_t hex) {
    return IM_COL32((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff, 0xff);
}

ImVec4 a_vec4(ImU32 c);

// A colour given premultiplied (each channel already multiplied by its
// alpha), as the straight alpha ImGui draws with: (14,14,14,14) is white at
// alpha 14. Channels beyond the alpha are clamped.
ImU32 recto_de_premultiplicado(int r, int g, int b, int a);
// `c` at opacity `o` (0..1): every channel, alpha too, multiplied, rounded
// and clamped, then read back as straight alpha.
ImU32 con_opacidad(ImU32 c, float o);

// Opacity of the black shadows under windows and popups in the current
// look (ImGui draws none itself; our window frames draw them).
std::uint8_t alfa_sombra();

// Shadow geometry shared by windows and popups.
inline constexpr float SOMBRA_DESPLAZAMIENTO_Y = 4.0f;
inline constexpr float SOMBRA_DIFUMINADO = 16.0f;

// Makes `oscuro` the look of the interface: sets the calling thread's flag
// and rebuilds ImGui's style of `ctx` (the current context when null).
void aplicar_tema(ImGuiContext* ctx, bool oscuro);

// Rewrites `estilo` in place for that look. Called by aplicar_tema.
void estilo_tema(bool oscuro, ImGuiStyle& estilo);

// Interaction details ImGui 1.86 has no style field for; the shared widgets
// and the frame read them.
inline constexpr double RETRASO_AYUDA = 0.35;   // seconds before a hover text
inline constexpr float GROSOR_CURSOR_TEXTO = 2.0f;
ImU32 color_cursor_texto();  // #4ade80 on dark, color_texto on light
inline constexpr float GROSOR_BORDE_SELECCION = 1.5f;

}  // namespace tolvani
