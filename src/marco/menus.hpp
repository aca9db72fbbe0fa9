// The popup menus: their rows as data, the drawing of one menu into the open
// menu's box, and the actions the rows choose. A clicked row only stores its
// action; the frame runs it after the menu box is finished.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <imgui.h>

#include "app/aplicacion.hpp"

namespace tolvani {

// A one-shot action chosen in a menu, run after the menu is drawn. Each
// carries copies of what it needs, taken when its row was drawn, so a
// later change of the program cannot reach into it.
namespace accion_menu {
struct InsertarBloque {
    Ubicacion ubicacion;
    IndiceTipo tipo = IndiceTipo::Declarar;
    bool operator==(const InsertarBloque&) const = default;
};
struct Pegar {
    Ubicacion ubicacion;
    Bloque bloque;  // the clipboard block as it was in that frame
    bool operator==(const Pegar&) const = default;
};
struct EditarFuncion {
    Funcion funcion;  // the visible function as it was in that frame
    bool operator==(const EditarFuncion&) const = default;
};
struct EditarBloque {
    IdBloque id;
    bool operator==(const EditarBloque&) const = default;
};
struct Duplicar {
    IdBloque id;
    bool operator==(const Duplicar&) const = default;
};
struct Copiar {
    IdBloque id;
    bool operator==(const Copiar&) const = default;
};
struct Cortar {
    IdBloque id;
    bool operator==(const Cortar&) const = default;
};
struct PuntoInterrupcion {
    IdBloque id;
    bool operator==(const PuntoInterrupcion&) const = default;
};
struct Eliminar {
    IdBloque id;
    bool operator==(const Eliminar&) const = default;
};
struct AbrirReciente {
    std::filesystem::path ruta;
    bool operator==(const AbrirReciente&) const = default;
};
struct AbrirEjemplo {
    std::size_t indice = 0;  // into EJEMPLOS
    bool operator==(const AbrirEjemplo&) const = default;
};
struct Nuevo {
    bool operator==(const Nuevo&) const = default;
};
struct Abrir {
    bool operator==(const Abrir&) const = default;
};
struct Guardar {
    bool operator==(const Guardar&) const = default;
};
struct ExportarComo {
    bool operator==(const ExportarComo&) const = default;
};
struct ImportarFunciones {
    bool operator==(const ImportarFunciones&) const = default;
};
struct ExportarSvg {
    bool operator==(const ExportarSvg&) const = default;
};
struct ExportarPseudocodigo {
    bool operator==(const ExportarPseudocodigo&) const = default;
};
struct CambiarTema {
    bool operator==(const CambiarTema&) const = default;
};
}  // namespace accion_menu
using AccionDiferida =
    std::variant<accion_menu::InsertarBloque, accion_menu::Pegar, accion_menu::EditarFuncion,
                 accion_menu::EditarBloque, accion_menu::Duplicar, accion_menu::Copiar, accion_menu::Cortar,
                 accion_menu::PuntoInterrupcion, accion_menu::Eliminar, accion_menu::AbrirReciente,
                 accion_menu::AbrirEjemplo, accion_menu::Nuevo, accion_menu::Abrir, accion_menu::Guardar,
                 accion_menu::ExportarComo, accion_menu::ImportarFunciones, accion_menu::ExportarSvg,
                 accion_menu::ExportarPseudocodigo, accion_menu::CambiarTema>;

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
// The same up to `tope`; a wider text gives some width above `tope`,
// having measured little more than `tope` of it.
float ancho_texto_hasta(std::string_view texto, float tamano, float tope);

// A label wider than `maximo` loses characters from its middle, one at a
// time, until it fits with "…" put in their place; whole characters only,
// and never fewer than four kept. `medir` gives a text's width (a longer
// text never less); only about twice what fits is measured.
std::string acortar_en_medio(std::string_view etiqueta, float maximo,
                             const std::function<float(std::string_view)>& medir);

// The width a row needs: the label (at most 420), its margins, the shortcut.
float necesidad_fila(float ancho_etiqueta, float ancho_atajo);

// ---- Drawing (inside the menu's box) ----

// What a menu drew, for tests and probes: each element with its screen
// rectangle and the text it showed (a row's label after shortening, its
// shortcut after texto_atajo).
struct ElementoDibujado {
    ElementoMenu::Tipo tipo;
    std::string texto;
    std::string atajo;
    ImVec2 min, max;
    ImU32 color_texto = 0;
};

// What one drawing of a menu carries from row to row: where the elements are
// noted and the next row's id.
struct DibujoMenu {
    std::vector<ElementoDibujado>& dibujados;
    int fila = 0;
};

// One row of width `ancho`; raises `maximo` to what the row needs. True when
// clicked in this frame.
bool fila_menu(DibujoMenu& dibujo, float& maximo, float ancho, const char* icono, std::string_view etiqueta,
               std::string_view atajo, bool destructivo);

// Draws the menu's rows; a clicked row fills `accion` (a later click in the
// same frame replaces it). `dibujados` is emptied, then gets what was drawn.
// Remembers the widest row's need and the content's height per variant, and
// asks for one more frame when either moved.
void construir_menus(const MenuAbierto& menu, const Aplicacion& app, std::optional<AccionDiferida>& accion,
                     std::vector<ElementoDibujado>& dibujados);

// What earlier frames of a menu measured, per variant, in the menu window's
// own memory (`memoria`; null before its first frame): the rows' width (250
// until measured) and the content's height (absent until measured).
struct TamanoMenu {
    float ancho = ANCHO_MENU_INICIAL;
    std::optional<float> alto;
};
TamanoMenu tamano_menu(const MenuAbierto& menu, const ImGuiStorage* memoria);
// The content's width when the rows are `ancho_filas` wide: the insert
// grid's two cells may be wider.
float ancho_contenido_menu(const MenuAbierto& menu, float ancho_filas);

// What the last popup menu drew (the state's RegistroMarco).
const std::vector<ElementoDibujado>& elementos_dibujados(Aplicacion& app);

// ---- Actions ----

// Runs a chosen action on the state, through the ordinary edit and file roads.
void ejecutar_accion_menu(Aplicacion& app, const AccionDiferida& accion);

}  // namespace tolvani
