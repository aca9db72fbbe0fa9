// The frames the real window draws after one event when no more input
// comes, and whether the picture it then rests on is stale: parts laid out
// by a measure of an earlier frame must ask for the frames they need.
#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/plataforma.hpp"
#include "marco/danos.hpp"

namespace tolvani::prueba {

// Draws the frames the repaint plan gives after an event whose own frame was
// just drawn: the one more it owes after any input, then one more for every
// frame that asked for another at once (`pidio_otro` takes that frame's
// request). Time stands still, so nothing later falls due. `tras_el_primero`
// looks at the first of them.
struct TrasEvento {
    bool pidio_el_evento = false;  // the event's own frame asked for another
    int pedidos = 0;               // frames, the event's included, that asked for another
    int marcos = 0;                // drawn after the event's
};
inline TrasEvento marcos_tras_evento(const std::function<void()>& marco, const std::function<bool()>& pidio_otro,
                                     const std::function<void()>& tras_el_primero = {}, int tope = 20) {
    TrasEvento r;
    PlanRepintado plan;
    const Instante t{};
    plan.empieza_marco(t);  // the window's first frame, long past
    plan.hubo_entrada();
    plan.empieza_marco(t);  // the event's
    r.pidio_el_evento = pidio_otro();
    if (r.pidio_el_evento) {
        plan.pedir(t);
        ++r.pedidos;
    }
    while (plan.toca_marco(t) && r.marcos < tope) {
        plan.empieza_marco(t);
        marco();
        ++r.marcos;
        if (r.marcos == 1 && tras_el_primero) tras_el_primero();
        if (pidio_otro()) {
            plan.pedir(t);
            ++r.pedidos;
        }
    }
    return r;
}

// Whether one more frame would paint exactly what the last one did: the
// window rests on a picture that nothing left stale.
inline ::testing::AssertionResult otro_marco_no_cambia_nada(const std::function<void()>& marco) {
    Danos danos;
    (void)danos.comparar(*ImGui::GetDrawData());
    marco();
    const auto zonas = danos.comparar(*ImGui::GetDrawData());
    if (!zonas) return ::testing::AssertionFailure() << "otro marco cambia las ventanas o todo el cuadro";
    if (!zonas->empty()) {
        const auto& z = zonas->front();
        return ::testing::AssertionFailure() << "otro marco cambia " << zonas->size() << " zona(s), la primera ("
                                             << z.x0 << ", " << z.y0 << ")-(" << z.x1 << ", " << z.y1 << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tolvani::prueba
