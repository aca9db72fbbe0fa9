// The arguments come from a remote model: any JSON at all must give an answer,
// and a refusal must leave the copy as it was.
#include <gtest/gtest.h>

#include "fixtura.hpp"

using namespace tolvani;
using namespace tolvani::prueba;
using json = nlohmann::json;

namespace {

struct Herramienta {
    const char* nombre;
    std::vector<const char*> claves;  // every key it reads
};

const Herramienta HERRAMIENTAS[] = {
    {"get_program", {}},
    {"replace_function", {"name", "params", "returnType", "returnVar", "body"}},
    {"insert_blocks", {"after_id", "function", "parent_id", "branch", "index", "blocks"}},
    {"update_block", {"id", "changes"}},
    {"delete_blocks", {"ids"}},
    {"delete_function", {"name"}},
    {"set_program_info", {"title", "description"}},
    {"run_program", {"inputs"}},
};

// One value of each JSON type, with the integers at the edges of 64 bits.
const char* const VALORES[] = {
    "null", "true", "false", "0", "-1", "9223372036854775807", "-9223372036854775808", "18446744073709551615",
    "18446744073709551616", "-9223372036854775809", "1.5", "-0", "1e300", "\"x\"", "\"\"", "[]", "{}",
    "[null,5,\"x\",[],{}]", "{\"name\":5,\"type\":[],\"isArray\":\"x\",\"id\":{}}",
};

void comprobar(const char* herramienta, const json& argumentos) {
    Programa p = programa_base();
    const std::string antes = documento(p);
    ResultadoAccion r;
    ASSERT_NO_THROW(r = ejecutar_herramienta(herramienta, argumentos, p));
    EXPECT_FALSE(r.texto.empty());
    EXPECT_FALSE(r.resumen.empty());
    EXPECT_NE(r.texto, "Error: No se pudo completar la operación");
    if (r.es_error || !r.cambio) {
        EXPECT_EQ(documento(p), antes);
    }
    if (r.es_error) {
        EXPECT_FALSE(r.cambio);
    }
}

}  // namespace

TEST(ArgumentosHostiles, CualquierValorComoArgumentos) {
    for (const Herramienta& h : HERRAMIENTAS) {
        for (const char* v : VALORES) {
            SCOPED_TRACE(std::string(h.nombre) + " " + v);
            comprobar(h.nombre, J(v));
        }
    }
}

TEST(ArgumentosHostiles, CadaClaveConCadaTipo) {
    for (const Herramienta& h : HERRAMIENTAS) {
        for (const char* v : VALORES) {
            SCOPED_TRACE(std::string(h.nombre) + " " + v);
            json args = json::object();
            for (const char* k : h.claves) args[k] = J(v);
            comprobar(h.nombre, args);
            // The same value in one key at a time, the others well formed.
            for (const char* k : h.claves) {
                json uno = {{"name", "Aux"}, {"body", json::array()}, {"blocks", json::array()},
                            {"id", "si000001"}, {"changes", json::object()}, {"ids", json::array({"sn000001"})},
                            {"parent_id", "si000001"}, {"inputs", json::array({"1"})}};
                uno[k] = J(v);
                SCOPED_TRACE(k);
                comprobar(h.nombre, uno);
            }
        }
    }
}

TEST(ArgumentosHostiles, ValoresRarosDentroDeLasListas) {
    for (const char* v : VALORES) {
        SCOPED_TRACE(v);
        const json valor = J(v);
        comprobar("replace_function", {{"name", "F"}, {"body", json::array()}, {"params", json::array({valor})}});
        comprobar("replace_function",
                  {{"name", "F"}, {"body", json::array()}, {"params", json::array({{{"name", "v"}, {"type", valor}}})}});
        comprobar("replace_function", {{"name", "F"}, {"body", json::array({valor})}});
        comprobar("insert_blocks", {{"blocks", json::array({valor})}});
        comprobar("insert_blocks", {{"blocks", json::array({{{"type", "if"}, {"yes", valor}, {"no", valor}}})}});
        comprobar("delete_blocks", {{"ids", json::array({valor, "sn000001"})}});
        comprobar("run_program", {{"inputs", json::array({valor, valor, valor})}});
        for (const char* clave : {"expr", "cond", "target", "yes", "no", "body", "breakpoint", "names", "varType",
                                  "isArray", "size", "required", "newline", "from", "step", "args", "text"}) {
            for (const char* id : {"dec00001", "ent00001", "sal00001", "si000001", "par00001", "lla00001"})
                comprobar("update_block", {{"id", id}, {"changes", {{clave, valor}}}});
        }
    }
}

TEST(ArgumentosHostiles, AnidamientoProfundoDentroDelLimiteDelLector) {
    std::string profundo;
    for (int i = 0; i < 120; ++i) profundo += "[";
    for (int i = 0; i < 120; ++i) profundo += "]";
    std::string bloques;
    for (int i = 0; i < 40; ++i) bloques += R"([{"type":"while","cond":"1 = 1","body":)";
    bloques += "[]";
    for (int i = 0; i < 40; ++i) bloques += "}]";
    for (const std::string& v : {profundo, bloques}) {
        comprobar("replace_function", {{"name", "F"}, {"body", J(v)}});
        comprobar("insert_blocks", {{"blocks", J(v)}});
        comprobar("update_block", {{"id", "mie00001"}, {"changes", {{"body", J(v)}}}});
        comprobar("run_program", {{"inputs", J(v)}});
    }
}
