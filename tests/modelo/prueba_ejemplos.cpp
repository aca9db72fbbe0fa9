#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "modelo/arbol.hpp"
#include "modelo/documento.hpp"
#include "modelo/ejemplos.hpp"

using namespace tolvani;

namespace {

// Expected trees are written out here with empty ids, independently of the
// builders' own constructors.
Bloque b(TipoBloque tipo) {
    // Only the kind is set; the id stays empty, matching what sin_ids leaves in built trees.
    Bloque r;
    r.tipo = std::move(tipo);
    return r;
}
Bloque declarar(std::string names, TipoDato t) {
    // A scalar with size "10", the same defaults bloque_declarar gives, as ConstructoresComunes
    // checks.
    return b(bloque::Declarar{std::move(names), t, false, "10"});
}
Bloque asignar(std::string target, std::string expr) {
    return b(bloque::Asignar{std::move(target), std::move(expr)});
}
// Input is required by default; promedio passes false for its optional grades.
Bloque entrada(std::string target, std::string prompt, bool required = true) {
    return b(bloque::Entrada{std::move(target), std::move(prompt), required});
}
// Output ends the line by default; fibonacci passes false to print its terms on one line.
Bloque salida(std::string expr, bool newline = true) {
    return b(bloque::Salida{std::move(expr), newline});
}
template <class... B>
std::vector<Bloque> lista(B... bs) {
    std::vector<Bloque> v;
    (v.push_back(std::move(bs)), ...);
    return v;
}
Bloque condicion(std::string cond, std::vector<Bloque> yes, std::vector<Bloque> no) {
    return b(bloque::Si{std::move(cond), std::move(yes), std::move(no)});
}
Funcion main_con(std::vector<Bloque> body) {
    // Main with an empty id, no params, return type None and no return variable.
    Funcion f;
    f.name = "Main";
    f.body = std::move(body);
    return f;
}
Programa programa(std::string title, std::string description, std::vector<Funcion> fs) {
    // Every example shares the format "tolvani", version 1 and the same author. Only the title,
    // description and functions differ.
    Programa p;
    p.format = "tolvani";
    p.version = 1;
    p.title = std::move(title);
    p.author = "Corvanel-Tec";
    p.description = std::move(description);
    p.functions = std::move(fs);
    return p;
}
template <class... F>
std::vector<Funcion> Fs(F... fs) {
    std::vector<Funcion> v;
    (v.push_back(std::move(fs)), ...);
    return v;
}

Programa esperado_saludo() {
    return programa("Hola nombre", "Entrada requerida de texto.",
                    Fs(main_con(lista(declarar("nombre", TipoDato::String),
                                  entrada("nombre", "¿Cómo te llamas?"),
                                  salida("\"Hola, \" & nombre & \"!\"")))));
}

Programa esperado_mayor() {
    return programa(
        "Mayor de tres", "Decisiones anidadas con tres entradas requeridas.",
        Fs(main_con(lista(declarar("a, b, c, mayor", TipoDato::Integer),
                      entrada("a", "Primer número"), entrada("b", "Segundo número"),
                      entrada("c", "Tercer número"),
                      condicion("a >= b and a >= c", lista(asignar("mayor", "a")),
                         lista(condicion("b >= c", lista(asignar("mayor", "b")), lista(asignar("mayor", "c"))))),
                      salida("\"El mayor es \" & mayor")))));
}

// Factorial is the only example with two functions: Main first, then Factorial, whose else branch
// calls itself.
Programa esperado_factorial() {
    Funcion fact;
    fact.name = "Factorial";
    fact.params = {Param{"n", TipoDato::Integer, false}};
    fact.returnType = TipoRetorno::Integer;
    fact.returnVar = "r";
    fact.body = lista(declarar("r", TipoDato::Integer),
                  condicion("n <= 1", lista(asignar("r", "1")), lista(asignar("r", "n * Factorial(n - 1)"))));
    return programa("Factorial", "Función recursiva con parámetro y valor de retorno.",
                    Fs(main_con(lista(declarar("n", TipoDato::Integer),
                                  entrada("n", "Número (0 a 12)"),
                                  condicion("n < 0 or n > 12", lista(salida("\"Fuera de rango\"")),
                                     lista(salida("n & \"! = \" & Factorial(n)"))))),
                       std::move(fact)));
}

Programa esperado_promedio() {
    return programa(
        "Promedio", "Arreglos, ciclo Para y entrada opcional (vacío = 0).",
        Fs(main_con(lista(declarar("n, i", TipoDato::Integer), declarar("suma, prom", TipoDato::Real),
                      entrada("n", "¿Cuántas calificaciones? (1-10)"),
                      b(bloque::Declarar{"cal", TipoDato::Real, true, "n"}), asignar("suma", "0"),
                      b(bloque::Para{"i", "0", "n - 1", "1",
                                     lista(entrada("cal[i]", "Calificación (vacío = 0)", false),
                                       asignar("suma", "suma + cal[i]"))}),
                      asignar("prom", "suma / n"), salida("\"Promedio: \" & prom")))));
}

Programa esperado_adivina() {
    return programa(
        "Adivina el número", "Ciclo Hacer-Mientras con aleatorio y contador.",
        Fs(main_con(lista(
            declarar("secreto, intento, tries", TipoDato::Integer),
            asignar("secreto", "random(100) + 1"), asignar("tries", "0"),
            b(bloque::Comentario{"El programa repite hasta acertar"}),
            b(bloque::HacerMientras{
                "intento != secreto",
                lista(entrada("intento", "Adivina (1-100)"), asignar("tries", "tries + 1"),
                  condicion("intento < secreto", lista(salida("\"Más alto ↑\"")),
                     lista(condicion("intento > secreto", lista(salida("\"Más bajo ↓\"")), {}))))}),
            salida("\"¡Correcto en \" & tries & \" intentos!\"")))));
}

Programa esperado_fibonacci() {
    return programa(
        "Fibonacci", "Ciclo Mientras y salida sin salto de línea.",
        Fs(main_con(lista(declarar("n, a, b, t, k", TipoDato::Integer),
                      entrada("n", "¿Cuántos términos?"), asignar("a", "0"), asignar("b", "1"),
                      asignar("k", "0"),
                      b(bloque::Mientras{"k < n", lista(salida("a & \" \"", false), asignar("t", "a + b"),
                                                    asignar("a", "b"), asignar("b", "t"),
                                                    asignar("k", "k + 1"))})))));
}

// Every function and block id of a program, in order.
std::vector<IdBloque> todos_los_ids(const Programa& p) {
    std::vector<IdBloque> ids;
    for (const auto& f : p.functions) {
        ids.push_back(f.id);
        recorrer_bloques(f.body, [&ids](const Bloque& bl) { ids.push_back(bl.id); });
    }
    return ids;
}

Programa sin_ids(Programa p) {
    // Works on a copy and clears every function id and every nested block id through
    // recorrer_bloques_mut.
    for (auto& f : p.functions) {
        f.id.clear();
        recorrer_bloques_mut(f.body, [](Bloque& bl) { bl.id.clear(); });
    }
    return p;
}

struct Esperado {
    // id and titulo must match EJEMPLOS at the same index; these titles are the table's, which may
    // differ from the program's own title.
    const char* id;
    const char* titulo;
    Programa (*programa)();
};
const Esperado ESPERADOS[] = {
    {"saludo", "Hola, nombre", esperado_saludo},
    {"mayor", "Mayor de tres", esperado_mayor},
    {"factorial", "Factorial (función recursiva)", esperado_factorial},
    {"promedio", "Promedio con arreglo", esperado_promedio},
    {"adivina", "Adivina el número", esperado_adivina},
    {"fibonacci", "Serie Fibonacci", esperado_fibonacci},
};

}  // namespace

TEST(Ejemplos, SeisFilasConSusIdsYTitulos) {
    ASSERT_EQ(EJEMPLOS.size(), 6u);
    for (std::size_t i = 0; i < EJEMPLOS.size(); ++i) {
        EXPECT_EQ(EJEMPLOS[i].id, ESPERADOS[i].id) << i;
        EXPECT_EQ(EJEMPLOS[i].titulo, ESPERADOS[i].titulo) << i;
        ASSERT_NE(EJEMPLOS[i].construir, nullptr) << i;
    }
    // Besides being non-null, each builder must be exactly the named ejemplo_ function.
    EXPECT_EQ(EJEMPLOS[0].construir, &ejemplo_saludo);
    EXPECT_EQ(EJEMPLOS[1].construir, &ejemplo_mayor);
    EXPECT_EQ(EJEMPLOS[2].construir, &ejemplo_factorial);
    EXPECT_EQ(EJEMPLOS[3].construir, &ejemplo_promedio);
    EXPECT_EQ(EJEMPLOS[4].construir, &ejemplo_adivina);
    EXPECT_EQ(EJEMPLOS[5].construir, &ejemplo_fibonacci);
}

TEST(Ejemplos, CadaArbolEsElDescrito) {
    for (std::size_t i = 0; i < EJEMPLOS.size(); ++i) {
        Programa p = EJEMPLOS[i].construir();
        // Ids are stripped before comparing because the builders generate them and the expected
        // trees leave them empty.
        EXPECT_EQ(sin_ids(p), ESPERADOS[i].programa()) << EJEMPLOS[i].id;
        // The blocks' common fields: no breakpoint, no condition.
        for (const auto& f : p.functions)
            recorrer_bloques(f.body, [&](const Bloque& bl) {
                EXPECT_FALSE(bl.breakpoint) << EJEMPLOS[i].id;
                EXPECT_TRUE(bl.breakpointCondition.empty()) << EJEMPLOS[i].id;
            });
    }
}

TEST(Ejemplos, CadaConstruccionDaIdsNuevosYDistintos) {
    for (const auto& e : EJEMPLOS) {
        const Programa uno = e.construir();
        const Programa dos = e.construir();
        // Two builds agree on everything but ids.
        EXPECT_EQ(sin_ids(uno), sin_ids(dos)) << e.id;

        const auto ids_uno = todos_los_ids(uno);
        const auto ids_dos = todos_los_ids(dos);
        // The set starts with the first build's ids; a smaller set means a repeat. Each id of the
        // second build must be 8 characters long and new to the set, so no id is shared across
        // builds.
        std::set<IdBloque> juntos(ids_uno.begin(), ids_uno.end());
        EXPECT_EQ(juntos.size(), ids_uno.size()) << e.id << ": ids repeated within one build";
        for (const auto& id : ids_dos) {
            EXPECT_EQ(id.size(), 8u) << e.id;
            EXPECT_TRUE(juntos.insert(id).second) << e.id << ": " << id << " shared";
        }
    }
}

TEST(Ejemplos, ConstructoresComunes) {
    auto d = bloque_declarar("a, b", TipoDato::Real);
    EXPECT_EQ(d.id.size(), 8u);
    // bloque_declarar defaults to a scalar of size "10" and generates an id.
    EXPECT_EQ(*d.como<bloque::Declarar>(), (bloque::Declarar{"a, b", TipoDato::Real, false, "10"}));
    auto m = funcion_main({});
    EXPECT_EQ(m.name, "Main");
    EXPECT_EQ(m.id.size(), 8u);
    EXPECT_TRUE(m.params.empty());
    EXPECT_EQ(m.returnType, TipoRetorno::None);
    EXPECT_TRUE(m.returnVar.empty());
    // Each call to funcion_main generates a different id.
    EXPECT_NE(funcion_main({}).id, m.id);
}

TEST(Ejemplos, PasanPorElDocumentoSinCambios) {
    for (const auto& e : EJEMPLOS) {
        const Programa p = e.construir();
        const std::string texto = programa_a_json(p);
        // Each example must read back to an equal tree and rewrite to the same bytes.
        const ProgramaLeido leido = leer_programa(texto);
        ASSERT_TRUE(leido.programa.has_value()) << e.id << ": " << leido.error;
        EXPECT_EQ(*leido.programa, p) << e.id;
        EXPECT_EQ(programa_a_json(*leido.programa), texto) << e.id;
    }
}
