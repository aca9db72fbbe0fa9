// The modal dialogs: block, function and breakpoint editors, the
// confirmation and help.
#pragma once

#include "app/aplicacion.hpp"
#include "app/plataforma.hpp"

namespace tolvani {

// Draws the open dialogs and applies what they decide; once per frame, after
// the popup menu. `entrada` gives the frame's Enter and Esc presses.
void mostrar_dialogos(Aplicacion& app, const EntradaMarco& entrada);

// True while an editing dialog (block, function, confirmation, breakpoint, path) is
// open: the keyboard shortcuts wait. Help alone holds nothing back.
bool dialogo_retiene_atajos(const Aplicacion& app);

// True while any dialog, help included, is open: Esc then belongs to the
// dialogs alone (the popup menu and the shortcuts leave it), so one press
// with help open closes help and nothing else.
bool dialogo_toma_escape(const Aplicacion& app);

}  // namespace tolvani
