// The process's operator new and delete: malloc and free, counting each
// block by the size the allocator gave it (malloc_usable_size), which is
// what it really holds, header and rounding aside.
#include "memoria/viva.hpp"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace tolvani {

namespace {

std::atomic<std::size_t> g_vivos{0};
std::atomic<std::size_t> g_limite_proceso{SIZE_MAX};

// The calling thread's ceiling (SIZE_MAX: none) and whether it refused an
// allocation. Plain values with constant initialisers: reading them costs no
// guard, as every allocation reads the ceiling.
thread_local std::size_t t_techo = SIZE_MAX;
thread_local bool t_rebasado = false;
thread_local std::uint64_t t_reservas = 0;

void contar(void* p) { g_vivos.fetch_add(malloc_usable_size(p), std::memory_order_relaxed); }

void descontar(void* p) {
    if (p == nullptr) return;
    g_vivos.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

// Whether `n` bytes more would pass the thread's ceiling.
bool pasaria(std::size_t n) {
    return t_techo != SIZE_MAX && sumar_tope(g_vivos.load(std::memory_order_relaxed), n) > t_techo;
}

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
            contar(p);
            ++t_reservas;
            return p;
        }
        // The standard's loop: the new handler may free memory, or throw.
        std::new_handler h = std::get_new_handler();
        if (h == nullptr) return nullptr;
        h();
    }
}

void* nuevo(std::size_t n, std::size_t alineacion) {
    if (pasaria(n)) {
        t_techo = SIZE_MAX;
        t_rebasado = true;
        throw std::bad_alloc();
    }
    void* p = reservar(n, alineacion);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* nuevo_sin_excepcion(std::size_t n, std::size_t alineacion) noexcept {
    // Its caller copes with nothing: the ceiling refuses without being
    // lifted, since nothing unwinds.
    if (pasaria(n)) return nullptr;
    try {
        return reservar(n, alineacion);
    } catch (...) {
        return nullptr;
    }
}

void liberar(void* p) noexcept {
    descontar(p);
    std::free(p);
}

constexpr std::size_t SIN_ALINEAR = alignof(std::max_align_t);

}  // namespace

std::uint64_t reservas_del_hilo() { return t_reservas; }

std::size_t memoria_viva() { return g_vivos.load(std::memory_order_relaxed); }

void bloques_grandes_aparte() {
#if defined(__GLIBC__)
    // Setting it also stops glibc from moving it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(UMBRAL_BLOQUE_APARTE));
#endif
}

std::size_t limite_proceso() { return g_limite_proceso.load(std::memory_order_relaxed); }

std::size_t limite_desde_ahora(std::size_t bytes) {
    return std::min(sumar_tope(memoria_viva(), bytes), limite_proceso());
}

LimiteProceso::LimiteProceso(std::size_t bytes) : anterior_(limite_proceso()) {
    g_limite_proceso.store(std::min(bytes, anterior_), std::memory_order_relaxed);
}

LimiteProceso::~LimiteProceso() { g_limite_proceso.store(anterior_, std::memory_order_relaxed); }

TechoMemoria::TechoMemoria(std::size_t techo) : anterior_(t_techo), rebasado_antes_(t_rebasado) {
    t_techo = techo;
    t_rebasado = false;
}

TechoMemoria::~TechoMemoria() {
    t_techo = anterior_;
    t_rebasado = rebasado_antes_;
}

bool TechoMemoria::rebasado() const { return t_rebasado; }

}  // namespace tolvani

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
