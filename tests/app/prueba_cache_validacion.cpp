#include <gtest/gtest.h>

#include "app/cache_validacion.hpp"
#include "modelo/ejemplos.hpp"

namespace tolvani {
namespace {

TEST(CacheValidacion, UnaValidacionPorRevision) {
    Aplicacion app;
    app.programa_actual = ejemplo_mayor();
    int veces = 0;
    const Validador contar = [&](const Programa& p) {
        ++veces;
        return validar_programa(p);
    };
    errores_al_dia(app, contar);
    EXPECT_EQ(veces, 1);
    for (int i = 0; i < 10; ++i) errores_al_dia(app, contar);
    EXPECT_EQ(veces, 1);

    // An edit: the next look validates once, then not again.
    Bloque malo = nuevo_bloque(IndiceTipo::Asignar);
    malo.tipo = bloque::Asignar{"x", "("};
    app.programa_actual.functions[0].body.push_back(malo);
    ++app.revision;
    EXPECT_EQ(errores_al_dia(app, contar).size(), 1u);
    errores_al_dia(app, contar);
    EXPECT_EQ(veces, 2);
}

TEST(CacheValidacion, PrimerErrorEsElMenorId) {
    EXPECT_FALSE(primer_error({}));
    const ErroresValidacion e{{"zz", "a"}, {"b2", "b"}, {"b10", "c"}, {"c", "d"}};
    EXPECT_EQ(primer_error(e), "b10");
}

}  // namespace
}  // namespace tolvani
