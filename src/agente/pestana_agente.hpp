// The assistant's tab of the right panel.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/aplicacion.hpp"

namespace tolvani {

// The tab's memory between frames, held by the assistant's state
// (EstadoAgente::vista); a new conversation drops it.
struct VistaAgente {
    // What one transcript entry takes at the column width it was measured at.
    struct Medida {
        std::size_t tipo = 0;
        std::size_t bytes = 0;  // with the kind, tells a replaced entry from the measured one
        float ancho = 0.0f, alto = 0.0f;  // the drawn frame (bubble, line, box)
        float x = 0.0f;                   // the frame's left edge from the column's
    };
    // Entry sizes, valid for `ancho` and `fuente` (the font they were measured with).
    float ancho = -1.0f;
    const void* fuente = nullptr;
    std::vector<Medida> medidas;
    // The transcript follows new entries.
    std::size_t entradas = 0;
    // The message box's text as the tab left it, to notice a change made
    // elsewhere (sent, or the stop's text put back) while the field is
    // active; the caret then goes to the end of the text read again.
    std::string caja;
    bool caja_al_final = false;
    // Enter (without Shift) was pressed this frame, from the window's own
    // key events: a quick tap whose release comes in the same batch never
    // reaches ImGui's key state. Set by the frame before the panels.
    bool enter = false;
};

VistaAgente& vista_agente(Aplicacion& app);

// The body of the Agente tab: header, key form, transcript, message box.
// Drawn in the area the right panel gives it, top to bottom.
void pestana_agente(Aplicacion& app);

// What the tab drew while a register is set on the state
// (EstadoAgente::registro): its named controls (by their accessible names)
// and the texts it drew itself. For tests and the screenshot script; nothing
// is noted while none is set. The caller owns it and empties it between frames.
struct RegistroPestanaAgente {
    struct Control {
        std::string nombre;
        ImVec2 min, max;
        bool habilitado = true;
        ImVec2 centro() const { return ImVec2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f); }
    };
    struct Texto {
        std::string texto;
        ImU32 color = 0;
        const ImFont* fuente = nullptr;
        float tamano = 0.0f;
        ImVec2 min, max;
    };
    std::vector<Control> controles;
    std::vector<Texto> textos;

    void limpiar() {
        controles.clear();
        textos.clear();
    }
    // The last control or text of that name drawn; null when none.
    const Control* control(std::string_view nombre) const;
    const Texto* texto(std::string_view t) const;
};

// Sets (or, with null, clears) the register the tab notes into; it outlives
// a new conversation, which drops only the tab's memory.
void registrar_pestana_agente(Aplicacion& app, RegistroPestanaAgente* registro);

}  // namespace tolvani
