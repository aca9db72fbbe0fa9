// The controller's side of a run: starts the interpreter thread, steps it and
// answers its input requests, recording console, trace, counts and variables.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interprete/canal.hpp"
#include "interprete/estado.hpp"
#include "interprete/memoria.hpp"
#include "memoria/viva.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

enum class EstadoSesion : std::uint8_t { EnPausa = 0, EsperandoEntrada = 1, Finalizado = 2, ConError = 3 };

enum class TipoLinea : std::uint8_t { Salida = 0, Entrada = 1, Nota = 2, Error = 3 };

// The request that an Entrada console line answered.
struct DatosEntrada {
    std::string destino;
    std::string mensaje;
    TipoDato tipo = TipoDato::Integer;
    bool operator==(const DatosEntrada&) const = default;
};

struct LineaConsola {
    std::string texto;
    std::optional<std::string> bloque;  // none for notes
    std::optional<DatosEntrada> entrada;
    std::uint64_t paso = 0;
    TipoLinea tipo = TipoLinea::Salida;
    // In a run no window shows (Vistas::Reporte), what later output blocks
    // added to a line past TROZO_LINEA, piece by piece: a text grown in place
    // moves as it doubles, holding up to three times its size for a moment,
    // and whether the run saw that moment would decide whether it had memory
    // left. Read the whole line with texto_de_linea.
    std::vector<std::string> resto = {};
    bool operator==(const LineaConsola&) const = default;
};
// Pieces as large as the blocks a bounded process's allocator takes straight
// from the system, so that each goes back to it once the report has copied it.
inline constexpr std::size_t TROZO_LINEA = UMBRAL_BLOQUE_APARTE;
inline constexpr std::size_t TEXTO_APARTE = std::size_t{4} << 10;
// The line's text, `texto` and its pieces, up to `maximo` bytes.
std::string texto_de_linea(const LineaConsola& l, std::size_t maximo = std::string::npos);
// The same, taken out of the line: each piece goes as it is copied, so that
// the two together never hold much more than the text once.
std::string tomar_texto_de_linea(LineaConsola& l);

inline constexpr std::size_t MAX_TRAZA = 5000;
static_assert(MAX_TRAZA == TRAZAS_RETENIDAS, "a batch hands over as many trace lines as the trace keeps");

// The run's trace: at most MAX_TRAZA entries, oldest first, held in a ring so
// that dropping the oldest thousand moves nothing. Read it like a vector.
class TrazaSesion {
public:
    template <class E, class T> class Iterador {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = EntradaTraza;
        using difference_type = std::ptrdiff_t;
        using pointer = E*;
        using reference = E&;
        Iterador() = default;
        Iterador(T* t, std::size_t i) : t_(t), i_(i) {}
        reference operator*() const { return (*t_)[i_]; }
        pointer operator->() const { return &(*t_)[i_]; }
        reference operator[](difference_type d) const { return (*t_)[static_cast<std::size_t>(static_cast<difference_type>(i_) + d)]; }
        Iterador& operator++() { ++i_; return *this; }
        Iterador operator++(int) { auto c = *this; ++i_; return c; }
        Iterador& operator--() { --i_; return *this; }
        Iterador operator--(int) { auto c = *this; --i_; return c; }
        Iterador& operator+=(difference_type d) { i_ = static_cast<std::size_t>(static_cast<difference_type>(i_) + d); return *this; }
        Iterador& operator-=(difference_type d) { return *this += -d; }
        Iterador operator+(difference_type d) const { auto c = *this; return c += d; }
        Iterador operator-(difference_type d) const { auto c = *this; return c -= d; }
        difference_type operator-(const Iterador& o) const { return static_cast<difference_type>(i_) - static_cast<difference_type>(o.i_); }
        bool operator==(const Iterador& o) const { return i_ == o.i_; }
        auto operator<=>(const Iterador& o) const { return i_ <=> o.i_; }
    private:
        T* t_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = Iterador<EntradaTraza, TrazaSesion>;
    using const_iterator = Iterador<const EntradaTraza, const TrazaSesion>;

    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const EntradaTraza& operator[](std::size_t i) const { return anillo_[(inicio_ + i) % MAX_TRAZA]; }
    EntradaTraza& operator[](std::size_t i) { return anillo_[(inicio_ + i) % MAX_TRAZA]; }
    const EntradaTraza& front() const { return (*this)[0]; }
    const EntradaTraza& back() const { return (*this)[n_ - 1]; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, n_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, n_}; }

    // Appends under the run's rule: when the trace holds MAX_TRAZA entries
    // already, its oldest 1000 go first.
    void push_back(EntradaTraza e);
    // The same for the `total` lines of a batch of which only the last ones
    // (as many as the rule could keep) are given, in a ring whose oldest is
    // at `inicio`, their steps counted from `pasos`; they move into the
    // trace, the ring itself when they are all the trace keeps.
    void agregar_lote(std::uint64_t total, std::vector<EntradaTraza>& ultimas, std::size_t inicio,
                      std::uint64_t pasos);
    void clear();
    // Keeps `textos` (the program copy whose texts the records quote) for as
    // long as this trace, or a copy of it, lives.
    void conservar(std::shared_ptr<const void> textos) { textos_ = std::move(textos); }

    bool operator==(const TrazaSesion& o) const;

private:
    // Puts an entry made of `a` after the newest one, over the oldest when
    // the ring is full.
    template <class... A> void poner(A&&... a);
    // Keeps only the newest `n` entries.
    void dejar(std::size_t n);

    std::vector<EntradaTraza> anillo_;  // grows to MAX_TRAZA places, then turns
    std::size_t inicio_ = 0;           // place of the oldest entry
    std::size_t n_ = 0;
    std::shared_ptr<const void> textos_;
};

struct PosicionSesion {
    std::string bloque;
    std::string funcion;  // id of the function
    bool operator==(const PosicionSesion&) const = default;
};

struct ErrorSesion {
    std::string mensaje;
    std::string bloque;
    bool operator==(const ErrorSesion&) const = default;
};

struct ResultadoBloque {
    std::uint64_t paso = 0;
    std::string texto;
    bool operator==(const ResultadoBloque&) const = default;
};

// Joins the interpreter thread when destroyed (after the channels closed).
class HiloInterprete {
public:
    HiloInterprete() = default;
    HiloInterprete(const HiloInterprete&) = delete;
    HiloInterprete& operator=(const HiloInterprete&) = delete;
    HiloInterprete(HiloInterprete&& o) noexcept;
    HiloInterprete& operator=(HiloInterprete&& o) noexcept;
    ~HiloInterprete() { unir(); }

    // Starts hilo_ejecucion on a thread named "interprete" with a 256 MiB
    // stack into `h`. Returns 0, or the system's error number when the thread
    // cannot be created (the channel ends are then closed).
    static int iniciar(HiloInterprete& h, Emisor<Evento> eventos, Receptor<Comando> comandos,
                       std::shared_ptr<const Programa> programa, std::optional<std::string> funcion,
                       std::uint64_t semilla, std::shared_ptr<PlazoEjecucion> plazo,
                       Vistas vistas = Vistas::Ventana);
    void unir();
    bool activo() const { return activo_; }

private:
    unsigned long hilo_ = 0;  // pthread_t
    bool activo_ = false;
};

// One run. Callers read the fields between operations; only the three
// operations below change them. Dropping it stops the run and joins its thread.
struct Sesion {
    Emisor<Comando> comandos;
    Receptor<Evento> eventos;
    Programa programa;  // as given to iniciar_sesion (empty for a shared one)
    // What the interpreter runs and the trace quotes: a copy of `programa`,
    // or the program shared by iniciar_sesion_compartida.
    std::shared_ptr<const Programa> ejecutado;
    std::vector<std::string> entradas;
    std::vector<LineaConsola> consola;
    TrazaSesion traza;  // at most MAX_TRAZA entries
    PilaVista pila_actual;    // variables at the current pause
    PilaVista pila_anterior;  // and at the one before
    std::optional<std::string> funcion_inicial;
    std::optional<PosicionSesion> posicion;
    std::optional<SolicitudEntrada> solicitud;
    std::optional<ErrorSesion> error;
    std::map<std::string, std::uint32_t> conteo;
    std::map<std::string, ResultadoBloque> resultados;
    std::map<std::string, bool> ramas;
    std::uint64_t semilla = 0;
    std::uint64_t pasos = 0;
    bool linea_abierta = false;
    EstadoSesion estado = EstadoSesion::EnPausa;
    // Vistas::Reporte: the variables are read only where the run stopped
    // (tomar_variables), and an input's console line keeps no record of what
    // it was asked for.
    Vistas vistas = Vistas::Ventana;

    // The run's time bound, seen by the interpreter inside a step too;
    // cancelled when the run is dropped, so no long step delays that.
    std::shared_ptr<PlazoEjecucion> plazo;
    HiloInterprete hilo;

    Sesion() = default;
    Sesion(Sesion&&) noexcept = default;
    Sesion& operator=(Sesion&& o) noexcept;
    ~Sesion();
    // Closes both channel ends and waits for the interpreter thread to end
    // (stopping it within the step it runs).
    void cerrar();
};

inline constexpr std::uint64_t LIMITE_PASOS = 1000000;

// Without `plazo`, the run has no time bound (one is made that only
// cerrar cancels).
Sesion iniciar_sesion(Programa programa, std::uint64_t semilla, std::optional<std::string> funcion = std::nullopt,
                      std::shared_ptr<PlazoEjecucion> plazo = nullptr);
// A run of a program it shares with its caller and with other runs (the
// cases of one request): nothing copies it, and nothing may change it while
// a run lasts. The Sesion's `programa` stays empty.
Sesion iniciar_sesion_compartida(std::shared_ptr<const Programa> programa, std::uint64_t semilla,
                                 std::optional<std::string> funcion, std::shared_ptr<PlazoEjecucion> plazo,
                                 Vistas vistas = Vistas::Ventana);
void avanzar_sesion(Sesion& s);
// Up to `pasos` steps with one hand-over: leaves the Sesion exactly as that
// many avanzar_sesion calls would, stopping where single steps would stop (an
// input request, the end, an error, the step limit) or, with `paradas` (block
// ids), at the first pause before one of them.
void avanzar_sesion_hasta(Sesion& s, std::uint64_t pasos,
                          std::shared_ptr<const std::vector<std::string>> paradas = nullptr);
// The same for a caller that reads the variables only where the run waits
// (pila_actual at a pause or an input request): pila_anterior may be left
// empty, and the variables of the pauses passed are never taken.
void avanzar_sesion_sin_vistas(Sesion& s, std::uint64_t pasos);
void enviar_entrada(Sesion& s, std::string texto);
// Where the run waits (a pause or an input request), asks for the running
// function's variables into pila_actual: what a run for a report shows
// where it stopped. Does nothing once the run has ended.
void tomar_variables(Sesion& s);
void procesar_eventos(Sesion& s);
void terminar_con_error(Sesion& s, const std::string& mensaje, const std::string& bloque);

}  // namespace tolvani
