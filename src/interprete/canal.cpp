/*
 * Answers once per process whether the thread's affinity mask allows two or more CPUs, and issues
 * one spin-wait hint for the target architecture.
 */
#include "interprete/canal.hpp"

#include <sched.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tolvani::detalle_canal {

bool hay_varias_cpu() {
    static const bool varias = [] {
        cpu_set_t conjunto;
        CPU_ZERO(&conjunto);
        // A failed affinity query counts as a single CPU, so receivers never spin.
        if (sched_getaffinity(0, sizeof conjunto, &conjunto) != 0) return false;
        return CPU_COUNT(&conjunto) >= 2;
    }();
    return varias;
}

void relajar_cpu() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

}  // namespace tolvani::detalle_canal
