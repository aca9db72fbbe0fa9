// An ImGui context with no window and no renderer, for driving the
// interface in tests: the frame logic runs as in the window.
#pragma once

#include <functional>
#include <string_view>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "estilo/fuentes.hpp"

namespace tolvani::prueba {

// The interface's fonts baked once per test process: building the atlas
// costs more than most tests that draw. Every context made with it shares
// it; it is rebuilt only when a test installed fonts into an atlas of its
// own since (the font lookup then points into that one).
inline ImFontAtlas* atlas_compartido() {
    static ImFontAtlas atlas;
    static ImFont* cuerpo = nullptr;  // the body font as baked into `atlas`
    if (cuerpo == nullptr || fuente(Familia::Proporcional, TAM_CUERPO) != cuerpo) {
        ImGuiContext* previo = ImGui::GetCurrentContext();
        atlas.Locked = false;  // a test may have ended inside a frame
        ImGuiContext* ctx = ImGui::CreateContext(&atlas);
        instalar_fuentes(ImGui::GetIO());
        unsigned char* pixeles = nullptr;
        int w = 0, h = 0;
        atlas.GetTexDataAsRGBA32(&pixeles, &w, &h);
        atlas.SetTexID(reinterpret_cast<ImTextureID>(1));
        cuerpo = fuente(Familia::Proporcional, TAM_CUERPO);
        ImGui::DestroyContext(ctx);
        ImGui::SetCurrentContext(previo);
    }
    return &atlas;
}

class ImGuiSinVentana {
public:
    enum class Atlas {
        Compartido,        // the interface's fonts, baked once per process
        Propio,            // the interface's fonts in an atlas of its own, for tests that rebuild it
        PropioSinFuentes,  // ImGui's built-in font only
    };

    explicit ImGuiSinVentana(Atlas atlas = Atlas::Compartido) {
        ctx_ = ImGui::CreateContext(atlas == Atlas::Compartido ? atlas_compartido() : nullptr);
        ImGui::SetCurrentContext(ctx_);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = ImVec2(1440.0f, 900.0f);
        io.DeltaTime = 1.0f / 60.0f;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        // Key codes as the GLFW backend maps them.
        io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
        io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
        io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
        io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
        io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
        io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
        io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
        io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
        io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
        io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
        io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
        io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
        io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
        io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
        io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
        io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
        io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
        io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
        io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
        io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
        io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
        io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
        if (atlas == Atlas::Compartido) {
            io.FontDefault = fuente(Familia::Proporcional, TAM_CUERPO);
            return;
        }
        if (atlas == Atlas::Propio) instalar_fuentes(io);
        unsigned char* pixeles = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixeles, &w, &h);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    }
    ~ImGuiSinVentana() { ImGui::DestroyContext(ctx_); }
    ImGuiSinVentana(const ImGuiSinVentana&) = delete;
    ImGuiSinVentana& operator=(const ImGuiSinVentana&) = delete;

    ImGuiContext* ctx() const { return ctx_; }

    // One frame `dt` seconds after the previous one.
    void marco(const std::function<void()>& cuerpo, float dt = 1.0f / 60.0f) {
        ImGui::GetIO().DeltaTime = dt;
        ImGui::NewFrame();
        cuerpo();
        ImGui::Render();
    }

private:
    ImGuiContext* ctx_ = nullptr;
};

// The first window whose name contains `parte` (ids after "##" included);
// the second looks only among the windows drawn in the last frame.
inline ImGuiWindow* buscar_ventana(std::string_view parte) {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(w->Name).find(parte) != std::string_view::npos) return w;
    return nullptr;
}
inline ImGuiWindow* buscar_ventana_activa(std::string_view parte) {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->Active && std::string_view(w->Name).find(parte) != std::string_view::npos) return w;
    return nullptr;
}

}  // namespace tolvani::prueba
