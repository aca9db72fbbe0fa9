// The assistant's tab of the right panel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/aplicacion.hpp"

namespace tolvani {

// The body of the Agente tab: header, key form, transcript, message box.
// Drawn in the area the right panel gives it, top to bottom.
void pestana_agente(Aplicacion& app);

// What the tab drew while a register is set: its named controls (by their
// accessible names) and the texts it drew itself. For tests and the
// screenshot script; nothing is noted while none is set.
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

void registrar_pestana_agente(RegistroPestanaAgente* registro);

}  // namespace tolvani
