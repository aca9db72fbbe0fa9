#include "ejecucion/presupuesto.hpp"

#include <algorithm>
#include <array>
#include <atomic>

#include "ejecucion/sesion.hpp"
#include "ejecucion/sin_ventana.hpp"
#include "interprete/memoria.hpp"
#include "memoria/viva.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

using json = nlohmann::json;

std::atomic<std::int64_t> g_tiempo_ms{60'000};

// Steps run between two looks at the clock: as many as take about
// TRAMO_TIEMPO, found as the run goes (steps may cost microseconds or seconds).
constexpr std::uint64_t TRAMO_MAXIMO = 65536;
constexpr std::chrono::milliseconds TRAMO_TIEMPO{20};
constexpr std::uint64_t CRECIMIENTO_TRAMO = 8;
constexpr std::uint64_t FINAL_TRAMO = 32;
// Below this, an array's next element is not worth starting: the rest goes.
constexpr std::size_t MINIMO_ELEMENTO = 64;
// Texts this short (states, names, messages) are never cut, only counted.
constexpr std::size_t TEXTO_CORTO = 256;

bool es_continuacion(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes each byte takes once escaped; a table, as every byte of a large
// reply goes through it.
constexpr auto TABLA_ESCAPADO = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = c < 0x20 ? 6 : 1;
    for (unsigned char c : {'"', '\\', '\n', '\t', '\r', '\b', '\f'}) t[c] = 2;
    return t;
}();

std::size_t escapado(unsigned char c) { return TABLA_ESCAPADO[c]; }

std::size_t escapado(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += TABLA_ESCAPADO[c];
    return n;
}

std::size_t restar(std::size_t& resto, std::size_t n) {
    resto = n < resto ? resto - n : 0;
    return resto;
}

// The text cut so that, quoted and escaped, with the mark, it takes at most
// `resto` bytes; whole characters only.
void cortar(std::string& s, std::size_t& resto) {
    const std::size_t marca = escapado(MARCA_TRUNCADO) + 2;
    const std::size_t libre = resto > marca ? resto - marca : 0;
    std::size_t usado = 0, n = 0;
    while (n < s.size() && usado + escapado(static_cast<unsigned char>(s[n])) <= libre)
        usado += escapado(static_cast<unsigned char>(s[n++]));
    while (n > 0 && n < s.size() && es_continuacion(static_cast<unsigned char>(s[n]))) --n;
    s.resize(n);
    s += MARCA_TRUNCADO;
    resto = 0;
}

void acotar(json& v, std::size_t& resto, Cota* cota) {
    if (cota) cota->paso();
    if (v.is_string()) {
        std::string& s = v.get_ref<std::string&>();
        const std::size_t t = escapado(s) + 2;
        if (t <= resto || s.size() <= TEXTO_CORTO) {
            restar(resto, t);
        } else {
            cortar(s, resto);
        }
    } else if (v.is_array()) {
        restar(resto, 2);
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (resto < MINIMO_ELEMENTO) {
                const std::size_t quitados = v.size() - i;
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
                v.push_back(rellenar("[truncado: {} elementos más]", {std::to_string(quitados)}));
                resto = 0;
                return;
            }
            acotar(v[i], resto, cota);
            restar(resto, 1);
        }
    } else if (v.is_object()) {
        restar(resto, 2);
        for (auto& [clave, valor] : v.items()) {
            restar(resto, escapado(clave) + 4);
            acotar(valor, resto, cota);
        }
    } else {
        restar(resto, tamano_json(v, cota));
    }
}

}  // namespace

std::chrono::milliseconds tiempo_peticion() { return std::chrono::milliseconds(g_tiempo_ms.load()); }
void fijar_tiempo_peticion(std::chrono::milliseconds t) { g_tiempo_ms.store(t.count()); }

std::string mensaje_paso_largo(std::chrono::milliseconds t) {
    const auto s = std::max<std::int64_t>(1, (t.count() + 999) / 1000);
    return rellenar("El paso tardó más de {} s; se detuvo la ejecución", {std::to_string(s)});
}

std::shared_ptr<PlazoEjecucion> plazo_editor() {
    return std::make_shared<PlazoEjecucion>(mensaje_paso_largo(TIEMPO_PASO_EDITOR),
                                            PlazoEjecucion::Reloj::time_point::max(), TIEMPO_PASO_EDITOR);
}

std::size_t residente_de_servicio() {
    // A sixteenth more aside: the system's count is read between stages and
    // every few MiB of growth, and a stage that writes into blocks already
    // counted (or that the allocator keeps) grows it unseen meanwhile.
    const std::size_t total = presupuesto_memoria();
    return sumar_tope(memoria_residente(), total - std::min(total, RESERVA_PROCESO + margen_techo() + total / 16));
}

std::size_t limite_de_servicio() {
    const std::size_t total = presupuesto_memoria();
    return limite_desde_ahora(total - std::min(total, RESERVA_PROCESO + margen_techo()));
}

PresupuestoEjecuciones::PresupuestoEjecuciones() : PresupuestoEjecuciones(tiempo_peticion(), presupuesto_memoria()) {}

PresupuestoEjecuciones::PresupuestoEjecuciones(std::chrono::milliseconds tiempo, std::size_t memoria)
    : tiempo_(tiempo), fin_(std::chrono::steady_clock::now() + tiempo), memoria_(memoria),
      limite_vivo_(limite_desde_ahora(memoria)) {}

bool PresupuestoEjecuciones::vencido() const { return std::chrono::steady_clock::now() >= fin_; }

bool PresupuestoEjecuciones::memoria_excedida() const {
    return memoria_viva() > limite_vivo_ || residente_excedida();
}

std::shared_ptr<PlazoEjecucion> PresupuestoEjecuciones::plazo_ejecucion() const {
    auto plazo = std::make_shared<PlazoEjecucion>(mensaje_tiempo_agotado(tiempo_), fin_);
    plazo->fijar_limite_memoria(limite_vivo_);
    return plazo;
}

MemoriaAcotada::MemoriaAcotada(std::size_t bytes) : antes_(presupuesto_memoria()) {
    fijar_presupuesto_memoria(std::min(antes_, bytes));
}
MemoriaAcotada::~MemoriaAcotada() { fijar_presupuesto_memoria(antes_); }

std::size_t tamano_json(const json& v, Cota* cota) {
    if (cota) cota->paso();
    switch (v.type()) {
        case json::value_t::string: return escapado(v.get_ref<const std::string&>()) + 2;
        case json::value_t::array: {
            std::size_t n = v.empty() ? 2 : 1;  // brackets and the commas between
            for (const json& e : v) n += tamano_json(e, cota) + 1;
            return n;
        }
        case json::value_t::object: {
            std::size_t n = v.empty() ? 2 : 1;
            for (const auto& [clave, valor] : v.items()) n += escapado(clave) + 4 + tamano_json(valor, cota);
            return n;
        }
        case json::value_t::null: return 4;
        case json::value_t::boolean: return 5;
        default: return v.dump().size();
    }
}

std::size_t acotar_json(json& v, std::size_t maximo, Cota* cota) {
    if (const std::size_t t = tamano_json(v, cota); t <= maximo) return t;
    std::size_t resto = maximo;
    acotar(v, resto, cota);
    return tamano_json(v, cota);
}

std::string acotar_texto(std::string t, std::size_t maximo) {
    if (t.size() <= maximo) return t;
    std::size_t n = maximo > MARCA_TRUNCADO.size() ? maximo - MARCA_TRUNCADO.size() : 0;
    while (n > 0 && es_continuacion(static_cast<unsigned char>(t[n]))) --n;
    t.resize(n);
    t += MARCA_TRUNCADO;
    return t;
}

bool correr_con_plazo(Sesion& s, const std::vector<std::string>& entradas, std::size_t& usadas, std::uint64_t limite,
                      const PresupuestoEjecuciones* p) {
    std::uint64_t tramo = 16;
    while (s.pasos < limite) {
        if (p && p->vencido()) return true;
        if (s.estado == EstadoSesion::EnPausa) {
            if (!p) {
                // Nothing looks at a single pause and no clock is watched: the
                // whole remaining budget goes in one batch, which stops by
                // itself at an input request, the end or an error.
                avanzar_sesion_sin_vistas(s, limite - s.pasos);
                continue;
            }
            const auto t0 = std::chrono::steady_clock::now();
            avanzar_sesion_sin_vistas(s, std::min(limite - s.pasos, tramo));
            const auto dt = std::chrono::steady_clock::now() - t0;
            // The next batch is sized from this one's pace, at most 8 times
            // larger: few batches for a fast program (each writes the texts
            // of the trace lines it keeps, most of them dropped by the next),
            // and a slow one still looks at the clock often.
            std::uint64_t siguiente = tramo * CRECIMIENTO_TRAMO;
            if (dt.count() > 0)
                siguiente = static_cast<std::uint64_t>(static_cast<long double>(tramo) *
                                                       std::chrono::nanoseconds(TRAMO_TIEMPO).count() /
                                                       std::chrono::nanoseconds(dt).count());
            // What is left goes in one batch when its pace says it fits the
            // time and it is not far beyond this one: the batch before the
            // last would write texts the last one drops.
            const std::uint64_t resto = limite > s.pasos ? limite - s.pasos : 0;
            if (siguiente >= resto && resto <= tramo * FINAL_TRAMO) {
                tramo = std::max<std::uint64_t>(resto, 1);
                continue;
            }
            tramo = std::clamp<std::uint64_t>(siguiente, 1, std::min(tramo * CRECIMIENTO_TRAMO, TRAMO_MAXIMO));
        } else if (s.estado == EstadoSesion::EsperandoEntrada && usadas < entradas.size()) {
            enviar_entrada(s, entradas[usadas]);
            ++usadas;
        } else {
            break;
        }
    }
    // A report shows the variables where the run stopped: asked for now,
    // never at the pauses before.
    if (s.vistas == Vistas::Reporte) tomar_variables(s);
    // The interpreter may have stopped the run on the bound inside its last step.
    return p && s.plazo && s.plazo->agotado();
}

json ejecutar_con_presupuesto(const Programa& programa, const std::vector<std::string>& entradas,
                              std::uint64_t limite, const std::optional<std::string>& funcion,
                              PresupuestoEjecuciones& p, bool fijar_memoria, std::size_t maximo,
                              std::size_t* tamano) {
    return ejecutar_con_presupuesto(std::make_shared<const Programa>(clonar_programa(programa)), entradas, limite,
                                    funcion, p, fijar_memoria, maximo, tamano);
}

json ejecutar_con_presupuesto(const std::shared_ptr<const Programa>& programa, const std::vector<std::string>& entradas,
                              std::uint64_t limite, const std::optional<std::string>& funcion,
                              PresupuestoEjecuciones& p, bool fijar_memoria, std::size_t maximo,
                              std::size_t* tamano) {
    // The run's own bound is what the request has left.
    std::optional<MemoriaAcotada> memoria;
    if (fijar_memoria) memoria.emplace(p.memoria());
    json reporte;
    // The report and its cut stay within the request's memory, and within
    // its time but for GRACIA_RESPUESTA less what the reply keeps for itself:
    // a run its deadline stopped still gets its report, answered in time all
    // the same; one that does not fit them is the short one.
    Cota cota(p.fin() + (GRACIA_RESPUESTA - RESERVA_RESPUESTA), p.tiempo(), p.memoria_total(), p.limite_vivo());
    std::string termino;
    std::uint64_t pasos = 0;
    std::size_t entradas_usadas = 0;
    {
        Sesion sesion = iniciar_sesion_compartida(programa, 12345, inicio_de_funcion(*programa, funcion),
                                                  p.plazo_ejecucion(), Vistas::Reporte);
        std::size_t usadas = 0;
        const bool agotado = correr_con_plazo(sesion, entradas, usadas, limite, &p);
        // The interpreter thread lets its frames go only after its last
        // event: it is joined first, so that they are gone before the report
        // copies the run's texts, however late that thread gets the CPU.
        sesion.cerrar();
        devolver_lo_libre();
        // Stopped inside a step, the run names that step's block; a short
        // report names the same block the whole one would.
        const std::string ultimo = sesion.error              ? sesion.error->bloque
                                   : sesion.traza.empty() ? std::string()
                                                          : sesion.traza.back().bloque();
        termino = agotado ? ultimo : bloque_donde_termino(sesion);
        pasos = sesion.pasos;
        entradas_usadas = usadas;
        reporte = reporte_de_sesion(std::move(sesion), usadas, &cota);
        if (agotado) {
            reporte["estado"] = "error";
            reporte["error"] = {{"bloque", ultimo},
                                {"mensaje", mensaje_tiempo_agotado(p.tiempo())}};
        }
    }  // the run's thread ends before its bound goes back
    memoria.reset();
    std::size_t t = 0;
    try {
        t = acotar_json(reporte, maximo, &cota);
    } catch (const CotaAgotada& e) {
        // Measuring or cutting it found no room or no time left: a run that
        // started still ends as a run.
        reporte = json();
        reporte = reporte_corto(termino, pasos, entradas_usadas, mensaje_de_corte(e));
        t = tamano_json(reporte);
    }
    if (tamano) *tamano = t;
    return reporte;
}

}  // namespace tolvani
