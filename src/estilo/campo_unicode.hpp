// Text fields for text with characters above U+FFFF. The toolkit's build
// keeps 16-bit characters, so such a character would be lost (or the text
// corrupted) by the first keystroke in its field. For the time of the edit
// each one stands in as a private-use character of the basic plane, and is
// put back when the field hands its text over.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

namespace tolvani {

// The stand-ins of one field: each maps to the character it replaces.
class SustitutosCampo {
public:
    // `texto` with every character above U+FFFF replaced by its stand-in; a
    // character met for the first time takes the highest private-use code
    // point that is neither taken nor in `texto` (so the same text always
    // gets the same stand-ins, and a real private-use character is kept).
    std::string al_campo(std::string_view texto);
    // The field's text with the stand-ins put back.
    std::string del_campo(std::string_view texto) const;
    bool vacio() const { return tabla_.empty(); }

private:
    std::vector<std::pair<char32_t, char32_t>> tabla_;  // stand-in, original
};

// Whether the text holds a character above U+FFFF.
bool tiene_suplementarios(std::string_view texto);

// How a field is drawn: the one-line field (with a hint when `pista` is set)
// or the multi-line one of `tamano`, with ImGui's flags and callback.
struct OpcionesCampo {
    const char* pista = nullptr;
    bool multilinea = false;
    ImVec2 tamano{0.0f, 0.0f};
    ImGuiInputTextFlags banderas = 0;
    ImGuiInputTextCallback llamada = nullptr;
    void* datos = nullptr;
};

// The toolkit's text field over `texto`, keeping every character of it. The
// stand-ins of the field being edited live with the ImGui context.
bool entrada_texto(const char* id, std::string& texto, const OpcionesCampo& opciones = {});

}  // namespace tolvani
