/*
 * Tests the validation cache. `errores_al_dia` validates only when the app's revision differs from
 * the cached one. After an edit it validates only the changed function and barely folds any names.
 * `primer_error` picks the smallest id in string order.
 */
#include <gtest/gtest.h>

#include "app/cache_validacion.hpp"
#include "modelo/ejemplos.hpp"
#include "texto/texto.hpp"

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
    // The cache keys on the revision, so the edit is announced by bumping it.
    ++app.revision;
    EXPECT_EQ(errores_al_dia(app, contar).size(), 1u);
    errores_al_dia(app, contar);
    EXPECT_EQ(veces, 2);
}

// An edit costs the function it changed, not the program: the other
// functions keep their findings and no name is folded again.
TEST(CacheValidacion, UnaEdicionValidaSoloLaFuncionQueCambia) {
    Aplicacion app;
    for (int k = 0; k < 300; ++k) {
        Funcion f;
        f.id = "f" + std::to_string(k);
        f.name = k == 0 ? "Main" : "F" + std::to_string(k);
        Bloque b = nuevo_bloque(IndiceTipo::Llamar);
        // Function k calls f(k % 299 + 1): k=0 calls f1, k=298 calls f299 and k=299 calls f1, so
        // every call resolves and the program starts valid.
        b.tipo = bloque::Llamar{"f" + std::to_string(k % 299 + 1), ""};
        f.body.push_back(std::move(b));
        app.programa_actual.functions.push_back(std::move(f));
    }
    EXPECT_TRUE(errores_al_dia(app).empty());
    ASSERT_TRUE(app.cache_validacion.incremental);
    EXPECT_EQ(app.cache_validacion.incremental->validadas(), 300u);

    Bloque malo = nuevo_bloque(IndiceTipo::Asignar);
    malo.tipo = bloque::Asignar{"x", "("};
    app.programa_actual.functions[7].body.push_back(malo);
    ++app.revision;
    const std::uint64_t antes = minusculas_hechas();
    EXPECT_EQ(errores_al_dia(app).size(), 1u);
    // Fewer than 10 foldings for 300 functions shows the other functions' names are not folded
    // again.
    EXPECT_LT(minusculas_hechas() - antes, 10u);
    EXPECT_EQ(app.cache_validacion.incremental->validadas(), 1u);
    EXPECT_EQ(errores_al_dia(app), validar_programa(app.programa_actual));
}

TEST(CacheValidacion, PrimerErrorEsElMenorId) {
    EXPECT_FALSE(primer_error({}));
    const ErroresValidacion e{{"zz", "a"}, {"b2", "b"}, {"b10", "c"}, {"c", "d"}};
    // Ids compare as strings: "b10" sorts before "b2" because '1' < '2'.
    EXPECT_EQ(primer_error(e), "b10");
}

}  // namespace
}  // namespace tolvani
