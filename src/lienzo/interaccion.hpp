// The steps of a canvas frame that belong to pointer editing, the run
// overlays, the header and the input box. The canvas calls them in their
// order; each fills the frame's MarcoLienzo for the steps after it.
#pragma once

#include <optional>
#include <string>

#include <imgui.h>

#include "app/aplicacion.hpp"
#include "lienzo/pintor.hpp"

namespace tolvani {

// The canvas's memory between frames, held by the editor's state.
struct MemoriaLienzo {
    // The run index of the cached layout and what it was built from.
    struct Huella {
        IdBloque funcion;
        std::uint64_t revision = 0;
        const void* datos[3] = {nullptr, nullptr, nullptr};
        std::size_t tamanos[3] = {0, 0, 0};
        float ancho = -1, alto = -1;
        bool operator==(const Huella&) const = default;
    } huella;
    IndiceDiagrama indice;
    // Whether the canvas was dragged with the primary button in the frame
    // before: a block drag starts only in the frame the drag is recognised,
    // never later in a pan.
    bool arrastre_previo = false;
    // The run's value overlays as last built, and what they were built from:
    // the program's revision, the visible function and the run's state
    // (its seed and step, the snapshot it shows, kept alive here, and the
    // block it stands before).
    struct ClaveSuperposicion {
        std::uint64_t revision = 0;
        IdBloque funcion;
        std::uint64_t semilla = 0, pasos = 0;
        PilaVista pila;
        std::optional<std::string> bloque;
        bool operator==(const ClaveSuperposicion& o) const {
            return revision == o.revision && funcion == o.funcion && semilla == o.semilla && pasos == o.pasos &&
                   &pila.niveles() == &o.pila.niveles() && bloque == o.bloque;
        }
    } clave_superposicion;
    std::optional<SuperposicionDepuracion> superposicion;
    std::size_t superposiciones_hechas = 0;  // builds so far
};
MemoriaLienzo& memoria_lienzo(Aplicacion& app);
// The run index of the cached layout, rebuilt when the layout is.
const IndiceDiagrama& indice_de(Aplicacion& app);

// What one canvas frame knows, shared by its steps.
struct MarcoLienzo {
    RectP area;               // the canvas area on screen
    ImDrawList* dibujo = nullptr;
    bool sobre = false;       // the pointer is over the canvas and no other layer covers it
    bool puntero_en_lienzo = false;
    // The canvas button: released this frame as a press (a pointer button
    // or the keyboard), held this frame, and its ImGui id.
    bool pulsado = false;
    bool activo = false;
    ImGuiID id_area = 0;
    // Filled by pointer editing (hover hit test) for the painter.
    std::optional<IdBloque> bajo_puntero;
    std::optional<Ubicacion> insercion_activa;
    // Filled by the run overlays; the painter borrows them.
    const std::unordered_map<IdBloque, std::string>* errores = nullptr;
    const std::map<std::string, std::uint32_t>* conteos = nullptr;
    const SuperposicionDepuracion* superposicion = nullptr;
};

// The header row's content (left to right, centred vertically).
void cabecera_lienzo(Aplicacion& app);
// Step 8: hover hit test, start of a block drag, panning by dragging, the
// pointer's shape, and the clicks.
void edicion_puntero_inicio(Aplicacion& app, MarcoLienzo& m);
// Step 10: validation findings, per-block counts, value texts.
void reunir_superposiciones(Aplicacion& app, MarcoLienzo& m);
// Step 12: completion of a drag and drop.
void edicion_puntero_fin(Aplicacion& app, MarcoLienzo& m);
// Step 13: the input box beside a waiting input block.
void caja_entrada(Aplicacion& app, MarcoLienzo& m);
// The frame the input box appears: the view pans so its block and it show.
void encuadrar_caja_entrada(Aplicacion& app, const MarcoLienzo& m);

}  // namespace tolvani
