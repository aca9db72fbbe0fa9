// The protocol server's handler of one JSON-RPC message.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tolvani {

// Handles one message (any JSON value) for the project at `raiz`; returns
// the reply, or nothing for a notification.
std::optional<nlohmann::json> mcp_atender(const nlohmann::json& mensaje, const std::filesystem::path& raiz);

// The same reply written straight as one line: mcp_atender's reply dumped
// compact, except that a numeric id is written as `id_crudo` (its text in
// the request) when given.
std::optional<std::string> mcp_atender_linea(const nlohmann::json& mensaje, const std::filesystem::path& raiz,
                                             const std::optional<std::string>& id_crudo);

}  // namespace tolvani
