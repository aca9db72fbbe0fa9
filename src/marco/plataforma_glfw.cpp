/*
 * Connects one GLFW window to the program on Linux. Its input callbacks turn keys, characters,
 * mouse buttons, wheel, pointer moves and leaving into time-stamped events queued in order, which
 * tomar hands over once per frame with any dropped files. Other window events only raise activity
 * and loss flags that the loop reads and clears. The window port sets the title, asks for repaints
 * and keeps one cursor per shape; the clipboard port goes through GLFW. File choosers run zenity
 * or kdialog as a child process and take the path from its output, and links open with xdg-open
 * without waiting.
 */
#include "marco/plataforma_glfw.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "marco/teclado.hpp"

// The process environment, passed to each spawned program unchanged.
extern char** environ;

namespace tolvani {

// ---- Input capture ----

CapturaGlfw::CapturaGlfw(GLFWwindow* v) : ventana_(v) {
    // Each static callback finds this object through the user pointer; it is set before any
    // callback is installed and cleared by the destructor, after which the callbacks return at
    // once.
    glfwSetWindowUserPointer(v, this);
    tiempos_botones_x();
    glfwSetKeyCallback(v, &CapturaGlfw::tecla);
    glfwSetCharCallback(v, &CapturaGlfw::caracter);
    glfwSetDropCallback(v, &CapturaGlfw::soltar);
    // The mouse goes through the queue too, at its place among the keys;
    // its button and wheel callbacks are taken back from ImGui's backend.
    glfwSetMouseButtonCallback(v, &CapturaGlfw::boton);
    glfwSetScrollCallback(v, &CapturaGlfw::rueda);
    glfwSetCursorPosCallback(v, &CapturaGlfw::puntero);
    glfwSetCursorEnterCallback(v, &CapturaGlfw::entra);
    // Every other kind of input only wakes the loop.
    glfwSetWindowFocusCallback(v, [](GLFWwindow* w, int) { actividad(w); });
    glfwSetWindowSizeCallback(v, [](GLFWwindow* w, int, int) { actividad(w); });
    glfwSetFramebufferSizeCallback(v, [](GLFWwindow* w, int, int) { actividad(w); });
    // The window system may have lost what the window showed.
    glfwSetWindowRefreshCallback(v, [](GLFWwindow* w) { perdida(w); });
    glfwSetWindowIconifyCallback(v, [](GLFWwindow* w, int) { perdida(w); });
}

// Installs the key, character, button and wheel callbacks again, taking them back from whatever
// replaced them since the constructor.
void CapturaGlfw::entrada_propia() {
    glfwSetKeyCallback(ventana_, &CapturaGlfw::tecla);
    glfwSetCharCallback(ventana_, &CapturaGlfw::caracter);
    glfwSetMouseButtonCallback(ventana_, &CapturaGlfw::boton);
    glfwSetScrollCallback(ventana_, &CapturaGlfw::rueda);
}

// Each queued event marks activity and is stamped with the steady clock; for a mouse button, a
// time read from the X server for the same press or release, when there is one, can move the stamp
// earlier, never later.
void CapturaGlfw::agregar(EventoTeclado e) {
    actividad_ = true;
    e.instante = std::chrono::steady_clock::now();
    if (e.tipo == EventoTeclado::Tipo::Raton) {
        if (const auto x = instante_boton_x(e.boton, e.abajo, e.instante)) e.instante = std::min(*x, e.instante);
    }
    teclado_.agregar(std::move(e));
}

void CapturaGlfw::caracter(GLFWwindow* v, unsigned int c) {
    CapturaGlfw* k = de(v);
    if (k == nullptr) return;
    EventoTeclado e;
    e.tipo = EventoTeclado::Tipo::Caracter;
    e.caracter = static_cast<char32_t>(c);
    k->agregar(std::move(e));
}

void CapturaGlfw::boton(GLFWwindow* v, int boton, int action, int) {
    CapturaGlfw* c = de(v);
    // Buttons outside 0..BOTONES-1 are ignored.
    if (c == nullptr || boton < 0 || boton >= PunteroEntregado::BOTONES) return;
    const auto b = static_cast<std::size_t>(boton);
    const bool abajo = action == GLFW_PRESS;
    // A press of a button already down, or a release of one already up, is dropped, so each
    // button's events alternate.
    if (c->botones_[b] == abajo) return;
    c->botones_[b] = abajo;
    EventoTeclado e;
    e.tipo = EventoTeclado::Tipo::Raton;
    e.boton = boton;
    e.abajo = abajo;
    // GLFW gives no place with a button: the pointer's last move is where it was.
    if (!c->visto_) {
        double x = 0.0, y = 0.0;
        glfwGetCursorPos(v, &x, &y);
        c->x_ = static_cast<float>(x);
        c->y_ = static_cast<float>(y);
        c->visto_ = true;
    }
    e.x = c->x_;
    e.y = c->y_;
    c->agregar(std::move(e));
}

void CapturaGlfw::puntero(GLFWwindow* v, double x, double y) {
    CapturaGlfw* c = de(v);
    if (c == nullptr) return;
    // Every move records the place that later button events use.
    c->visto_ = true;
    c->x_ = static_cast<float>(x);
    c->y_ = static_cast<float>(y);
    EventoTeclado e;
    e.tipo = EventoTeclado::Tipo::Puntero;
    e.x = c->x_;
    e.y = c->y_;
    c->agregar(std::move(e));
}

void CapturaGlfw::entra(GLFWwindow* v, int dentro) {
    CapturaGlfw* c = de(v);
    if (c == nullptr) return;
    c->actividad_ = true;
    // Gone from the window: nothing there is under the pointer any more.
    // While a button is held the moves go on outside (the drag keeps them).
    const bool sostenido = std::any_of(c->botones_.begin(), c->botones_.end(), [](bool b) { return b; });
    if (dentro == GLFW_TRUE || sostenido) return;
    // The next button event reads the position from GLFW again.
    c->visto_ = false;
    EventoTeclado e;
    e.tipo = EventoTeclado::Tipo::Puntero;
    e.fuera = true;
    c->agregar(std::move(e));
}

void CapturaGlfw::rueda(GLFWwindow* v, double dx, double dy) {
    CapturaGlfw* c = de(v);
    if (c == nullptr) return;
    EventoTeclado e;
    e.tipo = EventoTeclado::Tipo::Rueda;
    e.rueda = static_cast<float>(dy);
    e.rueda_h = static_cast<float>(dx);
    c->agregar(std::move(e));
}

// Keeps the X server's button events with their times, dropping the oldest past MAXIMO.
void TiemposBotones::leido(bool abajo, unsigned int boton_x, std::uint32_t tiempo) {
    leidos_.push_back({abajo, boton_x, tiempo});
    if (leidos_.size() > MAXIMO) leidos_.pop_front();
}

std::optional<Instante> TiemposBotones::instante(int boton, bool abajo, Instante ahora) {
    // GLFW's numbering against X's: 1 primary, 3 secondary, 2 middle, 8 on.
    const unsigned int x = boton == 0 ? 1u : boton == 1 ? 3u : boton == 2 ? 2u : static_cast<unsigned int>(boton) + 5u;
    // Entries are taken from the front, and any that do not match this button and direction are
    // discarded on the way; GLFW button 3 is looked for as X button 8.
    while (!leidos_.empty()) {
        const Leido l = leidos_.front();
        leidos_.pop_front();
        if (l.abajo != abajo || l.boton != x) continue;
        // The 32-bit server time is widened: the difference since the last one, read as signed, is
        // added, so a wrap keeps counting; going from 4294967290 to 4 adds 10.
        ultimo_ms_ += static_cast<std::int32_t>(l.tiempo - ultimo_);
        ultimo_ = l.tiempo;
        const std::int64_t nuestro =
            std::chrono::duration_cast<std::chrono::milliseconds>(ahora.time_since_epoch()).count();
        // The offset from server milliseconds to steady-clock milliseconds keeps the smallest
        // value seen, the event read with least delay: server 900 read at 1000 gives 100, then
        // server 960 read at 1050 gives 90.
        if (!desfase_ms_ || nuestro - ultimo_ms_ < *desfase_ms_) desfase_ms_ = nuestro - ultimo_ms_;
        // Server time plus offset, as a steady-clock instant.
        return Instante(std::chrono::duration_cast<Duracion>(std::chrono::milliseconds(ultimo_ms_ + *desfase_ms_)));
    }
    return std::nullopt;
}

// Callbacks that arrive after this find no object and do nothing.
CapturaGlfw::~CapturaGlfw() { glfwSetWindowUserPointer(ventana_, nullptr); }

CapturaGlfw* CapturaGlfw::de(GLFWwindow* v) { return static_cast<CapturaGlfw*>(glfwGetWindowUserPointer(v)); }

void CapturaGlfw::actividad(GLFWwindow* v) {
    if (CapturaGlfw* c = de(v)) c->actividad_ = true;
}

void CapturaGlfw::perdida(GLFWwindow* v) {
    // A loss sets both flags, so it also wakes the loop.
    if (CapturaGlfw* c = de(v)) c->actividad_ = c->perdida_ = true;
}

namespace {

// GLFW gives a modifier key's own event the modifiers held before it; the
// widgets must see those after it (Ctrl held from its own press on, and
// still held at one Ctrl's release while the other is down).
int modificadores_tras(GLFWwindow* v, int key, int action, int mods) {
    // Fixes one modifier bit for a left/right key pair: set on press or repeat, and on release
    // while the other key of the pair is down; cleared on release otherwise. Pressing left Ctrl
    // with no mods gives Ctrl set; releasing it while right Ctrl is held keeps it.
    const auto lado = [&](int bit, int izquierda, int derecha) {
        if (key != izquierda && key != derecha) return;
        const int otra = key == izquierda ? derecha : izquierda;
        if (action != GLFW_RELEASE || glfwGetKey(v, otra) == GLFW_PRESS) {
            mods |= bit;
        } else {
            mods &= ~bit;
        }
    };
    lado(GLFW_MOD_CONTROL, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL);
    lado(GLFW_MOD_SHIFT, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT);
    lado(GLFW_MOD_ALT, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT);
    lado(GLFW_MOD_SUPER, GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER);
    return mods;
}

}  // namespace

void CapturaGlfw::tecla(GLFWwindow* v, int key, int scancode, int action, int mods) {
    CapturaGlfw* c = de(v);
    if (c == nullptr) return;
    EventoTeclado e;
    e.tipo = action == GLFW_RELEASE ? EventoTeclado::Tipo::Suelta : EventoTeclado::Tipo::Pulsa;
    PulsacionTecla& p = e.tecla;
    p.tecla = key;
    p.codigo = scancode;
    p.repeticion = action == GLFW_REPEAT;
    mods = modificadores_tras(v, key, action, mods);
    p.ctrl = (mods & GLFW_MOD_CONTROL) != 0;
    p.shift = (mods & GLFW_MOD_SHIFT) != 0;
    p.alt = (mods & GLFW_MOD_ALT) != 0;
    p.super = (mods & GLFW_MOD_SUPER) != 0;
    // GLFW's key codes are US positions; the layout's own name of a
    // printable key is what shortcuts such as Ctrl+Plus must match.
    if (action != GLFW_RELEASE) {
        // Only presses and repeats ask for the name; a key glfwGetKeyName gives null for leaves
        // nombre as it was.
        if (const char* n = glfwGetKeyName(key, scancode)) p.nombre = n;
    }
    c->agregar(std::move(e));
}

void CapturaGlfw::soltar(GLFWwindow* v, int n, const char** rutas) {
    CapturaGlfw* c = de(v);
    if (c == nullptr) return;
    c->actividad_ = true;
    for (int i = 0; i < n; ++i) {
        // Null paths are skipped; paths gather until tomar hands them over.
        if (rutas[i] != nullptr) c->entrada_.soltados.emplace_back(rutas[i]);
    }
}

// Moves out the input gathered since the last call and resets it, then entregar_teclas hands the
// queued key and mouse events over with io, the frame input and the repaint plan.
EntradaMarco CapturaGlfw::tomar(ImGuiIO& io, PlanRepintado& plan, Instante ahora) {
    EntradaMarco e = std::move(entrada_);
    entrada_.limpiar();
    entregar_teclas(teclado_, io, e, plan, ahora);
    return e;
}

bool CapturaGlfw::tomar_perdida() {
    // Read and clear, so each loss is reported once.
    const bool p = perdida_;
    perdida_ = false;
    return p;
}

bool CapturaGlfw::tomar_actividad() {
    // Read and clear, as with the loss flag.
    const bool a = actividad_;
    actividad_ = false;
    return a;
}

// ---- Window and clipboard ports ----

void VentanaGlfw::poner_titulo(const std::string& titulo) { glfwSetWindowTitle(ventana_, titulo.c_str()); }

void VentanaGlfw::pedir_repintado(Duracion tras) {
    // A negative delay becomes zero, so no repaint is asked for before now.
    plan_.pedir(reloj_->ahora() + std::max(tras, Duracion::zero()));
}

void VentanaGlfw::pedir_repintado_zona(Duracion tras, float x0, float y0, float x1, float y1) {
    plan_.pedir_zona(reloj_->ahora() + std::max(tras, Duracion::zero()), {x0, y0, x1, y1});
}

namespace {

// 16 × 16 hands: '#' outline, '.' fill, blank transparent.
constexpr const char* MANO_ABIERTA[16] = {
    "       ##       ",
    "   ## #..###    ",
    "  #..##..#..#   ",
    "  #..##..#..# # ",
    "   #..#..#..##.#",
    "   #..#..#..#..#",
    " ## #.......#..#",
    "#..##..........#",
    "#...#.........# ",
    " #............# ",
    "  #...........# ",
    "  #..........#  ",
    "   #.........#  ",
    "    #.......#   ",
    "     #......#   ",
    "     #......#   ",
};
constexpr const char* MANO_CERRADA[16] = {
    "                ",
    "                ",
    "                ",
    "                ",
    "    ## ## ##    ",
    "   #..#..#..##  ",
    "   #..#..#..#.# ",
    "    #.........# ",
    "   ##.........# ",
    "  #...........# ",
    "  #...........# ",
    "   #.........#  ",
    "    #........#  ",
    "     #......#   ",
    "     #......#   ",
    "                ",
};

// Turns 16 strings of 16 characters into RGBA pixels: '.' opaque white, a blank transparent, any
// other character opaque black; the hot spot is the centre, (8, 8).
ImagenCursor de_dibujo(const char* const (&filas)[16]) {
    ImagenCursor im;
    im.ancho = im.alto = 16;
    im.x = im.y = 8;
    im.pixeles.reserve(16 * 16 * 4);
    for (const char* fila : filas)
        for (int x = 0; x < 16; ++x) {
            const char c = fila[x];
            const unsigned char v = c == '.' ? 255 : 0;
            const unsigned char a = c == ' ' ? 0 : 255;
            im.pixeles.insert(im.pixeles.end(), {v, v, v, a});
        }
    return im;
}

}  // namespace

// Only the two hands are drawn here; other shapes get nothing and fall back to GLFW's standard
// cursors.
std::optional<ImagenCursor> imagen_cursor(FormaPuntero forma) {
    if (forma == FormaPuntero::ManoAbierta) return de_dibujo(MANO_ABIERTA);
    if (forma == FormaPuntero::ManoCerrada) return de_dibujo(MANO_CERRADA);
    return std::nullopt;
}

VentanaGlfw::~VentanaGlfw() {
    // Cursors made on first use are destroyed with the window port.
    for (GLFWcursor* c : cursores_)
        if (c != nullptr) glfwDestroyCursor(c);
}

void VentanaGlfw::poner_cursor(FormaPuntero forma) {
    // Asking for the current shape again does nothing.
    if (forma == actual_) return;
    actual_ = forma;
    // One cursor per shape, indexed by the enum and made the first time that shape is asked for.
    GLFWcursor*& c = cursores_[static_cast<std::size_t>(forma)];
    if (c == nullptr) {
        if (std::optional<ImagenCursor> im = imagen_cursor(forma)) {
            GLFWimage g{im->ancho, im->alto, im->pixeles.data()};
            c = glfwCreateCursor(&g, im->x, im->y);
        } else {
            // GLFW 3.3 has no diagonal or all-way resize nor a "not allowed"
            // cursor: those stay the arrow, as in ImGui's own backend.
            switch (forma) {
                case FormaPuntero::Texto: c = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR); break;
                case FormaPuntero::Mano: c = glfwCreateStandardCursor(GLFW_HAND_CURSOR); break;
                case FormaPuntero::RedimensionarNS: c = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR); break;
                case FormaPuntero::RedimensionarEO: c = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR); break;
                default: break;
            }
        }
    }
    glfwSetCursor(ventana_, c);  // null: the system's arrow
}

std::string PortapapelesGlfw::leer() {
    const char* t = glfwGetClipboardString(ventana_);
    // A null from GLFW becomes an empty string.
    return t != nullptr ? std::string(t) : std::string();
}

void PortapapelesGlfw::escribir(const std::string& texto) { glfwSetClipboardString(ventana_, texto.c_str()); }

// ---- Native file dialogs ----

namespace {

// Looks for an executable file named programa in each PATH directory, with a default list when
// PATH is unset; an empty entry means the current directory, so "/usr/bin::/bin" checks /usr/bin,
// . and /bin.
bool en_path(const std::string& programa) {
    const char* path = std::getenv("PATH");
    std::string_view resto = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto corte = resto.find(':');
        std::string dir(resto.substr(0, corte));
        if (dir.empty()) dir = ".";
        const std::string ruta = dir + "/" + programa;
        if (::access(ruta.c_str(), X_OK) == 0) return true;
        if (corte == std::string_view::npos) return false;
        resto.remove_prefix(corte + 1);
    }
}

}  // namespace

std::optional<ProgramaDialogo> buscar_programa_dialogo() {
    // zenity is preferred when both are present.
    if (en_path("zenity")) return ProgramaDialogo::Zenity;
    if (en_path("kdialog")) return ProgramaDialogo::Kdialog;
    return std::nullopt;
}

// Builds the argument list for the chosen program; a filter is added only when it has an
// extension. For zenity, a filter named Texto with extension txt gives "--file-filter=Texto |
// *.txt"; kdialog takes a start path, the proposed name when saving or "." otherwise, before its
// filter.
std::vector<std::string> argumentos_dialogo(ProgramaDialogo programa, bool guardar,
                                            const std::optional<std::string>& titulo, const FiltroArchivo& filtro,
                                            const std::string& nombre_propuesto) {
    std::vector<std::string> a;
    const bool con_filtro = !filtro.extension.empty();
    if (programa == ProgramaDialogo::Zenity) {
        a = {"zenity", "--file-selection"};
        if (guardar) {
            a.push_back("--save");
            a.push_back("--confirm-overwrite");
        }
        if (titulo) a.push_back("--title=" + *titulo);
        if (guardar && !nombre_propuesto.empty()) a.push_back("--filename=" + nombre_propuesto);
        if (con_filtro) a.push_back("--file-filter=" + filtro.nombre + " | *." + filtro.extension);
    } else {
        a = {"kdialog"};
        if (titulo) {
            a.push_back("--title");
            a.push_back(*titulo);
        }
        a.push_back(guardar ? "--getsavefilename" : "--getopenfilename");
        a.push_back(guardar && !nombre_propuesto.empty() ? nombre_propuesto : std::string("."));
        if (con_filtro) a.push_back(filtro.nombre + " (*." + filtro.extension + ")");
    }
    return a;
}

// Runs the program found on PATH with stdin from /dev/null and stdout into a pipe, reads all its
// output, waits for it and returns the output with its exit code, -1 when it did not exit
// normally; nothing when there are no arguments or the pipe or spawn fails.
std::optional<SalidaProceso> ejecutar_proceso(const std::vector<std::string>& argumentos) {
    if (argumentos.empty()) return std::nullopt;
    int tubo[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of the child; the copy of the write end made
    // onto descriptor 1 does not carry the flag.
    if (::pipe2(tubo, O_CLOEXEC) != 0) return std::nullopt;

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 1);

    std::vector<char*> argv;
    argv.reserve(argumentos.size() + 1);
    for (const auto& s : argumentos) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    ::close(tubo[1]);
    if (rc != 0) {
        ::close(tubo[0]);
        return std::nullopt;
    }

    SalidaProceso r;
    char buf[4096];
    // The parent's write end is already closed, so read sees end of file once the child closes its
    // stdout.
    while (true) {
        const ssize_t n = ::read(tubo[0], buf, sizeof buf);
        if (n > 0) {
            r.salida.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(tubo[0]);
    int estado = 0;
    // waitpid is retried when interrupted; any other error returns the output without setting
    // estado.
    while (::waitpid(pid, &estado, 0) < 0) {
        if (errno != EINTR) return r;
    }
    r.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return r;
}

std::optional<std::filesystem::path> ruta_de_dialogo(const SalidaProceso& s) {
    if (s.estado != 0) return std::nullopt;  // 1: cancelled
    std::string t = s.salida;
    if (!t.empty() && t.back() == '\n') t.pop_back();
    if (t.empty()) return std::nullopt;
    return std::filesystem::path(t);
}

std::optional<std::filesystem::path> DialogosSistema::preguntar(std::vector<std::string> argumentos) {
    // Exit 0 answers, 1 is a cancel; anything else (or no start at all)
    // means the chooser could not be shown.
    auto s = ejecutar_proceso(argumentos);
    // sin_selector_ tells a chooser that could not be shown apart from a plain cancel.
    sin_selector_ = !s || (s->estado != 0 && s->estado != 1);
    if (!s) return std::nullopt;
    return ruta_de_dialogo(*s);
}

std::optional<std::filesystem::path> DialogosSistema::abrir(const std::string& titulo,
                                                            const FiltroArchivo& filtro) {
    // Without a dialog program there is no chooser at all.
    sin_selector_ = !programa_;
    if (!programa_) return std::nullopt;
    return preguntar(argumentos_dialogo(*programa_, false, titulo, filtro, {}));
}

std::optional<std::filesystem::path> DialogosSistema::guardar(const std::optional<std::string>& titulo,
                                                              const FiltroArchivo& filtro,
                                                              const std::string& nombre_propuesto) {
    sin_selector_ = !programa_;
    if (!programa_) return std::nullopt;
    return preguntar(argumentos_dialogo(*programa_, true, titulo, filtro, nombre_propuesto));
}

// ---- Links ----

std::optional<std::vector<std::string>> argumentos_enlace(const std::string& direccion) {
    // Only https addresses with something after the scheme are opened; a space, any control
    // character or DEL rejects the address, so it reaches xdg-open as one argument.
    constexpr std::string_view esquema = "https://";
    if (direccion.size() <= esquema.size() || direccion.compare(0, esquema.size(), esquema) != 0)
        return std::nullopt;
    for (unsigned char c : direccion)
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    return std::vector<std::string>{"xdg-open", direccion};
}

void EnlacesSistema::abrir(const std::string& direccion) {
    auto argumentos = argumentos_enlace(direccion);
    if (!argumentos) return;
    // All three of xdg-open's standard streams go to /dev/null.
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& a : *argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    // A failed spawn leaves no child to reap.
    if (rc != 0) return;
    // The browser may outlive us; xdg-open itself ends soon. Reaped apart so
    // the interface never waits and no zombie stays.
    std::thread([pid] {
        int estado = 0;
        while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace tolvani
