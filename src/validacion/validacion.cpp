#include "validacion/validacion.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "expr/analizador.hpp"
#include "expr/incorporadas.hpp"
#include "texto/lista.hpp"
#include "expr/valor.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

using Mensaje = std::optional<std::string>;

Mensaje no_existe(std::string_view nombre) { return rellenar("La función '{}' no existe", {nombre}); }

// The first call in the tree to a name that is neither a function of the
// program nor a builtin (searched in that order, as a run searches them).
Mensaje llamada_inexistente(const Expresion& e, const std::vector<Funcion>& funciones) {
    return std::visit(
        [&](const auto& n) -> Mensaje {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Expresion::Llamada>) {
                if (buscar_funcion(funciones, n.nombre) == nullptr && buscar_incorporada(minusculas(n.nombre)) == nullptr)
                    return no_existe(n.nombre);
                for (const Expresion& a : n.argumentos)
                    if (auto m = llamada_inexistente(a, funciones)) return m;
            } else if constexpr (std::is_same_v<T, Expresion::Indice>) {
                if (auto m = llamada_inexistente(*n.base, funciones)) return m;
                return llamada_inexistente(*n.posicion, funciones);
            } else if constexpr (std::is_same_v<T, Expresion::Unaria>) {
                return llamada_inexistente(*n.operando, funciones);
            } else if constexpr (std::is_same_v<T, Expresion::Binaria>) {
                if (auto m = llamada_inexistente(*n.izquierda, funciones)) return m;
                return llamada_inexistente(*n.derecha, funciones);
            }
            return std::nullopt;
        },
        e.nodo);
}

struct Validador {
    const std::vector<Funcion>& funciones;

    // A labelled expression field: the parse message, else the first call
    // to a function that does not exist, else nothing.
    Mensaje campo(std::string_view etiqueta, std::string_view texto) const {
        auto arbol = analizar_expresion(texto);
        if (!arbol) return mensaje_campo(etiqueta, std::move(arbol).error());
        return llamada_inexistente(arbol.valor(), funciones);
    }
    // An assignable target, whose index may call a function too.
    Mensaje destino(std::string_view texto) const {
        if (auto error = validar_destino(texto)) return error;
        auto arbol = analizar_expresion(texto);
        return arbol ? llamada_inexistente(arbol.valor(), funciones) : std::nullopt;
    }

    Mensaje operator()(const bloque::Declarar& b) const {
        if (recortar(b.names).empty()) return "Falta el nombre de la variable";
        for (const std::string& pieza : dividir_lista(b.names)) {
            const std::string nombre = recortar(pieza);
            if (!es_identificador(nombre)) return rellenar("Nombre inválido: '{}'", {nombre});
        }
        if (b.isArray) return campo("Tamaño", b.size);
        return std::nullopt;
    }
    Mensaje operator()(const bloque::Asignar& b) const {
        if (auto error = destino(b.target)) return error;
        return campo("Expresión", b.expr);
    }
    Mensaje operator()(const bloque::Entrada& b) const { return destino(b.target); }
    Mensaje operator()(const bloque::Salida& b) const { return campo("Expresión", b.expr); }
    Mensaje operator()(const bloque::Si& b) const { return campo("Condición", b.cond); }
    Mensaje operator()(const bloque::Mientras& b) const { return campo("Condición", b.cond); }
    Mensaje operator()(const bloque::HacerMientras& b) const { return campo("Condición", b.cond); }
    Mensaje operator()(const bloque::Para& b) const {
        if (!es_identificador(recortar(b.variable))) return "Falta la variable de control";
        if (auto error = campo("Desde", b.from)) return error;
        if (auto error = campo("Hasta", b.to)) return error;
        // An empty step means 1.
        const std::string_view paso = recortar(b.step).empty() ? std::string_view("1") : b.step;
        return campo("Paso", paso);
    }
    Mensaje operator()(const bloque::Llamar& b) const {
        const Funcion* llamada = buscar_funcion(funciones, b.name);
        if (llamada == nullptr) {
            if (recortar(b.name).empty()) return "Falta el nombre de la función";
            return no_existe(b.name);
        }
        if (recortar(b.args).empty()) {
            if (llamada->params.empty()) return std::nullopt;
            return rellenar("Faltan {} argumento(s)",
                            {entero_a_texto(static_cast<std::int64_t>(llamada->params.size()))});
        }
        // The count of arguments is checked when the call runs.
        for (const std::string& argumento : dividir_lista(b.args)) {
            auto arbol = analizar_expresion(argumento);
            if (!arbol) return std::move(arbol).error();
            if (auto error = llamada_inexistente(arbol.valor(), funciones)) return error;
        }
        return std::nullopt;
    }
    Mensaje operator()(const bloque::Comentario&) const { return std::nullopt; }
};

}  // namespace

std::vector<const ErroresValidacion::value_type*> hallazgos_ordenados(const ErroresValidacion& errores) {
    std::vector<const ErroresValidacion::value_type*> lista;
    lista.reserve(errores.size());
    for (const auto& entrada : errores) lista.push_back(&entrada);
    std::sort(lista.begin(), lista.end(),
              [](const auto* a, const auto* b) { return a->first.compare(b->first) < 0; });
    return lista;
}

std::string mensaje_campo(std::string_view etiqueta, std::string mensaje) {
    return rellenar("{}: {}", {etiqueta, mensaje});
}

std::optional<std::string> validar_destino(std::string_view destino) {
    if (recortar(destino).empty()) return "Falta la variable destino";
    auto arbol = analizar_expresion(destino);
    if (!arbol) return std::move(arbol).error();
    const Expresion& e = arbol.valor();
    if (e.como<Expresion::Var>() != nullptr) return std::nullopt;
    if (const auto* indice = e.como<Expresion::Indice>()) {
        if (indice->base->como<Expresion::Var>() != nullptr) return std::nullopt;
    }
    return "El destino debe ser una variable o arreglo[i]";
}

std::optional<std::string> validar_bloque(const Bloque& b, const std::vector<Funcion>& funciones) {
    return std::visit(Validador{funciones}, b.tipo);
}

ErroresValidacion validar_programa(const Programa& p) {
    ErroresValidacion errores;
    for (const Funcion& f : p.functions) {
        recorrer_bloques(f.body, [&](const Bloque& b) {
            if (auto error = validar_bloque(b, p.functions)) {
                errores.insert_or_assign(b.id, std::move(*error));
            }
        });
    }
    return errores;
}

nlohmann::json errores_a_json(const ErroresValidacion& errores, const Programa& p) {
    return errores_a_json(errores, p, SIZE_MAX, [](const nlohmann::json&) { return true; }, nullptr);
}

nlohmann::json errores_a_json(const ErroresValidacion& errores, const Programa& p, std::size_t maximo,
                              const std::function<bool(const nlohmann::json&)>& admitir, Cota* cota) {
    nlohmann::json hallazgos = nlohmann::json::array();
    if (errores.empty() || maximo == 0) return hallazgos;

    // Only the first `maximo` in block-id order are sorted.
    using Entrada = const ErroresValidacion::value_type*;
    std::vector<Entrada> lista;
    if (cota) cota->cargar(errores.size() * sizeof(Entrada));
    lista.reserve(errores.size());
    for (const auto& entrada : errores) lista.push_back(&entrada);
    const std::size_t n = std::min(maximo, lista.size());
    std::partial_sort(lista.begin(), lista.begin() + static_cast<std::ptrdiff_t>(n), lista.end(),
                      [cota](Entrada a, Entrada b) {
                          if (cota) cota->paso();
                          return a->first.compare(b->first) < 0;
                      });
    lista.resize(n);

    // The holding function of every listed id, found in one walk: the first
    // function in program order wins.
    std::unordered_map<std::string_view, const std::string*> duenos;
    for (Entrada e : lista) duenos.emplace(e->first, nullptr);
    for (const Funcion& f : p.functions) {
        recorrer_bloques(f.body, [&](const Bloque& b) {
            if (cota) cota->paso();
            if (auto d = duenos.find(b.id); d != duenos.end() && d->second == nullptr) d->second = &f.name;
        });
    }
    for (Entrada entrada : lista) {
        if (cota) cota->paso();
        const std::string* dueno = duenos.at(entrada->first);
        nlohmann::json hallazgo = nlohmann::json::object();
        hallazgo["bloque"] = entrada->first;
        hallazgo["error"] = entrada->second;
        hallazgo["funcion"] = dueno == nullptr ? std::string() : *dueno;
        if (!admitir(hallazgo)) break;
        hallazgos.push_back(std::move(hallazgo));
    }
    if (cota) cota->soltar(errores.size() * sizeof(Entrada));
    return hallazgos;
}

std::vector<std::string> errores_a_texto(const ErroresValidacion& errores) {
    std::vector<std::string> lineas;
    lineas.reserve(errores.size());
    for (const auto* entrada : hallazgos_ordenados(errores)) {
        lineas.push_back(rellenar("- {}: {}", {entrada->first, entrada->second}));
    }
    return lineas;
}

}  // namespace tolvani
