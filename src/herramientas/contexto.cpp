/*
 * Builds the text the assistant reads about a program, and reads the block lists that the
 * assistant writes back. programa_para_agente turns a program into compact JSON through
 * campo_funciones_a_valor and volcar_json. The two validation functions share texto_validacion, so
 * a report from a fresh check reads the same as one from findings already made. bloques_de_json
 * reads every item first and only then hands out ids against the caller's set, which
 * ids_de_bloques can fill from the program's functions.
 */
#include "herramientas/contexto.hpp"

#include <exception>

#include "expr/valor.hpp"
#include "modelo/arbol.hpp"
#include "modelo/documento.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/registro_bloque.hpp"
#include "modelo/tipos_bloque.hpp"
#include "texto/texto.hpp"
#include "validacion/validacion.hpp"

namespace tolvani {

std::string programa_para_agente(const Programa& p) {
    try {
        nlohmann::json valor = {{"description", p.description}, {"title", p.title}};
        campo_funciones_a_valor(valor, p.functions);
        return volcar_json(valor, false);
    } catch (const std::exception&) {
        // Any exception while building or writing the value becomes empty text instead of leaving
        // the function.
        return {};
    }
}

std::string reporte_validacion_agente(const Programa& p) { return texto_validacion(validar_programa(p)); }

std::string texto_validacion(const ErroresValidacion& errores) {
    if (errores.empty()) return "Validación: sin errores.";
    // errores_a_texto already gives the lines sorted by block id in byte order.
    std::string lineas;
    for (const std::string& l : errores_a_texto(errores)) {
        if (!lineas.empty()) lineas += '\n';
        lineas += l;
    }
    // With two findings the text reads "Validación: 2 bloque(s) con error:" and then the two lines
    // joined by newlines, with no newline at the end.
    return rellenar("Validación: {} bloque(s) con error:\n{}",
                    {entero_a_texto(static_cast<std::int64_t>(errores.size())), lineas});
}

namespace {

// "declare, assign, …": the kinds a block may name, from the kind table.
std::string tipos_validos() {
    std::string r;
    for (std::string_view etiqueta : ETIQUETAS_TIPO_BLOQUE) {
        if (!r.empty()) r += ", ";
        r += etiqueta;
    }
    return r;
}

}  // namespace

std::unordered_set<IdBloque> ids_de_bloques(const std::vector<Funcion>& funciones) {
    std::unordered_set<IdBloque> ids;
    // recorrer_bloques visits nested children too, so an id used at any depth lands in the set,
    // and ids that repeat collapse into one entry.
    for (const Funcion& f : funciones) recorrer_bloques(f.body, [&](const Bloque& b) { ids.insert(b.id); });
    return ids;
}

std::variant<std::vector<Bloque>, std::string> bloques_de_json(const nlohmann::json& valor,
                                                               std::unordered_set<IdBloque>& en_uso) {
    if (!valor.is_array()) return std::string("'blocks'/'body' debe ser una lista de bloques");
    std::vector<Bloque> bloques;
    bloques.reserve(valor.size());
    for (const nlohmann::json& item : valor) {
        std::string error;
        std::optional<Bloque> b = bloque_de_valor(item, &error);
        // The first bad item stops the read. The message quotes the reader's error and lists every
        // kind label, and no block reaches the caller.
        if (!b) return rellenar("Bloque inválido ({}). Tipos válidos: {}", {error, tipos_validos()});
        bloques.push_back(std::move(*b));
    }
    // Ids are settled only once every item has been read, so a refusal takes
    // nothing from the set.
    for (Bloque& b : bloques) ids_unicos(b, en_uso);
    return bloques;
}

}  // namespace tolvani
