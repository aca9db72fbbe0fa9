// Text fields for text with characters above U+FFFF. The toolkit's build
// keeps 16-bit characters, so such a character would be lost (or the text
// corrupted) by the first keystroke in its field. For the time of the edit
// each one stands in as a private-use character of the basic plane, and is
// put back when the field hands its text over, when it is copied, and the
// same way in: pasted and typed characters take stand-ins too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <imgui.h>

namespace tolvani {

// The private-use block of the basic plane, where the stand-ins come from.
inline constexpr char32_t PRIMER_PRIVADO = 0xE000;
inline constexpr char32_t ULTIMO_PRIVADO = 0xF8FF;
inline constexpr std::size_t CUANTOS_PRIVADOS = ULTIMO_PRIVADO - PRIMER_PRIVADO + 1;

// The stand-ins of one field: each maps to the character it replaces. Every
// lookup is direct, so mapping a text costs in proportion to its length.
class SustitutosCampo {
public:
    // `texto` with every character above U+FFFF replaced by its stand-in; a
    // character met for the first time takes the highest private-use code
    // point that is neither taken nor in `texto` (so the same text always
    // gets the same stand-ins, and a real private-use character is kept).
    // When none is left, `agotado()` turns true and the character shows as
    // U+FFFD: the caller must then not take the field's text back.
    std::string al_campo(std::string_view texto);
    // The field's text with the stand-ins put back.
    std::string del_campo(std::string_view texto) const;
    // A character coming into the field (typed or pasted): itself, or its
    // stand-in; 0 when it needs one and none is left.
    char32_t entrante(char32_t c);
    // A pasted text as the field takes it; false (and `destino` unchanged)
    // when some character finds no stand-in.
    bool entrantes(std::string_view texto, std::string& destino);

    bool vacio() const { return a_campo_.empty(); }
    bool agotado() const { return agotado_; }
    // Private-use code points examined while looking for free ones, over the
    // table's life: at most one look at each.
    std::size_t examinados() const { return examinados_; }

private:
    char32_t sustituto(char32_t original);  // 0: none left
    static std::size_t indice(char32_t c) { return static_cast<std::size_t>(c - PRIMER_PRIVADO); }
    // The stand-in of `c`, 0 when it is none.
    char32_t original_de(char32_t c) const;
    void preparar();  // the per-code-point tables, made on first need

    std::unordered_map<char32_t, char32_t> a_campo_;  // original → stand-in
    std::vector<char32_t> originales_;                // stand-in → original (0: not one)
    std::vector<bool> reales_;                        // real private-use characters met
    char32_t siguiente_ = ULTIMO_PRIVADO;                   // no free stand-in above it
    std::size_t examinados_ = 0;
    bool agotado_ = false;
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
// stand-ins of the field being edited live with the ImGui context; copying
// from the field puts the real characters on the clipboard, pasting brings
// them in as stand-ins. A text with more different such characters than
// there are stand-ins is shown read-only, with a note saying why.
bool entrada_texto(const char* id, std::string& texto, const OpcionesCampo& opciones = {});

// A character from the window system (GLFW gives 32-bit ones) for the field
// being edited: through its stand-ins, so one above U+FFFF arrives whole.
// One that finds no stand-in is refused, with the field's note.
void agregar_caracter(ImGuiIO& io, unsigned int c);

// The note a field shows when it cannot take or edit a character.
inline constexpr std::string_view NOTA_SIN_SUSTITUTOS =
    "Este texto tiene demasiados caracteres especiales distintos para editarlo aquí; se conserva sin cambios.";

}  // namespace tolvani
