/*
 * Tests renaming a function. renombrar_en_expresion rewrites the calls in one expression text.
 * renombrar_en_bloque applies a map of several renames to one block's own fields.
 * renombrar_funcion walks every function of a program, nested blocks included. The last check
 * validates the renamed program, so every reference must now find the function under its new name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validacion/renombrar.hpp"
#include "validacion/validacion.hpp"

using namespace tolvani;

namespace {

TEST(RenombrarEnExpresion, SoloLlamadasFueraDeLiterales) {
    struct Caso {
        const char* antes;
        const char* despues;
    };
    const Caso casos[] = {
        {"Factorial(5)", "Producto(5)"},
        {"factorial (n - 1) * FACTORIAL(2)", "Producto (n - 1) * Producto(2)"},
        {"Factorial(Factorial(3))", "Producto(Producto(3))"},
        // A variable of the same name, a longer name and the inside of texts stay.
        {"Factorial + Factoriales(1)", "Factorial + Factoriales(1)"},
        {"x_Factorial(1)", "x_Factorial(1)"},
        {"\"Factorial(5) = \" & Factorial(5)", "\"Factorial(5) = \" & Producto(5)"},
        {"'Factorial(' & Factorial(1) & ')'", "'Factorial(' & Producto(1) & ')'"},
        {"\"sin cerrar Factorial(1)", "\"sin cerrar Factorial(1)"},
        // Characters around it keep their bytes, emoji included.
        {"\"🎲\" & Factorial(ñ) & \"✓\"", "\"🎲\" & Producto(ñ) & \"✓\""},
        {"2e3 + Factorial(1e2)", "2e3 + Producto(1e2)"},
        {"a[Factorial(1)]", "a[Producto(1)]"},
        {"", ""},
    };
    for (const Caso& c : casos) {
        std::string t = c.antes;
        // The old name is given in lower case yet matches any case. It matches only as a whole
        // word followed by a parenthesis, with spaces allowed before the parenthesis, and never
        // inside quotes, even unclosed ones. The returned flag must be true exactly when the text
        // changed.
        const bool cambio = renombrar_en_expresion(t, "factorial", "Producto");
        EXPECT_EQ(t, c.despues) << c.antes;
        EXPECT_EQ(cambio, std::string(c.antes) != c.despues) << c.antes;
    }
}

// Several names at once, as an import renames its functions: a call block's
// callee by its key (trimmed, lower-cased), the new name as written; other
// kinds only in their expressions; children are the caller's walk.
TEST(RenombrarEnBloque, VariosNombresALaVez) {
    // Keys are lower-cased old names. The chain suma, suma2, Otra checks that a name is renamed
    // once, by the name it had, and not carried on along the chain: suma(1) + suma2(2) becomes
    // suma2(1) + Otra(2).
    const Renombres mapa{{"suma", "suma2"}, {"área", "Área 2"}, {"suma2", "Otra"}};
    struct Caso {
        const char* nombre;
        const char* queda;
    };
    const Caso casos[] = {
        {"Suma", "suma2"},
        {"suma", "suma2"},
        {" suma ", "suma2"},  // keyed as calls are resolved
        {"resta", "resta"},
        {"ÁREA", "Área 2"},   // the value is taken as written
        {"suma2", "Otra"},    // once, by the name it had
    };
    for (const auto& c : casos) {
        Bloque b;
        b.id = "k";
        b.tipo = bloque::Llamar{c.nombre, "suma(1) + suma2(2)"};
        // Every case returns true because the args text always changes, even where the callee
        // keeps its name, as resta does.
        EXPECT_EQ(renombrar_en_bloque(b, mapa), true) << c.nombre;
        EXPECT_EQ(b.como<bloque::Llamar>()->name, c.queda) << c.nombre;
        EXPECT_EQ(b.como<bloque::Llamar>()->args, "suma2(1) + Otra(2)") << c.nombre;
    }
    Bloque hijo;
    hijo.id = "h";
    hijo.tipo = bloque::Llamar{"suma", ""};
    Bloque si;
    si.id = "s";
    si.tipo = bloque::Si{"x > 0", {hijo}, {}};
    const Bloque antes = si;
    // The Si holds a call to suma, yet nothing changes and false comes back, since the block's
    // child lists are left to the caller's walk.
    EXPECT_FALSE(renombrar_en_bloque(si, mapa));
    EXPECT_EQ(si, antes);
}

TEST(RenombrarFuncion, BloquesYExpresionesDeTodoElPrograma) {
    auto bloque = [](std::string id, TipoBloque t) {
        Bloque b;
        b.id = std::move(id);
        b.tipo = std::move(t);
        return b;
    };
    Funcion main;
    main.id = "m";
    main.name = "Main";
    main.body = {
        bloque("a", bloque::Asignar{"v[Fact(1)]", "Fact(3) + 1"}),
        bloque("s", bloque::Salida{"\"Fact(3)=\" & fact(3)", true}),
        bloque("si", bloque::Si{"Fact(2) > 1", {bloque("l", bloque::Llamar{" FACT ", "Fact(1)"})}, {}}),
        bloque("p", bloque::Para{"i", "Fact(0)", "Fact(4)", "Fact(1)", {}}),
        bloque("d", bloque::Declarar{"w", TipoDato::Integer, true, "Fact(2)"}),
        bloque("c", bloque::Comentario{"Fact(3) en un comentario"}),
    };
    Funcion fact;
    fact.id = "f";
    fact.name = "Producto";  // already renamed by the caller
    fact.returnType = TipoRetorno::Integer;
    fact.params = {Param{"n", TipoDato::Integer, false}};
    fact.body = {bloque("r", bloque::Asignar{"x", "Fact(n - 1)"})};
    std::vector<Funcion> fs = {main, fact};

    // References written as Fact, fact and ' FACT ' are all rewritten. The quoted text in the
    // output block and the comment block's text keep Fact.
    renombrar_funcion(fs, "Fact", "Producto");
    const auto& b = fs[0].body;
    EXPECT_EQ(b[0].como<bloque::Asignar>()->target, "v[Producto(1)]");
    EXPECT_EQ(b[0].como<bloque::Asignar>()->expr, "Producto(3) + 1");
    EXPECT_EQ(b[1].como<bloque::Salida>()->expr, "\"Fact(3)=\" & Producto(3)");
    EXPECT_EQ(b[2].como<bloque::Si>()->cond, "Producto(2) > 1");
    const auto* llamada = b[2].como<bloque::Si>()->yes[0].como<bloque::Llamar>();
    EXPECT_EQ(llamada->name, "Producto");
    EXPECT_EQ(llamada->args, "Producto(1)");
    const auto* para = b[3].como<bloque::Para>();
    EXPECT_EQ(para->from + para->to + para->step, "Producto(0)Producto(4)Producto(1)");
    EXPECT_EQ(b[4].como<bloque::Declarar>()->size, "Producto(2)");
    EXPECT_EQ(b[5].como<bloque::Comentario>()->text, "Fact(3) en un comentario");
    EXPECT_EQ(fs[1].body[0].como<bloque::Asignar>()->expr, "Producto(n - 1)");

    Programa p;
    p.functions = fs;
    // No findings means every call, the one nested in the Si and the recursive one in Producto's
    // body included, now names a function that exists.
    EXPECT_TRUE(validar_programa(p).empty());
}

}  // namespace
