// The step limit of tolvani_ejecutar: how "max_pasos" is read, and its cap of a
// million steps. Long runs of an endless loop.
#include <gtest/gtest.h>

#include "mcp/herramientas.hpp"
#include "proyecto_temporal.hpp"

namespace tolvani {
namespace {

using nlohmann::json;

const char* const CICLO = R"J({"title": "Ciclo", "functions": [
  {"id": "fmain001", "name": "Main", "body": [
    {"id": "w1", "type": "while", "cond": "verdadero", "body": [
      {"id": "c1", "type": "comment", "text": "sin fin"}]}]}]})J";

TEST(HerramientasLento, LimiteDePasos) {
    prueba::ProyectoTemporal p;
    struct Caso {
        json max;
        std::uint64_t pasos;
    } casos[] = {
        {2.5, 20000}, {-1, 20000}, {"7", 20000}, {1e3, 20000}, {nullptr, 20000}, {7, 7}, {json(7u), 7},
        {0, 1},  // no step is taken; the run counts its start pause when it begins
    };
    for (const Caso& c : casos) {
        SalidaHerramienta s =
            mcp_herramienta("tolvani_ejecutar", {{"programa", json::parse(CICLO)}, {"max_pasos", c.max}}, p.raiz());
        ASSERT_FALSE(s.fallo()) << *s.error;
        EXPECT_EQ(s.valor["estado"], "limite_de_pasos") << c.max.dump();
        EXPECT_EQ(s.valor["pasos"], c.pasos) << c.max.dump();
    }
    SalidaHerramienta s = mcp_herramienta("tolvani_ejecutar", {{"programa", json::parse(CICLO)}}, p.raiz());
    EXPECT_EQ(s.valor["pasos"], 20000);
}

TEST(HerramientasLento, TopeDeUnMillonDePasos) {
    prueba::ProyectoTemporal p;
    const json ciclo = json::parse(CICLO);
    SalidaHerramienta s = mcp_herramienta("tolvani_ejecutar", {{"programa", ciclo}, {"max_pasos", 5000000}}, p.raiz());
    ASSERT_FALSE(s.fallo()) << *s.error;
    EXPECT_EQ(s.valor["pasos"], 1000000);
}

}  // namespace
}  // namespace tolvani
