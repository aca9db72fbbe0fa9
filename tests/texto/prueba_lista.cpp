/*
 * Tests dividir_lista, which splits only at commas outside brackets and quotes and keeps the
 * spaces of each piece, and es_identificador.
 */
#include <gtest/gtest.h>

#include "texto/lista.hpp"

using namespace tolvani;

TEST(DividirLista, ComasDeNivelCeroFueraDeComillas) {
    using V = std::vector<std::string>;
    EXPECT_EQ(dividir_lista("a, f(b, c), 'x,y'"), (V{"a", " f(b, c)", " 'x,y'"}));
    // A closing bracket with no opening one stops the comma after it from splitting, and an
    // unclosed quote does the same.
    EXPECT_EQ(dividir_lista("a), b"), (V{"a), b"}));
    EXPECT_EQ(dividir_lista(""), (V{""}));
    EXPECT_EQ(dividir_lista("a,"), (V{"a", ""}));
    EXPECT_EQ(dividir_lista("'a,b"), (V{"'a,b"}));
    EXPECT_EQ(dividir_lista("x[1,2],\"y\""), (V{"x[1,2]", "\"y\""}));
}

TEST(EsIdentificador, ClasesDelTokenizador) {
    EXPECT_TRUE(es_identificador("año"));
    EXPECT_TRUE(es_identificador("_x1"));
    EXPECT_TRUE(es_identificador("x²"));
    EXPECT_TRUE(es_identificador("mod"));
    EXPECT_FALSE(es_identificador(""));
    EXPECT_FALSE(es_identificador("1x"));
    EXPECT_FALSE(es_identificador("a b"));
    EXPECT_FALSE(es_identificador("²x"));
}
