// What the frame drew, for tests and probes: the controls of the bars, the
// rails and the left panel, and the rows of the popup menu. The editor's
// state holds it (Aplicacion::registro_marco), so each editor has its own and
// the frame reaches it through the state it passes along; each part is
// emptied when its drawer starts, so it holds the last frame.
#pragma once

#include <vector>

#include "app/aplicacion.hpp"
#include "marco/barras.hpp"
#include "marco/menus.hpp"

namespace tolvani {

struct RegistroMarco {
    std::vector<ControlDibujado> controles;  // emptied when the toolbar starts drawing
    std::vector<ElementoDibujado> menu;      // emptied when the popup menu starts drawing
};

// Made on first use.
RegistroMarco& registro_marco(Aplicacion& app);

}  // namespace tolvani
