#include "mcp/atender.hpp"

namespace tolvani {

// Minimal handler until the protocol methods land: every request gets
// "method not supported", notifications get nothing.
std::optional<nlohmann::json> mcp_atender(const nlohmann::json& mensaje, const std::filesystem::path&) {
    if (!mensaje.is_object() || !mensaje.contains("id")) return std::nullopt;
    std::string metodo = mensaje.value("method", "");
    return nlohmann::json{{"error", {{"code", -32601}, {"message", "Método no soportado: " + metodo}}},
                          {"id", mensaje["id"]},
                          {"jsonrpc", "2.0"}};
}

}  // namespace tolvani
