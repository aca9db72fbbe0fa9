/*
 * Maps tool arguments to paths and files that must stay inside the project root.
 * mcp_ruta_en_proyecto joins the argument to the root, normalises it by name, fixes its extension,
 * and then resolves links through the deepest existing ancestor before the root-prefix check.
 * Opening, reading and listing go through the root opened by abrir_raiz, passing abrir_en_raiz the
 * path relative to it. mcp_cargar_programa takes a program given inline or read from such a path.
 * listar_programas walks folders for ".tolvani" files and stops at a depth limit, at an entry
 * limit and on link cycles.
 */
#include "mcp/rutas.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "mcp/confinamiento.hpp"
#include "modelo/arbol.hpp"
#include "modelo/lectura.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Lexical normalisation: "." dropped, ".." removes the last name added (never
// the root), empty components (a trailing separator) dropped.
fs::path normalizar(const fs::path& p) {
    // Example: "/a/./b/../c/" gives "/a/c". "a/../../b" gives "b", because a ".." with no name
    // left is ignored.
    fs::path r = p.root_path();
    std::vector<fs::path> nombres;
    for (const fs::path& c : p.relative_path()) {
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            if (!nombres.empty()) nombres.pop_back();
            continue;
        }
        nombres.push_back(c);
    }
    for (const fs::path& n : nombres) r /= n;
    return r;
}

// Compares whole components, not string prefixes, so "/p/project" does not start with "/p/proj".
// An empty root matches every path, which is why mcp_ruta_en_proyecto refuses a root without
// components.
bool empieza_con(const fs::path& ruta, const fs::path& raiz) {
    auto r = ruta.begin();
    for (auto it = raiz.begin(); it != raiz.end(); ++it) {
        if (it->empty()) continue;  // a trailing separator of the root
        if (r == ruta.end() || *r != *it) return false;
        ++r;
    }
    return true;
}

// The deepest part of `p` that exists, made canonical (links followed), with
// the missing names appended. Nothing when an existing entry on the way
// cannot be resolved (a dangling link, a loop of links, no permission): such
// a path could lead anywhere once the missing part is created.
std::optional<fs::path> canonica_por_ancestro(const fs::path& p) {
    // Example: with /proj existing and /proj/nuevo/a.tolvani not, faltan gathers "a.tolvani" and
    // then "nuevo". /proj is made canonical and the names are appended back in reverse, giving
    // /proj/nuevo/a.tolvani.
    std::vector<fs::path> faltan;
    fs::path actual = p;
    for (;;) {
        std::error_code ec;
        fs::file_status st = fs::symlink_status(actual, ec);
        if (!ec && fs::exists(st)) {
            fs::path base = fs::canonical(actual, ec);
            if (ec) return std::nullopt;
            for (auto it = faltan.rbegin(); it != faltan.rend(); ++it) base /= *it;
            return base;
        }
        // Only "no such file" and "not a directory" mean a name is simply missing and the walk
        // climbs on. Any other error refuses the path.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) return std::nullopt;
        if (!actual.has_relative_path()) return std::nullopt;  // not even the top exists
        faltan.push_back(actual.filename());
        actual = actual.parent_path();
    }
}


}  // namespace

// ENXIO is reported as MENSAJE_NO_REGULAR; every other errno uses the system's text from
// texto_errno.
std::string motivo_apertura(int error) { return error == ENXIO ? MENSAJE_NO_REGULAR : texto_errno(error); }

// Removes the root's components from ruta; a path not under the root comes back unchanged.
// Example: raiz /proj with ruta /proj/d/x.tolvani gives d/x.tolvani. A ruta equal to raiz gives an
// empty path, which is how the root folder itself is recognised.
fs::path ruta_relativa(const fs::path& raiz, const fs::path& ruta) {
    if (!empieza_con(ruta, raiz)) return ruta;
    auto r = ruta.begin();
    for (auto it = raiz.begin(); it != raiz.end(); ++it) {
        if (it->empty()) continue;
        ++r;
    }
    fs::path resto;
    for (; r != ruta.end(); ++r)
        if (!r->empty()) resto /= *r;
    return resto;
}

// With no extension, any existing or missing path inside the root is accepted, the root folder
// included.
ResultadoMcp<fs::path> mcp_ruta_en_proyecto(const fs::path& raiz, std::string_view argumento) {
    return mcp_ruta_en_proyecto(raiz, argumento, {});
}

ResultadoMcp<fs::path> mcp_ruta_en_proyecto(const fs::path& raiz, std::string_view argumento,
                                            std::string_view extension, std::string_view nombre) {
    ResultadoMcp<fs::path> r;
    // Untrimmed: a control character at either end is refused too.
    if (auto rechazo = rechazo_ruta_externa(argumento, rellenar("'{}'", {nombre}))) {
        r.error = *rechazo + ".";
        return r;
    }
    auto fuera = [&] {
        r.error = rellenar("La ruta '{}' está fuera del proyecto ({}).", {argumento, raiz.string()});
        return r;
    };
    // A root without components would contain every path.
    if (raiz.empty() || !raiz.has_relative_path()) return fuera();

    // Only the path is trimmed; the check above saw the raw text. An absolute argument replaces
    // the root, and an empty one means the root.
    const fs::path dado(recortar(argumento));
    fs::path unida = dado.is_absolute() ? dado : (dado.empty() ? raiz : raiz / dado);
    // Normalising before resolving makes ".." act on names. Example: with root /proj,
    // "sub/../../x" becomes "/x", which the prefix check below refuses.
    fs::path normal = normalizar(unida);
    // Said plainly, not as a way out of the project.
    if (normal.native().size() >= PATH_MAX) {
        r.error = MENSAJE_NOMBRE_LARGO;
        return r;
    }
    for (const fs::path& c : normal)
        if (c.native().size() > NAME_MAX) {
            r.error = MENSAJE_NOMBRE_LARGO;
            return r;
        }
    // The extension is fixed before the check, so the file written is the
    // file checked.
    if (!extension.empty() && normal.extension() != extension) {
        // Example: with ".tolvani", "notas.txt" becomes "notas.tolvani" and "prog" becomes
        // "prog.tolvani". A path with no file name, such as "/", cannot take an extension and is
        // refused.
        if (!normal.has_filename()) return fuera();
        normal.replace_extension(extension);
    }
    std::optional<fs::path> canonica = canonica_por_ancestro(normal);
    // Checked on the canonical form, so a link inside the project that points out of it is
    // refused.
    if (!canonica || !empieza_con(*canonica, raiz)) return fuera();
    // A file to be written can never be the root folder itself.
    if (!extension.empty() && ruta_relativa(raiz, *canonica).empty()) return fuera();
    r.valor = std::move(*canonica);
    return r;
}

namespace {

// The compact text of the object (or null, an empty object) given as
// "programa", with "format" and "version" set when absent: the text a copy
// with them set would dump to (keys in byte order), without copying a
// program that may take most of the request's memory.
std::string texto_de_argumento(const json& valor) {
    static const json formato = "tolvani";
    static const json version = 1;
    // nlohmann::json's default object is a std::map, so members arrive in key byte order and
    // miembros starts sorted. lower_bound then finds where a missing key belongs.
    std::vector<std::pair<std::string_view, const json*>> miembros;
    if (valor.is_object())
        for (auto it = valor.begin(); it != valor.end(); ++it) miembros.emplace_back(it.key(), &it.value());
    auto agregar = [&](std::string_view clave, const json& v) {
        auto donde = std::lower_bound(miembros.begin(), miembros.end(), clave,
                                      [](const auto& m, std::string_view k) { return m.first < k; });
        // An existing "format" or "version" member is kept with whatever value it has.
        if (donde == miembros.end() || donde->first != clave) miembros.emplace(donde, clave, &v);
    };
    agregar("format", formato);
    agregar("version", version);
    // Example: {"nodes": []} is written as {"format":"tolvani","nodes":[],"version":1}.
    std::string s = "{";
    for (const auto& [clave, v] : miembros) {
        // A size above 1 means some member follows the opening brace, so a comma is needed.
        if (s.size() > 1) s += ',';
        s += '"';
        escribir_texto_json(s, clave, false);
        s += "\":";
        volcar_json_en(s, *v, false, false);
    }
    s += '}';
    return s;
}

}  // namespace

// When ruta is not under raiz, fails with EXDEV's text before anything is opened. O_NONBLOCK keeps
// opening a FIFO from blocking. O_NOFOLLOW is added unless seguir_enlace_final is set.
Descriptor abrir_archivo_proyecto(const fs::path& raiz, const fs::path& ruta, std::string& error,
                                  bool seguir_enlace_final) {
    RaizAbierta r = abrir_raiz(raiz, error);
    if (!r.fd) return {};
    if (!empieza_con(ruta, raiz)) {
        error = texto_errno(EXDEV);
        return {};
    }
    int banderas = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (seguir_enlace_final ? 0 : O_NOFOLLOW);
    int fd = abrir_en_raiz(r, ruta_relativa(raiz, ruta), banderas);
    if (fd < 0) {
        // abrir_en_raiz reports a failure as a negated errno.
        error = motivo_apertura(-fd);
        return {};
    }
    return Descriptor(fd);
}

// If the open fails, its reason is left in error and no read is tried.
bool leer_archivo_proyecto(const fs::path& raiz, const fs::path& ruta, std::string& texto, std::string& error,
                           bool seguir_enlace_final) {
    Descriptor fd = abrir_archivo_proyecto(raiz, ruta, error, seguir_enlace_final);
    return fd && leer_texto_utf8_fd(fd.get(), texto, error);
}

// Gives callers that have no request budget a local Cota of their own.
ProgramaLeido mcp_cargar_programa(const fs::path& raiz, const json& argumentos) {
    Cota sin_cota;
    return mcp_cargar_programa(raiz, argumentos, sin_cota);
}

// Precedence: a non-null "programa" wins over "ruta", and a null one falls through to "ruta". A
// non-object argumentos, or neither member usable, gives the "Falta" error.
ProgramaLeido mcp_cargar_programa(const fs::path& raiz, const json& argumentos, Cota& cota) {
    ProgramaLeido r;
    if (argumentos.is_object()) {
        auto p = argumentos.find("programa");
        if (p != argumentos.end() && !p->is_null()) {
            std::optional<json> leido;
            const json* valor = &*p;
            // antes marks the charge before parsing, so the parse's cost can be released once the
            // value is written back as text.
            const std::size_t antes = cota.usada();
            if (p->is_string()) {
                // A program given as text is charged while its value is held.
                std::string error;
                try {
                    // Running out of budget while parsing becomes the error text instead of an
                    // exception.
                    leido = leer_json(p->get_ref<const std::string&>(), &error, cota);
                } catch (const CotaAgotada& e) {
                    r.error = e.mensaje();
                    return r;
                }
                if (!leido) {
                    r.error = rellenar("'programa' no es JSON: {}", {error});
                    return r;
                }
                valor = &*leido;
            }
            // The document reader also takes a program written as an array
            // by position; an argument is only ever an object.
            if (!valor->is_null() && !valor->is_object()) {
                r.error = "'programa' no es un objeto JSON.";
                return r;
            }
            // The text is built before leido is reset, because valor may point into it.
            // leer_programa then charges the same cota for the final parse.
            std::string texto = texto_de_argumento(*valor);
            leido.reset();
            cota.soltar(cota.usada() - antes);
            return leer_programa(texto, cota);
        }
        auto ru = argumentos.find("ruta");
        if (ru != argumentos.end() && ru->is_string()) {
            // No extension is forced here, so "ruta" may name any file inside the project.
            auto ruta = mcp_ruta_en_proyecto(raiz, ru->get_ref<const std::string&>());
            if (!ruta) {
                r.error = std::move(ruta.error);
                return r;
            }
            std::string texto, error;
            if (!leer_archivo_proyecto(raiz, *ruta.valor, texto, error)) {
                r.error = rellenar("No se pudo leer {}: {}", {ruta.valor->string(), error});
                return r;
            }
            return leer_programa(texto, cota);
        }
    }
    r.error = "Falta 'programa' (objeto JSON) o 'ruta' (archivo .tolvani).";
    return r;
}

// valor holding nullopt selects the main function: no "funcion", not a text, blank, or "main" in
// any letter case. valor holding a name gives that function's name as stored. No valor and an
// error mean nothing matched.
ResultadoMcp<std::optional<std::string>> mcp_argumento_funcion(const std::vector<Funcion>& funciones,
                                                               const json& argumentos) {
    ResultadoMcp<std::optional<std::string>> r;
    r.valor.emplace();
    if (!argumentos.is_object()) return r;
    auto f = argumentos.find("funcion");
    if (f == argumentos.end() || !f->is_string()) return r;
    std::string nombre = recortar(f->get_ref<const std::string&>());
    if (nombre.empty()) return r;
    // Folds only ASCII letters and only four-character names, so "MAIN" and "Main" select main
    // while "main2" is looked up.
    if (nombre.size() == 4) {
        std::string bajo = nombre;
        for (char& c : bajo)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (bajo == "main") return r;
    }
    if (const Funcion* hallada = buscar_funcion(funciones, nombre)) {
        r.valor->emplace(hallada->name);
        return r;
    }
    r.valor.reset();
    r.error = rellenar("No existe la función '{}'", {nombre});
    return r;
}

namespace {

// State shared by the whole walk: rutas collects the matches, and camino holds the folders on the
// current descent so cycles can be detected. entradas counts entries across all folders, and
// completo turns false once MAX_ENTRADAS_LISTADO is passed.
struct Listado {
    const RaizAbierta* raiz = nullptr;  // null: links followed anywhere
    std::vector<fs::path>& rutas;
    std::vector<std::pair<dev_t, ino_t>> camino;  // folders entered, outermost first
    std::size_t entradas = 0;
    bool completo = true;
};

// Applied only to folders, so a hidden ".x.tolvani" file is still listed.
bool carpeta_excluida(const std::string& nombre) {
    return nombre.starts_with(".") || nombre == "target" || nombre == "node_modules";
}

// `carpeta` is open for reading and is consumed.
void listar_en(Descriptor carpeta, const fs::path& ruta, const fs::path& relativa, unsigned profundidad,
               Listado& l) {
    // Starting from 0, folders at depths 0 to 6 are read; a depth-7 folder is opened and closed
    // without being read.
    if (profundidad >= 7) return;
    struct stat propia {};
    if (::fstat(carpeta.get(), &propia) != 0) return;
    const int fd = carpeta.get();
    // readdir works on a duplicate because closedir closes the descriptor it owns, while fd stays
    // with carpeta for fstatat and openat.
    int para_leer = ::dup(fd);
    if (para_leer < 0) return;
    DIR* d = ::fdopendir(para_leer);
    if (d == nullptr) {
        ::close(para_leer);
        return;
    }
    // Pushed before reading and popped at the end, so camino holds exactly the folders of the
    // current descent.
    l.camino.emplace_back(propia.st_dev, propia.st_ino);
    while (dirent* e = ::readdir(d)) {
        const std::string nombre = e->d_name;
        if (nombre == "." || nombre == "..") continue;
        // Counted before the test, so the walk stops at the first entry past the limit. completo
        // being false then unwinds every level through the break below.
        if (++l.entradas > MAX_ENTRADAS_LISTADO) {
            l.completo = false;
            break;
        }
        const fs::path hijo = ruta / nombre;
        const fs::path hijo_rel = relativa / nombre;
        struct stat st {};
        // Stat'ed without following links, so a link is seen as a link. An entry that cannot be
        // stat'ed is not treated as a folder, but it is still listed if its name ends in
        // ".tolvani".
        bool conocido = ::fstatat(fd, nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        const bool enlace = conocido && S_ISLNK(st.st_mode);
        Descriptor destino;  // an open link target, inside the root
        if (enlace) {
            if (l.raiz) {
                // A link is followed only while it stays inside the project.
                int t = abrir_en_raiz(*l.raiz, hijo_rel, O_PATH);
                // A link that cannot be opened inside the root is skipped entirely, even when its
                // name ends in ".tolvani".
                if (t < 0) continue;
                destino = Descriptor(t);
                conocido = ::fstat(t, &st) == 0;
            } else {
                // Without a root, the link's target is stat'ed wherever it points.
                conocido = ::fstatat(fd, nombre.c_str(), &st, 0) == 0;
            }
        }
        const bool es_carpeta = conocido && S_ISDIR(st.st_mode);
        if (es_carpeta && !carpeta_excluida(nombre)) {
            // Compared by device and inode, so a link back to an ancestor under another name is
            // still caught.
            bool ya_entrada = false;
            for (const auto& [dev, ino] : l.camino)
                if (dev == st.st_dev && ino == st.st_ino) ya_entrada = true;
            if (ya_entrada) continue;  // a link back up: entering again never ends
            int h = -1;
            if (destino)
                h = ::openat(destino.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            else
                h = ::openat(fd, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (l.raiz ? O_NOFOLLOW : 0));
            if (h < 0) continue;
            listar_en(Descriptor(h), hijo, hijo_rel, profundidad + 1, l);
            if (!l.completo) break;
        } else if (hijo.extension() == ".tolvani") {
            l.rutas.push_back(hijo);
        }
    }
    ::closedir(d);
    l.camino.pop_back();
}

// Path operator< compares component by component. Example: "a/b.tolvani" sorts before
// "a-b.tolvani", though plain string order would put it after. Entries already in rutas before the
// call are sorted too.
void ordenar(std::vector<fs::path>& rutas) {
    std::stable_sort(rutas.begin(), rutas.end(), [](const fs::path& a, const fs::path& b) { return a < b; });
}

}  // namespace

// With no root, links are followed wherever they point. A folder that cannot be opened adds
// nothing and still returns true; false only means the entry limit was passed.
bool listar_programas(const fs::path& carpeta, std::vector<fs::path>& rutas, unsigned profundidad) {
    Listado l{nullptr, rutas, {}, 0, true};
    int fd = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) listar_en(Descriptor(fd), carpeta, {}, profundidad, l);
    ordenar(rutas);
    return l.completo;
}

bool listar_programas(const fs::path& carpeta, std::vector<fs::path>& rutas, unsigned profundidad,
                      const fs::path& raiz) {
    // An empty raiz means the unrestricted walk.
    if (raiz.empty()) return listar_programas(carpeta, rutas, profundidad);
    std::string error;
    RaizAbierta r = abrir_raiz(raiz, error);
    Listado l{&r, rutas, {}, 0, true};
    // If the root cannot be opened or carpeta is not under it, nothing is listed and the result is
    // still true.
    if (r.fd && empieza_con(carpeta, raiz)) {
        const fs::path relativa = ruta_relativa(raiz, carpeta);
        int fd = abrir_en_raiz(r, relativa, O_RDONLY | O_DIRECTORY);
        if (fd >= 0) listar_en(Descriptor(fd), carpeta, relativa, profundidad, l);
    }
    ordenar(rutas);
    return l.completo;
}

// A non-array gives an empty list. Each non-text element is kept as its JSON text, so [1, "a"]
// gives "1" and "a".
std::vector<std::string> lista_de_textos(const json& valor) {
    std::vector<std::string> r;
    if (!valor.is_array()) return r;
    r.reserve(valor.size());
    for (const json& e : valor) {
        if (e.is_string())
            r.push_back(e.get_ref<const std::string&>());
        else
            r.push_back(volcar_json(e, false));
    }
    return r;
}

}  // namespace tolvani
