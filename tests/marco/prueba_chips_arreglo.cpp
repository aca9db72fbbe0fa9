// The Variables tab's chip rows without a window: which chips a band shows,
// texts built once per element value, and a huge array in bounded memory.
#include <malloc.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "marco/chips_arreglo.hpp"

namespace tolvani {
namespace {

// Every character 6 wide: a chip "{i}  {e}" is 6 × length + 14.
const MedidorChips MEDIR = [](std::string_view t) {
    std::size_t n = 0;
    for (unsigned char c : t) n += (c & 0xC0) != 0x80;
    return 6.0f * static_cast<float>(n);
};
constexpr float ALTO = 20.0f;  // chip height; rows are 24 apart

// Elements held in a vector, counting reads.
struct Vector {
    std::vector<std::optional<std::string>> v;
    mutable std::size_t lecturas = 0;
    FuenteChips fuente() const {
        return {v.size(), [this](std::size_t i) -> const std::optional<std::string>& {
                    ++lecturas;
                    return v[i];
                }};
    }
};

// n elements made up on the fly: element i is "i * 3", every 7th unset.
struct Generada {
    std::size_t n = 0;
    mutable std::optional<std::string> hueco;
    mutable std::size_t lecturas = 0;
    FuenteChips fuente() const {
        return {n, [this](std::size_t i) -> const std::optional<std::string>& {
                    ++lecturas;
                    hueco = i % 7 == 3 ? std::nullopt : std::optional<std::string>(std::to_string(i * 3));
                    return hueco;
                }};
    }
};

TEST(ChipsArreglo, PequenoFluyePorAnchoYLaBandaSoloDaSusFilas) {
    Vector e;
    for (int i = 0; i < 9; ++i) e.v.push_back(i == 4 ? std::nullopt : std::optional<std::string>("ab"));
    ChipsArreglo c;
    // "0  ab" is 5 characters: 44 wide; with 4 between, 3 fit in 140, 4 do not.
    EXPECT_EQ(c.preparar(e.fuente(), 140.0f, ALTO, MEDIR), 9u);
    ASSERT_TRUE(c.fluido());
    EXPECT_FLOAT_EQ(c.alto(), 3 * 24.0f - 4.0f);
    const auto todos = c.visibles(e.fuente(), 0.0f, 1e9f, MEDIR);
    ASSERT_EQ(todos.size(), 9u);
    EXPECT_EQ(*todos[4].texto, "4  —");
    EXPECT_FALSE(todos[4].presente);
    EXPECT_FLOAT_EQ(todos[3].x, 0.0f);
    EXPECT_FLOAT_EQ(todos[3].y, 24.0f);
    EXPECT_FLOAT_EQ(todos[2].x, 96.0f);
    // Row 1 only.
    const auto banda = c.visibles(e.fuente(), 30.0f, 40.0f, MEDIR);
    ASSERT_EQ(banda.size(), 3u);
    EXPECT_EQ(banda.front().indice, 3u);
    // Nothing changed, nothing built; a wider element moves the rest on.
    EXPECT_EQ(c.preparar(e.fuente(), 140.0f, ALTO, MEDIR), 0u);
    e.v[1] = "una cadena larga";
    EXPECT_EQ(c.preparar(e.fuente(), 140.0f, ALTO, MEDIR), 1u);
    const auto fila1 = c.visibles(e.fuente(), 30.0f, 40.0f, MEDIR);
    ASSERT_EQ(fila1.size(), 1u);  // 0 | 1 alone | 2, 3, 4 | 5, 6, 7 | 8
    EXPECT_EQ(*fila1[0].texto, "1  una cadena larga");
    EXPECT_EQ(fila1[0].completo, nullptr);
    EXPECT_FLOAT_EQ(c.alto(), 5 * 24.0f - 4.0f);
    // A narrower width wraps again without building texts.
    EXPECT_EQ(c.preparar(e.fuente(), 100.0f, ALTO, MEDIR), 0u);
    EXPECT_FLOAT_EQ(c.alto(), 6 * 24.0f - 4.0f);  // 0 | 1 | 2, 3 | 4, 5 | 6, 7 | 8
}

TEST(ChipsArreglo, GrandeEnCeldasIgualesConstruyeSoloLoVisibleYLoGuardaHastaQueCambie) {
    Vector e;
    e.v.assign(LIMITE_FLUIDO + 500, std::optional<std::string>("7"));
    e.v[800] = std::string(40, 'x');
    ChipsArreglo c;
    EXPECT_EQ(c.preparar(e.fuente(), 400.0f, ALTO, MEDIR), 0u);
    EXPECT_EQ(e.lecturas, 0u);  // the rows follow from the count alone
    ASSERT_FALSE(c.fluido());
    // Cell: "1011  0000000" = 13 characters, 92 wide; 4 fit in 400.
    EXPECT_EQ(c.columnas(), 4u);
    const std::size_t filas = (e.v.size() + 3) / 4;
    EXPECT_FLOAT_EQ(c.alto(), static_cast<float>(filas) * 24.0f - 4.0f);

    // Rows 200 … 202 (y 4800 … 4868): twelve chips, twelve texts.
    auto v = c.visibles(e.fuente(), 4800.0f, 4868.0f, MEDIR);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v.front().indice, 800u);
    EXPECT_FLOAT_EQ(v[1].x, 96.0f);
    EXPECT_EQ(c.textos_construidos(), 12u);
    EXPECT_EQ(c.textos_guardados(), 12u);
    // Too long for its cell: cut with "…", whole for the hover text.
    ASSERT_NE(v.front().completo, nullptr);
    EXPECT_EQ(*v.front().completo, "800  " + std::string(40, 'x'));
    EXPECT_EQ(v.front().texto->substr(v.front().texto->size() - 3), "…");
    EXPECT_LE(v.front().ancho, 92.0f);

    // The same band again builds nothing; one changed element builds one.
    c.preparar(e.fuente(), 400.0f, ALTO, MEDIR);
    c.visibles(e.fuente(), 4800.0f, 4868.0f, MEDIR);
    EXPECT_EQ(c.textos_construidos(), 12u);
    e.v[804] = "8";
    v = c.visibles(e.fuente(), 4800.0f, 4868.0f, MEDIR);
    EXPECT_EQ(c.textos_construidos(), 13u);
    EXPECT_EQ(*v[4].texto, "804  8");
    // Scrolled away, the old texts go.
    c.visibles(e.fuente(), 0.0f, 20.0f, MEDIR);
    EXPECT_EQ(c.textos_guardados(), 4u);
    EXPECT_EQ(c.visibles(e.fuente(), c.alto() + 1.0f, c.alto() + 100.0f, MEDIR).size(), 0u);
    EXPECT_EQ(c.textos_guardados(), 0u);
}

TEST(ChipsArreglo, DiezMillonesEnMemoriaAcotada) {
    Generada e{10'000'000, std::nullopt, 0};
    const std::size_t antes = mallinfo2().uordblks;
    ChipsArreglo c;
    c.preparar(e.fuente(), 376.0f, ALTO, MEDIR);
    // The last rows of the array, then a band in the middle.
    const float alto = c.alto();
    auto v = c.visibles(e.fuente(), alto - 600.0f, alto, MEDIR);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.back().indice, 9'999'999u);
    ASSERT_NE(v.back().completo, nullptr);  // wider than the seven-digit cell
    EXPECT_EQ(*v.back().completo, "9999999  29999997");
    v = c.visibles(e.fuente(), alto / 2, alto / 2 + 600.0f, MEDIR);
    const std::size_t visibles = v.size();
    EXPECT_LE(visibles, 26u * c.columnas());
    EXPECT_LE(e.lecturas, 2 * visibles + 2 * c.columnas());
    EXPECT_LE(c.textos_guardados(), visibles);
    const std::size_t despues = mallinfo2().uordblks;
    EXPECT_LT(despues - std::min(despues, antes), 256u * 1024u) << "el modelo creció con el arreglo";
}

TEST(MemoriaVariables, PlegadoPorTamanoHastaQueElUsuarioEligeYSeOlvidaAlIrse) {
    MemoriaVariables m;
    const MemoriaVariables::Clave chico{1, "a"}, grande{1, "b"};
    EXPECT_FALSE(m.plegado(chico, LIMITE_PLEGADO));
    EXPECT_TRUE(m.plegado(grande, LIMITE_PLEGADO + 1));
    m.empezar();
    m.chips(chico);
    m.chips(grande);
    m.alternar(chico, 3);
    m.alternar(grande, LIMITE_PLEGADO + 1);
    EXPECT_TRUE(m.plegado(chico, 3));
    EXPECT_FALSE(m.plegado(grande, LIMITE_PLEGADO + 1));
    m.podar();
    EXPECT_EQ(m.arreglos.size(), 2u);
    // Next frame only `grande` is on show (the frame of `chico` returned).
    m.empezar();
    m.chips(grande);
    m.podar();
    EXPECT_EQ(m.arreglos.size(), 1u);
    EXPECT_FALSE(m.plegado(chico, 3));
    EXPECT_FALSE(m.plegado(grande, LIMITE_PLEGADO + 1));
}

TEST(MemoriaVariables, TextoDeLongitud) {
    EXPECT_EQ(texto_longitud(1), "1 elemento");
    EXPECT_EQ(texto_longitud(0), "0 elementos");
    EXPECT_EQ(texto_longitud(1000000), "1000000 elementos");
}

}  // namespace
}  // namespace tolvani
