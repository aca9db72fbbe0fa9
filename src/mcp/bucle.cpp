#include "mcp/bucle.hpp"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "ejecucion/presupuesto.hpp"
#include "mcp/atender.hpp"
#include "mcp/herramientas.hpp"
#include "memoria/viva.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/version.hpp"
#include "texto/texto.hpp"

namespace tolvani {

std::filesystem::path raiz_del_proyecto() {
    std::filesystem::path raiz;
    const char* env = std::getenv("TOLVANI_RAIZ");
    std::error_code ec;
    if (env != nullptr && *env != '\0') {
        raiz = env;
    } else {
        raiz = std::filesystem::current_path(ec);
        if (ec) raiz = ".";
    }
    auto canonica = std::filesystem::canonical(raiz, ec);
    return ec ? raiz : canonica;
}

namespace {

using json = nlohmann::json;

json error_sin_id(int codigo, const std::string& mensaje) {
    return {{"error", {{"code", codigo}, {"message", mensaje}}}, {"id", nullptr}, {"jsonrpc", "2.0"}};
}

json error_de_analisis(const std::string& mensaje) { return error_sin_id(-32700, "JSON inválido: " + mensaje); }

std::string solicitud_invalida_texto(std::string_view motivo) { return rellenar("Solicitud inválida: {}", {motivo}); }
json solicitud_invalida(const std::string& motivo) { return error_sin_id(-32600, solicitud_invalida_texto(motivo)); }

// Looks no further than the first other character: the line's time starts
// only after this, and trimming a line of 64 MiB would copy it whole.
bool solo_blancos(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (!es_blanco(siguiente_escalar(s, i))) return false;
    return true;
}

// The text of the last "id" member of each top-level object (the one a
// generic value keeps), so that a number goes back with its own digits:
// 99999999999999999999999 or 1.50 read as a double would not.
std::vector<std::optional<std::string>> ids_crudos(std::string_view linea, std::size_t mensajes, bool lote) {
    std::vector<std::optional<std::string>> r(mensajes);
    try {
        LectorJson lector(linea);
        auto objeto = [&](std::optional<std::string>& id) {
            if (lector.mirar() != LectorJson::Clase::Objeto) {
                lector.saltar_valor();
                return;
            }
            lector.abrir_objeto("map");
            while (auto clave = lector.siguiente_clave()) {
                if (*clave == "id") {
                    lector.mirar();
                    const std::size_t inicio = lector.posicion();
                    lector.saltar_valor();
                    id = recortar(linea.substr(inicio, lector.posicion() - inicio));
                } else {
                    lector.saltar_valor();
                }
            }
            lector.cerrar_objeto();
        };
        if (!lote) {
            objeto(r[0]);
        } else {
            lector.abrir_arreglo();
            for (std::size_t i = 0; i < mensajes && lector.hay_elemento(); ++i) objeto(r[i]);
        }
    } catch (const ErrorJson&) {
        // The line was read once already; nothing to add.
    }
    return r;
}

// One reply as a line. A numeric id is written from the request's own text;
// the keys stay in byte order: "error", "id", "jsonrpc", "result".
std::string linea_de_respuesta(const json& respuesta, const std::optional<std::string>& id_crudo) {
    auto id = respuesta.find("id");
    if (!id_crudo || id == respuesta.end() || !id->is_number()) return volcar_json(respuesta, false);
    std::string s = "{";
    if (auto e = respuesta.find("error"); e != respuesta.end()) s += "\"error\":" + volcar_json(*e, false) + ",";
    s += "\"id\":" + *id_crudo + ",\"jsonrpc\":\"2.0\"";
    if (auto r = respuesta.find("result"); r != respuesta.end()) s += ",\"result\":" + volcar_json(*r, false);
    s += "}";
    return s;
}

// Why a message cannot be handled at all, or nothing when it can.
std::optional<std::string> motivo_invalido(const json& mensaje) {
    if (!mensaje.is_object()) return "el mensaje no es un objeto JSON";
    auto id = mensaje.find("id");
    if (id != mensaje.end() && !(id->is_string() || id->is_number() || id->is_null()))
        return "el id debe ser un texto, un número o null";
    // Neither a request nor a notification.
    if (id == mensaje.end() && !mensaje.contains("method")) return "falta 'method'";
    return std::nullopt;
}

// Whether `linea` is a batch of more than MAX_MENSAJES_LOTE messages, seen
// without building any: the reader stops at the first message past the
// bound. A fault before it is left to the full read, which names it.
bool lote_demasiado_largo(std::string_view linea) {
    // Each message takes a byte and a comma at least.
    if (linea.size() < 2 * MAX_MENSAJES_LOTE + 3) return false;
    try {
        LectorJson lector(linea);
        if (lector.mirar() != LectorJson::Clase::Arreglo) return false;
        lector.abrir_arreglo();
        for (std::size_t n = 0; lector.hay_elemento(); ++n) {
            if (n == MAX_MENSAJES_LOTE) return true;
            lector.saltar_valor();
        }
    } catch (const ErrorJson&) {
    }
    return false;
}

std::vector<std::string> atender_linea_o_lanzar(std::string_view linea, const std::filesystem::path& raiz,
                                                std::size_t reservado, std::optional<json>* leido) {
    // The whole line shares one budget from here: the value read from it,
    // the programs its requests load, their runs, layouts and files, and
    // the replies a batch keeps until its end. Its time starts here, before
    // the batch is counted: it runs from the line's reading.
    PresupuestoEjecuciones presupuesto;
    if (lote_demasiado_largo(linea))
        return {volcar_json(solicitud_invalida(rellenar("el lote pasa de {} mensajes, el máximo de una línea",
                                                        {std::to_string(MAX_MENSAJES_LOTE)})),
                            false)};
    const std::size_t memoria_linea = presupuesto.memoria();
    presupuesto.cargar(reservado);
    // The line itself is held until its last reply.
    presupuesto.cargar(linea.size());
    AmbitoPresupuesto ambito(presupuesto);
    std::vector<std::string> lineas;
    std::string error;
    std::optional<json> valor;
    {
        // The value stays charged while the line is served: its messages
        // and their arguments are held until the last reply.
        Cota cota = presupuesto.cota();
        try {
            valor = leer_json(linea, &error, cota);
        } catch (const CotaAgotada& e) {
            json r = solicitud_invalida(e.motivo() == CotaAgotada::Motivo::Tiempo
                                            ? e.mensaje()
                                            : rellenar("la línea pasaría de los {} bytes de memoria de esta solicitud",
                                                       {std::to_string(memoria_linea)}));
            // A single request gets it under its own id, found without
            // building the value again.
            std::optional<std::string> id = ids_crudos(linea, 1, false)[0];
            const bool valido = id && !id->empty() &&
                                (id->front() == '"' || id->front() == '-' || (id->front() >= '0' && id->front() <= '9'));
            if (!valido) return {volcar_json(r, false)};
            return {"{\"error\":" + volcar_json(r["error"], false) + ",\"id\":" + *id + ",\"jsonrpc\":\"2.0\"}"};
        }
        presupuesto.cargar(cota.usada());
    }
    if (!valor) return {volcar_json(error_de_analisis(error), false)};
    // The reader refuses bytes that are not UTF-8 wherever they stand; this is
    // the guard should that ever change.
    if (!es_utf8_valido(linea)) return {volcar_json(error_de_analisis("invalid UTF-8"), false)};

    const bool lote = valor->is_array();
    if (lote && valor->empty()) return {volcar_json(solicitud_invalida("lote vacío"), false)};
    std::vector<const json*> mensajes;
    if (lote)
        for (const json& m : *valor) mensajes.push_back(&m);
    else
        mensajes.push_back(&*valor);

    std::vector<std::optional<std::string>> ids;
    bool hay_id_numerico = false;
    for (const json* m : mensajes)
        if (m->is_object())
            if (auto id = m->find("id"); id != m->end() && id->is_number()) hay_id_numerico = true;
    if (hay_id_numerico) ids = ids_crudos(linea, mensajes.size(), lote);
    ids.resize(mensajes.size());

    // Every reply is kept until the line is done, charged to its memory. A
    // batch stops where the next reply no longer fits, or memory runs out:
    // the replies made so far go out, and one error after them says where.
    lineas.reserve(mensajes.size() + 1);
    presupuesto.cargar(lineas.capacity() * sizeof(std::string));
    // The batch's last line when it stops at message `i` (from 0), for the
    // reason `causa()` gives.
    auto detener = [&](int codigo, const auto& causa, std::size_t i) {
        try {
            const std::string mensaje =
                rellenar("{}; el lote se detuvo en el mensaje {} de {} (respuestas dadas antes: {})",
                         {causa(), std::to_string(i + 1), std::to_string(mensajes.size()),
                          std::to_string(lineas.size())});
            lineas.push_back(volcar_json(error_sin_id(codigo, mensaje), false));
        } catch (const std::bad_alloc&) {
            // Not even the error fits: the replies made still go out.
        }
    };
    // Why a batch stops when the replies made no longer leave it memory.
    const auto sin_memoria_para_respuestas = [&] {
        return solicitud_invalida_texto(rellenar("las respuestas pasarían de los {} bytes de memoria de esta solicitud",
                                                 {std::to_string(memoria_linea)}));
    };
    for (std::size_t i = 0; i < mensajes.size(); ++i) {
        // The line's time is the batch's as a whole: each message alone
        // would end at once past it, but thousands of them would still hold
        // the line, and the ping behind it, for minutes.
        if (lote && presupuesto.vencido()) {
            detener(-32600, [&] { return solicitud_invalida_texto(mensaje_tiempo_agotado(presupuesto.tiempo())); },
                    i);
            break;
        }
        // And its memory: what the messages before left held (their replies)
        // is counted as the process holds it.
        if (lote && presupuesto.memoria_excedida()) {
            detener(-32600, sin_memoria_para_respuestas, i);
            break;
        }
        std::string l;
        try {
            if (auto motivo = motivo_invalido(*mensajes[i])) {
                l = volcar_json(solicitud_invalida(*motivo), false);
            } else if (auto r = mcp_atender_linea(*mensajes[i], raiz, ids[i])) {
                if (lote && presupuesto.sin_lugar()) {
                    detener(-32600,
                            [] {
                                return solicitud_invalida_texto(
                                    rellenar("los resultados pasarían de los {} bytes que llevan las respuestas de "
                                             "una línea",
                                             {std::to_string(MAX_RESULTADOS)}));
                            },
                            i);
                    break;
                }
                l = std::move(*r);
                if (l.size() > MAX_RESPUESTA) {
                    // Not expected (results are cut well below), but no reply passes it.
                    l.clear();
                    l.shrink_to_fit();
                    json e = {{"error", {{"code", -32603},
                                         {"message", rellenar("La respuesta pasaba de {} bytes (64 MiB)",
                                                              {std::to_string(MAX_RESPUESTA)})}}},
                              {"id", mensajes[i]->at("id")},
                              {"jsonrpc", "2.0"}};
                    l = linea_de_respuesta(e, ids[i]);
                }
            } else {
                continue;
            }
            // Built by appending: what it holds beyond its text goes back.
            l.shrink_to_fit();
        } catch (const std::bad_alloc&) {
            if (!lote) throw;
            l = std::string();
            detener(-32603, [] { return std::string(MENSAJE_SIN_MEMORIA); }, i);
            break;
        } catch (const std::exception& e) {
            if (!lote) throw;
            l = std::string();
            detener(-32603, [&] { return std::string("Error interno: ") + e.what(); }, i);
            break;
        }
        const std::size_t bytes = bytes_fuera(l);
        if (presupuesto.cargar(bytes) < bytes && lote) {
            l = std::string();
            detener(-32600, sin_memoria_para_respuestas, i);
            break;
        }
        lineas.push_back(std::move(l));
    }
    if (leido) *leido = std::move(valor);
    return lineas;
}

// The longest line whose buffer the loop keeps for the next line.
constexpr std::size_t LINEA_RETENIDA = std::size_t{1} << 20;

enum class Lectura { Linea, Larga, SinMemoria, Fin };

// One line of at most `maximo` bytes, without its line feed. A longer line is
// read to its end and dropped.
Lectura leer_linea(std::istream& entrada, std::string& linea, std::size_t maximo) {
    linea.clear();
    std::streambuf* b = entrada.rdbuf();
    if (b == nullptr || !entrada.good()) return Lectura::Fin;
    bool algo = false, larga = false, sin_memoria = false;
    for (;;) {
        int c = b->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            entrada.setstate(std::ios::eofbit);
            if (!algo) return Lectura::Fin;
            break;
        }
        algo = true;
        if (c == '\n') break;
        if (larga) continue;
        if (linea.size() >= maximo) {
            larga = true;
            linea.clear();
            linea.shrink_to_fit();
            continue;
        }
        try {
            linea.push_back(static_cast<char>(c));
        } catch (const std::bad_alloc&) {
            // The rest of the line is read and dropped, like a line too long.
            larga = true;
            sin_memoria = true;
            linea.clear();
            linea.shrink_to_fit();
        }
    }
    if (sin_memoria) return Lectura::SinMemoria;
    return larga ? Lectura::Larga : Lectura::Linea;
}

}  // namespace

std::vector<std::string> atender_linea(std::string_view linea, const std::filesystem::path& raiz,
                                       std::size_t reservado, std::optional<nlohmann::json>* leido) {
    try {
        return atender_linea_o_lanzar(linea, raiz, reservado, leido);
    } catch (const std::bad_alloc&) {
        return {volcar_json(error_sin_id(-32603, MENSAJE_SIN_MEMORIA), false)};
    } catch (const std::exception& e) {
        return {volcar_json(error_sin_id(-32603, std::string("Error interno: ") + e.what()), false)};
    }
}

int ejecutar_servidor_mcp(std::istream& entrada, std::ostream& salida, std::ostream& errores) {
    // Whatever a line builds, the process holds no more than its memory.
    const LimiteProceso limite(limite_de_servicio(), residente_de_servicio());
    asignador_de_servicio();
#if defined(__GLIBC__)
    // A run steps on a thread of its own, which glibc gives an arena of its
    // own: what the line's reading freed in the main arena stayed resident
    // beside what the run then took, and a run of a million blocks peaked
    // some 46 MiB past the GiB. One arena lets the run reuse that memory;
    // the server's threads take turns, so they do not contend for it.
    mallopt(M_ARENA_MAX, 1);
#endif
    std::filesystem::path raiz = raiz_del_proyecto();
    errores << "tolvani-mcp " << VERSION << " · proyecto: " << raiz.string() << '\n';
    errores.flush();

    std::string linea;
    std::optional<nlohmann::json> leido;
    for (;;) {
        // One byte more than the bound, for the carriage return before the line feed.
        Lectura l = leer_linea(entrada, linea, MAX_BYTES_LINEA_MCP + 1);
        if (l == Lectura::Fin) break;
        if (l == Lectura::Linea && !linea.empty() && linea.back() == '\r') linea.pop_back();
        std::vector<std::string> respuestas;
        if (l == Lectura::SinMemoria) {
            respuestas.push_back(volcar_json(error_sin_id(-32603, MENSAJE_SIN_MEMORIA), false));
        } else if (l == Lectura::Larga || linea.size() > MAX_BYTES_LINEA_MCP) {
            respuestas.push_back(volcar_json(
                solicitud_invalida(rellenar("la línea supera el máximo de {} bytes",
                                            {std::to_string(MAX_BYTES_LINEA_MCP)})),
                false));
        } else if (solo_blancos(linea)) {
            continue;
        } else {
            respuestas = atender_linea(linea, raiz, RESERVA_PROCESO, &leido);
        }
        for (const auto& r : respuestas) {
            salida << r << '\n';
            salida.flush();
            if (!salida) return 0;
        }
        // What the line held goes once it is answered.
        leido.reset();
        // A long line's buffer is not kept for the next: the process's
        // memory counts whole for every line.
        if (linea.capacity() > LINEA_RETENIDA) std::string().swap(linea);
    }
    return 0;
}

}  // namespace tolvani
