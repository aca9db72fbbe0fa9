// Pointer editing on the canvas without a window: the hit test, what each
// kind of click does, the start of a block drag, the pointer's shape and the
// drop. The canvas steps feed them what ImGui reports; tests call them
// directly.
#pragma once

#include <optional>
#include <string_view>

#include "app/aplicacion.hpp"
#include "diagrama/diagrama.hpp"
#include "lienzo/pintor.hpp"

namespace tolvani {

// A block is hit this far outside its box, a «+» within this distance
// (layout units: both grow and shrink with the zoom).
inline constexpr float HOLGURA_CAJA = 2.0f;
inline constexpr float RADIO_HUECO = 14.0f;

inline constexpr std::string_view AVISO_DENTRO_DE_SI = "No puedes mover un bloque dentro de sí mismo";

// True when `id` is the start or the end terminal of the function `funcion`.
bool es_terminal(std::string_view funcion, std::string_view id);

// A screen point in layout units.
Punto a_diagrama(Punto2 pantalla, Punto2 origen, float zoom);

// The box under `p`: the last of the list whose rectangle grown by the
// slack holds it (edges included). With the layout's index, only the runs
// whose box could hold it are looked at.
const Caja* caja_en(const DiagramaFuncion& d, Punto p, const IndiceDiagrama* indice = nullptr);
// The nearest «+» within the radius (included); of equally near ones, the earlier.
const Hueco* hueco_en(const DiagramaFuncion& d, Punto p, const IndiceDiagrama* indice = nullptr);

// What lies under the pointer in one frame.
struct Impacto {
    std::optional<IdBloque> bloque;
    std::optional<Ubicacion> insercion;
};
Impacto impacto_en(const DiagramaFuncion& d, Punto p, const IndiceDiagrama* indice = nullptr);

// Whether `id` is one of the terminals of the function the canvas shows.
bool es_terminal_mostrado(const Aplicacion& app, std::string_view id);

// A primary click: the insert menu at a «+», else select the block (and
// close the menu), else clear both.
void clic_primario(Aplicacion& app, const Impacto& i, Punto2 ancla);
// The second or third click of a series: the function editor on a terminal,
// the block editor on a block; both on copies, not new.
void clic_doble(Aplicacion& app, const Impacto& i);
// A secondary click on a block or terminal: select it and open its menu.
void clic_secundario(Aplicacion& app, const Impacto& i, Punto2 ancla);
// A middle click on a block that is not a terminal flips its breakpoint:
// `revision` + 1 and unsaved, with no undo step and the run left alone.
void clic_medio(Aplicacion& app, const Impacto& i);

// A primary drag of the canvas began with the press on `caja`: a block that
// is not a terminal is selected and dragged. False when the drag pans.
bool empezar_arrastre_bloque(Aplicacion& app, const Caja* caja);

// The canvas's wish for the pointer's shape, or none to leave it alone.
std::optional<FormaPuntero> forma_lienzo(bool paneando, bool sobre, bool algo_bajo_puntero, bool arrastrando);

// The end of a drag: `arrastre` is taken; over a «+» a palette kind is
// inserted, a block moved, or copied with `alt`.
void soltar_arrastre(Aplicacion& app, const std::optional<Ubicacion>& destino, bool alt);

}  // namespace tolvani
