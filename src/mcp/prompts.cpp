/*
 * Serves the protocol prompts from the fixed PROMPTS table, which is the only state and is never
 * changed. mcp_lista_prompts turns each row into a "prompts/list" entry with its single argument.
 * mcp_obtener_prompt finds a row by name, takes the caller's text or the row's fallback, and fills
 * the row's template into one user message. The two functions share nothing else and can be called
 * in any order.
 */
#include "mcp/prompts.hpp"

#include <string>

#include "texto/texto.hpp"

namespace tolvani {

namespace {

using json = nlohmann::json;

// One table row; every field views a string literal of PROMPTS, so the views stay valid for the
// whole run.
struct Prompt {
    std::string_view nombre;
    std::string_view titulo;
    std::string_view descripcion;
    std::string_view argumento;
    std::string_view descripcion_argumento;
    std::string_view descripcion_resultado;
    std::string_view plantilla;    // one "{}" takes the argument
    std::string_view por_omision;  // when the argument is missing or not a text
};

// The order here is the order of the "prompts/list" rows.
constexpr Prompt PROMPTS[] = {
    {"auditar", "Auditar código con Tolvani",
     "Convierte la lógica de un archivo o función en diagramas Tolvani, los prueba con casos y reporta "
     "hallazgos.",
     "objetivo", "Archivo, función o endpoint a auditar (p. ej. backend/carrito.js calcularTotal).",
     "Auditoría con Tolvani",
     "Audita {} con Tolvani. 1) Lee la guía con tolvani_guia (sección 6 y 9). 2) Lee el código y genera un "
     ".tolvani con trazabilidad archivo:línea y marcas HALLAZGO:. 3) Valida con tolvani_validar. 4) Ejecuta una "
     "tabla de casos con tolvani_probar_casos (feliz, cada error, límites) y compárala con lo que el código "
     "realmente hace. 5) Guarda en diagramas/ con tolvani_guardar. 6) Entrega un reporte de hallazgos: "
     "archivo:línea, qué pasa, impacto y el caso que lo demuestra.",
     "el código indicado"},
    {"diagramar", "Crear un diagrama", "Genera un diagrama Tolvani a partir de una descripción en lenguaje natural.",
     "descripcion", "Qué debe hacer el programa.", "Diagrama con Tolvani",
     "Crea un diagrama Tolvani para: {}. Lee tolvani_guia, genera el programa, valídalo, pruébalo con "
     "tolvani_probar_casos y guárdalo en diagramas/.",
     ""},
};

}  // namespace

// Each argument is advertised as required, yet mcp_obtener_prompt still answers without it by
// falling back to por_omision.
json mcp_lista_prompts() {
    json filas = json::array();
    for (const Prompt& p : PROMPTS) {
        filas.push_back({
            {"name", p.nombre},
            {"title", p.titulo},
            {"description", p.descripcion},
            {"arguments", json::array({{{"name", p.argumento},
                                        {"description", p.descripcion_argumento},
                                        {"required", true}}})},
        });
    }
    return filas;
}

// A linear scan with an exact, byte-for-byte name match: "Auditar" matches no row and yields
// nullopt.
std::optional<json> mcp_obtener_prompt(std::string_view nombre, const json& argumentos) {
    for (const Prompt& p : PROMPTS) {
        if (nombre != p.nombre) continue;
        std::string valor(p.por_omision);
        if (argumentos.is_object()) {
            // A number, null or object under the argument's name is ignored just like a missing
            // one, so the fallback text is used.
            auto it = argumentos.find(std::string(p.argumento));
            if (it != argumentos.end() && it->is_string()) valor = it->get<std::string>();
        }
        // The argument goes in as given: no trimming, no escaping.
        const std::string texto = rellenar(p.plantilla, {valor});
        return json{
            {"description", p.descripcion_resultado},
            {"messages", json::array({{{"role", "user"}, {"content", {{"type", "text"}, {"text", texto}}}}})},
        };
    }
    return std::nullopt;
}

}  // namespace tolvani
