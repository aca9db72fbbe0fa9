#include "interprete/memoria.hpp"

#include <algorithm>
#include <atomic>
#include <unordered_set>
#include <variant>

#include "interprete/interno.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

std::atomic<std::size_t> presupuesto{PRESUPUESTO_MEMORIA_EJECUCION};

std::size_t bytes_de(const Valor& v) {
    const auto* c = std::get_if<Cadena>(&v);
    return c ? c->size() : 0;
}

}  // namespace

std::size_t presupuesto_memoria() { return presupuesto.load(std::memory_order_relaxed); }
void fijar_presupuesto_memoria(std::size_t bytes) { presupuesto.store(bytes, std::memory_order_relaxed); }

std::size_t memoria_retenida(Interprete& it) {
    const CacheInterprete& c = cache_de(it);
    std::size_t total = c.memoria_salida + bytes_trazas_retenidas(it) + c.memoria_cuerpos + c.memoria_arboles;
    std::unordered_set<const void*> arreglos;  // shared by reference: counted once
    for (const Ambito& a : it.pila) {
        for (const auto& ranura : a.ranuras) {
            if (!ranura) continue;
            const Variable& v = *ranura;
            if (v.texto) total += v.texto->size();
            if (const auto* valor = std::get_if<Valor>(&v.contenido)) {
                total += bytes_de(*valor);
            } else if (const auto* arr = std::get_if<Arreglo>(&v.contenido)) {
                if (!arr->elementos || !arreglos.insert(arr->elementos.get()).second) continue;
                total += arr->size() * BYTES_POR_ELEMENTO;
                // The value, and its quoted text where a window shows it.
                const std::size_t copias = it.vistas == Vistas::Ventana ? 2 : 1;
                arr->elementos->para_cada_asignado([&](const Valor& e) { total += copias * bytes_de(e); });
            }
        }
    }
    return total;
}

std::optional<FalloEjecucion> reservar_salida(Interprete& it, std::size_t bytes) {
    // Counted afresh as well, so that a run never writes more than its
    // report can hold.
    if (auto f = reservar_memoria(it, COPIAS_SALIDA * bytes)) return f;
    // Nor more than the process may hold once the report has copied the
    // output: refused before the text is made, so the run ends on this block.
    if (sumar_tope(memoria_comprometida(it), COPIAS_SALIDA * bytes) > it.limite_memoria)
        return FalloEjecucion(MENSAJE_SIN_MEMORIA);
    cache_de(it).memoria_salida += COPIAS_SALIDA * bytes;
    it.salida_por_copiar += bytes;
    return std::nullopt;
}

void anotar_traza(Interprete& it, std::size_t bytes) {
    CacheInterprete& c = cache_de(it);
    c.trazas.push_back(bytes);
    c.bytes_trazas += bytes;
    if (c.trazas.size() > TRAZAS_RETENIDAS) {
        c.bytes_trazas -= c.trazas.front();
        c.trazas.pop_front();
    }
}

void soltar_memoria(Interprete& it, std::size_t bytes) {
    std::size_t& cargada = cache_de(it).memoria_cargada;
    cargada -= std::min(bytes, cargada);
}

namespace {
constexpr std::uint32_t NODOS_RESIDENTE = 1024;
}  // namespace

void mirar_al_preparar(Interprete& it) {
    mirar_memoria(it);
    CacheInterprete& c = cache_de(it);
    if (++c.nodos_sin_mirar >= NODOS_RESIDENTE) {
        c.nodos_sin_mirar = 0;
        if (residente_excedida_si_crecio()) throw MemoriaRehusada{};
    }
}

void MedidaEjecucion::cargar(std::size_t bytes) {
    if (reservar_memoria(it_, bytes)) throw MemoriaRehusada{};
    cache_de(it_).memoria_arboles += bytes;
    mirar_al_preparar(it_);
}

void MedidaEjecucion::soltar(std::size_t bytes) {
    cache_de(it_).memoria_arboles -= bytes;
    soltar_memoria(it_, bytes);
}

std::optional<FalloEjecucion> reservar_memoria(Interprete& it, std::size_t bytes) {
    CacheInterprete& c = cache_de(it);
    const std::size_t tope = presupuesto_memoria();
    if (bytes <= tope && c.memoria_cargada <= tope - bytes) {
        c.memoria_cargada += bytes;
        return std::nullopt;
    }
    // The running estimate only grows; what the run holds now may be less
    // (texts replaced, arrays of returned calls gone).
    c.memoria_cargada = memoria_retenida(it);
    if (bytes > tope || c.memoria_cargada > tope - bytes) return FalloEjecucion(MENSAJE_SIN_MEMORIA);
    c.memoria_cargada += bytes;
    return std::nullopt;
}

}  // namespace tolvani
