#include <gtest/gtest.h>

#include <string>

#include "entorno.hpp"

using namespace tolvani;
using prueba::Entorno;

TEST(Evaluar, CadenasAcotadas) {
    Entorno e;
    e.declarar("s", Valor(std::string(40u << 20, 'x')), TipoDato::String);
    e.declarar("t", Valor(std::string(40u << 20, '_')), TipoDato::String);
    const std::string msg = "!La cadena resultante supera el máximo de 67108864 bytes";
    EXPECT_EQ(e.eval("s & s"), msg);
    EXPECT_EQ(e.eval("s + t"), msg);
    EXPECT_EQ(e.eval("len(s & 'y')"), "Entero 41943041");
    e.declarar("u", Valor(std::string(20u << 20, 'a') + "ß"), TipoDato::String);
    EXPECT_EQ(e.eval("len(upper(u))"), "Entero 20971522");
    // Each ΐ (2 bytes) upper-cases to three characters (6 bytes).
    // 12 Mi of them, made by doubling and cut at a whole character.
    std::string largo = "\u0390";
    while (largo.size() < (24u << 20)) largo += largo;
    largo.resize(24u << 20);
    e.declarar("v", Valor(std::move(largo)), TipoDato::String);
    EXPECT_EQ(e.eval("upper(v)"), msg);
}
