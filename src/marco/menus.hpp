// The popup menus: their rows as data, the drawing of one menu into the open
// menu's box, and the actions the rows choose. A clicked row only stores its
// action; the frame runs it after the menu box is finished.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/aplicacion.hpp"

namespace tolvani {

// ---- The rows of a menu, as data ----

struct ElementoMenu {
    enum class Tipo { Fila, Encabezado, Separador, Celda };
    Tipo tipo = Tipo::Fila;
    std::string texto;            // label; a heading keeps its two leading blanks
    const char* icono = nullptr;  // rows: one glyph of the "iconos" font
    std::string atajo;            // rows: the shortcut in glyph form ("⌘D"); may be empty
    bool destructivo = false;
    IndiceTipo tipo_paleta = IndiceTipo::Declarar;  // cells of the insert grid
    std::optional<AccionDiferida> accion;           // what a click stores
    bool operator==(const ElementoMenu&) const = default;
};

// Everything the menu shows, in order, with the action of each row taken
// from the state as it is now. Reads the program, the visible function, the
// clipboard and the settings `oscuro` and `recientes`.
std::vector<ElementoMenu> elementos_menu(const MenuAbierto& menu, const Aplicacion& app);

// The word under which a variant's width is remembered.
std::string_view palabra_ancho(const MenuAbierto& menu);

// ---- Row geometry ----

inline constexpr float ANCHO_MENU_INICIAL = 250.0f;
inline constexpr float ALTO_FILA_MENU = 32.0f;
inline constexpr float ANCHO_MAX_ETIQUETA = 420.0f;
inline const ImVec2 CELDA_INSERTAR{164.0f, 32.0f};

// Width of a text on one line in the proportional family at `tamano`.
float ancho_texto(std::string_view texto, float tamano);

// A label wider than `maximo` loses characters from its middle, one at a
// time, until it fits with "…" put in their place; whole characters only,
// and never fewer than four kept. `medir` gives a text's width.
std::string acortar_en_medio(std::string_view etiqueta, float maximo,
                             const std::function<float(std::string_view)>& medir);

// The width a row needs: the label (at most 420), its margins, the shortcut.
float necesidad_fila(float ancho_etiqueta, float ancho_atajo);

// ---- Drawing (inside the menu's box) ----

// One row of width `ancho`; raises `maximo` to what the row needs. True when
// clicked in this frame.
bool fila_menu(float& maximo, float ancho, const char* icono, std::string_view etiqueta,
               std::string_view atajo, bool destructivo);

// Draws the menu's rows; a clicked row fills `accion` (a later click in the
// same frame replaces it). Remembers the widest row's need per variant and
// asks for one more frame when it moved.
void construir_menus(const MenuAbierto& menu, const Aplicacion& app, std::optional<AccionDiferida>& accion);

// What the last construir_menus drew, for tests and probes: each element
// with its screen rectangle and the text it showed (a row's label after
// shortening, its shortcut after texto_atajo).
struct ElementoDibujado {
    ElementoMenu::Tipo tipo;
    std::string texto;
    std::string atajo;
    ImVec2 min, max;
    ImU32 color_texto = 0;
};
const std::vector<ElementoDibujado>& elementos_dibujados();

// ---- Actions ----

// Runs a chosen action on the state, through the ordinary edit and file roads.
void ejecutar_accion_menu(Aplicacion& app, const AccionDiferida& accion);

}  // namespace tolvani
