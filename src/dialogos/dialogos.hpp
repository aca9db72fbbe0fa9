// The modal dialogs: block, function and breakpoint editors, the
// confirmation and help.
#pragma once

#include "app/aplicacion.hpp"

namespace tolvani {

// Draws the open dialogs and applies what they decide; once per frame, after
// the popup menu.
void mostrar_dialogos(Aplicacion& app);

// True while an editing dialog (block, function, confirmation, breakpoint) is
// open: the keyboard shortcuts wait. Help alone holds nothing back.
bool dialogo_retiene_atajos(const Aplicacion& app);

}  // namespace tolvani
