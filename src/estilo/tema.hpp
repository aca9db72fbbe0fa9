// The dark and light looks of the interface. The look is a value (Tema):
// every colour role takes it, and by default reads the look the interface
// last applied (aplicar_tema), so the program's own drawing and ImGui's
// widgets agree. Windowless drawing never reads it: it is passed its look.
#pragma once

#include <cstdint>

#include <imgui.h>

#include "diagrama/tema.hpp"

namespace tolvani {

// The look the interface applied last (aplicar_tema) on the calling
// thread; light before any.
Tema tema_interfaz();
// Sets it without touching ImGui's style (aplicar_tema calls this; tests
// that draw in one look without a style set it directly).
void fijar_tema_interfaz(Tema tema);

// Colour roles shared by the whole interface: the member of each pair for
// look `t`.
ImU32 color_fondo(Tema t = tema_interfaz());        // panels; background of text fields
ImU32 color_superficie(Tema t = tema_interfaz());   // windows, dialogs, popups, buttons
ImU32 color_borde(Tema t = tema_interfaz());        // borders and separators
ImU32 color_texto(Tema t = tema_interfaz());        // text without a colour of its own
ImU32 color_texto_tenue(Tema t = tema_interfaz());  // captions, badges
ImU32 color_pista(Tema t = tema_interfaz());        // hints of empty fields, minor notes
ImU32 color_realce(Tema t = tema_interfaz());       // hovered menu row, pressed button
ImU32 color_seleccion(Tema t = tema_interfaz());    // selected text
ImU32 color_lienzo(Tema t = tema_interfaz());       // canvas and code background
ImU32 color_aviso(Tema t = tema_interfaz());        // information notice and drag label
ImU32 color_error(Tema t = tema_interfaz());        // error texts, error notice

// The accent, the same in both looks.
inline constexpr ImU32 ACENTO = IM_COL32(0x16, 0xa3, 0x4a, 0xff);
inline constexpr ImU32 BLANCO = IM_COL32(0xff, 0xff, 0xff, 0xff);
// The theme's window padding, which hover texts keep inside lists that
// set none.
inline const ImVec2 RELLENO_VENTANA{8.0f, 8.0f};

// A dark/light pair picked by look `t` (for the pairs other modules define
// next to their own drawing).
inline ImU32 por_tema(ImU32 oscuro, ImU32 claro, Tema t = tema_interfaz()) {
    return t == Tema::Oscuro ? oscuro : claro;
}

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

// Opacity of the black shadows under windows and popups in look `t`
// (ImGui draws none itself; our window frames draw them).
std::uint8_t alfa_sombra(Tema t = tema_interfaz());

// Shadow geometry shared by windows and popups.
inline constexpr float SOMBRA_DESPLAZAMIENTO_Y = 4.0f;
inline constexpr float SOMBRA_DIFUMINADO = 16.0f;

// Makes `oscuro` the look of the interface: sets tema_interfaz and
// rebuilds ImGui's style of `ctx` (the current context when null).
void aplicar_tema(ImGuiContext* ctx, bool oscuro);

// Rewrites `estilo` in place for that look. Called by aplicar_tema.
void estilo_tema(bool oscuro, ImGuiStyle& estilo);

// Interaction details ImGui 1.86 has no style field for; the shared widgets
// and the frame read them.
inline constexpr double RETRASO_AYUDA = 0.35;   // seconds before a hover text
inline constexpr float GROSOR_CURSOR_TEXTO = 2.0f;
ImU32 color_cursor_texto(Tema t = tema_interfaz());  // #4ade80 on dark, color_texto on light
inline constexpr float GROSOR_BORDE_SELECCION = 1.5f;

}  // namespace tolvani
