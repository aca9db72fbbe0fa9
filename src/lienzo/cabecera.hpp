// The row above the canvas: what kind of function is shown and its
// signature, the edit and run-alone buttons, and the view options. The row
// shortens in steps as it narrows; the step is worked out every frame from
// text widths measured on the baked fonts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/ajustes.hpp"
#include "estilo/fuentes.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

enum class FormaCabecera : std::uint8_t {
    Completa,       // run button with text, three long check boxes
    CortaConTexto,  // run button with text, three short check boxes
    CortaConGlifo,  // glyph-only run button, three short check boxes
    Compacta,       // glyph-only run button, the "Vista" drop-down
};

// The four sums the form is chosen from (see forma_cabecera).
struct AnchosCabecera {
    float a = 0;  // kind word, signature and the edit button
    float r = 0;  // the run button with text (0 for the main function)
    float l = 0;  // long check boxes
    float s = 0;  // short check boxes
};

inline constexpr float ESPACIO_CABECERA = 8.0f;   // between the row's items
inline constexpr float MARGEN_DER_CABECERA = 18.0f;  // the row's right margin
inline constexpr float TAM_TIPO_FUNCION = 13.0f;
inline constexpr float TAM_FIRMA = 15.0f;
inline constexpr float TAM_OPCIONES = 12.5f;
inline constexpr float ALTO_BOTON_CORRER = 26.0f;
inline constexpr float ANCHO_COMBO_VISTA = 70.0f;
inline constexpr const char* ID_COMBO_VISTA = "##opciones-vista";

inline constexpr const char* TEXTO_EDITAR_FUNCION = "Editar la función";
inline constexpr const char* TEXTO_CORRER_SOLA = "Ejecutar sólo esta función";
inline constexpr const char* AYUDA_CORRER_SOLA =
    "Prueba esta función sola: se piden sus parámetros y se muestra lo que retorna";

// "procedimiento" without a return type, else "función".
std::string_view palabra_tipo_funcion(const Funcion& f);
// "suma(a[], n)"; "suma()" without parameters. Longer than `tope` bytes:
// cut as texto_para_trazo cuts it, without building the rest (the header
// measures and draws no more than that).
std::string firma_funcion(const Funcion& f, std::size_t tope = SIZE_MAX);

// Width of `texto` on one line in `familia` at `tamano` points, unrounded.
float ancho_texto_familia(std::string_view texto, float tamano, Familia familia);

// The four sums for `f` (the main function has no run button).
AnchosCabecera medir_cabecera(const Funcion& f, bool principal);
// The first rule that holds for a row `W` wide.
FormaCabecera forma_cabecera(float W, const AnchosCabecera& x);


// Width the view options take in `forma` (the row lays them out from its
// right edge).
float ancho_opciones_vista(FormaCabecera forma);
// Draws the view options at the cursor. A click that changes "Depurar"
// saves the settings at once; the other two live only in the state.
void opciones_vista(FormaCabecera forma, bool& seguir_ejecucion, bool& conteo_por_bloque, Ajustes& ajustes);

}  // namespace tolvani
