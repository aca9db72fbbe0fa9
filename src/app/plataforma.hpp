// What the window layer hands to the frame, with no GLFW in sight: the
// keyboard's and the mouse's events queued in their order and each frame's
// share of them, the files dropped on the window, and the plan that decides
// when the next frame is drawn. Tests build these by hand.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/puertos.hpp"

namespace tolvani {

// One key press (or auto-repeat) as the window system reported it. `tecla`
// is GLFW's key code (a US key position; the same numbers ImGui's KeysDown
// uses); `nombre` is what the key writes on the user's layout for printable
// keys ("+", "z", "ñ"), else empty.
struct PulsacionTecla {
    int tecla = 0;
    int codigo = 0;  // the platform's scan code
    bool repeticion = false;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
    std::string nombre;

    // Whether the key writes `nombre` on the user's layout (letters compare
    // without case).
    bool escribe(std::string_view nombre) const;
};

// The input of one frame as the shortcuts read it: the presses handed to
// the widgets in this frame (ColaTeclado) and the files dropped since the
// last one.
struct EntradaMarco {
    std::vector<PulsacionTecla> pulsaciones;  // in order of arrival
    std::vector<std::filesystem::path> soltados;
    // No modifiers of the frame as a whole: a shortcut reads those of its
    // own press. In a long frame Ctrl+A then "n" must not be Ctrl+N, and a
    // quick Ctrl+S let go before the frame starts is still Ctrl+S.

    // Presses of `tecla` in this frame, auto-repeats included unless
    // `con_repeticion` is false.
    int veces(int tecla, bool con_repeticion = true) const;
    // Presses of the key that writes `nombre` on the user's layout (letters
    // compare without case), for shortcuts such as Ctrl+Plus.
    int veces_nombre(std::string_view nombre, bool con_repeticion = true) const;
    bool vacia() const { return pulsaciones.empty() && soltados.empty(); }
    void limpiar() {
        pulsaciones.clear();
        soltados.clear();
    }
};

// One event of the keyboard or the mouse, in the order the window system
// gave them: a key going down (an auto-repeat too), a key let go, or a
// character typed; a mouse button going down or up, the pointer moved (or
// gone from the window), or the wheel turned. The toolkit's backend would
// read the buttons at once and the pointer once a frame, so a click made
// during a long frame would act where the pointer ended and before the keys
// typed ahead of it.
struct EventoTeclado {
    enum class Tipo : std::uint8_t { Pulsa, Suelta, Caracter, Raton, Puntero, Rueda };
    Tipo tipo = Tipo::Pulsa;
    // Pulsa and Suelta: the key, with the modifiers held once the event took
    // effect (a Ctrl key's own press comes with Ctrl).
    PulsacionTecla tecla;
    char32_t caracter = 0;  // Caracter
    // Raton: the button (0 primary, 1 secondary, 2 middle) and whether it went down.
    int boton = 0;
    bool abajo = false;
    // Raton and Puntero: where the pointer was, in window coordinates.
    // Puntero with `fuera`: it left the window.
    float x = 0.0f, y = 0.0f;
    bool fuera = false;
    float rueda = 0.0f, rueda_h = 0.0f;  // Rueda: notches, vertical and horizontal
    // When it was made, as well as the window system tells: the widgets'
    // clock follows the buttons' instants, so two clicks handed frames after
    // they were made count as a double click by the time between them, not
    // by the frames'.
    Instante instante{};
};

// The modifiers the widgets see, one set for a whole frame.
struct Modificadores {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
    bool operator==(const Modificadores&) const = default;
};
Modificadores modificadores_de(const PulsacionTecla& p);

// The pointer as the widgets were last handed it from the queue: the
// backend would write it as it is now.
struct PunteroEntregado {
    static constexpr int BOTONES = 5;
    bool dentro = false;  // false: no place (never seen, or gone from the window)
    float x = 0.0f, y = 0.0f;
    std::array<bool, BOTONES> abajo{};
    // The instant the widgets' clock stands at; none before the first frame.
    std::optional<Instante> reloj;
};

// A held key's repeats as the widgets were handed them, since its press:
// the system's auto-repeats taken from the queue, and the times the key
// acted again, by one of those or by the toolkit's own repeat (which counts
// the frames' time, and so misses the time of a frame the program kept
// long).
struct RepeticionesEntregadas {
    int tecla = 0;
    int del_sistema = 0;
    int actuadas = 0;
    bool en_el_marco = false;  // one of the system's was handed in this frame
};

// The keyboard's and the mouse's events waiting to reach the widgets. The
// toolkit keeps only each key's state, the modifiers, the pointer and its
// buttons once a frame, so a key pressed and let go within one frame would
// never be seen, text typed after a Tab would land in the field the Tab
// left, and a click would act where the pointer ended. Each frame takes
// from the front only what the widgets can tell apart, and the rest waits
// for the frames after it.
class ColaTeclado {
public:
    void agregar(EventoTeclado e) { cola_.push_back(std::move(e)); }
    bool vacia() const { return cola_.empty(); }

    // The next frame's events, from the front in order, up to the first
    // that would change or repeat a key this frame already changed or
    // repeated, a key change or repeat after a character or a character
    // after one, or a key event with other modifiers once the frame holds a
    // press (the widgets read one set of modifiers for all the frame's
    // presses). A mouse button's event takes a frame alone, at its own
    // place; the pointer's moves join only a frame of moves (the last place
    // counts), and the keys may follow them; the wheel's turns join only
    // the moves and turns before them. An auto-repeat of a key that is down
    // repeats it: the widgets act on it as on a press, once a frame, so the
    // repeats the system sent while a frame lasted each act. Any other
    // press of a key that is down, or a release of one that is up, changes
    // nothing. `abajo` says whether a key is down as the widgets last saw
    // it, `antes` the modifiers they saw. Never empty while events wait.
    std::vector<EventoTeclado> tomar_marco(const std::function<bool(int)>& abajo, Modificadores antes);
    // Asked for a frame whose widgets cannot take keys yet: whether it takes
    // none. Yes once, then no until a frame has taken its share, so that
    // keys never wait two frames in a row.
    bool esperar_un_marco() { return esperando_ = !esperando_; }

    PunteroEntregado& puntero() { return puntero_; }
    std::vector<RepeticionesEntregadas>& repeticiones() { return repeticiones_; }

private:
    std::deque<EventoTeclado> cola_;
    bool esperando_ = false;
    PunteroEntregado puntero_;
    std::vector<RepeticionesEntregadas> repeticiones_;  // of the keys held
};

// When to draw the next frame. Frames are drawn when input arrives (and a
// couple more after it, for widgets that settle on the next frame) or when
// a requested deadline falls due; otherwise the window sleeps.
class PlanRepintado {
public:
    // Frames owed after any input: a release or an auto-sized window shows
    // its result one frame later.
    static constexpr int MARCOS_TRAS_ENTRADA = 2;

    // Input arrived (or the window was asked to wake at once).
    void hubo_entrada() { debidos_ = MARCOS_TRAS_ENTRADA; }
    // Another frame is needed no later than `cuando`; the earliest wins.
    void pedir(Instante cuando);
    // An animation inside `zona` needs a frame at `cuando`; nothing else
    // changes for it. Dropped while the window is not in front.
    struct Zona {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const Zona&) const = default;
    };
    void pedir_zona(Instante cuando, Zona zona);
    // Whether the window is focused and not minimised; when it stops being,
    // pending animation frames are dropped.
    void fijar_al_frente(bool si);
    // For the frame begun last: the only part that needs drawing again, or
    // none when the whole window does.
    std::optional<Zona> zona_del_marco() const { return zona_marco_; }

    enum class Modo : std::uint8_t { Ahora, Hasta, Dormir };
    struct Espera {
        Modo modo = Modo::Dormir;
        Duracion tiempo{};  // for Hasta: how long to wait at most (positive)
    };
    // How the loop should wait for events before the next frame.
    Espera espera(Instante ahora) const;
    // Whether a frame is to be drawn now (input came, frames are owed, or a
    // deadline has passed).
    bool toca_marco(Instante ahora) const;
    // A frame starts at `ahora`: owed frames and passed deadlines are spent
    // (requests made while it runs count for the frames after it).
    void empieza_marco(Instante ahora);

    std::optional<Instante> plazo() const { return plazo_; }
    int debidos() const { return debidos_; }

private:
    std::optional<Instante> plazo_;
    std::optional<Instante> plazo_zona_;
    Zona zona_;  // the union of the pending animations' rectangles
    std::optional<Zona> zona_marco_;
    bool al_frente_ = true;
    int debidos_ = 1;  // the first frame
};

// Wakes the window loop from any thread (a worker that has just sent on a
// channel calls it), so the next frame drains the channel without waiting
// for input. Without a window it only leaves the flag set.
void despertar_interfaz();
// Taken by the window loop: whether someone asked to wake it (and resets it).
bool tomar_despertar();
// The window layer's way to break its wait (thread-safe); null for none.
void fijar_despertador(void (*despertador)());

}  // namespace tolvani
