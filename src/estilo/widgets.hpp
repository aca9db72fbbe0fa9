// Small building blocks that give the whole interface one look: the themed
// text button, the square icon button, the one-line text field, hover texts
// after 0.35 s, and the two floating labels (notice and drag label). All
// colours come from the theme's roles.
#pragma once

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "estilo/fuentes.hpp"

namespace tolvani {

// What happened to a widget during this frame.
struct Interaccion {
    bool pulsado = false;       // clicked (button released over it) or Enter in a field
    bool sobre = false;         // hovered
    bool activo = false;        // held down / has the keyboard
    bool cambiado = false;      // a field's text changed
    bool foco_ganado = false;
    bool foco_perdido = false;
    bool enter = false;         // a field lost the keyboard through Enter
};

// ---- Hover texts ----

// Decides when a hover text is due: after the pointer has rested
// RETRASO_AYUDA seconds on the same item. One per ImGui context suffices,
// since only one item is hovered at a time.
class RetrasoAyuda {
public:
    // `sobre`: the item `id` is hovered this frame; `ahora` in seconds.
    // True when its hover text is to be shown now.
    bool actualizar(ImGuiID id, bool sobre, double ahora);
    // Seconds until the pending hover text falls due (absent: none pending
    // or already shown), so the window can wake for it.
    std::optional<double> falta(double ahora) const;

private:
    ImGuiID id_ = 0;
    double desde_ = 0.0;
};

// The current ImGui context's (there must be one): the ids it compares are
// that context's.
RetrasoAyuda& retraso_ayuda();

// After an item: shows `texto` as its hover text once it is due (key glyphs
// go through texto_atajo). Returns whether it is shown.
bool ayuda_emergente(std::string_view texto);
// The same for a text shown as it is (a value, a name), wrapped.
bool ayuda_literal(std::string_view texto);

// ---- Repaint requests of widgets ----

// A widget needs another frame within `segundos` (caret blink, hover text).
// The window takes the earliest request of the frame with tomar_marco_pedido.
// Requests belong to the current ImGui context; without one there are none.
void pedir_marco_en(double segundos);
std::optional<double> tomar_marco_pedido();

// ---- Layouts by a measure of an earlier frame ----
//
// Some parts lay out by a size measured in an earlier frame: a menu's row
// width and height, a dialog's body and footer, any ImGui window (its
// auto-fitted size and scroll range follow the content of the frame
// before). When such a measure moves, what was drawn is stale until the
// next frame, and the window draws one only on input or when asked: these
// ask for it at once, so a picture settles by itself after any event.

// A measure this frame's layout used has moved: the next frame is drawn at once.
void medida_cambiada();
// Stores `medida` under `clave` in `memoria` (`sin_medida` is what absence
// means) and calls medida_cambiada when it moved by more than half a point.
// Returns whether it moved.
bool recordar_medida(ImGuiStorage& memoria, ImGuiID clave, float medida, float sin_medida);
// For the current ImGui window once its content is in: medida_cambiada
// while that content's extent differs from the one its size and scroll
// range were laid out by, or while the window is hidden to measure itself.
void asentar_ventana_actual();

// ---- Lists ----

// An open combo's list (an ImGui popup) is open somewhere: it holds the
// keyboard, and typing reaches no field while it is open.
bool lista_abierta();
// Closes every open list, as a press outside them would; the keyboard goes
// back to the window the first was opened from.
void cerrar_listas();

// ---- Buttons ----

// A themed text button, described first and added by the caller (who may
// change it before, as the canvas header lowers its height to 26).
struct BotonTema {
    std::string texto;
    bool destacado = false;        // the primary action of a group
    float tamano_texto = TAM_BOTON;
    ImVec2 minimo{0.0f, 32.0f};
    float relleno_x = 12.0f;       // inner margin left and right

    ImVec2 tamano() const;         // size it will take
    Interaccion mostrar() const;   // adds it to the current window
};

BotonTema boton_tema(std::string_view texto, bool destacado = false);

// The pointer area of an icon button of size `tam` at the cursor, named by
// its glyph and hover text, with that hover text; the caller draws it.
Interaccion zona_boton_icono(const char* icono, std::string_view ayuda, ImVec2 tam);
// A square icon button: `icono` is one glyph of the icon font (outline, or
// filled when `relleno`); `ayuda` is its hover text and may hold key glyphs.
Interaccion boton_icono(const char* icono, std::string_view ayuda, bool relleno = false);

inline constexpr float TAM_ICONO_BOTON = 14.0f;
inline constexpr float LADO_BOTON_ICONO = 26.0f;

// ---- Text field ----

// Inside its scope ImGui frames look like our text fields: background
// color_fondo, inner margin 12 × 8, no border of ImGui's own. For editors
// built directly on ImGui (multi-line fields); campo_texto uses it.
class EstiloCampo {
public:
    EstiloCampo();
    ~EstiloCampo();
    EstiloCampo(const EstiloCampo&) = delete;
    EstiloCampo& operator=(const EstiloCampo&) = delete;
};

// Draws the field borders over the last item: none while idle, 1 point
// color_borde while hovered, 1.5 points ACENTO with the keyboard.
void borde_campo(bool sobre, bool con_foco);

// A one-line text field taking the whole available width (or `ancho`
// points). `etiqueta` names the field (its id; not drawn); `pista` shows
// while the text is empty.
Interaccion campo_texto(std::string& texto, std::string_view etiqueta, std::string_view pista,
                        float tamano = 16.0f, float ancho = -FLT_MIN);

// ---- Floating labels ----

inline constexpr float TAM_TEXTO_AVISO = 14.0f;
inline constexpr float ANCHO_MAX_AVISO = 640.0f;
inline constexpr float ALTURA_AVISO = 46.0f;  // above the window's bottom edge

// The notice at the bottom centre of the window, above everything, not
// interactive; white text on color_error or color_aviso. A text longer
// than one draw call takes shows its start and "…" (texto_para_trazo).
void aviso_flotante(std::string_view texto, bool es_error);

// The label that follows the pointer during a drag, 12 points right of and
// below `puntero`, one line of 13-point white text on color_aviso.
// The label beside the pointer while something is dragged: this far right
// of it, centred on its level.
inline constexpr float SEPARACION_ARRASTRE = 16.0f;
void etiqueta_arrastre(std::string_view texto, ImVec2 puntero);

// Where aviso_flotante puts its frame in a window of `pantalla` size for a
// text of `texto` size (already wrapped): top-left corner and size.
struct CajaAviso {
    ImVec2 pos;
    ImVec2 tamano;
};
CajaAviso caja_aviso(ImVec2 pantalla, ImVec2 texto);
// The width the notice wraps at in a window `ancho_pantalla` wide.
float ancho_envoltura_aviso(float ancho_pantalla);

}  // namespace tolvani

namespace tolvani {

// A floating frame drawn by hand (ImGui 1.86 draws no shadows): the black
// shadow of the current look (offset 4 down, blur 16), the fill and a
// 1-point border, into `dl` with the clip rectangle opened to the screen.
// Drawn first in a window whose own background is transparent.
void marco_con_sombra(ImDrawList* dl, ImVec2 a, ImVec2 b, float radio, ImU32 relleno, ImU32 borde);
// The same with a shadow of opacity `alfa_sombra` (out of 255) in both looks.
void marco_con_sombra(ImDrawList* dl, ImVec2 a, ImVec2 b, float radio, ImU32 relleno, ImU32 borde,
                      std::uint8_t alfa_sombra);

}  // namespace tolvani
