// The process's operator new and delete: malloc and free, counting each
// block by the size the allocator gave it (malloc_usable_size), which is
// what it really holds, header and rounding aside.
#include "memoria/viva.hpp"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <new>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

// Under AddressSanitizer or ThreadSanitizer the runtime's own allocator
// serves operator new and malloc, and checks that each block is freed the
// way it was made (a new[] freed by delete): replacing operator new would
// hide that. There the blocks are counted through the runtime's allocation
// hooks instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOLVANI_GANCHOS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TOLVANI_GANCHOS 1
#endif
#endif

#if defined(TOLVANI_GANCHOS)
// The sanitizer runtime's allocator interface (compiler-rt and GCC's
// libsanitizer alike).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*al_reservar)(const volatile void*, std::size_t),
                                              void (*al_liberar)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_get_ownership(const volatile void* p);
}
#endif

namespace tolvani {

namespace {

#if defined(TOLVANI_GANCHOS)
constexpr bool BAJO_SANITIZADOR = true;
#else
constexpr bool BAJO_SANITIZADOR = false;
#endif

// What every thread has folded in. Each thread keeps its own change until
// it passes PORCION either way (a shared counter moved on every block sent
// its cache line between a run's two threads, a tenth of a step's time), so
// the sum may be off by PORCION per live thread, and even fall below zero for
// a moment (a block counted by one thread and freed by another).
std::atomic<std::int64_t> g_vivos{0};
// The most g_vivos has been since reiniciar_pico_memoria.
std::atomic<std::int64_t> g_pico{0};
constexpr std::int64_t PORCION = std::int64_t{32} << 10;
// A thread starts this far below zero, so that its first block goes through
// plegar, which asks to be called again when the thread ends.
constexpr std::int64_t SIN_AVISO = INT64_MIN / 4;
thread_local std::int64_t t_pendiente = SIN_AVISO;
std::atomic<std::size_t> g_limite_proceso{SIZE_MAX};
std::atomic<std::size_t> g_limite_residente{SIZE_MAX};
// The heap's count when the resident size was last read.
std::atomic<std::size_t> g_vivos_al_mirar{0};
// The resident size after the allocator last gave back what it kept.
std::atomic<std::size_t> g_tras_recorte{0};
constexpr std::size_t RECORTE_SIGUIENTE = std::size_t{16} << 20;

// The calling thread's ceiling (SIZE_MAX: none) and whether an allocation
// passed it. Plain values with constant initialisers: reading them costs no
// guard, as every allocation reads the ceiling.
thread_local std::size_t t_techo = SIZE_MAX;
thread_local bool t_rebasado = false;
thread_local std::uint64_t t_reservas = 0;
// How often and when the calling thread last read the resident size.
constexpr std::uint32_t LLAMADAS_RELOJ = 64;
thread_local std::uint32_t t_llamadas = 0;
thread_local std::chrono::steady_clock::time_point t_ultima_lectura{};

// A block holds its usable bytes and the allocator's header before them:
// millions of small nodes hold that much more than they ask for.
constexpr std::size_t CABECERA = sizeof(std::size_t);

void plegar();

// A thread's change is folded in as it ends too: blocks it took and another
// frees would otherwise be subtracted without ever having been added.
void al_terminar_hilo(void*) {
    plegar();
    t_pendiente = SIN_AVISO;  // what is freed later asks again
}

pthread_key_t clave_de_salida() {
    static const pthread_key_t clave = [] {
        pthread_key_t k{};
        if (pthread_key_create(&k, al_terminar_hilo) != 0) std::abort();
        return k;
    }();
    return clave;
}

void plegar() {
    if (t_pendiente < SIN_AVISO / 2) {
        t_pendiente -= SIN_AVISO;
        // Any non-null value: the key only asks to be called at the thread's end.
        pthread_setspecific(clave_de_salida(), &t_pendiente);
        if (t_pendiente <= PORCION && t_pendiente >= -PORCION) return;
    }
    const std::int64_t ahora = g_vivos.fetch_add(t_pendiente, std::memory_order_relaxed) + t_pendiente;
    t_pendiente = 0;
    std::int64_t pico = g_pico.load(std::memory_order_relaxed);
    while (ahora > pico && !g_pico.compare_exchange_weak(pico, ahora, std::memory_order_relaxed)) {
    }
}

void mover(std::int64_t bytes) {
    t_pendiente += bytes;
    if (t_pendiente > PORCION || t_pendiente < -PORCION) plegar();
}

// A block of `bytes` taken by the calling thread. Past the thread's ceiling
// it is noted, never refused: a refusal thrown from here would unwind
// through whatever library object was being built (a std::variant half
// copied is undefined behaviour), so the work ends at its own next check.
void contar(std::size_t bytes) {
    mover(static_cast<std::int64_t>(bytes));
    ++t_reservas;
    if (t_techo != SIZE_MAX && memoria_viva() > t_techo) t_rebasado = true;
}

void descontar(std::size_t bytes) { mover(-static_cast<std::int64_t>(bytes)); }

#if defined(TOLVANI_GANCHOS)

// The runtime tells every block of malloc, calloc, realloc and operator new
// by the size asked for, and a freed block while it is still allocated.
void al_reservar(const volatile void*, std::size_t n) { contar(n + CABECERA); }

void al_liberar(const volatile void* p) {
    if (p != nullptr && __sanitizer_get_ownership(p)) descontar(__sanitizer_get_allocated_size(p) + CABECERA);
}

// Before main, so that the blocks of static objects freed later were counted.
[[maybe_unused]] const bool g_ganchos = __sanitizer_install_malloc_and_free_hooks(al_reservar, al_liberar) != 0;

#else

std::size_t bytes_de(void* p) { return malloc_usable_size(p) + CABECERA; }

void* reservar(std::size_t n, std::size_t alineacion) {
    if (n == 0) n = 1;
    for (;;) {
        void* p = nullptr;
        if (alineacion <= alignof(std::max_align_t)) {
            p = std::malloc(n);
        } else if (::posix_memalign(&p, alineacion, n) != 0) {
            p = nullptr;
        }
        if (p != nullptr) {
            contar(bytes_de(p));
            return p;
        }
        // The standard's loop: the new handler may free memory, or throw.
        std::new_handler h = std::get_new_handler();
        if (h == nullptr) return nullptr;
        h();
    }
}

[[maybe_unused]] void* nuevo(std::size_t n, std::size_t alineacion) {
    void* p = reservar(n, alineacion);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

[[maybe_unused]] void* nuevo_sin_excepcion(std::size_t n, std::size_t alineacion) noexcept {
    try {
        return reservar(n, alineacion);
    } catch (...) {
        return nullptr;
    }
}

[[maybe_unused]] void liberar(void* p) noexcept {
    if (p == nullptr) return;
    descontar(bytes_de(p));
    std::free(p);
}

constexpr std::size_t SIN_ALINEAR = alignof(std::max_align_t);

#endif

}  // namespace

std::uint64_t reservas_del_hilo() { return t_reservas; }

std::size_t pico_memoria() {
    const std::int64_t pico = std::max(g_pico.load(std::memory_order_relaxed),
                                       static_cast<std::int64_t>(memoria_viva()));
    return pico > 0 ? static_cast<std::size_t>(pico) : 0;
}

void reiniciar_pico_memoria() {
    plegar();  // the caller's own change too
    g_pico.store(g_vivos.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

std::size_t memoria_viva() {
    // The caller's own change too, so that a thread sees each block it takes.
    const std::int64_t propio = t_pendiente < SIN_AVISO / 2 ? 0 : t_pendiente;
    const std::int64_t vivos = g_vivos.load(std::memory_order_relaxed) + propio;
    return vivos > 0 ? static_cast<std::size_t>(vivos) : 0;
}

void asignador_de_servicio() {
#if defined(__GLIBC__)
    // Setting it also stops glibc from moving it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(UMBRAL_BLOQUE_APARTE));
#endif
}

std::size_t limite_proceso() { return g_limite_proceso.load(std::memory_order_relaxed); }

std::size_t limite_desde_ahora(std::size_t bytes) {
    return std::min(sumar_tope(memoria_viva(), bytes), limite_proceso());
}

LimiteProceso::LimiteProceso(std::size_t bytes, std::size_t residente)
    : anterior_(limite_proceso()), residente_anterior_(g_limite_residente.load(std::memory_order_relaxed)) {
    g_limite_proceso.store(std::min(bytes, anterior_), std::memory_order_relaxed);
    g_limite_residente.store(std::min(residente, residente_anterior_), std::memory_order_relaxed);
}

LimiteProceso::~LimiteProceso() {
    g_limite_proceso.store(anterior_, std::memory_order_relaxed);
    g_limite_residente.store(residente_anterior_, std::memory_order_relaxed);
}

namespace {

// /proc/self/statm, kept open and read from its start each time: one call
// rather than four and a buffer, as a run reads it every millisecond. A
// child made by fork opens its own (the one inherited names its parent).
std::atomic<int> g_statm{-1};

void al_bifurcar() {
    const int fd = g_statm.exchange(-1, std::memory_order_relaxed);
    if (fd >= 0) ::close(fd);
}

int archivo_statm() {
    int fd = g_statm.load(std::memory_order_relaxed);
    if (fd >= 0) return fd;
    static const bool registrado = [] { return ::pthread_atfork(nullptr, nullptr, al_bifurcar) == 0; }();
    (void)registrado;
    fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int nadie = -1;
    if (!g_statm.compare_exchange_strong(nadie, fd, std::memory_order_relaxed)) {
        ::close(fd);  // another thread opened it first
        return nadie;
    }
    return fd;
}

}  // namespace

std::size_t memoria_residente() {
    // The second field of statm: pages resident now.
    const int fd = archivo_statm();
    if (fd < 0) return 0;
    char texto[128];
    const ssize_t n = ::pread(fd, texto, sizeof texto - 1, 0);
    if (n <= 0) return 0;
    texto[n] = '\0';
    unsigned long total = 0, residentes = 0;
    if (std::sscanf(texto, "%lu %lu", &total, &residentes) != 2) return 0;
    return static_cast<std::size_t>(residentes) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void devolver_lo_libre() {
    if (g_limite_residente.load(std::memory_order_relaxed) == SIZE_MAX) return;
    devolver_al_sistema();
}

void devolver_al_sistema() {
#if defined(__GLIBC__)
    malloc_trim(0);
    g_tras_recorte.store(memoria_residente(), std::memory_order_relaxed);
#endif
}

bool residente_excedida_si_crecio() {
    if (g_limite_residente.load(std::memory_order_relaxed) == SIZE_MAX) return false;
    const std::size_t vivos = memoria_viva();
    const std::size_t antes = g_vivos_al_mirar.load(std::memory_order_relaxed);
    if (vivos >= sumar_tope(antes, CRECIMIENTO_RESIDENTE) || vivos + CRECIMIENTO_RESIDENTE <= antes)
        return residente_excedida();
    // Pages of blocks already counted, or kept by the allocator, are
    // written without the count moving: the system's count is read every
    // millisecond as well, the clock every LLAMADAS_RELOJ calls.
    if (++t_llamadas % LLAMADAS_RELOJ != 0) return false;
    const auto ahora = std::chrono::steady_clock::now();
    if (ahora - t_ultima_lectura < std::chrono::milliseconds(1)) return false;
    t_ultima_lectura = ahora;
    return residente_excedida();
}

bool residente_excedida(std::size_t aparte) {
    const std::size_t limite = g_limite_residente.load(std::memory_order_relaxed);
    // Under a sanitizer its shadow (and AddressSanitizer's quarantine) is
    // resident too: the system's count says nothing of the program's own there.
    if (limite == SIZE_MAX || BAJO_SANITIZADOR) return false;
    g_vivos_al_mirar.store(memoria_viva(), std::memory_order_relaxed);
    std::size_t ahora = memoria_residente();
    if (sumar_tope(ahora, aparte) <= limite) return false;
#if defined(__GLIBC__)
    // Freed blocks the allocator still keeps go back to the system first:
    // only what is really held past the bound ends the work. Not again
    // until the process has grown by RECORTE_SIGUIENTE since the last time,
    // as a search of the whole heap takes a while.
    if (ahora >= sumar_tope(g_tras_recorte.load(std::memory_order_relaxed), RECORTE_SIGUIENTE)) {
        malloc_trim(0);
        ahora = memoria_residente();
        g_tras_recorte.store(ahora, std::memory_order_relaxed);
    }
#endif
    return sumar_tope(ahora, aparte) > limite;
}

TechoMemoria::TechoMemoria(std::size_t techo) {
    t_techo = techo;
    t_rebasado = false;
}

TechoMemoria::~TechoMemoria() {
    t_techo = SIZE_MAX;
    t_rebasado = false;
}

bool techo_rebasado() { return t_rebasado; }

void* reservar_bloque(std::size_t n, std::size_t tamano) {
    if (tamano != 0 && n > SIZE_MAX / tamano) return nullptr;
    void* p = std::malloc(std::max<std::size_t>(n * tamano, 1));
#if !defined(TOLVANI_GANCHOS)
    if (p != nullptr) contar(bytes_de(p));
#endif
    return p;
}

void liberar_bloque(void* p) noexcept {
#if !defined(TOLVANI_GANCHOS)
    if (p != nullptr) descontar(bytes_de(p));
#endif
    std::free(p);
}

}  // namespace tolvani

// Not under a sanitizer's allocator, which counts through its hooks above.
#if !defined(TOLVANI_GANCHOS)
// The replaceable forms, all of them, so that no block is made by one
// allocator and freed by another.
using tolvani::liberar;
using tolvani::nuevo;
using tolvani::nuevo_sin_excepcion;
using tolvani::SIN_ALINEAR;

void* operator new(std::size_t n) { return nuevo(n, SIN_ALINEAR); }
void* operator new[](std::size_t n) { return nuevo(n, SIN_ALINEAR); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return nuevo_sin_excepcion(n, SIN_ALINEAR); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return nuevo_sin_excepcion(n, SIN_ALINEAR); }
void* operator new(std::size_t n, std::align_val_t a) { return nuevo(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return nuevo(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return nuevo_sin_excepcion(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return nuevo_sin_excepcion(n, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { liberar(p); }
void operator delete[](void* p) noexcept { liberar(p); }
void operator delete(void* p, std::size_t) noexcept { liberar(p); }
void operator delete[](void* p, std::size_t) noexcept { liberar(p); }
void operator delete(void* p, std::align_val_t) noexcept { liberar(p); }
void operator delete[](void* p, std::align_val_t) noexcept { liberar(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { liberar(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { liberar(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { liberar(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { liberar(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { liberar(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { liberar(p); }
#endif
