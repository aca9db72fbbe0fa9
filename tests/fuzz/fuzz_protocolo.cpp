// Whole protocol lines through the server's line handling and request
// handler, on a temporary project with a few files: never crashes, and every
// reply is one JSON object of the protocol.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "mcp/bucle.hpp"
#include "interprete/memoria.hpp"
#include "mcp/herramientas.hpp"
#include "modelo/json_lector.hpp"

namespace {

namespace fs = std::filesystem;

fs::path* base = nullptr;

void borrar_proyecto() {
    std::error_code ec;
    if (base) fs::remove_all(*base, ec);
}

const fs::path& raiz() {
    static const fs::path r = [] {
        std::string plantilla = (fs::temp_directory_path() / "tolvani-fuzz-XXXXXX").string();
        base = new fs::path(fs::canonical(::mkdtemp(plantilla.data())));
        std::atexit(borrar_proyecto);
        const fs::path proyecto = *base / "proj";
        fs::create_directories(proyecto / "sub");
        fs::create_directories(*base / "fuera");
        std::ofstream(proyecto / "a.tolvani")
            << R"({"title": "A", "functions": [{"id": "f1", "name": "Main", "body": [
                 {"id": "b1", "type": "output", "expr": "\"hola\"", "newline": true}]}]})";
        std::ofstream(proyecto / "sub" / "b.tolvani") << R"({"functions": [{"name": "Main"}]})";
        std::ofstream(proyecto / "roto.tolvani") << "{no";
        std::ofstream(*base / "fuera" / "secreto.tolvani") << "{}";
        fs::create_symlink("../fuera", proyecto / "sal");
        // A run stays small, and opening the editor starts nothing real.
        tolvani::fijar_presupuesto_memoria(std::size_t{64} << 20);
        tolvani::fijar_ejecutable_abrir(fs::path("/bin/true"));
        return proyecto;
    }();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    std::string_view linea(reinterpret_cast<const char*>(datos), largo);
    if (linea.find('\n') != std::string_view::npos) return 0;  // the loop splits lines first
    for (const std::string& respuesta : tolvani::atender_linea(linea, raiz())) {
        auto v = tolvani::leer_json(respuesta);
        if (!v || !v->is_object() || !v->contains("jsonrpc") || !v->contains("id")) std::abort();
        if (v->contains("error") == v->contains("result")) std::abort();
    }
    // Nothing may appear outside the project.
    std::error_code ec;
    std::size_t fuera = 0;
    for (auto it = fs::directory_iterator(*base / "fuera", ec); !ec && it != fs::directory_iterator(); ++it) ++fuera;
    if (fuera != 1) std::abort();
    return 0;
}
