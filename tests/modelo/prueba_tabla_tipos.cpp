// The table of block kinds, checked while compiling: this file does not
// build when a kind lacks its row, a row is out of place, or the checks
// that guard the table would let a faulty one through.
#include <gtest/gtest.h>

#include <variant>

#include "modelo/tipos.hpp"

namespace tolvani {
namespace {

// Every kind has one row, one alternative of TipoBloque and one palette place.
static_assert(NUM_TIPOS == 10);
static_assert(std::variant_size_v<TipoBloque> == NUM_TIPOS);
static_assert(filas_completas(TIPOS_BLOQUE));
static_assert(lugares_paleta_validos(TIPOS_BLOQUE));
static_assert(textos_distintos(TIPOS_BLOQUE));
static_assert(std::variant_alternative_t<static_cast<std::size_t>(IndiceTipo::Para), TipoBloque>::INDICE ==
              IndiceTipo::Para);
static_assert(std::is_same_v<std::variant_alternative_t<6, TipoBloque>, bloque::HacerMientras>);

// The palette's order: for before do, everything else as declared.
static_assert(ORDEN_PALETA[5] == IndiceTipo::Mientras);
static_assert(ORDEN_PALETA[6] == IndiceTipo::Para);
static_assert(ORDEN_PALETA[7] == IndiceTipo::HacerMientras);
static_assert(ORDEN_PALETA[9] == IndiceTipo::Comentario);
static_assert(ETIQUETAS_TIPO_BLOQUE[6] == "do" && ETIQUETAS_TIPO_BLOQUE[7] == "for");
static_assert(fila_tipo(IndiceTipo::HacerMientras).nombre == "Hacer-Mientras");

// The checks reject the faults a new kind can bring.
constexpr FilaTipo DECLARAR = TIPOS_BLOQUE[0];
constexpr FilaTipo ASIGNAR = TIPOS_BLOQUE[1];
constexpr FilaTipo ENTRADA = TIPOS_BLOQUE[2];
// A row left out: the next one sits in its place.
constexpr std::array<FilaTipo, 2> SIN_FILA{DECLARAR, ENTRADA};
static_assert(!filas_completas(SIN_FILA));
// A row written without a text.
constexpr std::array<FilaTipo, 2> SIN_DESCRIPCION{DECLARAR, {IndiceTipo::Asignar, "assign", "Asignar", 1, "x", "", 1}};
static_assert(!filas_completas(SIN_DESCRIPCION));
// The terminals' colour group, or one past the last.
constexpr std::array<FilaTipo, 1> GRUPO_TERMINAL{{{IndiceTipo::Declarar, "declare", "Declarar", 0, "a", "b", 5}}};
constexpr std::array<FilaTipo, 1> GRUPO_FUERA{{{IndiceTipo::Declarar, "declare", "Declarar", 0, "a", "b", 7}}};
static_assert(!filas_completas(GRUPO_TERMINAL) && !filas_completas(GRUPO_FUERA));
// Two kinds on one palette place, or a place past the end.
constexpr std::array<FilaTipo, 2> LUGAR_REPETIDO{DECLARAR, {IndiceTipo::Asignar, "assign", "Asignar", 0, "x", "y", 1}};
constexpr std::array<FilaTipo, 2> LUGAR_FUERA{DECLARAR, {IndiceTipo::Asignar, "assign", "Asignar", 2, "x", "y", 1}};
static_assert(lugares_paleta_validos(std::array{DECLARAR, ASIGNAR}));
static_assert(!lugares_paleta_validos(LUGAR_REPETIDO) && !lugares_paleta_validos(LUGAR_FUERA));
// A label or a name given twice.
constexpr std::array<FilaTipo, 2> ETIQUETA_REPETIDA{DECLARAR, {IndiceTipo::Asignar, "declare", "Asignar", 1, "x", "y", 1}};
constexpr std::array<FilaTipo, 2> NOMBRE_REPETIDO{DECLARAR, {IndiceTipo::Asignar, "assign", "Declarar", 1, "x", "y", 1}};
static_assert(!textos_distintos(ETIQUETA_REPETIDA) && !textos_distintos(NOMBRE_REPETIDO));

// The names the interface reads come from the row, as NUL-ended texts.
TEST(TablaTipos, NombresYEtiquetasDeCadaFila) {
    for (const FilaTipo& f : TIPOS_BLOQUE) {
        EXPECT_EQ(std::string_view(nombre_tipo_bloque(f.tipo)), f.nombre);
        EXPECT_EQ(std::string_view(etiqueta_tipo_bloque(f.tipo)), f.etiqueta);
        // A new block of the kind is of that kind.
        EXPECT_EQ(nuevo_bloque(f.tipo).indice(), f.tipo) << f.nombre;
    }
}

}  // namespace
}  // namespace tolvani
