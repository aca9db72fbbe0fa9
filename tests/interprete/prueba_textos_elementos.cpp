// Element texts shared between snapshots: a change after a copy is seen by
// the changed side only, at every depth of the tree, and both sides read
// back every element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interprete/estado.hpp"

namespace tolvani {
namespace {

std::vector<TextosElementos::Texto> numerados(std::size_t n) {
    std::vector<TextosElementos::Texto> v(n);
    for (std::size_t i = 0; i < n; ++i)
        if (i % 7 != 3) v[i] = std::to_string(i);
    return v;
}

TEST(TextosElementos, CopiaYCambioEnCadaProfundidad) {
    // One leaf, two levels, three levels (partly filled last nodes).
    for (std::size_t n : {1u, 64u, 65u, 4096u, 4097u, 2u * 4096u + 70u}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const auto esperado = numerados(n);
        TextosElementos a(esperado);
        ASSERT_EQ(a.size(), n);
        EXPECT_EQ(a.a_vector(), esperado);
        const TextosElementos instantanea = a;  // as a pause keeps it
        EXPECT_TRUE(a.comparte(instantanea));
        for (std::size_t i : {std::size_t{0}, n / 2, n - 1}) a.fijar(i, "nuevo " + std::to_string(i));
        EXPECT_FALSE(a.comparte(instantanea));
        EXPECT_EQ(instantanea.a_vector(), esperado);
        auto cambiado = esperado;
        for (std::size_t i : {std::size_t{0}, n / 2, n - 1}) cambiado[i] = "nuevo " + std::to_string(i);
        EXPECT_EQ(a.a_vector(), cambiado);
        EXPECT_FALSE(a == instantanea);
        // Held alone again: changed in place, still equal to a fresh build.
        a.fijar(n - 1, std::nullopt);
        cambiado[n - 1].reset();
        EXPECT_TRUE(a == TextosElementos(cambiado));
    }
    const TextosElementos vacios = TextosElementos::vacios(5000);
    ASSERT_EQ(vacios.size(), 5000u);
    for (const auto& t : vacios) EXPECT_FALSE(t);
}

// The texts of an array whose unset runs share one leaf: a store into one of
// them changes that element alone, in a copy as in the original.
TEST(TextosElementos, DeUnArregloConTramosSinValor) {
    const std::size_t n = 3 * 4096 + 10;
    AlmacenArreglo elementos(n);
    std::vector<TextosElementos::Texto> esperado(n);
    for (std::size_t i : {std::size_t{5}, std::size_t{4096}, n - 1}) {
        elementos.fijar(i, Valor(static_cast<std::int64_t>(i)));
        esperado[i] = std::to_string(i);
    }
    elementos.fijar(70, Valor("a"));
    esperado[70] = "\"a\"";
    TextosElementos a = TextosElementos::de_elementos(elementos);
    EXPECT_EQ(a.a_vector(), esperado);
    const TextosElementos instantanea = a;
    for (std::size_t i : {std::size_t{200}, std::size_t{201}, std::size_t{9000}}) {
        a.fijar(i, "x");
        esperado[i] = "x";
    }
    EXPECT_EQ(a.a_vector(), esperado);
    EXPECT_EQ(instantanea[200], std::nullopt);
    EXPECT_EQ(instantanea[9000], std::nullopt);
    EXPECT_EQ(instantanea[4096], "4096");
}

}  // namespace
}  // namespace tolvani
