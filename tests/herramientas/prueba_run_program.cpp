/*
 * Tests the "run_program" tool. Each case builds a small block program and runs the tool through
 * probar with a JSON argument object, then compares the returned text, summary and flags. probar
 * runs on a clone and checks that every run leaves the program document unchanged, reports no
 * change and leaves no interpreter thread alive. The cases cover a finished run, runs that stop
 * for lack of inputs, non-text inputs, runtime errors, the step limit and a program that
 * validation blocks.
 */
#include <gtest/gtest.h>

#include "fixtura.hpp"
#include "herramientas/contexto.hpp"

using namespace tolvani;
using namespace tolvani::prueba;
using json = nlohmann::json;

namespace {

// Declares Integers a and b, reads both as required inputs and writes a + b. With inputs 4 and 5
// the test expects 9 after 6 steps. With one or no input the run stops at the read that has
// nothing to consume.
Programa suma() {
    using namespace bloque;
    return prog({fn("main0001", "Main",
                    {blq("dec00001", Declarar{"a, b", TipoDato::Integer, false, ""}),
                     blq("lea00001", Entrada{"a", "", true}), blq("leb00001", Entrada{"b", "", true}),
                     blq("esc00001", Salida{"a + b", true})})});
}

// Runs the tool on a copy and checks what every run must leave behind.
ResultadoAccion probar(const Programa& original, std::string_view argumentos) {
    // The tool gets a clone so the comparison below can catch any edit the run makes to the
    // program.
    Programa copia = clonar_programa(original);
    const ResultadoAccion r = ejecutar_herramienta("run_program", J(argumentos), copia);
    // A run only reads the program: the document must match the original, cambio must be false and
    // the interpreter thread count must be back to zero once the tool returns.
    EXPECT_EQ(documento(copia), documento(original));
    EXPECT_FALSE(r.cambio);
    EXPECT_EQ(hilos_interprete(), 0);
    return r;
}

}  // namespace

TEST(RunProgram, TerminaConSusEntradas) {
    // The string "4" and the number 5 are both echoed as [entrada] lines. After a finished run the
    // final-variables list comes out empty.
    EXPECT_EQ(probar(suma(), R"({"inputs":["4",5]})"),
              (ResultadoAccion{"Resultado: terminó correctamente. Pasos: 6.\nConsola:\n[entrada] 4\n[entrada] 5\n"
                               "[salida] 9\n[sistema] Programa finalizado · 6 pasos\nVariables finales: ",
                               "Probó el programa (OK)", false, false}));
}

TEST(RunProgram, SeDetieneCuandoFaltanEntradas) {
    const char* esperado =
        "Resultado: se detuvo esperando más entradas (pide: b); se usaron 1. Pasos: 4.\nConsola:\n[entrada] 4\n"
        "Variables finales: a=4, b=sin valor";
    // With one input the run stops at the second read. It names b as the awaited variable, counts
    // 1 input used and lists b as having no value.
    EXPECT_EQ(probar(suma(), R"({"inputs":["4"]})"),
              (ResultadoAccion{esperado, "Probó el programa (incompleto)", false, false}));
    // Extra items past what the run asks for are never sent.
    const ResultadoAccion sin = probar(suma(), R"({"inputs":"4"})");
    // A plain string instead of an array supplies no inputs, so the run stops at the first read
    // with 0 used and an empty console. Only the prefix is checked.
    EXPECT_EQ(sin.texto.rfind("Resultado: se detuvo esperando más entradas (pide: a); se usaron 0. Pasos: 3.\n"
                              "Consola:\n(vacía)\n", 0),
              0u)
        << sin.texto;
}

TEST(RunProgram, EntradasQueNoSonTextoVanComoSuJson) {
    using namespace bloque;
    Programa p = prog({fn("main0001", "Main",
                          {blq("dec00001", Declarar{"a, b, c", TipoDato::String, false, ""}),
                           blq("lea00001", Entrada{"a", "", true}), blq("leb00001", Entrada{"b", "", true}),
                           blq("lec00001", Entrada{"c", "", true}), blq("esc00001", Salida{"a & b & c", true})})});
    // Numbers, booleans and the largest unsigned 64-bit value reach the program as their JSON
    // text. "sobra" is a fourth item for three reads and is never echoed.
    const ResultadoAccion r = probar(p, R"({"inputs":[3,true,18446744073709551615,"sobra"]})");
    EXPECT_NE(r.texto.find("[entrada] 3\n[entrada] true\n[entrada] 18446744073709551615\n"
                           "[salida] 3true18446744073709551615\n"),
              std::string::npos)
        << r.texto;
    EXPECT_EQ(r.resumen, "Probó el programa (OK)");
}

TEST(RunProgram, ErrorEnTiempoDeEjecucion) {
    using namespace bloque;
    Programa p = prog({fn("main0001", "Main",
                          {blq("dec00001", Declarar{"a", TipoDato::Integer, false, ""}),
                           blq("asg00001", Asignar{"a", "10 div 0"}), blq("esc00001", Salida{"a", true})})});
    // "{}" carries no inputs key, which is fine here because this program never reads.
    const ResultadoAccion r = probar(p, "{}");
    EXPECT_EQ(r.resumen, "Probó el programa (error)");
    EXPECT_FALSE(r.es_error);
    // The message between this header and ". Pasos: " must be non-empty and must equal the last
    // "[error] " console line up to its newline. The 8 below is the length of "[error] ".
    const std::string cabeza = "Resultado: error en bloque asg00001: ";
    ASSERT_EQ(r.texto.rfind(cabeza, 0), 0u) << r.texto;
    const std::string mensaje = r.texto.substr(cabeza.size(), r.texto.find(". Pasos: ") - cabeza.size());
    EXPECT_FALSE(mensaje.empty());
    const auto k = r.texto.rfind("[error] ");
    ASSERT_NE(k, std::string::npos);
    EXPECT_EQ(r.texto.substr(k + 8, r.texto.find('\n', k) - k - 8), mensaje);
}

TEST(RunProgram, UnArregloEnormeTerminaEnError) {
    using namespace bloque;
    // A declaration of 2000000000 elements is expected to fail at run time in block dec00001 with
    // an (error) summary.
    Programa p = prog({fn("main0001", "Main", {blq("dec00001", Declarar{"v", TipoDato::Integer, true, "2000000000"})})});
    const ResultadoAccion r = probar(p, "{}");
    EXPECT_EQ(r.resumen, "Probó el programa (error)");
    EXPECT_EQ(r.texto.rfind("Resultado: error en bloque dec00001: ", 0), 0u) << r.texto;
}

TEST(RunProgram, CicloSinFinParaEnElLimite) {
    using namespace bloque;
    // 1 = 1 never turns false, so the run is cut at the 20000-step limit and summarised as
    // incomplete rather than as an error.
    Programa p = prog({fn("main0001", "Main", {blq("mie00001", Mientras{"1 = 1", {blq("c0000001", Comentario{"x"})}})})});
    EXPECT_EQ(probar(p, R"({"inputs":[]})"),
              (ResultadoAccion{"Resultado: se detuvo tras 20000 pasos (límite de la prueba). Pasos: 20000.\nConsola:\n"
                               "(vacía)\nVariables finales: ",
                               "Probó el programa (incompleto)", false, false}));
}

TEST(RunProgram, NoCorreConErroresDeValidacion) {
    using namespace bloque;
    Programa p = suma();
    // The unbalanced "(" makes validation fail, so nothing runs. The text is the validation report
    // behind a fixed prefix, and unlike runtime failures es_error is set.
    p.functions[0].body.push_back(blq("mal00001", Salida{"(", true}));
    const ResultadoAccion r = probar(p, R"({"inputs":["1","2"]})");
    EXPECT_EQ(r.texto, "No se puede ejecutar. " + reporte_validacion_agente(p));
    EXPECT_EQ(r.texto.rfind("No se puede ejecutar. Validación: 1 bloque(s) con error:\n- mal00001: ", 0), 0u);
    EXPECT_EQ(r.resumen, "Ejecución bloqueada por errores");
    EXPECT_TRUE(r.es_error);
}
