// The window of the showcase programs that the screenshot scripts drive: the
// editor's whole frame in a real 1440 × 900 GLFW window, on fake ports with
// the system clock, in the chosen theme.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#define GL_SILENCE_DEPRECATION
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/tema.hpp"

namespace tolvani {

class Vitrina {
public:
    // Nothing when no window can be opened.
    static std::unique_ptr<Vitrina> abrir(bool oscuro) {
        if (glfwInit() != GLFW_TRUE) return nullptr;
        GLFWwindow* ventana = glfwCreateWindow(1440, 900, "Tolvani", nullptr, nullptr);
        if (ventana == nullptr) {
            glfwTerminate();
            return nullptr;
        }
        std::unique_ptr<Vitrina> v(new Vitrina(ventana));
        Puertos puertos = v->falsos.puertos();
        puertos.reloj = std::make_shared<RelojSistema>();
        v->app = Aplicacion::crear(puertos);
        v->app->ajustes.oscuro = oscuro;
        aplicar_tema(v->ctx_, oscuro);
        return v;
    }

    ~Vitrina() {
        app.reset();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext(ctx_);
        glfwDestroyWindow(ventana_);
        glfwTerminate();
    }

    bool abierta() const { return glfwWindowShouldClose(ventana_) == GLFW_FALSE; }

    // One frame: events, `dibujar` between NewFrame and Render, the picture
    // shown on the theme's background, then a short rest. Once settled, a
    // frame when input comes or every quarter second: drawing flat out would
    // only take the processor from the tests running beside it.
    void marco(const std::function<void()>& dibujar) {
        if (quieta_) {
            glfwWaitEventsTimeout(0.25);
        } else {
            glfwPollEvents();
        }
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        dibujar();
        ImGui::Render();
        int ancho = 0, alto = 0;
        glfwGetFramebufferSize(ventana_, &ancho, &alto);
        glViewport(0, 0, ancho, alto);
        const ImVec4 fondo = a_vec4(color_fondo());
        glClearColor(fondo.x, fondo.y, fondo.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glfwSwapBuffers(ventana_);
        if (!quieta_) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    // Tells the script the window has settled and may be photographed.
    void avisar_listo() {
        std::puts("listo");
        std::fflush(stdout);
        quieta_ = true;
    }

    PuertosFalsos falsos;
    std::unique_ptr<Aplicacion> app;

private:
    explicit Vitrina(GLFWwindow* ventana) : ventana_(ventana) {
        glfwMakeContextCurrent(ventana_);
        glfwSwapInterval(1);
        ctx_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        ImGui_ImplGlfw_InitForOpenGL(ventana_, true);
        ImGui_ImplOpenGL3_Init("#version 130");
        instalar_fuentes(io);
    }

    GLFWwindow* ventana_;
    ImGuiContext* ctx_ = nullptr;
    bool quieta_ = false;
};

}  // namespace tolvani
