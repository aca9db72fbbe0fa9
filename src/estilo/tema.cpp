/*
 * Colours and ImGui style for the interface's two looks. Each colour role picks a dark or a light
 * RGB value through par, and estilo_tema fills a fresh ImGuiStyle from those roles plus fixed
 * sizes and roundings. The current look is kept per thread: fijar_tema_interfaz sets it,
 * tema_interfaz reads it, and aplicar_tema sets it together with a context's style. con_opacidad
 * scales a colour's alpha by premultiplying the channels and converting them back.
 */
#include "estilo/tema.hpp"

#include <algorithm>
#include <cmath>

namespace tolvani {

namespace {

// The interface's look, the thread's that draws the interface: any other
// thread's roles answer in the light look.
thread_local Tema g_tema_interfaz = Tema::Claro;

// Any Tema other than Oscuro takes the light value, so each role below lists its dark colour
// first.
ImU32 par(Tema t, std::uint32_t oscuro, std::uint32_t claro) { return rgb(t == Tema::Oscuro ? oscuro : claro); }

}  // namespace

Tema tema_interfaz() { return g_tema_interfaz; }

// Only the calling thread's look changes, because g_tema_interfaz is thread_local.
void fijar_tema_interfaz(Tema tema) { g_tema_interfaz = tema; }

ImU32 color_fondo(Tema t) { return par(t, 0x0a0e0b, 0xf2f3f2); }
ImU32 color_superficie(Tema t) { return par(t, 0x121914, 0xffffff); }
ImU32 color_borde(Tema t) { return par(t, 0x2a342e, 0xd5dad7); }
ImU32 color_texto(Tema t) { return par(t, 0xe6ece8, 0x0a0d0b); }
ImU32 color_texto_tenue(Tema t) { return par(t, 0x9ba7a0, 0x5c6660); }
ImU32 color_pista(Tema t) { return par(t, 0x5e6a63, 0x9aa49e); }
ImU32 color_realce(Tema t) { return par(t, 0x18241c, 0xeef6f0); }
ImU32 color_seleccion(Tema t) { return par(t, 0x10341d, 0xd3f9de); }
ImU32 color_lienzo(Tema t) { return par(t, 0x0e1410, 0xfafbfa); }
ImU32 color_aviso(Tema t) { return par(t, 0x26302a, 0x000000); }
ImU32 color_error(Tema t) { return par(t, 0xef4444, 0xb91c1c); }
// In the light look the caret matches the text colour; in the dark look it has a fixed colour of
// its own.
ImU32 color_cursor_texto(Tema t) { return t == Tema::Oscuro ? rgb(0x4ade80) : color_texto(t); }

ImVec4 a_vec4(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

namespace {

// Reads the 8-bit channel at the given IM_COL32 shift.
int canal(ImU32 c, int desplazamiento) { return static_cast<int>((c >> desplazamiento) & 0xff); }

// Clamping matters because IM_COL32 shifts plain ints, so a value above 255 would spill into the
// next channel.
int redondear_canal(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

}  // namespace

// Each channel is clamped to [0, a] and divided by a/255. For example, r = 64 with a = 128 gives
// 64 * 255 / 128 = 127.5, which rounds to 128. An alpha of 0 returns transparent black before any
// division by zero.
ImU32 recto_de_premultiplicado(int r, int g, int b, int a) {
    a = std::clamp(a, 0, 255);
    if (a == 0) return IM_COL32(0, 0, 0, 0);
    auto recto = [a](int c) { return redondear_canal(std::clamp(c, 0, a) * 255.0 / a); };
    return IM_COL32(recto(r), recto(g), recto(b), a);
}

// The opacity is clamped to [0, 1]. For example, opaque white at o = 0.5: each premultiplied
// channel is 255 * 1 * 0.5 = 127.5, which rounds to 128, and alpha also becomes 128. Converting
// back gives 128 * 255 / 128 = 255, so the result is white at alpha 128.
ImU32 con_opacidad(ImU32 c, float o) {
    const double f = std::clamp(static_cast<double>(o), 0.0, 1.0);
    const double a = canal(c, IM_COL32_A_SHIFT) / 255.0;
    // Premultiplied first, as the colour is given, then scaled as a whole.
    return recto_de_premultiplicado(redondear_canal(canal(c, IM_COL32_R_SHIFT) * a * f),
                                    redondear_canal(canal(c, IM_COL32_G_SHIFT) * a * f),
                                    redondear_canal(canal(c, IM_COL32_B_SHIFT) * a * f),
                                    redondear_canal(canal(c, IM_COL32_A_SHIFT) * f));
}

// Alpha out of 255 for shadows: 110 in the dark look, 35 in the light one.
std::uint8_t alfa_sombra(Tema t) { return t == Tema::Oscuro ? 110 : 35; }

// The style is reset to defaults before the stock colours are applied, so nothing from an earlier
// call survives. The stock palette comes first and is then overridden role by role; reversing that
// order would discard the overrides.
void estilo_tema(bool oscuro, ImGuiStyle& s) {
    const Tema t = tema_de(oscuro);
    s = ImGuiStyle();
    if (oscuro) {
        ImGui::StyleColorsDark(&s);
    } else {
        ImGui::StyleColorsLight(&s);
    }
    ImVec4* c = s.Colors;

    // Windows and popups. Panels are windows too; the frame gives them
    // color_fondo itself.
    c[ImGuiCol_WindowBg] = a_vec4(color_superficie(t));
    c[ImGuiCol_PopupBg] = a_vec4(color_superficie(t));
    // A transparent child background lets child windows show their parent's fill.
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_Border] = a_vec4(color_borde(t));
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_Separator] = a_vec4(color_borde(t));
    c[ImGuiCol_SeparatorHovered] = a_vec4(color_texto(t));
    c[ImGuiCol_SeparatorActive] = a_vec4(color_texto(t));
    s.WindowBorderSize = 1.0f;
    s.PopupBorderSize = 1.0f;
    s.WindowRounding = 6.0f;
    s.PopupRounding = 6.0f;
    s.ChildRounding = 6.0f;

    // Faint background (striped rows).
    c[ImGuiCol_TableRowBgAlt] = a_vec4(color_realce(t));

    // Text, hints, selection.
    c[ImGuiCol_Text] = a_vec4(color_texto(t));
    c[ImGuiCol_TextDisabled] = a_vec4(color_pista(t));
    c[ImGuiCol_TextSelectedBg] = a_vec4(color_seleccion(t));
    c[ImGuiCol_NavHighlight] = a_vec4(ACENTO);

    // Widgets: check boxes, combos and buttons share the surface fill; a
    // pressed button takes the highlight. Text fields switch to color_fondo
    // inside their own scope (EstiloCampo).
    c[ImGuiCol_FrameBg] = a_vec4(color_superficie(t));
    c[ImGuiCol_FrameBgHovered] = a_vec4(color_superficie(t));
    c[ImGuiCol_FrameBgActive] = a_vec4(color_superficie(t));
    c[ImGuiCol_Button] = a_vec4(color_superficie(t));
    c[ImGuiCol_ButtonHovered] = a_vec4(color_superficie(t));
    c[ImGuiCol_ButtonActive] = a_vec4(color_realce(t));
    c[ImGuiCol_Header] = a_vec4(color_realce(t));
    c[ImGuiCol_HeaderHovered] = a_vec4(color_realce(t));
    c[ImGuiCol_HeaderActive] = a_vec4(color_realce(t));
    c[ImGuiCol_CheckMark] = a_vec4(color_texto(t));
    c[ImGuiCol_SliderGrab] = a_vec4(color_texto(t));
    c[ImGuiCol_SliderGrabActive] = a_vec4(color_texto(t));
    c[ImGuiCol_Tab] = a_vec4(color_superficie(t));
    c[ImGuiCol_TabHovered] = a_vec4(color_realce(t));
    c[ImGuiCol_TabActive] = a_vec4(color_realce(t));
    c[ImGuiCol_TabUnfocused] = a_vec4(color_superficie(t));
    c[ImGuiCol_TabUnfocusedActive] = a_vec4(color_realce(t));
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_MenuBarBg] = a_vec4(color_fondo(t));
    c[ImGuiCol_TitleBg] = a_vec4(color_fondo(t));
    c[ImGuiCol_TitleBgActive] = a_vec4(color_fondo(t));
    c[ImGuiCol_TitleBgCollapsed] = a_vec4(color_fondo(t));
    // Modal dimming is the same in both looks: black at alpha 120/255.
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 120.0f / 255.0f);
    s.FrameBorderSize = 1.0f;
    s.FrameRounding = 4.0f;
    s.GrabRounding = 4.0f;
    s.TabRounding = 4.0f;
    s.ScrollbarRounding = 4.0f;

    // Spacing. Widgets are at least 30 high: with 13.5-point text that is
    // a vertical frame padding of 8.25 (the same look as a 5-point margin
    // centred in 30 points).
    s.ItemSpacing = ImVec2(8.0f, 8.0f);
    s.WindowPadding = RELLENO_VENTANA;
    s.FramePadding = ImVec2(12.0f, (30.0f - 13.5f) / 2.0f);
}

// The function switches to ctx only long enough for GetStyle to reach that context's style, then
// restores the previous context. A null ctx styles whichever context is current.
void aplicar_tema(ImGuiContext* ctx, bool oscuro) {
    ImGuiContext* previo = ImGui::GetCurrentContext();
    if (ctx != nullptr) ImGui::SetCurrentContext(ctx);
    fijar_tema_interfaz(tema_de(oscuro));
    estilo_tema(oscuro, ImGui::GetStyle());
    if (ctx != nullptr) ImGui::SetCurrentContext(previo);
}

}  // namespace tolvani
