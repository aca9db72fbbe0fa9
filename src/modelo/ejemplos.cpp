/*
 * Builds the six example programs entirely in code. Small constructors wrap each block kind
 * through con_tipo, which stamps a fresh id on it, and lista gathers the blocks, which can only be
 * moved, into bodies. Each example builds a Main function, and for factorial a second recursive
 * function, then wraps them with programa_ejemplo. EJEMPLOS pairs each example's menu id and title
 * with a pointer to its builder, so every time the menu opens one, the builder runs again and new
 * ids are made.
 */
#include "modelo/ejemplos.hpp"

#include <utility>

namespace tolvani {

namespace {

// Every block built in this file passes through here. Only the kind and the id are set, and the
// other Bloque fields keep their defaults.
Bloque con_tipo(TipoBloque tipo) {
    Bloque b;
    b.tipo = std::move(tipo);
    b.id = nuevo_id();
    return b;
}

// Most outputs end the line. Fibonacci passes false so its terms stay on one line.
Bloque bloque_salida(std::string expr, bool newline = true) {
    return con_tipo(bloque::Salida{std::move(expr), newline});
}

// Builds a block list from blocks that can only be moved.
template <class... B>
std::vector<Bloque> lista(B&&... bloques) {
    // std::initializer_list gives only const access, so a braced list would force copies. The fold
    // instead pushes each forwarded argument in argument order, after reserving exactly their
    // count.
    std::vector<Bloque> l;
    l.reserve(sizeof...(bloques));
    (l.push_back(std::forward<B>(bloques)), ...);
    return l;
}

}  // namespace

Bloque bloque_si(std::string cond, std::vector<Bloque> yes, std::vector<Bloque> no) {
    return con_tipo(bloque::Si{std::move(cond), std::move(yes), std::move(no)});
}

Bloque bloque_declarar(std::string names, TipoDato tipo) {
    // `names` may list several variables separated by commas, such as "a, b, c, mayor", all
    // declared with one type.
    return con_tipo(bloque::Declarar{std::move(names), tipo, false, "10"});
}

Bloque bloque_asignar(std::string target, std::string expr) {
    return con_tipo(bloque::Asignar{std::move(target), std::move(expr)});
}

Bloque bloque_entrada(std::string target, std::string prompt, bool required) {
    return con_tipo(bloque::Entrada{std::move(target), std::move(prompt), required});
}

// Main always gets a new id, so two builds of one example never share it.
Funcion funcion_main(std::vector<Bloque> body) {
    Funcion f;
    f.id = nuevo_id();
    f.name = "Main";
    f.returnType = TipoRetorno::None;
    f.body = std::move(body);
    return f;
}

Programa programa_ejemplo(std::string title, std::string description,
                          std::vector<Funcion> functions) {
    Programa p;
    p.format = "tolvani";
    p.version = 1;
    p.title = std::move(title);
    p.author = "Corvanel-Tec";
    p.description = std::move(description);
    p.functions = std::move(functions);
    return p;
}

Programa ejemplo_saludo() {
    // The variable is declared before the input block that targets it. Expression strings are
    // stored as written.
    auto main = funcion_main(lista(
        bloque_declarar("nombre", TipoDato::String),
        bloque_entrada("nombre", "¿Cómo te llamas?", true),
        bloque_salida("\"Hola, \" & nombre & \"!\"")));
    std::vector<Funcion> fs;
    fs.push_back(std::move(main));
    return programa_ejemplo("Hola nombre", "Entrada requerida de texto.", std::move(fs));
}

Programa ejemplo_mayor() {
    // The else branch holds a second Si, so the choice is three-way. For example, a=2, b=5, c=3
    // fails the first test, passes "b >= c", and sets mayor to b.
    auto main = funcion_main(lista(
        bloque_declarar("a, b, c, mayor", TipoDato::Integer),
        bloque_entrada("a", "Primer número", true),
        bloque_entrada("b", "Segundo número", true),
        bloque_entrada("c", "Tercer número", true),
        bloque_si("a >= b and a >= c", lista(bloque_asignar("mayor", "a")),
                  lista(bloque_si("b >= c", lista(bloque_asignar("mayor", "b")),
                                  lista(bloque_asignar("mayor", "c"))))),
        bloque_salida("\"El mayor es \" & mayor")));
    std::vector<Funcion> fs;
    fs.push_back(std::move(main));
    return programa_ejemplo("Mayor de tres", "Decisiones anidadas con tres entradas requeridas.",
                            std::move(fs));
}

Programa ejemplo_factorial() {
    auto main = funcion_main(lista(
        bloque_declarar("n", TipoDato::Integer),
        bloque_entrada("n", "Número (0 a 12)", true),
        bloque_si("n < 0 or n > 12", lista(bloque_salida("\"Fuera de rango\"")),
                  lista(bloque_salida("n & \"! = \" & Factorial(n)")))));

    Funcion factorial;
    factorial.id = nuevo_id();
    factorial.name = "Factorial";
    // Param is built in its field order: name, type, isArray.
    factorial.params.push_back(Param{"n", TipoDato::Integer, false});
    factorial.returnType = TipoRetorno::Integer;
    // returnVar names the variable the body declares first and sets in both branches.
    factorial.returnVar = "r";
    // For n=3, r becomes 3 * Factorial(2), which is 2 * Factorial(1), where r is 1, giving 6. Main
    // allows only 0 to 12; 12! is 479001600, which fits a signed 32-bit integer, while 13! does
    // not.
    factorial.body = lista(bloque_declarar("r", TipoDato::Integer),
                           bloque_si("n <= 1", lista(bloque_asignar("r", "1")),
                                     lista(bloque_asignar("r", "n * Factorial(n - 1)"))));

    std::vector<Funcion> fs;
    fs.push_back(std::move(main));
    fs.push_back(std::move(factorial));
    return programa_ejemplo("Factorial", "Función recursiva con parámetro y valor de retorno.",
                            std::move(fs));
}

Programa ejemplo_promedio() {
    // This is the array form of Declarar: isArray is true and its size is the expression "n". In
    // Main's list it comes after the input that reads n.
    auto arreglo = con_tipo(bloque::Declarar{"cal", TipoDato::Real, true, "n"});
    // The counter "i" runs from "0" to "n - 1" by "1". Each pass reads an optional grade into
    // cal[i] and adds it to suma.
    auto para = con_tipo(bloque::Para{
        "i", "0", "n - 1", "1",
        lista(bloque_entrada("cal[i]", "Calificación (vacío = 0)", false),
              bloque_asignar("suma", "suma + cal[i]"))});
    // The prebuilt array and loop blocks are moved in at their places. suma is set to "0" before
    // the loop adds to it.
    auto main = funcion_main(lista(
        bloque_declarar("n, i", TipoDato::Integer),
        bloque_declarar("suma, prom", TipoDato::Real),
        bloque_entrada("n", "¿Cuántas calificaciones? (1-10)", true),
        std::move(arreglo),
        bloque_asignar("suma", "0"),
        std::move(para),
        bloque_asignar("prom", "suma / n"),
        bloque_salida("\"Promedio: \" & prom")));
    std::vector<Funcion> fs;
    fs.push_back(std::move(main));
    return programa_ejemplo("Promedio", "Arreglos, ciclo Para y entrada opcional (vacío = 0).",
                            std::move(fs));
}

Programa ejemplo_adivina() {
    // The last Si has an empty else list, so an equal guess prints nothing inside the loop. The
    // message after the loop reports the count.
    auto hacer = con_tipo(bloque::HacerMientras{
        "intento != secreto",
        lista(bloque_entrada("intento", "Adivina (1-100)", true),
              bloque_asignar("tries", "tries + 1"),
              bloque_si("intento < secreto", lista(bloque_salida("\"Más alto ↑\"")),
                        lista(bloque_si("intento > secreto",
                                        lista(bloque_salida("\"Más bajo ↓\"")), {}))))});
    // The Comentario block shows that non-executing blocks can sit in a body.
    auto main = funcion_main(lista(
        bloque_declarar("secreto, intento, tries", TipoDato::Integer),
        bloque_asignar("secreto", "random(100) + 1"),
        bloque_asignar("tries", "0"),
        con_tipo(bloque::Comentario{"El programa repite hasta acertar"}),
        std::move(hacer),
        bloque_salida("\"¡Correcto en \" & tries & \" intentos!\"")));
    std::vector<Funcion> fs;
    fs.push_back(std::move(main));
    return programa_ejemplo("Adivina el número", "Ciclo Hacer-Mientras con aleatorio y contador.",
                            std::move(fs));
}

Programa ejemplo_fibonacci() {
    // t holds a + b before a and b shift, so with a=0 and b=1 the output runs "0 1 1 2 3 " for
    // n=5.
    auto mientras = con_tipo(bloque::Mientras{
        "k < n",
        lista(bloque_salida("a & \" \"", false), bloque_asignar("t", "a + b"),
              bloque_asignar("a", "b"), bloque_asignar("b", "t"), bloque_asignar("k", "k + 1"))});
    auto main = funcion_main(lista(
        bloque_declarar("n, a, b, t, k", TipoDato::Integer),
        bloque_entrada("n", "¿Cuántos términos?", true),
        bloque_asignar("a", "0"),
        bloque_asignar("b", "1"),
        bloque_asignar("k", "0"),
        std::move(mientras)));
    std::vector<Funcion> fs;
    fs.push_back(std::move(main));
    return programa_ejemplo("Fibonacci", "Ciclo Mientras y salida sin salto de línea.",
                            std::move(fs));
}

// The array order is the menu order used by position. The entries hold builders rather than
// programs, so each open makes new ids.
const std::array<Ejemplo, 6> EJEMPLOS = {{
    {"saludo", "Hola, nombre", &ejemplo_saludo},
    {"mayor", "Mayor de tres", &ejemplo_mayor},
    {"factorial", "Factorial (función recursiva)", &ejemplo_factorial},
    {"promedio", "Promedio con arreglo", &ejemplo_promedio},
    {"adivina", "Adivina el número", &ejemplo_adivina},
    {"fibonacci", "Serie Fibonacci", &ejemplo_fibonacci},
}};

}  // namespace tolvani
