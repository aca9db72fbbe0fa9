// Layout of one function's flowchart: boxes, connectors, labels and the
// insertion points, in diagram units (x to the right, y downward, 32-bit
// floats). The canvas and the SVG export both draw from DiagramaFuncion.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "modelo/tipos.hpp"

namespace tolvani {

// Width of a caption as the caller's font draws it. The canvas passes its
// font metrics; without a window use medidor_estimado().
class MedidorTexto {
public:
    using Funcion = std::function<float(std::string_view)>;
    explicit MedidorTexto(Funcion f) : f_(std::move(f)) {}
    float ancho(std::string_view texto) const { return f_(texto); }

private:
    Funcion f_;
};

// Windowless width: 7.7 units per Unicode scalar, as float(n) * 7.7f.
float ancho_texto_estimado(std::string_view texto);
MedidorTexto medidor_estimado();

enum class FormaCaja : std::uint8_t {
    Proceso = 0,      // assign
    Declaracion = 1,  // declare
    Datos = 2,        // input, output
    Decision = 3,     // if, while, do
    Preparacion = 4,  // for
    Subproceso = 5,   // call
    Terminal = 6,     // start and end
    Anotacion = 7,    // comment
};

FormaCaja forma_de(IndiceTipo t);

struct Caja {
    std::string id;         // block id, or "{función}:start" / "{función}:end"
    std::string texto;      // caption, or the placeholder when it was empty
    std::string condicion;  // breakpointCondition when the breakpoint is set
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool vacio = false;
    bool requerido = false;
    bool punto = false;
    std::uint8_t grupo = 0;
    FormaCaja forma = FormaCaja::Proceso;
    bool operator==(const Caja&) const = default;
};

// An insertion point: where a dropped block goes (the Ubicacion fields) and
// where the point is shown.
struct Hueco {
    IdBloque funcion;
    std::optional<IdBloque> padre;
    std::size_t indice = 0;
    Rama rama = Rama::Cuerpo;
    float x = 0, y = 0;
    Ubicacion ubicacion() const { return {funcion, padre, indice, rama}; }
    bool operator==(const Hueco&) const = default;
};

struct Punto {
    float x = 0, y = 0;
    bool operator==(const Punto&) const = default;
};

namespace trazo {
struct Linea {
    std::vector<Punto> puntos;
    bool operator==(const Linea&) const = default;
};
struct FlechaAbajo {
    Punto p;  // the tip
    bool operator==(const FlechaAbajo&) const = default;
};
struct FlechaDerecha {
    Punto p;  // the tip
    bool operator==(const FlechaDerecha&) const = default;
};
struct Union {
    Punto p;
    bool operator==(const Union&) const = default;
};
struct Etiqueta {
    IdBloque bloque;
    std::string texto;  // "Verdadero" or "Falso"
    float x = 0, y = 0;
    std::uint8_t ancla_h = 0;  // 0 left end at x, 1 centre, 2 right end
    std::uint8_t ancla_v = 0;  // 0 top at y, 1 middle, 2 bottom
    bool verdadero = false;
    bool operator==(const Etiqueta&) const = default;
};
}  // namespace trazo

using Trazo = std::variant<trazo::Linea, trazo::FlechaAbajo, trazo::FlechaDerecha, trazo::Union,
                           trazo::Etiqueta>;

struct DiagramaFuncion {
    std::vector<Caja> cajas;    // placing order: start box first, end box last
    std::vector<Hueco> huecos;  // placing order
    std::vector<Trazo> trazos;  // placing order
    float ancho = 0;
    float alto = 0;
};

// ---- The measured tree (first pass) ----

struct NodoDiagrama;

struct ListaDiagrama {
    std::vector<NodoDiagrama> nodos;
    std::optional<IdBloque> padre;
    float izquierda = 20;
    float derecha = 20;
    float alto = 44;
    Rama rama = Rama::Cuerpo;
};

namespace estructura {
struct Simple {};
struct Bifurcacion {
    ListaDiagrama no, si;
    float dx_no = 0;       // K
    float dx_si = 0;       // J
    float alto_ramas = 0;  // S
};
struct RepeticionPrevia {
    ListaDiagrama cuerpo;
    float dx_vuelta = 0;  // H
    float dx_salida = 0;  // I
};
struct RepeticionPosterior {
    ListaDiagrama cuerpo;
    float dx_vuelta = 0;  // H
};
}  // namespace estructura

using EstructuraNodo = std::variant<estructura::Simple, estructura::Bifurcacion,
                                    estructura::RepeticionPrevia, estructura::RepeticionPosterior>;

struct NodoDiagrama {
    std::string texto;  // shortened caption, possibly empty
    EstructuraNodo estructura;
    const Bloque* bloque = nullptr;  // borrowed from the function being laid out
    float ancho = 0;                 // F
    float alto_caja = 0;             // h
    float izquierda = 0;             // u
    float derecha = 0;               // v
    float alto = 0;                  // t
};

// ---- Entry points ----

// The whole layout of one function. Pure: reads only `f` and the measurer.
DiagramaFuncion diagramar_funcion(const Funcion& f, const MedidorTexto& medidor);

// First pass: sizes and extents of a block list (recursive). The result
// borrows the blocks of `bloques`.
ListaDiagrama diagramar_lista(const std::vector<Bloque>& bloques, const std::optional<IdBloque>& padre,
                              Rama rama, const MedidorTexto& medidor);

// Second pass: appends the list's elements with its axis at x and top at y.
void colocar_lista(DiagramaFuncion& d, const IdBloque& funcion, const ListaDiagrama& lista, float x,
                   float y);
// One connector of 44 from (x, y) and its insertion point `indice`.
void colocar_hueco(DiagramaFuncion& d, const IdBloque& funcion, const ListaDiagrama& lista, float x,
                   float y, std::size_t indice);

// Placeholders shown for an empty caption.
inline constexpr std::string_view VACIO_COMENTARIO = "// comentario";
inline constexpr std::string_view VACIO_BLOQUE = "(vacío — doble clic)";

// Pause-point ids of a function's terminals, shared with the interpreter.
std::string id_inicio(const IdBloque& funcion);
std::string id_fin(const IdBloque& funcion);
// The caption the canvas shows at pause point `id` of `p`, as a message
// names it (cut to 33 characters and "…" beyond 34): a block's
// (texto_bloque), or for a terminal its function's header or foot; empty
// when no block or terminal has that id, or its caption is empty.
std::string leyenda_punto(const Programa& p, std::string_view id);

}  // namespace tolvani
