#include "validacion/validacion.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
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

// How a validation finds the functions a block calls: by the program's index
// (a whole program: each name folded once) or, for one block, by a walk.
// With `consultas`, each lookup is kept with what it found.
struct Funciones {
    const std::vector<Funcion>& lista;
    const IndiceFunciones* indice = nullptr;
    std::vector<ValidacionIncremental::Consulta>* consultas = nullptr;

    const Funcion* por_clave(const std::string& clave) const {
        const Funcion* f = nullptr;
        if (indice == nullptr) {
            f = buscar_funcion(lista, clave);
        } else if (const auto i = indice->buscar_clave(clave)) {
            f = &lista[*i];
        }
        if (consultas != nullptr)
            consultas->push_back({clave, f != nullptr ? std::optional<std::size_t>(f->params.size()) : std::nullopt});
        return f;
    }
};

// The first call in the tree to a name that is neither a function of the
// program nor a builtin (searched in that order, as a run searches them).
// A name in an expression has no blanks: its key is its lower-cased text.
Mensaje llamada_inexistente(const Expresion& e, const Funciones& funciones) {
    return std::visit(
        [&](const auto& n) -> Mensaje {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Expresion::Llamada>) {
                const std::string clave = clave_funcion(n.nombre);
                if (funciones.por_clave(clave) == nullptr && buscar_incorporada(clave) == nullptr)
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

// A request's cota as the measure of the parses of its validation.
class MedidaCota final : public MedidaAnalisis {
public:
    explicit MedidaCota(Cota& cota) : cota_(cota) {}
    void cargar(std::size_t bytes) override { cota_.cargar(bytes); }
    void soltar(std::size_t bytes) override { cota_.soltar(bytes); }

private:
    Cota& cota_;
};

struct Validador {
    Funciones funciones;
    // Where each parse is charged while its tree is looked at; none: nowhere.
    MedidaAnalisis* medida = nullptr;

    // A labelled expression field: the parse message, else the first call
    // to a function that does not exist, else nothing.
    Mensaje campo(std::string_view etiqueta, std::string_view texto) const {
        CargoAnalisis cargo(medida);
        auto arbol = analizar_expresion(texto, medida != nullptr ? &cargo : nullptr);
        if (!arbol) return mensaje_campo(etiqueta, std::move(arbol).error());
        return llamada_inexistente(arbol.valor(), funciones);
    }
    // An assignable target, whose index may call a function too.
    Mensaje destino(std::string_view texto) const {
        if (auto error = validar_destino(texto, medida)) return error;
        CargoAnalisis cargo(medida);
        auto arbol = analizar_expresion(texto, medida != nullptr ? &cargo : nullptr);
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
        const Funcion* llamada = funciones.por_clave(clave_funcion(b.name));
        if (llamada == nullptr) {
            if (recortar(b.name).empty()) return "Falta el nombre de la función";
            return no_existe(b.name);
        }
        if (recortar(b.args).empty()) {
            if (llamada->params.empty()) return std::nullopt;
            return rellenar("Faltan {} argumento(s)",
                            {entero_a_texto(static_cast<std::int64_t>(llamada->params.size()))});
        }
        // The count of arguments is checked when the call runs. One piece at
        // a time: a list of millions is never copied whole.
        for (std::size_t desde = 0;;) {
            const std::size_t hasta = fin_de_pieza(b.args, desde);
            CargoAnalisis cargo(medida);
            auto arbol = analizar_expresion(std::string_view(b.args).substr(desde, hasta - desde),
                                            medida != nullptr ? &cargo : nullptr);
            if (!arbol) return std::move(arbol).error();
            if (auto error = llamada_inexistente(arbol.valor(), funciones)) return error;
            if (hasta == b.args.size()) return std::nullopt;
            desde = hasta + 1;
        }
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

std::optional<std::string> validar_destino(std::string_view destino, MedidaAnalisis* medida) {
    if (recortar(destino).empty()) return "Falta la variable destino";
    CargoAnalisis cargo(medida);
    auto arbol = analizar_expresion(destino, medida != nullptr ? &cargo : nullptr);
    if (!arbol) return std::move(arbol).error();
    const Expresion& e = arbol.valor();
    if (e.como<Expresion::Var>() != nullptr) return std::nullopt;
    if (const auto* indice = e.como<Expresion::Indice>()) {
        if (indice->base->como<Expresion::Var>() != nullptr) return std::nullopt;
    }
    return "El destino debe ser una variable o arreglo[i]";
}

std::optional<std::string> validar_bloque(const Bloque& b, const std::vector<Funcion>& funciones) {
    return std::visit(Validador{Funciones{funciones}}, b.tipo);
}

std::optional<std::string> validar_bloque(const Bloque& b, const std::vector<Funcion>& funciones,
                                          const IndiceFunciones& indice) {
    return std::visit(Validador{Funciones{funciones, &indice}}, b.tipo);
}

ErroresValidacion validar_programa(const Programa& p) {
    Cota sin_cota;
    return validar_programa(p, sin_cota);
}

namespace {

// Every block of `lista` and below, in walk order.
template <class Visitante>
void cada_bloque(const std::vector<Bloque>& lista, Visitante& visitar) {
    for (const Bloque& b : lista) {
        visitar(b);
        for (const auto& [rama, hijos] : listas_hijas(b)) cada_bloque(*hijos, visitar);
    }
}

// The findings of one function's blocks, in walk order, to `hallazgo(id, mensaje)`.
template <class Hallazgo>
void validar_funcion(const Funcion& f, const Funciones& funciones, Cota& cota, Hallazgo&& hallazgo) {
    // A bounded request's parses are charged to it: one expression may be
    // tens of megabytes of arguments.
    MedidaCota medida(cota);
    const Validador validador{funciones, cota.acotada() ? &medida : nullptr};
    auto visitar = [&](const Bloque& b) {
        cota.paso();
        if (auto error = std::visit(validador, b.tipo)) hallazgo(b, std::move(*error));
    };
    cada_bloque(f.body, visitar);
}

// A fingerprint of what validation reads in a block list: every block's id
// and kind, the fields its checks read and the shape of its child lists. A
// breakpoint, a prompt or a type is not read, so it changes nothing.
class Huella {
public:
    std::uint64_t de(const std::vector<Bloque>& lista) {
        mezclar(lista.size());
        for (const Bloque& b : lista) {
            mezclar(b.id);
            mezclar(static_cast<std::uint64_t>(b.indice()));
            std::visit(*this, b.tipo);
        }
        return h_;
    }
    void operator()(const bloque::Declarar& k) {
        mezclar(k.names);
        mezclar(k.isArray);
        mezclar(k.size);
    }
    void operator()(const bloque::Asignar& k) {
        mezclar(k.target);
        mezclar(k.expr);
    }
    void operator()(const bloque::Entrada& k) { mezclar(k.target); }
    void operator()(const bloque::Salida& k) { mezclar(k.expr); }
    void operator()(const bloque::Si& k) {
        mezclar(k.cond);
        de(k.yes);
        de(k.no);
    }
    void operator()(const bloque::Mientras& k) {
        mezclar(k.cond);
        de(k.body);
    }
    void operator()(const bloque::HacerMientras& k) {
        mezclar(k.cond);
        de(k.body);
    }
    void operator()(const bloque::Para& k) {
        mezclar(k.variable);
        mezclar(k.from);
        mezclar(k.to);
        mezclar(k.step);
        de(k.body);
    }
    void operator()(const bloque::Llamar& k) {
        mezclar(k.name);
        mezclar(k.args);
    }
    void operator()(const bloque::Comentario&) {}

private:
    void mezclar(std::uint64_t x) {
        // splitmix64's finaliser over the running value: every bit of x reaches every bit of h.
        std::uint64_t z = h_ ^ (x + 0x9e3779b97f4a7c15ULL + (h_ << 6) + (h_ >> 2));
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        h_ = z ^ (z >> 31);
    }
    void mezclar(std::string_view t) {
        mezclar(t.size());
        mezclar(static_cast<std::uint64_t>(std::hash<std::string_view>{}(t)));
    }
    std::uint64_t h_ = 0;
};

}  // namespace

ErroresValidacion validar_programa(const Programa& p, Cota& cota) {
    const IndiceFunciones indice(p.functions, &cota);
    ErroresValidacion errores;
    for (const Funcion& f : p.functions) {
        validar_funcion(f, Funciones{p.functions, &indice}, cota, [&](const Bloque& b, std::string error) {
            // A finding is kept until the caller is done with it.
            cota.cargar(sizeof(ErroresValidacion::value_type) + 2 * sizeof(void*) + bytes_fuera(b.id) +
                        error.capacity());
            errores.insert_or_assign(b.id, std::move(error));
        });
    }
    return errores;
}

ErroresValidacion ValidacionIncremental::validar(const Programa& p) {
    const std::vector<Funcion>& fs = p.functions;
    validadas_ = 0;
    // The same names with the same numbers of parameters, in the same order:
    // every lookup finds what it found before.
    bool misma_tabla = firmas_.size() == fs.size();
    for (std::size_t i = 0; misma_tabla && i < fs.size(); ++i)
        misma_tabla = firmas_[i].first == fs[i].name && firmas_[i].second == fs[i].params.size();
    if (!misma_tabla) {
        firmas_.clear();
        firmas_.reserve(fs.size());
        for (const Funcion& f : fs) firmas_.emplace_back(f.name, f.params.size());
        indice_ = IndiceFunciones(fs);
    }
    const auto vigentes = [&](const std::vector<Consulta>& consultas) {
        for (const Consulta& c : consultas) {
            const auto i = indice_.buscar_clave(c.clave);
            if ((i ? std::optional<std::size_t>(fs[*i].params.size()) : std::nullopt) != c.parametros) return false;
        }
        return true;
    };

    std::vector<std::uint64_t> huellas(fs.size());
    for (std::size_t j = 0; j < fs.size(); ++j) huellas[j] = Huella().de(fs[j].body);

    // What each function kept the last time: the one at the same place when
    // its id is the same, else the first with its id.
    constexpr std::size_t NINGUNA = SIZE_MAX;
    std::vector<std::size_t> previa(fs.size(), NINGUNA);
    std::vector<bool> tomada(funciones_.size(), false);
    std::optional<std::unordered_map<std::string_view, std::size_t>> por_id;
    for (std::size_t j = 0; j < fs.size(); ++j) {
        std::size_t k = NINGUNA;
        if (j < funciones_.size() && funciones_[j].id == fs[j].id) {
            k = j;
        } else {
            if (!por_id) {
                por_id.emplace();
                for (std::size_t i = 0; i < funciones_.size(); ++i) por_id->try_emplace(funciones_[i].id, i);
            }
            if (auto e = por_id->find(fs[j].id); e != por_id->end()) k = e->second;
        }
        if (k == NINGUNA || tomada[k] || funciones_[k].huella != huellas[j]) continue;
        if (!misma_tabla && !vigentes(funciones_[k].consultas)) continue;
        previa[j] = k;
        tomada[k] = true;
    }

    std::vector<PorFuncion> nuevas;
    nuevas.reserve(fs.size());
    Cota sin_cota;
    for (std::size_t j = 0; j < fs.size(); ++j) {
        if (previa[j] != NINGUNA) {
            nuevas.push_back(std::move(funciones_[previa[j]]));
            continue;
        }
        PorFuncion f{fs[j].id, huellas[j], {}, {}};
        validar_funcion(fs[j], Funciones{fs, &indice_, &f.consultas}, sin_cota,
                        [&](const Bloque& b, std::string error) { f.hallazgos.emplace_back(b.id, std::move(error)); });
        nuevas.push_back(std::move(f));
        ++validadas_;
    }
    funciones_ = std::move(nuevas);

    ErroresValidacion errores;
    for (const PorFuncion& f : funciones_)
        for (const auto& [id, mensaje] : f.hallazgos) errores.insert_or_assign(id, mensaje);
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
