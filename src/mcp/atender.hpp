// The protocol server's handler of one JSON-RPC message.
#pragma once

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

namespace tolvani {

// Handles one message (any JSON value) for the project at `raiz`; returns
// the reply, or nothing for a notification.
std::optional<nlohmann::json> mcp_atender(const nlohmann::json& mensaje, const std::filesystem::path& raiz);

}  // namespace tolvani
