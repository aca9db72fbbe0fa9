// Document reader: never crashes; whatever it accepts is written and read
// back to the same program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "modelo/documento.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto r = tolvani::leer_programa(texto);
    if (!r.programa) {
        if (r.error.empty()) std::abort();
        return 0;
    }
    std::string escrito = tolvani::programa_a_json(*r.programa);
    auto otra = tolvani::leer_programa(escrito);
    if (!otra.programa || !(*otra.programa == *r.programa)) std::abort();
    if (tolvani::programa_a_json(*otra.programa) != escrito) std::abort();
    return 0;
}
