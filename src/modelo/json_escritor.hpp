// JSON writers.
//
// EscritorJson writes records directly as text, in the member order the caller
// gives: pretty (two blanks per level, "key": value, closing brackets on their
// own lines, "[]" for an empty array, no final line break) or compact (no blank
// and no line break anywhere). Strings are escaped like nlohmann's dump:
// quote, backslash, \b \t \n \f \r get a backslash; other bytes below 0x20
// become \u00xx (lower case); "/", 0x7F and non-ASCII are written as they are.
//
// volcar_json dumps generic values (keys in byte order) and never throws on
// invalid UTF-8 (it is replaced).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelo/cota.hpp"

namespace tolvani {

// Appends `texto` as a JSON string (with its quotes).
void escribir_cadena_json(std::string& salida, std::string_view texto);

// Generic value as text: compact, or pretty with an indentation of 2.
std::string volcar_json(const nlohmann::json& valor, bool bonito);

// Appends volcar_json(valor, bonito); with `escapado`, appends it as the
// inside of a JSON string instead (what escribir_cadena_json writes between
// its quotes), in one pass: a protocol reply carries a result as JSON text
// inside its own JSON, and escaping a large result twice, through a copy,
// was most of the cost of sending it.
void volcar_json_en(std::string& salida, const nlohmann::json& valor, bool bonito, bool escapado);

// Writes volcar_json(valor, bonito) to `destino` a piece at a time: a run's
// report may be most of what the process can hold, and is not held twice.
void volcar_json_a(std::ostream& destino, const nlohmann::json& valor, bool bonito);

// The length of what volcar_json_en(s, valor, bonito, escapado) appends, the
// value standing at indentation level `nivel` (its inner lines indented
// from there): a reply's share is measured as it will be written, without
// writing it.
std::size_t largo_json(const nlohmann::json& valor, bool bonito, bool escapado, int nivel = 0);

// Appends the inside of the JSON string that nlohmann's dump would write for
// `texto` (invalid UTF-8 replaced); with `escapado`, escaped once more.
void escribir_texto_json(std::string& salida, std::string_view texto, bool escapado);

// Thrown by an EscritorJson with a bound once its text passes it: what was
// written is not the whole text.
class TextoExcedido : public std::exception {
public:
    explicit TextoExcedido(std::size_t maximo) : maximo_(maximo) {}
    const char* what() const noexcept override { return "el texto pasa de su máximo"; }
    std::size_t maximo() const { return maximo_; }

private:
    std::size_t maximo_;
};

class EscritorJson {
public:
    // `nivel` is the indentation level of the line where writing starts.
    EscritorJson(std::string& salida, bool bonito, int nivel = 0);

    // From now on the writing stops with TextoExcedido as soon as a member or
    // an element starts past `maximo` bytes of the text (so by then the text
    // holds more than `maximo`, by at most one text and its indentation);
    // with `cota`, the text's memory is charged to it as it grows and its
    // clock is looked at (CotaAgotada).
    void acotar(std::size_t maximo, Cota* cota);

    bool bonito() const { return bonito_; }
    int nivel() const { return nivel_; }

    void abrir_objeto();
    void cerrar_objeto();
    void abrir_arreglo();
    void cerrar_arreglo();
    // Starts a member of the open object: separator, line break and
    // indentation (pretty), the key, ":" and (pretty) a blank.
    void clave(std::string_view k);
    // Starts an element of the open array.
    void elemento();
    // Whether the innermost open container already has a member/element.
    bool tiene_miembros() const;

    void cadena(std::string_view s);
    void booleano(bool b);
    void entero(std::uint64_t n);

    // Member shorthands.
    void miembro_cadena(std::string_view k, std::string_view v) { clave(k); cadena(v); }
    void miembro_booleano(std::string_view k, bool v) { clave(k); booleano(v); }

private:
    std::string& s_;
    bool bonito_;
    int nivel_;
    std::vector<bool> con_miembros_;
    std::size_t maximo_ = SIZE_MAX;
    Cota* cota_ = nullptr;
    std::size_t cargado_ = 0;  // capacity of the text charged to cota_
    void salto();
    void vigilar();
};

}  // namespace tolvani
