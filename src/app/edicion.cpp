// The edit rule and the editing operations built on it.
#include "app/aplicacion.hpp"
#include "modelo/arbol.hpp"

namespace tolvani {

// After a change the visible id is set to the function actually shown, so an id that has gone
// falls back to the first function; with no functions it is left unchanged.
void reparar_funcion_visible(Aplicacion& app) {
    if (const Funcion* f = funcion_mostrada(app)) app.funcion_visible = f->id;
}

// Returns the function with that id, else the first one, else null when the program has none.
const Funcion* funcion_mostrada(const Programa& p, std::string_view id) {
    for (const Funcion& f : p.functions)
        if (f.id == id) return &f;
    return p.functions.empty() ? nullptr : &p.functions.front();
}

const Funcion* funcion_mostrada(const Aplicacion& app) {
    return funcion_mostrada(app.programa_actual, app.funcion_visible);
}

namespace {

// The snapshot is the program before the change. Once the stack exceeds MAX_DESHACER, the oldest
// entries are erased until MAX_DESHACER remain, and any new undo step empties redo.
void guardar_instantanea(Aplicacion& app) {
    app.pila_deshacer.push_back(clonar_programa(app.programa_actual));
    if (app.pila_deshacer.size() > MAX_DESHACER)
        app.pila_deshacer.erase(app.pila_deshacer.begin(),
                                app.pila_deshacer.end() - static_cast<std::ptrdiff_t>(MAX_DESHACER));
    app.pila_rehacer.clear();
}

// Every change pushes the backup deadline to RETRASO_RESPALDO after now, so during a burst of
// edits the backup waits until they stop.
void marcar_cambio(Aplicacion& app) {
    ++app.revision;
    app.sucio = true;
    app.respaldo_pendiente = app.ahora() + RETRASO_RESPALDO;
}

}  // namespace

void detener_ejecucion(Aplicacion& app) {
    app.corriendo = false;
    app.paso_a_paso = false;
    app.sesion.reset();  // dropping the run is what stops it
    app.texto_entrada.clear();
}

// Completa stops the run and records an undo step; MismoPaso stops the run without one;
// SinDeshacer and Punto keep the run going. Punto marks the change without moving the backup
// deadline.
void editar(Aplicacion& app, Regla regla, const std::function<void(Programa&)>& cambio) {
    if (regla == Regla::Completa || regla == Regla::MismoPaso) detener_ejecucion(app);
    if (regla == Regla::Completa) guardar_instantanea(app);
    cambio(app.programa_actual);
    // A change without an undo step of its own is in no redo snapshot: a
    // redo would quietly take it back, so the redo list goes.
    if (regla == Regla::SinDeshacer || regla == Regla::Punto) app.pila_rehacer.clear();
    if (regla == Regla::Punto) {
        ++app.revision;
        app.sucio = true;
    } else {
        marcar_cambio(app);
    }
    reparar_funcion_visible(app);
}

bool alternar_punto(Aplicacion& app, const IdBloque& id) {
    // Checking first makes false mean an unknown id and guarantees the pointer inside the lambda
    // is not null; toggling leaves any run going.
    if (!buscar_bloque_en_programa(app.programa_actual.functions, id)) return false;
    editar(app, Regla::Punto, [&](Programa& p) {
        Bloque* b = buscar_bloque_en_programa_mut(p.functions, id);
        b->breakpoint = !b->breakpoint;
    });
    return true;
}

void insertar_bloque(Aplicacion& app, Ubicacion donde, Bloque bloque, bool abrir_editor) {
    // The editor's copy is cloned, and the id saved, before the block is moved into the program.
    if (abrir_editor) app.edicion_bloque = DialogoBloque{clonar_bloque(bloque), true};
    IdBloque id = bloque.id;
    std::vector<Bloque> bloques;
    bloques.push_back(std::move(bloque));
    editar(app, Regla::Completa,
           [&](Programa& p) { insertar_bloques(p.functions, std::move(donde), std::move(bloques)); });
    app.bloque_seleccionado = std::move(id);
}

void insertar_tras_seleccion(Aplicacion& app, Bloque bloque) {
    std::optional<Ubicacion> donde;
    if (app.bloque_seleccionado) {
        auto u = ubicar_bloque_en_programa(app.programa_actual.functions, *app.bloque_seleccionado);
        // Inserting after the selection happens only when the selected block is in the visible
        // function; index + 1 places the new block right after it, at the selected block's own
        // level.
        if (u && u->funcion == app.funcion_visible) {
            ++u->indice;
            donde = std::move(u);
        }
    }
    if (!donde) {
        const Funcion* f = funcion_mostrada(app);
        // Otherwise the block is appended at the end of the visible function's body, or at index 0
        // when funcion_visible names no function.
        const std::size_t n = f != nullptr && f->id == app.funcion_visible ? f->body.size() : 0;
        donde = Ubicacion{app.funcion_visible, std::nullopt, n, Rama::Cuerpo};
    }
    insertar_bloque(app, std::move(*donde), std::move(bloque), true);
}

void eliminar_bloque(Aplicacion& app, const IdBloque& id) {
    // An id that is not found still records an undo step and marks the program changed.
    editar(app, Regla::Completa, [&](Programa& p) { (void)quitar_bloque(p.functions, id); });
    app.bloque_seleccionado.reset();
}

void duplicar_bloque(Aplicacion& app, const IdBloque& id) {
    editar(app, Regla::Completa, [&](Programa& p) {
        auto& fs = p.functions;
        auto donde = ubicar_bloque_en_programa(fs, id);
        const Bloque* original = buscar_bloque_en_programa(fs, id);
        if (!donde || !original) return;
        Bloque copia = clonar_bloque(*original);
        // Fresh ids keep the copy's blocks from sharing ids with the original, right after which
        // the copy is placed.
        renovar_ids(copia);
        ++donde->indice;
        std::vector<Bloque> bloques;
        bloques.push_back(std::move(copia));
        insertar_bloques(fs, *donde, std::move(bloques));
    });
}

// The run stops because it belongs to the program being replaced, and the current program goes
// onto redo.
void deshacer(Aplicacion& app) {
    if (app.pila_deshacer.empty()) return;
    Programa anterior = std::move(app.pila_deshacer.back());
    app.pila_deshacer.pop_back();
    detener_ejecucion(app);
    app.pila_rehacer.push_back(std::move(app.programa_actual));
    app.programa_actual = std::move(anterior);
    reparar_funcion_visible(app);
    marcar_cambio(app);
}

void rehacer(Aplicacion& app) {
    if (app.pila_rehacer.empty()) return;
    Programa siguiente = std::move(app.pila_rehacer.back());
    app.pila_rehacer.pop_back();
    detener_ejecucion(app);
    app.pila_deshacer.push_back(std::move(app.programa_actual));
    app.programa_actual = std::move(siguiente);
    reparar_funcion_visible(app);
    marcar_cambio(app);
}

void ir_a_bloque(Aplicacion& app, const IdBloque& id) {
    for (const Funcion& f : app.programa_actual.functions)
        if (buscar_bloque(f.body, id)) {
            app.funcion_visible = f.id;
            break;
        }
    app.bloque_seleccionado = id;
    // Following the run waits for its next step, or it would pull the view
    // straight back from the block asked for.
    app.ultimo_seguido.reset();
    // Following resumes only once the run's position moves off the block it stands at now.
    if (app.sesion && app.sesion->posicion) app.ultimo_seguido = app.sesion->posicion->bloque;
    app.ir_a = id;
}

}  // namespace tolvani
