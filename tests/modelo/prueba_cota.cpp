// Arrays grown under a charge, one doubling at a time; the memory a loop
// of paso() calls may take past its bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "memoria/viva.hpp"
#include "modelo/cota.hpp"
#include "modelo/pico_en_hijo.hpp"

using namespace tolvani;

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// Under a resident bound, a large array that grows does not leave the old
// ones' pages resident beside it: the allocator makes them of free room in
// its heap, where they stayed once freed while the count no longer saw them.
TEST(CrecerConCargo, LosArreglosAnterioresNoQuedanResidentes) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
    const LimiteProceso limite(SIZE_MAX, memoria_residente() + 1024 * MiB);
    devolver_lo_libre();
    const std::size_t inicio = memoria_residente();
    const auto queda = prueba::hueco_residente(64 * MiB);
    ASSERT_GT(memoria_residente(), inicio + 48 * MiB);
    std::vector<std::uint64_t> v;
    Cota cota;
    for (std::uint64_t i = 0; i < 2 * MiB; ++i) {
        crecer_con_cargo(v, cota);
        v.push_back(i);
    }
    // The array kept (16 MiB) and little more.
    EXPECT_LT(memoria_residente(), inicio + 24 * MiB);
}

// A loop that calls paso() for each element it takes stops at the first one
// past the process's bound: the memory's count is read at every call, not
// only with the clock at every PASOS_RELOJ-th, so elements of a megabyte
// each cannot pile up hundreds past the bound between two looks.
TEST(Cota, PasoMiraLaMemoriaEnCadaLlamada) {
    constexpr std::size_t BLOQUE = 64 << 10;
    constexpr std::size_t HOLGURA = 16 * BLOQUE;
    std::vector<std::unique_ptr<char[]>> bloques;
    bloques.reserve(Cota::PASOS_RELOJ);
    Cota cota(Cota::Reloj::now() + std::chrono::hours(1), std::chrono::hours(1), SIZE_MAX,
              memoria_viva() + HOLGURA);
    std::optional<CotaAgotada::Motivo> motivo;
    try {
        for (std::uint32_t i = 0; i < Cota::PASOS_RELOJ; ++i) {
            cota.paso();
            bloques.push_back(std::make_unique<char[]>(BLOQUE));
        }
    } catch (const CotaAgotada& e) {
        motivo = e.motivo();
    }
    ASSERT_TRUE(motivo) << "the bound never stopped the loop";
    EXPECT_EQ(*motivo, CotaAgotada::Motivo::Memoria);
    // The bound's blocks and the one that passed it, each counted with its
    // header: the loop stopped at the next call.
    EXPECT_LE(bloques.size(), HOLGURA / BLOQUE + 1);
}

}  // namespace
