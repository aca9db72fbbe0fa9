// The bytes the process really holds on its heap, counted as operator new
// and delete hand them out and take them back (the allocator's own size of
// each block), so that a run or a request is held to its memory whatever
// the shape of what it builds. The estimates of each structure stay as the
// early, precise refusals; this count is the bound none can pass by more
// than one step's margin, as the work ends at its next look at it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvani {

// Live bytes in blocks of operator new, all threads together: exact for the
// calling thread's own blocks, within 32 KiB for each other live thread's.
// (Under AddressSanitizer or ThreadSanitizer, whose runtimes keep operator
// new and check how each block is freed, every block of malloc as well,
// counted through the runtime's hooks by the size asked for.)
std::size_t memoria_viva();

// Blocks operator new has made for the calling thread so far (tests count
// what one frame allocates).
std::uint64_t reservas_del_hilo();

// The most memoria_viva() has been since reiniciar_pico_memoria (within
// 32 KiB for each live thread): what a run or a request held at once, for
// tests and benchmarks that bound it.
std::size_t pico_memoria();
void reiniciar_pico_memoria();

// Memory for `n` elements of `tamano` bytes, not cleared (its pages are
// backed only where they are written: calloc clears the blocks it reuses,
// and in a process of one arena that is nearly every one), counted like
// operator new's blocks; null when there is none or `n` × `tamano` does not
// fit. Freed with liberar_bloque.
void* reservar_bloque(std::size_t n, std::size_t tamano);
void liberar_bloque(void* p) noexcept;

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

// While it lives, an allocation of the calling thread that takes
// memoria_viva() past `techo` is noted, never refused: the allocator cannot
// stop the work at a safe point (a refusal thrown through a std::variant or
// container half copied is undefined behaviour), so the thread's own checks
// end it at their next look (techo_rebasado). Large steps are refused by
// their charges before they allocate; the ceiling catches whatever else
// grows past the bound between two checks. One at a time on a thread: when
// it goes, the thread has none.
class TechoMemoria {
public:
    explicit TechoMemoria(std::size_t techo);
    ~TechoMemoria();
    TechoMemoria(const TechoMemoria&) = delete;
    TechoMemoria& operator=(const TechoMemoria&) = delete;
};
// Whether an allocation of the calling thread passed its ceiling while it
// stood (false without one).
bool techo_rebasado();

}  // namespace tolvani
