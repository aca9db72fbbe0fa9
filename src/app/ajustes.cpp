/*
 * Works out the configuration folder from the environment or the password database, creates it one
 * level at a time with private permissions, and turns settings into JSON text and back.
 * leer_ajustes and guardar_ajustes add the file access around those conversions, and any failure
 * becomes defaults or is ignored. agregar_reciente edits the recent list and then saves through
 * guardar_ajustes. Reading matches keys by their position in CAMPOS, and the switch in
 * ajustes_de_texto depends on that order.
 */
#include "app/ajustes.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "modelo/archivo.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/lectura.hpp"

namespace tolvani {

namespace fs = std::filesystem;

namespace {

// HOME wins when it is set and non-empty; otherwise the home directory comes from the current
// user's password entry.
std::optional<fs::path> carpeta_personal() {
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h);
    // sysconf returns -1 when it has no limit to report, so 16384 bytes are used instead.
    long tam = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(tam > 0 ? static_cast<std::size_t>(tam) : 16384);
    struct passwd pw {};
    struct passwd* res = nullptr;
    // getpwuid_r can return 0 with a null result when the user has no entry, so both the result
    // and a non-empty pw_dir are checked.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_dir &&
        *res->pw_dir)
        return fs::path(res->pw_dir);
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> carpeta_ajustes() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the convention says.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return fs::path(x) / "tolvani";
    if (auto h = carpeta_personal()) return *h / ".config" / "tolvani";
    return std::nullopt;
}

std::optional<fs::path> crear_carpeta_ajustes() {
    int codigo = 0;
    return crear_carpeta_ajustes(codigo);
}

std::optional<fs::path> crear_carpeta_ajustes(int& codigo) {
    // Reset first so that a success leaves 0.
    codigo = 0;
    auto carpeta = carpeta_ajustes();
    if (!carpeta) {
        codigo = ENOENT;
        return std::nullopt;
    }
    // One level at a time, so every folder we make gets mode 0700.
    fs::path parcial;
    for (const auto& parte : *carpeta) {
        parcial /= parte;
        // EEXIST is accepted so that existing parents such as "/" pass. A non-directory already at
        // the last level also passes here, which is why stat and S_ISDIR check it below.
        if (::mkdir(parcial.c_str(), 0700) != 0 && errno != EEXIST) {
            codigo = errno;
            return std::nullopt;
        }
    }
    struct stat st {};
    if (::stat(carpeta->c_str(), &st) != 0) {
        codigo = errno;
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) {
        codigo = ENOTDIR;
        return std::nullopt;
    }
    return carpeta;
}

std::string ajustes_a_texto(const Ajustes& a) {
    nlohmann::ordered_json j;
    j["modelo"] = a.modelo;
    j["recientes"] = a.recientes;
    j["velocidad"] = a.velocidad;
    j["fijo_izq"] = a.fijo_izq;
    j["fijo_der"] = a.fijo_der;
    j["depurar"] = a.depurar;
    j["consola_min"] = a.consola_min;
    j["oscuro"] = a.oscuro;
    // Paths need not be UTF-8: replace rather than throw.
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<Ajustes> ajustes_de_texto(std::string_view texto) {
    static constexpr LectorJson::Campo CAMPOS[] = {
        {"modelo"}, {"recientes"}, {"velocidad"}, {"fijo_izq"},
        {"fijo_der"}, {"depurar"}, {"consola_min"}, {"oscuro"},
    };
    // A usable file that lacks a key takes that key's own default, which
    // differs from the unusable-file default only for the speed.
    Ajustes a;
    a.velocidad = 0;
    try {
        LectorJson l(texto);
        // The index is the key's position in CAMPOS, so a new key must be added in the same
        // position in both CAMPOS and the switch.
        l.leer_registro("Ajustes", CAMPOS, [&](std::size_t i) {
            switch (i) {
                case 0: a.modelo = l.leer_cadena(); break;
                case 1:
                    a.recientes.clear();
                    l.abrir_arreglo();
                    while (l.hay_elemento()) {
                        // A path with a control character names no file to offer.
                        std::string r = l.leer_cadena();
                        if (!rechazo_ruta_externa(r, {})) a.recientes.push_back(std::move(r));
                    }
                    l.cerrar_arreglo();
                    break;
                case 2: {
                    // Only a plain non-negative integer that fits: the reader
                    // gives those as unsigned, everything else refuses the file.
                    nlohmann::json v = l.leer_valor();
                    if (!v.is_number_unsigned()) l.fallar("invalid type, expected u64");
                    a.velocidad = v.get<std::uint64_t>();
                    break;
                }
                case 3: a.fijo_izq = l.leer_booleano(); break;
                case 4: a.fijo_der = l.leer_booleano(); break;
                case 5: a.depurar = l.leer_booleano(); break;
                case 6: a.consola_min = l.leer_booleano(); break;
                case 7: a.oscuro = l.leer_booleano(); break;
            }
        });
        l.terminar();
    } catch (const ErrorJson&) {
        // Any reader error, such as a wrong type, a malformed value or a bad speed, rejects the
        // whole text.
        return std::nullopt;
    }
    return a;
}

Ajustes leer_ajustes() {
    auto carpeta = carpeta_ajustes();
    if (!carpeta) return Ajustes{};
    std::string texto, error;
    // A missing or unreadable file gives the member defaults, including speed 1.
    if (!leer_texto_utf8(*carpeta / "ajustes.json", texto, error)) return Ajustes{};
    return ajustes_de_texto(texto).value_or(Ajustes{});
}

void guardar_ajustes(const Ajustes& a) {
    auto carpeta = crear_carpeta_ajustes();
    if (!carpeta) return;
    (void)escribir_atomico(*carpeta / "ajustes.json", ajustes_a_texto(a), ModoArchivo::Privado);
}

void agregar_reciente(Ajustes& a, const std::string& ruta) {
    // Removing the path first means it appears only once. For example, [a,b,c] plus b gives
    // [b,a,c], and a new ninth path drops the oldest entry.
    std::erase(a.recientes, ruta);
    a.recientes.insert(a.recientes.begin(), ruta);
    if (a.recientes.size() > MAX_RECIENTES) a.recientes.resize(MAX_RECIENTES);
    // The settings are saved on every call, even when the list is unchanged.
    guardar_ajustes(a);
}

}  // namespace tolvani
