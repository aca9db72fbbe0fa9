// Putting ImGui's draw data on screen. The picture is kept in an off-screen
// buffer, so a frame that changes one zone only (the console's glow) redraws
// that zone and copies the rest as it was: on the software renderer the
// cost of a frame follows the pixels it fills.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <imgui.h>

#include "app/plataforma.hpp"

namespace tolvani {

// Uploads RGBA pixels (rows top to bottom, straight alpha) as a texture with
// linear filtering and no mipmaps; `repetida` repeats it past its edges, else
// its edges are clamped. Returns the texture's id.
unsigned int subir_textura(int ancho, int alto, const unsigned char* rgba, bool repetida);
// Uploads a square RGBA tile that repeats (the canvas's dot grid) and frees
// `anterior`; returns the texture's id, or null for an empty tile.
void* subir_tile_repetido(int lado, const std::vector<std::uint8_t>& rgba, void* anterior);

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
    // cleared to `fondo`; only `zona` when given and the kept picture is of
    // the same size. The caller swaps buffers.
    void dibujar(ImDrawData* datos, int ancho, int alto, ImVec4 fondo, std::optional<PlanRepintado::Zona> zona);
    // Frees the GL objects; call before the context goes.
    void liberar();

private:
    bool preparar(int ancho, int alto);
    unsigned int fbo_ = 0, color_ = 0;
    int ancho_ = 0, alto_ = 0;
    bool sin_buffer_ = false;  // the driver refused one: draw straight to the window
};

}  // namespace tolvani
