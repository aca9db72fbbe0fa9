// The ten tools of the protocol server, run inside one project folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ejecucion/presupuesto.hpp"

namespace tolvani {

// What one tool call gave: the result value, or the failure text (then
// `valor` is null). The request handler wraps it with
// mcp_resultado_herramienta(r.fallo() ? nlohmann::json(*r.error) : std::move(r.valor), r.fallo()).
struct SalidaHerramienta {
    nlohmann::json valor;
    std::optional<std::string> error;
    bool fallo() const { return error.has_value(); }
};

// The ten tools, each with the project root and its arguments; the catalogue
// (mcp/catalogo.hpp) pairs them with their names and rows.
namespace herramienta {
SalidaHerramienta guia(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
SalidaHerramienta validar(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
SalidaHerramienta ejecutar(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
SalidaHerramienta probar_casos(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
SalidaHerramienta guardar(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
SalidaHerramienta leer(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
SalidaHerramienta listar(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
SalidaHerramienta pseudocodigo(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
SalidaHerramienta svg(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
SalidaHerramienta abrir(const std::filesystem::path& raiz, const nlohmann::json& argumentos);
}  // namespace herramienta

// Runs the tool `nombre` with `argumentos` (any JSON value; members are found
// only in an object) for the project at `raiz` (canonical). Returns when the
// tool has finished; never throws.
SalidaHerramienta mcp_herramienta(std::string_view nombre, const nlohmann::json& argumentos,
                                  const std::filesystem::path& raiz);

// The runs of the request being served (one line of the protocol loop, a
// batch included) share `p` while this lives; a tool called outside any
// such scope gets a budget of its own.
class AmbitoPresupuesto {
public:
    explicit AmbitoPresupuesto(PresupuestoEjecuciones& p);
    ~AmbitoPresupuesto();
    AmbitoPresupuesto(const AmbitoPresupuesto&) = delete;
    AmbitoPresupuesto& operator=(const AmbitoPresupuesto&) = delete;

private:
    PresupuestoEjecuciones* anterior_;
};

// "No se pudo escribir: {}" / "No se pudo abrir Tolvani: {}" with the system's text.
std::string error_escritura(std::string_view texto_sistema);
std::string error_abrir_app(std::string_view texto_sistema);

// Editors started by tolvani_abrir that may run at once: each window takes
// about 150 MB, and a client asking again and again must not fill the machine.
inline constexpr int MAX_VENTANAS_ABIERTAS = 4;

// Tests only: the executable that tolvani_abrir starts instead of the running
// program (nothing: /proc/self/exe again).
void fijar_ejecutable_abrir(std::optional<std::filesystem::path> ejecutable);

}  // namespace tolvani
