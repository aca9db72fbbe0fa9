// Where the marks and texts beside the blocks go on the canvas so that none
// hides another nor lies on a connector: a breakpoint's condition, the
// current block's marker, the current expression, the counts and the value
// pills each take the first place that no box, connector, branch label,
// badge or other text already holds; value pills are shortened to the free
// width. Worked out on screen rectangles only, so tests check it
// without a window; the painter draws from it.
#pragma once

#include <string>
#include <vector>

#include "lienzo/pintor.hpp"

namespace tolvani {

enum class TipoSuperpuesto : std::uint8_t {
    Etiqueta,  // a decision's branch label (placed by the layout; here only held)
    Marca,     // the current block's triangle
    Actual,    // the current expression's pill
    Conteo,    // "×n"
    Valor,     // a result or declared values
    Condicion, // a breakpoint's "pausa si …"
};

struct Superpuesto {
    TipoSuperpuesto tipo = TipoSuperpuesto::Conteo;
    std::string_view bloque;
    RectP rect;         // all it covers, padding included
    Punto texto_en;     // top-left of its text
    std::string texto;  // as drawn (a value may be shortened)
    float tamano = 0;   // of the text
    float frescura = 1;
    bool acortado = false;
};

// Fixed sizes of the marks, in layout units (times the zoom on screen).
inline constexpr float SEPARACION_CONTEO = 10.0f;
inline constexpr float TAM_CONTEO = 11.5f;
inline constexpr float TAM_VALOR = 11.5f;
inline constexpr float TAM_ACTUAL = 12.5f;
inline constexpr float RELLENO_VALOR_X = 7.0f, RELLENO_VALOR_Y = 3.0f;
inline constexpr float RELLENO_ACTUAL_X = 9.0f, RELLENO_ACTUAL_Y = 5.0f;
// Room kept between two marks.
inline constexpr float HOLGURA_SUPERPUESTOS = 2.0f;

struct DisposicionSuperpuesta {
    std::vector<Superpuesto> elementos;
    // Whether a mark covers the point's surroundings (radius `r`): an
    // insertion handle there is not drawn.
    bool cubre(Punto centro, float r) const;
};

// The marks of one frame for the visible part of `d` (the painter's culling).
DisposicionSuperpuesta disponer_superposiciones(Pintor& medidor, const DiagramaFuncion& d,
                                                const ContextoPintura& ctx);

// The screen rectangle of a branch label as the painter draws it.
RectP rect_etiqueta(Pintor& medidor, const trazo::Etiqueta& e, const ContextoPintura& ctx);

}  // namespace tolvani
