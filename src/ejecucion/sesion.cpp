#include "ejecucion/sesion.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>

#include "interprete/llamadas.hpp"
#include "interprete/memoria.hpp"
#include "memoria/viva.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

// ---------------------------------------------------------------------------
// The interpreter thread

namespace {

constexpr std::size_t PILA_HILO = 256u << 20;  // 268,435,456 bytes

struct ContextoHilo {
    Emisor<Evento> eventos;
    Receptor<Comando> comandos;
    std::shared_ptr<const Programa> programa;
    std::optional<std::string> funcion;
    std::uint64_t semilla;
    std::shared_ptr<PlazoEjecucion> plazo;
    Vistas vistas;
};

void* cuerpo_hilo(void* arg) {
    std::unique_ptr<ContextoHilo> c(static_cast<ContextoHilo*>(arg));
    pthread_setname_np(pthread_self(), "interprete");
    try {
        hilo_ejecucion(std::move(c->eventos), std::move(c->comandos), std::move(c->programa), std::move(c->funcion),
                       c->semilla, std::move(c->plazo), c->vistas);
    } catch (...) {
        // Nothing may leave the thread; its channel ends close as the
        // context goes, and the controller reports the interruption.
    }
    return nullptr;
}

}  // namespace

HiloInterprete::HiloInterprete(HiloInterprete&& o) noexcept : hilo_(o.hilo_), activo_(o.activo_) {
    o.activo_ = false;
}

HiloInterprete& HiloInterprete::operator=(HiloInterprete&& o) noexcept {
    if (this != &o) {
        unir();
        hilo_ = o.hilo_;
        activo_ = o.activo_;
        o.activo_ = false;
    }
    return *this;
}

int HiloInterprete::iniciar(HiloInterprete& h, Emisor<Evento> eventos, Receptor<Comando> comandos,
                            std::shared_ptr<const Programa> programa, std::optional<std::string> funcion,
                            std::uint64_t semilla, std::shared_ptr<PlazoEjecucion> plazo, Vistas vistas) {
    auto contexto = std::make_unique<ContextoHilo>(ContextoHilo{std::move(eventos), std::move(comandos),
                                                                std::move(programa), std::move(funcion), semilla,
                                                                std::move(plazo), vistas});
    pthread_attr_t atributos;
    int rc = pthread_attr_init(&atributos);
    if (rc != 0) return rc;
    rc = pthread_attr_setstacksize(&atributos, PILA_HILO);
    pthread_t hilo;
    if (rc == 0) rc = pthread_create(&hilo, &atributos, cuerpo_hilo, contexto.get());
    pthread_attr_destroy(&atributos);
    if (rc != 0) return rc;  // the channel ends go with the context
    contexto.release();  // now owned by the thread
    static_assert(sizeof(pthread_t) <= sizeof(unsigned long));
    h.unir();
    h.hilo_ = static_cast<unsigned long>(hilo);
    h.activo_ = true;
    return 0;
}

void HiloInterprete::unir() {
    if (!activo_) return;
    activo_ = false;
    pthread_join(static_cast<pthread_t>(hilo_), nullptr);
}

// ---------------------------------------------------------------------------
// The trace

template <class... A> void TrazaSesion::poner(A&&... a) {
    const std::size_t i = (inicio_ + n_) % MAX_TRAZA;
    if (i == anillo_.size()) anillo_.emplace_back(std::forward<A>(a)...);
    else anillo_[i] = EntradaTraza(std::forward<A>(a)...);
    if (n_ < MAX_TRAZA) ++n_;
    else inicio_ = (inicio_ + 1) % MAX_TRAZA;
}

void TrazaSesion::dejar(std::size_t n) {
    if (n >= n_) return;
    inicio_ = (inicio_ + (n_ - n)) % MAX_TRAZA;
    n_ = n;
}

void TrazaSesion::push_back(EntradaTraza e) {
    if (n_ >= MAX_TRAZA) dejar(n_ - 1000);
    poner(std::move(e));
}

void TrazaSesion::agregar_lote(std::uint64_t total, std::vector<EntradaTraza>& ultimas, std::size_t inicio,
                               std::uint64_t pasos) {
    // The size the rule leaves after all `total` appends; the entries it
    // keeps are the newest, among the given ones or older.
    std::size_t logico = n_;
    while (total > 0) {
        if (logico >= MAX_TRAZA) logico -= 1000;
        const std::uint64_t n = std::min<std::uint64_t>(total, MAX_TRAZA - logico);
        logico += static_cast<std::size_t>(n);
        total -= n;
    }
    const std::size_t desde = ultimas.size() > logico ? ultimas.size() - logico : 0;
    if (ultimas.size() - desde == logico && (ultimas.size() == MAX_TRAZA || inicio == 0)) {
        // The batch's lines are all the trace keeps: their ring becomes the
        // trace's (its places follow the same turns: full, or from 0).
        for (std::size_t k = desde; k < ultimas.size(); ++k) ultimas[(inicio + k) % ultimas.size()].paso += pasos;
        anillo_ = std::move(ultimas);
        inicio_ = logico == 0 ? 0 : (inicio + desde) % anillo_.size();
        n_ = logico;
        return;
    }
    // The ring takes its places at once (growing at least twofold), rather
    // than moving its entries again as it grows.
    if (anillo_.size() < MAX_TRAZA) {
        const std::size_t quiere = std::min(MAX_TRAZA, anillo_.size() + (ultimas.size() - desde));
        if (quiere > anillo_.capacity()) anillo_.reserve(std::min(MAX_TRAZA, std::max(quiere, 2 * anillo_.capacity())));
    }
    for (std::size_t k = desde; k < ultimas.size(); ++k) {
        auto& l = ultimas[(inicio + k) % ultimas.size()];
        l.paso += pasos;  // modulo 2^64: the batch counts from `pasos`
        poner(std::move(l));
    }
    dejar(logico);
}

void TrazaSesion::clear() {
    anillo_.clear();
    inicio_ = 0;
    n_ = 0;
}

bool TrazaSesion::operator==(const TrazaSesion& o) const {
    if (n_ != o.n_) return false;
    for (std::size_t i = 0; i < n_; ++i)
        if (!((*this)[i] == o[i])) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Sesion

void Sesion::cerrar() {
    if (plazo && hilo.activo()) plazo->cancelar();
    comandos.cerrar();
    eventos.cerrar();
    hilo.unir();
}

Sesion::~Sesion() { cerrar(); }

Sesion& Sesion::operator=(Sesion&& o) noexcept {
    if (this != &o) {
        cerrar();
        comandos = std::move(o.comandos);
        eventos = std::move(o.eventos);
        programa = std::move(o.programa);
        ejecutado = std::move(o.ejecutado);
        entradas = std::move(o.entradas);
        consola = std::move(o.consola);
        traza = std::move(o.traza);
        pila_actual = std::move(o.pila_actual);
        pila_anterior = std::move(o.pila_anterior);
        funcion_inicial = std::move(o.funcion_inicial);
        posicion = std::move(o.posicion);
        solicitud = std::move(o.solicitud);
        error = std::move(o.error);
        conteo = std::move(o.conteo);
        resultados = std::move(o.resultados);
        ramas = std::move(o.ramas);
        semilla = o.semilla;
        pasos = o.pasos;
        linea_abierta = o.linea_abierta;
        estado = o.estado;
        vistas = o.vistas;
        plazo = std::move(o.plazo);
        hilo = std::move(o.hilo);
    }
    return *this;
}

namespace {

Sesion iniciar(Programa programa, std::shared_ptr<const Programa> ejecutado, std::uint64_t semilla,
               std::optional<std::string> funcion, std::shared_ptr<PlazoEjecucion> plazo, Vistas vistas) {
    auto [emisor_comandos, receptor_comandos] = crear_canal<Comando>();
    auto [emisor_eventos, receptor_eventos] = crear_canal<Evento>();
    Sesion s;
    // The interpreter's program stays with the trace too: its records
    // quote the program's texts, written out only when read.
    s.ejecutado = ejecutado;
    s.traza.conservar(ejecutado);
    s.plazo = plazo ? std::move(plazo) : std::make_shared<PlazoEjecucion>("La ejecución se interrumpió");
    // A run given no bound on what the process holds may take its budget
    // beyond what the process holds as it starts (the editor's window and
    // document stay out of it).
    if (s.plazo->limite_memoria() == SIZE_MAX)
        s.plazo->fijar_limite_memoria(limite_desde_ahora(presupuesto_memoria()));
    // What the stages before the run freed (a validation's trees) goes back
    // to the system first: the run builds its own trees before it reuses
    // those pages, and meanwhile they stay resident beside what it counts.
    devolver_lo_libre();
    s.vistas = vistas;
    const int rc = HiloInterprete::iniciar(s.hilo, std::move(emisor_eventos), std::move(receptor_comandos),
                                           std::move(ejecutado), funcion, semilla, s.plazo, vistas);
    s.comandos = std::move(emisor_comandos);
    s.eventos = std::move(receptor_eventos);
    s.programa = std::move(programa);
    s.funcion_inicial = std::move(funcion);
    s.semilla = semilla;
    s.estado = EstadoSesion::EnPausa;
    if (rc != 0) {
        // No thread (too many threads, or no memory for its stack): the run
        // fails, and whoever asked for it goes on.
        s.comandos.cerrar();
        s.eventos.cerrar();
        terminar_con_error(s, rellenar("No se pudo iniciar la ejecución: {}", {std::strerror(rc)}), "");
        return s;
    }
    procesar_eventos(s);
    return s;
}

}  // namespace

Sesion iniciar_sesion(Programa programa, std::uint64_t semilla, std::optional<std::string> funcion,
                      std::shared_ptr<PlazoEjecucion> plazo) {
    auto copia = std::make_shared<const Programa>(clonar_programa(programa));
    return iniciar(std::move(programa), std::move(copia), semilla, std::move(funcion), std::move(plazo),
                   Vistas::Ventana);
}

Sesion iniciar_sesion_compartida(std::shared_ptr<const Programa> programa, std::uint64_t semilla,
                                 std::optional<std::string> funcion, std::shared_ptr<PlazoEjecucion> plazo,
                                 Vistas vistas) {
    return iniciar(Programa(), std::move(programa), semilla, std::move(funcion), std::move(plazo), vistas);
}

void avanzar_sesion(Sesion& s) {
    if (s.estado != EstadoSesion::EnPausa) return;
    // The snapshot two pauses old is let go only once the interpreter runs
    // again, off the hand-off's path.
    PilaVista soltar = std::move(s.pila_anterior);
    s.pila_anterior = std::move(s.pila_actual);
    s.pila_actual.clear();
    if (!s.comandos.enviar(comando::Continuar{})) {
        terminar_con_error(s, "La ejecución se interrumpió", "");
        return;
    }
    soltar.clear();
    procesar_eventos(s);
}

namespace {
void avanzar_lote(Sesion& s, std::uint64_t pasos, std::shared_ptr<const std::vector<std::string>> paradas,
                  bool sin_vistas) {
    if (s.estado != EstadoSesion::EnPausa || pasos == 0) return;
    // The last pause the Sesion may take is the one that reaches the step
    // limit: the batch waits there and the pump ends the run as usual.
    if (s.pasos < LIMITE_PASOS) pasos = std::min(pasos, LIMITE_PASOS - s.pasos);
    else pasos = 1;
    PilaVista soltar = std::move(s.pila_anterior);
    s.pila_anterior = std::move(s.pila_actual);
    s.pila_actual.clear();
    const bool enviado = pasos == 1 && !paradas
                             ? s.comandos.enviar(comando::Continuar{})
                             : s.comandos.enviar(comando::Avanzar{pasos, std::move(paradas), sin_vistas});
    if (!enviado) {
        terminar_con_error(s, "La ejecución se interrumpió", "");
        return;
    }
    soltar.clear();
    procesar_eventos(s);
}

}  // namespace

void avanzar_sesion_hasta(Sesion& s, std::uint64_t pasos, std::shared_ptr<const std::vector<std::string>> paradas) {
    avanzar_lote(s, pasos, std::move(paradas), false);
}

void avanzar_sesion_sin_vistas(Sesion& s, std::uint64_t pasos) { avanzar_lote(s, pasos, nullptr, true); }

void enviar_entrada(Sesion& s, std::string texto) {
    if (s.estado != EstadoSesion::EsperandoEntrada) return;
    SolicitudEntrada sol = s.solicitud ? std::move(*s.solicitud) : SolicitudEntrada{};
    s.solicitud.reset();
    s.entradas.push_back(texto);
    // Only a window shows what the input was asked for; a report names the
    // answer alone (a variable's name may be megabytes long, a line each time).
    std::optional<DatosEntrada> datos;
    if (s.vistas == Vistas::Ventana) datos = DatosEntrada{std::move(sol.destino), std::move(sol.mensaje), sol.tipo};
    s.consola.push_back(LineaConsola{texto, std::move(sol.bloque), std::move(datos), s.pasos, TipoLinea::Entrada});
    s.linea_abierta = false;
    s.comandos.enviar(comando::Entrada{std::move(texto)});
    procesar_eventos(s);
}

void tomar_variables(Sesion& s) {
    if (s.estado != EstadoSesion::EnPausa && s.estado != EstadoSesion::EsperandoEntrada) return;
    if (!s.comandos.enviar(comando::Variables{})) {
        terminar_con_error(s, "La ejecución se interrumpió", "");
        return;
    }
    // Answered at once; a run that fails meanwhile (the variables did not
    // fit its memory) ends as any failure does.
    procesar_eventos(s);
}

namespace {


// The id of the function that holds a pause point: a block of its body, or
// one of its terminals.
std::optional<std::string> funcion_de(const Programa& p, const std::string& bloque) {
    for (std::string_view sufijo : {std::string_view(":start"), std::string_view(":end")}) {
        if (bloque.size() > sufijo.size() && bloque.compare(bloque.size() - sufijo.size(), sufijo.size(), sufijo) == 0) {
            const std::string id = bloque.substr(0, bloque.size() - sufijo.size());
            for (const auto& f : p.functions)
                if (f.id == id) return id;
        }
    }
    if (auto u = ubicar_bloque_en_programa(p.functions, bloque)) return u->funcion;
    return std::nullopt;
}

// Adds an output block's text to the open line `l`. A window shows the line
// whole every frame, so its text grows in place; a report's run keeps what
// passes TROZO_LINEA in pieces that never move, so that what it holds grows
// with what it wrote, whenever its memory is looked at. A text of
// TEXTO_APARTE bytes or more is kept as it came: a copy would leave the
// block it came in among the allocator's kept pages, and the process would
// hold the output twice.
void alargar_linea(LineaConsola& l, std::string&& t, Vistas vistas) {
    if (vistas == Vistas::Ventana ||
        (l.resto.empty() && l.texto.size() + t.size() <= std::max(l.texto.capacity(), TROZO_LINEA))) {
        l.texto += t;
        return;
    }
    if (t.size() >= TEXTO_APARTE) {
        l.resto.push_back(std::move(t));
        return;
    }
    if (!l.resto.empty() && l.resto.back().capacity() - l.resto.back().size() >= t.size()) {
        l.resto.back() += t;
        return;
    }
    std::string trozo;
    trozo.reserve(TROZO_LINEA);
    trozo += t;
    l.resto.push_back(std::move(trozo));
}

void aplicar_traza(Sesion& s, evento::Traza&& t) {
    s.pasos += t.pasadas;
    RegistroTraza& r = t.registro;
    // The step's result is kept with its block at once (the diagram shows
    // it); the whole line waits for a reader.
    preparar_registro(r);
    if (auto resultado = resultado_registro(r)) {
        const std::string bloque = id_registro(r);
        if (r.rama >= 0) s.ramas[bloque] = r.rama == 1;
        auto& x = s.resultados[bloque];
        x.paso = s.pasos;
        x.texto.assign(*resultado);
    }
    s.traza.push_back(EntradaTraza(std::move(r), t.funcion, s.pasos));
}

}  // namespace

void procesar_eventos(Sesion& s) {
    for (;;) {
        auto e = s.eventos.recibir();
        if (!e) {
            terminar_con_error(s, "La ejecución se interrumpió", "");
            return;
        }
        switch (e->index()) {
            case 0: {  // Pausa
                auto& p = std::get<evento::Pausa>(*e);
                s.pasos += 1;
                s.conteo[p.bloque] += 1;
                if (!s.posicion) s.posicion.emplace();
                s.posicion->bloque = p.bloque;
                s.posicion->funcion = std::move(p.funcion);
                s.pila_actual = std::move(p.pila);
                s.estado = EstadoSesion::EnPausa;
                if (s.pasos >= LIMITE_PASOS)
                    terminar_con_error(s,
                                       rellenar("Se alcanzó el límite de {} pasos (¿ciclo infinito?)",
                                                {entero_a_texto(static_cast<std::int64_t>(LIMITE_PASOS))}),
                                       p.bloque);
                return;
            }
            case 1: {  // PedirDato
                auto& sol = std::get<evento::PedirDato>(*e).solicitud;
                if (sol.error && !s.consola.empty() && s.consola.back().tipo == TipoLinea::Entrada)
                    s.consola.push_back(LineaConsola{*sol.error, sol.bloque, std::nullopt, s.pasos, TipoLinea::Error});
                s.solicitud = std::move(sol);
                s.estado = EstadoSesion::EsperandoEntrada;
                if (s.pila_actual.empty()) s.pila_actual = s.pila_anterior;
                return;
            }
            case 2: {  // Salida
                auto& o = std::get<evento::Salida>(*e);
                s.pasos += o.pasadas;
                if (s.linea_abierta && !s.consola.empty() && s.consola.back().tipo == TipoLinea::Salida)
                    alargar_linea(s.consola.back(), std::move(o.texto), s.vistas);
                else
                    s.consola.push_back(LineaConsola{std::move(o.texto), std::move(o.bloque), std::nullopt, s.pasos,
                                                     TipoLinea::Salida});
                s.linea_abierta = !o.salto;
                break;
            }
            case 3:  // Traza
                aplicar_traza(s, std::move(std::get<evento::Traza>(*e)));
                break;
            case 4:  // Fin
                s.estado = EstadoSesion::Finalizado;
                s.posicion.reset();
                s.consola.push_back(LineaConsola{
                    rellenar("Programa finalizado · {} pasos", {entero_a_texto(static_cast<std::int64_t>(s.pasos))}),
                    std::nullopt, std::nullopt, s.pasos, TipoLinea::Nota});
                return;
            case 5: {  // Error
                auto& err = std::get<evento::Error>(*e);
                if (!err.pila.empty()) s.pila_actual = std::move(err.pila);
                terminar_con_error(s, err.mensaje, err.bloque);
                return;
            }
            case 7: {  // Resumen of the pauses passed in a batch
                auto& r = std::get<evento::Resumen>(*e);
                s.pasos += r.pasadas;
                for (auto& [bloque, n] : r.conteo) s.conteo[std::move(bloque)] += n;
                if (!s.posicion) s.posicion.emplace();
                s.posicion->bloque = std::move(r.bloque);
                s.posicion->funcion = std::move(r.funcion);
                // As if each pause had been a step: the last one passed is
                // the pause before the run went on.
                s.pila_anterior = std::move(r.pila);
                s.pila_actual.clear();
                break;
            }
            case 8: {  // the trace lines of a batch
                auto& t = std::get<evento::Trazas>(*e);
                const auto ahora = static_cast<std::int64_t>(s.pasos);
                for (auto& u : t.resultados) {
                    if (u.rama) s.ramas[u.bloque] = *u.rama;
                    auto& r = s.resultados[std::move(u.bloque)];
                    r.paso = static_cast<std::uint64_t>(ahora + u.paso);
                    r.texto = std::move(u.texto);
                }
                s.traza.agregar_lote(t.total, t.lineas, t.inicio, s.pasos);
                break;
            }
            case 9:  // the variables asked for where the run waits
                s.pila_actual = std::move(std::get<evento::Variables>(*e).pila);
                return;
            default:  // RespuestaEvaluacion nobody waits for
                break;
        }
    }
}

void terminar_con_error(Sesion& s, const std::string& mensaje, const std::string& bloque) {
    s.estado = EstadoSesion::ConError;
    s.consola.push_back(LineaConsola{mensaje, bloque, std::nullopt, s.pasos, TipoLinea::Error});
    if (!bloque.empty()) {
        // The function shown is the one that holds the failing block: after a
        // call returned inside an expression, the last pause was the callee's
        // end terminal, which is not where the failure is.
        std::string funcion;
        if (auto f = funcion_de(s.ejecutado ? *s.ejecutado : s.programa, bloque)) funcion = std::move(*f);
        else if (s.posicion) funcion = s.posicion->funcion;
        s.posicion = PosicionSesion{bloque, std::move(funcion)};
    }
    s.error = ErrorSesion{mensaje, bloque};
}

namespace {
std::size_t largo_de_linea(const LineaConsola& l) {
    std::size_t n = l.texto.size();
    for (const std::string& t : l.resto) n += t.size();
    return n;
}
}  // namespace

std::string texto_de_linea(const LineaConsola& l, std::size_t maximo) {
    if (l.resto.empty()) return l.texto.substr(0, maximo);
    std::string r;
    r.reserve(std::min(largo_de_linea(l), maximo));
    r.append(l.texto, 0, maximo);
    for (const std::string& t : l.resto) {
        if (r.size() >= maximo) break;
        r.append(t, 0, maximo - r.size());
    }
    return r;
}

std::string tomar_texto_de_linea(LineaConsola& l) {
    if (l.resto.empty()) return std::move(l.texto);
    std::string r;
    r.reserve(largo_de_linea(l));
    r += l.texto;
    std::string().swap(l.texto);
    // Pieces smaller than the allocator's own blocks free into its kept
    // pages: given back every few MiB, so that the copy does not add up to
    // twice the line.
    std::size_t guardado = 0;
    for (std::string& t : l.resto) {
        r += t;
        if (t.capacity() < UMBRAL_BLOQUE_APARTE) guardado += t.capacity();
        std::string().swap(t);
        if (guardado >= CRECIMIENTO_RESIDENTE) {
            devolver_lo_libre();
            guardado = 0;
        }
    }
    std::vector<std::string>().swap(l.resto);
    if (guardado > 0) devolver_lo_libre();
    return r;
}

}  // namespace tolvani
