// Loading, creating, saving and exporting programs, and the confirmation
// that guards unsaved changes.
#include "app/aplicacion.hpp"
#include "app/avisos_archivo.hpp"
#include "app/dialogo_ruta.hpp"
#include "app/documento_app.hpp"
#include "diagrama/svg.hpp"
#include "exportar/pseudocodigo.hpp"
#include "modelo/arbol.hpp"
#include "modelo/archivo.hpp"
#include "modelo/ejemplos.hpp"
#include "modelo/lectura.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace fs = std::filesystem;

namespace {

// True when the last component has an extension: a "." after its first
// character (".perfil" has none; a missing last component or ".." has none).
bool tiene_extension(const fs::path& ruta) {
    // Searching from index 1 means a leading dot does not count, so "a.b" has an extension and
    // ".b" does not.
    const std::string nombre = nombre_mostrado(ruta);
    return !nombre.empty() && nombre.find('.', 1) != std::string::npos;
}

}  // namespace

// A path that already has any extension is returned as given, so "x.txt" stays "x.txt". Otherwise
// trailing slashes are stripped first, so the extension attaches to the last named component: for
// "prog/" the name read is "prog", and the editor's extension is appended to that.
fs::path con_extension_tolvani(fs::path ruta) {
    if (tiene_extension(ruta)) return ruta;
    std::string s = ruta.native();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    fs::path limpia(s);
    const std::string nombre = nombre_mostrado(limpia);
    // Nothing to put an extension on: the write itself reports the problem.
    if (nombre.empty() || nombre == "..") return ruta;
    limpia += ".tolvani";
    return limpia;
}

// Deleting a function, and any action while there are no unsaved changes, runs at once. Any other
// action is stored inside the confirmation together with its texts, so nothing happens until that
// confirmation is answered.
void pedir_accion(Aplicacion& app, AccionArchivo accion) {
    if (std::holds_alternative<accion::EliminarFuncion>(accion) || !app.sucio) {
        ejecutar_accion_pendiente(app, std::move(accion));
        return;
    }
    app.confirmacion = Confirmacion{
        "Cambios sin guardar",
        "¿Descartar los cambios?",
        "El programa actual tiene cambios que no se han guardado.",
        "Descartar",
        std::move(accion),
        true,
    };
}

// Dispatches on the variant's alternative. A value holding none of the five handled alternatives
// does nothing.
void ejecutar_accion_pendiente(Aplicacion& app, AccionArchivo accion) {
    if (std::holds_alternative<accion::Nuevo>(accion)) {
        reemplazar_programa(app, nuevo_programa(), std::nullopt);
    } else if (auto* e = std::get_if<accion::Ejemplo>(&accion)) {
        // An example index past the end of EJEMPLOS is ignored, leaving the current program in
        // place.
        if (e->indice < EJEMPLOS.size()) reemplazar_programa(app, EJEMPLOS[e->indice].construir(), std::nullopt);
    } else if (std::holds_alternative<accion::Abrir>(accion)) {
        // When elegir_ruta yields no path, nothing is opened and the current program stays.
        if (auto ruta = elegir_ruta(app, PropositoRuta::Abrir, std::string("Abrir programa"), FILTRO_TOLVANI, {}))
            abrir_archivo(app, *ruta);
    } else if (auto* r = std::get_if<accion::AbrirRuta>(&accion)) {
        abrir_archivo(app, r->ruta);
    } else if (auto* f = std::get_if<accion::EliminarFuncion>(&accion)) {
        // Only a deletion of Main could leave no function; the list never offers it.
        editar(app, Regla::Completa, [&](Programa& p) {
            // Every function whose id matches is removed, not only the first.
            std::erase_if(p.functions, [&](const Funcion& g) { return g.id == f->funcion; });
        });
    }
}

// Any run is stopped before the swap, so that no session keeps stepping the old program. The
// visible function becomes the first one, which requires the new program to hold at least one
// function. Bumping revision makes the validation and diagram caches, both keyed on it, rebuild on
// their next read.
void reemplazar_programa(Aplicacion& app, Programa programa, std::optional<fs::path> ruta) {
    detener_ejecucion(app);
    app.programa_actual = std::move(programa);
    app.pila_deshacer.clear();
    app.pila_rehacer.clear();
    app.funcion_visible = app.programa_actual.functions.front().id;
    app.bloque_seleccionado.reset();
    app.ruta_actual = std::move(ruta);
    ++app.revision;
    app.sucio = false;
    app.centrar_pendiente = true;
    app.respaldo_pendiente = app.ahora();
    // What the panels remember belongs to the program they showed.
    app.memoria_variables.reset();
    app.memoria_filas.reset();
    app.memoria_lienzo.reset();
}

// On a read failure only the error notice is shown, and the open program, its path and its unsaved
// mark are left untouched.
void abrir_archivo(Aplicacion& app, const fs::path& ruta) {
    std::string motivo;
    auto programa = leer_documento(ruta, motivo);
    if (!programa) {
        mostrar_aviso(app, aviso_fallo_archivo(OperacionArchivo::Abrir, ruta, motivo), TipoAviso::Error);
        return;
    }
    reemplazar_programa(app, std::move(*programa), ruta);
    agregar_reciente(app.ajustes, ruta.string());
    mostrar_aviso(app, rellenar("Abierto: {}", {nombre_mostrado(ruta)}), TipoAviso::Info);
}

// A plain save reuses the current path. "Save as", or a program that has no path yet, asks for one
// proposed from the title; the chosen path gets the extension only when it has none.
void guardar_programa(Aplicacion& app, bool guardar_como) {
    if (!guardar_como && app.ruta_actual) {
        guardar_en(app, *app.ruta_actual);
        return;
    }
    auto elegido = elegir_ruta(app, PropositoRuta::Guardar, std::string("Guardar programa"), FILTRO_TOLVANI,
                               rellenar("{}.tolvani", {nombre_de_archivo(app.programa_actual.title)}));
    if (elegido) guardar_en(app, con_extension_tolvani(std::move(*elegido)));
}

void guardar_en(Aplicacion& app, fs::path destino) {
    const std::optional<std::string> texto = documento_acotado(app.programa_actual);
    // A missing text means the document is over the size bound, so the size reason is used instead
    // of writing. Otherwise escribir_documento returns a reason only when the write failed.
    if (auto motivo = texto ? escribir_documento(destino, *texto) : motivo_demasiado_grande()) {
        mostrar_aviso(app, aviso_fallo_archivo(OperacionArchivo::Guardar, destino, *motivo), TipoAviso::Error);
        return;
    }
    // The unsaved mark, the recent list and the current path change only after a successful write.
    // A failed save therefore keeps the previous path and still counts as unsaved.
    app.sucio = false;
    agregar_reciente(app.ajustes, destino.string());
    mostrar_aviso(app, rellenar("Guardado: {}", {nombre_mostrado(destino)}), TipoAviso::Info);
    app.ruta_actual = std::move(destino);
}

void exportar_archivo(Aplicacion& app, std::string texto, const std::string& extension,
                      const std::string& nombre_filtro) {
    const std::string propuesto = rellenar("{}.{}", {nombre_de_archivo(app.programa_actual.title), extension});
    // The text goes along with the editor's own dialog when that one asks.
    std::string guardado = texto;
    // The copy is what moves into the dialog, because the original text is still needed to write
    // the file once a path comes back.
    auto ruta = elegir_ruta(app, PropositoRuta::Exportar, std::nullopt, FiltroArchivo{nombre_filtro, extension},
                            propuesto, std::move(guardado));
    if (ruta) exportar_a(app, *ruta, texto);
}

void exportar_a(Aplicacion& app, const fs::path& ruta, std::string_view texto) {
    // Only a failed write yields a reason; success shows the file name.
    if (auto motivo = escribir_texto_archivo(ruta, texto, OperacionArchivo::Exportar)) {
        mostrar_aviso(app, aviso_fallo_archivo(OperacionArchivo::Exportar, ruta, *motivo), TipoAviso::Error);
        return;
    }
    mostrar_aviso(app, rellenar("Exportado: {}", {nombre_mostrado(ruta)}), TipoAviso::Info);
}

// The export goes through the diagram cache, so exporting an unchanged function does not lay it
// out again. With no function shown, nothing is exported.
void exportar_svg(Aplicacion& app, const MedidorTexto& medidor) {
    const Funcion* f = refrescar_cache_diagrama(app, medidor);
    if (!f) return;
    std::string titulo = rellenar("{} — {}", {app.programa_actual.title, f->name});
    exportar_archivo(app, diagrama_a_svg(app.cache_diagrama.diagrama, titulo), "svg", "Imagen SVG");
}

const Funcion* refrescar_cache_diagrama(Aplicacion& app, const MedidorTexto& medidor) {
    const Funcion* f = funcion_mostrada(app);
    if (f == nullptr) return nullptr;
    auto& cache = app.cache_diagrama;
    // The cache is reused only when both the shown function and the program revision match.
    if (cache.funcion == app.funcion_visible && cache.revision == app.revision) return f;
    cache.diagrama = diagramar_funcion(*f, medidor);
    // Switching functions asks for the canvas to be re-centred; a new revision of the same
    // function does not.
    if (cache.funcion != app.funcion_visible) app.centrar_pendiente = true;
    cache.funcion = app.funcion_visible;
    cache.revision = app.revision;
    return f;
}

void exportar_pseudocodigo(Aplicacion& app) {
    exportar_archivo(app, pseudocodigo_programa(app.programa_actual), "txt", "Texto");
}

}  // namespace tolvani
