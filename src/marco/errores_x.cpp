// The window's handler of X errors, in a file of its own: Xlib's header
// defines macros (None, Bool, Status…) that the other files of a unity batch
// must not see.
#include "marco/plataforma_glfw.hpp"

#include <cstdio>

#if defined(TOLVANI_X11)
#include <X11/Xlib.h>
#endif

namespace tolvani {

#if defined(TOLVANI_X11)
namespace {

int error_x_no_fatal(Display* pantalla, XErrorEvent* e) {
    char texto[256] = {};
    XGetErrorText(pantalla, e->error_code, texto, sizeof texto);
    std::fprintf(stderr, "Aviso: el servidor X rechazó una petición (%s; petición %d); la ventana sigue.\n", texto,
                 static_cast<int>(e->request_code));
    return 0;
}

}  // namespace

void errores_x_no_fatales() { XSetErrorHandler(&error_x_no_fatal); }
#else
void errores_x_no_fatales() {}
#endif

}  // namespace tolvani
