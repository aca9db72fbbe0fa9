// What the editor's state keeps of the window between frames: the tab of the
// right side bar, the open popup menu and what is being dragged. The panels
// that draw them live above the state; the values live in it because the
// canvas, the frame and the run control all set them.
#pragma once

#include <cstdint>
#include <variant>

#include "modelo/tipos.hpp"

namespace tolvani {

// A point in screen pixels.
struct Punto2 {
    float x = 0;
    float y = 0;
    bool operator==(const Punto2&) const = default;
};

// Tab of the right side bar.
enum class Pestana : std::uint8_t { Variables = 0, Agente, Traza, Codigo, Referencia };

// The one popup menu of the window.
namespace menu {
struct InsertarBloque {
    Ubicacion ubicacion;
    Punto2 punto;
};
struct Bloque {
    IdBloque id;  // a terminal id offers only the function editor
    Punto2 ancla;
};
struct Archivo {
    Punto2 ancla;
};
struct Ejemplos {
    Punto2 ancla;
};
}  // namespace menu
using MenuAbierto = std::variant<menu::InsertarBloque, menu::Bloque, menu::Archivo, menu::Ejemplos>;

// What is being dragged: a palette kind or a block of the program.
namespace arrastre {
struct Paleta {
    IndiceTipo tipo;
};
struct Bloque {
    IdBloque id;
};
}  // namespace arrastre
using Arrastre = std::variant<arrastre::Paleta, arrastre::Bloque>;

}  // namespace tolvani
