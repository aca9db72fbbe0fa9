/*
 * Checks how anotar_valores writes value texts from a TablaValores in place of the names in an
 * expression. A name is matched without regard to case and is left alone when it is unknown, when
 * it is followed by "(", or when it is an array with no usable index. Quoted text and numbers stay
 * as written. An index must be a lone integer or a lone known name that is in range. An element
 * with no value shows "?". tabla_de_valores builds the same table from the variables of a pause.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "depuracion/anotaciones.hpp"

using namespace tolvani;

namespace {

// a = 3, b = 4, i = 2, nombre = "Ana", v = [7, unset, 9].
TablaValores tabla_comun() {
    TablaValores t;
    t["a"] = {"3", {}};
    t["b"] = {"4", {}};
    t["i"] = {"2", {}};
    t["nombre"] = {"\"Ana\"", {}};
    // v's own text is "[3]" and its middle element has no value, which is why "v[1]" becomes "?".
    t["v"] = {"[3]", TextosElementos({"7", std::nullopt, "9"})};
    return t;
}

}  // namespace

// Each pair is input then expected output. "v[i - 1]" keeps its brackets because only a lone index
// is resolved, but the i inside is still replaced. "v[v[0] ]" resolves the inner access to 7 and
// leaves the outer one, since its index is no longer a lone name.
TEST(AnotarValores, CasosDeReferencia) {
    const TablaValores tabla = tabla_comun();
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"a + b", "3 + 4"},
        {"A+B", "3+4"},
        {"nombre & ' y ' & nombre", "\"Ana\" & ' y ' & \"Ana\""},
        {"\"a\" & a & 'b", "\"a\" & 3 & 'b"},  // an unclosed quote runs to the end
        {"v[i]", "9"},
        {"v [0]", "7"},
        {"v[1]", "?"},
        {"v[i - 1]", "v[2 - 1]"},
        {"v[5]", "v[5]"},
        {"v[-1]", "v[-1]"},
        {"v [ i ]", "9"},
        {"V[I]", "9"},
        {"v[+2]", "9"},
        {"v[18446744073709551616]", "v[18446744073709551616]"},
        {"v[v[0] ]", "v[7 ]"},
        {"v", "v"},
        {"size(v)", "size(v)"},
        {"v + 1", "v + 1"},
        {"max(a, b)", "max(3, 4)"},
        {"a (1)", "a (1)"},  // a function named like the variable
        {"a  ", "3  "},       // the blanks after a name are kept
        {"zz > 1", "zz > 1"},
        {"not a and verdadero", "not 3 and verdadero"},
        {"2e3 + a2 + b", "2e3 + a2 + 4"},
        {"v[", "v["},
        {"v[0 + v[1]", "v[0 + ?"},
        {"", ""},
    };
    for (const auto& [texto, esperado] : casos) {
        // Streaming texto names the failing input in the test report.
        EXPECT_EQ(anotar_valores(texto, tabla), esperado) << texto;
    }
}

TEST(AnotarValores, NombresNoAsciiYMayusculasUnicode) {
    TablaValores tabla;
    tabla["año"] = {"1999", {}};
    tabla["σας"] = {"5", {}};
    // The upper-case spellings match the lower-case keys. año² is left as written.
    EXPECT_EQ(anotar_valores("AÑO + año² + ΣΑΣ", tabla), "1999 + año² + 5");
}

TEST(AnotarValores, TablaVaciaDejaElTexto) {
    EXPECT_EQ(anotar_valores("a + v[i] & 'x'", TablaValores{}), "a + v[i] & 'x'");
}

// Twenty thousand nested "v[" around a "0". The only requirement is that the call returns a
// non-empty string instead of overflowing the stack.
TEST(AnotarValores, IndicesMuyAnidadosNoAgotanLaPila) {
    TablaValores tabla;
    tabla["v"] = {"[1]", TextosElementos({"0"})};
    std::string texto;
    const int niveles = 20000;
    for (int k = 0; k < niveles; ++k) texto += "v[";
    texto += "0";
    texto += std::string(niveles, ']');
    const std::string resultado = anotar_valores(texto, tabla);
    EXPECT_FALSE(resultado.empty());
}

// The table's key "Total" is found from "total", and the variable with no valor shows as "?". The
// array V shows its first element; its unset second element gives "?", and a bare "v" stays
// unreplaced even though it is marked es_arreglo.
TEST(TablaDeValores, DesdeLasVariablesDeUnaPausa) {
    std::vector<VariableVista> vistas(3);
    vistas[0].nombre = "Total";
    vistas[0].valor = "12";
    vistas[1].nombre = "sinValor";
    vistas[2].nombre = "V";
    vistas[2].valor = "[2]";
    vistas[2].es_arreglo = true;
    vistas[2].elementos = TextosElementos({"\"x\"", std::nullopt});
    const TablaValores tabla = tabla_de_valores(vistas);
    EXPECT_EQ(anotar_valores("total + SINVALOR & v[0] & v[1] & v", tabla), "12 + ? & \"x\" & ? & v");
}
