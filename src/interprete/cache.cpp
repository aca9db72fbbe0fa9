#include "interprete/cache.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "modelo/cota.hpp"
#include "texto/lista.hpp"
#include "interprete/interno.hpp"
#include "texto/texto.hpp"

namespace tolvani {

void BorrarCacheInterprete::operator()(CacheInterprete* c) const { delete c; }

CacheInterprete& crear_cache(Interprete& it) {
    if (!it.cache) it.cache.reset(new CacheInterprete());
    return *it.cache;
}

namespace {
void llenar_terminales(Interprete& it, CacheInterprete& c) {
    if (c.inicios.size() == it.programa.functions.size()) return;
    c.inicios.clear();
    c.fines.clear();
    for (const auto& f : it.programa.functions) {
        c.inicios.push_back(id_inicio(f));
        c.fines.push_back(id_fin(f));
    }
}
}  // namespace

const std::string& inicio_de(Interprete& it, std::size_t i) {
    auto& c = cache_de(it);
    llenar_terminales(it, c);
    return c.inicios[i];
}

const std::string& fin_de(Interprete& it, std::size_t i) {
    auto& c = cache_de(it);
    llenar_terminales(it, c);
    return c.fines[i];
}

TablaVariables& tabla_variables(Interprete& it, std::size_t i) {
    auto& tablas = cache_de(it).tablas;
    if (tablas.size() <= i) tablas.resize(std::max(i + 1, it.programa.functions.size()));
    if (!tablas[i]) tablas[i] = std::make_unique<TablaVariables>();
    return *tablas[i];
}

namespace {

using Arbol = ResultadoEjecucion<std::shared_ptr<const Expresion>>;
using Argumentos = ResultadoEjecucion<std::shared_ptr<const std::vector<Expresion>>>;

// What an entry of a cache's map holds besides what its value owns: the node
// (its key and value, the link to the next, the allocator's header) and its
// bucket.
template <class Clave, class Valor>
constexpr std::size_t BYTES_ENTRADA = sizeof(std::pair<const Clave, Valor>) + 3 * sizeof(void*);

// The value of a new cache entry, made by hacer(medida): the entry's
// `bytes` and all that is made are charged to the run before they are made,
// and all given back when a charge does not fit (MemoriaRehusada passes
// on). With `cargado`, what stays charged goes there.
template <class F>
auto hacer_entrada(Interprete& it, std::size_t bytes, F hacer, std::size_t* cargado = nullptr) {
    MedidaEjecucion medida(it);
    CargoAnalisis entrada(&medida);
    entrada.cargar(bytes);
    auto v = hacer(entrada);
    if (cargado != nullptr) *cargado = entrada.bytes();
    entrada.conservar();
    return v;
}

// The tree of `texto`, charged to `medida` as it is made.
Arbol analizar(MedidaAnalisis& medida, std::string_view texto) {
    auto r = analizar_expresion(texto, &medida);
    if (!r.ok()) return fallar(FalloEjecucion(std::move(r).error()));
    return std::make_shared<const Expresion>(std::move(r).valor());
}

}  // namespace

const Arbol& arbol_del_programa(Interprete& it, const std::string& texto) {
    return cache_de(it).arboles.obtener(texto, [&] {
        return hacer_entrada(it, BYTES_ENTRADA<const std::string*, Arbol>,
                             [&](MedidaAnalisis& m) { return analizar(m, texto); });
    });
}

Arbol analizar_en_cache(Interprete& it, std::string_view texto) {
    CacheInterprete& cache = cache_de(it);
    auto& c = cache.expresiones;
    if (auto e = c.find(texto); e != c.end()) return e->second;
    if (c.size() >= CacheInterprete::MAXIMO) {
        MedidaEjecucion(it).soltar(std::exchange(cache.memoria_expresiones, 0));
        c.clear();
    }
    // The text is kept as the key.
    const std::size_t bytes = BYTES_ENTRADA<std::string, Arbol> + bytes_fuera(texto.size());
    std::size_t cargado = 0;
    std::optional<Arbol> v;
    try {
        v.emplace(hacer_entrada(it, bytes, [&](MedidaAnalisis& m) { return analizar(m, texto); }, &cargado));
    } catch (const MemoriaRehusada&) {
        return fallar(FalloEjecucion(MENSAJE_SIN_MEMORIA));
    }
    cache.memoria_expresiones += cargado;
    c.emplace(std::string(texto), *v);
    return std::move(*v);
}

const Argumentos& argumentos_en_cache(Interprete& it, const std::string& texto) {
    return cache_de(it).argumentos.obtener(texto, [&] {
        return hacer_entrada(it, BYTES_ENTRADA<const std::string*, Argumentos>, [&](MedidaAnalisis& m) -> Argumentos {
            auto r = analizar_argumentos(texto, &m);
            if (!r.ok()) return fallar(FalloEjecucion(std::move(r).error()));
            return std::make_shared<const std::vector<Expresion>>(std::move(r).valor());
        });
    });
}

const std::shared_ptr<const std::vector<std::string>>& nombres_en_cache(Interprete& it, const std::string& texto) {
    return cache_de(it).nombres.obtener(texto, [&] {
        // A Declarar of millions of names: the list's room (at most a piece
        // per comma, the names' bytes within the text's) is looked at before
        // it is made, and the pieces are read one by one rather than copied
        // twice.
        const std::size_t piezas = static_cast<std::size_t>(std::count(texto.begin(), texto.end(), ',')) + 1;
        antes_de_reservar(it, sumar_tope(piezas * sizeof(std::string), texto.size()));
        auto lista = std::make_shared<std::vector<std::string>>();
        lista->reserve(piezas);
        para_cada_pieza(texto, [&](std::string_view pieza) {
            std::string n = recortar(pieza);
            if (!n.empty()) lista->push_back(std::move(n));
            mirar_al_preparar(it);
        });
        return std::shared_ptr<const std::vector<std::string>>(std::move(lista));
    });
}

namespace {
bool mismo_dueno(const std::weak_ptr<AlmacenArreglo>& w, const std::shared_ptr<AlmacenArreglo>& p) {
    return !w.expired() && !w.owner_before(p) && !p.owner_before(w);
}
}  // namespace

const TextosElementos& textos_arreglo(Interprete& it, const Arreglo& a) {
    auto& c = cache_de(it);
    auto& mapa = c.arreglos;
    const void* clave = a.elementos.get();
    auto e = mapa.find(clave);
    if (e != mapa.end() && mismo_dueno(e->second.dueno, a.elementos)) return e->second.textos;
    if (mapa.size() >= c.umbral_purga) {
        for (auto i = mapa.begin(); i != mapa.end();) {
            if (i->second.dueno.expired()) i = mapa.erase(i);
            else ++i;
        }
        c.umbral_purga = std::max<std::size_t>(256, mapa.size() * 2);
        e = mapa.find(clave);
    }
    if (a.elementos) {
        // Every element's quoted text at once: charged, and refused before
        // it is made when the run's memory cannot hold it.
        std::size_t bytes = 0;
        a.elementos->para_cada_asignado([&](const Valor& e) { bytes += largo_citado(e); });
        cargar_trabajo(it, bytes);
        antes_de_reservar(it, bytes);
    }
    CacheInterprete::TextosArreglo nuevo{
        a.elementos, a.elementos ? TextosElementos::de_elementos(*a.elementos) : TextosElementos()};
    if (e != mapa.end()) {
        e->second = std::move(nuevo);
        return e->second.textos;
    }
    return mapa.emplace(clave, std::move(nuevo)).first->second.textos;
}

void elemento_cambiado(Interprete& it, const Arreglo& a, std::size_t i, const Valor& v) {
    if (!it.cache) return;
    auto& mapa = it.cache->arreglos;
    auto e = mapa.find(a.elementos.get());
    if (e == mapa.end() || !mismo_dueno(e->second.dueno, a.elementos)) return;  // built afresh when needed
    cargar_texto(it, largo_citado(v));
    e->second.textos.fijar(i, valor_a_texto_citado(v));
}

}  // namespace tolvani
