// The keyboard's events handed to ImGui a frame's share at a time. No GLFW
// here: the window layer fills the queue, tests fill it by hand.
#pragma once

#include <imgui.h>

#include "app/plataforma.hpp"

namespace tolvani {

// Gives `io` this frame's share of `cola` (ColaTeclado::tomar_marco), in
// order: each key's state, the modifiers of the last key event, characters
// through the text fields' stand-ins. Presses and repeats join `entrada`
// for the shortcuts, which so act in the frame ImGui sees the key. While
// events still wait, `plan` owes the next frame at once. Called before
// ImGui's NewFrame.
void entregar_teclas(ColaTeclado& cola, ImGuiIO& io, EntradaMarco& entrada, PlanRepintado& plan);

}  // namespace tolvani
