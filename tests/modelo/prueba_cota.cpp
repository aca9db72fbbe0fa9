// Arrays grown under a charge, one doubling at a time.
#include <gtest/gtest.h>

#include <cstdint>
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
    if (prueba::BAJO_ASAN) GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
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

}  // namespace
