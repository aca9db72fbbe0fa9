#include "app/control_ejecucion.hpp"

#include <algorithm>
#include <unordered_map>

#include "app/cache_validacion.hpp"
#include "diagrama/diagrama.hpp"
#include "ejecucion/presupuesto.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

using std::chrono::milliseconds;

// The first chunk of a burst is one step, so the pace of this program on
// this machine (and its load) is measured before larger chunks are sized
// from it; growing fourfold, full-size chunks come within a few hand-overs.
constexpr std::uint64_t TRAMO_INICIAL = 1;
// A chunk grows at most this much over the one before it.
constexpr std::uint64_t CRECIMIENTO_TRAMO = 4;
// How long each hand-over of a step back's replay should last: far within
// the bound of one hand-over (TIEMPO_PASO_EDITOR) when the pace slows
// within a chunk, as the run's own hand-overs were; and each ends at a pause
// whose variables are taken, so it stops no more often than a run at
// "Instantáneo" (every TRAMO_MAXIMO at least).
constexpr milliseconds TRAMO_REPASO{20};

// The next chunk after one of `tramo` steps that did `hechos` in `duro`: as
// many as that pace fits in `objetivo`, at least one, and at most
// CRECIMIENTO_TRAMO times `tramo` (as much when the clock did not move).
std::uint64_t siguiente_tramo(std::uint64_t tramo, std::uint64_t hechos, Duracion duro, Duracion objetivo) {
    std::uint64_t siguiente = tramo * CRECIMIENTO_TRAMO;
    if (hechos > 0 && duro.count() > 0)
        siguiente = static_cast<std::uint64_t>(static_cast<long double>(hechos) * objetivo.count() / duro.count());
    return std::clamp<std::uint64_t>(siguiente, 1, tramo * CRECIMIENTO_TRAMO);
}

const Funcion* funcion_por_id(const Programa& p, std::string_view id) {
    for (const Funcion& f : p.functions)
        if (f.id == id) return &f;
    return nullptr;
}

// Adds every word of `texto`, lower-cased: maximal runs of Alphabetic, Nd,
// Nl, No and "_" characters.
void agregar_palabras(std::string_view texto, std::unordered_set<std::string>& palabras) {
    std::string palabra;
    const auto cerrar = [&] {
        if (palabra.empty()) return;
        palabras.insert(minusculas(palabra));
        palabra.clear();
    };
    for (std::size_t i = 0; i < texto.size();) {
        const char32_t c = siguiente_escalar(texto, i);
        if (es_resto_identificador(c)) {
            agregar_utf8(palabra, c);
        } else {
            cerrar();
        }
    }
    cerrar();
}

bool esta_pausada(const Aplicacion& app) {
    return app.sesion && app.sesion->estado == EstadoSesion::EnPausa;
}

bool termino(const Sesion& s) { return s.estado == EstadoSesion::Finalizado || s.estado == EstadoSesion::ConError; }

// The breakpoint test of the pause the run stands at, once per pause: the
// run may have come there without a step of automatic stepping (an answer
// to an input, a step by hand), and a continued run goes on past the pause
// it stopped at.
bool parar_en_pausa(Aplicacion& app) {
    if (!esta_pausada(app) || app.pausa_probada == app.sesion->pasos) return false;
    app.pausa_probada = app.sesion->pasos;
    return probar_condicion(app);
}

// "Instantáneo": chunks of steps until the deadline, each sized from the
// pace of the one before so that it lasts at most TRAMO_MAXIMO.
void rafaga(Aplicacion& app) {
    Sesion& s = *app.sesion;
    Instante t = app.ahora();
    const Instante limite = t + PRESUPUESTO_INSTANTANEO;
    // Taken from the live program: F9 during a run applies from the next burst.
    const auto paradas = paradas_de(app.programa_actual);
    std::uint64_t tramo = TRAMO_INICIAL;
    if (parar_en_pausa(app)) {
        app.corriendo = false;
        return;
    }
    for (;;) {
        const std::uint64_t antes = s.pasos;
        avanzar_lote(s, tramo, paradas);
        if (s.estado != EstadoSesion::EnPausa) return;
        if (parar_en_pausa(app)) {
            app.corriendo = false;
            return;
        }
        const Instante ahora = app.ahora();
        if (ahora >= limite) return;
        tramo = siguiente_tramo(tramo, s.pasos - antes, ahora - t, std::min<Duracion>(limite - ahora, TRAMO_MAXIMO));
        t = ahora;
    }
}

}  // namespace

// ---- Pieces of the start ----

std::unordered_set<IdBloque> funciones_alcanzables(const Programa& p, const IdBloque& inicio) {
    // Each name folded once: the functions a word may name, and each id's
    // function (the first with it).
    std::unordered_map<std::string, std::vector<std::size_t>> por_clave;
    std::unordered_map<std::string_view, std::size_t> por_id;
    for (std::size_t i = 0; i < p.functions.size(); ++i) {
        por_clave[clave_funcion(p.functions[i].name)].push_back(i);
        por_id.try_emplace(p.functions[i].id, i);
    }
    std::vector<IdBloque> pendientes{inicio};
    std::unordered_set<IdBloque> visitadas;
    std::string texto;
    std::unordered_set<std::string> palabras;
    while (!pendientes.empty()) {
        IdBloque id = std::move(pendientes.back());
        pendientes.pop_back();
        if (!visitadas.insert(id).second) continue;
        const auto f = por_id.find(id);
        if (f == por_id.end()) continue;
        texto.clear();
        palabras.clear();
        bloques_a_texto(p.functions[f->second].body, texto);
        agregar_palabras(texto, palabras);
        for (const std::string& palabra : palabras) {
            const auto nombradas = por_clave.find(palabra);
            if (nombradas == por_clave.end()) continue;
            for (const std::size_t g : nombradas->second)
                if (visitadas.count(p.functions[g].id) == 0) pendientes.push_back(p.functions[g].id);
        }
    }
    return visitadas;
}

std::optional<std::pair<IdBloque, std::string>> primer_error_alcanzable(
    const ErroresValidacion& errores, const Programa& p, const std::unordered_set<IdBloque>& alcanzables) {
    if (errores.empty()) return std::nullopt;
    // The function that holds each reported block (the first in program
    // order), found in one walk.
    std::unordered_map<std::string_view, const Funcion*> duenos;
    for (const Funcion& f : p.functions)
        recorrer_bloques(f.body, [&](const Bloque& b) {
            if (errores.count(b.id) != 0) duenos.try_emplace(b.id, &f);
        });
    for (const auto* hallazgo : hallazgos_ordenados(errores)) {
        const auto dueno = duenos.find(hallazgo->first);
        if (dueno != duenos.end() && alcanzables.count(dueno->second->id) != 0)
            return std::make_pair(hallazgo->first, hallazgo->second);
    }
    return std::nullopt;
}

std::uint64_t semilla_de(InstantePared t) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    return ns < 0 ? 7 : static_cast<std::uint64_t>(ns);
}

std::shared_ptr<const std::vector<std::string>> paradas_de(const Programa& p) {
    std::vector<std::string> ids;
    for (const Funcion& f : p.functions)
        recorrer_bloques(f.body, [&](const Bloque& b) {
            if (b.breakpoint) ids.push_back(b.id);
        });
    if (ids.empty()) return nullptr;
    return std::make_shared<const std::vector<std::string>>(std::move(ids));
}

void avanzar_lote(Sesion& s, std::uint64_t pasos, std::shared_ptr<const std::vector<std::string>> paradas) {
    // One hand-over for the whole batch.
    avanzar_sesion_hasta(s, pasos, std::move(paradas));
}

std::optional<std::variant<bool, std::string>> evaluar_en_sesion(Sesion& s, const std::string& condicion) {
    if (!s.comandos.enviar(comando::Evaluar{condicion})) return std::nullopt;
    for (;;) {
        auto e = s.eventos.recibir();
        if (!e) return std::nullopt;
        if (auto* r = std::get_if<evento::RespuestaEvaluacion>(&*e)) return std::move(r->resultado);
    }
}

// ---- Operations ----

bool iniciar_ejecucion(Aplicacion& app) {
    if (app.sesion &&
        (app.sesion->estado == EstadoSesion::EnPausa || app.sesion->estado == EstadoSesion::EsperandoEntrada))
        return true;

    const Programa& p = app.programa_actual;
    if (app.correr_desde) {
        const Funcion* f = funcion_por_id(p, *app.correr_desde);
        if (f == nullptr || f == &p.functions.front()) app.correr_desde.reset();
    }
    const IdBloque inicio = app.correr_desde ? *app.correr_desde : p.functions.front().id;
    const auto alcanzables = funciones_alcanzables(p, inicio);

    if (auto hallazgo = primer_error_alcanzable(errores_al_dia(app), p, alcanzables)) {
        ir_a_bloque(app, hallazgo->first);
        mostrar_aviso(app, rellenar("No se puede ejecutar: {}", {hallazgo->second}), TipoAviso::Error);
        return false;
    }

    const std::uint64_t semilla = semilla_de(app.puertos.reloj_pared->ahora());
    // Each hand-over is bounded, so that one long step cannot keep the window
    // from drawing for more than a few seconds.
    app.sesion = iniciar_sesion(clonar_programa(p), semilla, app.correr_desde, plazo_editor());
    app.memoria_por_devolver = true;
    app.pausa_probada.reset();
    app.ultimo_seguido.reset();
    if (app.correr_desde) app.funcion_visible = *app.correr_desde;
    return true;
}

namespace {

// The run `vieja` replayed into a new one up to step `meta`, or to where the
// replay stops short of it. The pauses on the way take no variables (the run
// may have passed them in a batch that took none), in chunks timed as the
// run's, so that no hand-over lasts longer than its did. With `previa`, the
// last step is taken alone: the pause before it keeps its variables, which
// the Variables panel marks the changes against.
Sesion repetir_hasta(Aplicacion& app, const Sesion& vieja, std::uint64_t meta, bool previa) {
    Sesion nueva = iniciar_sesion(clonar_programa(vieja.programa), vieja.semilla, vieja.funcion_inicial, plazo_editor());
    const std::uint64_t sin_vistas = previa ? meta - 1 : meta;
    std::size_t siguiente = 0;
    std::uint64_t tramo = TRAMO_INICIAL;
    while (nueva.pasos < meta) {
        if (nueva.estado == EstadoSesion::EnPausa && nueva.pasos < sin_vistas) {
            const Instante t = app.ahora();
            const std::uint64_t antes = nueva.pasos;
            avanzar_sesion_sin_vistas(nueva, std::min(tramo, sin_vistas - nueva.pasos));
            tramo = siguiente_tramo(tramo, nueva.pasos - antes, app.ahora() - t, TRAMO_REPASO);
        } else if (nueva.estado == EstadoSesion::EnPausa) {
            avanzar_sesion(nueva);
        } else if (nueva.estado == EstadoSesion::EsperandoEntrada && siguiente < vieja.entradas.size()) {
            enviar_entrada(nueva, vieja.entradas[siguiente++]);
        } else {
            break;
        }
    }
    return nueva;
}

}  // namespace

void paso_atras(Aplicacion& app) {
    app.corriendo = false;
    if (!app.sesion || app.sesion->pasos < 2) return;
    // A run that has ended lets its frames go on its own thread after its
    // last event: joined first, so that the replay's memory is measured
    // without them, however late that thread got the CPU. Its record stays.
    if (termino(*app.sesion)) app.sesion->cerrar();
    const Sesion& vieja = *app.sesion;
    const std::uint64_t meta = vieja.pasos - 1;
    Sesion nueva = repetir_hasta(app, vieja, meta, true);
    if (termino(nueva) && nueva.pasos + 2 >= meta) {
        // The variables of two pauses the run may have passed without taking
        // any can be more than its memory holds; the target's alone, less.
        nueva = Sesion();
        nueva = repetir_hasta(app, vieja, meta, false);
    }
    if (termino(nueva)) {
        // The run passed that step: a replay that did not reach it says why
        // and leaves the run as it was, rather than show a failure where the
        // program never failed.
        std::string motivo = nueva.error ? nueva.error->mensaje : "la ejecución terminó antes";
        if (nueva.error) {
            const std::string leyenda = leyenda_punto(nueva.programa, nueva.error->bloque);
            if (!leyenda.empty()) motivo += rellenar(" en «{}»", {leyenda});
        }
        mostrar_aviso(app, rellenar("No se pudo dar el paso atrás al paso {}: {}", {std::to_string(meta), motivo}),
                      TipoAviso::Error);
        app.memoria_por_devolver = true;
        return;
    }
    app.sesion = std::move(nueva);
    app.memoria_por_devolver = true;
    app.pausa_probada.reset();
}

bool probar_condicion(Aplicacion& app) {
    if (!app.sesion || !app.sesion->posicion) return false;
    Sesion& s = *app.sesion;
    const Bloque* b = buscar_bloque_en_programa(app.programa_actual.functions, s.posicion->bloque);
    if (b == nullptr || !b->breakpoint) return false;
    const std::string condicion = recortar(b->breakpointCondition);
    if (condicion.empty()) return true;
    const auto avisar = [&](std::string_view motivo) {
        mostrar_aviso(app, rellenar("Condición de paro «{}»: {}", {condicion, motivo}), TipoAviso::Error);
        return true;
    };
    if (s.estado != EstadoSesion::EnPausa) return avisar("la ejecución no está en pausa");
    auto respuesta = evaluar_en_sesion(s, condicion);
    if (!respuesta) return avisar("la ejecución terminó");
    if (const bool* v = std::get_if<bool>(&*respuesta)) return *v;
    return avisar(std::get<std::string>(*respuesta));
}

void correr_o_continuar(Aplicacion& app) {
    // Continuing goes on past the block the run stands before.
    if (esta_pausada(app)) app.pausa_probada = app.sesion->pasos;
    if (!iniciar_ejecucion(app)) return;
    app.corriendo = true;
    app.ultimo_paso = app.ahora() - ADELANTO_PRIMER_PASO;
}

void pausar_ejecucion(Aplicacion& app) { app.corriendo = false; }

void dar_paso(Aplicacion& app) {
    app.corriendo = false;
    const bool estaba_en_pausa = esta_pausada(app);
    if (!iniciar_ejecucion(app)) return;
    app.paso_a_paso = true;
    // A run that waited for input does not move; one that had ended was
    // replaced by a fresh one that has not stepped yet.
    if (estaba_en_pausa && app.sesion) avanzar_sesion(*app.sesion);
}

void paso_depuracion(Aplicacion& app) {
    if (!app.ajustes.depurar) {
        app.ajustes.depurar = true;
        guardar_ajustes(app.ajustes);
    }
    app.pestana = Pestana::Variables;
    dar_paso(app);
}

void paso_automatico(Aplicacion& app) {
    if (!app.corriendo) return;
    if (!app.sesion || termino(*app.sesion)) {
        app.corriendo = false;
        return;
    }
    // Waiting for input: the stepping goes on by itself once it is given.
    if (app.sesion->estado == EstadoSesion::EsperandoEntrada) return;

    const std::uint64_t indice = app.ajustes.velocidad;
    if (indice < INDICE_INSTANTANEO) {
        if (parar_en_pausa(app)) {
            app.corriendo = false;
            return;
        }
        const Duracion intervalo = milliseconds(VELOCIDADES[indice].ms_por_paso);
        const Instante ahora = app.ahora();
        const Duracion pasado = ahora > app.ultimo_paso ? ahora - app.ultimo_paso : Duracion::zero();
        if (pasado < intervalo) {
            app.puertos.ventana->pedir_repintado(intervalo - pasado);
            return;
        }
        app.ultimo_paso = ahora;
        avanzar_sesion(*app.sesion);
        // Asked whatever state the run is now in; at a pause, that pause
        // has had its test.
        app.pausa_probada = app.sesion->pasos;
        if (probar_condicion(app)) app.corriendo = false;
        app.puertos.ventana->pedir_repintado(intervalo);
    } else {
        rafaga(app);
        app.puertos.ventana->pedir_repintado(Duracion::zero());
    }
    if (app.sesion && termino(*app.sesion)) app.corriendo = false;
}

void devolver_memoria_al_terminar(Aplicacion& app) {
    if (!app.memoria_por_devolver || (app.sesion && !termino(*app.sesion))) return;
    // The interpreter lets its frames go after its last event, on its own
    // thread; one the step limit ended still holds them at its pause.
    if (app.sesion) {
        app.sesion->cerrar();
        // Once it has ended nothing shows the run's variables ("Sin
        // variables"), and the snapshots kept for the changes they mark
        // quote every frame's texts: they go too.
        if (app.sesion->pila_actual.empty()) {
            app.sesion->pila_anterior.clear();
            app.memoria_variables.reset();
        }
    }
    app.memoria_por_devolver = false;
    app.puertos.asignador->devolver();
}

}  // namespace tolvani
