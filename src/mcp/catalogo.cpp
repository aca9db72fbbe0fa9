/*
 * Builds the protocol server's tool table once and serves it to both tool listing and tool calls.
 * Each row pairs a tool name, its "tools/list" entry (title, description, input schema, optional
 * annotations) and a handler pointer. Small helpers assemble the schema fragments, and several
 * tools copy the shared program-source pair and add their own fields. Two wrappers turn a tool's
 * outcome into the content/isError shape: one builds a JSON value, the other appends the same
 * compact text straight to an output string.
 */
#include "mcp/catalogo.hpp"

#include <string_view>

#include "modelo/json_escritor.hpp"

namespace tolvani {

using nlohmann::json;

namespace {

// A string property schema. An empty description adds no "description" key rather than an empty
// one.
json texto(std::string_view descripcion = {}) {
    json p = {{"type", "string"}};
    if (!descripcion.empty()) p["description"] = descripcion;
    return p;
}

// An array-of-strings property schema, with the description handled as in texto.
json lista_textos(std::string_view descripcion = {}) {
    json p = {{"type", "array"}, {"items", {{"type", "string"}}}};
    if (!descripcion.empty()) p["description"] = descripcion;
    return p;
}

// The name is kept twice: as the lookup key and inside the row. A null `anotaciones` leaves the
// row without an "annotations" member, so a tool can have no hints at all.
HerramientaMcp fila(std::string_view nombre, std::string_view titulo, std::string_view descripcion, json propiedades,
          json requeridos, json anotaciones,
                     SalidaHerramienta (*manejar)(const std::filesystem::path&, const json&)) {
    json r = {{"name", nombre},
              {"title", titulo},
              {"description", descripcion},
              {"inputSchema", esquema_herramienta(std::move(propiedades), std::move(requeridos))}};
    if (!anotaciones.is_null()) r["annotations"] = std::move(anotaciones);
    return {std::string(nombre), std::move(r), manejar};
}

// Annotations shared by every tool that only reads.
json solo_lectura() { return {{"readOnlyHint", true}}; }

}  // namespace

json esquema_herramienta(json propiedades, json requeridos) {
    return {{"type", "object"}, {"properties", std::move(propiedades)}, {"required", std::move(requeridos)}};
}

namespace {

std::vector<HerramientaMcp> construir_herramientas() {
    // Either an inline program or a path to one. Neither is required, so the tools that copy this
    // take either form.
    const json fuente = {
        {"programa",
         {{"type", "object"},
          {"description", "Programa Tolvani completo (JSON con format, version, title, functions). Ver tolvani_guia."}}},
        {"ruta", texto("Ruta de un .tolvani dentro del proyecto (alternativa a 'programa').")},
    };
    const json vacio = json::object();
    // Passed as `requeridos` by tools whose every argument is optional.
    const json ninguno = json::array();

    std::vector<HerramientaMcp> filas;

    filas.push_back(fila(
        "tolvani_guia", "Guía de Tolvani",
        "Devuelve la especificación completa de Tolvani: formato .tolvani, bloques, expresiones, reglas y cómo "
        "auditar código (front y back) con diagramas. Léela antes de generar diagramas.",
        {{"seccion", texto("Opcional: texto del título de una sección (p. ej. 'Expresiones').")}}, ninguno,
        solo_lectura(), herramienta::guia));

    filas.push_back(fila("tolvani_validar", "Validar diagrama",
                         "Revisa un programa Tolvani (estructura, nombres, expresiones). Devuelve {valido, "
                         "errores:[{bloque, funcion, error}], funciones}.",
                         fuente, ninguno, solo_lectura(), herramienta::validar));

    // A copy of the shared source with the run options added; `fuente` itself stays unchanged for
    // the tools built after it.
    json ejecutar = fuente;
    ejecutar["entradas"] = lista_textos("Lo que se teclearía en cada bloque Entrada, en orden. \"\" = vacío.");
    ejecutar["max_pasos"] = {{"type", "integer"}, {"description", "Límite de pasos (por omisión 20000)."}};
    ejecutar["funcion"] =
        texto("Ejecutar sólo esta función (no Main). Sus parámetros son las primeras entradas, en orden; un "
              "arreglo se da como tamaño y luego sus elementos. La salida termina con 'Funcion(args) = "
              "resultado'.");
    filas.push_back(fila("tolvani_ejecutar", "Ejecutar diagrama",
                         "Ejecuta el programa sin ventana alimentando las entradas en orden. Devuelve estado, "
                         "salida, error, variables finales y la traza paso a paso.",
                         std::move(ejecutar), ninguno, solo_lectura(), herramienta::ejecutar));

    // The schema of one test case: only "nombre" and "entradas" are required. An absent
    // "estado_esperado" is left for the handler to interpret.
    const json caso = esquema_herramienta(
        {{"nombre", texto()},
         {"entradas", lista_textos()},
         {"salida_esperada", lista_textos("Líneas exactas de salida esperadas, en orden.")},
         {"contiene", lista_textos("Textos que deben aparecer en la salida (alternativa flexible).")},
         {"estado_esperado",
          {{"type", "string"}, {"enum", {"terminado", "error", "faltan_entradas", "limite_de_pasos"}}}}},
        {"nombre", "entradas"});
    json probar = fuente;
    probar["casos"] = {{"type", "array"}, {"description", "Casos de prueba."}, {"items", caso}};
    probar["funcion"] =
        texto("Probar sólo esta función (sus parámetros son las primeras entradas de cada caso).");
    filas.push_back(fila("tolvani_probar_casos", "Probar casos",
                         "Corre una tabla de casos de prueba contra el programa y dice cuáles pasan (salida "
                         "exacta, textos contenidos y/o estado). Úsalo para auditar: cada rama del código debe "
                         "tener un caso.",
                         std::move(probar), {"casos"}, solo_lectura(), herramienta::probar_casos));

    // Saving replaces an existing file, so clients are told it is destructive.
    json guardar = vacio;
    // Takes only "programa" from the shared source; "ruta" means the destination here, not a file
    // to read, so it gets its own description.
    guardar["programa"] = fuente["programa"];
    guardar["ruta"] = texto("Destino dentro del proyecto, p. ej. diagramas/login.tolvani.");
    guardar["forzar"] = {{"type", "boolean"},
                         {"description", "Guardar aunque tenga errores de validación (por omisión false)."}};
    filas.push_back(fila("tolvani_guardar", "Guardar .tolvani",
                         "Valida y guarda el programa como .tolvani dentro del proyecto (crea carpetas). No "
                         "guarda si hay errores, salvo forzar=true.",
                         std::move(guardar), {"programa", "ruta"},
                         {{"destructiveHint", true}, {"idempotentHint", true}}, herramienta::guardar));

    filas.push_back(fila("tolvani_leer", "Leer .tolvani",
                         "Lee un .tolvani del proyecto y devuelve el programa (JSON con ids) y su validación.",
                         {{"ruta", texto()}}, {"ruta"}, solo_lectura(), herramienta::leer));

    filas.push_back(fila("tolvani_listar", "Listar diagramas",
                         "Lista los .tolvani de una carpeta del proyecto (recursivo) con su título y si son "
                         "válidos.",
                         {{"carpeta", texto("Por omisión, todo el proyecto.")}}, ninguno, solo_lectura(),
                         herramienta::listar));

    filas.push_back(fila("tolvani_pseudocodigo", "Pseudocódigo",
                         "Devuelve el programa en pseudocódigo (estilo PSeInt), útil para explicarlo o revisarlo.",
                         fuente, ninguno, solo_lectura(), herramienta::pseudocodigo));

    // Only "salida" is required; the program still comes from "programa" or "ruta".
    json svg = fuente;
    svg["salida"] = texto("Ruta del .svg dentro del proyecto.");
    svg["funcion"] = texto("Función a dibujar (por omisión Main).");
    filas.push_back(fila("tolvani_svg", "Exportar imagen",
                         "Dibuja una función del programa como imagen SVG dentro del proyecto (para "
                         "documentación o el reporte de auditoría).",
                         std::move(svg), {"salida"}, {{"destructiveHint", true}}, herramienta::svg));

    // `json()` is null, so this tool's row carries no annotations.
    filas.push_back(fila("tolvani_abrir", "Abrir en Tolvani",
                         "Abre un .tolvani del proyecto en la aplicación Tolvani para que una persona lo ejecute "
                         "paso a paso con el modo depuración.",
                         {{"ruta", texto()}}, {"ruta"}, json(), herramienta::abrir));
    return filas;
}

}  // namespace

// A function-local static is initialised once, on first use, even under concurrent calls. The
// returned reference, and pointers into the table, stay valid for the rest of the program.
const std::vector<HerramientaMcp>& mcp_herramientas() {
    static const std::vector<HerramientaMcp> tabla = construir_herramientas();
    return tabla;
}

// A linear scan of the table, comparing whole names byte for byte. A prefix or a different letter
// case finds nothing.
const HerramientaMcp* mcp_buscar_herramienta(std::string_view nombre) {
    for (const HerramientaMcp& h : mcp_herramientas())
        if (h.nombre == nombre) return &h;
    return nullptr;
}

// Rows are copied, so the caller may change the result without touching the table.
json mcp_lista_herramientas() {
    json filas = json::array();
    for (const HerramientaMcp& h : mcp_herramientas()) filas.push_back(h.fila);
    return filas;
}

// A string is taken as is, so its text is not wrapped in quotes a second time. Any other value is
// dumped indented, as for "abc" versus {"a":1} shown over several lines.
json mcp_resultado_herramienta(json valor, bool es_error) {
    std::string t;
    if (valor.is_string()) {
        t = valor.get_ref<const std::string&>();
    } else {
        try {
            t = volcar_json(valor, true);
        } catch (...) {
            // A value that cannot be dumped leaves an empty text. "isError" still reports what the
            // caller passed.
            t.clear();
        }
    }
    return {{"content", json::array({{{"type", "text"}, {"text", std::move(t)}}})}, {"isError", es_error}};
}

// The keys are written in the order nlohmann's sorted object prints them ("content" before
// "isError", "text" before "type"). This makes the output match the compact dump of
// mcp_resultado_herramienta.
void mcp_escribir_resultado_herramienta(std::string& salida, const json& valor, bool es_error) {
    salida += R"({"content":[{"text":")";
    if (valor.is_string()) {
        // The quotes come from the literals on either side, so the text is escaped without adding
        // its own.
        escribir_texto_json(salida, valor.get_ref<const std::string&>(), false);
    } else {
        // A failed dump may have written part of the value. Cutting back to this size keeps the
        // output valid JSON, with an empty text.
        const std::size_t marca = salida.size();
        try {
            volcar_json_en(salida, valor, true, true);
        } catch (...) {
            salida.resize(marca);
        }
    }
    // Closes the string literal opened in the first append, whichever branch wrote its contents.
    salida += R"(","type":"text"}],"isError":)";
    salida += es_error ? "true}" : "false}";
}

}  // namespace tolvani
