#include "marco/atajos.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/control_ejecucion.hpp"
#include "agente/detener_agente.hpp"
#include "dialogos/dialogos.hpp"
#include "lienzo/vista.hpp"
#include "modelo/arbol.hpp"

namespace tolvani {

namespace {

// What a shortcut asks of the modifiers its press was made with; absent,
// either way. Each press carries its own: in a long frame, "n" typed after
// Ctrl+A (Ctrl let go) is no Ctrl+N, and a Ctrl+S or Shift+F5 let go before
// the frame starts still counts.
struct Con {
    std::optional<bool> ctrl;
    std::optional<bool> shift;
};
constexpr Con CUALQUIERA{};
constexpr Con CON_CTRL{true, std::nullopt};
constexpr Con SIN_CTRL{false, std::nullopt};
constexpr Con CON_SHIFT{std::nullopt, true};

bool es(const PulsacionTecla& p, int codigo) { return p.tecla == codigo; }
bool es(const PulsacionTecla& p, std::string_view caracter) { return p.escribe(caracter); }

// The first press (or repeat) of the key in this frame made with the
// modifiers asked for; null when none. A shortcut runs once a frame however
// many presses arrived.
template <typename Tecla>
const PulsacionTecla* pulsada(const EntradaMarco& e, Tecla t, Con con = CUALQUIERA) {
    for (const PulsacionTecla& p : e.pulsaciones) {
        if (!es(p, t)) continue;
        if (con.ctrl && p.ctrl != *con.ctrl) continue;
        if (con.shift && p.shift != *con.shift) continue;
        return &p;
    }
    return nullptr;
}

// The selected block, when some function of the program holds it.
const Bloque* bloque_elegido(const Aplicacion& app) {
    if (!app.bloque_seleccionado) return nullptr;
    return buscar_bloque_en_programa(app.programa_actual.functions, *app.bloque_seleccionado);
}

void pegar(Aplicacion& app) {
    Bloque copia = clonar_bloque(*app.portapapeles);
    renovar_ids(copia);
    insertar_tras_seleccion(app, std::move(copia));
    app.edicion_bloque.reset();  // a pasted block is not opened for editing
}

}  // namespace

ResultadoAtajos atajos_teclado(Aplicacion& app, const EntradaMarco& e, Teclado teclado) {
    ResultadoAtajos r;
    if (dialogo_retiene_atajos(app)) return r;
    const bool esc = pulsada(e, tecla::ESC) != nullptr;

    // Esc with a list open closes the list, as it closes a menu, and nothing
    // else: not the help, not a busy assistant, not the selection.
    if (esc && teclado == Teclado::Lista) {
        r.cerrar_lista = true;
        r.esc_tomado = true;
    }
    // Esc while help is open only closes help; the help window's own Esc
    // test then finds it closed, so one press never acts twice.
    if (esc && !r.esc_tomado && app.ayuda_abierta) {
        app.ayuda_abierta = false;
        r.esc_tomado = true;
    }
    // 1. Esc stops a busy assistant and nothing else happens this frame.
    if (esc && !r.esc_tomado && app.estado_agente.ocupado) {
        detener_agente(app);
        return r;
    }
    // 2-4. F5: stop with Shift, else pause or run.
    if (pulsada(e, tecla::F5, CON_SHIFT)) {
        detener_ejecucion(app);
    } else if (pulsada(e, tecla::F5)) {
        if (app.corriendo) {
            pausar_ejecucion(app);
        } else {
            correr_o_continuar(app);
        }
    }
    // 5. F6: the debug step.
    if (pulsada(e, tecla::F6)) paso_depuracion(app);
    // 6-7. F10: step back with Shift, else one step.
    if (pulsada(e, tecla::F10, CON_SHIFT)) {
        paso_atras(app);
    } else if (pulsada(e, tecla::F10)) {
        dar_paso(app);
    }

    if (teclado == Teclado::Texto) return r;
    // With the input box's field: no key that types or edits text, and undo
    // only while the field has nothing of its own to undo.
    const bool caja = teclado == Teclado::CajaEntrada;

    // 8. Esc: selection, menu and wide view.
    if (esc && !r.esc_tomado) {
        app.menu_abierto.reset();
        app.bloque_seleccionado.reset();
        app.vista_amplia = false;
    }
    // 9. F9: the selected block's breakpoint.
    if (pulsada(e, tecla::F9) && app.bloque_seleccionado) (void)alternar_punto(app, *app.bloque_seleccionado);
    // 10-17: with Ctrl; Shift is the press's own.
    const bool deshacer_aqui = !caja || app.texto_entrada.empty();
    if (const PulsacionTecla* z = pulsada(e, "z", CON_CTRL); z && deshacer_aqui) {
        if (z->shift) {
            rehacer(app);
        } else {
            deshacer(app);
        }
    }
    if (deshacer_aqui && pulsada(e, "y", CON_CTRL)) rehacer(app);
    if (const PulsacionTecla* s = pulsada(e, "s", CON_CTRL)) guardar_programa(app, s->shift);
    if (pulsada(e, "o", CON_CTRL)) pedir_accion(app, accion::Abrir{});
    if (pulsada(e, "n", CON_CTRL)) pedir_accion(app, accion::Nuevo{});
    if (pulsada(e, "=", CON_CTRL) || pulsada(e, "+", CON_CTRL)) app.zoom = zoom_acercado(app.zoom);
    if (pulsada(e, "-", CON_CTRL)) app.zoom = zoom_alejado(app.zoom);
    if (pulsada(e, "0", CON_CTRL)) app.zoom = 1.0f;
    // 18. F without Ctrl: the wide view, fitted again.
    if (!caja && pulsada(e, "f", SIN_CTRL)) {
        app.vista_amplia = !app.vista_amplia;
        app.ajustar_pendiente = true;
    }
    // 19. Shift+1: fit (in the input box, with Ctrl, as Shift+1 types "!").
    if (pulsada(e, "1", caja ? Con{true, true} : CON_SHIFT)) app.ajustar_pendiente = true;
    if (caja) return r;

    // 20-24 share one test, made here.
    if (bloque_elegido(app) != nullptr) {
        const IdBloque id = *app.bloque_seleccionado;
        // 20. Delete or Backspace.
        if (pulsada(e, tecla::SUPRIMIR) || pulsada(e, tecla::BACKSPACE)) eliminar_bloque(app, id);
        // 21. Enter, tested again: a block deleted above is not opened.
        if (pulsada(e, tecla::ENTER) || pulsada(e, tecla::ENTER_NUMERICO)) {
            if (const Bloque* b = bloque_elegido(app)) app.edicion_bloque = DialogoBloque{clonar_bloque(*b), false};
        }
        // 22. Ctrl+D.
        if (pulsada(e, "d", CON_CTRL)) duplicar_bloque(app, id);
        // 23-24. Copy and cut: one copy, then the cut deletes.
        const bool copiar = pulsada(e, "c", CON_CTRL) != nullptr;
        const bool cortar = pulsada(e, "x", CON_CTRL) != nullptr;
        if (copiar || cortar) {
            const Bloque* b = buscar_bloque_en_programa(app.programa_actual.functions, id);
            app.portapapeles = b ? std::optional<Bloque>(clonar_bloque(*b)) : std::nullopt;
        }
        if (cortar) eliminar_bloque(app, id);
    }
    // 25. Paste, with or without a selection.
    if (pulsada(e, "v", CON_CTRL) && app.portapapeles) pegar(app);
    return r;
}

void archivos_soltados(Aplicacion& app, const EntradaMarco& entrada) {
    for (const auto& ruta : entrada.soltados) {
        // Compared as bytes: "B.TOLVANI" and a bare ".tolvani" do not count.
        if (ruta.filename().extension().native() == ".tolvani") {
            pedir_accion(app, accion::AbrirRuta{ruta});
            return;
        }
    }
}

}  // namespace tolvani
