// The step limit of tolvani_ejecutar is capped at a million steps.
#include <gtest/gtest.h>

#include "mcp/herramientas.hpp"
#include "proyecto_temporal.hpp"

namespace tolvani {
namespace {

using nlohmann::json;

TEST(HerramientasLento, TopeDeUnMillonDePasos) {
    prueba::ProyectoTemporal p;
    json ciclo = json::parse(R"J({"title": "Ciclo", "functions": [
      {"id": "fmain001", "name": "Main", "body": [
        {"id": "w1", "type": "while", "cond": "verdadero", "body": [
          {"id": "c1", "type": "comment", "text": "sin fin"}]}]}]})J");
    SalidaHerramienta s = mcp_herramienta("tolvani_ejecutar", {{"programa", ciclo}, {"max_pasos", 5000000}}, p.raiz());
    ASSERT_FALSE(s.fallo()) << *s.error;
    EXPECT_EQ(s.valor["pasos"], 1000000);
}

}  // namespace
}  // namespace tolvani
