// The toolbar across the top and the status bar across the bottom.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/aplicacion.hpp"
#include "estilo/widgets.hpp"
#include "marco/estado_barras.hpp"

namespace tolvani {

// The toolbar, in the top bar's content area; clicks act at once.
void barra_superior(Aplicacion& app);
// The same with the run operations given (tests stand in for them).
void barra_superior(Aplicacion& app, const OperacionesEjecucion& op);

// The status bar, in the bottom bar's content area.
void barra_estado(Aplicacion& app);

// ---- What the bars drew ----

// One control drawn by the bars or the rails in the current frame: its
// name, the text it showed, its screen rectangle and whether it was enabled.
// Tests and probes read them instead of guessing positions.
struct ControlDibujado {
    std::string nombre;
    std::string texto;
    ImVec2 min, max;
    bool habilitado = true;
    ImU32 color = 0;  // for labels with a colour of their own
    float ancho() const { return max.x - min.x; }
};
// Kept in the state's RegistroMarco and emptied when the toolbar starts
// drawing, so it holds one frame.
const std::vector<ControlDibujado>& controles_dibujados(Aplicacion& app);
const ControlDibujado* control_dibujado(Aplicacion& app, std::string_view nombre);
// Records the last item drawn under `nombre`.
void anotar_control(Aplicacion& app, std::string_view nombre, std::string_view texto, bool habilitado = true,
                    ImU32 color = 0);

// ---- Widgets of the toolbar ----

inline constexpr float LADO_BOTON_BARRA = 34.0f;
inline constexpr float TAM_ICONO_BARRA = 17.0f;

// A square icon button at least 34 × 34 with the glyph at 17 points, outline
// or filled; `activo` inverts its colours. The hover text goes through
// texto_atajo.
Interaccion boton_icono_relleno(const char* icono, std::string_view ayuda, bool activo, bool relleno);
// The wide run button: exactly `ancho` × 34, the text on the left and the
// icon in a green square at the right end.
Interaccion boton_icono_texto(std::string_view texto, const char* icono, float ancho, bool habilitado);
// 4 points, a 1 × 22 line, 4 points.
void separador();
inline constexpr float ANCHO_SEPARADOR = 9.0f;
inline constexpr float ALTO_SEPARADOR = 22.0f;

}  // namespace tolvani
