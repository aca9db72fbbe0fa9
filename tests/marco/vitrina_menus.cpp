// Opens the editor's real window with one popup menu open, so that
// scripts/captura_menus.sh can take screenshots of it under Xvfb.
// Usage: vitrina_menus insertar|bloque|archivo|ejemplos [--oscuro]
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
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
#include "marco/ventana_marco.hpp"
#include "modelo/arbol.hpp"
#include "modelo/ejemplos.hpp"

using namespace tolvani;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("uso: vitrina_menus insertar|bloque|archivo|ejemplos [--oscuro]\n", stderr);
        return 2;
    }
    const std::string cual = argv[1];
    const bool oscuro = argc > 2 && std::string(argv[2]) == "--oscuro";

    if (glfwInit() != GLFW_TRUE) return 1;
    GLFWwindow* ventana = glfwCreateWindow(1440, 900, "Tolvani", nullptr, nullptr);
    if (ventana == nullptr) return 1;
    glfwMakeContextCurrent(ventana);
    glfwSwapInterval(1);
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui_ImplGlfw_InitForOpenGL(ventana, true);
    ImGui_ImplOpenGL3_Init("#version 130");
    instalar_fuentes(io);

    PuertosFalsos falsos;
    Puertos puertos = falsos.puertos();
    puertos.reloj = std::make_shared<RelojSistema>();
    auto app = Aplicacion::crear(puertos);
    app->ajustes.oscuro = oscuro;
    aplicar_tema(ctx, oscuro);
    app->programa_actual = ejemplo_mayor();
    const Funcion& main = app->programa_actual.functions[0];
    app->funcion_visible = main.id;
    // A clipboard block for "Pegar", a breakpoint on the block of the block
    // menu, and recent files, one of them too long for a row.
    app->portapapeles = clonar_bloque(main.body.back());
    const IdBloque bloque = main.body[1].id;
    app->programa_actual.functions[0].body[1].breakpoint = true;
    app->ajustes.recientes = {
        "/home/ana/programas/Promedio de calificaciones.tolvani",
        "/home/ana/programas/Práctica número tres: cálculo del máximo común divisor y del mínimo común múltiplo "
        "con ciclos anidados.tolvani",
        "/home/ana/Mayor de tres.tolvani"};

    MenuAbierto menu = menu::Archivo{{16, 54}};
    if (cual == "insertar") {
        menu = menu::InsertarBloque{{main.id, std::nullopt, 1, Rama::Cuerpo}, {720, 300}};
    } else if (cual == "bloque") {
        menu = menu::Bloque{bloque, {640, 260}};
    } else if (cual == "ejemplos") {
        menu = menu::Ejemplos{{120, 54}};
    }

    int marcos = 0;
    while (glfwWindowShouldClose(ventana) == GLFW_FALSE) {
        glfwPollEvents();
        // The pointer moving in from the script never presses, so the
        // menu stays; it is opened again only if something closed it.
        if (!app->menu_abierto) app->menu_abierto = menu;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        actualizar(*app, {});
        ImGui::Render();
        int ancho = 0, alto = 0;
        glfwGetFramebufferSize(ventana, &ancho, &alto);
        glViewport(0, 0, ancho, alto);
        const ImVec4 fondo = a_vec4(color_fondo());
        glClearColor(fondo.x, fondo.y, fondo.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glfwSwapBuffers(ventana);
        if (++marcos == 5) {
            std::puts("listo");
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    app.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(ctx);
    glfwDestroyWindow(ventana);
    glfwTerminate();
    return 0;
}
