// The left panel: the program's title and file, its functions and the
// palette of block kinds; and the small drawing of a block kind that the
// palette and the insert menu share.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/aplicacion.hpp"
#include "lienzo/pintor.hpp"

namespace tolvani {

// ---- Drawing ----

// The left side of the window in its content area: with `fijo` the pinned
// panel (a card holding panel_izquierdo), else the rail.
void dibujar_lado_izquierdo(Aplicacion& app, bool fijo);
// The three sections, filling the available area.
void panel_izquierdo(Aplicacion& app);

// ---- The palette ----

// The kinds are drawn in ORDEN_PALETA with their name and pista_paleta
// (modelo/tipos_bloque.hpp).
inline constexpr std::string_view PISTA_PALETA =
    "Arrastre un bloque a un «+» del diagrama, o haga clic para agregarlo tras el bloque seleccionado.";

// A release of the button that pressed on it is a click only when the
// pointer never went past the drag threshold (ImGui reports a release after
// a drag as well).
bool es_clic(float distancia_max_cuadrada, float umbral);

// ---- The title ----

// The title field changed the title: no snapshot, the run goes on.
void cambiar_titulo(Aplicacion& app, std::string titulo);
// "{file name or "Sin guardar"}{"  •" while dirty}".
std::string leyenda_archivo(const Aplicacion& app);

// ---- Functions ----

// One row of the list, copied from the program for each row in sight.
struct FilaFuncion {
    IdBloque id;
    std::string_view nombre;  // the program's own text: rows last one frame
    std::size_t posicion = 0;  // 0 for Main
    bool con_retorno = false;
};
FilaFuncion fila_funcion(const Programa& p, std::size_t i);  // the function at position i
// The id of the function the run stands in, while it stands at a block.
std::optional<IdBloque> funcion_en_curso(const Aplicacion& app);

// The first "Funcion{n}" (n = 1, 2, …) no function has, ignoring case.
std::string nombre_funcion_nueva(const std::vector<Funcion>& funciones);
// "Nueva función": the function dialog on a new, empty function.
void abrir_funcion_nueva(Aplicacion& app);
// The confirmation a row's delete button asks.
Confirmacion confirmacion_eliminar_funcion(const FilaFuncion& fila);
// A double click on a row: the function dialog on a copy of it (nothing when
// it is gone).
void editar_funcion(Aplicacion& app, const IdBloque& id);

using MedidaTexto = std::function<float(std::string_view)>;
// The name cut at its end while wider than `ancho` and at least 4
// characters long: two characters off (a "…" counting as one), any "…" left
// at the end off too, then "…".
std::string cortar_nombre(std::string_view nombre, float ancho, const MedidaTexto& medir, bool* cortado = nullptr);

inline constexpr float ALTO_FILA_FUNCION = 32.0f;
// The right-end layout of a row `ancho` wide, x measured from its left edge.
struct DisposicionFila {
    std::string nombre;  // as shown
    bool cortado = false;
    std::optional<float> punto;   // centre of the run dot
    std::optional<float> borrar;  // centre of the delete button
    std::optional<std::string_view> etiqueta;
    float fin_etiqueta = 0;  // the tag's right end
};
DisposicionFila disponer_fila(const FilaFuncion& fila, float ancho, bool sobre, bool en_curso,
                              const MedidaTexto& medir_nombre);

// Height of the functions' scroll area: 0.3 × what is left, within 110..220.
float alto_max_funciones(float disponible);

}  // namespace tolvani
