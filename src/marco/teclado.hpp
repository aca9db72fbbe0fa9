// The keyboard's and the mouse's events handed to ImGui a frame's share at
// a time. No GLFW here: the window layer fills the queue, tests fill it by
// hand.
#pragma once

#include <imgui.h>

#include "app/plataforma.hpp"

namespace tolvani {

// Gives `io` this frame's share of `cola` (ColaTeclado::tomar_marco), in
// order: each key's state, the modifiers of the last key event, characters
// through the text fields' stand-ins, the wheel's turns; and the pointer
// and its buttons as the queue last handed them (a button's event at the
// place it was made). Presses and repeats join `entrada` for the shortcuts,
// which so act in the frame ImGui sees the key. ImGui's clock (DeltaTime)
// moves to when a handed button's event was made, or to `ahora` once none
// wait.
// A frame adds at most 0.05 s to a held key's time (ImGui repeats a key
// by it), so a long frame does not make a key act again by itself; the
// system's repeats, each handed in a frame of its own, make the key act
// again unless ImGui's own repeat already made it act as often since its
// press (the record is the queue's, ColaTeclado::repeticiones).
// While events still wait, `plan` owes the next frame at once. Called
// after the backend's NewFrame, which writes the pointer and the clock as
// they are now, and before ImGui's.
void entregar_teclas(ColaTeclado& cola, ImGuiIO& io, EntradaMarco& entrada, PlanRepintado& plan, Instante ahora);

}  // namespace tolvani
