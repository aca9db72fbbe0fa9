// The peak resident size of the test process, and how much it grows while
// some work runs in a child whose peak starts afresh.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace tolvani::prueba {

// Built with AddressSanitizer or ThreadSanitizer, whose allocators keep
// counts, address space and resident pages of their own (and their shadow):
// the measures below do not hold there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool BAJO_SANITIZADOR = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool BAJO_SANITIZADOR = true;
#else
inline constexpr bool BAJO_SANITIZADOR = false;
#endif
#else
inline constexpr bool BAJO_SANITIZADOR = false;
#endif

// The process's peak resident size, in KiB.
inline long pico_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// How much the peak resident size grows while `f` runs, in KiB, in a child
// process whose peak starts afresh; -1 when `f` says it did not end as the
// test expects.
inline long crece_en_hijo(const std::function<bool()>& f) {
    int tubo[2];
    if (pipe(tubo) != 0) return -1;
    malloc_trim(0);  // what earlier tests freed is not there for the child to reuse unseen
    const pid_t hijo = fork();
    if (hijo < 0) return -1;
    if (hijo == 0) {
        close(tubo[0]);
        long crecimiento = -1;
        if (FILE* a = std::fopen("/proc/self/clear_refs", "w")) {  // the peak back to the present size
            std::fputs("5", a);
            std::fclose(a);
            // Every long text on pages of its own, given back when freed:
            // the peak is then what was held at once, not how the
            // allocator's reuse fell out between threads.
            mallopt(M_MMAP_THRESHOLD, 1 << 20);
            const long antes = pico_kib();
            if (f()) crecimiento = pico_kib() - antes;
        }
        [[maybe_unused]] const auto n = write(tubo[1], &crecimiento, sizeof crecimiento);
        std::_Exit(0);
    }
    close(tubo[1]);
    long crecimiento = -1;
    const auto n = read(tubo[0], &crecimiento, sizeof crecimiento);
    close(tubo[0]);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    return n == static_cast<ssize_t>(sizeof crecimiento) ? crecimiento : -1;
}

// Room of about `bytes` freed in the heap, as a parse's tree leaves it:
// small blocks freed below the last of them, which is returned and keeps
// the room from the heap's top, so the allocator keeps its pages resident.
inline std::unique_ptr<std::array<char, 48>> hueco_residente(std::size_t bytes) {
    std::vector<std::unique_ptr<std::array<char, 48>>> bloques(bytes / 64);
    for (auto& b : bloques) b = std::make_unique<std::array<char, 48>>();
    return std::move(bloques.back());
}

}  // namespace tolvani::prueba
