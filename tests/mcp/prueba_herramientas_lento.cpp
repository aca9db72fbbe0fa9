// The step limit of tolvani_ejecutar: how "max_pasos" is read, and its cap of a
// million steps. Long runs of an endless loop; a document written up to its
// 64 MiB bound; thousands of cases filling a reply.
#include <gtest/gtest.h>

#include "ejecucion/presupuesto.hpp"
#include "mcp/catalogo.hpp"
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

TEST(HerramientasLento, LosCasosSeDetienenDondeLaRespuestaSeLlena) {
    // Slow for the thousands of runs it takes to fill a reply's 16 MiB:
    // results of about 4 KiB each (their case's name), small enough to be
    // kept whole, fill it case by case; the cases stop where it is full, the
    // reply as written stays within it, and the note says where.
    prueba::ProyectoTemporal p;
    const json programa = json::parse(R"J({"title": "Uno", "functions": [
      {"id": "fmain001", "name": "Main", "body": [{"id": "o1", "type": "output", "expr": "1"}]}]})J");
    constexpr std::size_t CASOS = 4400;
    const json casos = std::vector<json>(CASOS, json({{"nombre", std::string(3900, 'n')}}));
    const SalidaHerramienta s = mcp_herramienta("tolvani_probar_casos", {{"programa", programa}, {"casos", casos}}, p.raiz());
    ASSERT_FALSE(s.fallo()) << *s.error;
    const std::size_t n = s.valor["resultados"].size();
    EXPECT_GT(n, 4000u);
    EXPECT_LT(n, CASOS);
    EXPECT_EQ(s.valor["pasan"], n);
    EXPECT_EQ(s.valor.value("nota", ""), "Resultados incompletos: se muestran los primeros " + std::to_string(n) +
                                             " de " + std::to_string(CASOS) +
                                             " casos; la respuesta llegó a su máximo de 16777216 bytes.");
    std::string escrito;
    mcp_escribir_resultado_herramienta(escrito, s.valor, false);
    EXPECT_LE(escrito.size(), MAX_RESULTADOS);
}

TEST(HerramientasLento, GuardarSeDetieneEnElMaximoDeUnArchivoDePrograma) {
    // Slow for the 64 MiB it writes before it stops.
    prueba::ProyectoTemporal p;
    // 60 000 comments under 55 nested ifs: a program of 1.1 MB whose document
    // would indent to about 80 MB. It is written only up to the bound (or
    // to what the request's memory allows), and nothing reaches the disk.
    std::string programa = R"({"functions":[{"name":"Main","body":[)";
    for (int i = 0; i < 55; ++i) programa += R"({"type":"if","cond":"verdadero","no":[],"yes":[)";
    for (int i = 0; i < 60000; ++i) programa += i == 0 ? R"({"type":"comment"})" : R"(,{"type":"comment"})";
    for (int i = 0; i < 55; ++i) programa += "]}";
    programa += "]}]}";
    const json args = {{"programa", programa}, {"ruta", "anidado"}};
    struct Caso {
        const char* que;
        std::size_t memoria;
        std::string inicio;
    };
    const Caso casos[] = {
        {"memoria de sobra", std::size_t{512} << 20,
         "No se guardó anidado.tolvani: el programa ocupa más de 67108864 bytes y un archivo de programa puede tener a "
         "lo más 67108864 (64 MiB)."},
        {"memoria para el árbol, no para el documento", std::size_t{64} << 20,
         "No se guardó anidado.tolvani: El programa es demasiado grande: pasaría de los "},
    };
    for (const Caso& c : casos) {
        PresupuestoEjecuciones pr(std::chrono::seconds(60), c.memoria);
        AmbitoPresupuesto a(pr);
        SalidaHerramienta s = mcp_herramienta("tolvani_guardar", args, p.raiz());
        ASSERT_TRUE(s.fallo()) << c.que;
        EXPECT_TRUE(s.error->starts_with(c.inicio)) << c.que << ": " << *s.error;
    }
    EXPECT_FALSE(std::filesystem::exists(p.raiz() / "anidado.tolvani"));
}

}  // namespace
}  // namespace tolvani
