/*
 * Runs the editor's path dialog behind elegir_ruta. The system chooser is tried first; only when
 * it returns nothing and reports that it has no chooser is a DialogoRuta stored in the Aplicacion,
 * with its field filled with the starting folder and the proposed name. While the dialog is open,
 * archivos_en_carpeta and elegir_de_lista both work from carpeta_del_campo, the folder the field
 * points into right now. aceptar_dialogo_ruta applies revisar_ruta's checks and keeps the dialog
 * open with the reason when they refuse the path. It asks once before replacing an existing file,
 * and otherwise closes the dialog and dispatches to open, import, save or export.
 */
#include "app/dialogo_ruta.hpp"

#include <algorithm>
#include <cstdlib>

#include "app/importar.hpp"
#include "modelo/lectura.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace fs = std::filesystem;

namespace {

// The failure is absorbed into the error_code, so a path that cannot be examined counts as not a
// folder and callers fall back instead of throwing.
bool es_carpeta(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// The field as a path: "~" is the home folder, and a relative path starts
// at the dialog's folder.
fs::path resolver(const DialogoRuta& d, const std::string& t) {
    // Only a bare "~" or "~/..." is expanded, and "~name" stays a relative name. With
    // HOME=/home/x, "~/a.tolvani" gives /home/x/a.tolvani. When HOME is unset or empty, the text
    // falls through and is taken relative to the dialog's folder.
    if (!t.empty() && t[0] == '~' && (t.size() == 1 || t[1] == '/')) {
        if (const char* casa = std::getenv("HOME"); casa != nullptr && *casa != '\0')
            return fs::path(casa) / t.substr(std::min<std::size_t>(2, t.size()));
    }
    // An absolute path is returned as typed; a relative one is joined onto d.carpeta.
    fs::path p(t);
    return p.is_absolute() ? p : d.carpeta / p;
}

// Open and import need a file that already exists, while save and export create or replace one.
bool para_leer(PropositoRuta p) { return p == PropositoRuta::Abrir || p == PropositoRuta::Importar; }

}  // namespace

// An empty field, or one that rechazo_ruta_externa refuses, falls back to the dialog's folder.
fs::path carpeta_del_campo(const DialogoRuta& d) {
    const std::string t = recortar(d.texto);
    if (t.empty() || rechazo_ruta_externa(d.texto, {})) return d.carpeta;
    const fs::path p = resolver(d, t);
    // A trailing "/" means the field names a folder; otherwise its last component is taken as a
    // file name, so "/tmp/x/prog" points into "/tmp/x".
    const fs::path c = t.back() == '/' ? p : p.parent_path();
    return es_carpeta(c) ? c : d.carpeta;
}

// Candidates are tried in priority order and the first absolute, existing folder wins; "/" is the
// last resort.
fs::path carpeta_inicial(const Aplicacion& app) {
    std::vector<fs::path> candidatas;
    if (app.ruta_actual) candidatas.push_back(fs::absolute(*app.ruta_actual).parent_path());
    if (!app.ajustes.recientes.empty()) candidatas.push_back(fs::path(app.ajustes.recientes.front()).parent_path());
    std::error_code ec;
    // On failure current_path leaves an empty path, which the !c.empty() test below skips, as it
    // also skips an empty HOME.
    candidatas.push_back(fs::current_path(ec));
    if (const char* casa = std::getenv("HOME")) candidatas.emplace_back(casa);
    for (const fs::path& c : candidatas)
        if (!c.empty() && c.is_absolute() && es_carpeta(c)) return c;
    return "/";
}

std::optional<fs::path> elegir_ruta(Aplicacion& app, PropositoRuta proposito, const std::optional<std::string>& titulo,
                                    const FiltroArchivo& filtro, const std::string& nombre_propuesto,
                                    std::string contenido) {
    DialogosArchivo& dialogos = *app.puertos.dialogos;
    // Abrir and Importar use the open chooser with an empty default title; save and export use the
    // save chooser with the proposed name.
    auto ruta = proposito == PropositoRuta::Abrir || proposito == PropositoRuta::Importar
                    ? dialogos.abrir(titulo.value_or(""), filtro)
                    : dialogos.guardar(titulo, filtro, nombre_propuesto);
    // A chosen path, or a cancel from a chooser that does exist, is returned as it is; only a
    // missing chooser opens the editor's own dialog.
    if (ruta || !dialogos.sin_selector()) return ruta;

    DialogoRuta d;
    d.proposito = proposito;
    d.titulo = titulo.value_or("Exportar");
    d.filtro = filtro;
    d.carpeta = carpeta_inicial(app);
    // carpeta_inicial never returns an empty path, so back() is valid. "/home/x" plus
    // "prog.tolvani" gives "/home/x/prog.tolvani", and "/" gets no second slash.
    d.texto = d.carpeta.string();
    if (d.texto.back() != '/') d.texto += '/';
    d.texto += nombre_propuesto;
    d.contenido = std::move(contenido);
    app.dialogo_ruta = std::move(d);
    // Nothing is returned here; aceptar_dialogo_ruta finishes the action once the path is
    // accepted.
    return std::nullopt;
}

RevisionRuta revisar_ruta(const DialogoRuta& d) {
    auto rechazo = [](std::string texto) { return RevisionRuta{std::nullopt, std::move(texto)}; };
    // The external-path check runs on the raw text, before blanks are trimmed.
    if (auto r = rechazo_ruta_externa(d.texto, "La ruta")) return rechazo(*r + ".");
    const std::string t = recortar(d.texto);
    if (t.empty()) return rechazo("Escribe la ruta del archivo.");
    fs::path ruta = resolver(d, t);
    // The message names the last component, or the whole path when there is none, as with "/".
    if (t.back() == '/' || es_carpeta(ruta))
        return rechazo(rellenar("\"{}\" es una carpeta: escribe también el nombre del archivo.",
                                {nombre_mostrado(ruta).empty() ? ruta.string() : nombre_mostrado(ruta)}));
    // The extension is added before the length checks, so its bytes count toward both limits.
    if (d.proposito == PropositoRuta::Guardar) ruta = con_extension_tolvani(std::move(ruta));
    for (const auto& parte : ruta)
        if (parte.native().size() > MAX_BYTES_NOMBRE)
            return rechazo(rellenar("El nombre es demasiado largo: cada parte de la ruta admite hasta {} bytes.",
                                    {std::to_string(MAX_BYTES_NOMBRE)}));
    if (ruta.native().size() > MAX_BYTES_RUTA)
        return rechazo(rellenar("La ruta es demasiado larga: admite hasta {} bytes.", {std::to_string(MAX_BYTES_RUTA)}));
    const fs::path carpeta = ruta.parent_path();
    // Tells a parent that exists but is not a folder apart from one that is missing.
    if (!es_carpeta(carpeta)) {
        std::error_code ec;
        if (fs::exists(carpeta, ec))
            return rechazo(rellenar("\"{}\" no es una carpeta.", {carpeta.string()}));
        return rechazo(rellenar("La carpeta \"{}\" no existe.", {carpeta.string()}));
    }
    std::error_code ec;
    if (para_leer(d.proposito) && !fs::exists(ruta, ec))
        return rechazo(rellenar("El archivo \"{}\" no existe en esa carpeta.", {nombre_mostrado(ruta)}));
    return {std::move(ruta), {}};
}

void aceptar_dialogo_ruta(Aplicacion& app) {
    if (!app.dialogo_ruta) return;
    DialogoRuta& d = *app.dialogo_ruta;
    RevisionRuta r = revisar_ruta(d);
    // A refusal clears the replace warning, so an existing file is asked about again on its next
    // acceptance; enfocar hands the keyboard back to the field.
    if (!r.ruta) {
        d.rechazo = std::move(r.rechazo);
        d.reemplazo_avisado.reset();
        d.enfocar = true;
        return;
    }
    std::error_code ec;
    // symlink_status makes a dangling link count as existing. The first Aceptar on an existing
    // path records it and refuses; a second Aceptar on the same path passes; a different existing
    // path asks again.
    if (!para_leer(d.proposito) && fs::exists(fs::symlink_status(*r.ruta, ec)) && d.reemplazo_avisado != *r.ruta) {
        d.rechazo = rellenar("\"{}\" ya existe. Pulsa «Aceptar» otra vez para reemplazarlo.", {nombre_mostrado(*r.ruta)});
        d.reemplazo_avisado = *r.ruta;
        d.enfocar = true;
        return;
    }
    // The state is moved out and the optional cleared before the action runs, so the action finds
    // no dialog open; the export text survives in cerrado.
    DialogoRuta cerrado = std::move(d);
    app.dialogo_ruta.reset();
    switch (cerrado.proposito) {
        case PropositoRuta::Abrir: abrir_archivo(app, *r.ruta); break;
        case PropositoRuta::Importar: importar_funciones_de(app, *r.ruta); break;
        case PropositoRuta::Guardar: guardar_en(app, *r.ruta); break;
        case PropositoRuta::Exportar: exportar_a(app, *r.ruta, cerrado.contenido); break;
    }
}

std::vector<std::string> archivos_en_carpeta(const DialogoRuta& d, std::size_t maximo) {
    std::vector<std::string> nombres;
    std::error_code ec;
    // With skip_permission_denied and ec, a folder that is missing or unreadable sets ec, the loop
    // never runs, and the list comes back empty.
    fs::directory_iterator it(carpeta_del_campo(d), fs::directory_options::skip_permission_denied, ec);
    const std::string sufijo = "." + d.filtro.extension;
    // A huge folder is not read to its end: the field takes any name anyway.
    for (std::size_t vistos = 0; !ec && it != fs::directory_iterator() && vistos < 20 * maximo;
         it.increment(ec), ++vistos) {
        const std::string nombre = nombre_mostrado(it->path());
        // A name must be longer than the suffix, so a file called just ".tolvani" is skipped; only
        // regular files are listed.
        if (nombre.size() <= sufijo.size() || !nombre.ends_with(sufijo) || !it->is_regular_file(ec)) continue;
        nombres.push_back(nombre);
    }
    // Sorting happens only over the entries read, at most 20 × maximo, so the result is the first
    // maximo names in order among those, not necessarily across the whole folder.
    std::sort(nombres.begin(), nombres.end());
    if (nombres.size() > maximo) nombres.resize(maximo);
    return nombres;
}

// The field becomes the pointed-into folder plus the picked name, and any earlier refusal message
// is cleared.
void elegir_de_lista(DialogoRuta& d, const std::string& nombre) {
    std::string c = carpeta_del_campo(d).string();
    if (c.back() != '/') c += '/';
    d.texto = c + nombre;
    d.rechazo.reset();
}

}  // namespace tolvani
