// The bytes the process really holds on its heap, counted as operator new
// and delete hand them out and take them back (the allocator's own size of
// each block), so that a run or a request is held to its memory whatever
// the shape of what it builds. The estimates of each structure stay as the
// early, precise refusals; this count is the bound none can pass.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvani {

// Live bytes in blocks of operator new, all threads together: exact for the
// calling thread's own blocks, within 32 KiB for each other live thread's.
std::size_t memoria_viva();
// Whether this build counts them (not under ThreadSanitizer, whose runtime
// keeps its own operator new).
#if defined(TOLVANI_TSAN)
inline constexpr bool MEMORIA_CONTADA = false;
#else
inline constexpr bool MEMORIA_CONTADA = true;
#endif

// Blocks operator new has made for the calling thread so far (tests count
// what one frame allocates).
std::uint64_t reservas_del_hilo();

// `a + b`, or SIZE_MAX when that would not fit.
constexpr std::size_t sumar_tope(std::size_t a, std::size_t b) { return b > SIZE_MAX - a ? SIZE_MAX : a + b; }

// The most the whole process may hold while it serves a request or runs a
// program (SIZE_MAX: no such bound, as in the editor, whose window is not a
// run's to count). The protocol server and the command line set it while
// they work; every bound taken from then on stays within it.
std::size_t limite_proceso();
// The bound of something that may take `bytes` beyond what the process
// holds now, within limite_proceso().
std::size_t limite_desde_ahora(std::size_t bytes);

// While it lives, limite_proceso() is `bytes` and the process's resident
// size is bound by `residente` (each or less, when the one before was less);
// the ones before come back when it goes.
class LimiteProceso {
public:
    LimiteProceso(std::size_t bytes, std::size_t residente);
    ~LimiteProceso();
    LimiteProceso(const LimiteProceso&) = delete;
    LimiteProceso& operator=(const LimiteProceso&) = delete;

private:
    std::size_t anterior_;
    std::size_t residente_anterior_;
};

// The process's resident size (what the system counts it holding: code,
// stacks, and the pages the allocator keeps beside the blocks it counts).
std::size_t memoria_residente();
// Whether the process is past the resident bound of its LimiteProceso (never
// without one), once the allocator has given back the freed pages it kept. A
// read of the system's count: for the looks that come with the clock, not
// for every step. `aparte`: bytes the caller will take on top before it is
// done (a run's report copies the output written).
bool residente_excedida(std::size_t aparte = 0);
// The same, read only when the heap has grown by CRECIMIENTO_RESIDENTE since
// the system's count was last read, or a millisecond has passed: cheap
// enough for every step and charge.
bool residente_excedida_si_crecio();
inline constexpr std::size_t CRECIMIENTO_RESIDENTE = std::size_t{8} << 20;
// Under a resident bound, gives the system back what the allocator keeps
// freed (a run's trees, as it ends), so that the next stage does not grow the
// process past it while its count is still low.
void devolver_lo_libre();
// The same with or without a resident bound: the editor's window, which has
// none, as a run ends. A search of the whole heap, which takes a while when
// it is large: once for each run, not for every frame.
void devolver_al_sistema();

// The allocator of a process whose whole memory is bounded (the protocol
// server, the command line), so that what it keeps stays near what it
// counts: blocks of UMBRAL_BLOQUE_APARTE bytes or more come straight from
// the system and go back to it when freed (glibc otherwise raises that
// threshold as such blocks are freed, and keeps them in its heap: a run of
// many large texts held tens of MiB more than it counted).
void asignador_de_servicio();
inline constexpr std::size_t UMBRAL_BLOQUE_APARTE = std::size_t{256} << 10;

// While it lives, an operator new of the calling thread that would take
// memoria_viva() past `techo` throws std::bad_alloc. After that refusal the
// thread allocates unbounded again until the ceiling goes, so that what
// unwinds and answers the failure never meets a second one. Only for a thread
// whose every allocation may throw (a run's interpreter thread): no noexcept
// path of it may allocate, or the process would end.
class TechoMemoria {
public:
    explicit TechoMemoria(std::size_t techo);
    ~TechoMemoria();
    TechoMemoria(const TechoMemoria&) = delete;
    TechoMemoria& operator=(const TechoMemoria&) = delete;

    // Whether an allocation was refused while this ceiling stood.
    bool rebasado() const;

private:
    std::size_t anterior_;
    bool rebasado_antes_;
};

}  // namespace tolvani
