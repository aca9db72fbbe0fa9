// The assistant's view of the program: the program as compact JSON with every
// block id, the validation text its tool answers end with, and the reading
// of block lists that the model writes. Pure functions of their arguments.
#pragma once

#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelo/tipos.hpp"
#include "validacion/validacion.hpp"

namespace tolvani {

// {"description","functions","title"}, compact, keys in byte order at every
// level; no "format", "version" or "author". Empty text if writing fails.
std::string programa_para_agente(const Programa& p);

// "Validación: sin errores." or "Validación: {n} bloque(s) con error:\n- id: msg..."
// with the lines in byte order.
std::string reporte_validacion_agente(const Programa& p);
// The same text from findings already made.
std::string texto_validacion(const ErroresValidacion& errores);

// Every block id of every function, children included.
std::unordered_set<IdBloque> ids_de_bloques(const std::vector<Funcion>& funciones);

// A JSON list of blocks read into blocks whose ids are unique against `en_uso`
// and among themselves (depth first, an if's yes list before its no list);
// `en_uso` takes every id given out. An error text instead when the value is
// not a list or an item is not a block; then no block is returned.
std::variant<std::vector<Bloque>, std::string> bloques_de_json(const nlohmann::json& valor,
                                                               std::unordered_set<IdBloque>& en_uso);

}  // namespace tolvani
