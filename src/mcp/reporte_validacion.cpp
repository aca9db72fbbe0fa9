#include "mcp/reporte_validacion.hpp"

#include <string>
#include <vector>

#include "modelo/documento.hpp"
#include "modelo/json_escritor.hpp"
#include "texto/texto.hpp"

namespace tolvani {

using nlohmann::json;

namespace {

// Where the report's elements stand when it is written at its deepest: as a
// member of a tool's result (tolvani_leer), so its lists' elements at 3.
constexpr int NIVEL_ELEMENTO = 3;
// What an object of three members held in memory takes beside its texts:
// its map and the three nodes with their keys.
constexpr std::size_t BYTES_OBJETO = 384;
// Room kept for the note, should the report need one.
constexpr std::size_t RESERVA_NOTA = 512;

}  // namespace

json mcp_reporte_validacion(const Programa& programa, PresupuestoEjecuciones& pr) {
    // The findings are held while the report is made from them.
    Cota cota = pr.cota();
    const ErroresValidacion errores = validar_programa(programa, cota);
    const CargaTemporal hallazgos(pr, cota.usada());
    return mcp_reporte_validacion(programa, errores, pr);
}

json mcp_reporte_validacion(const Programa& programa, const ErroresValidacion& errores, PresupuestoEjecuciones& pr) {
    Cota cota = pr.cota();
    cota.mirar_reloj();

    // The reply's bytes still free: each element costs its line break and
    // indentation, its text and its comma, all escaped once more inside the
    // tool's text. The report's own frame is counted first.
    const json vacio = {{"errores", json::array()}, {"funciones", json::array()}, {"valido", false}};
    const std::size_t libre = pr.resultados() > RESERVA_NOTA ? pr.resultados() - RESERVA_NOTA : 0;
    std::size_t usado = largo_json(vacio, true, true, NIVEL_ELEMENTO - 2);
    auto cabe = [&](const json& elemento) {
        const std::size_t t = 2 + 2 * NIVEL_ELEMENTO + largo_json(elemento, true, true, NIVEL_ELEMENTO) + 1;
        if (usado + t > libre) return false;
        cota.cargar(t + BYTES_OBJETO);
        usado += t;
        return true;
    };

    // Listed by block id in byte order, so a client sees a stable list.
    json hallazgos = errores_a_json(errores, programa, MAX_HALLAZGOS_REPORTE, cabe, &cota);
    json funciones = json::array();
    for (const Funcion& f : programa.functions) {
        cota.paso();
        json fila = {
            {"nombre", f.name}, {"parametros", f.params.size()}, {"retorna", tipo_retorno_a_valor(f.returnType)}};
        if (!cabe(fila)) break;
        funciones.push_back(std::move(fila));
    }

    json reporte = {
        {"errores", std::move(hallazgos)}, {"funciones", std::move(funciones)}, {"valido", errores.empty()}};
    std::vector<std::string> omitidos;
    if (const std::size_t n = reporte["errores"].size(); n < errores.size())
        omitidos.push_back(
            rellenar("{} de {} hallazgos", {std::to_string(errores.size() - n), std::to_string(errores.size())}));
    if (const std::size_t n = reporte["funciones"].size(); n < programa.functions.size())
        omitidos.push_back(rellenar("{} de {} funciones",
                                    {std::to_string(programa.functions.size() - n),
                                     std::to_string(programa.functions.size())}));
    if (!omitidos.empty()) {
        std::string lista = omitidos[0];
        if (omitidos.size() > 1) lista += " y " + omitidos[1];
        reporte["nota"] = rellenar("Reporte recortado: se omitieron {}; se muestran a lo más {} hallazgos y lo que "
                                   "cabe en la respuesta.",
                                   {lista, std::to_string(MAX_HALLAZGOS_REPORTE)});
        usado += largo_json(json({{"nota", reporte["nota"]}}), true, true, NIVEL_ELEMENTO - 2);
    }
    pr.cargar(cota.usada());
    pr.gastar_resultados(usado);
    return reporte;
}

}  // namespace tolvani
