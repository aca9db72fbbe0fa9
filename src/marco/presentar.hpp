// Putting ImGui's draw data on screen. The picture is kept in an off-screen
// buffer, so a frame redraws only the rectangles where its triangles differ
// from the last frame's (a hovered button, the console's glow, the canvas
// while it scrolls) and copies the rest as it was: on the software renderer
// the cost of a frame follows the pixels it fills.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <imgui.h>

#include "app/plataforma.hpp"
#include "marco/danos.hpp"

struct GLFWwindow;

namespace tolvani {

// Uploads RGBA pixels (rows top to bottom, straight alpha) as a texture with
// linear filtering and no mipmaps; `repetida` repeats it past its edges, else
// its edges are clamped. Returns the texture's id.
unsigned int subir_textura(int ancho, int alto, const unsigned char* rgba, bool repetida);
// Uploads a square RGBA tile that repeats (the canvas's dot grid) and frees
// `anterior`; returns the texture's id, or null for an empty tile.
void* subir_tile_repetido(int lado, const std::vector<std::uint8_t>& rgba, void* anterior);

// Once the renderer has made the font texture from a newly built atlas:
// where the driver can swizzle a texture's channels (GL 3.3), keeps the atlas
// on the GPU as its coverage alone, one byte a texel instead of four; then
// frees the atlas's pixels and its build input in this process (nothing
// reads them again until the atlas is built anew). Does nothing while the
// atlas has no pixels, so it can be called every frame after NewFrame.
void asentar_atlas(ImFontAtlas& atlas);

// Narrows every command's clip rectangle to `zona`; commands left with no
// area draw nothing. Returns how many commands still draw.
int recortar_a_zona(ImDrawData& datos, const PlanRepintado::Zona& zona);

class Presentador {
public:
    Presentador() = default;
    ~Presentador();
    Presentador(const Presentador&) = delete;
    Presentador& operator=(const Presentador&) = delete;

    // Draws `datos` into the default framebuffer of `ancho` × `alto` pixels
    // cleared to `fondo`, filling again only what changed since the last
    // call. Returns false when nothing on screen changed and nothing was
    // drawn: the caller then need not swap buffers.
    bool dibujar(ImDrawData* datos, int ancho, int alto, ImVec4 fondo);
    // Where the window system can copy part of the window's back buffer to
    // the screen (GLX_MESA_copy_sub_buffer, which Mesa's drivers have), the
    // picture is kept in that back buffer instead, never swapped: a frame
    // then fills and sends to the screen only what changed, and `dibujar`
    // returns false (nothing to swap). Returns whether that is in use.
    bool copiar_por_zonas(GLFWwindow* ventana);
    // The next frame is drawn whole (the window system lost the picture).
    void olvidar() { danos_.olvidar(); }
    // Frees the GL objects; call before the context goes.
    void liberar();

private:
    struct Rect {
        int x, y, ancho, alto;  // framebuffer pixels, rows from the bottom
    };
    bool preparar(int ancho, int alto);
    // Fills the zones (or all) of the bound framebuffer; returns the
    // rectangles filled.
    std::vector<Rect> pintar(ImDrawData* datos, int ancho, int alto,
                             const std::optional<std::vector<Danos::Zona>>& zonas);
    unsigned int fbo_ = 0, color_ = 0;
    int ancho_ = 0, alto_ = 0;
    bool sin_buffer_ = false;  // the driver refused one: draw straight to the window
    Danos danos_;
    // Sends framebuffer pixels (x, y from the bottom, width, height) of the
    // back buffer to the screen; empty when the window cannot.
    std::function<void(int, int, int, int)> copiar_;
    unsigned long subidas_ = 0;  // texture uploads seen: new pixels may sit under an old id
    ImVec4 fondo_{};
    std::vector<ImVec4> recortes_;  // the commands' own clip rectangles while zones narrow them
};

}  // namespace tolvani
