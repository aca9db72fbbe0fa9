// Internals shared by the interpreter's source files; not for other modules.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "expr/analizador.hpp"
#include "memoria/viva.hpp"
#include "interprete/estado.hpp"
#include "interprete/llamadas.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

// A run's failure with its message: the template with its blanks filled.
inline FalloEjecucion mensaje(std::string_view plantilla, std::initializer_list<std::string_view> args) {
    return FalloEjecucion(rellenar(plantilla, args));
}

// Converts `v` in place to `tipo` (convertir_para_asignar), with the
// destination's description written only when the conversion fails: every
// store and every argument converts. A value of that type already is kept
// as it is, never copied: a text passed to a function would otherwise be
// copied once more, with no charge, before its frame holds it.
template <class Describir>
ResultadoEjecucion<Hecho> convertir_en(Valor& v, TipoDato tipo, Describir describir) {
    if (v.index() == static_cast<std::size_t>(tipo)) return Hecho{};
    const bool sin_falla = std::holds_alternative<Entero>(v) && tipo == TipoDato::Real;
    auto c = convertir_para_asignar(v, tipo, sin_falla ? std::string() : describir());
    if (!c.ok()) return fallar(FalloEjecucion(std::move(c).error()));
    v = std::move(c).valor();
    return Hecho{};
}

struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct IgualTexto {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
template <class V> using MapaTexto = std::unordered_map<std::string, V, HashTexto, IgualTexto>;

// The lower-cased variable names that one function uses (its parameters,
// its result, the names its blocks declare, read or write), each numbered
// with its slot in the frames of its calls when the body is resolved. A name
// without a slot is one the function can never declare.
struct TablaVariables {
    static constexpr std::uint32_t NINGUNA = 0xFFFFFFFFu;
    // What one more name takes at most: its node (a short name inside it)
    // and its share of the buckets, as they double and while they do.
    static constexpr std::size_t BYTES_ENTRADA = 96;
    MapaTexto<std::uint32_t> ranuras;

    std::uint32_t size() const { return static_cast<std::uint32_t>(ranuras.size()); }
    std::uint32_t ranura(std::string_view clave) const {
        auto e = ranuras.find(clave);
        return e == ranuras.end() ? NINGUNA : e->second;
    }
    // The slot of `clave`, numbered now when it has none.
    std::uint32_t numerar(std::string_view clave) {
        auto e = ranuras.find(clave);
        if (e == ranuras.end()) e = ranuras.emplace(std::string(clave), size()).first;
        return e->second;
    }
};

// The variable in `ranura` of a frame, or null when it is not declared there.
inline Variable* variable_en(Ambito& marco, std::uint32_t ranura) {
    if (ranura >= marco.ranuras.size()) return nullptr;
    auto& r = marco.ranuras[ranura];
    return r ? &*r : nullptr;
}

// The names of a Declarar block as its runs use them.
struct NombresDeclarados {
    std::shared_ptr<const std::vector<std::string>> nombres;  // trimmed, as written
    std::vector<std::uint32_t> ranuras;                        // their slots
    std::vector<std::uint8_t> de_funcion;                      // the name is a function's
    std::string linea;  // the trace line of a declaration of plain variables
    std::size_t bytes_nombres = 0;  // what the frame's copies of the longer names take
    // The place of the first name that repeats an earlier one of the block
    // (found once, so a run never searches the names before each), or none.
    std::size_t primer_repetido = SIN_REPETIDO;
    static constexpr std::size_t SIN_REPETIDO = static_cast<std::size_t>(-1);
    // A name's slot and mark, beside its entry in the table.
    static constexpr std::size_t BYTES_POR_NOMBRE = sizeof(std::uint32_t) + sizeof(std::uint8_t);
};

// One block of the program copy with what its runs need, resolved once per
// run: its pause point, the trees of its texts (held by the run's cache; a
// text that does not parse holds its failure, told when the block runs) and
// its nested lists, in the order of listas_hijas.
struct BloqueListo {
    using Arbol = ResultadoEjecucion<std::shared_ptr<const Expresion>>;
    const Bloque* bloque = nullptr;
    std::uint32_t punto = 0;
    const Arbol* arboles[3] = {nullptr, nullptr, nullptr};
    std::vector<BloqueListo> ramas[2];
    std::unique_ptr<NombresDeclarados> declarados;  // Declarar
    // Llamar: the function called, by index, and the trees of its arguments.
    std::optional<std::size_t> funcion;
    const ResultadoEjecucion<std::shared_ptr<const std::vector<Expresion>>>* argumentos = nullptr;
    std::uint32_t ranura = 0;  // Para: the control variable's slot
};

// A function's body so resolved, with the pause points of its terminals and
// the slots of its variables.
struct CuerpoListo {
    std::vector<BloqueListo> bloques;
    std::uint32_t inicio = 0, fin = 0;
    const TablaVariables* variables = nullptr;  // the function's, complete once resolved
    std::vector<std::uint32_t> parametros;  // the slot of each parameter
    std::uint32_t resultado = TablaVariables::NINGUNA;  // of the returned variable
};

struct CacheInterprete {
    // Past this many entries a text cache starts afresh (breakpoint
    // conditions typed by the user can be any number of texts).
    static constexpr std::size_t MAXIMO = 10000;

    // Texts of the program copy, by address: as many as the program has,
    // and none of them changes or moves while the run lasts.
    template <class V> struct PorDireccion {
        std::unordered_map<const std::string*, V> mapa;
        template <class F> const V& obtener(const std::string& t, F hacer) {
            auto e = mapa.find(&t);
            if (e == mapa.end()) e = mapa.emplace(&t, hacer()).first;
            return e->second;
        }
    };
    PorDireccion<ResultadoEjecucion<std::shared_ptr<const Expresion>>> arboles;
    PorDireccion<ResultadoEjecucion<std::shared_ptr<const std::vector<Expresion>>>> argumentos;
    PorDireccion<std::shared_ptr<const std::vector<std::string>>> nombres;
    // Other texts (breakpoint conditions), by text.
    MapaTexto<ResultadoEjecucion<std::shared_ptr<const Expresion>>> expresiones;

    // Function lookup: the program's index, made at the first lookup, and
    // the exact texts already asked for.
    std::optional<IndiceFunciones> funciones;
    MapaTexto<std::optional<std::size_t>> funciones_por_texto;

    // Element texts of each live array, keyed by its vector's address; the
    // weak pointer tells a reused address from the array it was made for.
    struct TextosArreglo {
        std::weak_ptr<AlmacenArreglo> dueno;
        TextosElementos textos;
    };
    std::map<const void*, TextosArreglo> arreglos;
    std::size_t umbral_purga = 256;

    // Snapshots of the frames already sent with pauses. One that nobody else
    // holds any more is filled again in place for a later pause, so a pause
    // allocates nothing and the controller never frees what this thread
    // allocated.
    std::vector<std::shared_ptr<PilaVista::Niveles>> instantaneas;
    std::size_t siguiente_instantanea = 0;

    // Terminal ids of each function, by index.
    std::vector<std::string> inicios, fines;

    // The quotes of the program's long texts in the trace lines this thread
    // measures.
    CitasPrograma citas;

    // Bodies of the functions called so far, by index, and what preparing
    // them was charged.
    std::vector<std::unique_ptr<CuerpoListo>> cuerpos;
    std::size_t memoria_cuerpos = 0;
    // Tables of variable names, by function index; made with the body.
    std::vector<std::unique_ptr<TablaVariables>> tablas;

    // Pause points by the address of their id (block ids of the program copy
    // and the terminal ids below), numbered densely; built on the first
    // Avanzar, since single steps never need them.
    struct PuntosPausa {
        bool listos = false;
        std::unordered_map<const std::string*, std::uint32_t> por_direccion;
        MapaTexto<std::uint32_t> por_texto;
        std::vector<const std::string*> ids;
        std::vector<std::uint8_t> es_fin;  // a function's end terminal
        std::deque<std::string> propios;  // ids met only by text
    } puntos;

    // The batch in progress: the pauses still to pass without waiting, and
    // what the passed ones leave for the controller (sent as one Resumen).
    struct Lote {
        std::uint64_t credito = 1;  // 1: the next pause waits
        std::vector<bool> paradas;  // by pause point; empty when there are none
        bool hay_paradas = false;
        bool hay_pasadas = false;   // a pause was passed since the last Resumen
        std::uint32_t pendientes = 0;  // passed pauses not yet told in an event
        std::vector<std::uint32_t> conteo;  // by pause point
        std::vector<std::uint32_t> tocados;  // points with a count, in first-pass order
        std::uint32_t ultima = 0;            // the last point passed
        std::size_t ultima_funcion = 0;      // and its running function
        std::optional<PilaVista> pila;       // the variables there, when taken
        bool sin_vistas = false;             // see comando::Avanzar
    } lote;

    // The trace lines of the batch in progress: the last ones in a ring, as
    // many as the controller keeps, and each block's last result (the lines
    // that held them may be long gone from the ring).
    struct TrazaLote {
        bool activa = false;
        std::uint64_t pasadas = 0;  // pauses passed since the batch began
        std::uint64_t total = 0;    // lines made since then
        // A line as the controller keeps it; its `paso` is `pasadas` when
        // the line was made until the batch ends. The ring itself goes to
        // the controller then.
        using Ranura = evento::Trazas::Linea;
        std::vector<Ranura> anillo;
        std::size_t plazas = 0;  // the most the ring may take in this batch
        static constexpr std::size_t PRIMERAS_PLAZAS = 64;
        std::size_t inicio = 0;  // the oldest line kept
        std::size_t cuantas = 0;
        struct Ultimo {
            RegistroTraza registro;
            std::uint64_t paso = 0;
        };
        std::vector<Ultimo> ultimos;         // by pause point
        std::vector<std::uint32_t> tocados;  // points with a result, in first-result order
        std::vector<std::uint8_t> con_resultado;  // by pause point
    } traza_lote;

    // Bytes charged to the run's memory budget since it last counted what
    // it holds (see reservar_memoria); the output written so far, which the
    // console keeps whole; the sizes of the last traces, which the
    // controller keeps; what the parsed trees above hold with a parse in
    // progress (MedidaEjecucion), and the part of it that the trees of
    // `expresiones` hold with their texts.
    std::size_t memoria_cargada = 0;
    std::size_t memoria_arboles = 0;
    // Nodes charged since the process's resident size was last looked at.
    std::uint32_t nodos_sin_mirar = 0;
    std::size_t memoria_expresiones = 0;
    std::size_t memoria_salida = 0;
    std::deque<std::size_t> trazas;
    std::size_t bytes_trazas = 0;
};

// The run's caches, made on first use; inline, as every step asks for them.
CacheInterprete& crear_cache(Interprete& it);
inline CacheInterprete& cache_de(Interprete& it) { return it.cache ? *it.cache : crear_cache(it); }

// The ids "{id}:start" and "{id}:end" of function i, kept for the whole run.
const std::string& inicio_de(Interprete& it, std::size_t i);
const std::string& fin_de(Interprete& it, std::size_t i);

// The table of variable names of function i, kept for the whole run.
TablaVariables& tabla_variables(Interprete& it, std::size_t i);

// Quoted texts of an array's elements (built once, then kept up to date).
const TextosElementos& textos_arreglo(Interprete& it, const Arreglo& a);
// Element i of `a` now holds `v`.
void elemento_cambiado(Interprete& it, const Arreglo& a, std::size_t i, const Valor& v);

// An Entero written into `v` in place when it holds one already, with no
// change of the variant's alternative: stores, tree nodes and trace records
// copy Enteros far more than anything else.
inline void poner_entero(Valor& v, Entero x) {
    if (auto* p = std::get_if<Entero>(&v)) *p = x;
    else v.emplace<Entero>(x);
}
inline void copiar_valor(Valor& v, const Valor& x) {
    if (const auto* e = std::get_if<Entero>(&x)) poner_entero(v, *e);
    else v = x;
}
inline void copiar_valor(Valor& v, Valor&& x) {
    if (const auto* e = std::get_if<Entero>(&x)) poner_entero(v, *e);
    else v = std::move(x);
}

// Stores a value into a variable, keeping its cached text.
// Inline: every assignment and every turn of a loop stores one.
inline void guardar_valor(Variable& var, const Valor& v) {
    if (Valor* actual = std::get_if<Valor>(&var.contenido)) copiar_valor(*actual, v);
    else var.contenido = v;
    var.texto.reset();
}

// Charges `bytes` that the run is about to hold to its memory budget; the
// failure "Memoria insuficiente para continuar la ejecución" when that would
// pass it (counted afresh from the frames before refusing).
std::optional<FalloEjecucion> reservar_memoria(Interprete& it, std::size_t bytes);
// Gives back bytes charged with reservar_memoria that the run holds no more.
void soltar_memoria(Interprete& it, std::size_t bytes);
// Copies of each written text a run's controller may hold at once: the
// console line, and the report's list of output beside the console.
inline constexpr std::size_t COPIAS_SALIDA = 2;
// Same for text written by an output block, COPIAS_SALIDA times; written
// text is never given back.
std::optional<FalloEjecucion> reservar_salida(Interprete& it, std::size_t bytes);

// Thrown by a parse of the run whose next charge would pass its memory
// budget; whoever asked for the parse ends it with "Memoria insuficiente
// para continuar la ejecución".
struct MemoriaRehusada {};

// Preparing a run makes millions of things between two steps (a parse's
// nodes, a Declarar's names): what the process holds is looked at as each is
// made, the system's count every so many of them. Throws MemoriaRehusada.
void mirar_al_preparar(Interprete& it);

// A parse of the run charged to its memory budget before each thing it makes
// (see MedidaAnalisis), counted in memoria_arboles while held; a charge that
// does not fit throws MemoriaRehusada.
class MedidaEjecucion final : public MedidaAnalisis {
public:
    explicit MedidaEjecucion(Interprete& it) : it_(it) {}
    void cargar(std::size_t bytes) override;
    void soltar(std::size_t bytes) override;

private:
    Interprete& it_;
};
// Notes a trace line of `bytes` sent to the controller (the lines of a batch
// when it ends: only those it keeps count).
void anotar_traza(Interprete& it, std::size_t bytes);
// The bytes of the trace lines the controller keeps, a batch's included.
std::size_t bytes_trazas_retenidas(Interprete& it);
// What the run holds: its variables' texts and arrays with their elements,
// the output written and the trace lines the controller still keeps.
std::size_t memoria_retenida(Interprete& it);

// Throws MemoriaRehusada once the process holds more than the run may: its
// allocations are counted, whatever structure holds them. (The system's
// count of its pages is read with the clock, in revisar_plazo.)
// What the run holds as the bound sees it: the live heap and the report's
// copy still to come of the output written.
inline std::size_t memoria_comprometida(const Interprete& it) {
    return sumar_tope(memoria_viva(), it.salida_por_copiar);
}
// An allocation that passed the thread's ceiling since (TechoMemoria) ends
// the run here too, though its bytes may be gone again.
inline void mirar_memoria(const Interprete& it) {
    if (it.terminado) return;
    if (memoria_comprometida(it) > it.limite_memoria || techo_rebasado()) throw MemoriaRehusada{};
}
// Throws MemoriaRehusada when `bytes` more would take what the run holds
// past its bound: for one large block a step is about to make (a text
// copied or joined, an array's storage), refused before it is made rather
// than seen at the next look, so that no single step takes the process past
// the bound.
inline void antes_de_reservar(const Interprete& it, std::size_t bytes) {
    if (it.terminado) return;
    if (sumar_tope(memoria_comprometida(it), bytes) > it.limite_memoria) throw MemoriaRehusada{};
}
// Looks at the bounds: throws PlazoVencido when the time is passed (the run
// ends with its message), MemoriaRehusada past its memory or past the
// process's resident bound, else grants the next TRAMO_TRABAJO units.
void revisar_plazo(Interprete& it);
// Charges `n` units of work to the run; inline, as every text copied or
// compared and every pause in a batch is charged.
inline void cargar_trabajo(Interprete& it, std::uint64_t n) {
    it.credito_trabajo -= static_cast<std::int64_t>(n);
    if (it.credito_trabajo < 0) revisar_plazo(it);
}
// Texts from this size on are checked against the run's memory before they
// are made (antes_de_reservar). The smaller ones are charged as work only:
// a look every TRAMO_TRABAJO units of it ends the run once past its bound,
// so no more than about that much of them (a MiB) is ever made past it:
// within margen_techo() of a run's GiB.
inline constexpr std::size_t TEXTO_GRANDE = std::size_t{64} << 10;
// The room for a text of `bytes` about to be made, when it is a large one.
inline void antes_de_reservar_texto(const Interprete& it, std::size_t bytes) {
    if (bytes >= TEXTO_GRANDE) antes_de_reservar(it, bytes);
}
// Charges making a text of `bytes` (copying or joining it): its work and,
// for a large one, the room it takes. Called before the text is made.
inline void cargar_texto(Interprete& it, std::size_t bytes) {
    cargar_trabajo(it, bytes + 1);
    antes_de_reservar_texto(it, bytes);
}
// The same for a copy of a value about to be made: the bytes of a text;
// numbers and truth values cost nothing worth counting.
inline void cargar_valor(Interprete& it, const Valor& v) {
    if (const auto* t = std::get_if<Cadena>(&v)) cargar_texto(it, t->size());
}
// Charges reading a value (comparing or walking it), which makes nothing.
inline void cargar_lectura(Interprete& it, const Valor& v) {
    if (const auto* t = std::get_if<Cadena>(&v)) cargar_trabajo(it, t->size() + 1);
}
// The length of valor_a_texto_citado(v), a number's at most.
inline std::size_t largo_citado(const Valor& v) {
    const auto* t = std::get_if<Cadena>(&v);
    return t ? t->size() + 2 : 32;
}
// A new command from the controller: a bound per hand-over starts afresh.
void nueva_entrega(Interprete& it);
// All the work charged so far.
inline std::uint64_t trabajo_cargado(const Interprete& it) {
    return it.trabajo + static_cast<std::uint64_t>(TRAMO_TRABAJO - it.credito_trabajo);
}

// The largest array that a declaration may create (bounded so that a run can
// never exhaust the machine's memory).
inline constexpr std::int64_t MAX_ELEMENTOS_ARREGLO = 10'000'000;

}  // namespace tolvani

namespace tolvani {

// Sends what the pauses passed without waiting left behind (a Resumen), if
// any was passed; called before every event that ends a batch.
// `para_dato`: the event is an input request.
void enviar_resumen(Interprete& it, bool para_dato = false);
// The passed pauses not yet told to the controller, now told by the caller's event.
std::uint32_t tomar_pendientes(Interprete& it);

// One input value: sends PedirDato until the answer converts (an empty answer
// gives the type's default when not required).
ResultadoEjecucion<Valor> solicitar_valor(Interprete& it, const std::string& bloque, const std::string& destino,
                                          const std::string& mensaje, TipoDato tipo, bool requerido);

}  // namespace tolvani
