// The state of one run and the messages exchanged between the interpreter
// thread and its controller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "expr/valor.hpp"
#include "interprete/canal.hpp"
#include "interprete/plazo.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// ---------------------------------------------------------------------------
// Failures

// The failure of an interpreter operation: a Spanish message that ends the
// run with an error, or `Detenido` (the controller is gone) that ends it
// silently. A text converts implicitly into a message failure, so that the
// `Resultado<T>` of the value conversions passes straight through.
struct FalloEjecucion {
    enum class Tipo : std::uint8_t { Mensaje = 0, Detenido = 1 };
    Tipo tipo = Tipo::Mensaje;
    std::string mensaje;  // empty for Detenido

    FalloEjecucion() = default;
    FalloEjecucion(std::string texto) : tipo(Tipo::Mensaje), mensaje(std::move(texto)) {}
    FalloEjecucion(const char* texto) : tipo(Tipo::Mensaje), mensaje(texto) {}

    static FalloEjecucion detenido() {
        FalloEjecucion f;
        f.tipo = Tipo::Detenido;
        return f;
    }
    bool es_detenido() const { return tipo == Tipo::Detenido; }
    bool operator==(const FalloEjecucion&) const = default;
};

// The result of every interpreter operation.
template <class T> using ResultadoEjecucion = Resultado<T, FalloEjecucion>;
// The result of an operation that yields nothing.
struct Hecho {
    bool operator==(const Hecho&) const = default;
};

// ---------------------------------------------------------------------------
// Frames and variables

struct Variable {
    std::string nombre;   // as declared (trimmed) or the parameter's name
    Contenido contenido;  // Valor, Arreglo or SinValor
    bool es_arreglo = false;
    TipoDato tipo = TipoDato::Integer;  // element type for arrays
    // Quoted text of `contenido` when it holds a Valor, kept by the
    // interpreter on every store so that a pause need not format it again.
    // Absent means "not known": the pause formats the value itself.
    mutable std::optional<std::string> texto;
};

// The lower-cased variable names of one function, each with its slot in the
// frames of its calls; defined by the interpreter.
struct TablaVariables;

struct Ambito {
    // The frame's variables by slot of its function's table: every name that
    // the function uses has one, empty until the name is declared in this call.
    // Sized when the frame is made and never resized by a run, so a variable
    // stays in place while its frame lives.
    std::vector<std::optional<Variable>> ranuras;
    std::vector<std::uint32_t> orden;  // slots in creation order (a repeated parameter stands twice)
    const TablaVariables* tabla = nullptr;
    std::uint64_t llamada = 0;
    std::size_t funcion = 0;  // index into Interprete::programa.functions
};

// ---------------------------------------------------------------------------
// Snapshot records

// The element texts of one array, shared between snapshots and changed by
// copy-on-write, so that a pause never copies a whole array. The texts sit in
// a tree of 64-way nodes: changing one element after a pause copies the
// nodes on its path (at most four of 64 entries for the largest array), not
// the array's list of chunks. Read it like a constant vector of optional texts.
class TextosElementos {
public:
    using Texto = std::optional<std::string>;
    static constexpr std::size_t TROZO = 64;

    TextosElementos() = default;
    explicit TextosElementos(std::vector<Texto> textos);
    // n unset elements.
    static TextosElementos vacios(std::size_t n);
    // The quoted texts of an array's elements. Leaves of unset elements are
    // one shared leaf, so a new array's texts cost a pointer per 64 elements.
    static TextosElementos de_elementos(const AlmacenArreglo& elementos);

    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const Texto& operator[](std::size_t i) const {
        const Nodo* x = raiz_.get();
        for (unsigned nivel = niveles_ - 1; nivel > 0; --nivel) x = x->hijos[(i >> (BITS * nivel)) % TROZO].get();
        return x->hojas[i % TROZO];
    }
    std::vector<Texto> a_vector() const;
    bool operator==(const TextosElementos& o) const;
    // True when both share the same storage (equal without looking).
    bool comparte(const TextosElementos& o) const { return raiz_ == o.raiz_ && n_ == o.n_; }

    // Replaces element i; copies only the nodes on its path that a snapshot
    // still shares.
    void fijar(std::size_t i, Texto t);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Texto;
        using difference_type = std::ptrdiff_t;
        using pointer = const Texto*;
        using reference = const Texto&;
        const_iterator() = default;
        const_iterator(const TextosElementos* t, std::size_t i) : t_(t), i_(i) {}
        reference operator*() const { return (*t_)[i_]; }
        pointer operator->() const { return &(*t_)[i_]; }
        const_iterator& operator++() { ++i_; return *this; }
        const_iterator operator++(int) { auto c = *this; ++i_; return c; }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    private:
        const TextosElementos* t_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, n_}; }

private:
    static constexpr unsigned BITS = 6;  // log2(TROZO)
    // A leaf holds up to TROZO texts; an inner node up to TROZO children.
    struct Nodo {
        std::vector<std::shared_ptr<const Nodo>> hijos;
        std::vector<Texto> hojas;
    };
    static TextosElementos desde_hojas(std::vector<std::shared_ptr<const Nodo>> nivel, std::size_t n);
    std::shared_ptr<const Nodo> raiz_;
    std::size_t n_ = 0;
    unsigned niveles_ = 1;  // leaves are level 1
};

struct VariableVista {
    std::string nombre;
    TextosElementos elementos;            // arrays only: quoted text per element, absent when unset
    std::optional<std::string> valor;     // quoted value, "[n]" for an array, absent without value
    bool es_arreglo = false;
    TipoDato tipo = TipoDato::Integer;
    bool operator==(const VariableVista&) const = default;
};

struct AmbitoVista {
    std::string funcion;  // the function's name
    std::vector<VariableVista> variables;
    std::uint64_t llamada = 0;
    bool operator==(const AmbitoVista&) const = default;
};

// The variables of every call level at one pause, first call first. An
// immutable snapshot that copies share, so handing it from the interpreter to
// its controller and keeping the previous one costs no copy. Read it like a
// constant vector of AmbitoVista.
class PilaVista {
public:
    using Niveles = std::vector<AmbitoVista>;
    using const_iterator = Niveles::const_iterator;

    PilaVista() = default;
    explicit PilaVista(std::shared_ptr<const Niveles> niveles) : n_(std::move(niveles)) {}
    explicit PilaVista(Niveles niveles) : n_(std::make_shared<const Niveles>(std::move(niveles))) {}

    const Niveles& niveles() const { return n_ ? *n_ : vacia(); }
    operator const Niveles&() const { return niveles(); }

    bool empty() const { return niveles().empty(); }
    std::size_t size() const { return niveles().size(); }
    const AmbitoVista& operator[](std::size_t i) const { return niveles()[i]; }
    const AmbitoVista& front() const { return niveles().front(); }
    const AmbitoVista& back() const { return niveles().back(); }
    const_iterator begin() const { return niveles().begin(); }
    const_iterator end() const { return niveles().end(); }
    void clear() { n_.reset(); }
    bool operator==(const PilaVista& o) const { return n_ == o.n_ || niveles() == o.niveles(); }

private:
    static const Niveles& vacia();
    std::shared_ptr<const Niveles> n_;
};

struct SolicitudEntrada {
    std::string bloque;
    std::string destino;
    std::string mensaje;
    std::optional<std::string> error;
    bool requerido = true;
    TipoDato tipo = TipoDato::Integer;
    bool operator==(const SolicitudEntrada&) const = default;
};

enum class TipoTraza : std::uint8_t {
    Declaracion = 0, Asignacion = 1, Lectura = 2, Escritura = 3, Decision = 4, Llamada = 5
};

// One trace line as the step leaves it: the block (or function) whose texts
// it quotes and the few values they need. Its text is put together only when
// someone reads it, so the lines nobody looks at are never written out. The
// texts it quotes are those of the run's program copy: it is read while that
// copy lives (the controller keeps it, see hilo_ejecucion).
struct RegistroTraza {
    enum class Forma : std::uint8_t { Texto, Asignar, Leer, Escribir, Si, Mientras, Hacer, Para, Llamar, Retornar };
    Forma forma = Forma::Texto;
    TipoTraza tipo = TipoTraza::Declaracion;
    std::int8_t rama = -1;  // decisions: 1 when the yes / repeat / continue branch was taken
    // When set, `valor` is still to be written from `dato` (quoted, except
    // for Para's control variable).
    bool pendiente = false;
    // 1 or 2: `bloque` is the id of the function whose start or end terminal
    // the line belongs to (set as the line is recorded).
    std::uint8_t terminal = 0;
    // The block's kind (bloque::Asignar, ...) that `linea_de_tipo` gives
    // this forma, or the Funcion of Retornar; read it with `origen_de`.
    const void* origen = nullptr;
    const std::string* bloque = nullptr;  // id of the block
    std::string valor;  // quoted value, the control variable's text, or the whole line (Texto)
    Valor dato;
    double fin = 0;  // Para: the end value, written into the line's text
};

// The line of each block kind: its form and its TipoTraza, none for a kind
// that never traces. A switch without default: a new kind stops the build
// here until it says how its line reads.
struct LineaDeTipo {
    RegistroTraza::Forma forma;
    TipoTraza tipo;
};
constexpr std::optional<LineaDeTipo> linea_de_tipo(IndiceTipo t) {
    using F = RegistroTraza::Forma;
    switch (t) {
        case IndiceTipo::Declarar: return LineaDeTipo{F::Texto, TipoTraza::Declaracion};
        case IndiceTipo::Asignar: return LineaDeTipo{F::Asignar, TipoTraza::Asignacion};
        case IndiceTipo::Entrada: return LineaDeTipo{F::Leer, TipoTraza::Lectura};
        case IndiceTipo::Salida: return LineaDeTipo{F::Escribir, TipoTraza::Escritura};
        case IndiceTipo::Si: return LineaDeTipo{F::Si, TipoTraza::Decision};
        case IndiceTipo::Mientras: return LineaDeTipo{F::Mientras, TipoTraza::Decision};
        case IndiceTipo::HacerMientras: return LineaDeTipo{F::Hacer, TipoTraza::Decision};
        case IndiceTipo::Para: return LineaDeTipo{F::Para, TipoTraza::Decision};
        case IndiceTipo::Llamar: return LineaDeTipo{F::Llamar, TipoTraza::Llamada};
        case IndiceTipo::Comentario: return std::nullopt;
    }
    return std::nullopt;
}
// The block kind K of a record of form F: checked when built, so a line
// reads the origin its kind left.
template <RegistroTraza::Forma F, class K> const K& origen_de(const RegistroTraza& r) {
    static_assert(linea_de_tipo(K::INDICE) && linea_de_tipo(K::INDICE)->forma == F, "a form read as another kind");
    return *static_cast<const K*>(r.origen);
}

// A trace line quotes a value of at most this many characters whole; of a
// longer text, only its first ones, then "…" and its length ("\"abc…\" (5000
// caracteres)"), and its record keeps no more than that: the lines of a
// growing text would otherwise hold thousands of copies of it.
inline constexpr std::size_t LARGO_CITA_TRAZA = 200;
// The quoted text of `v` as a trace line shows it.
std::string citar_en_traza(const Valor& v);
// A text of the program (a name, an expression) as a trace line shows it:
// `t` itself up to LARGO_CITA_PROGRAMA characters; of a longer one, its
// first ones, then "…" and its length ("abc… (5000 caracteres)"), written
// into `corto`. A loop's lines would otherwise copy a huge name at every
// step. Longer than a value's bound: an expression a student writes is
// quoted whole.
inline constexpr std::size_t LARGO_CITA_PROGRAMA = 1000;
std::string_view citar_programa_en_traza(std::string_view t, std::string& corto);
// The same, each long text's characters counted once: a loop's lines quote
// the same names at every step, and counting the characters of a name of
// megabytes for each line took minutes. Only the counts are kept, never a
// copy of the quote. A text is found by where its bytes are: only for texts
// that stay as they are, where they are, while this lives (those of the run's
// program copy). Not shared between threads.
class CitasPrograma {
public:
    std::string_view citar(std::string_view t, std::string& corto);

private:
    struct Largo {
        std::size_t bytes = 0;       // of the text counted (a check on the address)
        std::size_t caracteres = 0;  // all of them
    };
    std::unordered_map<const char*, Largo> largos_;
};

// Writes `valor` from `dato` if still pending.
void preparar_registro(RegistroTraza& r);
// The line's text (of any record, prepared or not), appended to `destino`
// or on its own, and its length; the step's result when it has one (of a
// prepared record).
// With `citas`, the program's long texts are quoted through it.
void escribir_registro(const RegistroTraza& r, std::string& destino, CitasPrograma* citas = nullptr);
std::string texto_registro(const RegistroTraza& r);
std::size_t largo_registro(const RegistroTraza& r, CitasPrograma* citas = nullptr);
std::optional<std::string_view> resultado_registro(const RegistroTraza& r);
// The id of the line's block (or terminal).
std::string id_registro(const RegistroTraza& r);

// One entry of a run's trace: the step's record as the interpreter left it
// (the texts it quotes and the few values they need), whose text is written
// the first time someone reads it. The controller's trace keeps alive the
// program copy whose texts a record quotes: read an entry through it.
class EntradaTraza {
public:
    // The Sesion's step count when the entry arrived (inside a batch, the
    // interpreter's count until it hands the entry over).
    std::uint64_t paso = 0;
    TipoTraza tipo = TipoTraza::Declaracion;
    // What the interpreter writes: the record and the name of the function
    // that ran the step, a text of the program copy (none: an empty name).
    RegistroTraza registro;
    const std::string* nombre = nullptr;

    EntradaTraza() = default;
    // An entry whose texts are given whole.
    EntradaTraza(std::string funcion, std::string texto, std::string bloque, std::uint64_t paso, TipoTraza tipo);
    // A step's record; `funcion`, the name of the function that ran it, is a
    // text of the run's program copy (none: an empty name).
    EntradaTraza(RegistroTraza registro, const std::string* funcion, std::uint64_t paso);

    const std::string& texto() const;  // what the step did
    const std::string& funcion() const;  // name of the function that ran the step
    std::string bloque() const { return id_registro(registro); }
    // Appends the text to `destino`, without keeping it; its length. With
    // `citas`, as escribir_registro.
    void escribir_texto(std::string& destino, CitasPrograma* citas = nullptr) const;
    std::size_t largo_texto(CitasPrograma* citas = nullptr) const {
        return texto_ ? texto_->size() : largo_registro(registro, citas);
    }
    // Lets go of the record's values and of the text kept: the text reads
    // empty from then on (for a reader that took it already).
    void soltar();

    // What a reader sees: texts, block, step and kind.
    bool operator==(const EntradaTraza& o) const;

private:
    struct Propios {  // texts given whole
        std::string funcion, bloque;
    };
    std::shared_ptr<const Propios> propios_;
    mutable std::shared_ptr<const std::string> texto_;  // once read
};

// ---------------------------------------------------------------------------
// Messages

namespace comando {
struct Continuar {};
struct Entrada {
    std::string texto;
};
struct Evaluar {
    std::string texto;
};
// Run on through up to `pasos` pauses without waiting, and wait at the last
// one, or earlier at a pause before a block of `paradas` (block ids). Sent at
// a pause; at an input request it is dropped like Continuar.
// GCC 12, inlining a Comando's move where another alternative is held, says
// this one's members "may be used uninitialized" (a known false report,
// gone in GCC 13); it points at this struct's implicit move.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
struct Avanzar {
    std::uint64_t pasos = 1;
    std::shared_ptr<const std::vector<std::string>> paradas;
    // The caller reads no variables of the pauses passed, only those where
    // the run waits (a pause or an input request): the others are not taken.
    bool sin_vistas = false;
};
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic pop
#endif
// The variables of the running function where the run waits (a pause or an
// input request), answered with evento::Variables: what a run for a report
// shows where it stopped.
struct Variables {};
}  // namespace comando
using Comando = std::variant<comando::Continuar, comando::Entrada, comando::Evaluar, comando::Avanzar,
                             comando::Variables>;

namespace evento {
struct Pausa {
    std::string bloque;
    std::string funcion;  // id of the running function
    PilaVista pila;
};
struct PedirDato {
    SolicitudEntrada solicitud;
};
struct Salida {
    std::string texto;
    std::string bloque;
    bool salto = true;
    // Pauses passed without waiting (inside an Avanzar) since the previous event.
    std::uint32_t pasadas = 0;
};
// A trace line. Its record quotes the program copy's texts only: its block
// is a block's id or a function's (with `terminal` set), never a text of the
// interpreter's own.
struct Traza {
    RegistroTraza registro;  // shown only: it quotes the user's own expressions
    const std::string* funcion = nullptr;  // name of the running function (of the program copy), if any
    std::uint32_t pasadas = 0;             // as in Salida
};
struct Fin {};
struct Error {
    std::string mensaje;
    std::string bloque;
    // For a report (Vistas::Reporte), the running frame when the run failed
    // in the step that took an input's answer: a window holds that frame
    // from the request, and a report asks for variables only where the run
    // waits, which this stop never does. Empty otherwise.
    PilaVista pila = {};
};
struct RespuestaEvaluacion {
    std::variant<bool, std::string> resultado;  // the condition's truth, or why it has none
};
// What the pauses passed without waiting leave behind, sent once before the
// event that ends an Avanzar (Pausa, PedirDato, Fin or Error).
struct Resumen {
    std::uint32_t pasadas = 0;  // passed since the previous event
    std::vector<std::pair<std::string, std::uint32_t>> conteo;  // pauses passed per block id
    std::string bloque;   // the last pause passed
    std::string funcion;  // and the id of its function
    PilaVista pila;       // the variables at that pause
};
// The trace lines of a batch, sent once before the event that ends it
// (ahead of its Resumen). Steps are given relative to the controller's count
// when it takes this event.
struct Trazas {
    // Its entry's record as in Traza; its `paso` counts from the
    // controller's step count when it takes this event (modulo 2^64).
    using Linea = EntradaTraza;
    struct Ultimo {  // the last result of one block
        std::string bloque;
        std::string texto;
        std::optional<bool> rama;
        std::int64_t paso = 0;
    };
    std::uint64_t total = 0;   // lines the batch made
    // The last of them, at most as many as a trace keeps, in a ring whose
    // oldest line is at `inicio`.
    std::vector<Linea> lineas;
    std::size_t inicio = 0;
    std::vector<Ultimo> resultados;
};
// The answer to comando::Variables: the running function's frame alone.
struct Variables {
    PilaVista pila;
};
}  // namespace evento
using Evento = std::variant<evento::Pausa, evento::PedirDato, evento::Salida, evento::Traza, evento::Fin,
                            evento::Error, evento::RespuestaEvaluacion, evento::Resumen, evento::Trazas,
                            evento::Variables>;

// Who reads a run's variables: a window, at every pause it shows, or only a
// report, where the run stops (the command line, the protocol server, the
// assistant's tool), which asks for them then (comando::Variables). A run
// for a report builds nothing only a window reads: no snapshot at its
// pauses, no quoted text kept beside a value, no record of what each input
// asked for. The same program then holds the same memory through every
// windowless path.
enum class Vistas : std::uint8_t { Ventana, Reporte };

// ---------------------------------------------------------------------------
// The interpreter

// Caches private to one run (parsed expressions, function names, array
// texts); defined by the interpreter, created on first use.
struct CacheInterprete;
struct BorrarCacheInterprete {
    void operator()(CacheInterprete* c) const;
};

// The state of one run, owned by the interpreter thread alone.
struct Interprete {
    Interprete() = default;
    explicit Interprete(std::shared_ptr<const Programa> p) : copia(std::move(p)) {}

    Emisor<Evento> eventos;
    Receptor<Comando> comandos;
    // The program copy, which nothing changes while the run lasts; shared
    // with a controller that keeps the trace records quoting its texts, and
    // with the other runs of the same program (the cases of one request).
    std::shared_ptr<const Programa> copia = std::make_shared<const Programa>();
    const Programa& programa = *copia;
    std::deque<Ambito> pila;  // first call first; references stay valid across calls
    // Id of the block at the last pause: a text of the program copy or a
    // terminal id, which live as long as the run.
    const std::string* bloque_actual = &SIN_BLOQUE;
    static inline const std::string SIN_BLOQUE;
    std::uint64_t llamadas = 0;
    std::uint64_t estado_aleatorio = 1;
    bool en_condicion = false;

    // The run's time bound (none: nothing stops it on time) and the work
    // charged to it: the bound is looked at once `credito_trabajo` units
    // (see cargar_trabajo) are spent.
    std::shared_ptr<PlazoEjecucion> plazo;
    std::int64_t credito_trabajo = TRAMO_TRABAJO;
    std::uint64_t trabajo = 0;  // units charged before the last look
    PlazoEjecucion::Reloj::time_point fin_entrega = PlazoEjecucion::Reloj::time_point::max();
    // The plazo's bound on what the process holds (SIZE_MAX: none).
    std::size_t limite_memoria = SIZE_MAX;
    // The output written so far, which the run's report copies once more
    // after it ends: the bounds leave room for that copy.
    std::size_t salida_por_copiar = 0;
    Vistas vistas = Vistas::Ventana;
    // The run has ended (its failure, if any, is decided): what sends its
    // last events is no longer stopped by its bounds.
    bool terminado = false;
    // An input's answer was taken and no pause has come since.
    bool tras_entrada = false;

    std::unique_ptr<CacheInterprete, BorrarCacheInterprete> cache;
};

// Pause-point ids of a function's terminals.
std::string id_inicio(const Funcion& f);  // "{id}:start"
std::string id_fin(const Funcion& f);     // "{id}:end"

}  // namespace tolvani
