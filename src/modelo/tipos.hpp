// The program that the user edits: plain owned values, no back references.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "modelo/tipos_bloque.hpp"

namespace tolvani {

// Block and function identifier: 8 characters of [0-9a-z] when we make it,
// anything when read from a document.
using IdBloque = std::string;

enum class TipoDato : std::uint8_t { Integer = 0, Real = 1, String = 2, Boolean = 3 };
enum class TipoRetorno : std::uint8_t { None = 0, Integer = 1, Real = 2, String = 3, Boolean = 4 };
enum class Rama : std::uint8_t { Cuerpo = 0, Verdadero = 1, Falso = 2 };

struct Bloque;

// The kinds' members, one struct per IndiceTipo; INDICE ties each to its
// place in TipoBloque (checked below).
namespace bloque {
struct Declarar {
    static constexpr IndiceTipo INDICE = IndiceTipo::Declarar;
    std::string names;
    TipoDato varType = TipoDato::Integer;
    bool isArray = false;
    std::string size;
    bool operator==(const Declarar&) const = default;
};
struct Asignar {
    static constexpr IndiceTipo INDICE = IndiceTipo::Asignar;
    std::string target;
    std::string expr;
    bool operator==(const Asignar&) const = default;
};
struct Entrada {
    static constexpr IndiceTipo INDICE = IndiceTipo::Entrada;
    std::string target;
    std::string prompt;
    bool required = true;
    bool operator==(const Entrada&) const = default;
};
struct Salida {
    static constexpr IndiceTipo INDICE = IndiceTipo::Salida;
    std::string expr;
    bool newline = true;
    bool operator==(const Salida&) const = default;
};
struct Si {
    static constexpr IndiceTipo INDICE = IndiceTipo::Si;
    std::string cond;
    std::vector<Bloque> yes;
    std::vector<Bloque> no;
    bool operator==(const Si&) const;
};
struct Mientras {
    static constexpr IndiceTipo INDICE = IndiceTipo::Mientras;
    std::string cond;
    std::vector<Bloque> body;
    bool operator==(const Mientras&) const;
};
struct HacerMientras {
    static constexpr IndiceTipo INDICE = IndiceTipo::HacerMientras;
    std::string cond;
    std::vector<Bloque> body;
    bool operator==(const HacerMientras&) const;
};
struct Para {
    static constexpr IndiceTipo INDICE = IndiceTipo::Para;
    std::string variable;
    std::string from;
    std::string to;
    std::string step;
    std::vector<Bloque> body;
    bool operator==(const Para&) const;
};
struct Llamar {
    static constexpr IndiceTipo INDICE = IndiceTipo::Llamar;
    std::string name;
    std::string args;
    bool operator==(const Llamar&) const = default;
};
struct Comentario {
    static constexpr IndiceTipo INDICE = IndiceTipo::Comentario;
    std::string text;
    bool operator==(const Comentario&) const = default;
};
}  // namespace bloque

using TipoBloque = std::variant<bloque::Declarar, bloque::Asignar, bloque::Entrada, bloque::Salida,
                                bloque::Si, bloque::Mientras, bloque::HacerMientras, bloque::Para,
                                bloque::Llamar, bloque::Comentario>;

static_assert(std::variant_size_v<TipoBloque> == NUM_TIPOS, "one alternative per row of TIPOS_BLOQUE");
static_assert([]<std::size_t... I>(std::index_sequence<I...>) {
    return ((std::variant_alternative_t<I, TipoBloque>::INDICE == static_cast<IndiceTipo>(I)) && ...);
}(std::make_index_sequence<NUM_TIPOS>{}), "TipoBloque's alternatives in IndiceTipo order");

struct Bloque {
    IdBloque id;
    bool breakpoint = false;
    std::string breakpointCondition;
    TipoBloque tipo;

    IndiceTipo indice() const { return static_cast<IndiceTipo>(tipo.index()); }
    template <class T> T* como() { return std::get_if<T>(&tipo); }
    template <class T> const T* como() const { return std::get_if<T>(&tipo); }
    bool operator==(const Bloque&) const = default;
};

struct Param {
    std::string name;
    TipoDato type = TipoDato::Integer;
    bool isArray = false;
    bool operator==(const Param&) const = default;
};

struct Funcion {
    IdBloque id;
    std::string name;
    std::vector<Param> params;
    TipoRetorno returnType = TipoRetorno::None;
    std::string returnVar;
    std::vector<Bloque> body;
    bool operator==(const Funcion&) const = default;
};

struct Programa {
    std::string format = "tolvani";
    std::uint32_t version = 1;
    std::string title;
    std::string author;
    std::string description;
    std::vector<Funcion> functions;
    bool operator==(const Programa&) const = default;
};

// Where a block sits: the list `rama` of `padre` (or the function's body).
struct Ubicacion {
    IdBloque funcion;
    std::optional<IdBloque> padre;
    std::size_t indice = 0;
    Rama rama = Rama::Cuerpo;
    bool operator==(const Ubicacion&) const = default;
};

// Identifiers.
IdBloque nuevo_id();
// The deterministic core of nuevo_id: t = ns since 1970, n = counter value.
IdBloque id_de(std::uint64_t t, std::uint64_t n);

Programa nuevo_programa();
Bloque nuevo_bloque(IndiceTipo tipo);
// A kind with the values a new block starts with; absent members of a block
// read from JSON take these too.
TipoBloque tipo_por_omision(IndiceTipo t);

Programa clonar_programa(const Programa& p);
Funcion clonar_funcion(const Funcion& f);
std::vector<Param> clonar_params(const std::vector<Param>& ps);
std::vector<Bloque> clonar_bloques(const std::vector<Bloque>& bs);
Bloque clonar_bloque(const Bloque& b);

// Child lists of a block (null when the kind has no such list).
std::vector<Bloque>* lista_hija(Bloque& b, Rama r);
const std::vector<Bloque>* lista_hija(const Bloque& b, Rama r);

// Names shown in the interface and written in documents.
// Names as written in documents, in declared order.
inline constexpr std::array<std::string_view, 4> NOMBRES_TIPO_DATO{"Integer", "Real", "String", "Boolean"};
inline constexpr std::array<std::string_view, 5> NOMBRES_TIPO_RETORNO{"None", "Integer", "Real", "String",
                                                                      "Boolean"};

const char* nombre_tipo_dato(TipoDato t);       // "Entero", "Real", "Cadena", "Lógico"
const char* etiqueta_tipo_dato(TipoDato t);     // "Integer", "Real", "String", "Boolean"
const char* etiqueta_tipo_retorno(TipoRetorno t);  // "None", "Integer", ...
const char* etiqueta_tipo_bloque(IndiceTipo t);    // "declare", "assign", ...
const char* nombre_tipo_bloque(IndiceTipo t);      // "Declarar", ..., "Hacer-Mientras"

}  // namespace tolvani
