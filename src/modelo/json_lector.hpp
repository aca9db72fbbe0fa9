// Our own streaming JSON reader over bytes.
//
// Why not nlohmann::json::parse: it has no depth limit, it does not refuse
// repeated fields, and its error texts differ from the ones our documents and
// protocol replies must show. This reader gives:
//   - typed pull reading (records as objects by key or arrays by position,
//     lists, strings, flags, u32, enumerations) for the document reader;
//   - generic nlohmann::json values (`leer_json`) for everything else.
// Every error reads "<message> at line L column C": L = 1 + line feeds before
// the faulty byte, C = bytes of that line up to and including it (at the end
// of the text, up to the end). At most 127 arrays/objects may be open at once.
// Strings must be valid UTF-8; "\u0000" is allowed and yields a NUL byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelo/cota.hpp"

namespace tolvani {

inline constexpr int PROFUNDIDAD_MAXIMA_JSON = 127;

// A reading failure. Thrown by LectorJson (message already ends with the
// position) and by the value helpers below (no position).
struct ErrorJson : std::exception {
    std::string mensaje;
    explicit ErrorJson(std::string m) : mensaje(std::move(m)) {}
    const char* what() const noexcept override { return mensaje.c_str(); }
};

// ---- Generic entry point -------------------------------------------------

// Reads one whole JSON text (only blanks may follow the value) into a value.
// Objects keep the last of repeated keys; non-negative integers become
// unsigned, negative ones signed, "-0" and any number with a fraction or an
// exponent a double. On failure returns nullopt and, if `error` is given,
// stores the positioned message (e.g. "expected value at line 1 column 1").
std::optional<nlohmann::json> leer_json(std::string_view texto, std::string* error = nullptr);
// Same within `cota`: the value is charged to it as it is built (it stays
// charged); a bound passed throws CotaAgotada.
std::optional<nlohmann::json> leer_json(std::string_view texto, std::string* error, Cota& cota);

// ---- Message texts ---------------------------------------------------------

// How a found value is named in "invalid type"/"invalid value" messages:
// "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence", "map".
std::string describir_valor_json(const nlohmann::json& v);
std::string mensaje_tipo_invalido(std::string_view encontrado, std::string_view esperado);
std::string mensaje_valor_invalido(std::string_view encontrado, std::string_view esperado);
// "unknown variant `x`, expected one of `A`, `B`"
std::string mensaje_variante_desconocida(std::string_view variante, std::span<const std::string_view> nombres);
std::string mensaje_campo_faltante(std::string_view campo);   // "missing field `x`"
std::string mensaje_campo_duplicado(std::string_view campo);  // "duplicate field `x`"

// ---- Typed reading of kept values (no position in the messages) -----------

// Each throws ErrorJson("invalid type: …, expected <esperado>") on a wrong type.
std::string cadena_de_valor(const nlohmann::json& v, std::string_view esperado = "a string");
bool booleano_de_valor(const nlohmann::json& v, std::string_view esperado = "a boolean");
// An enumeration given as a value: a name string, or an object with exactly one
// member whose key is a name and whose value is null. Returns the name's index.
// Errors: unknown variant; "invalid value: map, expected map with a single key";
// "invalid type: …, expected unit"; "invalid type: …, expected string or map".
std::size_t variante_de_valor(const nlohmann::json& v, std::span<const std::string_view> nombres);

// ---- The streaming reader --------------------------------------------------

class LectorJson {
public:
    enum class Clase { Nulo, Booleano, Numero, Cadena, Arreglo, Objeto };

    // One member of a record, in declared order.
    struct Campo {
        std::string_view clave;
        bool requerido = false;
    };

    explicit LectorJson(std::string_view texto);

    // Skips blanks and tells what the next value is. Throws "EOF while parsing a
    // value" at the end and "expected value" on a byte that starts no value.
    Clase mirar();

    // Typed scalars. A value of another JSON type fails with "invalid type: …,
    // expected <esperado>" (the found value is read first to name it).
    std::string leer_cadena(std::string_view esperado = "a string");
    bool leer_booleano(std::string_view esperado = "a boolean");
    std::uint32_t leer_u32();

    // An enumeration read from text: a string naming it, or {"Name": null}.
    // Anything else is "expected value". Returns the name's index.
    std::size_t leer_variante(std::span<const std::string_view> nombres);

    // Generic value (depth counted) and skipping (depth counted, UTF-8 checked).
    nlohmann::json leer_valor();
    void saltar_valor();

    // Arrays: abrir_arreglo fails with "invalid type: …, expected <esperado>"
    // when the value is not an array; then call hay_elemento() before each
    // element, and cerrar_arreglo() once it returned false.
    void abrir_arreglo(std::string_view esperado = "a sequence");
    bool hay_elemento();
    void cerrar_arreglo();

    // Objects: siguiente_clave() gives the next key (the colon already read) or
    // nullopt at "}"; then cerrar_objeto().
    void abrir_objeto(std::string_view esperado);
    std::optional<std::string> siguiente_clave();
    void cerrar_objeto();

    // A record given as an object (by key) or an array (by position).
    // `leer_campo(i)` reads the value of campos[i] with the reader at it.
    // Object: unknown keys are skipped, a known key twice fails with "duplicate
    // field", a missing required one with "missing field" (first in declared
    // order) at the closing brace. Array: elements fill the fields in order; a
    // missing required one fails with "invalid length i, expected struct
    // <estructura> with N elements"; an extra element with "trailing
    // characters". Any other value: "invalid type: …, expected struct
    // <estructura>". Returns which fields were present.
    std::vector<bool> leer_registro(std::string_view estructura, std::span<const Campo> campos,
                                    const std::function<void(std::size_t)>& leer_campo);

    // After the top value: only blanks may follow, else "trailing characters".
    void terminar();

    // Failing at a byte index (texto.size() for the end of the text).
    [[noreturn]] void fallar_en(std::size_t indice, std::string_view mensaje) const;
    // Failing at the last byte read (used for faults found after a value).
    [[noreturn]] void fallar(std::string_view mensaje) const;
    // Failing at the closing quote of the last key read (a repeated field).
    [[noreturn]] void fallar_en_clave(std::string_view mensaje) const { fallar_en(fin_clave_, mensaje); }
    // " at line L column C" for a byte index.
    std::string sufijo_posicion(std::size_t indice) const;
    std::size_t posicion() const { return pos_; }

    // The bound of what the records read from here may hold (none unless set).
    void fijar_cota(Cota& c) { cota_ = &c; }
    Cota* cota() const { return cota_; }

private:
    Cota* cota_ = nullptr;
    std::string_view t_;
    std::size_t pos_ = 0;
    int profundidad_ = 0;
    std::vector<bool> primero_;  // per open container: no element read yet
    std::size_t fin_clave_ = 0;  // closing quote of the last key read

    bool fin() const { return pos_ >= t_.size(); }
    unsigned char actual() const { return static_cast<unsigned char>(t_[pos_]); }
    bool saltar_blancos();  // false at the end of the text
    void entrar(std::size_t indice_corchete);
    void salir();
    void leer_literal(std::string_view resto);
    nlohmann::json leer_numero();
    void leer_cadena_cruda(std::string* destino);
    unsigned leer_hex4();
    void leer_escape_unicode(std::string* destino);
    [[noreturn]] void tipo_invalido(std::string_view esperado);
    nlohmann::json leer_escalar();
};

// A member of a value read from outside: null when the value is not an object
// or has no such key.
inline const nlohmann::json* miembro(const nlohmann::json& contenedor, std::string_view clave) {
    if (!contenedor.is_object()) return nullptr;
    auto it = contenedor.find(clave);
    return it == contenedor.end() ? nullptr : &*it;
}

// The member's text, or null when it is absent or not a JSON string.
inline const std::string* miembro_texto(const nlohmann::json& contenedor, std::string_view clave) {
    const nlohmann::json* v = miembro(contenedor, clave);
    return v != nullptr && v->is_string() ? v->get_ptr<const std::string*>() : nullptr;
}

}  // namespace tolvani
