/*
 * Runs an endless loop in batches and checks that the session stops with an error at the
 * million-step limit, naming the loop's block and keeping a bounded trace.
 */
#include <gtest/gtest.h>

#include "../interprete/programas.hpp"
#include "ayuda_sesion.hpp"

namespace tolvani {
namespace {

using namespace prueba;

TEST(SesionLenta, LimiteDePasos) {
    Programa p = programa({mientras("verdadero", {})});
    // The loop's id is read before `p` is moved into the session, because the expected error must
    // name this block.
    const std::string id = p.functions[0].body[0].id;
    Sesion s = iniciar_sesion(std::move(p), 1);
    correr_en_lotes(s);
    ASSERT_EQ(s.estado, EstadoSesion::ConError);
    EXPECT_EQ(s.pasos, 1000000u);
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->mensaje, "Se alcanzó el límite de 1000000 pasos (¿ciclo infinito?)");
    EXPECT_EQ(s.error->bloque, id);
    EXPECT_LE(s.traza.size(), 5000u);
}

}  // namespace
}  // namespace tolvani
