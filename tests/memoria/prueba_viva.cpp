// The process's live heap as operator new counts it, and the ceiling of one
// thread's allocations.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "memoria/viva.hpp"

#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include "modelo/pico_en_hijo.hpp"

namespace tolvani {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

TEST(MemoriaViva, CuentaLoQueSeTomaYLoQueSeDevuelve) {
    const std::size_t antes = memoria_viva();
    auto bloque = std::make_unique<char[]>(8 * MiB);
    bloque[0] = 1;
    EXPECT_GE(memoria_viva(), antes + 8 * MiB);
    // A million small blocks, each counted as the allocator sized it (glibc
    // adds its rounding; a sanitizer's allocator counts what was asked).
    std::vector<std::unique_ptr<int>> pequenos;
    pequenos.reserve(1'000'000);
    const std::size_t con_lista = memoria_viva();
    for (int i = 0; i < 1'000'000; ++i) pequenos.push_back(std::make_unique<int>(i));
    EXPECT_GE(memoria_viva(), con_lista + 1'000'000 * sizeof(int));
    pequenos.clear();
    pequenos.shrink_to_fit();
    bloque.reset();
    EXPECT_LE(memoria_viva(), antes + MiB / 16);
    // Freed on another thread than the one that took it: the count is the process's.
    auto ajeno = std::make_unique<std::string>(4 * MiB, 'x');
    std::thread([&] { ajeno.reset(); }).join();
    EXPECT_LE(memoria_viva(), antes + MiB / 16);
}

TEST(MemoriaViva, LoQueTomaUnHiloQueTerminaSigueContado) {
    // Small blocks, fewer bytes than a thread keeps to itself before it
    // tells the others: only its end makes them known.
    const std::size_t antes = memoria_viva();
    std::vector<char*> bloques;
    std::thread([&] {
        for (int i = 0; i < 16; ++i) bloques.push_back(new char[1000]);
    }).join();
    EXPECT_GE(memoria_viva(), antes + 16 * 1000);
    for (char* b : bloques) delete[] b;
    bloques.clear();
    bloques.shrink_to_fit();
    EXPECT_LE(memoria_viva(), antes + MiB / 16);
    EXPECT_GE(memoria_viva() + MiB / 16, antes);
}

// The ceiling notes the allocation that passes it and refuses nothing: a
// refusal thrown from the allocator would unwind through whatever was being
// built. The note is the thread's own, and stays until the ceiling goes.
TEST(MemoriaViva, ElTechoAnotaSinRehusarYSoloEnSuHilo) {
    const std::size_t base = memoria_viva();
    std::atomic<bool> antes{true}, anotado{false}, sin_excepcion{false}, entero{false}, ajeno{true};
    std::atomic<bool> fuera{true};
    std::thread acotado([&] {
        {
            const TechoMemoria techo(memoria_viva() + 4 * MiB);
            {
                std::string pequeno(MiB, 'a');  // under the ceiling
                antes = techo_rebasado();
            }
            try {
                std::string grande(16 * MiB, 'b');
                entero = grande.size() == 16 * MiB && grande.back() == 'b';
            } catch (...) {
                entero = false;
            }
            void* p = ::operator new(16 * MiB, std::nothrow);
            sin_excepcion = p != nullptr;
            ::operator delete(p);
            anotado = techo_rebasado();
            // Another thread, with no ceiling of its own, notes nothing.
            std::thread([&] {
                std::string grande(16 * MiB, 'd');
                ajeno = techo_rebasado() || grande.empty();
            }).join();
        }
        fuera = techo_rebasado();
    });
    acotado.join();
    EXPECT_FALSE(antes);
    EXPECT_TRUE(entero);
    EXPECT_TRUE(sin_excepcion);
    EXPECT_TRUE(anotado);
    EXPECT_FALSE(ajeno);
    EXPECT_FALSE(fuera);
    EXPECT_LE(memoria_viva(), base + MiB / 16);
}

// An array's storage counts where the heap does, though it comes from
// malloc rather than operator new, and passes a ceiling like them.
TEST(MemoriaViva, ElBloqueDeUnArregloSeCuentaYPasaElTecho) {
    const std::size_t antes = memoria_viva();
    bool anotado = false;
    {
        const TechoMemoria techo(antes + 8 * MiB);
        void* p = reservar_bloque(4 * MiB, 8);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(memoria_viva(), antes + 32 * MiB);
        anotado = techo_rebasado();
        liberar_bloque(p);
    }
    EXPECT_TRUE(anotado);
    EXPECT_LE(memoria_viva(), antes + MiB / 16);
    EXPECT_EQ(reservar_bloque(SIZE_MAX / 4, 8), nullptr) << "a size that does not fit";
}

#if defined(__SANITIZE_ADDRESS__)
#define TOLVANI_PRUEBA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVANI_PRUEBA_ASAN 1
#endif
#endif

#if defined(TOLVANI_PRUEBA_ASAN)
// The count leaves AddressSanitizer its own operator new, so a block made by
// new[] and freed by delete is still reported.
void borrar_como_uno(char* p) {
    void (*borrar)(void*) noexcept = ::operator delete;
    borrar(p);
}

TEST(MemoriaVivaDeathTest, LaSanitizacionVeUnNewArregloLiberadoConDelete) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(borrar_como_uno(new char[16]), "alloc-dealloc-mismatch");
}
#endif

// The peak sees what was taken and given back since it was reset, on any
// thread: what a run held at once, though it is gone when the run ends.
TEST(MemoriaViva, ElPicoVeLoQueYaSeDevolvio) {
    reiniciar_pico_memoria();
    const std::size_t antes = memoria_viva();
    EXPECT_LE(pico_memoria(), antes + MiB / 16);
    std::thread([] {
        auto bloque = std::make_unique<char[]>(8 * MiB);
        bloque[0] = 1;
    }).join();
    EXPECT_GE(pico_memoria(), antes + 8 * MiB);
    EXPECT_LE(memoria_viva(), antes + MiB / 16);
    reiniciar_pico_memoria();
    EXPECT_LE(pico_memoria(), memoria_viva() + MiB / 16);
}

TEST(MemoriaViva, ElLimiteDelProcesoAcotaLoQueSeToma) {
    EXPECT_EQ(limite_proceso(), SIZE_MAX);
    EXPECT_EQ(limite_desde_ahora(SIZE_MAX), SIZE_MAX);
    const std::size_t ahora = memoria_viva();
    EXPECT_GE(limite_desde_ahora(MiB), ahora + MiB - MiB / 16);
    {
        const LimiteProceso limite(ahora + 2 * MiB, SIZE_MAX);
        EXPECT_EQ(limite_desde_ahora(64 * MiB), ahora + 2 * MiB);
        // A nested one never widens it.
        const LimiteProceso mayor(ahora + 8 * MiB, SIZE_MAX);
        EXPECT_EQ(limite_proceso(), ahora + 2 * MiB);
    }
    EXPECT_EQ(limite_proceso(), SIZE_MAX);
}

// Without a resident bound (the editor's window), what a thread that has
// ended freed in its own arena goes back to the system when asked; the
// bounded form leaves it there.
TEST(MemoriaViva, LoLibreDeUnHiloTerminadoVuelveAlSistemaSinLimite) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
    ASSERT_EQ(limite_proceso(), SIZE_MAX);
    std::unique_ptr<std::array<char, 48>> queda;
    std::thread([&] { queda = prueba::hueco_residente(64 * MiB); }).join();
    const std::size_t con_hueco = memoria_residente();
    devolver_lo_libre();
    EXPECT_GT(memoria_residente() + 16 * MiB, con_hueco);
    devolver_al_sistema();
    EXPECT_LT(memoria_residente() + 48 * MiB, con_hueco);
}

// The resident size read in a child made by fork is the child's own, though
// the parent read its own before.
TEST(MemoriaViva, ElHijoLeeSuPropiaMemoriaResidente) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer inflates the resident size";
    ASSERT_GT(memoria_residente(), 0u);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        const std::size_t antes = memoria_residente();
        constexpr std::size_t N = 64 * MiB;
        char* p = static_cast<char*>(std::malloc(N));
        if (p == nullptr) ::_exit(2);
        std::memset(p, 1, N);
        const bool crecio = memoria_residente() >= antes + N / 2;
        std::free(p);
        ::_exit(crecio ? 0 : 1);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
}

}  // namespace
}  // namespace tolvani
