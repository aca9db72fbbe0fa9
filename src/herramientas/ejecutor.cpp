/*
 * Carries out the assistant's tool calls against a program. ejecutar_herramienta passes the name
 * to despachar, which routes it to one handler per tool. Each handler reads its arguments through
 * argumento and texto_argumento, which treat missing or wrongly typed values as absent.
 * replace_function, insert_blocks and update_block finish all their checks before changing the
 * program. Every handler answers with a ResultadoAccion built by exito or error_herramienta.
 * run_program checks the program, runs a copy in a session under a time and memory budget, and
 * reports the answer's size to the turn's budget.
 */
#include "herramientas/ejecutor.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "ejecucion/presupuesto.hpp"
#include "ejecucion/sin_ventana.hpp"
#include "ejecucion/sesion.hpp"
#include "interprete/memoria.hpp"
#include "texto/lista.hpp"
#include "expr/valor.hpp"
#include "herramientas/contexto.hpp"
#include "modelo/arbol.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/registro_bloque.hpp"
#include "texto/texto.hpp"
#include "validacion/validacion.hpp"

namespace tolvani {

namespace {

using json = nlohmann::json;

std::string numero(std::uint64_t n) { return entero_a_texto(static_cast<std::int64_t>(n)); }

// The separator goes only between parts, so an empty list gives empty text and one part gives that
// part alone.
std::string unir(const std::vector<std::string>& partes, std::string_view separador) {
    std::string r;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i > 0) r += separador;
        r += partes[i];
    }
    return r;
}

// The value under `clave`; null when missing or when the arguments are not an object.
const json& argumento(const json& argumentos, const char* clave) {
    // A function-local static, so the reference returned for a missing key outlives the call.
    static const json nulo;
    if (!argumentos.is_object()) return nulo;
    auto it = argumentos.find(clave);
    return it == argumentos.end() ? nulo : *it;
}

// A text argument counts only when it is a JSON string.
std::optional<std::string> texto_argumento(const json& argumentos, const char* clave) {
    const json& v = argumento(argumentos, clave);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

// A JSON integer of zero or more, as unsigned 64 bits; anything else is none.
std::optional<std::uint64_t> natural(const json& v) {
    // Unsigned JSON numbers are taken as they are, and signed ones only when not negative, so -1,
    // 2.5 or "3" all give none.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        const std::int64_t n = v.get<std::int64_t>();
        if (n >= 0) return static_cast<std::uint64_t>(n);
    }
    return std::nullopt;
}

ResultadoAccion exito(std::string texto, std::string resumen, bool cambio) {
    // The third field is false here, and true in error_herramienta and in a blocked run; cambio
    // tells whether the program was edited.
    return ResultadoAccion{std::move(texto), std::move(resumen), false, cambio};
}

// ---- get_program -------------------------------------------------------------

ResultadoAccion get_program(const Programa& p) { return exito(programa_para_agente(p), "Leyó el diagrama", false); }

// ---- replace_function ----------------------------------------------------------

ResultadoAccion replace_function(const json& args, Programa& p) {
    static constexpr std::string_view H = "replace_function";
    // A missing or non-text name becomes "" and fails the identifier check; surrounding spaces are
    // trimmed first.
    const std::string nombre = recortar(texto_argumento(args, "name").value_or(""));
    if (!es_identificador(nombre)) return error_herramienta(rellenar("Nombre de función inválido '{}'", {nombre}), H);

    // Every id already in the program counts as taken, including those in the old body of the
    // function being replaced, so a body sent back with its old ids gets fresh ones wherever they
    // clash.
    std::unordered_set<IdBloque> ids = ids_de_bloques(p.functions);
    auto leido = bloques_de_json(argumento(args, "body"), ids);
    if (auto* e = std::get_if<std::string>(&leido)) return error_herramienta(*e, H);
    std::vector<Bloque> cuerpo = std::move(std::get<std::vector<Bloque>>(leido));

    Funcion* existente = buscar_funcion(p.functions, nombre);
    // Main is the first function in the list; a match anywhere else is an ordinary function.
    const bool es_main = existente && existente == &p.functions.front();

    std::vector<Param> params;
    // A params array replaces the list outright, so [] empties it. When the key is absent or not
    // an array, an existing function keeps a copy of its parameters and a new one gets none.
    if (const json& ps = argumento(args, "params"); ps.is_array()) {
        for (const json& item : ps) {
            Param param;
            param.name = recortar(texto_argumento(item, "name").value_or(""));
            if (!es_identificador(param.name))
                return error_herramienta(rellenar("Parámetro inválido '{}'", {param.name}), H);
            const json& tipo = argumento(item, "type");
            auto t = tipo_dato_de_valor(tipo);
            if (!t)
                return error_herramienta(
                    rellenar("Tipo inválido {}. Usa Integer, Real, String o Boolean.", {volcar_json(tipo, false)}), H);
            param.type = *t;
            const json& arreglo = argumento(item, "isArray");
            // isArray is true only when it is the JSON boolean true; any other value, or none,
            // means false.
            param.isArray = arreglo.is_boolean() && arreglo.get<bool>();
            params.push_back(std::move(param));
        }
    } else if (existente) {
        params = clonar_params(existente->params);
    }

    // An absent or null returnType keeps the existing type, or None for a new function; any other
    // value that cannot be read is an error.
    TipoRetorno retorno = existente ? existente->returnType : TipoRetorno::None;
    if (const json& r = argumento(args, "returnType"); !r.is_null()) {
        auto t = tipo_retorno_de_valor(r);
        if (!t) return error_herramienta("returnType inválido", H);
        retorno = *t;
    }

    std::string variable;
    // returnVar is taken as sent, untrimmed, and is checked as an identifier only for a non-Main
    // function that returns a value.
    if (auto v = texto_argumento(args, "returnVar")) variable = std::move(*v);
    else if (existente) variable = existente->returnVar;

    if (es_main) {
        // Main accepts neither parameters nor a return type, whether they were sent now or kept
        // from before.
        if (retorno != TipoRetorno::None || !params.empty())
            return error_herramienta("Main no puede tener parámetros ni valor de retorno", H);
    } else if (retorno != TipoRetorno::None && !es_identificador(variable)) {
        return error_herramienta("Falta returnVar para una función con retorno", H);
    }

    // Every check has passed: change the copy.
    const std::size_t primer_nivel = cuerpo.size();
    if (existente) {
        existente->params = std::move(params);
        existente->returnType = retorno;
        existente->returnVar = std::move(variable);
        existente->body = std::move(cuerpo);
        // Main keeps its stored name; other functions take the trimmed name as sent.
        if (!es_main) existente->name = nombre;
    } else {
        // A new function gets a fresh id from nuevo_id and is appended after the others, so Main
        // stays first.
        p.functions.push_back(Funcion{nuevo_id(), nombre, std::move(params), retorno, std::move(variable),
                                      std::move(cuerpo)});
    }
    return exito(rellenar("OK. Función '{}' con {} bloque(s) de primer nivel.\n{}\nPrograma: {}",
                          {nombre, numero(primer_nivel), reporte_validacion_agente(p), programa_para_agente(p)}),
                 rellenar("{} la función {}", {existente ? "Reescribió" : "Creó", nombre}), true);
}

// ---- insert_blocks -------------------------------------------------------------

ResultadoAccion insert_blocks(const json& args, Programa& p) {
    static constexpr std::string_view H = "insert_blocks";
    // Ids are settled before the target is found, so a location that fails has changed only this
    // local set, not the program.
    std::unordered_set<IdBloque> ids = ids_de_bloques(p.functions);
    auto leido = bloques_de_json(argumento(args, "blocks"), ids);
    if (auto* e = std::get_if<std::string>(&leido)) return error_herramienta(*e, H);
    std::vector<Bloque> bloques = std::move(std::get<std::vector<Bloque>>(leido));
    std::vector<std::string> nuevos;
    // The ids are read after bloques_de_json made them unique, so the answer lists the ids the
    // blocks really carry, top level only.
    for (const Bloque& b : bloques) nuevos.push_back(b.id);

    Ubicacion donde;
    // after_id takes precedence: when it is a string, function, parent_id, branch and index are
    // ignored.
    if (auto despues = texto_argumento(args, "after_id")) {
        auto u = ubicar_bloque_en_programa(p.functions, *despues);
        if (!u) return error_herramienta(rellenar("No existe el bloque '{}'", {*despues}), H);
        donde = std::move(*u);
        // One past the found block's index places the new blocks right after it: a block at index
        // 2 gives insertion at 3.
        donde.indice += 1;
    } else {
        // A missing function name means Main.
        const std::string nombre = texto_argumento(args, "function").value_or("Main");
        const Funcion* f = buscar_funcion(p.functions, nombre);
        if (!f) return error_herramienta(rellenar("No existe la función '{}'", {nombre}), H);

        std::optional<Rama> rama;
        // Only "yes" and "no" set a branch; "body" or any other text leaves it unset.
        if (auto r = texto_argumento(args, "branch")) {
            if (*r == "yes") rama = Rama::Verdadero;
            else if (*r == "no") rama = Rama::Falso;
        }
        donde.funcion = f->id;
        donde.rama = Rama::Cuerpo;
        if (auto padre_id = texto_argumento(args, "parent_id")) {
            const Bloque* padre = buscar_bloque_en_programa(p.functions, *padre_id);
            if (!padre) return error_herramienta(rellenar("No existe el bloque padre '{}'", {*padre_id}), H);
            // For an if, an unset branch means its yes list. Any other parent accepts only an
            // unset branch and uses its body.
            if (padre->como<bloque::Si>()) donde.rama = rama.value_or(Rama::Verdadero);
            else if (rama) return error_herramienta(rellenar("El bloque '{}' sólo tiene la rama 'body'", {*padre_id}), H);
            donde.padre = *padre_id;
        }
        // With no parent_id the target is the function's own body; a null result means the parent
        // holds no list for the chosen branch.
        const std::vector<Bloque>* lista = lista_destino(p.functions, donde.funcion, donde.padre, donde.rama);
        if (!lista) return error_herramienta("El bloque padre no es un contenedor (if/while/do/for)", H);
        // The smaller of the index and the length, compared without narrowing.
        donde.indice = lista->size();
        // A missing, negative or too large index appends at the end. With 3 blocks, index 7 or -1
        // gives 3 and index 1 gives 1.
        if (auto i = natural(argumento(args, "index")); i && *i < lista->size())
            donde.indice = static_cast<std::size_t>(*i);
    }

    const std::size_t n = bloques.size();
    // The program is changed only here, after every check has passed.
    insertar_bloques(p.functions, donde, std::move(bloques));
    return exito(rellenar("OK. Insertados {} bloque(s) con ids: {}.\n{}",
                          {numero(n), unir(nuevos, ", "), reporte_validacion_agente(p)}),
                 rellenar("Insertó {} bloque(s)", {numero(n)}), true);
}

// ---- update_block --------------------------------------------------------------

const char* clave_de_rama(Rama r) {
    // Gives the key under which update_block's changes name each child list: yes, no or body.
    switch (r) {
        case Rama::Verdadero: return "yes";
        case Rama::Falso: return "no";
        case Rama::Cuerpo: break;
    }
    return "body";
}

// Ids of the program outside the block `fuera` (and everything below it).
std::unordered_set<IdBloque> ids_fuera_de(const std::vector<Funcion>& funciones, const Bloque& fuera) {
    // Counts each id over the whole program, then subtracts one for the block and for each block
    // below it. An id used once under the block and once in another function ends at 1 and stays
    // in the set.
    std::unordered_map<IdBloque, std::size_t> cuenta;
    for (const Funcion& f : funciones) recorrer_bloques(f.body, [&](const Bloque& b) { ++cuenta[b.id]; });
    --cuenta[fuera.id];
    for (const auto& [rama, hijos] : listas_hijas(fuera))
        recorrer_bloques(*hijos, [&](const Bloque& b) { --cuenta[b.id]; });
    std::unordered_set<IdBloque> ids;
    for (const auto& [id, n] : cuenta)
        if (n > 0) ids.insert(id);
    return ids;
}

ResultadoAccion update_block(const json& args, Programa& p) {
    static constexpr std::string_view H = "update_block";
    const std::string id = texto_argumento(args, "id").value_or("");
    Bloque* b = nullptr;
    // Searches each function in turn; the first match wins.
    for (Funcion& f : p.functions)
        if ((b = buscar_bloque_mut(f.body, id))) break;
    if (!b) return error_herramienta(rellenar("No existe el bloque '{}'", {id}), H);

    // The block is rewritten through its JSON form: its current value, with each changed key laid
    // over it, is read back as a whole block.
    json valor = bloque_a_valor(*b);
    json tipo = valor["type"];
    const json& cambios = argumento(args, "changes");
    if (cambios.is_object()) {
        for (const auto& [clave, v] : cambios.items()) {
            // id and type are never taken from changes, so the block keeps its id and kind.
            if (clave == "id" || clave == "type") continue;
            valor[clave] = v;
        }
    }
    valor["type"] = std::move(tipo);
    std::string error;
    std::optional<Bloque> nuevo = bloque_de_valor(valor, &error);
    // Unknown or wrongly typed fields fail here and leave the block untouched.
    if (!nuevo) return error_herramienta(rellenar("Cambios inválidos: {}", {error}), H);
    nuevo->id = id;

    // Replaced child lists keep the ids that stay unique in the program; an
    // empty, repeated or elsewhere used one gets a fresh id.
    std::unordered_set<IdBloque> en_uso = ids_fuera_de(p.functions, *b);
    // The block's own id counts as taken, so no child can receive it.
    en_uso.insert(id);
    std::vector<std::vector<Bloque>*> reemplazadas;
    // A child list named in changes is treated as new. Every list not named keeps its children's
    // ids and reserves them first, so the new children never clash with them.
    for (const auto& [rama, hijos] : listas_hijas(*nuevo)) {
        if (cambios.is_object() && cambios.contains(clave_de_rama(rama))) reemplazadas.push_back(hijos);
        else recorrer_bloques(*hijos, [&](const Bloque& h) { en_uso.insert(h.id); });
    }
    for (std::vector<Bloque>* hijos : reemplazadas)
        for (Bloque& h : *hijos) ids_unicos(h, en_uso);

    // The kind name is read before the move empties nuevo.
    const char* clase = nombre_tipo_bloque(nuevo->indice());
    *b = std::move(*nuevo);
    return exito(rellenar("OK. Bloque {} actualizado.\n{}", {id, reporte_validacion_agente(p)}),
                 rellenar("Editó un bloque {}", {clase}), true);
}

// ---- delete_blocks -------------------------------------------------------------

ResultadoAccion delete_blocks(const json& args, Programa& p) {
    std::size_t eliminados = 0;
    std::vector<std::string> faltan;
    if (const json& ids = argumento(args, "ids"); ids.is_array()) {
        for (const json& v : ids) {
            // Non-text entries are skipped and counted neither as deleted nor as missing.
            if (!v.is_string()) continue;
            const std::string& id = v.get_ref<const std::string&>();
            // Each deletion happens at once, so an id inside a block deleted earlier in the same
            // call is reported as not found.
            if (quitar_bloque(p.functions, id)) ++eliminados;
            else faltan.push_back(id);
        }
    }
    std::string no_encontrados;
    if (!faltan.empty()) no_encontrados = rellenar(" No encontrados: {}", {unir(faltan, ", ")});
    // The change flag is true only when at least one block went; a call that removes nothing marks
    // the program unchanged.
    return exito(rellenar("OK. Eliminados {} bloque(s).{}\n{}",
                          {numero(eliminados), no_encontrados, reporte_validacion_agente(p)}),
                 rellenar("Eliminó {} bloque(s)", {numero(eliminados)}), eliminados > 0);
}

// ---- delete_function -----------------------------------------------------------

ResultadoAccion delete_function(const json& args, Programa& p) {
    static constexpr std::string_view H = "delete_function";
    const std::string nombre = texto_argumento(args, "name").value_or("");
    // The name as sent, not trimmed, lower-cased; each function by its key.
    const std::string buscado = minusculas(nombre);
    auto it = std::find_if(p.functions.begin(), p.functions.end(),
                           [&](const Funcion& f) { return tiene_clave(f.name, buscado); });
    if (it == p.functions.end()) return error_herramienta(rellenar("No existe la función '{}'", {nombre}), H);
    // Main is recognized by its position as the first function, whatever its name.
    if (it == p.functions.begin()) return error_herramienta("No se puede eliminar Main", H);
    // The stored name is copied before erase, because erasing removes the element that holds it.
    const std::string guardado = it->name;
    p.functions.erase(it);
    return exito(rellenar("OK. Función '{}' eliminada.\n{}", {guardado, reporte_validacion_agente(p)}),
                 rellenar("Eliminó la función {}", {guardado}), true);
}

// ---- set_program_info ----------------------------------------------------------

ResultadoAccion set_program_info(const json& args, Programa& p) {
    if (auto t = texto_argumento(args, "title")) p.title = std::move(*t);
    if (auto d = texto_argumento(args, "description")) p.description = std::move(*d);
    // Each key is applied only when it is a JSON string, and the answer reports a change either
    // way.
    return exito("OK.", "Actualizó el título", true);
}

// ---- run_program ---------------------------------------------------------------

ResultadoAccion run_program(const json& args, const Programa& p, PresupuestoEjecuciones* turno) {
    // A program with errors is never run. The answer marks an error but no change, and quotes the
    // validation report.
    const ErroresValidacion errores = validar_programa(p);
    if (!errores.empty())
        return ResultadoAccion{rellenar("No se puede ejecutar. {}", {texto_validacion(errores)}),
                               "Ejecución bloqueada por errores", true, false};

    std::vector<std::string> entradas;
    if (const json& e = argumento(args, "inputs"); e.is_array()) {
        // Non-text inputs are turned into their compact JSON text, so 5 becomes "5" and true
        // becomes "true".
        for (const json& v : e) entradas.push_back(v.is_string() ? v.get<std::string>() : volcar_json(v, false));
    }

    std::string resultado, palabra, consola, variables;
    std::uint64_t pasos = 0;
    // The run happens on the window's thread: a few seconds at most, and the
    // memory the turn's earlier runs left.
    PresupuestoEjecuciones plazo(TIEMPO_EJECUCION_AGENTE, turno ? turno->memoria() : presupuesto_memoria());
    MemoriaAcotada memoria(plazo.memoria());
    {
        // Its bound is seen inside a step too: one long step cannot hold the window.
        Sesion s = iniciar_sesion_compartida(std::make_shared<const Programa>(clonar_programa(p)), 12345, std::nullopt,
                                             plazo.plazo_ejecucion(), Vistas::Reporte);
        std::size_t usadas = 0;
        // usadas receives the number of inputs the run consumed. The EnPausa case below reports a
        // stop at PASOS_PRUEBA_AGENTE as the test's step limit.
        const bool agotado = correr_con_plazo(s, entradas, usadas, PASOS_PRUEBA_AGENTE, &plazo);
        pasos = s.pasos;
        // Running out of time takes precedence over whatever state the session was left in.
        if (agotado) {
            resultado = rellenar("se detuvo: {}", {mensaje_tiempo_agotado(plazo.tiempo())});
            palabra = "incompleto";
        } else switch (s.estado) {
            case EstadoSesion::Finalizado:
                resultado = "terminó correctamente";
                palabra = "OK";
                break;
            case EstadoSesion::ConError:
                // Without error details the text keeps its shape, with an empty block and an empty
                // message.
                resultado = s.error ? rellenar("error en bloque {}: {}", {s.error->bloque, s.error->mensaje})
                                    : std::string("error en bloque : ");
                palabra = "error";
                break;
            case EstadoSesion::EnPausa:
                resultado = rellenar("se detuvo tras {} pasos (límite de la prueba)", {numero(s.pasos)});
                palabra = "incompleto";
                break;
            case EstadoSesion::EsperandoEntrada:
                // The answer names what the run asked for, or "?" when there is no request, and
                // how many of the given inputs were used.
                resultado = rellenar("se detuvo esperando más entradas (pide: {}); se usaron {}",
                                     {s.solicitud ? s.solicitud->destino : std::string("?"), numero(usadas)});
                palabra = "incompleto";
                break;
        }
        for (const LineaConsola& l : s.consola) {
            if (!consola.empty()) consola += '\n';
            // What the model gets back stays small whatever the run printed.
            if (consola.size() >= MAX_RESULTADO_AGENTE) {
                consola = acotar_texto(std::move(consola), MAX_RESULTADO_AGENTE);
                break;
            }
            consola += rellenar("[{}] {}", {texto_tipo_linea(l.tipo),
                                            texto_de_linea(l, MAX_RESULTADO_AGENTE)});
        }
        // An empty console reads "(vacía)" instead of an empty section.
        if (s.consola.empty()) consola = "(vacía)";
        // Only the variables of the last frame in pila_actual are shown; one without a value reads
        // "sin valor".
        if (!s.pila_actual.empty()) {
            std::vector<std::string> vs;
            for (const VariableVista& v : s.pila_actual.back().variables)
                vs.push_back(rellenar("{}={}", {v.nombre, v.valor ? *v.valor : std::string("sin valor")}));
            variables = acotar_texto(unir(vs, ", "), MAX_RESULTADO_AGENTE);
        }
    }  // the Sesion goes here: its interpreter thread ends before we answer
    std::string texto = rellenar("Resultado: {}. Pasos: {}.\nConsola:\n{}\nVariables finales: {}",
                                 {resultado, numero(pasos), consola, variables});
    // The answer's size is passed to the turn's budget through cargar; without a budget nothing is
    // recorded.
    if (turno) turno->cargar(texto.size());
    // A run never edits the program, so the change flag is false even on success.
    return exito(std::move(texto), rellenar("Probó el programa ({})", {palabra}), false);
}

// Names must match exactly, case included; an unknown name becomes an error that quotes it.
ResultadoAccion despachar(std::string_view nombre, const json& args, Programa& p, PresupuestoEjecuciones* turno) {
    if (nombre == "get_program") return get_program(p);
    if (nombre == "replace_function") return replace_function(args, p);
    if (nombre == "insert_blocks") return insert_blocks(args, p);
    if (nombre == "update_block") return update_block(args, p);
    if (nombre == "delete_blocks") return delete_blocks(args, p);
    if (nombre == "delete_function") return delete_function(args, p);
    if (nombre == "set_program_info") return set_program_info(args, p);
    if (nombre == "run_program") return run_program(args, p, turno);
    return error_herramienta(rellenar("Herramienta desconocida '{}'", {nombre}), nombre);
}

}  // namespace

ResultadoAccion error_herramienta(std::string_view mensaje, std::string_view herramienta) {
    // The model's text starts with "Error:", the summary names the tool, and an error never marks
    // a change.
    return ResultadoAccion{rellenar("Error: {}", {mensaje}), rellenar("Error en {}", {herramienta}), true, false};
}

ResultadoAccion ejecutar_herramienta(std::string_view nombre, const nlohmann::json& argumentos, Programa& programa,
                                     PresupuestoEjecuciones* turno) {
    try {
        return despachar(nombre, argumentos, programa, turno);
    } catch (const std::exception&) {
        // Only running out of memory gets here; the copy may be half changed,
        // so the answer never asks the caller to keep it.
        return error_herramienta("No se pudo completar la operación", nombre);
    }
}

}  // namespace tolvani
