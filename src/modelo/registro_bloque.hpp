// The block record: one Bloque as a JSON object, in three written forms
// (pretty text inside documents, compact text, generic value) and read back
// from text (the document reader) or from a value (the assistant's tools).
//
// Member order when written: "id", "breakpoint" (only when true),
// "breakpointCondition" (only when not empty), "type", then the kind's members.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelo/json_escritor.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// ---- Writing text (pretty or compact, as the writer was made) --------------

// Writes the list as an array of block records; the writer stands where a
// value is due (after a key or at an element).
void escribir_bloques_json(EscritorJson& w, const std::vector<Bloque>& bloques);
// Writes one block record object.
void escribir_bloque(EscritorJson& w, const Bloque& b);
// Appends to an open compact object the member `clave` holding the list.
void escribir_bloque_compacto(EscritorJson& objeto, std::string_view clave, const std::vector<Bloque>& bloques);
// Appends "type" and the kind's members (the compact kind text starts here).
void escribir_miembros_tipo(EscritorJson& w, const TipoBloque& tipo);
// Member writers, for an open object.
void escribir_miembro_texto(EscritorJson& w, std::string_view clave, std::string_view texto);
void escribir_miembro_tipo_dato(EscritorJson& w, std::string_view clave, TipoDato t);
void escribir_miembro_bandera(EscritorJson& w, std::string_view clave, bool valor);
void escribir_miembro_tipo(EscritorJson& w, IndiceTipo t);
// The compact block record of one block, e.g. {"id":"x","type":"comment","text":""}.
std::string bloque_compacto(const Bloque& b);

// ---- Value form (keys end up in byte order) ---------------------------------

nlohmann::json bloque_a_valor(const Bloque& b);
nlohmann::json bloques_a_valor(const std::vector<Bloque>& bloques);
void valor_miembro_texto(nlohmann::json& objeto, std::string_view clave, std::string_view texto);
void valor_miembro_tipo_dato(nlohmann::json& objeto, std::string_view clave, TipoDato t);
void valor_miembro_bandera(nlohmann::json& objeto, std::string_view clave, bool valor);
void valor_miembro_bloques(nlohmann::json& objeto, std::string_view clave, const std::vector<Bloque>& bloques);
void valor_miembro_tipo(nlohmann::json& objeto, IndiceTipo t);

// ---- Reading ------------------------------------------------------------------

// The members of one block object other than "id", "breakpoint" and
// "breakpointCondition", in their order.
using MiembrosBloque = std::vector<std::pair<std::string, nlohmann::json>>;

// Reads an array of block records from text. Throws ErrorJson (positioned);
// faults inside a block's kept members are reported at the end of that
// top-level block object.
std::vector<Bloque> leer_bloques_json(LectorJson& lector);

// Reading from values: nullopt and the reader's message (no position) on failure.
std::optional<Bloque> bloque_de_valor(const nlohmann::json& valor, std::string* error = nullptr);
std::optional<std::vector<Bloque>> bloques_de_valor(const nlohmann::json& valor, std::string* error = nullptr);
std::optional<TipoBloque> leer_tipo_bloque(const MiembrosBloque& miembros, std::string* error = nullptr);
std::optional<TipoDato> tipo_dato_de_valor(const nlohmann::json& valor, std::string* error = nullptr);
std::optional<TipoRetorno> tipo_retorno_de_valor(const nlohmann::json& valor, std::string* error = nullptr);

}  // namespace tolvani
