// Fonts of the interface. ImGui has no font families, so each family is a
// set of fonts baked at the sizes the interface uses, every one a chain:
// text font, then a symbol font for what the text font lacks (⇒ ↵ ⚙ ⌘ …),
// then the outline icons. The first font of a chain that has a glyph wins.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include <imgui.h>

namespace tolvani {

enum class Familia : std::uint8_t {
    Proporcional,   // Liberation Sans (monospaced text uses it too)
    Negrita,        // Liberation Sans Bold: headings, bold captions
    Iconos,         // Phosphor, outline
    IconosRelleno,  // Phosphor, filled
    Cursiva,        // Liberation Sans Italic, at TAMANOS_CURSIVA
    Mono,           // Liberation Mono, at TAMANOS_MONO (the code view)
};

// Text styles of the interface, in points.
inline constexpr float TAM_PEQUENO = 11.5f;
inline constexpr float TAM_CUERPO = 13.5f;
inline constexpr float TAM_BOTON = 13.5f;
inline constexpr float TAM_MONO = 13.5f;
inline constexpr float TAM_TITULO = 15.0f;

// Sizes baked for the text families and for the icon families. A size the
// interface starts to use is added here; asking for one that is missing
// asserts in debug builds and gives the nearest one otherwise.
inline constexpr std::array<float, 18> TAMANOS_TEXTO = {
    11.0f, 11.5f, 12.0f, 12.5f, 13.0f, 13.5f, 14.0f, 14.5f, 15.0f,
    16.0f, 17.0f, 18.0f, 19.0f, 20.0f, 24.0f, 29.0f, 30.0f, 36.0f};
// The italic and monospaced faces are baked only where the panels use them.
inline constexpr std::array<float, 3> TAMANOS_CURSIVA = {12.5f, 13.5f, 15.0f};
inline constexpr std::array<float, 1> TAMANOS_MONO = {13.0f};
inline constexpr std::array<float, 12> TAMANOS_ICONOS = {
    12.0f, 12.5f, 13.0f, 13.5f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f, 19.0f, 20.0f, 24.0f};

// Letter-spaced instances (ImGui has no letter spacing of its own): the
// dialog headings, bold 24 with −0.6 between letters; the input box's
// prompt, bold 19 with −0.4.
struct FuenteEspaciada {
    Familia familia;
    float tamano;
    float espaciado;
};
inline constexpr float ESPACIADO_ENCABEZADO = -0.6f;
inline constexpr float ESPACIADO_PREGUNTA = -0.4f;
inline constexpr std::array<FuenteEspaciada, 2> FUENTES_ESPACIADAS = {{
    {Familia::Negrita, 24.0f, ESPACIADO_ENCABEZADO},
    {Familia::Negrita, 19.0f, ESPACIADO_PREGUNTA},
}};

// The font files found on this system; absent members were not found.
struct ArchivosFuentes {
    std::optional<std::filesystem::path> regular;
    std::optional<std::filesystem::path> negrita;
    std::optional<std::filesystem::path> simbolos;
    std::optional<std::filesystem::path> simbolos_negrita;
    // Without these two the family uses the regular face's chain.
    std::optional<std::filesystem::path> cursiva;
    std::optional<std::filesystem::path> mono;
};

// Liberation Sans (and its italic), Liberation Mono and DejaVu Sans at
// their Debian places.
ArchivosFuentes buscar_fuentes_sistema();

// What instalar_fuentes could use.
struct InformeFuentes {
    bool texto_liberation = false;  // false: ImGui's built-in font
    bool simbolos = false;          // DejaVu Sans merged
};

// Replaces the fonts of `io.Fonts` by the interface's families and builds
// the atlas; the default font becomes the body text. Never fails: without
// both text files it uses ImGui's built-in font, without the symbol font it
// leaves the symbols out. Call between frames (before the renderer makes
// its font texture).
InformeFuentes instalar_fuentes(ImGuiIO& io);
InformeFuentes instalar_fuentes(ImGuiIO& io, const ArchivosFuentes& archivos);

// The baked font of `familia` at `tamano` points (null before
// instalar_fuentes).
ImFont* fuente(Familia familia, float tamano);

// The baked letter-spaced instance (the plain font when it is not baked).
ImFont* fuente_espaciada(Familia familia, float tamano, float espaciado);

// PushFont for one scope.
class ConFuente {
public:
    ConFuente(Familia familia, float tamano) { ImGui::PushFont(fuente(familia, tamano)); }
    ~ConFuente() { ImGui::PopFont(); }
    ConFuente(const ConFuente&) = delete;
    ConFuente& operator=(const ConFuente&) = delete;
};

}  // namespace tolvani
