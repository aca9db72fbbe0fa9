// The modal layer every dialog is drawn in: a dimmed backdrop over the whole
// window and the centred dialog window above it, with its title row, heading
// and scrolling body.
#pragma once

#include <functional>
#include <string_view>

#include "dialogos/memoria.hpp"
#include "dialogos/reglas.hpp"

namespace tolvani {

struct ModalDialogo {
    const char* id;          // names the window; its records in the per-id memory
    GeometriaDialogo geometria;
    std::string_view titulo;
    std::string_view encabezado;
    bool enfocar = false;    // first frame: the dialog window takes the focus
};

struct RespuestaModal {
    bool cerrar = false;         // the title row's close button
    bool fondo_pulsado = false;  // a press on the backdrop
};

// Backdrop, window, title row, heading, the body in its scroller and the
// footer below it. The whole window stays inside the main window.
RespuestaModal ventana_modal(const ModalDialogo& m, MemoriaDialogos& memoria, const std::function<void()>& cuerpo,
                             const std::function<void()>& pie);

// The title row: the title (14 pt, accent) and the close button at the right.
void titulo_dialogo(std::string_view titulo, float ancho, bool& cerrar);
// The borderless close glyph (outline icons, 18 pt, secondary), hover text "Cerrar".
bool boton_cerrar_dialogo(float lado);

// The most rows a heading takes; a longer one ends its last row with "…".
inline constexpr int FILAS_ENCABEZADO = 3;

// Backdrop colour: black at alpha 120.
inline constexpr ImU32 COLOR_FONDO_MODAL = IM_COL32(0, 0, 0, 120);

}  // namespace tolvani
