// An idle frame of the whole window costs the same with a long program as
// with a short one: what depends only on the program (its layout, the
// header's function, the pseudocode, the lists) is kept between frames, not
// copied or made again. Counted in heap allocations, which any per-frame
// copy or rebuild of the program's data makes by the thousand.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "banco_barras.hpp"
#include "lienzo/funcion_grande.hpp"

namespace {
std::atomic<long> g_reservas{0};
}  // namespace

void* operator new(std::size_t n) {
    g_reservas.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tolvani {
namespace {

class Reposo : public prueba::BancoBarras {
protected:
    // Heap allocations of one idle frame (no input, nothing changed) with a
    // generated Main of `bloques` blocks, the right panel on `pestana`.
    long reservas_en_reposo(int bloques, Pestana pestana) {
        Programa p;
        p.title = "Largo";
        p.functions.push_back(prueba::GeneradorFuncion(bloques).funcion("grande", "Main"));
        Funcion mostrar;
        mostrar.id = "mostrar";
        mostrar.name = "mostrar";
        p.functions.push_back(std::move(mostrar));
        reemplazar_programa(*app_, std::move(p), std::nullopt);
        app_->pestana = pestana;
        for (int i = 0; i < 4; ++i) marco();
        const long antes = g_reservas.load();
        marco();
        return g_reservas.load() - antes;
    }
};

TEST_F(Reposo, UnMarcoQuietoNoCreceConElPrograma) {
    for (const Pestana pestana : {Pestana::Variables, Pestana::Traza, Pestana::Codigo, Pestana::Referencia}) {
        SCOPED_TRACE(static_cast<int>(pestana));
        const long corto = reservas_en_reposo(2000, pestana);
        const long largo = reservas_en_reposo(20000, pestana);
        // The same screenful either way (the generated function starts the
        // same): a few allocations of slack, not thousands.
        EXPECT_LE(largo, corto + 20) << "corto " << corto;
    }
}

}  // namespace
}  // namespace tolvani
