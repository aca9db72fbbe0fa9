// The editor's state on fake ports and a configuration folder of its own
// (EntornoApp), with a windowless ImGui context in the theme its settings
// ask for: where every test that draws a part of the editor starts.
#pragma once

#include "app/entorno.hpp"
#include "diagrama/tema.hpp"
#include "estilo/imgui_sin_ventana.hpp"
#include "estilo/tema.hpp"

namespace tolvani::prueba {

class EntornoImGui : public EntornoApp {
protected:
    void SetUp() override {
        EntornoApp::SetUp();
        fijar_tema_interfaz(Tema::Claro);
        crear_app();
    }
    void TearDown() override {
        EntornoApp::TearDown();
        fijar_tema_interfaz(Tema::Claro);
    }

    // A fresh editor state, and ImGui in its theme.
    Aplicacion& crear_app() {
        crear();
        aplicar_tema(imgui_.ctx(), app_->ajustes.oscuro);
        return *app_;
    }

    ImGuiSinVentana imgui_;
};

}  // namespace tolvani::prueba
