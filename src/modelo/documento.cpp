/*
 * Turns a Programa into the document's JSON text through EscritorJson, and reads such text back
 * through LectorJson into a ProgramaLeido. Writing runs from the program object to each function,
 * its parameters and then its block list, which escribir_bloques_json handles. Reading follows the
 * same path: each reader gives leer_registro a table of field names and a callback, and the
 * callback gets the position of the field it is handed. When the Cota is bounded, the whole input
 * text is charged to it before reading, and each element added to a list is charged through
 * agregar_con_cota. A parsed program is accepted only if its format is "tolvani" and it has at
 * least one function.
 */
#include "modelo/documento.hpp"

#include "modelo/json_escritor.hpp"
#include "modelo/registro_bloque.hpp"

namespace tolvani {

namespace {

using json = nlohmann::json;

// This is the prefix of every rejection. Reader errors add ": " and the reader's positioned
// message after it, while a bad format or an empty function list gets this text alone.
constexpr std::string_view NO_VALIDO = "El archivo no es un programa Tolvani válido";

void escribir_funcion(EscritorJson& w, const Funcion& f) {
    w.abrir_objeto();
    w.miembro_cadena("id", f.id);
    w.miembro_cadena("name", f.name);
    w.clave("params");
    w.abrir_arreglo();
    for (const auto& p : f.params) {
        w.elemento();
        w.abrir_objeto();
        w.miembro_cadena("name", p.name);
        escribir_miembro_tipo_dato(w, "type", p.type);
        w.miembro_booleano("isArray", p.isArray);
        w.cerrar_objeto();
    }
    w.cerrar_arreglo();
    w.miembro_cadena("returnType", etiqueta_tipo_retorno(f.returnType));
    w.miembro_cadena("returnVar", f.returnVar);
    w.clave("body");
    escribir_bloques_json(w, f.body);
    w.cerrar_objeto();
}

Param leer_param(LectorJson& l) {
    // The callback receives a field's position in this table, so the order of entries here must
    // match the case numbers in the switch below.
    static constexpr LectorJson::Campo CAMPOS[] = {{"name", true}, {"type", true}, {"isArray", false}};
    Param p;
    l.leer_registro("Param", CAMPOS, [&](std::size_t i) {
        switch (i) {
        case 0: p.name = l.leer_cadena(); break;
        case 1: p.type = leer_tipo_dato(l); break;
        // The default case is position 2, the "isArray" entry.
        default: p.isArray = l.leer_booleano(); break;
        }
    });
    return p;
}

Funcion leer_funcion(LectorJson& l) {
    static constexpr LectorJson::Campo CAMPOS[] = {{"id", false},         {"name", true},       {"params", false},
                                                   {"returnType", false}, {"returnVar", false}, {"body", false}};
    Funcion f;
    // presentes reports, by table position, which fields the text contained.
    auto presentes = l.leer_registro("Funcion", CAMPOS, [&](std::size_t i) {
        switch (i) {
        case 0: f.id = l.leer_cadena(); break;
        case 1: f.name = l.leer_cadena(); break;
        case 2: f.params = leer_params(l); break;
        case 3: f.returnType = leer_tipo_retorno(l); break;
        case 4: f.returnVar = l.leer_cadena(); break;
        default: f.body = leer_bloques_json(l); break;
        }
    });
    // An id that is absent gets a fresh one, but an id given as an empty string is kept as it is.
    if (!presentes[0]) f.id = nuevo_id();  // only a missing id is replaced
    return f;
}

}  // namespace

namespace {

void escribir_programa(EscritorJson& w, const Programa& p) {
    w.abrir_objeto();
    w.miembro_cadena("format", p.format);
    w.clave("version");
    w.entero(p.version);
    w.miembro_cadena("title", p.title);
    w.miembro_cadena("author", p.author);
    w.miembro_cadena("description", p.description);
    w.clave("functions");
    w.abrir_arreglo();
    for (const auto& f : p.functions) {
        w.elemento();
        escribir_funcion(w, f);
    }
    w.cerrar_arreglo();
    w.cerrar_objeto();
}

}  // namespace

std::string programa_a_json(const Programa& p, bool bonito) {
    std::string s;
    EscritorJson w(s, bonito);
    escribir_programa(w, p);
    return s;
}

// The document is written pretty, with a byte limit. If the text passes `maximo`, vigilar throws
// TextoExcedido, so writing stops early and the result is empty.
std::optional<std::string> programa_a_json_acotado(const Programa& p, std::size_t maximo, Cota* cota) {
    std::string s;
    EscritorJson w(s, true);
    w.acotar(maximo, cota);
    try {
        escribir_programa(w, p);
    } catch (const TextoExcedido&) {
        return std::nullopt;
    }
    // vigilar runs only before each element, so the closing brackets written after the last check
    // can still push the text past `maximo`. This final test catches that case.
    if (s.size() > maximo) return std::nullopt;
    return s;
}

std::vector<Funcion> leer_funciones(LectorJson& l) {
    l.abrir_arreglo("a sequence");
    std::vector<Funcion> r;
    while (l.hay_elemento()) {
        Funcion f = leer_funcion(l);
        // The sizes bytes_fuera gives for the function's three texts are passed to
        // agregar_con_cota together with the element, for charging to the reader's cota.
        const std::size_t textos = bytes_fuera(f.id) + bytes_fuera(f.name) + bytes_fuera(f.returnVar);
        agregar_con_cota(r, std::move(f), l.cota(), textos);
    }
    l.cerrar_arreglo();
    return r;
}

std::vector<Param> leer_params(LectorJson& l) {
    l.abrir_arreglo("a sequence");
    std::vector<Param> r;
    while (l.hay_elemento()) {
        Param p = leer_param(l);
        const std::size_t texto = bytes_fuera(p.name);
        agregar_con_cota(r, std::move(p), l.cota(), texto);
    }
    l.cerrar_arreglo();
    return r;
}

// leer_variante yields a position in NOMBRES_TIPO_DATO, and that position is cast to the enum. The
// table's order must therefore follow the enum's order.
TipoDato leer_tipo_dato(LectorJson& l) { return static_cast<TipoDato>(l.leer_variante(NOMBRES_TIPO_DATO)); }

TipoRetorno leer_tipo_retorno(LectorJson& l) {
    return static_cast<TipoRetorno>(l.leer_variante(NOMBRES_TIPO_RETORNO));
}

ProgramaLeido leer_programa(std::string_view texto) {
    // A default-constructed Cota is handed to the bounded overload, so both entry points share one
    // reading path.
    Cota sin_cota;
    return leer_programa(texto, sin_cota);
}

ProgramaLeido leer_programa(std::string_view texto, Cota& cota) {
    static constexpr LectorJson::Campo CAMPOS[] = {{"format", false}, {"version", false},     {"title", false},
                                                   {"author", false}, {"description", false}, {"functions", true}};
    LectorJson l(texto);
    Programa p;  // format "tolvani", version 1, empty texts
    try {
        // The text is charged before any field is read, and fijar_cota lets the list readers
        // charge each element they build.
        if (cota.acotada()) {
            // The text is held while the tree is read from it.
            cota.cargar(texto.size());
            l.fijar_cota(cota);
        }
        l.leer_registro("Programa", CAMPOS, [&](std::size_t i) {
            switch (i) {
            case 0: p.format = l.leer_cadena(); break;
            case 1: p.version = l.leer_u32(); break;
            case 2: p.title = l.leer_cadena(); break;
            case 3: p.author = l.leer_cadena(); break;
            case 4: p.description = l.leer_cadena(); break;
            default: p.functions = leer_funciones(l); break;
            }
        });
        l.terminar();
    } catch (const ErrorJson& e) {
        // Parse errors are prefixed with NO_VALIDO, while CotaAgotada's own text is returned
        // unchanged.
        return {std::nullopt, std::string(NO_VALIDO) + ": " + e.mensaje};
    } catch (const CotaAgotada& e) {
        return {std::nullopt, e.mensaje()};
    }
    // Only the input text's charge is released here. The charges for the built tree stay on the
    // cota.
    if (cota.acotada()) cota.soltar(texto.size());
    // For example, "format": "otro", or "functions": [], returns the bare message with no line or
    // column.
    if (p.format != "tolvani" || p.functions.empty()) return {std::nullopt, std::string(NO_VALIDO)};
    return {std::move(p), {}};
}

// Writing the value as compact text and parsing it again gives JSON values the same checks and
// error texts as files.
ProgramaLeido programa_de_valor(const json& valor) { return leer_programa(volcar_json(valor, false)); }

json tipo_retorno_a_valor(TipoRetorno t) { return etiqueta_tipo_retorno(t); }

// These are the same member names escribir_funcion writes, built as a JSON value. Each function's
// body becomes bloques_a_valor's form of the blocks.
json funciones_a_valor(const std::vector<Funcion>& funciones) {
    json a = json::array();
    for (const auto& f : funciones) {
        json params = json::array();
        for (const auto& p : f.params)
            params.push_back({{"name", p.name}, {"type", etiqueta_tipo_dato(p.type)}, {"isArray", p.isArray}});
        a.push_back({{"id", f.id},
                     {"name", f.name},
                     {"params", std::move(params)},
                     {"returnType", tipo_retorno_a_valor(f.returnType)},
                     {"returnVar", f.returnVar},
                     {"body", bloques_a_valor(f.body)}});
    }
    return a;
}

void campo_funciones_a_valor(json& objeto, const std::vector<Funcion>& funciones) {
    objeto["functions"] = funciones_a_valor(funciones);
}

}  // namespace tolvani
