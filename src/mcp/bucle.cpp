#include "mcp/bucle.hpp"

#include <cstdlib>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "mcp/atender.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/version.hpp"
#include "texto/texto.hpp"

namespace tolvani {

std::filesystem::path raiz_del_proyecto() {
    std::filesystem::path raiz;
    const char* env = std::getenv("TOLVANI_RAIZ");
    std::error_code ec;
    if (env != nullptr && *env != '\0') {
        raiz = env;
    } else {
        raiz = std::filesystem::current_path(ec);
        if (ec) raiz = ".";
    }
    auto canonica = std::filesystem::canonical(raiz, ec);
    return ec ? raiz : canonica;
}

namespace {

nlohmann::json error_de_analisis(const std::string& mensaje) {
    return {{"error", {{"code", -32700}, {"message", "JSON inválido: " + mensaje}}},
            {"id", nullptr},
            {"jsonrpc", "2.0"}};
}

bool solo_blancos(const std::string& s) { return recortar(s).empty(); }

}  // namespace

int ejecutar_servidor_mcp(std::istream& entrada, std::ostream& salida, std::ostream& errores) {
    std::filesystem::path raiz = raiz_del_proyecto();
    errores << "tolvani-mcp " << VERSION << " · proyecto: " << raiz.string() << '\n';
    errores.flush();

    std::string linea;
    while (std::getline(entrada, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (!es_utf8_valido(linea)) break;  // unreadable input ends the server like EOF
        if (solo_blancos(linea)) continue;

        std::vector<nlohmann::json> respuestas;
        std::string error;
        std::optional<nlohmann::json> valor = leer_json(linea, &error);
        if (!valor) {
            respuestas.push_back(error_de_analisis(error));
        } else if (valor->is_array()) {
            for (const auto& mensaje : *valor)
                if (auto r = mcp_atender(mensaje, raiz)) respuestas.push_back(std::move(*r));
        } else if (auto r = mcp_atender(*valor, raiz)) {
            respuestas.push_back(std::move(*r));
        }
        for (const auto& r : respuestas) {
            salida << volcar_json(r, false) << '\n';
            salida.flush();
            if (!salida) return 0;
        }
    }
    return 0;
}

}  // namespace tolvani
