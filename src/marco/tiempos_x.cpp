// The X server's time of each mouse button event, which GLFW 3.3 does not
// pass on, taken as Xlib reads the event. In a file of its own: Xlib's
// headers define macros (None, Bool, Status…) that the other files of a
// unity batch must not see.
#include "marco/plataforma_glfw.hpp"

#include <mutex>

#if defined(TOLVANI_X11)
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

// GLFW's connection to the X server; its native header needs Xrandr's.
extern "C" Display* glfwGetX11Display(void);
#endif

namespace tolvani {

#if defined(TOLVANI_X11)
namespace {

using Conversor = Bool (*)(Display*, XEvent*, xEvent*);

// Filled as Xlib reads, on whichever thread reads (a worker waking the loop
// may), asked by GLFW's button callback on the window's thread.
std::mutex g_mutex;
TiemposBotones g_tiempos;
Conversor g_conversor_pulsa = nullptr;
Conversor g_conversor_suelta = nullptr;

Bool anotar(Conversor previo, Display* d, XEvent* e, xEvent* w) {
    const Bool r = previo(d, e, w);
    const unsigned int b = e->xbutton.button;
    // 4 to 7 are the wheel's notches, which GLFW gives as turns.
    if (r && (b < 4 || b > 7)) {
        const std::lock_guard<std::mutex> l(g_mutex);
        g_tiempos.leido(e->type == ButtonPress, b, static_cast<std::uint32_t>(e->xbutton.time));
    }
    return r;
}

Bool al_leer_pulsa(Display* d, XEvent* e, xEvent* w) { return anotar(g_conversor_pulsa, d, e, w); }
Bool al_leer_suelta(Display* d, XEvent* e, xEvent* w) { return anotar(g_conversor_suelta, d, e, w); }

}  // namespace

void tiempos_botones_x() {
    Display* d = glfwGetX11Display();
    if (d == nullptr || g_conversor_pulsa != nullptr) return;
    g_conversor_pulsa = XESetWireToEvent(d, ButtonPress, &al_leer_pulsa);
    g_conversor_suelta = XESetWireToEvent(d, ButtonRelease, &al_leer_suelta);
}

std::optional<Instante> instante_boton_x(int boton, bool abajo, Instante ahora) {
    const std::lock_guard<std::mutex> l(g_mutex);
    return g_tiempos.instante(boton, abajo, ahora);
}
#else
void tiempos_botones_x() {}
std::optional<Instante> instante_boton_x(int, bool, Instante) { return std::nullopt; }
#endif

}  // namespace tolvani
