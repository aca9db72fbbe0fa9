// The ".tolvani" document: the program, function and parameter objects
// around the block records, written in the pretty layout and read back with
// every check. Block records themselves: modelo/registro_bloque.hpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelo/cota.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// Result of reading a document: the program, or the message to show.
struct ProgramaLeido {
    std::optional<Programa> programa;
    std::string error;  // empty when `programa` is set
};

// The whole document text (two blanks per level, no final line break; or
// compact).
std::string programa_a_json(const Programa& p, bool bonito = true);
// The document text (pretty) when it takes at most `maximo` bytes, else
// nothing: the writing stops soon after the bound, so a program whose
// document would be huge costs no more than the bound. With `cota`, the text
// is charged to it while it is written and its clock is looked at
// (CotaAgotada passes through).
std::optional<std::string> programa_a_json_acotado(const Programa& p, std::size_t maximo, Cota* cota = nullptr);

// Reads and checks a whole document text. Errors:
//   "El archivo no es un programa Tolvani válido: <reader message at line L column C>"
//   "El archivo no es un programa Tolvani válido" (format not "tolvani" or no functions).
ProgramaLeido leer_programa(std::string_view texto);
// Same within `cota`: the text is charged to it while it is read and the
// tree as it is built (it stays charged); once the cota's memory or time is
// passed the error is the cota's text.
ProgramaLeido leer_programa(std::string_view texto, Cota& cota);

// A program given as a JSON value: written as compact text (keys in byte
// order) and read with leer_programa, so the same checks and texts apply.
ProgramaLeido programa_de_valor(const nlohmann::json& valor);

// Pieces of the envelope reader; they throw ErrorJson (positioned).
std::vector<Funcion> leer_funciones(LectorJson& lector);
std::vector<Param> leer_params(LectorJson& lector);
TipoDato leer_tipo_dato(LectorJson& lector);
TipoRetorno leer_tipo_retorno(LectorJson& lector);

// Value form, for the protocol server and the assistant.
nlohmann::json funciones_a_valor(const std::vector<Funcion>& funciones);
void campo_funciones_a_valor(nlohmann::json& objeto, const std::vector<Funcion>& funciones);
nlohmann::json tipo_retorno_a_valor(TipoRetorno t);

}  // namespace tolvani
