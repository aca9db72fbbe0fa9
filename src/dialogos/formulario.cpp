/*
 * Builds the dialogs' form widgets on ImGui: measured text in the theme's fonts, labelled rows,
 * rows of choice buttons, a card with a switch, wrapping rows of name buttons, text fields, and a
 * footer that pairs a message with right-aligned buttons. Most widgets draw straight onto the
 * window draw list at the cursor and then reserve their space with Dummy, so the layout moves on
 * as if one item had been placed. Each widget annotates its items through anotar_item or
 * anotar_texto. Footer buttons report a press by setting a caller-owned bool through a pointer.
 * Enter and Esc are read from the frame's recorded key presses, not from ImGui's key state.
 */
#include "dialogos/formulario.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui_internal.h>

#include "dialogos/memoria.hpp"
#include "dialogos/reglas.hpp"
#include "dialogos/textos.hpp"
#include "estilo/trazo.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

namespace {

// Falls back to the current font when there is none for the family and size. A wrap width of 0
// means no wrapping. Sizes are rounded up to whole pixels.
ImVec2 medir(Familia fam, float tamano, std::string_view t, float envoltura = 0.0f) {
    ImFont* f = fuente(fam, tamano);
    if (f == nullptr) f = ImGui::GetFont();
    const ImVec2 s = f->CalcTextSizeA(tamano, FLT_MAX, envoltura, t.data(), t.data() + t.size());
    return ImVec2(std::ceil(s.x), std::ceil(s.y));
}

// The position is floored to whole pixels so the glyphs land on the pixel grid.
void texto_en(ImDrawList* dl, Familia fam, float tamano, ImVec2 pos, ImU32 col, std::string_view t,
              float envoltura = 0.0f) {
    ImFont* f = fuente(fam, tamano);
    if (f == nullptr) f = ImGui::GetFont();
    dibujar_texto(dl, f, tamano, ImVec2(std::floor(pos.x), std::floor(pos.y)), col, t, envoltura);
}

}  // namespace

ImU32 color_tarjeta_borde() { return por_tema(rgb(0x2a342e), rgb(0xd5dad7)); }
ImU32 color_interruptor_off() { return por_tema(rgb(0x3a4540), rgb(0xc4cbc7)); }

// Moves the cursor down without placing an item.
void espacio(float alto) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + alto); }

void texto_envuelto(std::string_view texto, float tamano, ImU32 color) {
    ConFuente cf(Familia::Proporcional, tamano);
    ImGui::PushStyleColor(ImGuiCol_Text, a_vec4(color));
    // Wraps at the right edge of the remaining region. The 1-pixel floor keeps the wrap position
    // past the cursor when no width is left.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(1.0f, ImGui::GetContentRegionAvail().x));
    texto_sin_formato(texto);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// Narrows the right edge of the work and content regions while `dibujar` runs, then restores both.
// For example, cursor x 100, ancho 200 and a work edge of 250 give a right edge of 250, never
// more.
void en_columna(float ancho, const std::function<void()>& dibujar) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImRect trabajo = w->WorkRect, contenido = w->ContentRegionRect;
    const float derecha = std::min(w->WorkRect.Max.x, w->DC.CursorPos.x + ancho);
    w->WorkRect.Max.x = w->ContentRegionRect.Max.x = derecha;
    ImGui::BeginGroup();
    dibujar();
    ImGui::EndGroup();
    w->WorkRect = trabajo;
    w->ContentRegionRect = contenido;
}

// Draws the label on the left and the hint right-aligned, each centred on the frame height. A
// frame height of 20 and a label 15 high put the label 2.5 down. The Dummy then takes the whole
// row.
void fila_formulario(std::string_view etiqueta, std::string_view pista) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    const float alto = ImGui::GetFrameHeight();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 te = medir(Familia::Proporcional, 13.0f, etiqueta);
    texto_en(dl, Familia::Proporcional, 13.0f, ImVec2(a.x, a.y + (alto - te.y) / 2.0f), con_alfa(color_texto_tenue()),
             etiqueta);
    if (!pista.empty()) {
        const ImVec2 tp = medir(Familia::Proporcional, 12.0f, pista);
        texto_en(dl, Familia::Proporcional, 12.0f, ImVec2(a.x + ancho - tp.x, a.y + (alto - tp.y) / 2.0f),
                 con_alfa(color_pista()), pista);
    }
    ImGui::Dummy(ImVec2(ancho, alto));
}

namespace {

// A row of highlighted-or-plain choices, 4 apart, each at least 72 × 30.
template <typename T>
void botones_eleccion(std::span<const std::string_view> textos, T& valor) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, ImGui::GetStyle().ItemSpacing.y));
    for (std::size_t i = 0; i < textos.size(); ++i) {
        if (i > 0) ImGui::SameLine(0.0f, 4.0f);
        BotonTema b = boton_tema(textos[i], static_cast<std::size_t>(valor) == i);
        b.minimo = ImVec2(72.0f, 30.0f);
        if (b.mostrar().pulsado) valor = static_cast<T>(i);
        anotar_item(textos[i]);
    }
    ImGui::PopStyleVar();
}

}  // namespace

void selector_tipo(TipoDato& tipo) { botones_eleccion(std::span<const std::string_view>(textos::TIPOS_DATO), tipo); }

// Exposed for the return type row of the function editor.
void botones_tipo_retorno(TipoRetorno& tipo) {
    botones_eleccion(std::span<const std::string_view>(textos::TIPOS_RETORNO), tipo);
}

// An invisible button takes the click, and the drawing comes after it, so the new value shows in
// the same frame. The knob sits 10 in from the "on" or "off" side. Returns whether it was toggled.
bool interruptor(bool& valor, std::string_view ayuda) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 tam(34.0f, 20.0f);
    ImGui::PushID("interruptor");
    const bool pulsado = ImGui::InvisibleButton("##interruptor", tam);
    ImGui::PopID();
    const bool sobre = ImGui::IsItemHovered();
    ayuda_emergente(ayuda);
    anotar_item("interruptor");
    if (pulsado) valor = !valor;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 b(a.x + tam.x, a.y + tam.y);
    dl->AddRectFilled(a, b, con_alfa(valor ? ACENTO : color_interruptor_off()), 10.0f);
    const float cx = valor ? b.x - 10.0f : a.x + 10.0f;
    dl->AddCircleFilled(ImVec2(cx, a.y + tam.y / 2.0f), 7.0f, con_alfa(BLANCO), 20);
    if (sobre) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return pulsado;
}

// The border is drawn after the content, because the card's height is only known then. The cursor
// is then set back to the corner and a Dummy reserves the full card.
void tarjeta(bool& valor, std::string_view titulo, std::string_view explicacion) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    const ImVec2 margen(14.0f, 12.0f);
    ImGui::SetCursorScreenPos(ImVec2(a.x + margen.x, a.y + margen.y));
    ImGui::BeginGroup();
    interruptor(valor, titulo);
    ImGui::EndGroup();
    const float fondo_interruptor = ImGui::GetItemRectMax().y;
    ImGui::SameLine(0.0f, 12.0f);
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2.0f));
    const float derecha = a.x + ancho - margen.x;
    // PushTextWrapPos takes a window-local x, so the screen-space right edge is turned into the
    // local cursor x plus the screen width left up to it.
    const float envoltura = ImGui::GetCursorPosX() + std::max(1.0f, derecha - ImGui::GetCursorScreenPos().x);
    ImGui::PushTextWrapPos(envoltura);
    {
        ConFuente cf(Familia::Negrita, 14.0f);
        texto_sin_formato(titulo);
    }
    {
        ConFuente cf(Familia::Proporcional, 12.5f);
        ImGui::PushStyleColor(ImGuiCol_Text, a_vec4(color_texto_tenue()));
        texto_sin_formato(explicacion);
        ImGui::PopStyleColor();
    }
    ImGui::PopTextWrapPos();
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    // The card ends below the taller of the switch and the text, plus the bottom margin.
    const float fondo = std::max(fondo_interruptor, ImGui::GetItemRectMax().y) + margen.y;
    ImGui::GetWindowDrawList()->AddRect(a, ImVec2(a.x + ancho, fondo), con_alfa(color_tarjeta_borde()), 6.0f, 0,
                                        1.0f);
    ImGui::SetCursorScreenPos(a);
    ImGui::Dummy(ImVec2(ancho, fondo - a.y));
}

// Lays out the buttons in wrapping rows; x is the width used on the current row. With 200
// available and widths of 90: 90, then 90+4+90=184 on the same row, then 184+94=278 > 200 starts a
// new row at 90.
void botones_nombres(std::span<const std::string> nombres,
                     const std::function<void(const std::string&)>& al_pulsar) {
    if (nombres.empty()) return;
    const float disponible = ImGui::GetContentRegionAvail().x;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, 4.0f));
    float x = 0.0f;
    for (std::size_t i = 0; i < nombres.size(); ++i) {
        BotonTema b = boton_tema(nombres[i]);
        b.tamano_texto = 12.5f;
        b.minimo = ImVec2(0.0f, 22.0f);
        b.relleno_x = 8.0f;
        const float w = b.tamano().x;
        if (i > 0 && x + 4.0f + w <= disponible) {
            ImGui::SameLine(0.0f, 4.0f);
            x += 4.0f + w;
        } else {
            x = w;
        }
        // The index in the ID keeps two buttons with the same name distinct.
        ImGui::PushID(static_cast<int>(i));
        const bool pulsado = b.mostrar().pulsado;
        ImGui::PopID();
        anotar_item("nombre:" + nombres[i]);
        if (pulsado) al_pulsar(nombres[i]);
    }
    ImGui::PopStyleVar();
}

Interaccion campo_dialogo(std::string_view etiqueta, std::string& texto, bool foco) {
    // Focus is requested before the field is submitted, so it applies to this field.
    if (foco) ImGui::SetKeyboardFocusHere();
    Interaccion r = campo_texto(texto, etiqueta, "", 16.0f);
    anotar_item(etiqueta);
    return r;
}

Interaccion campo_expresion(std::string_view etiqueta, std::string& texto, const std::vector<std::string>& nombres,
                            bool foco) {
    Interaccion r = campo_dialogo(etiqueta, texto, foco);
    // Each name button appends its name to the expression through agregar_nombre.
    botones_nombres(nombres_de_expresion(nombres), [&](const std::string& n) { agregar_nombre(texto, n); });
    return r;
}

bool casilla(std::string_view etiqueta, bool& valor) {
    ConFuente cf(Familia::Proporcional, 14.0f);
    const std::string e(etiqueta);
    const bool r = ImGui::Checkbox(e.c_str(), &valor);
    anotar_item(etiqueta);
    return r;
}

bool boton_peligro(std::string_view texto, ImVec2 minimo) {
    const ImVec2 t = medir(Familia::Proporcional, TAM_BOTON, texto);
    // The size is the text plus 24 by 10 of padding, and at least `minimo`. tamano_boton_pie
    // repeats this formula for layout.
    const ImVec2 tam(std::max(minimo.x, t.x + 24.0f), std::max(minimo.y, t.y + 10.0f));
    const ImVec2 a(std::floor(ImGui::GetCursorScreenPos().x), std::floor(ImGui::GetCursorScreenPos().y));
    // The text is used as the ID, so several danger buttons in one window stay distinct.
    ImGui::PushID(texto.data(), texto.data() + texto.size());
    const bool pulsado = ImGui::InvisibleButton("##peligro", tam);
    ImGui::PopID();
    const bool sobre = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, ImVec2(a.x + tam.x, a.y + tam.y), con_alfa(color_error()), 4.0f);
    texto_en(dl, Familia::Proporcional, TAM_BOTON, ImVec2(a.x + (tam.x - t.x) / 2.0f, a.y + (tam.y - t.y) / 2.0f),
             con_alfa(BLANCO), texto);
    if (sobre) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return pulsado;
}

namespace {

// Must give the same size the button is later drawn at, or fila_pie would misplace the buttons.
ImVec2 tamano_boton_pie(const BotonPie& b) {
    if (b.estilo == BotonPie::Estilo::Peligro) {
        const ImVec2 t = medir(Familia::Proporcional, TAM_BOTON, b.texto);
        return ImVec2(std::max(b.minimo.x, t.x + 24.0f), std::max(b.minimo.y, t.y + 10.0f));
    }
    BotonTema t = boton_tema(b.texto, b.estilo == BotonPie::Estilo::Primario);
    t.minimo = b.minimo;
    return t.tamano();
}

}  // namespace

namespace {

// A first pass measures the buttons for their total width and height. The message wraps in the
// width left over, and the buttons are then placed from the right edge leftwards, so the first
// button in the span is the rightmost.
void fila_pie(const std::optional<std::string>& mensaje, bool con_texto, std::span<BotonPie> botones) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    const float sep = ImGui::GetStyle().ItemSpacing.x;
    float ancho_botones = 0.0f;
    float alto = 0.0f;
    for (const BotonPie& b : botones) {
        const ImVec2 t = tamano_boton_pie(b);
        ancho_botones += t.x + sep;
        alto = std::max(alto, t.y);
    }
    // With no message, LISTO is shown in the accent colour; a message is shown in the error
    // colour.
    const std::string_view texto = mensaje ? std::string_view(*mensaje) : textos::LISTO;
    // For example, ancho 500 and two 100-wide buttons with spacing 8 give 216 for the buttons and
    // a wrap width of 280. It is never below 40.
    const float envoltura = std::max(40.0f, ancho - ancho_botones - 4.0f);
    if (con_texto) {
        anotar_texto("pie", texto, mensaje ? color_error() : ACENTO);
        const ImVec2 tt = medir(Familia::Proporcional, 13.0f, texto, envoltura);
        alto = std::max(alto, tt.y);
        texto_en(ImGui::GetWindowDrawList(), Familia::Proporcional, 13.0f, ImVec2(a.x, a.y + (alto - tt.y) / 2.0f),
                 con_alfa(mensaje ? color_error() : ACENTO), texto, envoltura);
    }

    float x = a.x + ancho;
    for (BotonPie& b : botones) {
        const ImVec2 t = tamano_boton_pie(b);
        x -= t.x;
        ImGui::SetCursorScreenPos(ImVec2(x, a.y + (alto - t.y) / 2.0f));
        ImGui::BeginDisabled(!b.habilitado);
        bool pulsado = false;
        if (b.estilo == BotonPie::Estilo::Peligro) {
            pulsado = boton_peligro(b.texto, b.minimo);
        } else {
            BotonTema bt = boton_tema(b.texto, b.estilo == BotonPie::Estilo::Primario);
            bt.minimo = b.minimo;
            pulsado = bt.mostrar().pulsado;
        }
        ImGui::EndDisabled();
        anotar_item(b.texto);
        anotar_texto(std::string("boton:") + std::string(b.texto), b.texto,
                     b.estilo == BotonPie::Estilo::Peligro ? color_error() : color_texto());
        // A press counts only on an enabled button, and a null pointer ignores the press.
        if (pulsado && b.habilitado && b.pulsado != nullptr) *b.pulsado = true;
        x -= sep;
    }
    // The cursor goes back to the row's start so the Dummy reserves exactly the row.
    ImGui::SetCursorScreenPos(a);
    ImGui::Dummy(ImVec2(ancho, alto));
}

}  // namespace

void pie_dialogo(const std::optional<std::string>& mensaje, std::span<BotonPie> botones) {
    fila_pie(mensaje, true, botones);
}

// The same row without the message text.
void botones_dialogo(std::span<BotonPie> botones) { fila_pie(std::nullopt, false, botones); }

// Main and keypad Enter both count. `repeticiones` admits auto-repeated presses, and `sin_shift`
// skips Shift+Enter. The first press that passes answers true.
bool enter_pulsado(const EntradaMarco& entrada, bool repeticiones, bool sin_shift) {
    const int enter = ImGui::GetKeyIndex(ImGuiKey_Enter);
    const int teclado = ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter);
    for (const PulsacionTecla& p : entrada.pulsaciones) {
        if (p.tecla != enter && p.tecla != teclado) continue;
        if (p.repeticion && !repeticiones) continue;
        if (p.shift && sin_shift) continue;
        return true;
    }
    return false;
}

// True when Esc was pressed at least once in the frame, whatever other keys came with it.
bool escape_pulsado(const EntradaMarco& entrada) { return entrada.veces(ImGui::GetKeyIndex(ImGuiKey_Escape)) > 0; }

}  // namespace tolvani
