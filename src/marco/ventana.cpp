#include "marco/ventana.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#define GL_SILENCE_DEPRECATION
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_image.h>

#include "agente/llave.hpp"
#include "agente/llavero.hpp"
#include "agente/modelos.hpp"
#include "app/aplicacion.hpp"
#include "app/plataforma.hpp"
#include "marco/plataforma_glfw.hpp"
#include "marco/presentar.hpp"
#include "marco/ventana_marco.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/recursos.hpp"
#include "estilo/tema.hpp"

namespace tolvani {

namespace {

// GLFW's last error, for the "Error: …" line.
std::string g_error_glfw;

void al_error_glfw(int, const char* descripcion) { g_error_glfw = descripcion != nullptr ? descripcion : ""; }

int error_de_ventana(const char* respaldo) {
    const std::string& t = g_error_glfw.empty() ? std::string(respaldo) : g_error_glfw;
    std::fprintf(stderr, "Error: %s\n", t.c_str());
    return 1;
}

// A decoded RGBA picture (8 bits per channel, rows top to bottom).
struct Imagen {
    int ancho = 0;
    int alto = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixeles{nullptr, stbi_image_free};
};

Imagen decodificar(std::span<const unsigned char> datos) {
    Imagen im;
    int canales = 0;
    im.pixeles.reset(stbi_load_from_memory(datos.data(), static_cast<int>(datos.size()), &im.ancho, &im.alto,
                                           &canales, 4));
    return im;
}

// Registers a picture as a texture with clamped edges.
GLuint cargar_imagen(const Imagen& im) {
    if (!im.pixeles) return 0;
    return subir_textura(im.ancho, im.alto, im.pixeles.get(), false);
}

// Waits for events as the repaint plan says: not at all when a frame is
// due, up to the next deadline, or until input arrives.
void esperar(const PlanRepintado& plan, Instante ahora) {
    const PlanRepintado::Espera e = plan.espera(ahora);
    switch (e.modo) {
        case PlanRepintado::Modo::Ahora:
            glfwPollEvents();
            break;
        case PlanRepintado::Modo::Hasta: {
            const double s = std::chrono::duration<double>(e.tiempo).count();
            if (s > 0.0) {
                glfwWaitEventsTimeout(s);
            } else {
                glfwPollEvents();
            }
            break;
        }
        case PlanRepintado::Modo::Dormir:
            glfwWaitEvents();
            break;
    }
}

}  // namespace

int ejecutar_ventana(std::optional<std::filesystem::path> archivo_inicial) {
    glfwSetErrorCallback(al_error_glfw);
    if (glfwInit() != GLFW_TRUE) return error_de_ventana("no se pudo iniciar el sistema de ventanas");

    glfwWindowHintString(GLFW_X11_CLASS_NAME, "tolvani");
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "tolvani");
    GLFWwindow* ventana = glfwCreateWindow(ANCHO_INICIAL, ALTO_INICIAL, TITULO_INICIAL, nullptr, nullptr);
    if (ventana == nullptr) {
        const int rc = error_de_ventana("no se pudo crear la ventana");
        glfwTerminate();
        return rc;
    }
    glfwSetWindowSizeLimits(ventana, ANCHO_MINIMO, ALTO_MINIMO, GLFW_DONT_CARE, GLFW_DONT_CARE);

    // The window icon and the logo texture are the same embedded picture.
    const Imagen logo = decodificar(recursos::logo_png());
    if (logo.pixeles) {
        GLFWimage icono{logo.ancho, logo.alto, logo.pixeles.get()};
        glfwSetWindowIcon(ventana, 1, &icono);
    }
    glfwMakeContextCurrent(ventana);
    glfwSwapInterval(1);

    // Our callbacks go in before ImGui's backend, which chains them (the
    // keyboard's and the mouse's are taken back once it is in).
    auto captura = std::make_unique<CapturaGlfw>(ventana);

    IMGUI_CHECKVERSION();
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (!ImGui_ImplGlfw_InitForOpenGL(ventana, true) || !ImGui_ImplOpenGL3_Init("#version 130")) {
        ImGui::DestroyContext(ctx);
        glfwDestroyWindow(ventana);
        const int rc = error_de_ventana("no se pudo iniciar OpenGL");
        glfwTerminate();
        return rc;
    }

    captura->entrada_propia();

    // The pointer's shape goes through the window port (VentanaGlfw), not the backend.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;

    PlanRepintado plan;
    fijar_despertador([] { glfwPostEmptyEvent(); });
    auto reloj = std::make_shared<RelojSistema>();
    Puertos puertos{reloj, std::make_shared<DialogosSistema>(), std::make_shared<PortapapelesGlfw>(ventana),
                    std::make_shared<VentanaGlfw>(ventana, plan, reloj), std::make_shared<RelojParedSistema>(),
                    std::make_shared<EnlacesSistema>(), std::make_shared<ProtectorLlavero>()};

    {
        std::unique_ptr<Aplicacion> app = Aplicacion::crear(std::move(puertos), std::move(archivo_inicial));
        // The stored key, and with one the first model-list fetch, before the first frame.
        cargar_llave_al_iniciar(*app);
        if (app->estado_agente.llave) pedir_modelos(*app, *app->estado_agente.llave);
        instalar_fuentes(io);
        aplicar_tema(ctx, app->ajustes.oscuro);
        const GLuint textura_logo = cargar_imagen(logo);
        app->textura_logo = reinterpret_cast<void*>(static_cast<std::uintptr_t>(textura_logo));

        app->textura_reticula.subir = subir_tile_repetido;
        Presentador presentador;
        presentador.copiar_por_zonas(ventana);

        while (glfwWindowShouldClose(ventana) == GLFW_FALSE) {
            // Out of the user's sight, animations wait for the next event.
            plan.fijar_al_frente(glfwGetWindowAttrib(ventana, GLFW_FOCUSED) == GLFW_TRUE &&
                                 glfwGetWindowAttrib(ventana, GLFW_ICONIFIED) == GLFW_FALSE);
            errores_x_no_fatales();
            esperar(plan, reloj->ahora());
            if (captura->tomar_actividad() || tomar_despertar()) plan.hubo_entrada();
            const Instante ahora = reloj->ahora();
            if (!plan.toca_marco(ahora)) continue;
            plan.empieza_marco(ahora);

            ImGui_ImplOpenGL3_NewFrame();
            // The first NewFrame uploads the font atlas; its pixels then live
            // on the GPU only.
            asentar_atlas(*io.Fonts);
            ImGui_ImplGlfw_NewFrame();
            // After the backend, which writes the pointer, its buttons and
            // the clock as they are now: the queue's place and time win.
            const EntradaMarco entrada = captura->tomar(io, plan, ahora);
            ImGui::NewFrame();
            actualizar(*app, entrada);
            ImGui::Render();

            int ancho = 0, alto = 0;
            glfwGetFramebufferSize(ventana, &ancho, &alto);
            if (captura->tomar_perdida()) presentador.olvidar();
            // A frame that changes nothing on screen is not shown.
            if (presentador.dibujar(ImGui::GetDrawData(), ancho, alto, a_vec4(color_fondo())))
                glfwSwapBuffers(ventana);
        }
        // Closing asks nothing, so the backup still waiting on its delay
        // goes out now.
        respaldo_al_cerrar(*app);

        // Textures go before the GL context.
        if (textura_logo != 0) glDeleteTextures(1, &textura_logo);
        subir_tile_repetido(0, {}, app->textura_reticula.id);
        presentador.liberar();
    }

    fijar_despertador(nullptr);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(ctx);
    captura.reset();
    glfwDestroyWindow(ventana);
    glfwTerminate();
    return 0;
}

}  // namespace tolvani
