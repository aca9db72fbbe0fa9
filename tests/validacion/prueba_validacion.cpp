/*
 * Tests validation. validar_bloque checks one block's own fields against the program's functions
 * and gives its first message or none. validar_programa walks all blocks into findings keyed by
 * block id, which errores_a_json and errores_a_texto present. Further tests bound the cost: names
 * are folded once per validation, a Cota stops the work on its deadline or memory, and each
 * expression tree counts only while it is looked at. ValidacionIncremental must match a whole
 * validation while validating again only the functions an edit touches.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expr/analizador.hpp"
#include "modelo/ejemplos.hpp"
#include "texto/texto.hpp"
#include "validacion/validacion.hpp"

using namespace tolvani;

namespace {

// The id is chosen by the test so that findings, keyed by block id, can be matched exactly.
Bloque hacer(std::string id, TipoBloque t) {
    Bloque b;
    b.id = std::move(id);
    b.tipo = std::move(t);
    return b;
}

// Each function gets a fresh id from nuevo_id. Only its name, parameters and body are chosen.
Funcion funcion(std::string nombre, std::vector<Bloque> cuerpo, std::vector<Param> params = {}) {
    Funcion f;
    f.id = nuevo_id();
    f.name = std::move(nombre);
    f.params = std::move(params);
    f.body = std::move(cuerpo);
    return f;
}

// Callees for call blocks: suma(a, b) and nada().
std::vector<Funcion> funciones_llamables() {
    return {funcion("Main", {}),
            funcion("suma", {}, {Param{"a", TipoDato::Integer, false}, Param{"b", TipoDato::Integer, false}}),
            funcion("nada", {})};
}

// Every block is validated under the id x against the three callable functions. The id plays no
// part in the message.
std::optional<std::string> validar(TipoBloque t) {
    return validar_bloque(hacer("x", std::move(t)), funciones_llamables());
}

// Wraps a number in the given count of parentheses: profundo(2) is ((1)).
std::string profundo(int niveles) {
    return std::string(static_cast<std::size_t>(niveles), '(') + "1" +
           std::string(static_cast<std::size_t>(niveles), ')');
}

}  // namespace

// Parse errors from a field carry that field's label and a colon (Tamaño, Expresión, Condición,
// Desde, Hasta, Paso). Name and target checks and a call's argument list give the message alone.
TEST(ValidarBloque, MensajesPorTipo) {
    struct Caso {
        TipoBloque tipo;
        std::optional<std::string> mensaje;
    };
    // The cases fix the order of checks. A blank target is reported before an unreadable
    // expression. A size is read only when isArray is set, and a blank step is allowed. A control
    // variable that is not an identifier counts as missing. A callee is trimmed and matched in any
    // case, but is quoted as written when missing. The count is reported only for a blank list,
    // while one argument for suma passes.
    const std::vector<Caso> casos = {
        // declare
        {bloque::Declarar{"   ", TipoDato::Integer, false, ""}, "Falta el nombre de la variable"},
        {bloque::Declarar{"a, 2b", TipoDato::Integer, false, ""}, "Nombre inválido: '2b'"},
        {bloque::Declarar{"a,", TipoDato::Integer, false, ""}, "Nombre inválido: ''"},
        {bloque::Declarar{"a,,b", TipoDato::Integer, false, ""}, "Nombre inválido: ''"},
        {bloque::Declarar{"a b", TipoDato::Integer, false, ""}, "Nombre inválido: 'a b'"},
        {bloque::Declarar{"a, b", TipoDato::Integer, false, "((("}, std::nullopt},
        {bloque::Declarar{"a, b", TipoDato::Integer, true, ""}, "Tamaño: Expresión vacía"},
        {bloque::Declarar{"v", TipoDato::Real, true, "n + 1"}, std::nullopt},
        {bloque::Declarar{"2v", TipoDato::Real, true, ""}, "Nombre inválido: '2v'"},
        // assign
        {bloque::Asignar{"  ", "((("}, "Falta la variable destino"},
        {bloque::Asignar{"x", ""}, "Expresión: Expresión vacía"},
        {bloque::Asignar{"x", "1 +"}, "Expresión: Expresión incompleta"},
        {bloque::Asignar{"x + 1", "1"}, "El destino debe ser una variable o arreglo[i]"},
        {bloque::Asignar{"f(x)", "1"}, "El destino debe ser una variable o arreglo[i]"},
        {bloque::Asignar{"a[1][2]", "1"}, "El destino debe ser una variable o arreglo[i]"},
        {bloque::Asignar{"3", "1"}, "El destino debe ser una variable o arreglo[i]"},
        {bloque::Asignar{"(1 + 2)[0]", "1"}, "El destino debe ser una variable o arreglo[i]"},
        {bloque::Asignar{"x =", "1"}, "Expresión incompleta"},
        {bloque::Asignar{"a[i + 1]", "x"}, std::nullopt},
        {bloque::Asignar{"(x)", "x"}, std::nullopt},
        {bloque::Asignar{"(a)[suma(2, 1)]", "x"}, std::nullopt},
        // input
        {bloque::Entrada{"", "¿Nombre?", true}, "Falta la variable destino"},
        {bloque::Entrada{"-x", "", true}, "El destino debe ser una variable o arreglo[i]"},
        {bloque::Entrada{"cal[i]", "", false}, std::nullopt},
        // output, if, while, do
        {bloque::Salida{"'abc", true}, "Expresión: Cadena sin cerrar (posición 1)"},
        {bloque::Si{"", {}, {}}, "Condición: Expresión vacía"},
        {bloque::Mientras{"x <", {}}, "Condición: Expresión incompleta"},
        {bloque::HacerMientras{"a b", {}}, "Condición: Sobra 'b'"},
        {bloque::Si{"1 + 'x'", {}, {}}, std::nullopt},  // types are known only at run time
        // for
        {bloque::Para{"1x", "1", "2", "", {}}, "Falta la variable de control"},
        {bloque::Para{"", "1", "2", "", {}}, "Falta la variable de control"},
        {bloque::Para{" i ", "1", "n", "", {}}, std::nullopt},
        {bloque::Para{"i", "", "", "", {}}, "Desde: Expresión vacía"},
        {bloque::Para{"i", "1", "*", "", {}}, "Hasta: Símbolo inesperado '*'"},
        {bloque::Para{"i", "1", "2", "   ", {}}, std::nullopt},
        {bloque::Para{"i", "1", "2", "2 2", {}}, "Paso: Sobra '2'"},
        // call
        {bloque::Llamar{"SUMA", "1, 2"}, std::nullopt},
        {bloque::Llamar{" Suma ", "1"}, std::nullopt},  // the count is checked when it runs
        {bloque::Llamar{"suma", "  "}, "Faltan 2 argumento(s)"},
        {bloque::Llamar{"nada", ""}, std::nullopt},
        {bloque::Llamar{"suma", "1,"}, "Expresión vacía"},
        {bloque::Llamar{"suma", "1, (2"}, "Se esperaba ')'"},
        {bloque::Llamar{"  nadie", ""}, "La función '  nadie' no existe"},
        {bloque::Llamar{"   ", "1"}, "Falta el nombre de la función"},
        // comment
        {bloque::Comentario{"((( 'sin cerrar"}, std::nullopt},
    };
    // The case's index in the failure message tells which entry failed.
    for (std::size_t i = 0; i < casos.size(); ++i) {
        EXPECT_EQ(validar(casos[i].tipo), casos[i].mensaje) << "caso " << i;
    }
}

// A call inside an expression to a function that does not exist is found
// before the run, in the words a call block gets; builtins and the
// program's functions (any case) are known.
TEST(ValidarBloque, LlamadasDentroDeExpresiones) {
    struct Caso {
        TipoBloque tipo;
        std::optional<std::string> mensaje;
    };
    // An unknown function inside any field, an index in a target included, gets the call block's
    // message with no label. Calls inside quotes are not looked at. A parse error in the same
    // field still wins and keeps its label.
    const std::vector<Caso> casos = {
        {bloque::Asignar{"x", "Factorial(5)"}, "La función 'Factorial' no existe"},
        {bloque::Asignar{"x", "SUMA(1, 2) + raiz(4) + Abs(-1)"}, std::nullopt},
        {bloque::Asignar{"v[falta(1)]", "1"}, "La función 'falta' no existe"},
        {bloque::Salida{"\"Factorial(5) = \" & suma(1, otra(2))", true}, "La función 'otra' no existe"},
        {bloque::Si{"x > f(1)", {}, {}}, "La función 'f' no existe"},
        {bloque::Para{"i", "1", "n", "paso()", {}}, "La función 'paso' no existe"},
        {bloque::Declarar{"v", TipoDato::Integer, true, "tam(3)"}, "La función 'tam' no existe"},
        {bloque::Llamar{"suma", "1, g(2)"}, "La función 'g' no existe"},
        // A parse error is still the first thing said.
        {bloque::Asignar{"x", "g(1"}, "Expresión: Se esperaba ')'"},
    };
    for (std::size_t i = 0; i < casos.size(); ++i) {
        EXPECT_EQ(validar(casos[i].tipo), casos[i].mensaje) << "caso " << i;
    }
}

TEST(ValidarBloque, NoMiraLasListasHijas) {
    // The child has an empty target and would be reported on its own. Inside the Si it is not
    // looked at, and with no functions given, the condition x still passes.
    const Bloque si = hacer("s", bloque::Si{"x", {hacer("h", bloque::Asignar{"", ""})}, {}});
    EXPECT_EQ(validar_bloque(si, {}), std::nullopt);
}

TEST(ValidarDestino, Casos) {
    // Only white space, the ideographic space included, counts as missing. The literal verdadero
    // and a quoted text are not variables, and a character the reader refuses comes without a
    // field label.
    EXPECT_EQ(validar_destino(" \u3000"), "Falta la variable destino");
    EXPECT_EQ(validar_destino("x"), std::nullopt);
    EXPECT_EQ(validar_destino("año"), std::nullopt);
    EXPECT_EQ(validar_destino("v[v[1]]"), std::nullopt);
    EXPECT_EQ(validar_destino("verdadero"), "El destino debe ser una variable o arreglo[i]");
    EXPECT_EQ(validar_destino("'x'"), "El destino debe ser una variable o arreglo[i]");
    EXPECT_EQ(validar_destino("x | y"), "Carácter inesperado '|'");
}

TEST(MensajeCampo, EtiquetaDosPuntosYMensaje) {
    EXPECT_EQ(mensaje_campo("Paso", "Expresión vacía"), "Paso: Expresión vacía");
}

TEST(Anidamiento, ExpresionMuyProfundaDaElMensajeDeAnidamiento) {
    // Validation and runs use the same bound, so this is refused, not a crash.
    const std::string texto = profundo(10000);
    // Ten thousand levels are refused the same way in an output expression, inside a target's
    // index, and in a call's argument list. The field label appears only where the field carries
    // one.
    EXPECT_EQ(validar(bloque::Salida{texto, true}), "Expresión: Expresión demasiado anidada");
    EXPECT_EQ(validar_destino("v[" + texto + "]"), "Expresión demasiado anidada");
    EXPECT_EQ(validar(bloque::Llamar{"suma", texto + ", 1"}), "Expresión demasiado anidada");
    // Ten thousand unary minus signs nest as deeply as parentheses and give the same message.
    EXPECT_EQ(validar(bloque::Salida{std::string(10000, '-') + "1", true}),
              "Expresión: Expresión demasiado anidada");
    // A hundred levels stay within the bound and pass.
    EXPECT_EQ(validar(bloque::Salida{profundo(100), true}), std::nullopt);
}

namespace {

// One faulty block of each kind of finding, plus valid ones, spread over
// three functions and nested inside loops and branches. Some faulty blocks
// hold more than one fault, and a faulty loop holds a faulty block.
Programa programa_con_fallos() {
    Programa p;
    p.title = "Fallos";
    // The ids are spread so that their byte order differs from the order of the blocks. Upper-case
    // ids come before lower-case ones, the ok ids belong to valid blocks, and ñ1, whose first byte
    // is above ASCII, comes last.
    Funcion main = funcion(
        "Main",
        {hacer("k1", bloque::Declarar{"a,", TipoDato::Integer, false, ""}),
         hacer("b2", bloque::Declarar{"v", TipoDato::Integer, true, " "}),
         hacer("e6", bloque::Declarar{" \t", TipoDato::Integer, true, "((("}),
         hacer("ok1", bloque::Comentario{"nota"}),
         hacer("z9", bloque::Mientras{"verdadero",
                                      {hacer("m5", bloque::Si{"x > 0",
                                                              {hacer("ok2", bloque::Asignar{"(x)", "1"})},
                                                              {hacer("Q7", bloque::Asignar{"x + 1", "2"})}})}}),
         hacer("ñ1", bloque::Llamar{"  nada", ""}),
         hacer("a3", bloque::Llamar{"Doble", ""}),
         hacer("ok3", bloque::Llamar{"SUMA", "1, 2"}),
         hacer("ok4", bloque::Para{"i", "1", "2", "", {}}),
         hacer("Z0", bloque::HacerMientras{"x <", {hacer("R2", bloque::Salida{"", false})}}),
         hacer("g2", bloque::Entrada{"x | y", "", true})});
    // In suma, c4 and h8 each hold several faults, yet only the first is reported: Desde before
    // Hasta, and the control variable before everything else.
    Funcion suma = funcion("suma", {hacer("c4", bloque::Para{"i", "(1", "*", "", {}}),
                                    hacer("ok5", bloque::Asignar{"a[i + 1]", "b"}),
                                    hacer("h8", bloque::Para{"", "(", "", "0 0", {}}),
                                    hacer("f1", bloque::Llamar{"\u3000", "1,"})},
                           {Param{"a", TipoDato::Integer, true}, Param{"b", TipoDato::Integer, false}});
    // Doble takes two parameters, so Main's call a3 with an empty list is reported as missing two
    // arguments.
    Funcion doble = funcion("Doble", {hacer("d0", bloque::Entrada{" ", "", true}),
                                      hacer("i4", bloque::Llamar{"suma", "1, 'x"})},
                            {Param{"x", TipoDato::Real, false}, Param{"y", TipoDato::Real, false}});
    p.functions = {std::move(main), std::move(suma), std::move(doble)};
    return p;
}

}  // namespace

TEST(ValidarPrograma, UnHallazgoPorBloqueOrdenadoPorId) {
    const Programa p = programa_con_fallos();
    const ErroresValidacion errores = validar_programa(p);
    // The fourteen findings are one for each faulty block, however many faults the block holds.
    // The faulty loop Z0 and its faulty child R2 each give their own.
    EXPECT_EQ(errores.size(), 14u);

    // Rows follow the map's byte order of ids. The function column names the function that holds
    // the block, however deep the block is nested.
    const std::vector<std::vector<std::string>> filas = {
        {"Q7", "El destino debe ser una variable o arreglo[i]", "Main"},
        {"R2", "Expresión: Expresión vacía", "Main"},
        {"Z0", "Condición: Expresión incompleta", "Main"},
        {"a3", "Faltan 2 argumento(s)", "Main"},
        {"b2", "Tamaño: Expresión vacía", "Main"},
        {"c4", "Desde: Se esperaba ')'", "suma"},
        {"d0", "Falta la variable destino", "Doble"},
        {"e6", "Falta el nombre de la variable", "Main"},
        {"f1", "Falta el nombre de la función", "suma"},
        {"g2", "Carácter inesperado '|'", "Main"},
        {"h8", "Falta la variable de control", "suma"},
        {"i4", "Cadena sin cerrar (posición 2)", "Doble"},
        {"k1", "Nombre inválido: ''", "Main"},
        {"ñ1", "La función '  nada' no existe", "Main"},
    };
    nlohmann::json esperado = nlohmann::json::array();
    for (const auto& f : filas) {
        esperado.push_back(nlohmann::json{{"bloque", f[0]}, {"error", f[1]}, {"funcion", f[2]}});
    }
    // errores_a_json finds each id's function in the program and writes one object per finding, in
    // id order.
    const nlohmann::json hallazgos = errores_a_json(errores, p);
    EXPECT_EQ(hallazgos, esperado);
    // Keys are written in alphabetical order.
    EXPECT_EQ(hallazgos[0].dump(),
              R"({"bloque":"Q7","error":"El destino debe ser una variable o arreglo[i]","funcion":"Main"})");

    // Each text line is a dash, the id, a colon and the message, with no function name.
    std::vector<std::string> lineas;
    for (const auto& f : filas) lineas.push_back("- " + f[0] + ": " + f[1]);
    EXPECT_EQ(errores_a_texto(errores), lineas);
    EXPECT_EQ(errores_a_texto(errores).front(), "- Q7: El destino debe ser una variable o arreglo[i]");
}

TEST(ValidarPrograma, ProgramaValidoNoDaHallazgos) {
    Programa p;
    p.functions = {funcion("Main", {hacer("a", bloque::Para{"i", "1", "10", "", {}}),
                                    hacer("b", bloque::Comentario{""})})};
    const ErroresValidacion errores = validar_programa(p);
    EXPECT_TRUE(errores.empty());
    EXPECT_EQ(errores_a_json(errores, p), nlohmann::json::array());
    EXPECT_TRUE(errores_a_texto(errores).empty());
}

TEST(ValidarPrograma, IdRepetidoGuardaElUltimoVisitadoConHallazgo) {
    Programa p;
    // Three blocks share the id r: the Si with an empty condition, its faulty child and a valid
    // comment. The one entry kept holds the child's message, so the child is visited after its
    // parent, and the valid comment after both removes nothing.
    p.functions = {funcion("Main", {hacer("r", bloque::Si{"", {hacer("r", bloque::Salida{"", true})}, {}}),
                                    hacer("r", bloque::Comentario{"bien"})})};
    const ErroresValidacion errores = validar_programa(p);
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores.at("r"), "Expresión: Expresión vacía");
}

TEST(ErroresAJson, FuncionQueContieneElBloqueOVacia) {
    Programa p;
    p.functions = {funcion("Main", {}),
                   funcion("Otra", {hacer("w", bloque::Mientras{"x", {hacer("n", bloque::Si{"y", {}, {
                       hacer("hondo", bloque::Salida{"", true})}})}})}),
                   funcion("Tercera", {hacer("hondo", bloque::Comentario{""})})};
    // Only the nested output block hondo in Otra is faulty. The top-level comment in Tercera with
    // the same id is valid.
    ErroresValidacion errores = validar_programa(p);
    ASSERT_EQ(errores.size(), 1u);
    // This entry is added by hand for an id no block has. It gets an empty function name and sorts
    // before hondo.
    errores["desconocido"] = "Falta la variable destino";
    const nlohmann::json hallazgos = errores_a_json(errores, p);
    ASSERT_EQ(hallazgos.size(), 2u);
    EXPECT_EQ(hallazgos[0]["bloque"], "desconocido");
    EXPECT_EQ(hallazgos[0]["funcion"], "");
    EXPECT_EQ(hallazgos[1]["bloque"], "hondo");
    // The finding for hondo is reported in Otra, not in Tercera, which holds a block with the same
    // id.
    EXPECT_EQ(hallazgos[1]["funcion"], "Otra");
}

TEST(ValidarPrograma, LosEjemplosSonValidos) {
    for (const Ejemplo& e : EJEMPLOS) {
        // The example's id in the failure message tells which example gave findings.
        EXPECT_TRUE(validar_programa(e.construir()).empty()) << e.id;
    }
}

namespace {

// N functions F0 … F{N-1} (the first named Main), each calling the next by a
// call block and inside an expression, in other letter case: every name is
// looked up twice.
Programa cadena_de_llamadas(int n) {
    Programa p;
    for (int k = 0; k < n; ++k) {
        // (k + 1) % n wraps, so the last function calls F0, whose real name is Main. After the
        // loop, its two references become main and Main, the name that really exists. With n = 3:
        // Main calls f1, F1 calls f2, and F2 calls main.
        const std::string siguiente = "F" + std::to_string((k + 1) % n);
        Funcion f = funcion(k == 0 ? "Main" : "F" + std::to_string(k),
                            {hacer("l" + std::to_string(k), bloque::Llamar{minusculas(siguiente), ""}),
                             hacer("s" + std::to_string(k), bloque::Salida{siguiente + "() + 1", true})});
        f.returnType = TipoRetorno::Integer;
        f.returnVar = "r";
        p.functions.push_back(std::move(f));
    }
    p.functions.back().body[0].como<bloque::Llamar>()->name = "main";
    p.functions.back().body[1].como<bloque::Salida>()->expr = "Main() + 1";
    return p;
}

}  // namespace

// Each function's name is folded once per validation, not once per call that
// looks it up: a program of n functions and 2n calls costs a few foldings per
// block (the expression reader folds its words too), not n per call.
TEST(ValidarPrograma, CadaNombreSePliegaUnaVezPorValidacion) {
    constexpr int N = 1000;
    // A thousand functions with two calls each make 2000 lookups. Folding all thousand names for
    // every lookup would cost two million foldings against the bound of ten thousand.
    const Programa p = cadena_de_llamadas(N);
    // minusculas_hechas counts the foldings done so far, so the difference across one call is what
    // that call folded.
    const std::uint64_t antes = minusculas_hechas();
    const ErroresValidacion errores = validar_programa(p);
    const std::uint64_t hechas = minusculas_hechas() - antes;
    EXPECT_TRUE(errores.empty());
    EXPECT_LT(hechas, 10u * N) << hechas;

    // One block checked against the program's index folds no function's name.
    const IndiceFunciones indice(p.functions);
    const std::uint64_t antes_bloque = minusculas_hechas();
    EXPECT_EQ(validar_bloque(p.functions[7].body[0], p.functions, indice), std::nullopt);
    EXPECT_EQ(validar_bloque(hacer("x", bloque::Llamar{"F7000", ""}), p.functions, indice),
              "La función 'F7000' no existe");
    EXPECT_LT(minusculas_hechas() - antes_bloque, 10u);
}

// Within a request's bounds validation looks at the deadline as it goes and
// charges what it keeps: a deadline already passed or too little memory ends
// it with the request's own message; bounds that hold give the same findings
// as no bound at all.
TEST(ValidarPrograma, SeDetieneEnLasCotasDeLaSolicitud) {
    const Programa p = cadena_de_llamadas(600);
    Programa con_fallos = p;
    // Every function's output now calls an unknown function, which gives 600 findings, checked
    // after the loop.
    for (Funcion& f : con_fallos.functions) f.body[1].como<bloque::Salida>()->expr = "nadie(1)";
    // Cota takes the deadline first, then the request's time allowance, which the time message
    // quotes, then the bytes allowed.
    const auto ahora = Cota::Reloj::now();
    const std::chrono::milliseconds un_minuto(60000);
    // 100000 bytes cover the index of 600 functions but not 600 findings, so only the faulty copy
    // runs out. 1000 bytes run out even without findings. A passed deadline ends the run whether
    // or not findings exist.
    struct Caso {
        const char* nombre;
        const Programa& programa;
        Cota cota;
        std::optional<CotaAgotada::Motivo> motivo;  // none: it ends
    } casos[] = {
        {"plazo vencido", p, Cota(ahora - std::chrono::seconds(1), un_minuto, SIZE_MAX), CotaAgotada::Motivo::Tiempo},
        {"plazo vencido con hallazgos", con_fallos, Cota(ahora - std::chrono::seconds(1), un_minuto, SIZE_MAX),
         CotaAgotada::Motivo::Tiempo},
        {"memoria para el índice y no para los hallazgos", con_fallos, Cota(ahora + un_minuto, un_minuto, 100000),
         CotaAgotada::Motivo::Memoria},
        {"la misma memoria sin hallazgos", p, Cota(ahora + un_minuto, un_minuto, 100000), std::nullopt},
        {"memoria escasa", p, Cota(ahora + un_minuto, un_minuto, 1000), CotaAgotada::Motivo::Memoria},
        {"cotas holgadas", p, Cota(ahora + un_minuto, un_minuto, SIZE_MAX), std::nullopt},
        {"cotas holgadas con hallazgos", con_fallos, Cota(ahora + un_minuto, un_minuto, std::size_t{64} << 20),
         std::nullopt},
    };
    for (Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // When the bounds hold, the findings must equal those of an unbounded validation.
        if (!c.motivo) {
            EXPECT_EQ(validar_programa(c.programa, c.cota), validar_programa(c.programa));
            continue;
        }
        try {
            (void)validar_programa(c.programa, c.cota);
            ADD_FAILURE() << "sin CotaAgotada";
        } catch (const CotaAgotada& e) {
            EXPECT_EQ(e.motivo(), *c.motivo);
            // The message comes from the request's own bounds: the time message from the allowance
            // and the memory message from the bytes the Cota was built with.
            const std::string esperado = *c.motivo == CotaAgotada::Motivo::Tiempo
                                             ? mensaje_tiempo_agotado(un_minuto)
                                             : mensaje_memoria_agotada(c.cota.memoria());
            EXPECT_EQ(e.mensaje(), esperado);
        }
    }
    EXPECT_EQ(validar_programa(con_fallos).size(), 600u);
}

// Within a request's bounds, each expression's tree counts while it is
// looked at: one that would pass the request's memory ends the validation
// with its message, wherever it stands, and trees looked at one after
// another are given back, however many.
TEST(ValidarPrograma, CadaArbolCuentaEnLaCota) {
    constexpr std::size_t MEMORIA = std::size_t{4} << 20;
    auto cota = [] {
        const std::chrono::hours hora(1);
        return Cota(Cota::Reloj::now() + hora, hora, MEMORIA);
    };
    std::string ancha = "max(1";
    // The wide call gets one extra argument for each Expresion that fits in MEMORIA. Its tree
    // alone then passes the bound if each argument takes at least one Expresion.
    for (std::size_t i = 0; i < MEMORIA / sizeof(Expresion); ++i) ancha += ",1";
    ancha += ")";
    // The same wide tree stands in five places: an output, an assigned expression, a target's
    // index, a condition and a for's upper bound. Each place must end the validation with Memoria.
    const TipoBloque anchos[] = {
        bloque::Salida{ancha, true},
        bloque::Asignar{"x", ancha},
        bloque::Asignar{"a[" + ancha + "]", "1"},
        bloque::Si{ancha + " = 1", {}, {}},
        bloque::Para{"i", "1", ancha, "", {}},
    };
    auto solo_main = [](std::vector<Bloque> cuerpo) {
        Programa p;
        p.functions.push_back(funcion("Main", std::move(cuerpo)));
        return p;
    };
    for (const TipoBloque& t : anchos) {
        const Programa p = solo_main({hacer(nuevo_id(), t)});
        // Each block gets a fresh Cota, so what one case charged does not carry into the next.
        Cota c = cota();
        try {
            (void)validar_programa(p, c);
            ADD_FAILURE() << "sin CotaAgotada en el bloque de tipo " << static_cast<int>(t.index());
        } catch (const CotaAgotada& e) {
            EXPECT_EQ(e.motivo(), CotaAgotada::Motivo::Memoria);
        }
    }
    // A thousand deep trees, each far within the bound and all together far
    // past it, leave charged what a thousand numbers do.
    auto mil = [&](const std::string& expr) {
        std::vector<Bloque> cuerpo;
        for (int i = 0; i < 1000; ++i) cuerpo.push_back(hacer(nuevo_id(), bloque::Salida{expr, true}));
        return solo_main(std::move(cuerpo));
    };
    // Each of the thousand deep expressions is 256 unary minus signs over a number. Equal charges
    // in the two Cotas mean each tree was given back once its block was looked at, not added to
    // the rest.
    Cota profundos = cota(), numeros = cota();
    EXPECT_TRUE(validar_programa(mil(std::string(256, '-') + "1"), profundos).empty());
    EXPECT_TRUE(validar_programa(mil("1"), numeros).empty());
    EXPECT_EQ(profundos.usada(), numeros.usada());
}

// The editor validates after every edit: what it keeps from the last time
// gives what a whole validation gives, and only the functions whose blocks
// changed, or whose calls would find something else, are validated again.
TEST(ValidacionIncremental, DaLoMismoQueUnaValidacionEntera) {
    Programa p;
    p.functions = {
        funcion("Main", {hacer("m1", bloque::Llamar{"Uno", ""}), hacer("m2", bloque::Salida{"dos(1) + 1", true}),
                         hacer("m3", bloque::Llamar{"nueva", ""})}),
        funcion("Uno", {hacer("u1", bloque::Salida{"1", true})}),
        funcion("Dos", {hacer("d1", bloque::Asignar{"x", "1 +"})}, {Param{"a", TipoDato::Integer, false}}),
        funcion("Tres", {hacer("t1", bloque::Comentario{"sin llamadas"})}),
    };
    // inc keeps its results from one call to the next. Each step compares its findings with a
    // whole validation and with validadas, the count of functions it looked at again.
    ValidacionIncremental inc;
    const auto validar = [&](std::size_t validadas) {
        EXPECT_EQ(inc.validar(p), validar_programa(p));
        EXPECT_EQ(inc.validadas(), validadas);
    };
    struct Paso {
        const char* que;
        std::function<void(Programa&)> cambio;
        std::size_t validadas;
    };
    // The counts show what triggers a new look. A block's content counts, but a comment's text and
    // a breakpoint do not. A new function and every function whose calls would now resolve
    // differently are looked at again: Main for Uno's new parameter, for Nueva, for the renamed
    // Dos and for the erased Uno. A name whose trimmed, lower-cased key stays the same changes
    // nothing.
    const Paso pasos[] = {
        {"la primera vez, todo", [](Programa&) {}, 4},
        {"sin cambios, nada", [](Programa&) {}, 0},
        {"el texto de un comentario, que la validación no lee",
         [](Programa& q) { q.functions[3].body[0].como<bloque::Comentario>()->text = "x"; }, 0},
        {"un bloque de una función", [](Programa& q) { q.functions[3].body[0].tipo = bloque::Salida{"x +", true}; },
         1},
        {"un punto de paro, que la validación no lee", [](Programa& q) { q.functions[1].body[0].breakpoint = true; },
         0},
        {"un bloque dentro de un Si", [](Programa& q) {
             q.functions[2].body.push_back(hacer("s1", bloque::Si{"x", {hacer("s2", bloque::Salida{"(", true})}, {}}));
         }, 1},
        {"el mismo Si con el bloque en su otra rama", [](Programa& q) {
             auto& si = *q.functions[2].body.back().como<bloque::Si>();
             std::swap(si.yes, si.no);
         }, 1},
        {"un parámetro más para Uno: Main lo llama sin argumentos",
         [](Programa& q) { q.functions[1].params.push_back(Param{"n", TipoDato::Integer, false}); }, 1},
        {"la función que faltaba aparece al final",
         [](Programa& q) { q.functions.push_back(funcion("Nueva", {})); }, 2},
        {"otra al frente: las demás cambian de lugar, no de resultado",
         [](Programa& q) { q.functions.insert(q.functions.begin() + 1, funcion("Cuatro", {})); }, 1},
        {"Dos pasa a llamarse Seis: Main no la encuentra",
         [](Programa& q) { q.functions[3].name = "Seis"; }, 1},
        {"Uno se borra", [](Programa& q) { q.functions.erase(q.functions.begin() + 2); }, 1},
        {"la misma clave, escrita de otro modo: nada cambia",
         [](Programa& q) { q.functions.back().name = "  NUEVA\u3000"; }, 0},
        {"dos funciones con el mismo id",
         [](Programa& q) { q.functions.push_back(funcion("Siete", {hacer("m1", bloque::Salida{"", true})}));
                           q.functions.back().id = q.functions[1].id; }, 1},
        {"la primera de dos con la misma clave cambia de lugar",
         [](Programa& q) {
             q.functions.push_back(funcion("nueva", {}, {Param{"z", TipoDato::Integer, false}}));
             // After the swap, the new nueva with one parameter comes before NUEVA in the list.
             // Main's call now finds something else, so Main is looked at again along with the new
             // function.
             std::swap(q.functions[q.functions.size() - 3], q.functions.back());
         },
         2},
        {"todo otro programa", [](Programa& q) { q = programa_con_fallos(); }, 3},
    };
    for (const Paso& paso : pasos) {
        SCOPED_TRACE(paso.que);
        // The changes pile up: each step edits the program the earlier steps left, so the indexes
        // in later steps refer to the list as already changed.
        paso.cambio(p);
        validar(paso.validadas);
    }
}
