#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modelo/ejemplos.hpp"
#include "validacion/validacion.hpp"

using namespace tolvani;

namespace {

Bloque hacer(std::string id, TipoBloque t) {
    Bloque b;
    b.id = std::move(id);
    b.tipo = std::move(t);
    return b;
}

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

std::optional<std::string> validar(TipoBloque t) {
    return validar_bloque(hacer("x", std::move(t)), funciones_llamables());
}

std::string profundo(int niveles) {
    return std::string(static_cast<std::size_t>(niveles), '(') + "1" +
           std::string(static_cast<std::size_t>(niveles), ')');
}

}  // namespace

TEST(ValidarBloque, MensajesPorTipo) {
    struct Caso {
        TipoBloque tipo;
        std::optional<std::string> mensaje;
    };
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
    const Bloque si = hacer("s", bloque::Si{"x", {hacer("h", bloque::Asignar{"", ""})}, {}});
    EXPECT_EQ(validar_bloque(si, {}), std::nullopt);
}

TEST(ValidarDestino, Casos) {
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
    EXPECT_EQ(validar(bloque::Salida{texto, true}), "Expresión: Expresión demasiado anidada");
    EXPECT_EQ(validar_destino("v[" + texto + "]"), "Expresión demasiado anidada");
    EXPECT_EQ(validar(bloque::Llamar{"suma", texto + ", 1"}), "Expresión demasiado anidada");
    EXPECT_EQ(validar(bloque::Salida{std::string(10000, '-') + "1", true}),
              "Expresión: Expresión demasiado anidada");
    EXPECT_EQ(validar(bloque::Salida{profundo(100), true}), std::nullopt);
}

namespace {

// One faulty block of each kind of finding, plus valid ones, spread over
// three functions and nested inside loops and branches. Some faulty blocks
// hold more than one fault, and a faulty loop holds a faulty block.
Programa programa_con_fallos() {
    Programa p;
    p.title = "Fallos";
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
    Funcion suma = funcion("suma", {hacer("c4", bloque::Para{"i", "(1", "*", "", {}}),
                                    hacer("ok5", bloque::Asignar{"a[i + 1]", "b"}),
                                    hacer("h8", bloque::Para{"", "(", "", "0 0", {}}),
                                    hacer("f1", bloque::Llamar{"\u3000", "1,"})},
                           {Param{"a", TipoDato::Integer, true}, Param{"b", TipoDato::Integer, false}});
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
    EXPECT_EQ(errores.size(), 14u);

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
    const nlohmann::json hallazgos = errores_a_json(errores, p);
    EXPECT_EQ(hallazgos, esperado);
    // Keys are written in alphabetical order.
    EXPECT_EQ(hallazgos[0].dump(),
              R"({"bloque":"Q7","error":"El destino debe ser una variable o arreglo[i]","funcion":"Main"})");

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
    ErroresValidacion errores = validar_programa(p);
    ASSERT_EQ(errores.size(), 1u);
    errores["desconocido"] = "Falta la variable destino";
    const nlohmann::json hallazgos = errores_a_json(errores, p);
    ASSERT_EQ(hallazgos.size(), 2u);
    EXPECT_EQ(hallazgos[0]["bloque"], "desconocido");
    EXPECT_EQ(hallazgos[0]["funcion"], "");
    EXPECT_EQ(hallazgos[1]["bloque"], "hondo");
    EXPECT_EQ(hallazgos[1]["funcion"], "Otra");
}

TEST(ValidarPrograma, LosEjemplosSonValidos) {
    for (const Ejemplo& e : EJEMPLOS) {
        EXPECT_TRUE(validar_programa(e.construir()).empty()) << e.id;
    }
}
