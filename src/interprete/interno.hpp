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
#include "interprete/estado.hpp"

namespace tolvani {

struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct IgualTexto {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
template <class V> using MapaTexto = std::unordered_map<std::string, V, HashTexto, IgualTexto>;

struct CacheInterprete {
    // Past this many entries a text cache starts afresh (breakpoint
    // conditions typed by the user can be any number of texts).
    static constexpr std::size_t MAXIMO = 10000;

    MapaTexto<ResultadoEjecucion<std::shared_ptr<const Expresion>>> expresiones;
    MapaTexto<ResultadoEjecucion<std::shared_ptr<const std::vector<Expresion>>>> argumentos;
    MapaTexto<std::shared_ptr<const std::vector<std::string>>> nombres;

    // Function lookup: lower-cased name -> first index, and the exact texts
    // already asked for.
    bool funciones_listas = false;
    MapaTexto<std::size_t> funciones;
    MapaTexto<std::optional<std::size_t>> funciones_por_texto;

    // Element texts of each live array, keyed by its vector's address; the
    // weak pointer tells a reused address from the array it was made for.
    struct TextosArreglo {
        std::weak_ptr<std::vector<Elemento>> dueno;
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

    // Bytes charged to the run's memory budget since it last counted what
    // it holds (see reservar_memoria); the output written so far, which the
    // console keeps whole; the sizes of the last traces, which the
    // controller keeps.
    std::size_t memoria_cargada = 0;
    std::size_t memoria_salida = 0;
    std::deque<std::size_t> trazas;
    std::size_t bytes_trazas = 0;
};

CacheInterprete& cache_de(Interprete& it);

// Quoted texts of an array's elements (built once, then kept up to date).
const TextosElementos& textos_arreglo(Interprete& it, const Arreglo& a);
// Element i of `a` now holds `v`.
void elemento_cambiado(Interprete& it, const Arreglo& a, std::size_t i, const Valor& v);

// Stores a value into a variable, keeping its cached text.
void guardar_valor(Variable& var, Valor v, std::optional<std::string> texto = std::nullopt);

// Charges `bytes` that the run is about to hold to its memory budget; the
// failure "Memoria insuficiente para continuar la ejecución" when that would
// pass it (counted afresh from the frames before refusing).
std::optional<FalloEjecucion> reservar_memoria(Interprete& it, std::size_t bytes);
// Same for text written by an output block (its console line and its trace
// line); written text is never given back.
std::optional<FalloEjecucion> reservar_salida(Interprete& it, std::size_t bytes);
// Notes a trace line of `bytes` sent to the controller.
void anotar_traza(Interprete& it, std::size_t bytes);
// What the run holds: its variables' texts and arrays with their elements,
// the output written and the trace lines the controller still keeps.
std::size_t memoria_retenida(Interprete& it);

// The largest array that a declaration may create (bounded so that a run can
// never exhaust the machine's memory).
inline constexpr std::int64_t MAX_ELEMENTOS_ARREGLO = 10'000'000;

}  // namespace tolvani

namespace tolvani {

// One input value: sends PedirDato until the answer converts (an empty answer
// gives the type's default when not required).
ResultadoEjecucion<Valor> solicitar_valor(Interprete& it, const std::string& bloque, const std::string& destino,
                                          const std::string& mensaje, TipoDato tipo, bool requerido);

}  // namespace tolvani
