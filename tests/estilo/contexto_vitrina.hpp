// One scene of a showcase program in its real window: a fresh ImGui context
// on the font atlas the program built once, with the window's GLFW and
// OpenGL backends, and an editor on fake ports with the system clock.
#pragma once

#include <memory>

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/tema.hpp"

namespace tolvani::prueba {

// The new context is left current.
inline ImGuiContext* abrir_contexto_vitrina(GLFWwindow* ventana, ImFontAtlas& atlas) {
    ImGuiContext* ctx = ImGui::CreateContext(&atlas);
    ImGui::SetCurrentContext(ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.FontDefault = fuente(Familia::Proporcional, TAM_CUERPO);
    ImGui_ImplGlfw_InitForOpenGL(ventana, true);
    ImGui_ImplOpenGL3_Init("#version 130");
    return ctx;
}

inline std::unique_ptr<Aplicacion> editor_de_vitrina(PuertosFalsos& falsos, ImGuiContext* ctx, bool oscuro) {
    Puertos puertos = falsos.puertos();
    puertos.reloj = std::make_shared<RelojSistema>();
    auto app = Aplicacion::crear(puertos);
    app->ajustes.oscuro = oscuro;
    aplicar_tema(ctx, oscuro);
    return app;
}

// Drop the scene's editor first: it may hold textures of the context.
inline void cerrar_contexto_vitrina(ImGuiContext* ctx) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(ctx);
}

}  // namespace tolvani::prueba
