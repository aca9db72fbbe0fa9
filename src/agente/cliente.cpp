/*
 * Provides the HTTP side of the agent: a process-wide client configuration read lazily from
 * TOLVANI_API_URL, address checks that allow https anywhere but plain http only to loopback hosts,
 * and the user texts for service and connection errors. It also supplies a wrapper around one
 * libcurl easy handle and a counter of detached worker threads. Shared state lives in namespace
 * globals: the configuration behind a mutex, a test-only loopback flag, and a closing flag that
 * transfers poll through their progress callback. lanzar_hilo and esperar_hilos pair up so
 * shutdown can wait, within a limit, for the workers to finish.
 */
#include "agente/cliente.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "modelo/json_lector.hpp"
#include "modelo/version.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// A reply larger than this is not the service's; the transfer is aborted.
constexpr std::size_t MAX_CUERPO = 64u << 20;

std::mutex g_m_config;
// Built on first use and replaced whole. Readers get a shared_ptr copy, so a configuration in use
// stays alive after fijar_config_cliente swaps it.
std::shared_ptr<const ConfigCliente> g_config;
std::atomic<bool> g_solo_loopback{false};

std::mutex g_m_hilos;
std::condition_variable g_cv_hilos;
// Workers started by lanzar_hilo and not yet finished. Guarded by g_m_hilos, and g_cv_hilos is
// notified each time it drops.
int g_hilos = 0;
// Read without a lock by every transfer's progress callback and before each request.
std::atomic<bool> g_cerrando{false};

// Folds only ASCII letters, independent of the C locale.
std::string minus_ascii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// One part of a parsed address, or nothing when it is absent.
std::optional<std::string> parte(CURLU* u, CURLUPart p) {
    // curl allocates the part's text, which is copied and freed here so callers never hold curl
    // memory.
    char* v = nullptr;
    if (curl_url_get(u, p, &v, 0) != CURLUE_OK || v == nullptr) return std::nullopt;
    std::string r(v);
    curl_free(v);
    return r;
}

bool es_ipv4_de_bucle(std::string_view h) {
    int partes = 0;
    std::size_t i = 0;
    unsigned primera = 0;
    while (true) {
        std::size_t j = i;
        unsigned v = 0;
        while (j < h.size() && h[j] >= '0' && h[j] <= '9' && j - i < 3) v = v * 10 + unsigned(h[j++] - '0');
        if (j == i || v > 255) return false;
        if (partes == 0) primera = v;
        ++partes;
        if (j == h.size()) break;
        if (h[j] != '.' || partes == 4) return false;
        i = j + 1;
    }
    return partes == 4 && primera == 127;
}

std::size_t al_escribir(char* datos, std::size_t, std::size_t n, void* destino) {
    auto& s = *static_cast<std::string*>(destino);
    // Returning less than offered makes curl abort with a write error. The limit applies to the
    // whole body so far.
    if (s.size() + n > MAX_CUERPO) return 0;  // aborts the transfer
    s.append(datos, n);
    return n;
}

// A nonzero return aborts the transfer, so setting g_cerrando stops even a stalled request.
int al_progresar(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return g_cerrando.load() ? 1 : 0; }

}  // namespace

bool es_host_local(std::string_view host) {
    const std::string h = minus_ascii(host);
    // Case-insensitive. The IPv6 loopback is accepted both bracketed and bare.
    return h == "localhost" || h == "[::1]" || h == "::1" || es_ipv4_de_bucle(h);
}

std::optional<std::string> direccion_permitida(std::string_view url) {
    // An embedded NUL would cut the C string given to curl, so such text is refused up front.
    if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<std::string> r;
    const std::string texto(url);
    if (curl_url_set(u, CURLUPART_URL, texto.c_str(), 0) == CURLUE_OK) {
        const auto esquema = parte(u, CURLUPART_SCHEME);
        const auto host = parte(u, CURLUPART_HOST);
        const auto ruta = parte(u, CURLUPART_PATH);
        const auto puerto = parte(u, CURLUPART_PORT);
        const bool limpio = !parte(u, CURLUPART_USER) && !parte(u, CURLUPART_PASSWORD) &&
                            !parte(u, CURLUPART_OPTIONS) && !parte(u, CURLUPART_QUERY) &&
                            !parte(u, CURLUPART_FRAGMENT) && !parte(u, CURLUPART_ZONEID) &&
                            (!ruta || *ruta == "/" || ruta->empty());
        if (limpio && esquema && host && !host->empty()) {
            const std::string e = minus_ascii(*esquema);
            if (e == "https" || (e == "http" && es_host_local(*host)))
                r = e + "://" + *host + (puerto ? ":" + *puerto : std::string());
        }
    }
    curl_url_cleanup(u);
    return r;
}

ConfigCliente config_desde_entorno() {
    ConfigCliente c;
    const char* v = std::getenv("TOLVANI_API_URL");
    // A set but refused address leaves base empty, so every request then fails with the
    // disallowed-address text. An unset variable keeps the default base.
    if (v != nullptr && *v != '\0') c.base = direccion_permitida(v).value_or("");
    return c;
}

void fijar_config_cliente(ConfigCliente config) {
    std::lock_guard<std::mutex> g(g_m_config);
    g_config = std::make_shared<const ConfigCliente>(std::move(config));
}

std::shared_ptr<const ConfigCliente> config_cliente() {
    std::lock_guard<std::mutex> g(g_m_config);
    // Built under the same mutex, so concurrent first calls build it once.
    if (!g_config) g_config = std::make_shared<const ConfigCliente>(config_desde_entorno());
    return g_config;
}

// One-way: nothing here clears it.
void limitar_a_loopback() { g_solo_loopback.store(true); }

std::string agente_usuario() { return std::string("Tolvani/") + VERSION; }

// ---- Texts ----

std::string mensaje_error_api(std::uint16_t estado, std::string_view mensaje) {
    // Checked in order. Any status not listed, such as 400, falls through to the generic text
    // carrying the service's own message.
    if (estado == 401 || estado == 403)
        return "La API key de Anthropic no es válida o no tiene permiso. Revísela en \u2699 del agente.";
    if (estado == 402)
        return "Su cuenta de Anthropic no tiene saldo. Recárguela en " + config_cliente()->host_consola + ".";
    if (estado == 404) return "Ese modelo no existe o su cuenta no tiene acceso: " + std::string(mensaje);
    if (estado == 429) return "Límite de uso de Anthropic alcanzado. Espere un momento o revise su saldo.";
    if (estado >= 500 && estado <= 599) return "Anthropic está saturado o falló. Intente de nuevo en un momento.";
    return "Error de Anthropic (" + std::to_string(estado) + "): " + std::string(mensaje);
}

std::string error_contactar(std::string_view descripcion) {
    return "No se pudo contactar a Anthropic: " + std::string(descripcion);
}

std::string error_sin_conexion() { return "No se pudo contactar a Anthropic. Revise su conexión a internet."; }

std::string error_ventana_cerrada() { return "Se cerró la ventana"; }

std::string mensaje_de_cuerpo(const nlohmann::json& cuerpo) {
    // Any missing level or wrong type yields an empty text, never an exception.
    if (!cuerpo.is_object()) return {};
    auto e = cuerpo.find("error");
    if (e == cuerpo.end() || !e->is_object()) return {};
    auto m = e->find("message");
    if (m == e->end() || !m->is_string()) return {};
    return m->get<std::string>();
}

nlohmann::json leer_cuerpo(const std::string& cuerpo) {
    // Invalid UTF-8 and unparsable text both become null.
    if (!es_utf8_valido(cuerpo)) return nullptr;
    auto v = leer_json(cuerpo);
    return v ? std::move(*v) : nlohmann::json(nullptr);
}

// ---- The client ----

ClienteHttp::ClienteHttp(void* curl, std::shared_ptr<const ConfigCliente> config)
    : curl_(curl), config_(std::move(config)) {}

ClienteHttp::ClienteHttp(ClienteHttp&& o) noexcept : curl_(o.curl_), config_(std::move(o.config_)) {
    // The moved-from handle is nulled, so only one destructor cleans it up.
    o.curl_ = nullptr;
}

ClienteHttp::~ClienteHttp() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

std::variant<RespuestaHttp, std::string> ClienteHttp::enviar(std::string_view ruta,
                                                             const std::vector<std::string>& cabeceras,
                                                             const std::optional<std::string>& cuerpo,
                                                             std::chrono::milliseconds tiempo) {
    // Checked per call, so an empty base fails every request before curl is touched.
    if (config_->base.empty()) return std::string("TOLVANI_API_URL no es una dirección permitida");
    const std::string url = config_->base + std::string(ruta);
    // Under limitar_a_loopback the full URL is parsed again and refused unless its host is local,
    // whatever the base's scheme.
    if (g_solo_loopback.load()) {
        // A test must never reach anything but this machine.
        bool local = false;
        if (CURLU* u = curl_url()) {
            if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
                if (auto h = parte(u, CURLUPART_HOST)) local = es_host_local(*h);
            curl_url_cleanup(u);
        }
        if (!local) return std::string("en pruebas sólo se permiten direcciones locales");
    }
    // A request started after closing returns at once.
    if (g_cerrando.load()) return error_ventana_cerrada();

    CURL* c = static_cast<CURL*>(curl_);
    // A reset keeps the open connection for the turn's next step.
    curl_easy_reset(c);
    curl_slist* lista = nullptr;
    for (const auto& h : cabeceras) lista = curl_slist_append(lista, h.c_str());
    // The header list is rebuilt on every call, and content-type is added only when there is a
    // body.
    if (cuerpo) lista = curl_slist_append(lista, "content-type: application/json");
    // Without this, curl waits for "100 Continue" before a large body.
    lista = curl_slist_append(lista, "Expect:");

    std::string recibido;
    char error[CURL_ERROR_SIZE] = {0};
    // One limit serves as both the connect timeout and the total timeout.
    const long ms = static_cast<long>(tiempo.count());
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for timeouts, which matters when it runs on worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Redirects are not followed, and only http and https may be used.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    const std::string agente = agente_usuario();
    curl_easy_setopt(c, CURLOPT_USERAGENT, agente.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, al_escribir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recibido);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, al_progresar);
    // An optional CA file replaces curl's default trust store.
    if (config_->archivo_ca) curl_easy_setopt(c, CURLOPT_CAINFO, config_->archivo_ca->c_str());
    // Plain http is only ever a loopback service: the request (and its key)
    // goes straight to it, never through a proxy from http_proxy.
    if (config_->base.starts_with("http://")) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    if (cuerpo) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(cuerpo->size()));
        // curl does not copy the body here, so cuerpo must outlive curl_easy_perform; it is the
        // caller's reference for the whole call.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, cuerpo->data());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(c);
    long estado = 0;
    // The status is read even on failure but is returned only when rc is CURLE_OK.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
    // Nothing of this call may outlive it inside the handle.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    // The header list and the error buffer are locals, so the handle's pointers to them are
    // cleared before they are freed.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(lista);
    if (rc != CURLE_OK) {
        // While closing, any failure is reported as the window closing rather than as curl's own
        // error.
        if (g_cerrando.load()) return error_ventana_cerrada();
        // curl's detailed message is preferred over the generic text for the code.
        return error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(rc));
    }
    // Any HTTP status is returned as a response; callers judge whether it is 2xx.
    return RespuestaHttp{estado, std::move(recibido)};
}

std::variant<ClienteHttp, std::string> cliente_http() {
    CURL* c = curl_easy_init();
    if (!c) return std::string("No se pudo iniciar el cliente HTTP");
    // The client keeps the configuration current at its creation, so a later fijar_config_cliente
    // does not affect a turn already running.
    return ClienteHttp(c, config_cliente());
}

// ---- Worker threads ----

bool lanzar_hilo(std::function<void()> trabajo) {
    {
        std::lock_guard<std::mutex> g(g_m_hilos);
        // The count rises before the thread exists, so esperar_hilos cannot observe zero in
        // between.
        ++g_hilos;
    }
    auto fin = [] {
        std::lock_guard<std::mutex> g(g_m_hilos);
        --g_hilos;
        g_cv_hilos.notify_all();
    };
    try {
        // The work is moved into a local in an inner scope so its captures are destroyed before
        // fin lowers the count. Exceptions are swallowed so the thread always reaches fin.
        std::thread([trabajo = std::move(trabajo), fin]() mutable {
            {
                // Everything the work holds goes before the count drops.
                auto t = std::move(trabajo);
                try {
                    t();
                } catch (...) {
                }
            }
            fin();
        }).detach();
        return true;
    } catch (...) {
        // std::thread throws when no thread can be created; the count is then undone and false
        // returned.
        fin();
        return false;
    }
}

int hilos_vivos() {
    std::lock_guard<std::mutex> g(g_m_hilos);
    return g_hilos;
}

bool esperar_hilos(std::chrono::milliseconds limite) {
    std::unique_lock<std::mutex> g(g_m_hilos);
    // False when the limit passes with workers still running.
    return g_cv_hilos.wait_for(g, limite, [] { return g_hilos == 0; });
}

void cerrar_transferencias() { g_cerrando.store(true); }

bool cerrando() { return g_cerrando.load(); }

// Clears the shared closing flag so later requests can run.
void reanudar_transferencias() { g_cerrando.store(false); }

}  // namespace tolvani
