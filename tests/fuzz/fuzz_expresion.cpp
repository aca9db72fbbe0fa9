// Expression texts: parsing, evaluation in a frame with a few variables,
// typed input and target checks never crash, hang or trip the sanitizers,
// and a parse either gives a tree or a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "interprete/evaluar.hpp"
#include "texto/lista.hpp"
#include "expr/valor.hpp"

using namespace tolvani;

namespace {

// The interpreter is built once and never freed, so every fuzz input evaluates against the same
// program, frame and variables: a text, an integer, a real and a five-element unset array.
Interprete& interprete() {
    static Interprete* it = [] {
        Funcion main;
        main.id = "main0001";
        main.name = "Main";
        auto programa = std::make_shared<Programa>();
        programa->functions.push_back(main);
        auto* r = new Interprete(std::move(programa));
        // A frame is pushed first so that declar_en_marco has a frame to declare into.
        r->pila.emplace_back();
        r->pila.back().llamada = 1;
        auto declarar = [r](const std::string& nombre, Contenido c, TipoDato tipo) {
            Variable v;
            v.nombre = nombre;
            v.es_arreglo = std::holds_alternative<Arreglo>(c);
            v.contenido = std::move(c);
            v.tipo = tipo;
            declarar_en_marco(*r, std::move(v));
        };
        declarar("s", Valor("hola"), TipoDato::String);
        declarar("x", Valor(std::int64_t{3}), TipoDato::Integer);
        declarar("r", Valor(2.5), TipoDato::Real);
        declarar("a", Arreglo::nuevo(5), TipoDato::Integer);
        return r;
    }();
    return *it;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    Interprete& it = interprete();
    // The random state is reset for each input, so an input that draws random numbers gives the
    // same run on replay.
    it.estado_aleatorio = 12345 | 1;
    auto arbol = analizar_expresion(texto);
    if (arbol) {
        (void)evaluar_expresion(it, *arbol);
    } else if (arbol.error().empty()) {
        // A failed parse must carry a message; an empty one aborts so the fuzzer reports the
        // input.
        std::abort();
    }
    (void)analizar_argumentos(texto);
    (void)dividir_lista(texto);
    // The same text is tried as typed input for each of the four kinds.
    for (TipoDato t : {TipoDato::Integer, TipoDato::Real, TipoDato::String, TipoDato::Boolean})
        (void)convertir_entrada(texto, t);
    return 0;
}
