/*
 * Holds the dialogs' rules and the program edits they commit: per-dialog ids and widths, geometry
 * from the main window size, seen-frame marks that delay when a close counts, the outcome decided
 * from one frame's button flags, and the accept or cancel work of the block, function and
 * breakpoint dialogs. Program changes go through editar with a Regla that sets how undo records
 * them. Cancelling a new block either undoes its insertion, when that was the last step, or
 * removes it as a step of its own.
 */
#include "dialogos/reglas.hpp"

#include <algorithm>
#include <unordered_map>

#include "dialogos/textos.hpp"
#include "expr/analizador.hpp"
#include "expr/valor.hpp"
#include "modelo/arbol.hpp"
#include "validacion/renombrar.hpp"
#include "texto/lista.hpp"
#include "texto/texto.hpp"

namespace tolvani {

// ---- Identities and geometry ----

namespace {

struct DatosDialogo {
    const char* id;
    float ancho;
};
// A Dialogo's row is found by its numeric value, so these rows must stay in the enum's order.
constexpr std::array<DatosDialogo, 6> DATOS_DIALOGOS = {{
    {"dialogo-bloque", 520.0f},
    {"dialogo-funcion", 640.0f},
    {"dialogo-confirmar", 420.0f},
    {"dialogo-punto", 500.0f},
    {"ayuda", 540.0f},
    {"dialogo-ruta", 560.0f},
}};

}  // namespace

const char* id_dialogo(Dialogo d) { return DATOS_DIALOGOS[static_cast<std::size_t>(d)].id; }
float ancho_dialogo(Dialogo d) { return DATOS_DIALOGOS[static_cast<std::size_t>(d)].ancho; }

// With a 1280 × 720 window and ancho 520: content width min(1184, 520) = 520, maximum height 632,
// body height max(552, 120) = 552, body width 508. The floor of 1 keeps every size positive on a
// tiny window.
GeometriaDialogo geometria_dialogo(float w, float h, float ancho) {
    GeometriaDialogo g;
    g.ancho_contenido = std::max(1.0f, std::min(w - 96.0f, ancho));
    g.alto_maximo = std::max(1.0f, h - 88.0f);
    g.alto_cuerpo = std::max(h - 88.0f - 80.0f, 120.0f);
    g.ancho_cuerpo = std::max(1.0f, g.ancho_contenido - 12.0f);
    return g;
}

// For example, 300 available and a 200-wide row give 50; a row wider than the space gives 0, never
// a negative offset.
float desplazamiento_centrado(float disponible, float ancho_fila) {
    return std::max(0.0f, (disponible - ancho_fila) / 2.0f);
}

// ---- Outcomes ----

MarcaVisto marcar_visto(std::optional<MarcaVisto> previa, std::uint64_t marco) {
    MarcaVisto m;
    m.primero = marco;
    // The run goes on while the previous last frame is this one or the one before. Previous {10,
    // 14} at frame 15 gives {10, 15}; at frame 17 a new run {17, 17} starts.
    if (previa && previa->ultimo != 0 && previa->ultimo + 1 >= marco) m.primero = previa->primero;
    m.ultimo = marco;
    return m;
}

// With primero 10, a close counts from frame 10 + MARCOS_GUARDA on.
bool cierre_admitido(const MarcaVisto& marca, std::uint64_t marco) { return marco >= marca.primero + MARCOS_GUARDA; }

bool pedido_cierre(bool fondo_pulsado, bool escape, bool superior, bool lista_abierta) {
    // A backdrop press always asks to close; Escape asks only for the topmost dialog with no list
    // open.
    return fondo_pulsado || (escape && superior && !lista_abierta);
}

// Acceptance is tested first, so it wins when close flags are set in the same frame. Ayuda is
// never accepted and ignores cancelar.
Desenlace decidir(Dialogo d, const Banderas& b, bool cierre_honrado, bool bloqueado) {
    bool aceptado = false;
    switch (d) {
        case Dialogo::Bloque:
        case Dialogo::Confirmar:
        case Dialogo::Ruta:
            aceptado = b.aceptar;
            break;
        case Dialogo::Funcion:
            aceptado = b.aceptar && !bloqueado;
            break;
        case Dialogo::Punto:
            // Quitar accepts the breakpoint dialog even while an invalid condition blocks aceptar.
            aceptado = (b.aceptar && !bloqueado) || b.quitar;
            break;
        case Dialogo::Ayuda:
            break;
    }
    if (aceptado) return Desenlace::Aceptado;
    const bool cancelar = d != Dialogo::Ayuda && b.cancelar;
    if (b.cerrar || cancelar || cierre_honrado) return Desenlace::Cerrado;
    return Desenlace::Abierto;
}

// ---- Kinds ----

std::string_view encabezado_tipo(IndiceTipo t) { return fila_tipo(t).nombre; }

std::string_view descripcion_tipo(IndiceTipo t) { return fila_tipo(t).descripcion; }

// ---- Name buttons ----

std::span<const std::string> nombres_de_expresion(const std::vector<std::string>& nombres) {
    // Only the first MAX_NOMBRES_EXPRESION names, or all of them if fewer.
    return std::span<const std::string>(nombres).first(std::min(nombres.size(), MAX_NOMBRES_EXPRESION));
}

void agregar_nombre(std::string& texto, std::string_view nombre) {
    // "a+b" and "x" give "a+b x"; an empty text just takes "x", and a trailing space is reused.
    if (!texto.empty() && texto.back() != ' ') texto.push_back(' ');
    texto.append(nombre);
}

// ---- Block editor ----

const Funcion& funcion_del_bloque(const Programa& p, const IdBloque& bloque, const IdBloque& visible) {
    // The function whose body holds the block comes first, then the visible one, then the first;
    // p.functions must not be empty.
    for (const Funcion& f : p.functions)
        if (buscar_bloque(f.body, bloque)) return f;
    for (const Funcion& f : p.functions)
        if (f.id == visible) return f;
    return p.functions.front();
}

std::span<const Funcion> funciones_llamables(const Programa& p) {
    if (p.functions.empty()) return {};
    // Every function except the first; empty when the program has none.
    return std::span<const Funcion>(p.functions).subspan(1);
}

// Only the first match is replaced; false when no body holds the id.
bool reemplazar_bloque(const IdBloque& id, Bloque editado, std::vector<Funcion>& funciones) {
    for (Funcion& f : funciones) {
        if (Bloque* b = buscar_bloque_mut(f.body, id)) {
            *b = std::move(editado);
            return true;
        }
    }
    return false;
}

namespace {

// The dialog's fields over the block as it is now: its id, breakpoint and
// child lists are the program's.
Bloque sobre_el_actual(const Bloque& actual, Bloque copia) {
    // A kind change is returned as it stands, without the current block's id or children.
    if (copia.indice() != actual.indice()) return copia;  // the dialog never changes the kind
    copia.id = actual.id;
    copia.breakpoint = actual.breakpoint;
    copia.breakpointCondition = actual.breakpointCondition;
    // Each child list becomes a clone of the program's current one, not the copy taken when the
    // dialog opened.
    for (const auto& [rama, lista] : listas_hijas(copia)) {
        if (const std::vector<Bloque>* ahora = lista_hija(actual, rama)) *lista = clonar_bloques(*ahora);
    }
    return copia;
}

}  // namespace

void aceptar_bloque(Aplicacion& app, Bloque copia, bool nuevo) {
    // A new block's insertion took the undo step.
    editar(app, nuevo ? Regla::MismoPaso : Regla::Completa, [&](Programa& p) {
        auto& fs = p.functions;
        const IdBloque id = copia.id;
        // If the block is gone, the edit changes nothing.
        if (const Bloque* actual = buscar_bloque_en_programa(fs, id)) {
            Bloque editado = sobre_el_actual(*actual, std::move(copia));
            reemplazar_bloque(id, std::move(editado), fs);
        }
    });
}

void cancelar_bloque(Aplicacion& app, const Bloque& copia, bool nuevo) {
    // Cancelling an existing block leaves the program as it is.
    if (!nuevo) return;
    auto& fs = app.programa_actual.functions;
    if (buscar_bloque_en_programa(fs, copia.id) == nullptr) {
        // Already gone with another change: nothing to take out.
        if (app.bloque_seleccionado == copia.id) app.bloque_seleccionado.reset();
        return;
    }
    bool insercion_es_lo_ultimo = false;
    if (!app.pila_deshacer.empty()) {
        Programa sin_bloque = clonar_programa(app.programa_actual);
        (void)quitar_bloque(sin_bloque.functions, copia.id);
        // If removing the block gives exactly the top of the undo stack, the insertion was the
        // last step.
        insercion_es_lo_ultimo = sin_bloque == app.pila_deshacer.back();
    }
    if (insercion_es_lo_ultimo) {
        // Undo restores the state before the insertion instead of adding a removal step.
        deshacer(app);
    } else {
        editar(app, Regla::Completa, [&](Programa& p) { (void)quitar_bloque(p.functions, copia.id); });
    }
    app.bloque_seleccionado.reset();
}

// ---- Function editor ----

std::optional<std::string> error_funcion(const Funcion& copia, const std::vector<Funcion>& funciones) {
    // Checks run in this order and the first failure is the only message.
    if (!es_identificador(copia.name)) return std::string(textos::ERROR_NOMBRE_FUNCION);
    const std::string nombre = clave_funcion(copia.name);
    // The function itself is skipped by id, so keeping its own name is not a repeat.
    for (const Funcion& f : funciones)
        if (f.id != copia.id && tiene_clave(f.name, nombre)) return std::string(textos::ERROR_FUNCION_REPETIDA);
    for (const Param& p : copia.params)
        if (!es_identificador(p.name)) return std::string(textos::ERROR_PARAMETRO);
    // The return variable is checked only when the function returns a value.
    if (copia.returnType != TipoRetorno::None && !es_identificador(copia.returnVar))
        return std::string(textos::ERROR_VARIABLE_RETORNO);
    return std::nullopt;
}

void agregar_parametro(std::vector<Param>& params) {
    Param p;
    // With two parameters the new one is named "p3".
    p.name = "p" + entero_a_texto(static_cast<std::int64_t>(params.size()) + 1);
    params.push_back(std::move(p));
}

void aceptar_funcion(Aplicacion& app, Funcion copia) {
    Funcion f = clonar_funcion(copia);
    const IdBloque id = f.id;
    editar(app, Regla::Completa, [&](Programa& p) {
        auto& fs = p.functions;
        auto it = std::find_if(fs.begin(), fs.end(), [&](const Funcion& g) { return g.id == id; });
        if (it == fs.end()) {
            fs.push_back(std::move(f));
            return;
        }
        // Only name, parameters and return are taken; the body stays the program's.
        const std::string viejo = it->name;
        it->name = f.name;
        it->params = std::move(f.params);
        it->returnType = f.returnType;
        it->returnVar = std::move(f.returnVar);
        // Calls in blocks and inside expressions follow, in the same undo step.
        if (viejo != it->name) renombrar_funcion(fs, viejo, std::string(it->name));
    });
    // The edited or new function becomes the visible one.
    app.funcion_visible = id;
}

// ---- Breakpoint dialog ----

std::optional<std::string> mensaje_condicion(std::string_view condicion) {
    // A blank condition gives no message; otherwise the parser's message, if any.
    if (recortar(condicion).empty()) return std::nullopt;
    return expresion_valida(condicion);
}

bool punto_aceptable(bool pausar, const std::optional<std::string>& mensaje) { return !pausar || !mensaje; }

bool aplicar_punto(Aplicacion& app, const DialogoPunto& punto, bool quitar) {
    // False, with no edit, when the block no longer exists.
    if (!buscar_bloque_en_programa(app.programa_actual.functions, punto.bloque)) return false;
    editar(app, Regla::Punto, [&](Programa& p) {
        Bloque* b = buscar_bloque_en_programa_mut(p.functions, punto.bloque);
        b->breakpoint = punto.pausar && !quitar;
        // The condition is stored trimmed and cleared whenever the breakpoint is off.
        b->breakpointCondition = b->breakpoint ? recortar(punto.condicion) : std::string();
    });
    return true;
}

}  // namespace tolvani
