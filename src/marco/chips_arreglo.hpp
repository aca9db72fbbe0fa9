// The rows of an array's chips in the Variables tab, without a window: where
// each chip goes, which chips a scrolled band shows, and their texts, built
// only for the chips shown and kept until the element changes. Arrays of any
// size: up to LIMITE_FLUIDO elements the chips flow by their own widths;
// beyond, they sit in cells of one width, so the rows follow from the count
// alone and nothing grows with the array but the texts on screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "interprete/estado.hpp"

namespace tolvani {

// The one place that reads an array's element texts out of a run's
// snapshot; the tab sees elements only through it.
class ElementosArreglo {
public:
    using Texto = std::optional<std::string>;
    explicit ElementosArreglo(const VariableVista& v) : v_(&v) {}
    std::size_t size() const { return v_->elementos.size(); }
    const Texto& operator[](std::size_t i) const { return v_->elementos[i]; }

private:
    const VariableVista* v_;
};

// Any element source: a count and the text of element i.
struct FuenteChips {
    std::size_t n = 0;
    std::function<const std::optional<std::string>&(std::size_t)> elemento;
};
inline FuenteChips fuente_de(const ElementosArreglo& e) {
    return {e.size(), [e](std::size_t i) -> const std::optional<std::string>& { return e[i]; }};
}

inline constexpr std::size_t LIMITE_FLUIDO = 512;   // chips that flow by their own widths
inline constexpr std::size_t LIMITE_PLEGADO = 512;  // larger arrays start folded
inline constexpr float SEPARACION_CHIPS = 4.0f;
inline constexpr float RELLENO_CHIP_X = 7.0f;
inline constexpr float RELLENO_CHIP_Y = 3.0f;
// The element part of a cell in the one-width layout: seven digits (longer
// texts are cut with "…" and shown whole on hover).
inline constexpr std::string_view MUESTRA_CELDA = "0000000";

// The width of a chip's text (the drawing side measures with its font).
using MedidorChips = std::function<float(std::string_view)>;

struct ChipVisible {
    std::size_t indice = 0;
    float x = 0, y = 0;  // relative to the chips' top-left corner
    float ancho = 0;     // padding included
    const std::string* texto = nullptr;     // as drawn
    const std::string* completo = nullptr;  // the whole text when `texto` was cut, else null
    bool presente = false;
};

class ChipsArreglo {
public:
    // Brings the layout in step with `f` for chips `alto_chip` high in a
    // width `ancho`. Returns how many chip texts were built now.
    std::size_t preparar(const FuenteChips& f, float ancho, float alto_chip, const MedidorChips& medir);
    float alto() const { return alto_; }
    bool fluido() const { return fluido_; }
    std::size_t columnas() const { return columnas_; }
    // The chips that meet the band [y0, y1) (relative to the chips' top).
    // Texts of chips not shown in this call are dropped (one-width layout).
    std::vector<ChipVisible> visibles(const FuenteChips& f, float y0, float y1, const MedidorChips& medir);
    // Chip texts held now (bounded by what is shown, or LIMITE_FLUIDO).
    std::size_t textos_guardados() const { return fluido_ ? todos_.size() : vistos_.size(); }
    // Chip texts built since creation.
    std::size_t textos_construidos() const { return construidos_; }

private:
    struct Texto {
        std::optional<std::string> elemento;
        std::string texto;      // as drawn
        std::string completo;   // whole, when cut
        float ancho = 0;        // padding included
        float x = 0, y = 0;     // flowing layout only
        bool cortado = false;
    };
    // Builds `t` for element i unless it already shows that element.
    bool al_dia(Texto& t, std::size_t i, const std::optional<std::string>& e, const MedidorChips& medir,
                float maximo);

    bool fluido_ = true;
    float ancho_ = -1, alto_chip_ = 0, alto_ = 0;
    std::size_t n_ = 0;
    std::vector<Texto> todos_;  // flowing layout: every chip
    // One-width layout.
    float celda_ = 0;
    std::size_t columnas_ = 1;
    std::size_t digitos_ = 0;
    std::unordered_map<std::size_t, Texto> vistos_;
    std::size_t construidos_ = 0;
};

// What the Variables tab remembers between frames: the chips of every array
// on show and the folds the user chose. Owned by the right panel.
struct MemoriaVariables {
    using Clave = std::pair<std::uint64_t, std::string>;  // (call, name)
    // A key as looked up every frame: a long name is not copied to find it.
    using Vista = std::pair<std::uint64_t, std::string_view>;
    struct Menor {
        using is_transparent = void;
        bool operator()(const Vista& a, const Vista& b) const { return a < b; }
    };
    struct Arreglo {
        ChipsArreglo chips;
        std::uint64_t marco = 0;  // last frame it was on show
    };
    std::map<Clave, Arreglo, Menor> arreglos;
    std::map<Clave, bool, Menor> plegados;  // the user's choice; else by size
    std::uint64_t marco = 0;
    std::uint64_t semilla = 0;  // the run they belong to
    // The change marks of the running frame's variables for the pair of
    // pauses held here (the copies keep the pair's identity certain).
    PilaVista actual_visto, anterior_visto;
    std::map<Clave, bool, Menor> cambiadas;

    // Whether the array (call, name) of `n` elements shows folded.
    bool plegado(const Vista& c, std::size_t n) const;
    void alternar(const Vista& c, std::size_t n);
    // The arrays' chips for this frame; call empezar() first and podar() last.
    ChipsArreglo& chips(const Vista& c);
    void empezar() { ++marco; }
    // Forgets arrays no longer on show (their run step, or their frame, left).
    void podar();
    // Forgets everything (a new run).
    void olvidar();
};

// "{} elementos" with the count, "1 elemento" for one.
std::string texto_longitud(std::size_t n);

}  // namespace tolvani
