#include "mcp/rutas.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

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
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) return std::nullopt;
        if (!actual.has_relative_path()) return std::nullopt;  // not even the top exists
        faltan.push_back(actual.filename());
        actual = actual.parent_path();
    }
}


}  // namespace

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

ResultadoMcp<fs::path> mcp_ruta_en_proyecto(const fs::path& raiz, std::string_view argumento) {
    return mcp_ruta_en_proyecto(raiz, argumento, {});
}

ResultadoMcp<fs::path> mcp_ruta_en_proyecto(const fs::path& raiz, std::string_view argumento,
                                            std::string_view extension) {
    ResultadoMcp<fs::path> r;
    auto fuera = [&] {
        r.error = rellenar("La ruta '{}' está fuera del proyecto ({}).", {argumento, raiz.string()});
        return r;
    };
    // A root without components would contain every path.
    if (raiz.empty() || !raiz.has_relative_path()) return fuera();

    const fs::path dado(recortar(argumento));
    fs::path unida = dado.is_absolute() ? dado : (dado.empty() ? raiz : raiz / dado);
    fs::path normal = normalizar(unida);
    // The extension is fixed before the check, so the file written is the
    // file checked.
    if (!extension.empty() && normal.extension() != extension) {
        if (!normal.has_filename()) return fuera();
        normal.replace_extension(extension);
    }
    std::optional<fs::path> canonica = canonica_por_ancestro(normal);
    if (!canonica || !empieza_con(*canonica, raiz)) return fuera();
    // A file to be written can never be the root folder itself.
    if (!extension.empty() && ruta_relativa(raiz, *canonica).empty()) return fuera();
    r.valor = std::move(*canonica);
    return r;
}

bool leer_archivo_proyecto(const fs::path& ruta, std::string& texto, std::string& error) {
    return leer_texto_utf8(ruta, texto, error, {.cualquier_archivo = false, .sin_enlaces = true});
}

ProgramaLeido mcp_cargar_programa(const fs::path& raiz, const json& argumentos) {
    ProgramaLeido r;
    if (argumentos.is_object()) {
        auto p = argumentos.find("programa");
        if (p != argumentos.end() && !p->is_null()) {
            json valor;
            if (p->is_string()) {
                std::string error;
                std::optional<json> leido = leer_json(p->get_ref<const std::string&>(), &error);
                if (!leido) {
                    r.error = rellenar("'programa' no es JSON: {}", {error});
                    return r;
                }
                valor = std::move(*leido);
            } else {
                valor = *p;
            }
            if (valor.is_null()) valor = json::object();
            // The document reader also takes a program written as an array
            // by position; an argument is only ever an object.
            if (!valor.is_object()) {
                r.error = "'programa' no es un objeto JSON.";
                return r;
            }
            if (!valor.contains("format")) valor["format"] = "tolvani";
            if (!valor.contains("version")) valor["version"] = 1;
            return programa_de_valor(valor);
        }
        auto ru = argumentos.find("ruta");
        if (ru != argumentos.end() && ru->is_string()) {
            auto ruta = mcp_ruta_en_proyecto(raiz, ru->get_ref<const std::string&>());
            if (!ruta) {
                r.error = std::move(ruta.error);
                return r;
            }
            std::string texto, error;
            if (!leer_archivo_proyecto(*ruta.valor, texto, error)) {
                r.error = rellenar("No se pudo leer {}: {}", {ruta.valor->string(), error});
                return r;
            }
            return leer_programa(texto);
        }
    }
    r.error = "Falta 'programa' (objeto JSON) o 'ruta' (archivo .tolvani).";
    return r;
}

ResultadoMcp<std::optional<std::string>> mcp_argumento_funcion(const std::vector<Funcion>& funciones,
                                                               const json& argumentos) {
    ResultadoMcp<std::optional<std::string>> r;
    r.valor.emplace();
    if (!argumentos.is_object()) return r;
    auto f = argumentos.find("funcion");
    if (f == argumentos.end() || !f->is_string()) return r;
    std::string nombre = recortar(f->get_ref<const std::string&>());
    if (nombre.empty()) return r;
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

void listar_programas(const fs::path& carpeta, std::vector<fs::path>& rutas, unsigned profundidad) {
    listar_programas(carpeta, rutas, profundidad, {});
}

void listar_programas(const fs::path& carpeta, std::vector<fs::path>& rutas, unsigned profundidad,
                      const fs::path& raiz) {
    if (profundidad >= 7) return;
    std::error_code ec;
    fs::directory_iterator it(carpeta, fs::directory_options::skip_permission_denied, ec);
    if (!ec) {
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path ruta = it->path();
            std::error_code ec2;
            // A link is followed only while it stays inside the project.
            if (!raiz.empty() && it->is_symlink(ec2)) {
                fs::path destino = fs::canonical(ruta, ec2);
                if (ec2 || !empieza_con(destino, raiz)) continue;
            }
            std::string nombre = ruta.filename().string();
            ec2.clear();
            bool carpeta_hija = it->is_directory(ec2) && !ec2;
            if (carpeta_hija && !nombre.starts_with(".") && nombre != "target" && nombre != "node_modules") {
                listar_programas(ruta, rutas, profundidad + 1, raiz);
            } else if (ruta.extension() == ".tolvani") {
                rutas.push_back(ruta);
            }
        }
    }
    std::stable_sort(rutas.begin(), rutas.end(), [](const fs::path& a, const fs::path& b) { return a < b; });
}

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
