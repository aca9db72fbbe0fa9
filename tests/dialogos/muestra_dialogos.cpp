// Opens the editor's frame in a real window with one dialog open, for the
// screenshots of scripts/capturas_dialogos.sh. Usage:
//   muestra_dialogos <ninguno|bloque|funcion|funcion-crece|declarar-arreglo|confirmar|punto|ayuda|ayuda-final>
//                    <claro|oscuro>
// Once the dialog has settled it prints "ventana x y ancho alto" (the dialog
// window's rectangle) and keeps drawing until it is closed or killed. Each
// line read on its input names another dialog, shown the same way on a new
// editor and a new ImGui context in the same window: the script photographs
// every dialog of a theme with one start (the font atlas, built once).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#define GL_SILENCE_DEPRECATION
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_image.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "dialogos/reglas.hpp"
#include "estilo/contexto_vitrina.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/pedidos.hpp"
#include "estilo/recursos.hpp"
#include "estilo/tema.hpp"
#include "marco/ventana_marco.hpp"
#include "modelo/arbol.hpp"
#include "modelo/ejemplos.hpp"

using namespace tolvani;

namespace {

// The first block of the program whose kind is `T`.
template <class T>
const Bloque* primero_de(const Programa& p) {
    const Bloque* r = nullptr;
    for (const Funcion& f : p.functions)
        recorrer_bloques(f.body, [&](const Bloque& b) {
            if (r == nullptr && b.como<T>() != nullptr) r = &b;
        });
    return r;
}

// Opens `cual` on the example "Factorial (función recursiva)".
const char* abrir(Aplicacion& app, const std::string& cual) {
    app.programa_actual = EJEMPLOS[2].construir();
    app.funcion_visible = app.programa_actual.functions.front().id;
    const Programa& p = app.programa_actual;
    if (cual == "bloque") {
        app.edicion_bloque = DialogoBloque{clonar_bloque(*primero_de<bloque::Asignar>(p)), false};
        return "dialogo-bloque";
    }
    // Grown as a student grows them: a new function with six parameters and
    // a return value, a declaration of an array.
    if (cual == "funcion-crece") {
        Funcion f = clonar_funcion(p.functions.back());
        f.id = "f-nueva";
        f.name = "promedio";
        f.params.clear();
        for (int i = 1; i <= 6; ++i) f.params.push_back(Param{"p" + std::to_string(i)});
        f.returnType = TipoRetorno::Integer;
        f.returnVar = "r";
        app.edicion_funcion = DialogoFuncion{std::move(f), true};
        return "dialogo-funcion";
    }
    if (cual == "declarar-arreglo") {
        Bloque b = clonar_bloque(*primero_de<bloque::Declarar>(p));
        b.como<bloque::Declarar>()->isArray = true;
        b.como<bloque::Declarar>()->size = "10";
        app.edicion_bloque = DialogoBloque{std::move(b), false};
        return "dialogo-bloque";
    }
    if (cual == "funcion") {
        app.edicion_funcion = DialogoFuncion{clonar_funcion(p.functions.back()), false};
        return "dialogo-funcion";
    }
    if (cual == "confirmar") {
        app.confirmacion = Confirmacion{"Cambios sin guardar", "¿Descartar los cambios?",
                                        "El programa actual tiene cambios que no se han guardado.", "Descartar",
                                        accion::Nuevo{}, true};
        return "dialogo-confirmar";
    }
    if (cual == "punto") {
        app.edicion_punto = DialogoPunto{primero_de<bloque::Asignar>(p)->id, true, "n = 5"};
        return "dialogo-punto";
    }
    if (cual == "ayuda" || cual == "ayuda-final") {
        app.ayuda_abierta = true;
        return "ayuda";
    }
    return nullptr;
}

// One dialog on a fresh editor and a fresh ImGui context that shares the
// font atlas; the context's backends live as long as it does.
class Escena {
public:
    Escena(GLFWwindow* ventana, ImFontAtlas& atlas, bool oscuro, void* textura_logo, const std::string& cual)
        : cual_(cual) {
        ctx_ = prueba::abrir_contexto_vitrina(ventana, atlas);
        app_ = prueba::editor_de_vitrina(falsos_, ctx_, oscuro);
        app_->textura_logo = textura_logo;
        id_ = abrir(*app_, cual_);
        app_->sucio = false;
    }
    ~Escena() {
        app_.reset();
        prueba::cerrar_contexto_vitrina(ctx_);
    }
    Escena(const Escena&) = delete;
    Escena& operator=(const Escena&) = delete;

    // One frame's content, between NewFrame and Render.
    void dibujar() {
        actualizar(*app_, EntradaMarco{});
        // "ayuda-final": the help scrolled to its about block.
        if (cual_ == "ayuda-final") {
            for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
                if (w->ParentWindow != nullptr && std::strcmp(w->ParentWindow->Name, "ayuda") == 0)
                    ImGui::SetScrollY(w, w->ScrollMax.y);
        }
    }
    // "ventana x y ancho alto", or "ventana ninguna".
    void informar() const {
        if (ImGuiWindow* d = id_ != nullptr ? ImGui::FindWindowByName(id_) : nullptr) {
            std::printf("ventana %d %d %d %d\n", static_cast<int>(d->Pos.x), static_cast<int>(d->Pos.y),
                        static_cast<int>(d->Size.x), static_cast<int>(d->Size.y));
        } else {
            std::printf("ventana ninguna\n");
        }
        std::fflush(stdout);
    }

private:
    std::string cual_;
    ImGuiContext* ctx_ = nullptr;
    PuertosFalsos falsos_;
    std::unique_ptr<Aplicacion> app_;
    const char* id_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: muestra_dialogos <ninguno|bloque|funcion|confirmar|punto|ayuda> <claro|oscuro>\n");
        return 2;
    }
    const bool oscuro = std::strcmp(argv[2], "oscuro") == 0;
    if (glfwInit() != GLFW_TRUE) {
        std::fprintf(stderr, "Error: sin pantalla\n");
        return 1;
    }
    GLFWwindow* ventana = glfwCreateWindow(1100, 700, "Tolvani dialogos", nullptr, nullptr);
    if (ventana == nullptr) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(ventana);
    glfwSwapInterval(0);
    {
        // The atlas outlives every scene's context.
        ImFontAtlas atlas;
        ImGuiContext* ctx = ImGui::CreateContext(&atlas);
        instalar_fuentes(ImGui::GetIO());
        ImGui::DestroyContext(ctx);

        int w = 0, h = 0, canales = 0;
        const auto png = recursos::logo_png();
        unsigned char* pix = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &canales, 4);
        GLuint textura = 0;
        if (pix != nullptr) {
            glGenTextures(1, &textura);
            glBindTexture(GL_TEXTURE_2D, textura);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pix);
            stbi_image_free(pix);
        }
        void* logo = textura != 0 ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(textura)) : nullptr;

        Pedidos pedidos;
        pedidos.empezar();
        auto escena = std::make_unique<Escena>(ventana, atlas, oscuro, logo, argv[1]);
        bool informado = false;
        for (int marco = 0; glfwWindowShouldClose(ventana) == GLFW_FALSE; ++marco) {
            // Once reported, a frame a second or when a line comes: drawing
            // flat out would only take the processor from the tests running
            // beside it.
            if (informado) {
                glfwWaitEventsTimeout(1.0);
            } else {
                glfwPollEvents();
            }
            if (auto otro = pedidos.siguiente()) {
                escena.reset();
                escena = std::make_unique<Escena>(ventana, atlas, oscuro, logo, *otro);
                informado = false;
                marco = 0;
            }
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplGlfw_NewFrame();
            ImGui::NewFrame();
            escena->dibujar();
            ImGui::Render();
            int fw = 0, fh = 0;
            glfwGetFramebufferSize(ventana, &fw, &fh);
            glViewport(0, 0, fw, fh);
            const ImVec4 fondo = a_vec4(color_fondo());
            glClearColor(fondo.x, fondo.y, fondo.z, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            glfwSwapBuffers(ventana);
            if (!informado && marco == 8) {
                informado = true;
                escena->informar();
            }
            if (!informado) std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        pedidos.cerrar();
        escena.reset();
        if (textura != 0) glDeleteTextures(1, &textura);
    }
    glfwDestroyWindow(ventana);
    glfwTerminate();
    return 0;
}
