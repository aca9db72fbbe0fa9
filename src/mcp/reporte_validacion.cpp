#include "mcp/reporte_validacion.hpp"

#include <string>

#include "modelo/documento.hpp"
#include "validacion/validacion.hpp"

namespace tolvani {

using nlohmann::json;

nlohmann::json mcp_reporte_validacion(const Programa& programa) {
    Cota sin_cota;
    return mcp_reporte_validacion(programa, sin_cota);
}

nlohmann::json mcp_reporte_validacion(const Programa& programa, Cota& cota) {
    const ErroresValidacion errores = validar_programa(programa, cota);
    // Listed by block id in byte order, so a client sees a stable list.
    json hallazgos = errores_a_json(errores, programa);

    json funciones = json::array();
    for (const Funcion& f : programa.functions) {
        funciones.push_back(
            {{"nombre", f.name}, {"parametros", f.params.size()}, {"retorna", tipo_retorno_a_valor(f.returnType)}});
    }
    const bool valido = hallazgos.empty();
    return {{"errores", std::move(hallazgos)}, {"funciones", std::move(funciones)}, {"valido", valido}};
}

}  // namespace tolvani
