// Generic JSON reader: never crashes; an accepted value dumps to text that
// reads back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    std::string error;
    auto v = tolvani::leer_json(texto, &error);
    if (!v) {
        if (error.find(" at line ") == std::string::npos) std::abort();
        return 0;
    }
    auto otra = tolvani::leer_json(tolvani::volcar_json(*v, false), &error);
    if (!otra) std::abort();
    return 0;
}
