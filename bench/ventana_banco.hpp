// What the window benches share: a configuration folder of their own and the
// real window they draw in (run them under Xvfb with LIBGL_ALWAYS_SOFTWARE=1).
// Both are undone when they go, the window before the folder when declared
// in that order.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#define GL_SILENCE_DEPRECATION
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <unistd.h>

#include "app/aplicacion.hpp"
#include "estilo/tema.hpp"
#include "marco/presentar.hpp"
#include "marco/ventana_marco.hpp"

namespace tolvani::banco {

// A fresh folder for ajustes.json and the backups, named in XDG_CONFIG_HOME;
// with `solo_si_falta`, a folder the environment already names is kept
// (a script that looks at the settings afterwards gives its own).
class ConfigBanco {
public:
    explicit ConfigBanco(bool solo_si_falta = false)
        : raiz_(std::filesystem::temp_directory_path() / ("tolvani-bench-" + std::to_string(::getpid()))) {
        const char* dada = std::getenv("XDG_CONFIG_HOME");
        if (solo_si_falta && dada != nullptr && *dada != '\0') return;
        std::filesystem::create_directories(raiz_);
        ::setenv("XDG_CONFIG_HOME", raiz_.c_str(), 1);
    }
    ~ConfigBanco() {
        std::error_code ec;
        std::filesystem::remove_all(raiz_, ec);
    }
    ConfigBanco(const ConfigBanco&) = delete;
    ConfigBanco& operator=(const ConfigBanco&) = delete;
    const std::filesystem::path& raiz() const { return raiz_; }

private:
    std::filesystem::path raiz_;
};

// A 1440 × 900 window with its GL context current and no vertical sync, and
// ImGui on it with its GLFW and OpenGL3 backends, writing no ini or log
// file. Look at lista() before drawing.
class VentanaImGuiBanco {
public:
    explicit VentanaImGuiBanco(const char* titulo) {
        if (glfwInit() != GLFW_TRUE) {
            std::fprintf(stderr, "Error: no se pudo iniciar GLFW (¿DISPLAY?)\n");
            return;
        }
        glfw_ = true;
        ventana_ = glfwCreateWindow(1440, 900, titulo, nullptr, nullptr);
        if (ventana_ == nullptr) {
            std::fprintf(stderr, "Error: no se pudo crear la ventana\n");
            return;
        }
        glfwMakeContextCurrent(ventana_);
        glfwSwapInterval(0);
        ctx_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        ImGui_ImplGlfw_InitForOpenGL(ventana_, false);
        ImGui_ImplOpenGL3_Init("#version 130");
    }
    ~VentanaImGuiBanco() {
        if (ctx_ != nullptr) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplGlfw_Shutdown();
            ImGui::DestroyContext(ctx_);
        }
        if (ventana_ != nullptr) glfwDestroyWindow(ventana_);
        if (glfw_) glfwTerminate();
    }
    VentanaImGuiBanco(const VentanaImGuiBanco&) = delete;
    VentanaImGuiBanco& operator=(const VentanaImGuiBanco&) = delete;

    bool lista() const { return ctx_ != nullptr; }
    GLFWwindow* ventana() const { return ventana_; }
    ImGuiContext* contexto() const { return ctx_; }

private:
    bool glfw_ = false;
    GLFWwindow* ventana_ = nullptr;
    ImGuiContext* ctx_ = nullptr;
};

// One frame of the editor as the window draws it, the pointer at `puntero`
// and no keys: only what changed is filled and shown. Returns the
// milliseconds up to glFinish; the swap, which waits on the display, is left
// out.
inline double marco_editor(GLFWwindow* v, Aplicacion& app, Presentador& presentador, ImVec2 puntero) {
    const auto a = std::chrono::steady_clock::now();
    glfwPollEvents();
    ImGui_ImplOpenGL3_NewFrame();
    asentar_atlas(*ImGui::GetIO().Fonts);  // as the window does
    ImGui_ImplGlfw_NewFrame();
    ImGui::GetIO().MousePos = puntero;
    ImGui::NewFrame();
    actualizar(app, EntradaMarco{});
    ImGui::Render();
    int w = 0, h = 0;
    glfwGetFramebufferSize(v, &w, &h);
    const bool cambio = presentador.dibujar(ImGui::GetDrawData(), w, h, a_vec4(color_fondo()));
    glFinish();
    const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
    if (cambio) glfwSwapBuffers(v);
    return t;
}

}  // namespace tolvani::banco
