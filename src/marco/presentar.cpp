/*
 * Draws ImGui's frames so that only what changed since the last frame is painted again, and
 * uploads the textures behind them. `Presentador::dibujar` asks `danos_` which zones differ, clips
 * every draw command to each zone in turn and paints it, and the result reaches the window in one
 * of two ways. With GLX's sub-buffer copy, the back buffer keeps the picture and the zones are
 * copied out. Otherwise an off-screen buffer keeps it and is blitted whole. `g_subidas` counts
 * texture uploads so that a frame after one is drawn whole.
 */
#include "marco/presentar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>  // malloc_trim
#endif

#define GL_GLEXT_PROTOTYPES
#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#if defined(__linux__) || defined(__FreeBSD__)
#define TOLVANI_GLX
#include <GL/glx.h>
#include <cstring>
#endif

namespace tolvani {

namespace {
// Every texture upload: a texture made again may get the id of the one it
// replaces, so the kept picture cannot be trusted across one.
unsigned long g_subidas = 0;
}  // namespace

// The counter rises before the upload, so `dibujar` sees it change and draws its next frame whole.
// An unpack alignment of 1 lets rows of any width be read tightly packed.
unsigned int subir_textura(int ancho, int alto, const unsigned char* rgba, bool repetida) {
    ++g_subidas;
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

// The texture id travels in the pointer itself. The previous tile is deleted even when the new one
// is refused, and then null comes back.
void* subir_tile_repetido(int lado, const std::vector<std::uint8_t>& rgba, void* anterior) {
    if (anterior != nullptr) {
        const auto id = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(anterior));
        glDeleteTextures(1, &id);
    }
    // A side of 16 needs at least 16*16*4 = 1024 bytes. A non-positive side, or a shorter buffer,
    // uploads nothing.
    if (lado <= 0 || rgba.size() < static_cast<std::size_t>(lado) * static_cast<std::size_t>(lado) * 4) return nullptr;
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(subir_textura(lado, lado, rgba.data(), true)));
}

namespace {
// Channel swizzling is core from GL 3.3 on, and otherwise needs the extension. A version string
// that does not start with two numbers answers false without asking for the extension.
bool con_mezcla_de_canales() {
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int mayor = 0, menor = 0;
    if (v == nullptr || std::sscanf(v, "%d.%d", &mayor, &menor) != 2) return false;
    return mayor > 3 || (mayor == 3 && menor >= 3) || glfwExtensionSupported("GL_ARB_texture_swizzle") == GLFW_TRUE;
}
}  // namespace

void asentar_atlas(ImFontAtlas& atlas) {
    // With no pixels left on the CPU side there is nothing to upload or free.
    if (atlas.TexPixelsAlpha8 == nullptr && atlas.TexPixelsRGBA32 == nullptr) return;
    // This only applies when ImGui's backend has already made the texture, so its id must be kept.
    // The one-channel copy takes a quarter of the four-channel storage.
    if (atlas.TexPixelsAlpha8 != nullptr && atlas.TexID != nullptr && con_mezcla_de_canales()) {
        // The same texture id, new storage: white with the coverage as alpha,
        // as the four-channel copy was, read from one channel.
        ++g_subidas;
        const auto id = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(atlas.TexID));
        GLint antes = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &antes);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.TexWidth, atlas.TexHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.TexPixelsAlpha8);
        const GLint canales[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, canales);
        // The binding found before is restored, so the backend's state is left as it was.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(antes));
    }
    atlas.ClearTexData();
    // What the atlas was built from: the settings of every font added.
    atlas.ClearInputData();
#ifdef __GLIBC__
    // Returns the pages freed by the atlas's copies to the system.
    malloc_trim(0);
#endif
}

// Intersects every command's clip rectangle, in display coordinates, with the zone. This changes
// the commands in place. It returns how many commands still have area. For example, a clip of
// (0,0,100,100) against the zone (50,20,200,60) becomes (50,20,100,60) and is counted.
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
    // `sin_buffer_` sticks: after one incomplete framebuffer, no off-screen buffer is tried again.
    if (sin_buffer_) return false;
    if (fbo_ != 0 && ancho == ancho_ && alto == alto_) return true;
    liberar();
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    // The texture is only ever blitted one to one, so nearest filtering suffices.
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

// Zeroing the size as well makes `dibujar` see no kept picture.
void Presentador::liberar() {
    if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
    if (color_ != 0) glDeleteTextures(1, &color_);
    fbo_ = color_ = 0;
    ancho_ = alto_ = 0;
}

std::vector<Presentador::Rect> Presentador::pintar(ImDrawData* datos, int ancho, int alto,
                                                   const std::optional<std::vector<Danos::Zona>>& zonas) {
    // With no zones, the whole frame is cleared and drawn, and the whole window is reported
    // painted.
    if (!zonas) {
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(datos);
        return {{0, 0, ancho, alto}};
    }
    std::vector<Rect> hechos;
    recortes_.clear();
    for (int n = 0; n < datos->CmdListsCount; ++n)
        for (const ImDrawCmd& c : datos->CmdLists[n]->CmdBuffer) recortes_.push_back(c.ClipRect);
    // Clipping is destructive. Each zone must start from the original rectangles, or the second
    // zone would be clipped to the first as well.
    const auto reponer = [&] {
        std::size_t k = 0;
        for (int n = 0; n < datos->CmdListsCount; ++n)
            for (ImDrawCmd& c : datos->CmdLists[n]->CmdBuffer) c.ClipRect = recortes_[k++];
    };
    const ImVec2 e = datos->FramebufferScale;
    const ImVec2 o = datos->DisplayPos;
    for (const Danos::Zona& zona : *zonas) {
        reponer();
        recortar_a_zona(*datos, zona);
        // Framebuffer pixels, rows counted from the bottom.
        const int x0 = std::clamp(static_cast<int>(std::floor((zona.x0 - o.x) * e.x)), 0, ancho);
        const int x1 = std::clamp(static_cast<int>(std::ceil((zona.x1 - o.x) * e.x)), 0, ancho);
        const int y0 = std::clamp(static_cast<int>(std::floor((zona.y0 - o.y) * e.y)), 0, alto);
        const int y1 = std::clamp(static_cast<int>(std::ceil((zona.y1 - o.y) * e.y)), 0, alto);
        if (x1 <= x0 || y1 <= y0) continue;
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, alto - y1, x1 - x0, y1 - y0);
        // Only the zone is cleared to the background. The full render that follows draws only
        // inside the zone, because of the clipped commands.
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        ImGui_ImplOpenGL3_RenderDrawData(datos);
        hechos.push_back({x0, alto - y1, x1 - x0, y1 - y0});
    }
    // The caller's draw data leaves with its own clip rectangles.
    reponer();
    return hechos;
}

// Leaves `copiar_` empty unless the display offers `glXCopySubBufferMESA`. An empty `copiar_`
// makes `dibujar` fall back to the off-screen buffer.
bool Presentador::copiar_por_zonas(GLFWwindow* ventana) {
    copiar_ = nullptr;
#if defined(TOLVANI_GLX)
    // The window's context is the current one: GLX names its display and drawable.
    glfwMakeContextCurrent(ventana);
    Display* x = glXGetCurrentDisplay();
    const GLXDrawable w = glXGetCurrentDrawable();
    if (x == nullptr || w == 0) return false;
    const char* ext = glXQueryExtensionsString(x, DefaultScreen(x));
    if (ext == nullptr || std::strstr(ext, "GLX_MESA_copy_sub_buffer") == nullptr) return false;
    using Copiar = void (*)(Display*, GLXDrawable, int, int, int, int);
    const auto f = reinterpret_cast<Copiar>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    if (f == nullptr) return false;
    copiar_ = [f, x, w](int x0, int y0, int an, int al) { f(x, w, x0, y0, an, al); };
    // The back buffer keeps the picture now, so the off-screen buffer goes. The previous frame's
    // record is dropped, so the next frame is drawn whole.
    liberar();
    danos_.olvidar();
    return true;
#else
    (void)ventana;
    return false;
#endif
}

// Returns true when the back buffer holds a new frame that a swap must show. It returns false when
// nothing was drawn, or when the zones were copied straight to the window.
bool Presentador::dibujar(ImDrawData* datos, int ancho, int alto, ImVec4 fondo) {
    if (ancho <= 0 || alto <= 0) return false;
    const bool directo = static_cast<bool>(copiar_);
    // The kept picture (back buffer or off-screen buffer) holds the last
    // frame as long as its size stays.
    const bool habia = ancho == ancho_ && alto == alto_ && (directo || fbo_ != 0);
    const bool con_buffer = !directo && preparar(ancho, alto);
    if (directo) {
        ancho_ = ancho;
        alto_ = alto;
    }
    // Font uploads happen inside ImGui's backend, during the first frame,
    // which is drawn whole anyway.
    if (!habia || (!directo && !con_buffer) || g_subidas != subidas_ || fondo.x != fondo_.x ||
        fondo.y != fondo_.y || fondo.z != fondo_.z)
        danos_.olvidar();
    subidas_ = g_subidas;
    fondo_ = fondo;
    const std::optional<std::vector<Danos::Zona>> zonas = danos_.comparar(*datos);
    // Nothing differs, so nothing is drawn.
    if (zonas && zonas->empty()) return false;

    glBindFramebuffer(GL_FRAMEBUFFER, con_buffer ? fbo_ : 0);
    glViewport(0, 0, ancho, alto);
    glClearColor(fondo.x, fondo.y, fondo.z, 1.0f);
    const std::vector<Rect> hechos = pintar(datos, ancho, alto, zonas);
    if (directo) {
        // A new size reaches the back buffer only through a swap, so the whole frame is shown that
        // way.
        if (!habia) {
            // A new size reaches the back buffer only through a swap; the
            // frame after it is drawn whole again.
            danos_.olvidar();
            return true;
        }
        // The painted rectangles are copied from the back to the front buffer, with no swap.
        for (const Rect& r : hechos) copiar_(r.x, r.y, r.ancho, r.alto);
        return false;
    }
    if (con_buffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The whole kept picture is copied, since a swap leaves the back buffer undefined.
        glBlitFramebuffer(0, 0, ancho, alto, 0, 0, ancho, alto, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return true;
}

}  // namespace tolvani
