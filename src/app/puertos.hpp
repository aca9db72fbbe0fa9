// The editor state reaches the outside world only through these small
// interfaces, so that it runs (and is tested) without a window. The window
// layer supplies the real ones; tests use the fakes in puertos_falsos.hpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tolvani {

// Monotonic instants: every delay of the editor (notice, backup, stepping)
// is measured on steady_clock so that exact boundaries test exactly.
using Instante = std::chrono::steady_clock::time_point;
using Duracion = std::chrono::steady_clock::duration;

class Reloj {
public:
    virtual ~Reloj() = default;
    virtual Instante ahora() const = 0;
};

// The system's steady clock.
class RelojSistema final : public Reloj {
public:
    Instante ahora() const override { return std::chrono::steady_clock::now(); }
};

// The system clock as wall time. It only seeds runs; every delay is measured
// on the steady clock above.
using InstantePared = std::chrono::system_clock::time_point;

class RelojPared {
public:
    virtual ~RelojPared() = default;
    virtual InstantePared ahora() const = 0;
};

class RelojParedSistema final : public RelojPared {
public:
    InstantePared ahora() const override { return std::chrono::system_clock::now(); }
};

// One filter of a file dialog: "Tolvani" with "tolvani" (no dot, no star).
struct FiltroArchivo {
    std::string nombre;
    std::string extension;
};

// Native file dialogs. Both block until the user closes them; an absent
// result means the dialog was cancelled or could not be shown, and
// `sin_selector` tells the two apart.
class DialogosArchivo {
public:
    virtual ~DialogosArchivo() = default;
    // True when the last call answered nothing because no chooser could be
    // shown (none installed, or it failed to start): the editor then asks
    // for the path in a field of its own.
    virtual bool sin_selector() const { return false; }
    virtual std::optional<std::filesystem::path> abrir(const std::string& titulo,
                                                       const FiltroArchivo& filtro) = 0;
    // `titulo` absent: the platform's own title. `nombre_propuesto` is the
    // file name filled in at the start (no folder).
    virtual std::optional<std::filesystem::path> guardar(const std::optional<std::string>& titulo,
                                                         const FiltroArchivo& filtro,
                                                         const std::string& nombre_propuesto) = 0;
};

// The system clipboard (text only).
class Portapapeles {
public:
    virtual ~Portapapeles() = default;
    virtual std::string leer() = 0;
    virtual void escribir(const std::string& texto) = 0;
};

// The pointer's shapes: the toolkit's own, plus the open and the closed hand
// of the canvas.
enum class FormaPuntero : std::uint8_t {
    Flecha = 0,
    Texto,
    Mano,         // pointing hand: something reacts to a click
    ManoAbierta,  // over empty canvas: a drag pans
    ManoCerrada,  // while panning or dragging
    MoverTodo,
    RedimensionarNS,
    RedimensionarEO,
    RedimensionarNESO,
    RedimensionarNOSE,
    Prohibido,
};

// What the state asks of the window itself.
class Ventana {
public:
    virtual ~Ventana() = default;
    virtual void poner_titulo(const std::string& titulo) = 0;
    // Ask for another frame no later than `tras` from now; the window keeps
    // only the earliest of the requests made during a frame.
    virtual void pedir_repintado(Duracion tras) = 0;
    // The same for an animation that changes only the rectangle (x0, y0)–(x1,
    // y1): the window may redraw just that, and skips it while it is not in
    // front (unfocused or minimised).
    virtual void pedir_repintado_zona(Duracion tras, float x0, float y0, float x1, float y1) {
        (void)x0, (void)y0, (void)x1, (void)y1;
        pedir_repintado(tras);
    }
    // The pointer's shape from now on; the frame sends it once per frame.
    virtual void poner_cursor(FormaPuntero forma) = 0;
};

// Opens a web page in the system's browser without waiting for it. Only
// fixed https addresses of ours are ever handed to it (app/constantes_sitio.hpp).
class AbridorEnlaces {
public:
    virtual ~AbridorEnlaces() = default;
    virtual void abrir(const std::string& direccion) = 0;
};

// The per-user secret that protects the stored service key (ia.key): a
// random key kept in the session's keyring. Neither call may ever prompt for
// a password or block for long; a keyring that is missing, locked or would
// need a prompt counts as unavailable.
class ProtectorLlave {
public:
    virtual ~ProtectorLlave() = default;
    // The secret, or nothing when none is stored or no keyring is usable.
    virtual std::optional<std::string> leer_secreto() = 0;
    // Keeps `secreto` (replacing any stored one); false when no keyring is usable.
    virtual bool guardar_secreto(const std::string& secreto) = 0;
    // Whether a keyring may be there to keep a secret, judged without
    // touching one (no prompt, no wait): false means surely none.
    virtual bool puede_haber_llavero() const = 0;
};

// No keyring at all: nothing is read, nothing can be kept.
class ProtectorSinLlavero final : public ProtectorLlave {
public:
    std::optional<std::string> leer_secreto() override { return std::nullopt; }
    bool guardar_secreto(const std::string&) override { return false; }
    bool puede_haber_llavero() const override { return false; }
};

// The allocator's pages. A run's interpreter thread takes them in an arena
// of its own, which keeps them once freed (up to the gigabyte a long run
// held) until asked to give them back.
class Asignador {
public:
    virtual ~Asignador() = default;
    // Gives the system back what the allocator keeps freed: a search of the
    // whole heap, for a run's end rather than for every frame.
    virtual void devolver() = 0;
};

// The system's: each search runs on a thread of its own (app/asignador.cpp),
// so that no frame waits for it.
std::shared_ptr<Asignador> asignador_del_sistema();

// The bundle the application state is created with. Every member is
// present; the window layer and the tests fill the first four and the link
// opener, and the wall clock is the system's unless a test gives its own.
struct Puertos {
    std::shared_ptr<Reloj> reloj;
    std::shared_ptr<DialogosArchivo> dialogos;
    std::shared_ptr<Portapapeles> portapapeles;
    std::shared_ptr<Ventana> ventana;
    std::shared_ptr<RelojPared> reloj_pared = std::make_shared<RelojParedSistema>();
    std::shared_ptr<AbridorEnlaces> enlaces;
    // The window layer gives the session keyring's; unless a test gives its
    // own, no keyring is touched.
    std::shared_ptr<ProtectorLlave> protector = std::make_shared<ProtectorSinLlavero>();
    std::shared_ptr<Asignador> asignador = asignador_del_sistema();
};

// The configuration folder is not a port: it is worked out from the
// environment on every call (carpeta_ajustes, in app/ajustes.hpp), and tests
// point XDG_CONFIG_HOME at a temporary folder.

}  // namespace tolvani
