// A small generator of structured programs for the differential tests of the
// batched advance: nested if/while/do/for, calls with results and array
// parameters, recursion, inputs, outputs with and without line break,
// run-time errors, endless loops and random numbers. Same seed, same program.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../interprete/programas.hpp"

namespace tolvani::prueba {

// Every draw comes from the one `azar_` engine, so the program and the input answers depend only
// on the seed and on the order in which the methods are called.
class Generador {
public:
    // A `mt19937_64` seeded with the same value yields the same sequence of draws.
    explicit Generador(std::uint64_t semilla) : azar_(semilla) {}

    // Builds `main` with three fixed helper functions. `Suma` and `Proc` still draw from the
    // engine, for their loop bound and line-break flag.
    Programa programa() {
        Programa p = prueba::programa(cuerpo_main(), {suma(), recursiva(), procedimiento()});
        p.title = "generado";
        return p;
    }

    // Answers for the input requests: valid ones, refused ones and blanks.
    std::vector<std::string> entradas() {
        // Twelve answers mixing numbers, words, blanks and an exponent form, so some requests are
        // refused.
        static const char* const opciones[] = {"5", "abc", "", "7", "2.5", "hola", "-3", "0", "12", " ", "1e2", "9"};
        std::vector<std::string> r;
        // Between 0 and 8 answers, each one picked uniformly from the twelve.
        const int n = entre(0, 8);
        for (int k = 0; k < n; ++k) r.push_back(opciones[entre(0, 11)]);
        return r;
    }

    // `uniform_int_distribution` includes both ends, so `entre(0, 9)` can return 0 or 9.
    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar_); }
    // True when a draw from 1 to 100 is at most `por_ciento`. For example, `moneda(5)` holds for 5
    // of the 100 values.
    bool moneda(int por_ciento) { return entre(1, 100) <= por_ciento; }

private:
    // Indexed by nesting depth. Loops exist only at depths 0 to 2 (see `tope`), so the index stays
    // in range, and nested loops never share a counter.
    static constexpr const char* CONTADORES[] = {"i", "j", "k"};

    std::string numero() { return std::to_string(entre(0, 9)); }

    // Ten cases with `default` covering both 8 and 9, so a bare variable comes out twice as often
    // as any other form.
    std::string entero() {
        static const char* const vars[] = {"a", "b", "c"};
        switch (entre(0, 9)) {
            case 0: return numero();
            case 1: return "random(10)";
            case 2: return std::string(vars[entre(0, 2)]) + " mod 7";
            // Indices 0 to 5 stay inside `v`, which `cuerpo_main` declares with six elements.
            case 3: return "v[" + std::to_string(entre(0, 5)) + "]";
            case 4: return "Suma(" + std::string(vars[entre(0, 2)]) + ", v)";
            case 5: return "Rec(" + std::to_string(entre(0, 6)) + ")";
            case 6: return std::string(vars[entre(0, 2)]) + " + " + numero();
            case 7: return std::string(vars[entre(0, 2)]) + " * 2 - " + numero();
            default: return std::string(vars[entre(0, 2)]);
        }
    }

    // Six cases, each drawn with chance 1/6. The last one builds on `entero()` and so can call
    // functions.
    std::string condicion() {
        switch (entre(0, 5)) {
            case 0: return "a > b";
            case 1: return "l";
            case 2: return "a mod 2 = 0 or c < 3";
            case 3: return "\"⇒\" = \"⇒\"";  // a condition holding the trace's arrow
            case 4: return "random(3) = 1";
            default: return entero() + " <= " + numero();
        }
    }

    // Appends `cuantos` random blocks, all at the same depth.
    std::vector<Bloque> bloques(int hondura, int cuantos) {
        std::vector<Bloque> r;
        for (int n = 0; n < cuantos; ++n) agregar(r, hondura);
        return r;
    }

    // Draws a case from 0 to `tope` and appends one block. The if and loop cases recurse one level
    // deeper.
    void agregar(std::vector<Bloque>& r, int hondura) {
        static const char* const vars[] = {"a", "b", "c"};
        // At depth 3 or more only cases 0 to 8 can be drawn, so no if, loop or endless case is
        // generated, and nesting stops there.
        const int tope = hondura < 3 ? 14 : 8;
        switch (entre(0, tope)) {
            case 0: r.push_back(asignar(vars[entre(0, 2)], entero())); return;
            case 1: r.push_back(asignar("r", "r / 2 + " + numero())); return;
            case 2: r.push_back(asignar("s", moneda(50) ? "s & \"p⇒q\"" : "\"x\" & a")); return;
            case 3: r.push_back(asignar("l", condicion())); return;
            case 4:
                // Now and then outside the array: a run-time error.
                r.push_back(asignar("v[" + std::to_string(moneda(5) ? 6 : entre(0, 5)) + "]", entero()));
                return;
            // The second argument of `escribir` is true in 60 of 100 draws.
            case 5: r.push_back(escribir(moneda(50) ? entero() : "s & \" \" & r", moneda(60))); return;
            // Reads into `a`, `b` or `c` in 70 of 100 draws and otherwise into `s`. The second
            // argument is true in 70 of 100 draws.
            case 6: r.push_back(leer(moneda(70) ? vars[entre(0, 2)] : "s", moneda(70), "dato")); return;
            case 7:
                if (moneda(15)) r.push_back(asignar("a", "10 / (b - b)"));  // División entre cero
                else r.push_back(comentario("nota"));
                return;
            case 8: r.push_back(llamar("Proc", entero())); return;
            // The "yes" branch gets 0 to 3 blocks and the other branch 0 to 2.
            case 9: r.push_back(si(condicion(), bloques(hondura + 1, entre(0, 3)), bloques(hondura + 1, entre(0, 2))));
                return;
            // The counter starts at 0 and the body's last block adds 1. Nothing else in the body
            // assigns this depth's counter, so the loop runs at most 0 to 5 times unless an error
            // ends it first.
            case 10: {
                const std::string c = CONTADORES[hondura];
                r.push_back(asignar(c, "0"));
                auto cuerpo = bloques(hondura + 1, entre(0, 3));
                cuerpo.push_back(asignar(c, c + " + 1"));
                r.push_back(mientras(c + " < " + std::to_string(entre(0, 5)), std::move(cuerpo)));
                return;
            }
            // A do-while runs its body at least once, then repeats while the counter stays below 1
            // to 4.
            case 11: {
                const std::string c = CONTADORES[hondura];
                r.push_back(asignar(c, "0"));
                auto cuerpo = bloques(hondura + 1, entre(0, 3));
                cuerpo.push_back(asignar(c, c + " + 1"));
                r.push_back(hacer_mientras(c + " < " + std::to_string(entre(1, 4)), std::move(cuerpo)));
                return;
            }
            // `forma` 0 (1 in 10) gives a zero step. Values 1 and 2 count down from 3–6 to 1 by
            // −1, and 3 and 4 count up by 2. The other five leave the step empty and count from 1
            // to 0–5.
            case 12: {
                const std::string c = CONTADORES[hondura];
                const int forma = entre(0, 9);
                std::string desde = "1", hasta = std::to_string(entre(0, 5)), paso;
                if (forma == 0) paso = "0";  // an error of its own
                else if (forma < 3) desde = std::to_string(entre(3, 6)), hasta = "1", paso = "-1";
                else if (forma < 5) paso = "2";
                r.push_back(para(c, desde, hasta, paso, bloques(hondura + 1, entre(0, 3))));
                return;
            }
            // 8 in 100 draws give a loop that never ends. Otherwise the case calls `Rec`, with 450
            // in 3 draws out of 100 and 0 to 8 in the rest.
            case 13:
                if (moneda(8)) r.push_back(mientras("verdadero", {asignar("a", "a + 1")}));  // endless
                else r.push_back(asignar("b", "Rec(" + std::to_string(moneda(3) ? 450 : entre(0, 8)) + ")"));
                return;
            // Only reachable when `tope` is 14, that is, below depth 3. It writes a dot without
            // the line break flag.
            default: r.push_back(escribir("\"·\"", false)); return;
        }
    }

    // Declares and initialises every variable the random blocks use, including all six elements of
    // `v`, then appends 2 to 9 random blocks at depth 0.
    std::vector<Bloque> cuerpo_main() {
        std::vector<Bloque> r;
        r.push_back(declarar("a, b, c, i, j, k"));
        r.push_back(declarar("r", TipoDato::Real));
        r.push_back(declarar("s", TipoDato::String));
        r.push_back(declarar("l", TipoDato::Boolean));
        r.push_back(declarar("v", TipoDato::Integer, "6"));
        if (moneda(5)) r.push_back(declarar("a"));  // declared twice: an error
        r.push_back(asignar("a", numero()));
        r.push_back(asignar("b", numero()));
        r.push_back(asignar("c", numero()));
        r.push_back(asignar("r", "1.5"));
        r.push_back(asignar("s", "\"\""));
        r.push_back(asignar("l", "falso"));
        for (int n = 0; n < 6; ++n) r.push_back(asignar("v[" + std::to_string(n) + "]", numero()));
        auto resto = bloques(0, entre(2, 9));
        for (auto& b : resto) r.push_back(std::move(b));
        return r;
    }

    // Suma(x, arr[]) = x + arr[0] + ... + arr[n], changing arr[0] as it goes.
    Funcion suma() {
        // The loop reads `arr[0]` to `arr[n]`. With `n` at most 5, it stays within the six
        // elements of `v`.
        const int n = entre(0, 5);
        return funcion("Suma", {Param{"x", TipoDato::Integer, false}, Param{"arr", TipoDato::Integer, true}},
                       TipoRetorno::Integer, "res",
                       {declarar("res, t"), asignar("res", "x"),
                        para("t", "0", std::to_string(n), "", {asignar("res", "res + arr[t]")}),
                        asignar("arr[0]", "arr[0] + 1")});
    }

    // `Rec(n)` sums `n` down to 1, giving 0 for `n <= 0`. For example, `Rec(3)` = 3 + 2 + 1 + 0 =
    // 6.
    Funcion recursiva() {
        return funcion("Rec", {Param{"n", TipoDato::Integer, false}}, TipoRetorno::Integer, "res",
                       {declarar("res"), si("n <= 0", {asignar("res", "0")}, {asignar("res", "n + Rec(n - 1)")})});
    }

    // A procedure with no return value. It writes `"m="` followed by three times its argument,
    // with the line-break flag drawn at 50 in 100.
    Funcion procedimiento() {
        return funcion("Proc", {Param{"m", TipoDato::Integer, false}}, TipoRetorno::None, "",
                       {declarar("q"), asignar("q", "m * 3"), escribir("\"m=\" & q", moneda(50))});
    }

    // The only state of the generator, advanced by every call to `entre`.
    std::mt19937_64 azar_;
};

}  // namespace tolvani::prueba
