// The dialogs' form widgets and the small pieces their bodies share: rows,
// the type selector, the switch card, the expression field with its name
// buttons, the footer with its buttons, and the Enter test. They draw into
// the current ImGui window and write straight into the values they get.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/plataforma.hpp"
#include "estilo/widgets.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// Colours of the form, dark : light.
ImU32 color_tarjeta_borde();    // #2a342e : #d5dad7
ImU32 color_interruptor_off();  // #3a4540 : #c4cbc7

// A vertical gap of `alto` points before the next item.
void espacio(float alto);

// Text in the regular family at `tamano`, wrapped at the space left.
void texto_envuelto(std::string_view texto, float tamano, ImU32 color);

// Items drawn by `dibujar` in a group `ancho` wide, in the current window:
// a column beside others that Tab still walks through.
void en_columna(float ancho, const std::function<void()>& dibujar);

// A labelled row: the label (13 pt, secondary) at the left, the hint (12 pt,
// hint colour) at the right end. The field goes below it.
void fila_formulario(std::string_view etiqueta, std::string_view pista);

// "Entero", "Real", "Cadena", "Lógico"; the current one highlighted.
void selector_tipo(TipoDato& tipo);

// "Ninguno", "Entero", "Real", "Cadena", "Lógico"; the current one highlighted.
void botones_tipo_retorno(TipoRetorno& tipo);

// The 34 × 20 switch; its hover text is `ayuda`. True when clicked.
bool interruptor(bool& valor, std::string_view ayuda);

// A framed row: the switch, then the title (bold 14) and the explanation
// (12.5, secondary).
void tarjeta(bool& valor, std::string_view titulo, std::string_view explicacion);

// A wrapped row of small name buttons (12.5 pt, at least 22 high, 4 × 4
// apart); `al_pulsar` gets the clicked name.
void botones_nombres(std::span<const std::string> nombres, const std::function<void(const std::string&)>& al_pulsar);

// The expression field: a 16-point text field named `etiqueta`, taking the
// keyboard when `foco`, then name buttons for the first names that append.
// A text that does not parse keeps the field's own border: the dialog's
// footer says what is wrong.
Interaccion campo_expresion(std::string_view etiqueta, std::string& texto, const std::vector<std::string>& nombres,
                            bool foco);

// A text field of the dialogs (16 pt, no hint) named `etiqueta`.
Interaccion campo_dialogo(std::string_view etiqueta, std::string& texto, bool foco);

// A check box of 14-point text.
bool casilla(std::string_view etiqueta, bool& valor);

// A button filled with the error colour, white 13.5-point text, no border.
bool boton_peligro(std::string_view texto, ImVec2 minimo);

// One button of a footer, drawn right to left from the row's right end.
struct BotonPie {
    enum class Estilo : std::uint8_t { Primario, Plano, Peligro };
    std::string_view texto;
    Estilo estilo = Estilo::Plano;
    ImVec2 minimo{96.0f, 36.0f};
    bool habilitado = true;
    bool* pulsado = nullptr;
};
// The footer row: "Listo" in the accent colour, or `mensaje` in the error
// colour, at the left (13 pt); the buttons, first one rightmost.
void pie_dialogo(const std::optional<std::string>& mensaje, std::span<BotonPie> botones);
// The same row of buttons with nothing at the left.
void botones_dialogo(std::span<BotonPie> botones);

// Enter (or the keypad's) pressed in this frame. `repeticiones`: auto-repeats
// count; `sin_shift`: presses with Shift held do not.
bool enter_pulsado(const EntradaMarco& entrada, bool repeticiones, bool sin_shift);
bool escape_pulsado(const EntradaMarco& entrada);

}  // namespace tolvani
