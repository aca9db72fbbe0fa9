// The model service's HTTP client (libcurl), its configuration, the worker
// threads' bookkeeping and the Spanish texts of its failures.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvani {

// Filled once at start from the environment; tests build their own.
struct ConfigCliente {
    std::string base = "https://api.anthropic.com";  // no final "/"; empty: the address was refused
    std::string host_consola = "console.anthropic.com";
    std::string prefijo_llave = "sk-ant-";  // shown as the key field's hint
    std::chrono::milliseconds tiempo_mensajes{300'000};
    std::chrono::milliseconds tiempo_modelos{15'000};
    std::optional<std::string> archivo_ca;  // a test's own certificate authority
};

// TOLVANI_API_URL checked on a parsed address: `https://host[:port]`, or
// `http://` for localhost, 127.0.0.0/8 and [::1], with an optional final "/".
// Gives the base address without that "/", or nothing when refused.
std::optional<std::string> direccion_permitida(std::string_view url);
// True when `host` (as curl gives it) is localhost, 127.0.0.0/8 or ::1.
bool es_host_local(std::string_view host);
// The configuration from the environment (an empty TOLVANI_API_URL counts as unset).
ConfigCliente config_desde_entorno();

// The process's configuration; workers take a copy when they start.
void fijar_config_cliente(ConfigCliente config);
std::shared_ptr<const ConfigCliente> config_cliente();
// Test builds: from now on every request to a host that is not loopback is
// refused before anything is sent.
void limitar_a_loopback();

// "Tolvani/" and the program's version.
std::string agente_usuario();
inline constexpr std::string_view VERSION_API = "2023-06-01";

// ---- Texts ----
std::string mensaje_error_api(std::uint16_t estado, std::string_view mensaje);
std::string error_contactar(std::string_view descripcion);
std::string error_sin_conexion();
std::string error_ventana_cerrada();
// The service's own message of an error body (`error`.`message`), else "".
std::string mensaje_de_cuerpo(const nlohmann::json& cuerpo);

// ---- The client ----
struct RespuestaHttp {
    long estado = 0;
    std::string cuerpo;
};

// One libcurl handle, used by the one thread that built it.
class ClienteHttp {
public:
    ClienteHttp(void* curl, std::shared_ptr<const ConfigCliente> config);
    ClienteHttp(ClienteHttp&& o) noexcept;
    ClienteHttp& operator=(ClienteHttp&&) = delete;
    ClienteHttp(const ClienteHttp&) = delete;
    ~ClienteHttp();

    const ConfigCliente& config() const { return *config_; }

    // A request to `ruta` (path and query) on the base address; `cuerpo`
    // present makes it a POST of JSON. The reply, whatever its status, or
    // curl's description of the failure.
    std::variant<RespuestaHttp, std::string> enviar(std::string_view ruta,
                                                    const std::vector<std::string>& cabeceras,
                                                    const std::optional<std::string>& cuerpo,
                                                    std::chrono::milliseconds tiempo);

private:
    void* curl_;
    std::shared_ptr<const ConfigCliente> config_;
};

// A new client with the process's configuration, or the library's error text.
std::variant<ClienteHttp, std::string> cliente_http();

// A reply body as JSON: null unless it is valid UTF-8 our reader accepts.
nlohmann::json leer_cuerpo(const std::string& cuerpo);

// ---- Worker threads ----
// Starts a detached worker counted among the live ones until it ends; false
// when no thread could be started.
bool lanzar_hilo(std::function<void()> trabajo);
int hilos_vivos();
// Waits until no worker is alive or the time runs out; true when none is.
bool esperar_hilos(std::chrono::milliseconds limite);
// The window is closing: transfers in flight are aborted. Only for the exit.
void cerrar_transferencias();
bool cerrando();
// Tests only: clears the closing flag again.
void reanudar_transferencias();

}  // namespace tolvani
