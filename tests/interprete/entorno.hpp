// Test fixture: one running frame of Main in which texts are evaluated.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "interprete/evaluar.hpp"
#include "texto/texto.hpp"

namespace tolvani::prueba {

// One running frame of Main with a few variables; evaluates texts in it.
class Entorno {
public:
    // The program the frame belongs to; a test may add functions to it.
    std::shared_ptr<Programa> programa = std::make_shared<Programa>();
    Interprete it{programa};

    Entorno() {
        Funcion main;
        main.id = "main0001";
        main.name = "Main";
        programa->functions.push_back(main);
        it.pila.emplace_back();
        it.pila.back().llamada = 1;
        it.estado_aleatorio = 12345 | 1;
    }

    void declarar(const std::string& nombre, Contenido c, TipoDato tipo = TipoDato::Integer) {
        Variable v;
        v.nombre = nombre;
        v.es_arreglo = std::holds_alternative<Arreglo>(c);
        v.contenido = std::move(c);
        v.tipo = tipo;
        declarar_en_marco(it, std::move(v));
    }

    Variable& variable(std::string_view nombre) { return *buscar_variable(it, nombre).valor(); }

    void funcion(const std::string& nombre, TipoRetorno r) {
        Funcion f;
        f.id = "f" + std::to_string(programa->functions.size());
        f.name = nombre;
        f.returnType = r;
        programa->functions.push_back(f);
    }

    // "Kind text", or "!" and the message.
    std::string eval(std::string_view texto) {
        auto arbol = analizar_expresion(texto);
        if (!arbol) return "!" + arbol.error();
        auto r = evaluar_expresion(it, *arbol);
        if (!r) return "!" + r.error().mensaje;
        return std::string(nombre_tipo_valor(*r)) + " " + valor_a_texto(*r);
    }
};

}  // namespace tolvani::prueba
