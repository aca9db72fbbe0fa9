// Checks a program without running it: names are identifiers, expressions
// parse, targets can be assigned, called functions exist. At most one Spanish
// message per block. Pure: reads its arguments, builds new values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelo/arbol.hpp"
#include "modelo/cota.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

class MedidaAnalisis;

// Block id -> message. Iteration order is unspecified: whoever shows the
// entries orders them (errores_a_json and errores_a_texto do, by block id).
using ErroresValidacion = std::unordered_map<IdBloque, std::string>;

// The block's own fields only (child lists are not looked at); `funciones`
// resolves call blocks. Nothing when the block is valid.
std::optional<std::string> validar_bloque(const Bloque& b, const std::vector<Funcion>& funciones);
// The same with the functions' index (made from `funciones`), for a caller
// that checks many blocks or one block again and again.
std::optional<std::string> validar_bloque(const Bloque& b, const std::vector<Funcion>& funciones,
                                          const IndiceFunciones& indice);

// The target of an assign or input block: a variable or a variable[index].
// With a measure, its parse is charged to it (see MedidaAnalisis).
std::optional<std::string> validar_destino(std::string_view destino, MedidaAnalisis* medida = nullptr);

// "{etiqueta}: {mensaje}" for a failed parse of a labelled field.
std::string mensaje_campo(std::string_view etiqueta, std::string mensaje);

// Every block of every function, at every depth. Each function name is
// folded once for the whole program.
ErroresValidacion validar_programa(const Programa& p);
// The same within a request's bounds: the cota's clock is looked at as the
// blocks go, and the index and findings are charged to it; a bound passed
// throws CotaAgotada (mensaje_tiempo_agotado, mensaje_memoria_agotada).
ErroresValidacion validar_programa(const Programa& p, Cota& cota);

// Validation kept from one version of a program to the next, for the editor,
// which validates after every edit: each function's findings are kept with
// what they were made from (a 64-bit fingerprint of what its checks read in
// its blocks, and what each name its calls looked up found: the number of
// parameters, or no function), and only a function whose blocks or lookups
// changed is validated again.
class ValidacionIncremental {
public:
    // What validar_programa(p) gives.
    ErroresValidacion validar(const Programa& p);
    // Functions the last call validated; the others kept their findings.
    std::size_t validadas() const { return validadas_; }

    struct Consulta {
        std::string clave;
        std::optional<std::size_t> parametros;  // of the function found; none: not found
    };

private:
    struct PorFuncion {
        IdBloque id;
        std::uint64_t huella = 0;
        std::vector<Consulta> consultas;
        std::vector<std::pair<IdBloque, std::string>> hallazgos;  // in walk order
    };
    std::vector<PorFuncion> funciones_;
    // Each function's name and number of parameters, as indice_ was made.
    std::vector<std::pair<std::string, std::size_t>> firmas_;
    IndiceFunciones indice_;
    std::size_t validadas_ = 0;
};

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
