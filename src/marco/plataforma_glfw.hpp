// The real ports and the input capture of the editor window, on GLFW. Only
// the window layer includes this; the frame logic sees the ports and
// EntradaMarco.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/plataforma.hpp"
#include "app/puertos.hpp"

struct GLFWwindow;
struct GLFWcursor;
struct ImGuiIO;

namespace tolvani {

// Collects what the window system reports: the keyboard's and the mouse's
// events in their order (key presses with their repeats, layout names and
// modifiers, key releases, characters; mouse buttons with the pointer's
// place, the pointer's moves and the wheel's turns), dropped files, and
// whether any input at all arrived (which wakes the repaint plan). Its
// callbacks are installed before ImGui's backend, which chains them; the
// keyboard's, the buttons' and the wheel's are then taken back from the
// backend, which would write them into ImGui at once, merging what one
// frame received.
class CapturaGlfw {
public:
    explicit CapturaGlfw(GLFWwindow* ventana);
    ~CapturaGlfw();
    CapturaGlfw(const CapturaGlfw&) = delete;
    CapturaGlfw& operator=(const CapturaGlfw&) = delete;

    // Hands over the files dropped since the last call and this frame's
    // share of the queued events, given to `io` (entregar_teclas, with the
    // frame's instant `ahora`); when some wait, `plan` owes the next frame
    // at once. After the backend's NewFrame, before ImGui's.
    EntradaMarco tomar(ImGuiIO& io, PlanRepintado& plan, Instante ahora);
    // Whether any input arrived since the last call (and resets it).
    bool tomar_actividad();
    // Whether the window's picture must be drawn whole (uncovered, restored;
    // and resets it).
    bool tomar_perdida();
    // From here on keys, characters, buttons and the wheel reach ImGui only
    // through the queue (characters through the text fields' stand-ins:
    // ImGui's backend would turn those above U+FFFF into U+FFFD). Called
    // once ImGui's backend has installed its callbacks.
    void entrada_propia();

private:
    static CapturaGlfw* de(GLFWwindow* v);
    static void tecla(GLFWwindow* v, int key, int scancode, int action, int mods);
    static void soltar(GLFWwindow* v, int n, const char** rutas);
    static void caracter(GLFWwindow* v, unsigned int c);
    static void boton(GLFWwindow* v, int boton, int action, int mods);
    static void puntero(GLFWwindow* v, double x, double y);
    static void entra(GLFWwindow* v, int dentro);
    static void rueda(GLFWwindow* v, double dx, double dy);
    static void actividad(GLFWwindow* v);
    static void perdida(GLFWwindow* v);
    // Queues `e`, stamped with the instant it was reported.
    void agregar(EventoTeclado e);

    GLFWwindow* ventana_;
    EntradaMarco entrada_;  // the dropped files
    ColaTeclado teclado_;
    // The pointer's last place and the buttons held, in the order reported.
    bool visto_ = false;
    float x_ = 0.0f, y_ = 0.0f;
    std::array<bool, PunteroEntregado::BOTONES> botones_{};
    bool actividad_ = false;
    bool perdida_ = false;
};

// Keeps an error of the X server from ending the editor. Xlib's own handler
// exits on any error, and some come from requests made for other clients: a
// clipboard reply to a window its client closed meanwhile (a paste given up,
// a clipboard manager) ended the editor with the program unsaved. Such an
// error is written to standard error and the window goes on. Called before
// each wait for events: GLFW puts Xlib's handler back after its own checks.
// Nothing without X.
void errores_x_no_fatales();

// When the mouse's buttons went down and up, from the X server's time of
// each event, which GLFW 3.3 does not pass on: events read in one batch
// after a long frame would all seem made as they were read, and two slow
// clicks made meanwhile would count as a double click.
class TiemposBotones {
public:
    // A button event as read from the server, in the order read: X's button
    // number (1 primary, 2 middle, 3 secondary, 8 on extra) and its time in
    // the server's milliseconds, which wrap at 2^32.
    void leido(bool abajo, unsigned int boton_x, std::uint32_t tiempo);
    // When the button event GLFW reports now (its button, GLFW's number, and
    // whether it went down) was made, on our clock: its server time against
    // the least gap yet seen between a button's server time and its report
    // (events read at once give it). `ahora`: the report's instant. None
    // when it was not read; those read before it that GLFW skipped go.
    std::optional<Instante> instante(int boton, bool abajo, Instante ahora);

private:
    struct Leido {
        bool abajo = false;
        unsigned int boton = 0;
        std::uint32_t tiempo = 0;
    };
    static constexpr std::size_t MAXIMO = 256;  // reads GLFW never reports (the wheel's) are dropped
    std::deque<Leido> leidos_;
    std::optional<std::int64_t> desfase_ms_;
    std::int64_t ultimo_ms_ = 0;  // the server's time, unwrapped
    std::uint32_t ultimo_ = 0;
};

// Has Xlib give each button event it reads to the window's TiemposBotones
// (its reads may happen on a worker's thread); and asks it when the event
// GLFW reports now was made. Nothing without X.
void tiempos_botones_x();
std::optional<Instante> instante_boton_x(int boton, bool abajo, Instante ahora);

// A pointer image of our own: RGBA pixels, row by row, and its hot spot.
struct ImagenCursor {
    int ancho = 0, alto = 0;
    int x = 0, y = 0;
    std::vector<unsigned char> pixeles;
};
// The open and the closed hand, which GLFW 3.3 lacks; other shapes come
// from GLFW's standard cursors. Absent for those.
std::optional<ImagenCursor> imagen_cursor(FormaPuntero forma);

// The Ventana port on a GLFW window: the title goes to the window, repaint
// requests to the plan of the window's loop, the pointer's shape to the
// window's cursor (ImGui's backend is told to leave the cursor alone).
class VentanaGlfw final : public Ventana {
public:
    VentanaGlfw(GLFWwindow* v, PlanRepintado& plan, std::shared_ptr<Reloj> reloj)
        : ventana_(v), plan_(plan), reloj_(std::move(reloj)) {}
    ~VentanaGlfw() override;
    VentanaGlfw(const VentanaGlfw&) = delete;
    VentanaGlfw& operator=(const VentanaGlfw&) = delete;
    void poner_titulo(const std::string& titulo) override;
    void pedir_repintado(Duracion tras) override;
    void pedir_repintado_zona(Duracion tras, float x0, float y0, float x1, float y1) override;
    void poner_cursor(FormaPuntero forma) override;

private:
    GLFWwindow* ventana_;
    PlanRepintado& plan_;
    std::shared_ptr<Reloj> reloj_;
    static constexpr std::size_t FORMAS = static_cast<std::size_t>(FormaPuntero::Prohibido) + 1;
    std::array<GLFWcursor*, FORMAS> cursores_{};  // made on first use
    FormaPuntero actual_ = FormaPuntero::Flecha;
};

class PortapapelesGlfw final : public Portapapeles {
public:
    explicit PortapapelesGlfw(GLFWwindow* v) : ventana_(v) {}
    std::string leer() override;
    void escribir(const std::string& texto) override;

private:
    GLFWwindow* ventana_;
};

// ---- Native file dialogs: zenity, else kdialog ----

enum class ProgramaDialogo : std::uint8_t { Zenity, Kdialog };

// The first of zenity and kdialog found on PATH.
std::optional<ProgramaDialogo> buscar_programa_dialogo();

// The argument vector (program name first) for one dialog.
std::vector<std::string> argumentos_dialogo(ProgramaDialogo programa, bool guardar,
                                            const std::optional<std::string>& titulo, const FiltroArchivo& filtro,
                                            const std::string& nombre_propuesto);

// Runs `argumentos` (looked up on PATH, no shell), standard input on
// /dev/null, and returns its exit status and standard output; absent when
// it could not be started.
struct SalidaProceso {
    int estado = -1;  // exit code; -1 when killed by a signal
    std::string salida;
};
std::optional<SalidaProceso> ejecutar_proceso(const std::vector<std::string>& argumentos);

// The path printed by a dialog that ended with `salida` (absent for a
// cancelled dialog or an empty answer).
std::optional<std::filesystem::path> ruta_de_dialogo(const SalidaProceso& salida);

// The DialogosArchivo port with zenity or kdialog. Without either, or when
// the one found fails to start or ends with neither an answer nor a cancel,
// a dialog answers nothing and `sin_selector()` is true, so the editor asks
// with its own path field.
class DialogosSistema final : public DialogosArchivo {
public:
    DialogosSistema() : programa_(buscar_programa_dialogo()) {}
    bool sin_selector() const override { return sin_selector_; }
    std::optional<std::filesystem::path> abrir(const std::string& titulo, const FiltroArchivo& filtro) override;
    std::optional<std::filesystem::path> guardar(const std::optional<std::string>& titulo,
                                                 const FiltroArchivo& filtro,
                                                 const std::string& nombre_propuesto) override;

private:
    std::optional<std::filesystem::path> preguntar(std::vector<std::string> argumentos);
    std::optional<ProgramaDialogo> programa_;
    bool sin_selector_ = false;
};

// ---- Links ----

// The argument vector that opens `direccion` in the browser: xdg-open and
// the address; absent unless it is an https address without control
// characters or blanks.
std::optional<std::vector<std::string>> argumentos_enlace(const std::string& direccion);

// The AbridorEnlaces port: xdg-open through an argument vector (no shell),
// standard streams on /dev/null, the child reaped on a detached thread.
class EnlacesSistema final : public AbridorEnlaces {
public:
    void abrir(const std::string& direccion) override;
};

}  // namespace tolvani
