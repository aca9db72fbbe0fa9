/*
 * Tests pseudocodigo_programa by comparing its exact output with expected text for programs built
 * in memory. The helpers build blocks, functions and programs, and cuerpo_main strips the fixed
 * head and tail from a program whose only function is Main. The cases cover the algorithm name
 * derived from the title, function headers, the lines of each block kind, nested indentation and
 * the empty program. They also cover the bounded overload, which stops writing past a size and
 * throws CotaAgotada when its Cota runs out.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "exportar/pseudocodigo.hpp"
#include "modelo/ejemplos.hpp"

using namespace tolvani;

namespace {

// Wraps a block kind in a Bloque with an id from nuevo_id; every other field keeps its default.
Bloque hacer(TipoBloque t) {
    Bloque b;
    b.id = nuevo_id();
    b.tipo = std::move(t);
    return b;
}

Funcion funcion(std::string nombre, std::vector<Bloque> cuerpo) {
    Funcion f;
    f.id = nuevo_id();
    f.name = std::move(nombre);
    f.body = std::move(cuerpo);
    return f;
}

// Only the title and the function list are set; the order of `fs` is the order the functions are
// written in.
Programa programa(std::string titulo, std::vector<Funcion> fs) {
    Programa p;
    p.title = std::move(titulo);
    p.functions = std::move(fs);
    return p;
}

// Lines of Main alone, between the fixed head and tail.
std::string cuerpo_main(std::vector<Bloque> cuerpo) {
    // With the title "T", the head is always "Algoritmo T\n", so a single Asignar{"x","1"} yields
    // "    x <- 1\n" once head and tail are removed.
    const std::string texto = pseudocodigo_programa(programa("T", {funcion("Main", std::move(cuerpo))}));
    const std::string cabeza = "Algoritmo T\n";
    const std::string cola = "FinAlgoritmo\n";
    EXPECT_EQ(texto.substr(0, cabeza.size()), cabeza);
    // Checked before the subtraction below, so that head and tail cannot overlap in a text too
    // short to hold both.
    EXPECT_GE(texto.size(), cabeza.size() + cola.size());
    EXPECT_EQ(texto.substr(texto.size() - cola.size()), cola);
    return texto.substr(cabeza.size(), texto.size() - cabeza.size() - cola.size());
}

}  // namespace

TEST(Pseudocodigo, EjemploFactorialCompleto) {
    const std::string esperado =
        "Algoritmo Factorial\n"
        "    Definir n Como Entero\n"
        "    Escribir \"Número (0 a 12)\"\n"
        "    Leer n\n"
        "    Si n < 0 or n > 12 Entonces\n"
        "        Escribir \"Fuera de rango\"\n"
        "    SiNo\n"
        "        Escribir n & \"! = \" & Factorial(n)\n"
        "    FinSi\n"
        "FinAlgoritmo\n"
        "\n"
        "Funcion r <- Factorial(n Como Entero)\n"
        "    Definir r Como Entero\n"
        "    Si n <= 1 Entonces\n"
        "        r <- 1\n"
        "    SiNo\n"
        "        r <- n * Factorial(n - 1)\n"
        "    FinSi\n"
        "FinFuncion\n";
    // Main is written as the Algoritmo block. Each other function follows after one blank line,
    // headed by its return variable, an arrow and its name with typed parameters.
    EXPECT_EQ(pseudocodigo_programa(ejemplo_factorial()), esperado);
}

TEST(Pseudocodigo, NombreDelAlgoritmoDesdeElTitulo) {
    // A run of blanks becomes one underscore, including no-break space, ideographic space and tab,
    // and blanks at either end are dropped. A title that is empty or all blanks falls back to
    // Main.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"Mayor de tres", "Algoritmo Mayor_de_tres"},
        {"  Mi   programa ", "Algoritmo Mi_programa"},
        {"", "Algoritmo Main"},
        {"   ", "Algoritmo Main"},
        {"a\u00A0b\u3000c\td", "Algoritmo a_b_c_d"},
        {"año\u200Bx", "Algoritmo año\u200Bx"},  // U+200B is not white space
    };
    for (const auto& [titulo, linea] : casos) {
        const Programa p = programa(titulo, {funcion("Main", {})});
        EXPECT_EQ(pseudocodigo_programa(p), linea + "\nFinAlgoritmo\n") << titulo;
    }
}

TEST(Pseudocodigo, ProgramaMinimoTerminaEnUnSaltoTrasFinAlgoritmo) {
    const Programa p = programa("Mayor de tres", {funcion("Main", {hacer(bloque::Asignar{"x", "1"})})});
    EXPECT_EQ(pseudocodigo_programa(p), "Algoritmo Mayor_de_tres\n    x <- 1\nFinAlgoritmo\n");
}

TEST(Pseudocodigo, CabecerasDeFunciones) {
    Funcion sin_retorno = funcion("Mostrar", {});
    // A parameter whose third field is true is written with "[]" after its name.
    sin_retorno.params = {Param{"v", TipoDato::Real, true}};
    Funcion varios = funcion("F", {});
    varios.params = {Param{"a", TipoDato::String, false}, Param{"b", TipoDato::Boolean, true}};
    varios.returnType = TipoRetorno::Boolean;
    varios.returnVar = "ok";
    Funcion main = funcion("Main", {});
    // Main's own parameters and return type are never written.
    main.params = {Param{"z", TipoDato::Integer, false}};
    main.returnType = TipoRetorno::Integer;
    main.returnVar = "q";
    const Programa p = programa("P", {main, sin_retorno, varios});
    // A function with no return type gets no "var <-" part, and the types are written in Spanish
    // (String as Cadena, Boolean as Lógico).
    EXPECT_EQ(pseudocodigo_programa(p),
              "Algoritmo P\nFinAlgoritmo\n\n"
              "Funcion Mostrar(v[] Como Real)\nFinFuncion\n\n"
              "Funcion ok <- F(a Como Cadena, b[] Como Lógico)\nFinFuncion\n");
}

TEST(Pseudocodigo, LineasDeCadaTipoDeBloque) {
    struct Caso {
        TipoBloque tipo;
        std::string lineas;
    };
    // Each step text that is empty or "1", surrounding blanks aside, drops the "Con Paso" part.
    // Any other text, such as " -1", is copied as given, leading space and all, as the size text
    // of Dimension is. An Entrada with a prompt writes it first; a false third field marks the
    // Leer as optional. A false Salida flag adds "Sin Saltar".
    const std::vector<Caso> casos = {
        {bloque::Declarar{"a, b", TipoDato::String, true, "10"}, "    Dimension a[10], b[10] Como Cadena\n"},
        {bloque::Declarar{"a, b", TipoDato::String, false, "10"}, "    Definir a, b Como Cadena\n"},
        {bloque::Declarar{"x", TipoDato::Real, true, " n + 1"}, "    Dimension x[ n + 1] Como Real\n"},
        {bloque::Declarar{"k", TipoDato::Boolean, false, ""}, "    Definir k Como Lógico\n"},
        {bloque::Entrada{"x", "", false}, "    Leer x   // opcional\n"},
        {bloque::Entrada{"x", "", true}, "    Leer x\n"},
        {bloque::Entrada{"nom", "Nombre", true}, "    Escribir \"Nombre\"\n    Leer nom\n"},
        {bloque::Salida{"a & b", false}, "    Escribir a & b Sin Saltar\n"},
        {bloque::Salida{"x mod 2 == 0 and y", true}, "    Escribir x mod 2 == 0 and y\n"},
        {bloque::Para{"i", "1", "n", "2", {}}, "    Para i <- 1 Hasta n Con Paso 2 Hacer\n    FinPara\n"},
        {bloque::Para{"i", "1", "n", "1", {}}, "    Para i <- 1 Hasta n Hacer\n    FinPara\n"},
        {bloque::Para{"i", "1", "n", "  1", {}}, "    Para i <- 1 Hasta n Hacer\n    FinPara\n"},
        {bloque::Para{"i", "1", "n", "", {}}, "    Para i <- 1 Hasta n Hacer\n    FinPara\n"},
        {bloque::Para{"i", "1", "n", " -1", {}}, "    Para i <- 1 Hasta n Con Paso  -1 Hacer\n    FinPara\n"},
        {bloque::Si{"a", {}, {}}, "    Si a Entonces\n    FinSi\n"},
        {bloque::HacerMientras{"x < 3", {}}, "    Repetir\n    Mientras Que x < 3\n"},
        {bloque::Llamar{"Mostrar", "v, 2"}, "    Mostrar(v, 2)\n"},
        {bloque::Llamar{"Hola", ""}, "    Hola()\n"},
        {bloque::Comentario{"uno\ndos"}, "    // uno\ndos\n"},
    };
    for (const Caso& c : casos) {
        // Each case is Main's only block, so its lines sit at Main's four-space indent.
        EXPECT_EQ(cuerpo_main({hacer(c.tipo)}), c.lineas);
    }
}

TEST(Pseudocodigo, SangriaDeBloquesAnidados) {
    const Bloque si = hacer(bloque::Si{"x > 1",
                                       {hacer(bloque::Asignar{"y", "1"})},
                                       {hacer(bloque::Asignar{"y", "2"})}});
    const Bloque para = hacer(bloque::Para{"i", "0", "3", "1", {hacer(bloque::Salida{"i", true})}});
    const Bloque repetir = hacer(bloque::HacerMientras{"z", {para}});
    // Each level adds four spaces. SiNo, FinSi and the closing "Mientras Que" of Repetir sit at
    // the level of the line that opened them.
    EXPECT_EQ(cuerpo_main({hacer(bloque::Mientras{"x < 10", {si, repetir}})}),
              "    Mientras x < 10 Hacer\n"
              "        Si x > 1 Entonces\n"
              "            y <- 1\n"
              "        SiNo\n"
              "            y <- 2\n"
              "        FinSi\n"
              "        Repetir\n"
              "            Para i <- 0 Hasta 3 Hacer\n"
              "                Escribir i\n"
              "            FinPara\n"
              "        Mientras Que z\n"
              "    FinMientras\n");
}

TEST(Pseudocodigo, ProgramaSinFuncionesDaTextoVacio) {
    // With no functions there is not even an Algoritmo line.
    EXPECT_EQ(pseudocodigo_programa(Programa{}), "");
}

TEST(Pseudocodigo, AcotadoSeDetieneTrasSuLimiteYMiraElReloj) {
    // Deep nesting writes far more than the program holds: each comment's
    // line carries the blanks of every level above it.
    Bloque hoja = hacer(bloque::Comentario{"nota"});
    std::vector<Bloque> cuerpo;
    for (int i = 0; i < 400; ++i) cuerpo.push_back(clonar_bloque(hoja));
    // Each round wraps the whole body in one Mientras, so the comments end 61 levels deep. That is
    // 244 spaces plus "// nota\n", 252 bytes a line, and 400 such lines make about 100 800 bytes.
    for (int n = 0; n < 60; ++n) cuerpo = {hacer(bloque::Mientras{"falso", std::move(cuerpo)})};
    const Programa p = programa("T", {funcion("Main", std::move(cuerpo))});
    const std::string entero = pseudocodigo_programa(p);
    ASSERT_GT(entero.size(), 100000u);

    Cota sin_cota;
    EXPECT_EQ(pseudocodigo_programa(p, SIZE_MAX, sin_cota), entero);
    // A bound equal to the full size does not cut anything.
    EXPECT_EQ(pseudocodigo_programa(p, entero.size(), sin_cota), entero);
    // Past the bound by one line at most, and the same text up to there.
    const std::string cortado = pseudocodigo_programa(p, 10000, sin_cota);
    EXPECT_GT(cortado.size(), 10000u);
    // The 400-byte margin is above the longest line, 252 bytes, so the text stops within the line
    // that crossed the bound.
    EXPECT_LT(cortado.size(), 10000u + 400u);
    EXPECT_EQ(cortado, entero.substr(0, cortado.size()));

    // The lines are charged to the cota, and its clock is looked at.
    Cota poca(Cota::Reloj::now() + std::chrono::hours(1), std::chrono::seconds(60), 50000);
    // With no size bound on the output, only the Cota can stop this call.
    EXPECT_THROW(pseudocodigo_programa(p, SIZE_MAX, poca), CotaAgotada);
    // A deadline of now is already due, so the call throws even though the third argument sets no
    // limit.
    Cota vencida(Cota::Reloj::now(), std::chrono::seconds(1), SIZE_MAX);
    EXPECT_THROW(pseudocodigo_programa(p, SIZE_MAX, vencida), CotaAgotada);
}
