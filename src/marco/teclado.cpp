#include "marco/teclado.hpp"

#include <imgui_internal.h>

#include "estilo/campo_unicode.hpp"

namespace tolvani {

namespace {

constexpr int TECLAS = static_cast<int>(sizeof(ImGuiIO::KeysDown) / sizeof(ImGuiIO::KeysDown[0]));

bool en_rango(int tecla) { return tecla >= 0 && tecla < TECLAS; }

}  // namespace

void entregar_teclas(ColaTeclado& cola, ImGuiIO& io, EntradaMarco& entrada, PlanRepintado& plan) {
    if (cola.vacia()) return;
    // A field asked for the keyboard in the last frame (an editor that
    // opened, a Tab): ImGui hands it over as the next frame draws it, so a
    // Tab handed in that frame would start from no field and be lost, and
    // text would go where the focus was. The keys wait for that frame.
    if (ImGui::GetCurrentContext()->NavMoveSubmitted && cola.esperar_un_marco()) {
        plan.hubo_entrada();
        return;
    }
    const auto abajo = [&io](int tecla) { return en_rango(tecla) && io.KeysDown[tecla]; };
    const Modificadores antes{io.KeyCtrl, io.KeyShift, io.KeyAlt, io.KeySuper};
    for (EventoTeclado& e : cola.tomar_marco(abajo, antes)) {
        if (e.tipo == EventoTeclado::Tipo::Raton) continue;  // ImGui's backend gave it already
        if (e.tipo == EventoTeclado::Tipo::Caracter) {
            agregar_caracter(io, static_cast<unsigned int>(e.caracter));
            continue;
        }
        const bool baja = e.tipo == EventoTeclado::Tipo::Pulsa;
        if (en_rango(e.tecla.tecla)) io.KeysDown[e.tecla.tecla] = baja;
        io.KeyCtrl = e.tecla.ctrl;
        io.KeyShift = e.tecla.shift;
        io.KeyAlt = e.tecla.alt;
        io.KeySuper = e.tecla.super;
        if (baja) entrada.pulsaciones.push_back(std::move(e.tecla));
    }
    if (!cola.vacia()) plan.hubo_entrada();
}

}  // namespace tolvani
