// The "--mcp" mode: one JSON-RPC message per line on stdin, replies on stdout.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvani {

// Longest protocol line read; a longer one is answered -32600 and skipped
// without being kept.
inline constexpr std::size_t MAX_BYTES_LINEA_MCP = std::size_t{64} << 20;
// Most messages one batch may hold; a longer batch is refused (-32600)
// before any of them is served.
inline constexpr std::size_t MAX_MENSAJES_LOTE = 10000;

// Project root: TOLVANI_RAIZ when set and not empty, else the working
// directory, else "."; made canonical when possible.
std::filesystem::path raiz_del_proyecto();

// The reply lines (compact JSON, no line break) for one input line, in order.
// A line that is not UTF-8 or not JSON gets the parse error; a message that
// is not an object, or whose id is an object, array or boolean, gets -32600;
// a numeric id comes back with the digits it was sent with. The replies a
// batch keeps are charged to the line's memory: a batch that passes it, runs
// out of memory, reaches the line's deadline or has a result that no longer
// fits what is left of the line's room for results ends with one error (id
// null) naming the message where it stopped, after the replies already made.
// `reservado` bytes of the line's memory are left aside before it is read.
// With `leido`, the value read from the line goes there instead of being
// freed before the replies are returned: freeing millions of nodes takes
// seconds, which the line's time should not wait for. Never throws.
std::vector<std::string> atender_linea(std::string_view linea, const std::filesystem::path& raiz,
                                       std::size_t reservado = 0, std::optional<nlohmann::json>* leido = nullptr);

// Serves until input ends, cannot be read or a reply cannot be written;
// always returns 0.
int ejecutar_servidor_mcp(std::istream& entrada, std::ostream& salida, std::ostream& errores);

}  // namespace tolvani
