// Checks a program without running it: names are identifiers, expressions
// parse, targets can be assigned, called functions exist. At most one Spanish
// message per block. Pure: reads its arguments, builds new values.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelo/cota.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// Block id -> message. Iteration order is unspecified: whoever shows the
// entries orders them (errores_a_json and errores_a_texto do, by block id).
using ErroresValidacion = std::unordered_map<IdBloque, std::string>;

// The block's own fields only (child lists are not looked at); `funciones`
// resolves call blocks. Nothing when the block is valid.
std::optional<std::string> validar_bloque(const Bloque& b, const std::vector<Funcion>& funciones);

// The target of an assign or input block: a variable or a variable[index].
std::optional<std::string> validar_destino(std::string_view destino);

// "{etiqueta}: {mensaje}" for a failed parse of a labelled field.
std::string mensaje_campo(std::string_view etiqueta, std::string mensaje);

// Every block of every function, at every depth.
ErroresValidacion validar_programa(const Programa& p);

// One finding object {"bloque", "error", "funcion"} per entry, sorted by block
// id in byte order. "funcion" names the first function (program order) whose
// body holds the id, or is empty when none does. Always a JSON array.
nlohmann::json errores_a_json(const ErroresValidacion& errores, const Programa& p);
// The first of those objects, as many as `admitir` takes, and at most
// `maximo`: it is given each object as it is made, and the first one it
// refuses ends the list (the later ones are never made, and only the
// functions of the first `maximo` findings are looked for). With `cota`,
// the work is charged to it (CotaAgotada passes through).
nlohmann::json errores_a_json(const ErroresValidacion& errores, const Programa& p, std::size_t maximo,
                              const std::function<bool(const nlohmann::json&)>& admitir, Cota* cota);

// The entries sorted by block id in byte order, so every reader reports the
// same finding first. The pointers refer into `errores`.
std::vector<const ErroresValidacion::value_type*> hallazgos_ordenados(const ErroresValidacion& errores);

// One line "- {id}: {message}" per entry, sorted by block id in byte order.
std::vector<std::string> errores_a_texto(const ErroresValidacion& errores);

}  // namespace tolvani
