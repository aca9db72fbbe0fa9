#include "mcp/herramientas.hpp"

#include "modelo/texto.hpp"

namespace tolvani {

std::string error_escritura(std::string_view t) { return rellenar("No se pudo escribir: {}", {t}); }
std::string error_abrir_app(std::string_view t) { return rellenar("No se pudo abrir Tolvani: {}", {t}); }

void fijar_ejecutable_abrir(std::optional<std::filesystem::path>) {}

SalidaHerramienta mcp_herramienta(std::string_view nombre, const nlohmann::json&, const std::filesystem::path&) {
    return {nullptr, rellenar("Herramienta desconocida: {}", {nombre})};
}

}  // namespace tolvani
