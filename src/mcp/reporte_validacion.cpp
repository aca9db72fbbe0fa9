#include "mcp/reporte_validacion.hpp"

#include <algorithm>
#include <string>

#include "modelo/documento.hpp"
#include "validacion/validacion.hpp"

namespace tolvani {

using nlohmann::json;

nlohmann::json mcp_reporte_validacion(const Programa& programa) {
    const ErroresValidacion errores = validar_programa(programa);
    json hallazgos = errores_a_json(errores, programa);
    // Byte order of the block ids, so a client sees a stable list.
    auto clave = [](const json& h) -> const std::string* {
        auto b = h.find("bloque");
        return b != h.end() && b->is_string() ? &b->get_ref<const std::string&>() : nullptr;
    };
    std::stable_sort(hallazgos.begin(), hallazgos.end(), [&](const json& a, const json& b) {
        const std::string* ka = clave(a);
        const std::string* kb = clave(b);
        if (!kb) return false;
        if (!ka) return true;
        return ka->compare(*kb) < 0;
    });

    json funciones = json::array();
    for (const Funcion& f : programa.functions) {
        funciones.push_back(
            {{"nombre", f.name}, {"parametros", f.params.size()}, {"retorna", tipo_retorno_a_valor(f.returnType)}});
    }
    const bool valido = hallazgos.empty();
    return {{"errores", std::move(hallazgos)}, {"funciones", std::move(funciones)}, {"valido", valido}};
}

}  // namespace tolvani
