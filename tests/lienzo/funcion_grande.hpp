// A generated function of about `objetivo` blocks for the canvas's tests
// and benchmarks: every kind, loops and ifs nested up to five deep, some
// breakpoints (a few with conditions), deterministic.
#pragma once

#include <string>
#include <vector>

#include "modelo/tipos.hpp"

namespace tolvani::prueba {

// Builds blocks depth-first from one counter. Both the outer loop and each list stop once n_
// reaches objetivo_, so a positive target yields exactly that many blocks.
class GeneradorFuncion {
public:
    explicit GeneradorFuncion(int objetivo) : objetivo_(objetivo) {}

    Funcion funcion(std::string id = "grande", std::string nombre = "Main") {
        Funcion f;
        f.id = std::move(id);
        f.name = std::move(nombre);
        while (n_ < objetivo_) lista(f.body, 1, 10);
        return f;
    }
    int bloques() const { return n_; }

private:
    Bloque nuevo(TipoBloque t) {
        // Ids "g0", "g1"… come from the counter and are unique within one generator. Every block
        // whose index is a multiple of 23 gets a breakpoint, and every multiple of 46 also gets a
        // condition, e.g. 46 gives "i = 4".
        Bloque b{"g" + std::to_string(n_), false, "", std::move(t)};
        if (n_ % 23 == 0) {
            b.breakpoint = true;
            if (n_ % 46 == 0) b.breakpointCondition = "i = " + std::to_string(n_ % 7);
        }
        ++n_;
        return b;
    }

    std::vector<Bloque> hija(int prof, int largo) {
        std::vector<Bloque> r;
        // Depth 6 returns no children, so lists occur at depths 1 to 5 at most.
        if (prof <= 5) lista(r, prof, largo);
        return r;
    }

    void lista(std::vector<Bloque>& out, int prof, int largo) {
        for (int k = 0; k < largo && n_ < objetivo_; ++k) {
            // The kind cycles on the index plus the depth, so nesting shifts the cycle; e.g. index
            // 4 at depth 1 gives 5, a Mientras.
            switch ((n_ + prof) % 10) {
                case 0:
                    out.push_back(nuevo(bloque::Declarar{"total, i", TipoDato::Integer, n_ % 3 == 0, "10"}));
                    break;
                case 1: out.push_back(nuevo(bloque::Asignar{"total", "total + i * 2"})); break;
                case 2: out.push_back(nuevo(bloque::Entrada{"n", "¿Cuántos?", n_ % 2 == 0})); break;
                case 3: out.push_back(nuevo(bloque::Salida{"\"total ⇒ \" + total", true})); break;
                case 4: {
                    // The parent takes its id before its children are built, so ids follow
                    // pre-order; a child list can come back short or empty once the target is
                    // reached.
                    Bloque b = nuevo(bloque::Si{"total mod 2 = 0", {}, {}});
                    b.como<bloque::Si>()->yes = hija(prof + 1, 3);
                    b.como<bloque::Si>()->no = hija(prof + 1, 2);
                    out.push_back(std::move(b));
                    break;
                }
                case 5: {
                    Bloque b = nuevo(bloque::Mientras{"i < n", {}});
                    b.como<bloque::Mientras>()->body = hija(prof + 1, 3);
                    out.push_back(std::move(b));
                    break;
                }
                case 6: {
                    Bloque b = nuevo(bloque::HacerMientras{"n < 0", {}});
                    b.como<bloque::HacerMientras>()->body = hija(prof + 1, 2);
                    out.push_back(std::move(b));
                    break;
                }
                case 7: {
                    Bloque b = nuevo(bloque::Para{"i", "1", "n", "2", {}});
                    b.como<bloque::Para>()->body = hija(prof + 1, 3);
                    out.push_back(std::move(b));
                    break;
                }
                case 8: out.push_back(nuevo(bloque::Llamar{"mostrar", "total, n"})); break;
                default: out.push_back(nuevo(bloque::Comentario{"paso " + std::to_string(n_)})); break;
            }
        }
    }

    int objetivo_;
    int n_ = 0;
};

// A program of the generated function as Main (id "grande") and the
// function "mostrar" it calls.
inline Programa programa_generado(int bloques, std::string titulo = "Banco") {
    // "mostrar" has only an id and a name and an empty body, so the Llamar blocks that name it
    // have a function to call.
    Programa p;
    p.title = std::move(titulo);
    p.functions.push_back(GeneradorFuncion(bloques).funcion("grande", "Main"));
    Funcion mostrar;
    mostrar.id = "mostrar";
    mostrar.name = "mostrar";
    p.functions.push_back(std::move(mostrar));
    return p;
}

}  // namespace tolvani::prueba
