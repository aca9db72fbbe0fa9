/*
 * Turns application state into what the toolbar, status bar and floating side panels show, and
 * applies their clicks back to `Aplicacion`. `estado_barra` takes a snapshot of the run, session
 * and undo stacks; `caras_barra` and `palabra_estado` derive labels, tooltips, enabled flags and
 * colours from that snapshot alone. Widths come from `disponer_barra`, and the speed, zoom and
 * run-target texts are formatted separately. Click handlers change `Aplicacion` and save settings
 * at once. They take `OperacionesEjecucion` so the run operations can be swapped out.
 * `paso_flotante` is a per-frame step that decides whether a hovered side panel stays open, with a
 * close delay and repaint timing.
 */
#include "marco/estado_barras.hpp"

#include <algorithm>
#include <cmath>

#include "app/control_ejecucion.hpp"
#include "diagrama/colores.hpp"
#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

// ---- Toolbar widths ----

DisposicionBarra disponer_barra(float ancho) {
    DisposicionBarra d;
    // Thresholds nest, so a width of 1250 is compact but not narrow: spacing 6, run-target box
    // 104, speed box 92. Below 1200 the speed box shrinks to 34, enough for the icon alone that
    // `texto_velocidad` returns when narrow.
    d.estrecho = ancho < 1200.0f;
    d.compacto = ancho < 1300.0f;
    d.espacio = d.estrecho ? 4.0f : 6.0f;
    d.depurar_con_texto = ancho >= 1500.0f;
    d.con_nombre = ancho >= 1560.0f;
    d.ancho_correr_desde = d.estrecho ? 92.0f : (d.compacto ? 104.0f : 126.0f);
    d.ancho_velocidad = d.estrecho ? 34.0f : (d.compacto ? 92.0f : 108.0f);
    return d;
}

// ---- Toolbar faces ----

EstadoBarra estado_barra(const Aplicacion& app) {
    // Without a session, `sesion` stays empty and `pasos` keeps its default, which `caras_barra`
    // reads as "no run in progress".
    EstadoBarra e;
    e.corriendo = app.corriendo;
    e.paso_a_paso = app.paso_a_paso;
    if (app.sesion) {
        e.sesion = app.sesion->estado;
        e.pasos = app.sesion->pasos;
    }
    e.puede_deshacer = !app.pila_deshacer.empty();
    e.puede_rehacer = !app.pila_rehacer.empty();
    return e;
}

CarasBarra caras_barra(const EstadoBarra& e) {
    CarasBarra c;
    // Waiting for input turns off the run, debug and step buttons, and each tooltip explains why
    // through `espera`.
    const bool esperando = e.sesion == EstadoSesion::EsperandoEntrada;
    // Why the run buttons are off while the run waits for its input.
    const auto espera = [](std::string_view boton) {
        return rellenar("{}: el programa espera un dato; escríbalo en el recuadro junto al bloque", {boton});
    };
    if (e.corriendo) {
        c.ejecutar = {"Pausar", ICONO_PAUSA, 118.0f, "Pausar (F5)", true, true};
    } else {
        // A paused session resumes, so the same button reads "Continuar" instead of "Ejecutar".
        const bool continuar = e.sesion == EstadoSesion::EnPausa;
        c.ejecutar = {continuar ? "Continuar" : "Ejecutar", ICONO_EJECUTAR, 128.0f,
                      esperando ? espera("Ejecutar (F5)") : "Ejecutar (F5)", !esperando, false};
    }
    c.deshacer = e.puede_deshacer;
    c.rehacer = e.puede_rehacer;
    c.ayuda_deshacer = c.deshacer ? "Deshacer (⌘Z)" : "Deshacer (⌘Z): no hay cambios que deshacer";
    c.ayuda_rehacer = c.rehacer ? "Rehacer (⇧⌘Z)" : "Rehacer (⇧⌘Z): no hay cambios deshechos que rehacer";
    // At least two steps are needed before there is an earlier step to go back to; with one step
    // the button is off and the third tooltip applies.
    c.paso_atras = e.sesion.has_value() && e.pasos >= 2;
    c.ayuda_paso_atras = c.paso_atras     ? "Paso atrás (⇧F10)"
                         : !e.sesion      ? "Paso atrás (⇧F10): no hay una ejecución en curso"
                                          : "Paso atrás (⇧F10): aún no hay un paso anterior";
    c.depurar = !esperando;
    c.depurar_activo = e.sesion.has_value() && e.paso_a_paso;
    c.ayuda_depurar = esperando           ? espera("Depurar")
                      : c.depurar_activo ? "Depurando paso a paso: siguiente paso (F10)"
                                         : "Depurar paso a paso (F6): se detiene en cada bloque y muestra los valores";
    c.ayuda_paso_adelante = esperando ? espera("Paso adelante (F10)") : "Paso adelante (F10)";
    c.detener = e.sesion.has_value();
    c.ayuda_detener = c.detener ? "Detener (⇧F5)" : "Detener (⇧F5): no hay una ejecución en curso";
    return c;
}

PalabraEstado palabra_estado(const EstadoBarra& e) {
    const ImU32 verde = rgb(0x16a34a);
    // Waiting for input is checked first, so it wins over `corriendo`.
    if (e.sesion == EstadoSesion::EsperandoEntrada) return {"Esperando entrada", rgb(0xfbbf24), rgb(0xfbbf24)};
    if (e.corriendo) return {"Ejecutando", verde, verde};
    if (!e.sesion) return {"Listo", rgb(0x5e6a63), rgb(0x9aa49e)};
    switch (*e.sesion) {
        case EstadoSesion::EnPausa:
            return {e.paso_a_paso ? "Depurando" : "En pausa", verde, verde};
        case EstadoSesion::Finalizado:
            return {"Finalizado", rgb(0xe6ece8), rgb(0x0a0d0b)};
        case EstadoSesion::ConError:
        // Waiting for input was already handled above; it is listed so the switch names every
        // state. `ConError` falls through to the red "Error" word.
        case EstadoSesion::EsperandoEntrada:
            break;
    }
    return {"Error", rgb(0xef4444), rgb(0xb91c1c)};
}

// ---- Right end ----


std::string texto_porcentaje(float zoom) {
    // `lround` rounds halves away from zero: a zoom of 1.254 gives 125.4, shown as "125%", and
    // 0.995 gives 99.5, shown as "100%".
    return std::to_string(static_cast<long>(std::lround(static_cast<double>(zoom) * 100.0))) + "%";
}
std::string ayuda_acercar(float zoom) { return "Acercar (⌘+)\nZoom " + texto_porcentaje(zoom); }
std::string ayuda_alejar(float zoom) { return "Alejar (⌘−)\nZoom " + texto_porcentaje(zoom); }

// ---- Run-target combo ----

std::vector<FuncionElegible> funciones_elegibles(const Programa& p) {
    std::vector<FuncionElegible> r;
    for (std::size_t i = 1; i < p.functions.size(); ++i) r.push_back({p.functions[i].id, p.functions[i].name});
    return r;
}

std::string texto_correr_desde(const Programa& p, const std::optional<IdBloque>& correr_desde, std::size_t tope) {
    if (correr_desde)
        for (const Funcion& f : p.functions)
            if (f.id == *correr_desde) {
                std::string r = "Sólo ";
                agregar_hasta(r, f.name, tope);
                return r;
            }
    return "Todo (Main)";
}

void elegir_correr_desde(Aplicacion& app, const std::optional<IdBloque>& eleccion) {
    // Choosing the current target again is a no-op, so a run in progress is not stopped. Any real
    // change stops the run first, because the target decides what runs.
    if (eleccion == app.correr_desde) return;
    detener_ejecucion(app);
    app.correr_desde = eleccion;
}

// ---- Speed combo ----

std::string fila_velocidad(std::size_t indice) {
    // The index goes through `indice_velocidad` before indexing `VELOCIDADES`, as in the other
    // speed helpers. A step of 0 ms reads "sin pausa", and 250 reads "250 ms por paso".
    const Velocidad& v = VELOCIDADES[indice_velocidad(indice)];
    const std::string cuanto = v.ms_por_paso == 0 ? "sin pausa" : std::to_string(v.ms_por_paso) + " ms por paso";
    return rellenar("{}  ·  {}", {v.nombre, cuanto});
}

std::string texto_velocidad(std::uint64_t velocidad, bool estrecho) {
    if (estrecho) return ICONO_VELOCIDAD;
    return rellenar("{} {}", {ICONO_VELOCIDAD, VELOCIDADES[indice_velocidad(velocidad)].nombre});
}

std::string ayuda_velocidad(std::uint64_t velocidad) {
    return rellenar("Velocidad de ejecución: {}", {VELOCIDADES[indice_velocidad(velocidad)].nombre});
}

void elegir_velocidad(Aplicacion& app, std::size_t indice) {
    // The value passed through `indice_velocidad` is stored and saved immediately.
    app.ajustes.velocidad = indice_velocidad(indice);
    guardar_ajustes(app.ajustes);
}

// ---- Clicks of the run controls ----

const OperacionesEjecucion& operaciones_ejecucion() {
    // The toolbar's only call sites of the run operations; tests hand the
    // click functions stand-ins instead.
    static const OperacionesEjecucion op{
        [](Aplicacion& app) { return iniciar_ejecucion(app); },
        [](Aplicacion& app) { paso_atras(app); },
    };
    return op;
}

void clic_ejecutar(Aplicacion& app, const OperacionesEjecucion& op) {
    // When `iniciar` refuses, `corriendo` stays false and `ultimo_paso` is untouched.
    if (!op.iniciar(app)) return;  // refused: its own notice says why
    app.corriendo = true;
    // Due at once: the automatic stepping takes its first step this frame.
    app.ultimo_paso = app.ahora() - std::chrono::seconds(5);
}

void clic_pausar(Aplicacion& app) { app.corriendo = false; }

namespace {

// Turns step debugging on and takes one step of a run that was paused;
// a run that had finished, failed or did not exist starts afresh instead,
// standing before its first block.
void paso_depuracion(Aplicacion& app, const OperacionesEjecucion& op) {
    // Automatic stepping stops first. The paused state is read before `iniciar` because starting
    // may change the session.
    app.corriendo = false;
    const bool estaba_en_pausa = app.sesion && app.sesion->estado == EstadoSesion::EnPausa;
    // Only a run that was paused advances one block; a fresh start stays before its first block.
    if (!op.iniciar(app)) return;
    app.paso_a_paso = true;
    if (estaba_en_pausa && app.sesion) avanzar_sesion(*app.sesion);
}

}  // namespace

void clic_depurar(Aplicacion& app, const OperacionesEjecucion& op) {
    // Settings are saved only when the debug flag actually changes.
    if (!app.ajustes.depurar) {
        app.ajustes.depurar = true;
        guardar_ajustes(app.ajustes);
    }
    // Debugging shows the Variables tab, where the step values appear.
    app.pestana = Pestana::Variables;
    paso_depuracion(app, op);
}

void clic_paso_adelante(Aplicacion& app, const OperacionesEjecucion& op) { paso_depuracion(app, op); }

void clic_paso_atras(Aplicacion& app, const OperacionesEjecucion& op) { op.paso_atras(app); }

void clic_detener(Aplicacion& app) { detener_ejecucion(app); }

// ---- Right end clicks ----

void clic_ayuda(Aplicacion& app) { app.ayuda_abierta = !app.ayuda_abierta; }

void clic_tema(Aplicacion& app) {
    app.ajustes.oscuro = !app.ajustes.oscuro;
    guardar_ajustes(app.ajustes);
}

void clic_vista_amplia(Aplicacion& app) {
    // Toggling wide view also requests a fit, so the diagram is refitted to the new space.
    app.vista_amplia = !app.vista_amplia;
    app.ajustar_pendiente = true;
}

void clic_ajustar(Aplicacion& app) { app.ajustar_pendiente = true; }

// ---- Status bar ----

std::string texto_posicion(const Programa& p, const std::string& bloque, std::size_t tope) {
    // The first function whose body holds the block wins. Unknown ids ending in ":start" read
    // "Inicio", and any other unknown id reads "Fin".
    for (const Funcion& f : p.functions)
        if (const Bloque* b = buscar_bloque(f.body, bloque))
            return rellenar("{} · {}", {nombre_tipo_bloque(b->indice()), texto_bloque(*b, tope)});
    constexpr std::string_view inicio = ":start";
    const bool es_inicio =
        bloque.size() >= inicio.size() && bloque.compare(bloque.size() - inicio.size(), inicio.size(), inicio) == 0;
    return es_inicio ? "Inicio" : "Fin";
}

// Half the bar minus 220, never under 60: a bar of 1000 gives 280, and one of 500 gives 30, raised
// to 60.
float ancho_caja_posicion(float ancho_barra) { return std::max(ancho_barra * 0.5f - 220.0f, 60.0f); }

std::string texto_veredicto(std::size_t errores) {
    // Three errors read "3 bloque(s) con error".
    if (errores == 0) return "Diagrama válido";
    return std::to_string(errores) + " bloque(s) con error";
}

// ---- Floating side panels ----

Rectangulo rectangulo_flotante(const Rectangulo& riel, bool derecho) {
    // A right panel sits to the left of its rail, and a left panel to the right.
    const float ancho = derecho ? ANCHO_FLOTANTE_DER : ANCHO_FLOTANTE_IZQ;
    // Beside the rail, not over it: the rail's pin stays within reach.
    const float x = derecho ? riel.pos.x - SEPARACION_FLOTANTE - ancho
                            : riel.pos.x + riel.tamano.x + SEPARACION_FLOTANTE;
    // The panel is 4 pixels shorter than the rail, clamped at 0 for tiny rails.
    return {ImVec2(x, riel.pos.y), ImVec2(ancho, std::max(0.0f, riel.tamano.y - 4.0f))};
}

namespace {

struct ZonaBarra {
    float x0, y0, x1, y1;
    bool contiene(ImVec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

ZonaBarra crecida(const Rectangulo& r, float m) {
    return {r.pos.x - m, r.pos.y - m, r.pos.x + r.tamano.x + m, r.pos.y + r.tamano.y + m};
}

}  // namespace

PasoFlotante paso_flotante(const EntradaFlotante& e) {
    // The rail's zone reaches a little further towards the canvas, so the
    // pointer crossing the gap to the panel never leaves both zones.
    ZonaBarra riel = crecida(e.riel, 4.0f);
    (e.derecho ? riel.x0 : riel.x1) += e.derecho ? -6.0f : 6.0f;
    // The panel's zone is 14 pixels wider on each side, so small overshoots do not start the close
    // timer.
    const ZonaBarra panel = crecida(e.panel, 14.0f);
    const bool en_riel = e.puntero && riel.contiene(*e.puntero);
    const bool en_panel = e.puntero && panel.contiene(*e.puntero);

    PasoFlotante r;
    // Hovering the rail opens the panel; otherwise it stays open only if it already was.
    r.abierto = e.abierto || en_riel;
    r.cierre = e.cierre;
    if (!r.abierto) return r;
    // The pointer in either zone, or keyboard focus inside, cancels any pending close.
    if (en_riel || en_panel || e.foco_dentro) {
        r.cierre.reset();
        r.dibujar = true;
    } else if (!r.cierre) {
        r.cierre = e.ahora + RETRASO_CIERRE;
        r.repintar = RETRASO_CIERRE;
        r.dibujar = true;
    } else if (e.ahora >= *r.cierre) {
        r.abierto = false;
        r.cierre.reset();
    } else {
        // While the delay runs, the next repaint is timed for the remaining wait.
        r.repintar = *r.cierre - e.ahora;
        r.dibujar = true;
    }
    return r;
}

void alternar_fijo(Aplicacion& app, bool derecho) {
    // Toggling the pin also closes the hover panel and clears its timer, so neither lingers from
    // before the toggle.
    bool& fijo = derecho ? app.ajustes.fijo_der : app.ajustes.fijo_izq;
    fijo = !fijo;
    (derecho ? app.panel_abierto_der : app.panel_abierto_izq) = false;
    (derecho ? app.cierre_der : app.cierre_izq).reset();
    guardar_ajustes(app.ajustes);
}

void fijar_lado(Aplicacion& app, bool derecho) {
    (derecho ? app.ajustes.fijo_der : app.ajustes.fijo_izq) = true;
    guardar_ajustes(app.ajustes);
}

}  // namespace tolvani
