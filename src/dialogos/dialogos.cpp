// The dialog host: every frame, each open dialog is taken out of the state,
// drawn on its copy, and then accepted, cancelled or put back.
#include "dialogos/dialogos.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include <imgui.h>

#include "app/constantes_sitio.hpp"
#include "app/dialogo_ruta.hpp"
#include "diagrama/colores.hpp"
#include "dialogos/cuerpos.hpp"
#include "dialogos/formulario.hpp"
#include "dialogos/marco_dialogo.hpp"
#include "dialogos/memoria.hpp"
#include "dialogos/reglas.hpp"
#include "dialogos/textos.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"
#include "validacion/validacion.hpp"

namespace tolvani {

namespace {

// Keys for the focus marks kept in the dialog memory per block id. A mark is set on a dialog's
// first frame and cleared when it closes, so reopening the same block counts as a first frame
// again.
constexpr std::string_view FOCO_BLOQUE = "foco-dialogo";
constexpr std::string_view FOCO_PUNTO = "foco-punto";

// The block of the breakpoint dialog and the function that holds it.
struct BloqueEnFuncion {
    const Bloque* bloque = nullptr;
    const Funcion* funcion = nullptr;
};
// Searches each function's body in program order and returns the first match. Both pointers stay
// null when no function holds the block.
BloqueEnFuncion buscar_en_programa(const Programa& p, const IdBloque& id) {
    for (const Funcion& f : p.functions)
        if (const Bloque* b = buscar_bloque(f.body, id)) return {b, &f};
    return {};
}

// A breakpoint dialog counts only while its block still exists, so a dialog whose block was
// deleted never becomes the top one. The closing false covers values outside the switch.
bool presente(const Aplicacion& app, Dialogo d) {
    switch (d) {
        case Dialogo::Bloque: return app.edicion_bloque.has_value();
        case Dialogo::Funcion: return app.edicion_funcion.has_value();
        case Dialogo::Confirmar: return app.confirmacion.has_value();
        case Dialogo::Punto:
            return app.edicion_punto && buscar_en_programa(app.programa_actual, app.edicion_punto->bloque).bloque;
        case Dialogo::Ayuda: return app.ayuda_abierta;
        case Dialogo::Ruta: return app.dialogo_ruta.has_value();
    }
    return false;
}

// What one frame of the host knows of the frame.
struct Marco {
    Aplicacion& app;
    const EntradaMarco& entrada;
    // Taken from MemoriaDialogos::actual() in mostrar_dialogos; holds the seen and focus marks and
    // the requests raised and taken across frames.
    MemoriaDialogos memoria;
    // ImGui's frame count, clamped to zero. Compared with the seen marks to tell a dialog's first
    // frame.
    std::uint64_t numero = 0;
    bool escape = false;
    bool lista_abierta = false;  // a popup list was open when the frame's keys came
    // The last present dialog in ORDEN_DIALOGOS. Only that one treats Esc or a click on the
    // background as a close request.
    std::optional<Dialogo> superior;
};

// Steps 3 to 5 for one dialog: marca_visto, the modal with its body, the
// close request under the guard, the outcome.
template <typename Cuerpo, typename Pie>
Desenlace mostrar_uno(Marco& m, Dialogo d, std::string_view titulo, std::string_view encabezado, Banderas& banderas,
                      bool bloqueado, Cuerpo&& cuerpo, Pie&& pie) {
    const char* id = id_dialogo(d);
    // Stores the updated seen mark at once. The modal learns it is on its first frame when the
    // mark's first frame equals this one.
    const MarcaVisto marca = marcar_visto(m.memoria.marca_visto(id), m.numero);
    m.memoria.poner_marca_visto(id, marca);

    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const GeometriaDialogo g = geometria_dialogo(vp->Size.x, vp->Size.y, ancho_dialogo(d));
    // Items annotated while this dialog draws are grouped under its id.
    items_anotados().prefijo = id;
    ModalDialogo modal{id, g, titulo, encabezado, marca.primero == m.numero};
    const RespuestaModal r = ventana_modal(modal, m.memoria, [&] { cuerpo(g.ancho_cuerpo); }, pie);
    // A close flag already raised by the body is kept; the modal's own close button can only add
    // to it.
    banderas.cerrar = banderas.cerrar || r.cerrar;
    const bool pedido = pedido_cierre(r.fondo_pulsado, m.escape, m.superior == d, m.lista_abierta);
    // A close request counts only when cierre_admitido lets it through for this mark and frame.
    // `bloqueado` goes to decidir so it can withhold acceptance.
    return decidir(d, banderas, pedido && cierre_admitido(marca, m.numero), bloqueado);
}

// Whether this is the dialog's first frame (Enter waits for the second).
bool es_primer_marco(const Marco& m, Dialogo d) {
    // Works out the mark as mostrar_uno does but does not store it. The hosts call it before
    // mostrar_uno.
    return marcar_visto(m.memoria.marca_visto(id_dialogo(d)), m.numero).primero == m.numero;
}

void host_bloque(Marco& m) {
    Aplicacion& app = m.app;
    // The dialog's state is taken out for the frame, so app.edicion_bloque is empty while drawing.
    // It is put back only if the outcome stays Abierto.
    DialogoBloque st = std::move(*app.edicion_bloque);
    app.edicion_bloque.reset();

    const Programa& p = app.programa_actual;
    VistaBloque v;
    v.tipo = st.bloque.indice();
    v.nombres = nombres_visibles(funcion_del_bloque(p, st.bloque.id, app.funcion_visible));
    v.llamables = funciones_llamables(p);
    v.mensaje = validar_bloque(st.bloque, p.functions);
    // True until the focus mark exists. The mark is set on the next line, so only the first frame
    // after opening gets true.
    v.primer_marco = !m.memoria.hay_marca_foco(FOCO_BLOQUE, st.bloque.id);
    m.memoria.poner_marca_foco(FOCO_BLOQUE, st.bloque.id, true);

    Banderas b;
    const std::string encabezado(encabezado_tipo(v.tipo));
    ContextoCuerpo ctx{m.entrada, m.memoria};
    const Desenlace d = mostrar_uno(m, Dialogo::Bloque, textos::TITULO_BLOQUE, encabezado, b, false,
                                    [&](float ancho) { dialogo_bloque(ancho, st.bloque, v, ctx); },
                                    [&] { pie_bloque(v, b.aceptar, ctx); });
    // The cancel request is consumed every frame. It is only looked at when mostrar_uno left the
    // dialog open.
    b.cancelar = m.memoria.tomar(PETICION_CANCELAR_BLOQUE);
    const Desenlace final = d == Desenlace::Abierto ? decidir(Dialogo::Bloque, b, false) : d;
    if (final == Desenlace::Abierto) {
        app.edicion_bloque = std::move(st);
        return;
    }
    // Cleared on any close, so a later edit of the same block focuses its field again.
    m.memoria.poner_marca_foco(FOCO_BLOQUE, st.bloque.id, false);
    if (final == Desenlace::Aceptado) {
        aceptar_bloque(app, std::move(st.bloque), st.nuevo);
    } else {
        cancelar_bloque(app, st.bloque, st.nuevo);
    }
}

void host_funcion(Marco& m) {
    Aplicacion& app = m.app;
    DialogoFuncion st = std::move(*app.edicion_funcion);
    app.edicion_funcion.reset();

    const Programa& p = app.programa_actual;
    VistaFuncion v;
    // The first function of the program is treated as main. With no functions, es_main is false.
    v.es_main = !p.functions.empty() && st.funcion.id == p.functions.front().id;
    v.nombres = nombres_visibles(st.funcion);
    v.error = error_funcion(st.funcion, p.functions);
    v.nuevo = st.nuevo;
    const std::string encabezado = st.funcion.name.empty() ? std::string(textos::SIN_NOMBRE) : st.funcion.name;

    Banderas b;
    // While error_funcion reports an error, the outcome is decided with `bloqueado` set.
    const Desenlace d = mostrar_uno(
        m, Dialogo::Funcion, st.nuevo ? textos::TITULO_FUNCION_NUEVA : textos::TITULO_FUNCION, encabezado, b,
        v.error.has_value(), [&](float ancho) { dialogo_funcion(ancho, st.funcion, v); }, [&] { pie_funcion(v, b); });
    // Any other outcome drops the copy, so the edit is discarded and the function stays as it was.
    if (d == Desenlace::Aceptado) {
        aceptar_funcion(app, std::move(st.funcion));
    } else if (d == Desenlace::Abierto) {
        app.edicion_funcion = std::move(st);
    }
}

void host_confirmar(Marco& m) {
    Aplicacion& app = m.app;
    Confirmacion st = std::move(*app.confirmacion);
    app.confirmacion.reset();

    Banderas b;
    ContextoCuerpo ctx{m.entrada, m.memoria};
    // Computed before drawing, so the footer can ignore the Enter press that may have opened the
    // dialog.
    const bool primer_marco = es_primer_marco(m, Dialogo::Confirmar);
    const Desenlace d =
        mostrar_uno(m, Dialogo::Confirmar, st.titulo, st.pregunta, b, false,
                    [&](float ancho) { dialogo_confirmar(ancho, st); },
                    [&] { pie_confirmar(st, primer_marco, b, ctx); });
    if (d == Desenlace::Aceptado) {
        // The pending action runs only on acceptance; on cancel it is dropped with the copy.
        ejecutar_accion_pendiente(app, std::move(st.accion));
    } else if (d == Desenlace::Abierto) {
        app.confirmacion = std::move(st);
    }
}

void host_punto(Marco& m) {
    Aplicacion& app = m.app;
    DialogoPunto st = std::move(*app.edicion_punto);
    app.edicion_punto.reset();

    const BloqueEnFuncion bf = buscar_en_programa(app.programa_actual, st.bloque);
    if (bf.bloque == nullptr) {
        // The block is gone: the dialog goes with no change.
        m.memoria.poner_marca_foco(FOCO_PUNTO, st.bloque, false);
        return;
    }
    const std::string leyenda = texto_bloque(*bf.bloque);
    const std::string encabezado = leyenda.empty() ? std::string(textos::ENCABEZADO_PUNTO_VACIO) : leyenda;
    VistaPunto v;
    v.nombres = nombres_visibles(*bf.funcion);
    // Whether the block already has a breakpoint. This decides whether the footer shows "Quitar".
    v.guardado = bf.bloque->breakpoint;
    v.mensaje = mensaje_condicion(st.condicion);
    v.primer_marco = !m.memoria.hay_marca_foco(FOCO_PUNTO, st.bloque);
    m.memoria.poner_marca_foco(FOCO_PUNTO, st.bloque, true);

    Banderas b;
    ContextoCuerpo ctx{m.entrada, m.memoria};
    // The body raises "Aceptar" only while the condition allows it.
    const Desenlace d = mostrar_uno(
        m, Dialogo::Punto, textos::TITULO_PUNTO, encabezado, b, false,
        [&](float ancho) { dialogo_punto_interrupcion(ancho, st, v); }, [&] { pie_punto(st, v, b, ctx); });
    if (d == Desenlace::Abierto) {
        app.edicion_punto = std::move(st);
        return;
    }
    m.memoria.poner_marca_foco(FOCO_PUNTO, st.bloque, false);
    // aplicar_punto gets the remove flag raised by the footer; its result is not used here.
    if (d == Desenlace::Aceptado) (void)aplicar_punto(app, st, b.quitar);
}

// Help keeps no state of its own beyond ayuda_abierta, so nothing is moved out or put back.
void host_ayuda(Marco& m) {
    Aplicacion& app = m.app;
    Banderas b;
    std::optional<std::size_t> enlace;
    const Desenlace d = mostrar_uno(m, Dialogo::Ayuda, textos::TITULO_AYUDA, textos::ENCABEZADO_AYUDA, b, false,
                                    [&](float ancho) { dialogo_ayuda(ancho, app.textura_logo, enlace); }, [] {});
    // Only addresses of the fixed list ever reach the opener.
    if (enlace && *enlace < ENLACES_SITIO.size() && app.puertos.enlaces)
        app.puertos.enlaces->abrir(std::string(ENLACES_SITIO[*enlace].direccion));
    // Only a close clears the flag. Any other outcome leaves help open.
    if (d == Desenlace::Cerrado) app.ayuda_abierta = false;
}

void host_ruta(Marco& m) {
    Aplicacion& app = m.app;
    DialogoRuta st = std::move(*app.dialogo_ruta);
    app.dialogo_ruta.reset();

    Banderas b;
    ContextoCuerpo ctx{m.entrada, m.memoria};
    const bool primer_marco = es_primer_marco(m, Dialogo::Ruta);
    // A filter with name N and extension x gives the header "N (.x)".
    const std::string encabezado = rellenar("{} (.{})", {st.filtro.nombre, st.filtro.extension});
    const Desenlace d = mostrar_uno(m, Dialogo::Ruta, st.titulo, encabezado, b, false,
                                    [&](float ancho) { dialogo_ruta(ancho, st, primer_marco, b, ctx); },
                                    [&] { pie_ruta(st, primer_marco, b, ctx); });
    if (d == Desenlace::Cerrado) return;
    // Put back before acceptance, because aceptar_dialogo_ruta works on app.dialogo_ruta, not on
    // this copy.
    app.dialogo_ruta = std::move(st);
    // A refused path keeps the dialog open with the reason.
    if (d == Desenlace::Aceptado) aceptar_dialogo_ruta(app);
}

}  // namespace

void mostrar_dialogos(Aplicacion& app, const EntradaMarco& entrada) {
    items_anotados().items.clear();
    // Outside any window: the storage is that of ImGui's own fallback
    // window, which lives as long as the context.
    Marco m{app, entrada, MemoriaDialogos::actual(), 0, false, false, std::nullopt};
    // A negative frame count is clamped to 0 before the unsigned cast.
    m.numero = static_cast<std::uint64_t>(std::max(0, ImGui::GetFrameCount()));
    m.escape = escape_pulsado(entrada);
    // Any popup at any level counts, so Esc that was meant for an open list does not also close a
    // dialog.
    m.lista_abierta = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    // Scans the whole order; the last dialog present wins as the top one.
    for (Dialogo d : ORDEN_DIALOGOS)
        if (presente(app, d)) m.superior = d;

    // Hosts run in a fixed order, each only if its state is set when its turn comes. The
    // breakpoint host runs even when its block is gone, so that it can drop the dialog.
    if (app.edicion_bloque) host_bloque(m);
    if (app.edicion_funcion) host_funcion(m);
    if (app.confirmacion) host_confirmar(m);
    if (app.edicion_punto) host_punto(m);
    if (app.ayuda_abierta) host_ayuda(m);
    if (app.dialogo_ruta) host_ruta(m);
}

bool dialogo_retiene_atajos(const Aplicacion& app) {
    // Help is left out on purpose; dialogo_toma_escape adds it.
    return app.edicion_bloque || app.edicion_funcion || app.edicion_punto || app.confirmacion || app.dialogo_ruta;
}

bool dialogo_toma_escape(const Aplicacion& app) { return dialogo_retiene_atajos(app) || app.ayuda_abierta; }

}  // namespace tolvani
