// The window of the showcase programs that the screenshot scripts drive: the
// editor's whole frame in a real 1440 × 900 GLFW window, on fake ports with
// the system clock, in the chosen theme. A showcase may start over on the
// same window (de_nuevo): a new editor and a new ImGui context that shares
// the font atlas, built once, so that a script photographs several scenes
// with one start.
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
#include "estilo/contexto_vitrina.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/pedidos.hpp"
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
        std::unique_ptr<Vitrina> v(new Vitrina(ventana, oscuro));
        v->empezar();
        return v;
    }

    ~Vitrina() {
        pedidos.cerrar();
        terminar();
        glfwDestroyWindow(ventana_);
        glfwTerminate();
    }

    // A new editor on new fake ports and a new ImGui context, as if the
    // program had started again (but for the fonts).
    void de_nuevo() {
        terminar();
        falsos = PuertosFalsos{};
        empezar();
        quieta_ = false;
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
    // Lines read on the input, once pedidos.empezar() is called.
    Pedidos pedidos;

private:
    Vitrina(GLFWwindow* ventana, bool oscuro) : ventana_(ventana), oscuro_(oscuro) {
        glfwMakeContextCurrent(ventana_);
        glfwSwapInterval(1);
        ImGuiContext* ctx = ImGui::CreateContext(&atlas_);
        instalar_fuentes(ImGui::GetIO());
        ImGui::DestroyContext(ctx);
    }

    void empezar() {
        ctx_ = prueba::abrir_contexto_vitrina(ventana_, atlas_);
        app = prueba::editor_de_vitrina(falsos, ctx_, oscuro_);
    }

    void terminar() {
        app.reset();
        prueba::cerrar_contexto_vitrina(ctx_);
        ctx_ = nullptr;
    }

    GLFWwindow* ventana_;
    bool oscuro_;
    // Every context's fonts; it outlives them.
    ImFontAtlas atlas_;
    ImGuiContext* ctx_ = nullptr;
    bool quieta_ = false;
};

}  // namespace tolvani
