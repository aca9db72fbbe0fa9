// The kinds of block and every fact about a kind that is data rather than
// code, one row per kind. What a kind does (its fields, its run, its drawing)
// is code: a visitor over TipoBloque or a switch over IndiceTipo without a
// default, so a kind added here stops the build at every place still
// missing it. The checks at the end stop it while a row is missing or out
// of place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tolvani {

// The one list of kinds, in the order of TipoBloque's alternatives (the
// variant index is the kind's index, also as a document's numeric "type").
enum class IndiceTipo : std::uint8_t {
    Declarar = 0, Asignar, Entrada, Salida, Si, Mientras, HacerMientras, Para, Llamar, Comentario
};

struct FilaTipo {
    IndiceTipo tipo;
    std::string_view etiqueta;      // written in documents: "declare", …
    std::string_view nombre;        // shown: palette, insert menu, dialog heading, status bar
    std::uint8_t lugar_paleta;      // place in the palette and in the insert menu
    std::string_view pista_paleta;  // the palette's line under the name
    std::string_view descripcion;   // the block editor's line above the fields
    std::uint8_t grupo_color;       // colour group 0..6 (diagrama/colores.hpp); 5 is the terminals'
};

// Row i describes IndiceTipo i; the palette puts for before do.
inline constexpr auto TIPOS_BLOQUE = std::to_array<FilaTipo>({
    {IndiceTipo::Declarar, "declare", "Declarar", 0, "Crear variables",
     "Crea variables antes de usarlas. Separa varios nombres con comas.", 1},
    {IndiceTipo::Asignar, "assign", "Asignar", 1, "x ← expresión",
     "Guarda el resultado de una expresión en una variable.", 1},
    {IndiceTipo::Entrada, "input", "Entrada", 2, "Leer dato del usuario",
     "Pide un dato al usuario durante la ejecución. Si es requerido, no se podrá dejar vacío.", 0},
    {IndiceTipo::Salida, "output", "Salida", 3, "Mostrar en consola",
     "Muestra un valor en la consola. Usa & para unir texto.", 0},
    {IndiceTipo::Si, "if", "Si", 4, "Decisión V / F",
     "Evalúa una condición lógica y elige el camino Verdadero o Falso.", 2},
    {IndiceTipo::Mientras, "while", "Mientras", 5, "Repetir mientras",
     "Repite el cuerpo mientras la condición sea Verdadera (se evalúa antes).", 3},
    {IndiceTipo::HacerMientras, "do", "Hacer-Mientras", 7, "Repetir al menos 1 vez",
     "Ejecuta el cuerpo y luego repite mientras la condición sea Verdadera.", 3},
    {IndiceTipo::Para, "for", "Para", 6, "Repetir n veces",
     "Repite el cuerpo variando una variable desde un valor inicial hasta uno final.", 3},
    {IndiceTipo::Llamar, "call", "Llamar", 8, "Ejecutar función", "Ejecuta una función definida por ti.", 4},
    {IndiceTipo::Comentario, "comment", "Comentario", 9, "Nota", "Nota para documentar el diagrama. No se ejecuta.",
     6},
});
inline constexpr std::size_t NUM_TIPOS = TIPOS_BLOQUE.size();

constexpr const FilaTipo& fila_tipo(IndiceTipo t) { return TIPOS_BLOQUE[static_cast<std::size_t>(t)]; }

// The checks a table of kinds must pass (static_asserts below and in the tests).
// Row i describes kind i and has every text, and a block's colour group.
constexpr bool filas_completas(std::span<const FilaTipo> filas) {
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const FilaTipo& f = filas[i];
        if (static_cast<std::size_t>(f.tipo) != i) return false;
        if (f.etiqueta.empty() || f.nombre.empty() || f.pista_paleta.empty() || f.descripcion.empty()) return false;
        if (f.grupo_color > 6 || f.grupo_color == 5) return false;
    }
    return true;
}
// The palette places are 0..n-1, each once.
constexpr bool lugares_paleta_validos(std::span<const FilaTipo> filas) {
    for (std::size_t lugar = 0; lugar < filas.size(); ++lugar) {
        std::size_t veces = 0;
        for (const FilaTipo& f : filas) veces += f.lugar_paleta == lugar ? 1 : 0;
        if (veces != 1) return false;
    }
    return true;
}
// No two kinds share a document label or a name.
constexpr bool textos_distintos(std::span<const FilaTipo> filas) {
    for (std::size_t i = 0; i < filas.size(); ++i)
        for (std::size_t j = i + 1; j < filas.size(); ++j)
            if (filas[i].etiqueta == filas[j].etiqueta || filas[i].nombre == filas[j].nombre) return false;
    return true;
}

static_assert(filas_completas(TIPOS_BLOQUE), "TIPOS_BLOQUE: row i must describe IndiceTipo i, with every text");
static_assert(lugares_paleta_validos(TIPOS_BLOQUE), "TIPOS_BLOQUE: palette places must be 0..n-1, each once");
static_assert(textos_distintos(TIPOS_BLOQUE), "TIPOS_BLOQUE: labels and names must differ");

namespace detalle_tipos {

consteval std::array<IndiceTipo, NUM_TIPOS> orden_paleta() {
    std::array<IndiceTipo, NUM_TIPOS> orden{};
    for (const FilaTipo& f : TIPOS_BLOQUE) orden[f.lugar_paleta] = f.tipo;
    return orden;
}

consteval std::array<std::string_view, NUM_TIPOS> etiquetas() {
    std::array<std::string_view, NUM_TIPOS> r{};
    for (std::size_t i = 0; i < NUM_TIPOS; ++i) r[i] = TIPOS_BLOQUE[i].etiqueta;
    return r;
}

}  // namespace detalle_tipos

// The kinds in palette order (also the insert menu's cells).
inline constexpr std::array<IndiceTipo, NUM_TIPOS> ORDEN_PALETA = detalle_tipos::orden_paleta();
// Names as written in documents, in IndiceTipo order.
inline constexpr std::array<std::string_view, NUM_TIPOS> ETIQUETAS_TIPO_BLOQUE = detalle_tipos::etiquetas();

}  // namespace tolvani
