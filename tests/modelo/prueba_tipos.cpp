/*
 * Checks the model's constructors. id_de gives the same id for the same pair of arguments.
 * nuevo_id gives eight-character ids of digits and lower-case letters, with no repeats over ten
 * thousand draws. nuevo_bloque gives each kind its palette defaults and a fresh id, and
 * nuevo_programa starts with one Main function whose id differs from program to program.
 * clonar_programa must give an equal copy that shares no nested block list with its source.
 */
#include <gtest/gtest.h>

#include <set>

#include "modelo/tipos.hpp"

using namespace tolvani;

// Fixed pairs of arguments give fixed ids, so these four checks break as soon as the way id_de
// derives an id changes.
TEST(NuevoId, ReproduceLosValoresTrabajados) {
    EXPECT_EQ(id_de(0, 0), "00000000");
    EXPECT_EQ(id_de(0, 1), "qfnhd7f2");
    EXPECT_EQ(id_de(1700000000000000000ull, 0), "docctvag");
    EXPECT_EQ(id_de(1700000000000000000ull, 1), "5t0o0xn6");
}

TEST(NuevoId, DiezMilIdsDistintosDeOchoCaracteres) {
    std::set<std::string> vistos;
    for (int i = 0; i < 10000; ++i) {
        auto id = nuevo_id();
        ASSERT_EQ(id.size(), 8u);
        for (char c : id) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << id;
        vistos.insert(id);
    }
    EXPECT_EQ(vistos.size(), 10000u);
}

TEST(NuevoBloque, ValoresPorOmisionSegunLaPaleta) {
    auto para = nuevo_bloque(IndiceTipo::Para);
    ASSERT_EQ(para.indice(), IndiceTipo::Para);
    EXPECT_EQ(para.como<bloque::Para>()->from, "1");
    EXPECT_EQ(para.como<bloque::Para>()->to, "10");
    EXPECT_EQ(para.como<bloque::Para>()->step, "1");
    EXPECT_EQ(nuevo_bloque(IndiceTipo::HacerMientras).indice(), IndiceTipo::HacerMientras);
    auto dec = nuevo_bloque(IndiceTipo::Declarar);
    EXPECT_EQ(dec.como<bloque::Declarar>()->size, "10");
    EXPECT_EQ(dec.como<bloque::Declarar>()->varType, TipoDato::Integer);
    EXPECT_FALSE(dec.como<bloque::Declarar>()->isArray);
    EXPECT_TRUE(nuevo_bloque(IndiceTipo::Entrada).como<bloque::Entrada>()->required);
    EXPECT_TRUE(nuevo_bloque(IndiceTipo::Salida).como<bloque::Salida>()->newline);
    EXPECT_FALSE(dec.breakpoint);
    EXPECT_EQ(dec.id.size(), 8u);
}

TEST(NuevoPrograma, UnaFuncionMainYCopiasIndependientes) {
    auto a = nuevo_programa();
    auto b = nuevo_programa();
    ASSERT_EQ(a.functions.size(), 1u);
    EXPECT_EQ(a.functions[0].name, "Main");
    EXPECT_EQ(a.title, "Programa sin título");
    EXPECT_NE(a.functions[0].id, b.functions[0].id);

    bloque::Si si;
    si.cond = "x > 1";
    si.yes.push_back(nuevo_bloque(IndiceTipo::Salida));
    Bloque b1 = nuevo_bloque(IndiceTipo::Si);
    b1.tipo = si;
    a.functions[0].body.push_back(b1);
    // The copy equals the original, and clearing the copy's yes list leaves the original's single
    // child in place, so the copy reaches down into nested lists.
    auto copia = clonar_programa(a);
    EXPECT_EQ(copia, a);
    copia.functions[0].body[0].como<bloque::Si>()->yes.clear();
    EXPECT_EQ(a.functions[0].body[0].como<bloque::Si>()->yes.size(), 1u);
}
