#include "marco/presentar.hpp"

#include <algorithm>
#include <cmath>

#define GL_GLEXT_PROTOTYPES
#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>

namespace tolvani {

unsigned int subir_textura(int ancho, int alto, const unsigned char* rgba, bool repetida) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint borde = repetida ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, borde);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, borde);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ancho, alto, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
}

void* subir_tile_repetido(int lado, const std::vector<std::uint8_t>& rgba, void* anterior) {
    if (anterior != nullptr) {
        const auto id = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(anterior));
        glDeleteTextures(1, &id);
    }
    if (lado <= 0 || rgba.size() < static_cast<std::size_t>(lado) * static_cast<std::size_t>(lado) * 4) return nullptr;
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(subir_textura(lado, lado, rgba.data(), true)));
}

int recortar_a_zona(ImDrawData& datos, const PlanRepintado::Zona& z) {
    int quedan = 0;
    for (int n = 0; n < datos.CmdListsCount; ++n) {
        for (ImDrawCmd& c : datos.CmdLists[n]->CmdBuffer) {
            ImVec4& r = c.ClipRect;
            r.x = std::max(r.x, z.x0);
            r.y = std::max(r.y, z.y0);
            r.z = std::min(r.z, z.x1);
            r.w = std::min(r.w, z.y1);
            if (r.z > r.x && r.w > r.y) ++quedan;
        }
    }
    return quedan;
}

Presentador::~Presentador() = default;

bool Presentador::preparar(int ancho, int alto) {
    if (sin_buffer_) return false;
    if (fbo_ != 0 && ancho == ancho_ && alto == alto_) return true;
    liberar();
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ancho, alto, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    const bool bien = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!bien) {
        liberar();
        sin_buffer_ = true;
        return false;
    }
    ancho_ = ancho;
    alto_ = alto;
    return true;
}

void Presentador::liberar() {
    if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
    if (color_ != 0) glDeleteTextures(1, &color_);
    fbo_ = color_ = 0;
    ancho_ = alto_ = 0;
}

void Presentador::dibujar(ImDrawData* datos, int ancho, int alto, ImVec4 fondo,
                          std::optional<PlanRepintado::Zona> zona) {
    if (ancho <= 0 || alto <= 0) return;
    const bool habia = fbo_ != 0 && ancho == ancho_ && alto == alto_;
    const bool con_buffer = preparar(ancho, alto);
    if (!con_buffer || !habia) zona.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, con_buffer ? fbo_ : 0);
    glViewport(0, 0, ancho, alto);
    glClearColor(fondo.x, fondo.y, fondo.z, 1.0f);
    if (zona) {
        recortar_a_zona(*datos, *zona);
        // Framebuffer pixels, rows counted from the bottom.
        const ImVec2 e = datos->FramebufferScale;
        const ImVec2 o = datos->DisplayPos;
        const int x0 = std::clamp(static_cast<int>(std::floor((zona->x0 - o.x) * e.x)), 0, ancho);
        const int x1 = std::clamp(static_cast<int>(std::ceil((zona->x1 - o.x) * e.x)), 0, ancho);
        const int y0 = std::clamp(static_cast<int>(std::floor((zona->y0 - o.y) * e.y)), 0, alto);
        const int y1 = std::clamp(static_cast<int>(std::ceil((zona->y1 - o.y) * e.y)), 0, alto);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, alto - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ImGui_ImplOpenGL3_RenderDrawData(datos);
    if (con_buffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, ancho, alto, 0, 0, ancho, alto, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

}  // namespace tolvani
