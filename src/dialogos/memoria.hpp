// Short-lived records of the dialogs in the toolkit's per-id memory (one
// ImGui state storage that lives as long as the context): the frames a
// dialog was shown, the first-frame markers of fields and the block
// editor's cancel request. Nothing here is saved or part of the editor state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "dialogos/reglas.hpp"

namespace tolvani {

class MemoriaDialogos {
public:
    // The storage of the window current at the call: the host takes it
    // outside any window, where ImGui's own fallback window is current.
    static MemoriaDialogos actual();

    std::optional<MarcaVisto> marca_visto(std::string_view dialogo) const;
    void poner_marca_visto(std::string_view dialogo, const MarcaVisto& m);

    // The first-frame marker under (prefijo, block id): absent means the
    // dialog is in its first frame for that block.
    bool hay_marca_foco(std::string_view prefijo, std::string_view bloque) const;
    void poner_marca_foco(std::string_view prefijo, std::string_view bloque, bool presente);

    // A flag under one fixed name (the block editor's cancel request).
    void levantar(std::string_view nombre);
    bool tomar(std::string_view nombre);  // read and removed

    // What the body scroller measured of its content last frame. The body
    // is laid out by both next frame: storing a new value asks for it at once.
    float alto_contenido(std::string_view dialogo) const;
    void poner_alto_contenido(std::string_view dialogo, float alto);
    // The footer's height last frame, room the scroller leaves it.
    float alto_pie(std::string_view dialogo) const;
    void poner_alto_pie(std::string_view dialogo, float alto);

private:
    explicit MemoriaDialogos(ImGuiStorage* s) : s_(s) {}
    ImGuiStorage* s_;
};

// Ids of the per-id memory: the pair (fixed text, text).
ImGuiID clave_memoria(std::string_view a, std::string_view b);

// Rectangles of the dialogs' labelled widgets in the last frame, under
// "{dialog id}/{accessible label}", so tests find a widget by its label.
// Collected only while `activo`. Kept by the current ImGui context (the
// dialogs' per-id memory lives there too), so a test's context starts empty.
// Texts drawn by hand (title, heading, footer) are noted with their colour.
struct ItemAnotado {
    ImVec2 min, max;
    ImGuiID id = 0;
};
struct TextoAnotado {
    std::string texto;
    ImU32 color = 0;
};
struct ItemsAnotados {
    bool activo = false;
    std::string prefijo;
    std::map<std::string, ItemAnotado, std::less<>> items;
    std::map<std::string, TextoAnotado, std::less<>> textos;
};
ItemsAnotados& items_anotados();  // the current context's; there must be one
// Notes the last item under `etiqueta` (no-op unless collecting).
void anotar_item(std::string_view etiqueta);
void anotar_rectangulo(std::string_view etiqueta, ImVec2 min, ImVec2 max);
void anotar_texto(std::string_view etiqueta, std::string_view texto, ImU32 color);

}  // namespace tolvani
