#include "mcp/herramientas.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <unicode/uchar.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "ejecucion/sin_ventana.hpp"
#include "diagrama/diagrama.hpp"
#include "diagrama/svg.hpp"
#include "exportar/pseudocodigo.hpp"
#include "mcp/archivo_heredado.hpp"
#include "mcp/catalogo.hpp"
#include "mcp/confinamiento.hpp"
#include "mcp/recursos.hpp"
#include "mcp/reporte_validacion.hpp"
#include "mcp/rutas.hpp"
#include "modelo/archivo.hpp"
#include "modelo/arbol.hpp"
#include "modelo/documento.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/lectura.hpp"
#include "texto/texto.hpp"
#include "validacion/validacion.hpp"

extern char** environ;

namespace tolvani {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::uint64_t PASOS_POR_OMISION = 20000;
constexpr std::uint64_t PASOS_MAXIMOS = 1000000;

SalidaHerramienta exito(json valor) { return {std::move(valor), std::nullopt}; }

// The budget of the request being served on this thread (the protocol
// loop serves one line at a time), else null.
thread_local PresupuestoEjecuciones* g_presupuesto = nullptr;

SalidaHerramienta falla(std::string texto) { return {nullptr, std::move(texto)}; }

// While it lives, the tool being served has the line's whole room for
// results, so that its result is what it would be alone; what it kept is
// then taken from what earlier messages of the batch left. A result that
// needs more than that is not given cut: cabe() is false and the batch is
// told to stop there (its loop gives the error that says where).
class LugarComoSola {
public:
    explicit LugarComoSola(PresupuestoEjecuciones& pr) : pr_(pr), quedan_(pr.resultados()) {
        pr_.fijar_resultados(MAX_RESULTADOS);
    }
    // What is not given takes no room.
    ~LugarComoSola() { pr_.fijar_resultados(gastado() <= quedan_ ? quedan_ - gastado() : quedan_); }
    LugarComoSola(const LugarComoSola&) = delete;
    LugarComoSola& operator=(const LugarComoSola&) = delete;

    bool cabe() {
        if (gastado() <= quedan_) return true;
        pr_.sin_lugar_para_resultado();
        return false;
    }
    SalidaHerramienta falla_sin_lugar() const {
        return falla(rellenar("El resultado no cabe en los {} bytes que quedan para las respuestas de esta línea",
                              {std::to_string(quedan_)}));
    }

private:
    std::size_t gastado() const { return MAX_RESULTADOS - std::min(pr_.resultados(), MAX_RESULTADOS); }

    PresupuestoEjecuciones& pr_;
    std::size_t quedan_;
};

// Runs the tool `f` with the request's budget, or a budget of its own, and
// gives its result only where it fits (LugarComoSola). A tool that writes
// files takes the LugarComoSola too, to check before it writes.
template <typename F>
SalidaHerramienta con_presupuesto(F&& f) {
    std::optional<PresupuestoEjecuciones> propio;
    PresupuestoEjecuciones& pr = g_presupuesto != nullptr ? *g_presupuesto : propio.emplace();
    LugarComoSola lugar(pr);
    SalidaHerramienta s;
    if constexpr (std::is_invocable_v<F&, PresupuestoEjecuciones&, LugarComoSola&>)
        s = f(pr, lugar);
    else
        s = f(pr);
    if (!lugar.cabe()) return lugar.falla_sin_lugar();
    return s;
}

// The program of a tool's arguments, loaded within what is left of the
// request's time and memory. While it lives its tree stays charged to the
// budget, so that a run, a layout or an export gets only the rest.
class Carga {
public:
    Carga(const fs::path& raiz, const json& args, PresupuestoEjecuciones& p) : p_(p), cota_(p.cota()) {
        ProgramaLeido leido = mcp_cargar_programa(raiz, args, cota_);
        if (leido.programa) {
            programa_ = std::make_shared<const Programa>(std::move(*leido.programa));
            cargado_ = p_.cargar(cota_.usada());
        } else {
            error_ = std::move(leido.error);
        }
    }
    ~Carga() { p_.soltar(cargado_); }
    Carga(const Carga&) = delete;
    Carga& operator=(const Carga&) = delete;

    explicit operator bool() const { return programa_ != nullptr; }
    const Programa& programa() const { return *programa_; }
    // The same program for runs that share it.
    const std::shared_ptr<const Programa>& compartido() const { return programa_; }
    std::string& error() { return error_; }

private:
    PresupuestoEjecuciones& p_;
    Cota cota_;
    std::shared_ptr<const Programa> programa_;
    std::string error_;
    std::size_t cargado_ = 0;
};

// A failure message quotes at most this much of an output.
constexpr std::size_t MAX_CITA = std::size_t{64} << 10;

// File names need not be UTF-8; a JSON text must be.
std::string texto_unicode(std::string_view s) {
    if (es_utf8_valido(s)) return std::string(s);
    std::string r;
    for (std::size_t i = 0; i < s.size();) agregar_utf8(r, siguiente_escalar(s, i));
    return r;
}

std::string relativa(const fs::path& raiz, const fs::path& ruta) {
    return texto_unicode(ruta_relativa(raiz, ruta).string());
}

// The validation report as the failure text of a tool that does not run an
// invalid program; nothing (and nothing charged) when the program is valid.
std::optional<std::string> falla_si_invalido(const Programa& programa, PresupuestoEjecuciones& pr) {
    Cota cota = pr.cota();
    const ErroresValidacion errores = validar_programa(programa, cota);
    if (errores.empty()) return std::nullopt;
    // The findings are held while the report is made from them.
    const CargaTemporal hallazgos(pr, cota.usada());
    return volcar_json(mcp_reporte_validacion(programa, errores, pr), true);
}

// Writes `bytes` at `ruta` (resolved inside the project). The missing
// folders are made from the root's descriptor and the file is written through
// its folder's descriptor; when the write fails, the folders made for it go
// away again.
std::optional<std::string> escribir_en_proyecto(const fs::path& raiz, const fs::path& ruta, std::string_view bytes) {
    std::string error;
    RaizAbierta r = abrir_raiz(raiz, error);
    if (!r.fd) return error_escritura(error);
    const fs::path relativa = ruta_relativa(raiz, ruta);
    std::vector<CarpetaCreada> creadas;
    int c = abrir_carpeta_creando(r, relativa.parent_path(), creadas);
    if (c < 0) {
        quitar_carpetas_creadas(creadas);
        return error_escritura(texto_errno(-c));
    }
    Descriptor carpeta(c);
    if (auto e = escribir_atomico_en(carpeta.get(), relativa.filename().string(), bytes, ModoArchivo::Publico)) {
        quitar_carpetas_creadas(creadas);
        return error_escritura(*e);
    }
    return std::nullopt;
}

// ---- tolvani_guia -----------------------------------------------------------

std::string seccion_de_guia(std::string_view guia, const json& argumentos) {
    const std::string* seccion = miembro_texto(argumentos, "seccion");
    if (!seccion || recortar(*seccion).empty()) return std::string(guia);
    const std::string buscado = minusculas(*seccion);

    std::vector<std::string_view> piezas;
    std::size_t inicio = 0;
    for (;;) {
        std::size_t corte = guia.find("\n## ", inicio);
        if (corte == std::string_view::npos) {
            piezas.push_back(guia.substr(inicio));
            break;
        }
        piezas.push_back(guia.substr(inicio, corte - inicio));
        inicio = corte + 4;
    }
    for (std::string_view pieza : piezas) {
        std::string_view linea = pieza.substr(0, pieza.find('\n'));
        if (linea.size() < pieza.size() && linea.ends_with('\r')) linea.remove_suffix(1);
        if (minusculas(linea).find(buscado) != std::string::npos) return "## " + std::string(pieza);
    }
    return std::string(guia);
}

// ---- tolvani_ejecutar / tolvani_probar_casos -------------------------------

std::uint64_t limite_de_pasos(const json& argumentos) {
    const json* m = miembro(argumentos, "max_pasos");
    if (!m) return PASOS_POR_OMISION;
    if (m->is_number_unsigned()) return std::min<std::uint64_t>(m->get<std::uint64_t>(), PASOS_MAXIMOS);
    if (m->is_number_integer() && m->get<std::int64_t>() >= 0)
        return std::min<std::uint64_t>(static_cast<std::uint64_t>(m->get<std::int64_t>()), PASOS_MAXIMOS);
    return PASOS_POR_OMISION;
}

// Non-printable per Unicode (separators but the blank, controls, format,
// private use, surrogates, unassigned).
bool imprimible(char32_t c) {
    if (c == U' ') return true;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return false;
        default:
            return true;
    }
}

// A text in double quotes, escaped so that invisible and combining
// characters can be told apart in a failure message.
std::string citar(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    std::string r = "\"";
    for (char32_t c : a_escalares(s)) {
        switch (c) {
            case U'"': r += "\\\""; continue;
            case U'\\': r += "\\\\"; continue;
            case U'\n': r += "\\n"; continue;
            case U'\r': r += "\\r"; continue;
            case U'\t': r += "\\t"; continue;
            case U'\0': r += "\\0"; continue;
            default: break;
        }
        if (!imprimible(c) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND)) {
            std::string h;
            std::uint32_t v = c;
            do {
                h.insert(h.begin(), hex[v & 0xF]);
                v >>= 4;
            } while (v != 0);
            r += "\\u{" + h + "}";
        } else {
            agregar_utf8(r, c);
        }
    }
    r += '"';
    return r;
}

// The quote of `s`, cut with the mark past what a reply's results hold,
// which it could never be shown beyond: a text of unprintable characters
// quotes each in six bytes, and a needle of 64 MiB would take hundreds.
std::string citar_acotado(std::string_view s) {
    return acotar_texto(citar(s.substr(0, MAX_RESULTADOS)), MAX_RESULTADOS);
}

std::string citar_lista(const std::vector<std::string_view>& lineas) {
    std::string r = "[";
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        if (i > 0) r += ", ";
        if (r.size() > MAX_CITA) {
            r = acotar_texto(std::move(r), MAX_CITA);
            break;
        }
        r += citar(lineas[i].substr(0, MAX_CITA));
    }
    r += ']';
    return r;
}

// Finds a text in lines in time linear in their length (Knuth, Morris and
// Pratt): a needle of many 'a' and one 'b' against an output of many 'a'
// costs what a plain one does. Its table and its work are charged to the
// cota, so a long search stops at the request's deadline.
class Buscador {
public:
    Buscador(std::string_view aguja, Cota& cota) : aguja_(aguja), cota_(cota) {
        cota_.cargar(aguja.size() * sizeof(std::uint32_t));
        borde_.resize(aguja.size());
        // borde_[i]: the longest proper prefix of aguja[0..i] that ends it too.
        std::uint32_t k = 0;
        for (std::size_t i = 1; i < aguja.size(); ++i) {
            if (i % TRAMO == 0) cota_.paso();
            while (k > 0 && aguja[i] != aguja[k]) k = borde_[k - 1];
            if (aguja[i] == aguja[k]) ++k;
            borde_[i] = k;
        }
    }
    ~Buscador() { cota_.soltar(aguja_.size() * sizeof(std::uint32_t)); }
    Buscador(const Buscador&) = delete;
    Buscador& operator=(const Buscador&) = delete;

    bool en(std::string_view texto) {
        cota_.paso();
        if (aguja_.empty()) return true;
        if (texto.size() < aguja_.size()) return false;
        std::size_t k = 0;
        for (std::size_t i = 0; i < texto.size(); ++i) {
            if (i % TRAMO == TRAMO - 1) cota_.paso();
            while (k > 0 && texto[i] != aguja_[k]) k = borde_[k - 1];
            if (texto[i] == aguja_[k] && ++k == aguja_.size()) return true;
        }
        return false;
    }

private:
    // Bytes between two steps charged to the cota.
    static constexpr std::size_t TRAMO = 4096;
    std::string_view aguja_;
    Cota& cota_;
    std::vector<std::uint32_t> borde_;
};

// The result of one case, run on the program its cases share. Throws
// CotaAgotada when the request's time or memory runs out in its checks.
json resultado_caso(const std::shared_ptr<const Programa>& programa, const json& caso,
                    const std::optional<std::string>& funcion, PresupuestoEjecuciones& p) {
    static const json nulo;
    const json& c = caso.is_object() ? caso : nulo;
    const json* entradas = miembro(c, "entradas");
    // Whole, for the comparisons; the result is cut to the reply afterwards.
    json reporte = ejecutar_con_presupuesto(programa, lista_de_textos(entradas ? *entradas : nulo),
                                            PASOS_POR_OMISION, funcion, p, true, SIZE_MAX);
    Cota cota = p.cota();

    // The output lines are read where the report holds them (texts, always).
    json salida_j = json::array();
    if (auto s = reporte.find("salida"); s != reporte.end() && s->is_array()) salida_j = std::move(*s);
    std::vector<std::string_view> salida;
    salida.reserve(salida_j.size());
    for (const json& l : salida_j)
        salida.push_back(l.is_string() ? std::string_view(l.get_ref<const std::string&>()) : std::string_view());
    const std::string* estado_p = miembro_texto(reporte, "estado");
    const std::string estado = estado_p ? *estado_p : std::string();

    json fallas = json::array();
    if (const json* esperada_j = miembro(c, "salida_esperada"); esperada_j && esperada_j->is_array()) {
        const std::vector<std::string> esperada = lista_de_textos(*esperada_j);
        const std::vector<std::string_view> vista(esperada.begin(), esperada.end());
        if (vista != salida)
            fallas.push_back(rellenar("salida {} ≠ esperada {}", {citar_lista(salida), citar_lista(vista)}));
    }
    const json* contiene_j = miembro(c, "contiene");
    for (const std::string& t : lista_de_textos(contiene_j ? *contiene_j : nulo)) {
        Buscador buscador(t, cota);
        if (std::none_of(salida.begin(), salida.end(), [&](std::string_view l) { return buscador.en(l); }))
            fallas.push_back(rellenar("la salida no contiene {}", {citar_acotado(t)}));
    }
    const std::string* esperado_p = miembro_texto(c, "estado_esperado");
    const std::string esperado = esperado_p ? *esperado_p : std::string("terminado");
    if (esperado != estado) {
        std::string detalle;
        if (const json* error = miembro(reporte, "error"); error && error->is_object())
            if (const std::string* m = miembro_texto(*error, "mensaje")) detalle = rellenar(" ({})", {*m});
        fallas.push_back(rellenar("estado '{}'{} ≠ esperado '{}'", {estado, detalle, esperado}));
    }

    const json* nombre = miembro(c, "nombre");
    const json* pasos = miembro(reporte, "pasos");
    const bool pasa = fallas.empty();
    return {{"caso", nombre ? *nombre : json()},
            {"estado", estado},
            {"fallas", std::move(fallas)},
            {"pasa", pasa},
            {"pasos", pasos ? *pasos : json()},
            {"salida", std::move(salida_j)}};
}

// Where a case's result stands in the reply's text: an element of the
// result's "resultados".
constexpr int NIVEL_CASO = 2;
// The least share of the reply a case's result is cut to: with many cases
// the reply fills up and the rest are not run, rather than every result
// being cut to nothing.
constexpr std::size_t MINIMO_CASO = 4096;
// Room kept in the reply for the result's own members and its note.
constexpr std::size_t RESERVA_CASOS = 512;

// The bytes a case's result takes in the reply's text: its line break and
// indentation, its text, its comma.
std::size_t largo_caso(const json& r) { return 2 + 2 * NIVEL_CASO + largo_json(r, true, true, NIVEL_CASO) + 1; }

// The result cut to about `parte` bytes of the reply's text, and what it
// takes then. acotar_json measures compact JSON: its bound is scaled by how
// much larger this result is once indented and escaped, an eighth to spare.
std::size_t acotar_caso(json& r, std::size_t parte) {
    const std::size_t escrito = largo_caso(r);
    if (escrito <= parte) return escrito;
    const long double escala = static_cast<long double>(tamano_json(r)) / static_cast<long double>(escrito);
    acotar_json(r, static_cast<std::size_t>(static_cast<long double>(parte) * escala * 7 / 8));
    return largo_caso(r);
}

// ---- tolvani_guardar / tolvani_svg -------------------------------------------

// Why a file is not written once the request has written its share.
std::string motivo_escritura(const PresupuestoEjecuciones& pr) {
    return rellenar("los archivos que escribe una solicitud suman a lo más {} bytes y a esta le quedan {}",
                    {std::to_string(MAX_ESCRITURA), std::to_string(pr.escritura())});
}

// What laying out one block holds: its node, box and insertion point, two
// connectors (248 + 120 + 96 + 2 × 88 bytes) and its caption, kept twice.
constexpr std::size_t BYTES_DIAGRAMA_POR_BLOQUE = 768;

// The largest image the request may still write, and why it stops there.
struct LimiteSvg {
    std::size_t bytes;
    std::string motivo;
};

LimiteSvg limite_svg(const PresupuestoEjecuciones& pr, const Cota& cota) {
    LimiteSvg l{MAX_BYTES_SVG, rellenar("la imagen SVG pasaría de {} bytes (64 MiB), el máximo de una imagen",
                                        {std::to_string(MAX_BYTES_SVG)})};
    if (pr.escritura() < l.bytes) l = {pr.escritura(), motivo_escritura(pr)};
    const std::size_t libre = cota.memoria() - std::min(cota.usada(), cota.memoria());
    if (libre < l.bytes) l = {libre, mensaje_memoria_agotada(cota.memoria())};
    return l;
}

// The image of `f`, or why not. A function with more blocks than the bound
// lets through is refused before its layout is made; the layout is charged
// to the request's memory, and the document stops at the bound.
ResultadoMcp<std::string> svg_acotado(const Funcion& f, std::string_view titulo, PresupuestoEjecuciones& pr) {
    ResultadoMcp<std::string> r;
    try {
        Cota cota = pr.cota();
        const std::size_t bloques = contar_bloques(f.body);
        if (LimiteSvg l = limite_svg(pr, cota); bloques > l.bytes / MIN_BYTES_SVG_POR_BLOQUE) {
            r.error = std::move(l.motivo);
            return r;
        }
        cota.cargar(bloques * BYTES_DIAGRAMA_POR_BLOQUE);
        const LimiteSvg l = limite_svg(pr, cota);
        cota.mirar_reloj();
        const DiagramaFuncion d = diagramar_funcion(f, medidor_estimado());
        cota.mirar_reloj();
        r.valor = diagrama_a_svg(d, titulo, l.bytes, cota);
        if (!r.valor) r.error = l.motivo;
    } catch (const CotaAgotada& e) {
        r.error = e.mensaje();
    }
    return r;
}

// ---- tolvani_listar -------------------------------------------------------------

// The fields of the listing entry of an open file, all but "ruta", read
// within what is left of the request.
json entrada_de_listado(int fd, const PresupuestoEjecuciones& pr) {
    ProgramaLeido p;
    Cota cota = pr.cota();
    {
        std::string texto;
        if (!leer_texto_utf8_fd(fd, texto, p.error)) return {{"error", std::move(p.error)}};
        p = leer_programa(texto, cota);
    }
    if (!p.programa) return {{"error", std::move(p.error)}};
    bool valido = false;
    try {
        valido = validar_programa(*p.programa, cota).empty();
    } catch (const CotaAgotada& e) {
        return {{"error", e.mensaje()}};
    }
    return {{"funciones", p.programa->functions.size()}, {"titulo", p.programa->title}, {"valido", valido}};
}

// ---- tolvani_abrir ------------------------------------------------------------

std::mutex mutex_ejecutable;
std::optional<fs::path> ejecutable_sustituto;

// Editors started and not reaped yet. A place is taken before starting one
// and given back by the thread that reaps it, or at once when none started.
std::atomic<int> ventanas_abiertas{0};

class PlazaVentana {
public:
    PlazaVentana() {
        int n = ventanas_abiertas.load();
        do {
            if (n >= MAX_VENTANAS_ABIERTAS) return;
        } while (!ventanas_abiertas.compare_exchange_weak(n, n + 1));
        tomada_ = true;
    }
    ~PlazaVentana() {
        if (tomada_) soltar();
    }
    PlazaVentana(const PlazaVentana&) = delete;
    PlazaVentana& operator=(const PlazaVentana&) = delete;
    explicit operator bool() const { return tomada_; }
    // The started editor's reaper gives it back.
    void ceder() { tomada_ = false; }
    static void soltar() { ventanas_abiertas.fetch_sub(1); }

private:
    bool tomada_ = false;
};

std::optional<fs::path> ejecutable_propio(std::string& error) {
    {
        std::lock_guard<std::mutex> l(mutex_ejecutable);
        if (ejecutable_sustituto) return ejecutable_sustituto;
    }
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    return p;
}

// Starts `ejecutable ruta` in a session of its own, with its standard input
// and output on the null device (they are the protocol's streams), standard
// error inherited (the client's log), the checked file open on its
// descriptor FD_ARCHIVO_HEREDADO and no other descriptor: whatever the
// server inherited without close-on-exec stays with the server. A detached
// thread reaps it so no zombie stays. At most MAX_VENTANAS_ABIERTAS run at once.
std::optional<std::string> iniciar_proceso(const fs::path& ejecutable, const fs::path& ruta, int archivo) {
    PlazaVentana plaza;
    if (!plaza)
        return rellenar("ya hay {} ventanas abiertas desde este servidor, el máximo; cierra una para abrir {}",
                        {std::to_string(MAX_VENTANAS_ABIERTAS), ruta.string()});
    posix_spawn_file_actions_t acciones;
    posix_spawnattr_t atributos;
    if (int e = posix_spawn_file_actions_init(&acciones)) return texto_errno(e);
    if (int e = posix_spawnattr_init(&atributos)) {
        posix_spawn_file_actions_destroy(&acciones);
        return texto_errno(e);
    }
    int e = 0;
    for (int fd : {0, 1}) {
        if (e == 0) e = posix_spawn_file_actions_addopen(&acciones, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    if (e == 0) e = posix_spawn_file_actions_adddup2(&acciones, archivo, FD_ARCHIVO_HEREDADO);
    if (e == 0) e = posix_spawn_file_actions_addclosefrom_np(&acciones, FD_ARCHIVO_HEREDADO + 1);
    if (e == 0) e = posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    if (e == 0) {
        std::string a0 = ejecutable.string();
        std::string a1 = ruta.string();
        std::vector<char*> argv = {a0.data(), a1.data(), nullptr};
        std::string variable = std::string(VARIABLE_ARCHIVO_HEREDADO) + "=" + std::to_string(FD_ARCHIVO_HEREDADO);
        std::vector<char*> entorno;
        for (char** v = environ; *v != nullptr; ++v)
            if (!std::string_view(*v).starts_with(std::string(VARIABLE_ARCHIVO_HEREDADO) + "=")) entorno.push_back(*v);
        entorno.push_back(variable.data());
        entorno.push_back(nullptr);
        e = posix_spawn(&pid, a0.c_str(), &acciones, &atributos, argv.data(), entorno.data());
    }
    posix_spawn_file_actions_destroy(&acciones);
    posix_spawnattr_destroy(&atributos);
    if (e != 0) return texto_errno(e);
    std::thread([pid] {
        int estado = 0;
        while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
        }
        PlazaVentana::soltar();
    }).detach();
    plaza.ceder();
    return std::nullopt;
}

// ---- the tools ----------------------------------------------------------------

}  // namespace

namespace herramienta {

SalidaHerramienta guia(const fs::path&, const json& args) { return exito(seccion_de_guia(GUIA_IA, args)); }

SalidaHerramienta validar(const fs::path& raiz, const json& args) {
    return con_presupuesto([&](PresupuestoEjecuciones& pr) {
        Carga p(raiz, args, pr);
        if (!p) return falla(std::move(p.error()));
        return exito(mcp_reporte_validacion(p.programa(), pr));
    });
}

SalidaHerramienta ejecutar(const fs::path& raiz, const json& args) {
    return con_presupuesto([&](PresupuestoEjecuciones& pr) {
        Carga p(raiz, args, pr);
        if (!p) return falla(std::move(p.error()));
        if (auto t = falla_si_invalido(p.programa(), pr)) return falla(std::move(*t));
        const json* entradas = miembro(args, "entradas");
        std::vector<std::string> lista = entradas ? lista_de_textos(*entradas) : std::vector<std::string>{};
        const std::uint64_t limite = limite_de_pasos(args);
        auto funcion = mcp_argumento_funcion(p.programa().functions, args);
        if (!funcion) return falla(std::move(funcion.error));
        std::size_t t = 0;
        json r = ejecutar_con_presupuesto(p.compartido(), lista, limite, *funcion.valor, pr, true, MAX_RESULTADOS, &t);
        pr.gastar_resultados(t);
        pr.cargar(t);
        return exito(std::move(r));
    });
}

SalidaHerramienta probar_casos(const fs::path& raiz, const json& args) {
    return con_presupuesto([&](PresupuestoEjecuciones& pr, LugarComoSola& lugar) {
        Carga p(raiz, args, pr);
        if (!p) return falla(std::move(p.error()));
        if (auto t = falla_si_invalido(p.programa(), pr)) return falla(std::move(*t));
        const json* casos = miembro(args, "casos");
        if (!casos || !casos->is_array() || casos->empty()) return falla("Falta 'casos'.");
        auto funcion = mcp_argumento_funcion(p.programa().functions, args);
        if (!funcion) return falla(std::move(funcion.error));
        json resultados = json::array();
        std::uint64_t pasan = 0;
        const std::size_t total = casos->size();
        // Why the cases stopped before the last one, if they did.
        std::optional<std::string> motivo;
        for (std::size_t i = 0; i < total; ++i) {
            // Every case shares the request's memory, time and reply: what
            // one keeps is taken from what the next may use, and each keeps
            // at most its share of the reply left, or MINIMO_CASO.
            const std::size_t libre = pr.resultados() > RESERVA_CASOS ? pr.resultados() - RESERVA_CASOS : 0;
            if (pr.vencido()) {
                motivo = minusculas(mensaje_tiempo_agotado(pr.tiempo()));
            } else if (pr.memoria() == 0) {
                motivo = "no queda memoria en esta solicitud";
            } else if (libre < MINIMO_CASO) {
                motivo = rellenar("la respuesta llegó a su máximo de {} bytes", {std::to_string(MAX_RESULTADOS)});
            } else {
                try {
                    json r = resultado_caso(p.compartido(), (*casos)[i], *funcion.valor, pr);
                    const std::size_t t = acotar_caso(r, std::max(libre / (total - i), MINIMO_CASO));
                    if (t <= libre) {
                        if (r["pasa"].get<bool>()) ++pasan;
                        pr.gastar_resultados(t);
                        pr.cargar(t);
                        // No more cases are run for a reply the batch has no room left to give.
                        if (!lugar.cabe()) return lugar.falla_sin_lugar();
                        resultados.push_back(std::move(r));
                        continue;
                    }
                    motivo = rellenar("la respuesta llegó a su máximo de {} bytes", {std::to_string(MAX_RESULTADOS)});
                } catch (const CotaAgotada& e) {
                    motivo = minusculas(e.mensaje());
                }
            }
            break;
        }
        json resultado = {{"pasan", pasan}, {"resultados", std::move(resultados)}, {"total", total}};
        if (motivo) {
            const std::string mostrados = std::to_string(resultado["resultados"].size());
            resultado["nota"] = rellenar("Resultados incompletos: se muestran los primeros {} de {} casos; {}.",
                                         {mostrados, std::to_string(total), *motivo});
        }
        return exito(std::move(resultado));
    });
}

SalidaHerramienta guardar(const fs::path& raiz, const json& args) {
    return con_presupuesto([&](PresupuestoEjecuciones& pr, LugarComoSola& lugar) {
        Carga p(raiz, args, pr);
        if (!p) return falla(std::move(p.error()));
        const std::string* ruta_arg = miembro_texto(args, "ruta");
        if (!ruta_arg) return falla("Falta 'ruta'.");
        auto ruta = mcp_ruta_en_proyecto(raiz, *ruta_arg, ".tolvani");
        if (!ruta) return falla(std::move(ruta.error));
        json reporte = mcp_reporte_validacion(p.programa(), pr);
        // Nothing is written for a reply the batch has no room left to give.
        if (!lugar.cabe()) return lugar.falla_sin_lugar();
        const json* forzar = miembro(args, "forzar");
        const bool forzado = forzar && forzar->is_boolean() && forzar->get<bool>();
        if (!reporte["valido"].get<bool>() && !forzado)
            return falla(rellenar(
                "No se guardó: el diagrama tiene errores (usa forzar=true para guardarlo de todos modos).\n{}",
                {volcar_json(reporte, true)}));
        const std::string rel = relativa(raiz, *ruta.valor);
        // Nothing is written that tolvani_leer and the editor would refuse,
        // and the document stops at that bound: a program of a few megabytes
        // can indent to a document of gigabytes.
        const std::size_t maximo = std::min(MAX_BYTES_PROGRAMA, pr.escritura());
        std::optional<std::string> texto;
        try {
            Cota cota = pr.cota();
            texto = programa_a_json_acotado(p.programa(), maximo, &cota);
        } catch (const CotaAgotada& e) {
            return falla(rellenar("No se guardó {}: {}", {rel, e.mensaje()}));
        }
        if (!texto && maximo < MAX_BYTES_PROGRAMA)
            return falla(rellenar("No se guardó {}: {}", {rel, motivo_escritura(pr)}));
        if (!texto)
            return falla(rellenar("No se guardó {}: el programa ocupa más de {} bytes y un archivo de programa puede "
                                  "tener a lo más {} (64 MiB).",
                                  {rel, std::to_string(MAX_BYTES_PROGRAMA), std::to_string(MAX_BYTES_PROGRAMA)}));
        if (auto e = escribir_en_proyecto(raiz, *ruta.valor, *texto)) return falla(std::move(*e));
        pr.gastar_escritura(texto->size());
        json resultado = {{"errores", std::move(reporte["errores"])},
                          {"guardado", rel},
                          {"valido", std::move(reporte["valido"])}};
        if (auto nota = reporte.find("nota"); nota != reporte.end()) resultado["nota"] = std::move(*nota);
        return exito(std::move(resultado));
    });
}

SalidaHerramienta leer(const fs::path& raiz, const json& args) {
    return con_presupuesto([&](PresupuestoEjecuciones& presupuesto) {
        Carga p(raiz, args, presupuesto);
        if (!p) return falla(std::move(p.error()));
        const Programa& pr = p.programa();
        // The program goes back whole or not at all: its value would take
        // several times the memory of its text, and a cut program is no program.
        const std::size_t t = programa_a_json(pr, false).size();
        if (t > presupuesto.resultados())
            return falla(rellenar("El programa ocupa {} bytes en JSON y una respuesta puede llevar a lo más {}.",
                                  {std::to_string(t), std::to_string(presupuesto.resultados())}));
        json valor = {{"author", pr.author},
                      {"description", pr.description},
                      {"format", pr.format},
                      {"title", pr.title},
                      {"version", pr.version}};
        campo_funciones_a_valor(valor, pr.functions);
        presupuesto.gastar_resultados(t);
        presupuesto.cargar(t);
        return exito({{"programa", std::move(valor)}, {"validacion", mcp_reporte_validacion(pr, presupuesto)}});
    });
}

SalidaHerramienta listar(const fs::path& raiz, const json& args) {
    fs::path carpeta = raiz;
    if (const std::string* c = miembro_texto(args, "carpeta")) {
        auto r = mcp_ruta_en_proyecto(raiz, *c, {}, "carpeta");
        if (!r) return falla(std::move(r.error));
        carpeta = std::move(*r.valor);
    }
    return con_presupuesto([&](PresupuestoEjecuciones& pr) {
        std::vector<fs::path> rutas;
        const bool completo = listar_programas(carpeta, rutas, 0, raiz);
        json diagramas = json::array();
        std::optional<std::string> nota;
        const std::string sin_tiempo = rellenar("Listado incompleto: {}", {minusculas(mensaje_tiempo_agotado(pr.tiempo()))});
        // A file reached again through a link is read once: its entry's
        // fields are kept by device and inode.
        std::map<std::pair<dev_t, ino_t>, json> leidos;
        std::size_t tamano = 2;
        for (const fs::path& ruta : rutas) {
            if (pr.vencido()) {
                nota = sin_tiempo;
                break;
            }
            json entrada;
            std::string error;
            // A link to a file is read where it leads, while that is inside.
            Descriptor fd = abrir_archivo_proyecto(raiz, ruta, error, /*seguir_enlace_final=*/true);
            struct stat st {};
            if (!fd || ::fstat(fd.get(), &st) != 0) {
                entrada = {{"error", fd ? texto_errno(errno) : error}};
            } else {
                const std::pair<dev_t, ino_t> clave{st.st_dev, st.st_ino};
                auto hallado = leidos.find(clave);
                if (hallado == leidos.end()) {
                    json campos = entrada_de_listado(fd.get(), pr);
                    if (pr.vencido()) {
                        nota = sin_tiempo;
                        break;
                    }
                    hallado = leidos.emplace(clave, std::move(campos)).first;
                }
                entrada = hallado->second;
            }
            entrada["ruta"] = relativa(raiz, ruta);
            const std::size_t t = tamano_json(entrada) + 1;
            if (tamano + t > pr.resultados()) {
                nota = rellenar("Listado incompleto: la respuesta llegó a su máximo de {} bytes",
                                {std::to_string(pr.resultados())});
                break;
            }
            tamano += t;
            diagramas.push_back(std::move(entrada));
        }
        pr.gastar_resultados(tamano);
        pr.cargar(tamano);
        if (!nota && !completo)
            nota = rellenar("Listado incompleto: se revisaron {} entradas, el máximo",
                            {std::to_string(MAX_ENTRADAS_LISTADO)});
        json resultado = {{"diagramas", std::move(diagramas)}};
        if (nota) resultado["nota"] = std::move(*nota);
        return exito(std::move(resultado));
    });
}

SalidaHerramienta pseudocodigo(const fs::path& raiz, const json& args) {
    return con_presupuesto([&](PresupuestoEjecuciones& pr) {
        Carga p(raiz, args, pr);
        if (!p) return falla(std::move(p.error()));
        try {
            Cota cota = pr.cota();
            std::string texto = pseudocodigo_programa(p.programa(), pr.resultados(), cota);
            texto = acotar_texto(std::move(texto), pr.resultados());
            pr.gastar_resultados(texto.size());
            pr.cargar(texto.size());
            return exito(std::move(texto));
        } catch (const CotaAgotada& e) {
            return falla(e.mensaje());
        }
    });
}

SalidaHerramienta svg(const fs::path& raiz, const json& args) {
    return con_presupuesto([&](PresupuestoEjecuciones& presupuesto) {
        Carga p(raiz, args, presupuesto);
        if (!p) return falla(std::move(p.error()));
        const Programa& pr = p.programa();
        const Funcion* f = nullptr;
        if (const std::string* nombre = miembro_texto(args, "funcion")) {
            f = buscar_funcion(pr.functions, *nombre);
            if (!f) return falla(rellenar("No existe la función '{}'", {*nombre}));
        } else if (!pr.functions.empty()) {
            f = &pr.functions.front();
        } else {
            return falla(rellenar("No existe la función '{}'", {"Main"}));
        }
        const std::string* salida = miembro_texto(args, "salida");
        if (!salida) return falla("Falta 'salida'.");
        auto ruta = mcp_ruta_en_proyecto(raiz, *salida, ".svg", "salida");
        if (!ruta) return falla(std::move(ruta.error));
        const std::string rel = relativa(raiz, *ruta.valor);
        auto svg = svg_acotado(*f, rellenar("{} — {}", {pr.title, f->name}), presupuesto);
        if (!svg) return falla(rellenar("No se guardó {}: {}", {rel, svg.error}));
        if (auto e = escribir_en_proyecto(raiz, *ruta.valor, *svg.valor)) return falla(std::move(*e));
        presupuesto.gastar_escritura(svg.valor->size());
        return exito({{"guardado", rel}});
    });
}

SalidaHerramienta abrir(const fs::path& raiz, const json& args) {
    const std::string* ruta_arg = miembro_texto(args, "ruta");
    if (!ruta_arg) return falla("Falta 'ruta'.");
    auto ruta = mcp_ruta_en_proyecto(raiz, *ruta_arg);
    if (!ruta) return falla(std::move(ruta.error));
    // The file is opened here, inside the project, and the editor gets this
    // very descriptor: nothing swapped after the check can change what opens.
    Descriptor archivo;
    {
        std::string error;
        RaizAbierta r = abrir_raiz(raiz, error);
        // Without waiting: a FIFO with no writer would hold the server forever.
        int fd = r.fd ? abrir_en_raiz(r, ruta_relativa(raiz, *ruta.valor), O_RDONLY | O_NONBLOCK) : -ENOENT;
        if (fd == -ENOENT || fd == -ENOTDIR) return falla(rellenar("No existe {}", {ruta.valor->string()}));
        if (fd < 0) return falla(rellenar("No se pudo leer {}: {}", {ruta.valor->string(), motivo_apertura(-fd)}));
        archivo = Descriptor(fd);
        // A folder passes (the editor then opens on nothing); a FIFO, device
        // or socket is refused as the tools that read refuse it.
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return falla(rellenar("No se pudo leer {}: {}", {ruta.valor->string(), texto_errno(errno)}));
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            return falla(rellenar("No se pudo leer {}: {}", {ruta.valor->string(), MENSAJE_NO_REGULAR}));
        // Away from the number it goes to in the child (dup2 onto itself
        // would keep its close-on-exec flag).
        if (fd == FD_ARCHIVO_HEREDADO) {
            const int otro = ::fcntl(fd, F_DUPFD_CLOEXEC, FD_ARCHIVO_HEREDADO + 1);
            if (otro < 0) return falla(error_abrir_app(texto_errno(errno)));
            archivo = Descriptor(otro);
        }
    }
    std::string error;
    std::optional<fs::path> ejecutable = ejecutable_propio(error);
    if (!ejecutable) return falla(std::move(error));
    if (auto e = iniciar_proceso(*ejecutable, *ruta.valor, archivo.get())) return falla(error_abrir_app(*e));
    return exito({{"abierto", relativa(raiz, *ruta.valor)}});
}

}  // namespace herramienta

std::string error_escritura(std::string_view t) { return rellenar("No se pudo escribir: {}", {t}); }
std::string error_abrir_app(std::string_view t) { return rellenar("No se pudo abrir Tolvani: {}", {t}); }

AmbitoPresupuesto::AmbitoPresupuesto(PresupuestoEjecuciones& p) : anterior_(g_presupuesto) { g_presupuesto = &p; }
AmbitoPresupuesto::~AmbitoPresupuesto() { g_presupuesto = anterior_; }

void fijar_ejecutable_abrir(std::optional<fs::path> ejecutable) {
    std::lock_guard<std::mutex> l(mutex_ejecutable);
    ejecutable_sustituto = std::move(ejecutable);
}

SalidaHerramienta mcp_herramienta(std::string_view nombre, const json& argumentos, const fs::path& raiz) {
    const HerramientaMcp* h = mcp_buscar_herramienta(nombre);
    if (h == nullptr) return falla(rellenar("Herramienta desconocida: {}", {nombre}));
    try {
        return h->manejar(raiz, argumentos);
    } catch (const CotaAgotada& e) {
        // A stage past the request's time or memory ends the call with its text.
        return falla(e.mensaje());
    } catch (const std::bad_alloc&) {
        return falla(MENSAJE_SIN_MEMORIA);
    } catch (const std::exception& e) {
        // Nothing else should throw; should it, the server goes on.
        return falla(e.what());
    }
}

}  // namespace tolvani
