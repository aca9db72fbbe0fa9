// A windowless editor for the bar and rail tests: fake ports, a fresh
// configuration folder, and a way to click the controls the bars drew.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "estilo/entorno_imgui.hpp"
#include "estilo/tema.hpp"
#include "lienzo/pintor.hpp"
#include "marco/barras.hpp"
#include "marco/ventana_marco.hpp"

namespace tolvani::prueba {

class BancoBarras : public EntornoImGui {
protected:
    void SetUp() override {
        EntornoImGui::SetUp();
        dibujo_ = [this] { actualizar(*app_, {}); };
    }

    // The whole editor frame, `dt` seconds after the previous one.
    void marco(float dt = 1.0f / 60.0f) { imgui_.marco(dibujo_, dt); }

    // From now on frames draw only the toolbar, in a top bar whose row is
    // `ancho` wide, with the run operations `op`.
    void solo_barra(float ancho, OperacionesEjecucion op) {
        op_ = std::move(op);
        ImGui::GetIO().DisplaySize = ImVec2(ancho + 32.0f, 900.0f);
        dibujo_ = [this, ancho] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(ancho + 32.0f, ALTO_BARRA_SUPERIOR));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("##barra_prueba", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::PopStyleVar();
            ImGui::SetCursorPos(ImVec2(16.0f, 12.0f));
            ImGui::BeginChild("##contenido", ImVec2(ancho, 40.0f), false, ImGuiWindowFlags_NoBackground);
            barra_superior(*app_, op_);
            ImGui::EndChild();
            ImGui::End();
        };
    }

    const ControlDibujado& control(const std::string& nombre) {
        const ControlDibujado* c = control_dibujado(*app_, nombre);
        if (c == nullptr) {
            ADD_FAILURE() << "no se dibujó " << nombre;
            static const ControlDibujado nada;
            return nada;
        }
        return *c;
    }

    // Rests the pointer on the point, then presses and releases there.
    void clic_en(ImVec2 p) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = p;
        marco();
        io.MouseDown[0] = true;
        marco();
        io.MouseDown[0] = false;
        marco();
        marco();  // the faces after the click
    }
    // Clicks the centre of the control drawn in the last frame.
    void clic(const std::string& nombre) {
        const ControlDibujado c = control(nombre);
        clic_en(ImVec2((c.min.x + c.max.x) / 2.0f, (c.min.y + c.max.y) / 2.0f));
    }

    static RectP rect_de(const ImGuiWindow* w) {
        return {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
    }
    // The canvas drawn in the last frame.
    static RectP lienzo() { return rect_de(buscar_ventana_activa("##lienzo_")); }
    // Where the box of block `id` lies on screen.
    RectP caja_en_pantalla(std::string_view id) const {
        const RectP a = lienzo();
        for (const Caja& k : app_->cache_diagrama.diagrama.cajas) {
            if (k.id != id) continue;
            const float ox = a.x0 + app_->desplazamiento.x, oy = a.y0 + app_->desplazamiento.y, z = app_->zoom;
            return {ox + k.x0 * z, oy + k.y0 * z, ox + k.x1 * z, oy + k.y1 * z};
        }
        ADD_FAILURE() << "no box for " << id;
        return {};
    }

    std::string ajustes_guardados() const { return leer_archivo(ajustes_json()); }
    bool hay_ajustes() const { return std::filesystem::exists(ajustes_json()); }

    static bool ventana_activa(const char* nombre) {
        ImGuiWindow* w = ImGui::FindWindowByName(nombre);
        return w != nullptr && w->Active;
    }

    std::function<void()> dibujo_;
    OperacionesEjecucion op_;
};

}  // namespace tolvani::prueba
