/*
 * Answers one MCP JSON-RPC message. mcp_atender and mcp_atender_linea both pass a message that has
 * an id to responder. responder reads "method" and "params" (an empty object when absent) and
 * hands them to despachar, which picks a handler by method name and returns a Respuesta. A
 * Respuesta holds a result, a JSON-RPC error code and message, or a tool's unwrapped outcome.
 * mcp_atender builds the reply as a json value, while mcp_atender_linea writes the same reply
 * straight into text.
 */
#include "mcp/atender.hpp"

#include <string>
#include <string_view>

#include "mcp/catalogo.hpp"
#include "mcp/herramientas.hpp"
#include "mcp/prompts.hpp"
#include "mcp/recursos.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/version.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

using json = nlohmann::json;

// inicializar echoes the client's protocolVersion when it is listed here and otherwise answers
// with this one: "2025-03-26" comes back unchanged, while "2023-01-01" gets "2025-11-25".
constexpr std::string_view VERSION_PROPIA = "2025-11-25";
constexpr std::string_view VERSIONES_ACEPTADAS[] = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

// Returned as "instructions" in the result of initialize.
constexpr std::string_view INSTRUCCIONES =
    "Tolvani convierte lógica en diagramas de flujo estructurados (.tolvani) que una persona ejecuta paso a "
    "paso. Antes de generar tu primer diagrama, llama a tolvani_guia (o lee el recurso tolvani://guia): explica "
    "el formato, los bloques, las expresiones y cómo auditar código. Flujo recomendado: generar el programa → "
    "tolvani_validar → tolvani_probar_casos con casos felices, de error y de límite → tolvani_guardar en la "
    "carpeta diagramas/ → tolvani_abrir si la persona quiere verlo. Los archivos sólo se leen y escriben "
    "dentro de la carpeta del proyecto.";

// The only two URIs leer_recurso serves; any other URI, or a missing one, gets -32002.
constexpr std::string_view URI_GUIA = "tolvani://guia";
constexpr std::string_view URI_ESQUEMA = "tolvani://esquema";
constexpr std::string_view TIPO_GUIA = "text/markdown";
constexpr std::string_view TIPO_ESQUEMA = "application/schema+json";

// The outcome of one method: its result, or a JSON-RPC error. A tool's
// outcome is kept as it came and wrapped (mcp_resultado_herramienta) only
// when the reply is made, so a large result can be written out in one pass.
struct Respuesta {
    json resultado;
    // When set, codigo and mensaje become the reply's "error" member and resultado is not sent.
    bool es_error = false;
    int codigo = 0;
    std::string mensaje;
    // resultado is then the tool's raw value, wrapped together with herramienta_fallo only when
    // the reply is written.
    bool de_herramienta = false;
    bool herramienta_fallo = false;
};

Respuesta respuesta_exito(json resultado) { return {std::move(resultado), false, 0, {}}; }
Respuesta fallo(int codigo, std::string mensaje) { return {json(), true, codigo, std::move(mensaje)}; }
Respuesta de_herramienta(json valor, bool es_error) {
    return {std::move(valor), false, 0, {}, true, es_error};
}


Respuesta inicializar(const json& params) {
    std::string_view version = VERSION_PROPIA;
    if (const std::string* pedida = miembro_texto(params, "protocolVersion")) {
        // Every accepted version is distinct, so at most one matches.
        for (std::string_view v : VERSIONES_ACEPTADAS)
            if (*pedida == v) version = v;
    }
    // Every capability is declared with listChanged false, so clients expect no change
    // notifications.
    const json sin_cambios = {{"listChanged", false}};
    return respuesta_exito({
        {"protocolVersion", version},
        {"capabilities", {{"tools", sin_cambios}, {"resources", sin_cambios}, {"prompts", sin_cambios}}},
        {"serverInfo", {{"name", "tolvani"}, {"title", "Tolvani"}, {"version", VERSION}}},
        {"instructions", INSTRUCCIONES},
    });
}

Respuesta llamar_herramienta(const json& params, const std::filesystem::path& raiz) {
    const std::string* dado = miembro_texto(params, "name");
    // A missing name becomes the empty string, which no tool has, so it ends as "Herramienta
    // desconocida".
    const std::string nombre = dado != nullptr ? *dado : std::string();
    const json* args = miembro(params, "arguments");
    // Not copied: a program given inline may take most of the request's memory.
    static const json sin_argumentos = json::object();
    const json& argumentos = args != nullptr ? *args : sin_argumentos;

    // An unknown tool is a protocol error. A known tool that fails still gets a successful reply
    // carrying its error text, flagged through herramienta_fallo.
    if (mcp_buscar_herramienta(nombre) == nullptr) return fallo(-32602, "Herramienta desconocida: " + nombre);

    SalidaHerramienta salida = mcp_herramienta(nombre, argumentos, raiz);
    if (salida.fallo()) return de_herramienta(json(std::move(*salida.error)), true);
    return de_herramienta(std::move(salida.valor), false);
}

json fila_recurso(std::string_view uri, std::string_view nombre, std::string_view titulo, std::string_view tipo) {
    return {{"uri", uri}, {"name", nombre}, {"title", titulo}, {"mimeType", tipo}};
}

Respuesta leer_recurso(const json& params) {
    const std::string* uri = miembro_texto(params, "uri");
    if (uri != nullptr && *uri == URI_ESQUEMA)
        return respuesta_exito({{"contents", json::array({{{"uri", URI_ESQUEMA},
                                                 {"mimeType", TIPO_ESQUEMA},
                                                 {"text", ESQUEMA_PROGRAMA}}})}});
    if (uri != nullptr && *uri == URI_GUIA)
        return respuesta_exito(
            {{"contents", json::array({{{"uri", URI_GUIA}, {"mimeType", TIPO_GUIA}, {"text", GUIA_IA}}})}});
    return fallo(-32002, "Recurso no encontrado");
}

Respuesta obtener_prompt(const json& params) {
    const std::string* nombre = miembro_texto(params, "name");
    const json* argumentos = miembro(params, "arguments");
    static const json sin_argumentos = json::object();
    // A missing name and an unknown name get the same -32602 error.
    if (nombre == nullptr) return fallo(-32602, "Prompt desconocido");
    std::optional<json> r = mcp_obtener_prompt(*nombre, argumentos != nullptr ? *argumentos : sin_argumentos);
    if (!r) return fallo(-32602, "Prompt desconocido");
    return respuesta_exito(std::move(*r));
}

Respuesta despachar(const std::string& metodo, const json& params, const std::filesystem::path& raiz) {
    // Checked in order of comparison. Anything unmatched, including an empty method, falls through
    // to -32601.
    if (metodo == "ping") return respuesta_exito(json::object());
    if (metodo == "initialize") return inicializar(params);
    if (metodo == "tools/list") return respuesta_exito({{"tools", mcp_lista_herramientas()}});
    if (metodo == "tools/call") return llamar_herramienta(params, raiz);
    if (metodo == "resources/list")
        return respuesta_exito({{"resources", json::array({
                                        fila_recurso(URI_GUIA, "guia", "Guía de Tolvani para IA", TIPO_GUIA),
                                        fila_recurso(URI_ESQUEMA, "esquema", "JSON Schema de .tolvani",
                                                     TIPO_ESQUEMA),
                                    })}});
    if (metodo == "resources/read") return leer_recurso(params);
    if (metodo == "resources/templates/list") return respuesta_exito({{"resourceTemplates", json::array()}});
    if (metodo == "prompts/list") return respuesta_exito({{"prompts", mcp_lista_prompts()}});
    if (metodo == "prompts/get") return obtener_prompt(params);
    return fallo(-32601, "Método no soportado: " + metodo);
}

// The outcome of a message that has an id.
Respuesta responder(const json& mensaje, const std::filesystem::path& raiz) {
    const std::string* dado = miembro_texto(mensaje, "method");
    // With no textual "method" the empty string is dispatched, so the reply is -32601.
    const std::string metodo = dado != nullptr ? *dado : std::string();
    const json* p = miembro(mensaje, "params");
    static const json params_vacios = json::object();
    const json& params = p != nullptr ? *p : params_vacios;
    // Any exception a handler lets escape becomes a -32603 reply under the message's own id.
    // Memory exhaustion gets its own message.
    try {
        return despachar(metodo, params, raiz);
    } catch (const std::bad_alloc&) {
        return fallo(-32603, MENSAJE_SIN_MEMORIA);
    } catch (const std::exception& e) {
        // Nothing below should throw; should it, the client still gets a reply
        // and the server keeps serving.
        return fallo(-32603, std::string("Error interno: ") + e.what());
    }
}

// Moves the message out of r, so it is built once per Respuesta.
json error_json(Respuesta& r) { return {{"code", r.codigo}, {"message", std::move(r.mensaje)}}; }

}  // namespace

std::optional<nlohmann::json> mcp_atender(const nlohmann::json& mensaje, const std::filesystem::path& raiz) {
    // A message without "id" is never executed, whatever its method.
    const json* id = miembro(mensaje, "id");
    if (id == nullptr) return std::nullopt;
    Respuesta r = responder(mensaje, raiz);
    // nlohmann::json keeps object keys sorted, so the dumped reply reads "error" or "result"
    // around "id" and "jsonrpc" in byte order.
    json respuesta = {{"id", *id}, {"jsonrpc", "2.0"}};
    if (r.es_error)
        respuesta["error"] = error_json(r);
    else if (r.de_herramienta)
        respuesta["result"] = mcp_resultado_herramienta(std::move(r.resultado), r.herramienta_fallo);
    else
        respuesta["result"] = std::move(r.resultado);
    return respuesta;
}

std::optional<std::string> mcp_atender_linea(const nlohmann::json& mensaje, const std::filesystem::path& raiz,
                                             const std::optional<std::string>& id_crudo) {
    const json* id = miembro(mensaje, "id");
    if (id == nullptr) return std::nullopt;
    Respuesta r = responder(mensaje, raiz);
    // The keys in byte order, as the dump of mcp_atender's reply has them.
    std::string s = "{";
    // "error" comes before "id" to match the sorted order of mcp_atender's dump.
    if (r.es_error) {
        s += "\"error\":";
        volcar_json_en(s, error_json(r), false, false);
        s += ',';
    }
    s += "\"id\":";
    // Only a parsed numeric id is replaced by its request text, so 1.50 goes back as 1.50 rather
    // than 1.5. A string or null id is dumped from the value.
    if (id_crudo && id->is_number())
        s += *id_crudo;
    else
        volcar_json_en(s, *id, false, false);
    s += ",\"jsonrpc\":\"2.0\"";
    // An error reply has no "result"; the two are exclusive.
    if (!r.es_error) {
        s += ",\"result\":";
        // Writes the wrapped tool result straight into s, so no wrapped json copy of a large
        // result is ever built.
        if (r.de_herramienta)
            mcp_escribir_resultado_herramienta(s, r.resultado, r.herramienta_fallo);
        else
            volcar_json_en(s, r.resultado, false, false);
    }
    s += '}';
    return s;
}

}  // namespace tolvani
