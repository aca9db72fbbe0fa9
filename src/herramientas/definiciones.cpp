/*
 * Builds the tool definitions sent to the model service as one JSON array. Three small helpers
 * shape the pieces: tipo makes a bare type schema, con_descripcion adds a description, and
 * definicion wraps properties into an object schema under name, description and input_schema.
 * definiciones_herramientas builds the shared block-list and parameter schemas once, then pushes
 * the eight definitions in a fixed order and marks only the last one for caching.
 */
#include "herramientas/definiciones.hpp"

namespace tolvani {

namespace {

using json = nlohmann::json;

json tipo(const char* t) { return {{"type", t}}; }

json con_descripcion(const char* t, const char* descripcion) { return {{"type", t}, {"description", descripcion}}; }

// requeridos defaults to null, and only a non-null value adds the "required" key, so get_program
// and set_program_info, which pass none, leave every property optional.
json definicion(const char* nombre, const char* descripcion, json propiedades, json requeridos = nullptr) {
    json esquema = {{"type", "object"}, {"properties", std::move(propiedades)}};
    if (!requeridos.is_null()) esquema["required"] = std::move(requeridos);
    return {{"name", nombre}, {"description", descripcion}, {"input_schema", std::move(esquema)}};
}

}  // namespace

json definiciones_herramientas() {
    // One value, copied into the two tools that take a block list.
    const json lista_de_bloques = {
        {"type", "array"},
        {"description",
         "Lista de bloques Tolvani (formato en las instrucciones). \"id\" es opcional en bloques nuevos."},
        {"items", tipo("object")}};

    // Schema of one parameter: name and type are required and isArray is optional. The type enum
    // holds the four data types without None, which only returnType allows.
    const json parametro = {
        {"type", "object"},
        {"properties",
         {{"name", tipo("string")},
          {"type", {{"type", "string"}, {"enum", {"Integer", "Real", "String", "Boolean"}}}},
          {"isArray", tipo("boolean")}}},
        {"required", {"name", "type"}}};

    json d = json::array();
    // An empty properties object and no required list: the tool takes no input.
    d.push_back(definicion("get_program",
                           "Devuelve el programa completo actual (JSON con ids de cada bloque). Úsalo si necesitas "
                           "releer el estado tras varios cambios.",
                           json::object()));
    d.push_back(definicion(
        "replace_function",
        "Crea una función nueva o reemplaza por completo el cuerpo (y opcionalmente la firma) de una existente. Ideal "
        "para cambios grandes o para construir un programa desde cero. Main no puede tener parámetros ni retorno.",
        {{"name", con_descripcion("string", "Nombre de la función (Main para la principal).")},
         {"params", {{"type", "array"}, {"items", parametro}}},
         {"returnType", {{"type", "string"}, {"enum", {"None", "Integer", "Real", "String", "Boolean"}}}},
         {"returnVar",
          con_descripcion("string", "Variable local cuyo valor se retorna (debe declararse en el cuerpo).")},
         {"body", lista_de_bloques}},
        {"name", "body"}));
    // The schema does not tie after_id to the function, parent_id, branch and index keys; only the
    // description tells the model how they combine, and only blocks is required.
    d.push_back(definicion(
        "insert_blocks",
        "Inserta bloques en un punto concreto. Usa after_id para insertar después de un bloque, o function + "
        "(parent_id, branch) + index para insertar en una lista (cuerpo de función, rama yes/no de un Si, o body de "
        "un ciclo).",
        {{"after_id", tipo("string")},
         {"function", tipo("string")},
         {"parent_id", tipo("string")},
         {"branch", {{"type", "string"}, {"enum", {"body", "yes", "no"}}}},
         {"index", tipo("integer")},
         {"blocks", lista_de_bloques}},
        {"blocks"}));
    // changes is an open object with no listed properties, so any field name passes the schema.
    d.push_back(definicion("update_block",
                           "Modifica campos de un bloque existente (expr, cond, target, prompt, required, names, "
                           "varType...). No cambia su tipo. Para hijos usa insert_blocks/delete_blocks.",
                           {{"id", tipo("string")}, {"changes", tipo("object")}}, {"id", "changes"}));
    d.push_back(definicion("delete_blocks", "Elimina bloques por id (incluye sus bloques hijos).",
                           {{"ids", {{"type", "array"}, {"items", tipo("string")}}}}, {"ids"}));
    d.push_back(definicion("delete_function", "Elimina una función definida por el usuario (no Main).",
                           {{"name", tipo("string")}}, {"name"}));
    d.push_back(definicion("set_program_info", "Cambia el título y/o la descripción del programa.",
                           {{"title", tipo("string")}, {"description", tipo("string")}}));
    json ejecutar = definicion(
        "run_program",
        "Ejecuta el programa actual sin interfaz, alimentando las entradas en orden, y devuelve la consola, el estado "
        "final y los errores. Úsalo para verificar tus cambios.",
        {{"inputs",
          {{"type", "array"},
           {"items", tipo("string")},
           {"description", "Lo que se teclearía en cada bloque Entrada, en orden."}}}},
        {"inputs"});
    // The ephemeral cache mark is added after the definition is built and sits on the last entry;
    // a tool pushed after run_program would leave the mark off the end of the array.
    ejecutar["cache_control"] = {{"type", "ephemeral"}};
    d.push_back(std::move(ejecutar));
    return d;
}

}  // namespace tolvani
