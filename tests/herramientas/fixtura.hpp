// Small programs for the tool tests, built with fixed ids so answers can be
// compared as texts.
#pragma once

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "herramientas/ejecutor.hpp"
#include "modelo/arbol.hpp"
#include "modelo/documento.hpp"
#include "modelo/json_lector.hpp"

namespace tolvani::prueba {

// A parse failure is reported with EXPECT, not ASSERT, and gives a JSON null, so the calling test
// keeps running.
inline nlohmann::json J(std::string_view texto) {
    std::string error;
    auto v = leer_json(texto, &error);
    EXPECT_TRUE(v.has_value()) << error << " en " << texto;
    return v.value_or(nullptr);
}

inline Bloque blq(IdBloque id, TipoBloque t) {
    Bloque b;
    b.id = std::move(id);
    b.tipo = std::move(t);
    return b;
}

// Parameters, return kind and return value default to none, so a plain procedure needs only id,
// name and body.
inline Funcion fn(IdBloque id, std::string nombre, std::vector<Bloque> cuerpo, std::vector<Param> ps = {},
                  TipoRetorno r = TipoRetorno::None, std::string rv = "") {
    return Funcion{std::move(id), std::move(nombre), std::move(ps), r, std::move(rv), std::move(cuerpo)};
}

// The author is fixed, so documents written from these programs compare as equal texts.
inline Programa prog(std::vector<Funcion> fs, std::string titulo = "Prueba") {
    Programa p;
    p.title = std::move(titulo);
    p.author = "alguien";
    p.functions = std::move(fs);
    return p;
}

// Main holds one block of each of the ten kinds (the loops and the if with
// children); Aux takes one parameter and Main calls it.
inline Programa programa_base() {
    using namespace bloque;
    // Fixed ids keep every answer and document text the same from run to run.
    std::vector<Bloque> main = {
        blq("dec00001", Declarar{"a, b", TipoDato::Integer, false, ""}),
        blq("asg00001", Asignar{"a", "1"}),
        blq("ent00001", Entrada{"b", "Valor de b", true}),
        blq("sal00001", Salida{"a + b", true}),
        blq("si000001", Si{"a > b", {blq("sy000001", Salida{"a", true})}, {blq("sn000001", Salida{"b", true}),
                                                                             blq("sn000002", Comentario{"fin"})}}),
        blq("mie00001", Mientras{"a < 3", {blq("mc000001", Asignar{"a", "a + 1"}), blq("mc000002", Comentario{"x"})}}),
        blq("hac00001", HacerMientras{"a < 0", {blq("hc000001", Comentario{"dentro"})}}),
        blq("par00001", Para{"i", "1", "3", "", {blq("pc000001", Comentario{"vuelta"})}}),
        blq("lla00001", Llamar{"Aux", "a"}),
        blq("com00001", Comentario{"nota"}),
    };
    std::vector<Bloque> aux = {blq("aux00001", Salida{"n", true})};
    // Aux's single integer parameter n matches the one argument that Main passes to it.
    return prog({fn("main0001", "Main", std::move(main)),
                 fn("fun00002", "Aux", std::move(aux), {Param{"n", TipoDato::Integer, false}})});
}

// The document text: "byte-identical" comparisons of the copy use it.
inline std::string documento(const Programa& p) { return programa_a_json(p); }

// Collects the id of every block that recorrer_bloques visits in every function.
inline std::vector<IdBloque> todos_los_ids(const Programa& p) {
    std::vector<IdBloque> ids;
    for (const Funcion& f : p.functions) recorrer_bloques(f.body, [&](const Bloque& b) { ids.push_back(b.id); });
    return ids;
}

inline bool ids_distintos(const Programa& p) {
    auto ids = todos_los_ids(p);
    // Duplicate ids shrink the set, so the sizes differ.
    return std::unordered_set<IdBloque>(ids.begin(), ids.end()).size() == ids.size();
}

inline bool es_id_nuevo(const std::string& id) {
    // Accepts ids of exactly eight characters, each a digit or a lowercase ASCII letter.
    return id.size() == 8 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
           });
}

// Threads of this process named "interprete".
inline int hilos_interprete() {
    int n = 0;
    // Linux only: each entry in /proc/self/task is a thread whose comm file holds its name.
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            // Skips "." and "..".
            if (e->d_name[0] == '.') continue;
            std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string nombre;
            std::getline(f, nombre);
            if (nombre == "interprete") ++n;
        }
        closedir(d);
    }
    return n;
}

// The ids of the blocks of a list, in order.
inline std::vector<IdBloque> ids_de(const std::vector<Bloque>& lista) {
    std::vector<IdBloque> r;
    for (const Bloque& b : lista) r.push_back(b.id);
    return r;
}

}  // namespace tolvani::prueba
