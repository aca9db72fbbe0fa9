// What a running program computes with: values, variable contents, their
// display texts and the two conversions that carry the language's type rules.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "modelo/tipos.hpp"

namespace tolvani {

// A value or the failure that prevented it. `Falla` wraps the error so that
// T and E may be the same type (Resultado<std::string>).
template <class E> struct Falla {
    E error;
};
template <class E> Falla<std::decay_t<E>> fallar(E&& e) { return {std::forward<E>(e)}; }
inline Falla<std::string> fallar(const char* e) { return {std::string(e)}; }

template <class T, class E = std::string> class Resultado {
public:
    Resultado(T v) : dato_(std::in_place_index<0>, std::move(v)) {}
    Resultado(Falla<E> f) : dato_(std::in_place_index<1>, std::move(f)) {}
    template <class F>
        requires(!std::is_same_v<F, E> && std::is_constructible_v<E, F &&>)
    Resultado(Falla<F> f) : dato_(std::in_place_index<1>, Falla<E>{E(std::move(f.error))}) {}

    bool ok() const { return dato_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& valor() & { return std::get<0>(dato_); }
    const T& valor() const& { return std::get<0>(dato_); }
    T&& valor() && { return std::get<0>(std::move(dato_)); }
    E& error() & { return std::get<1>(dato_).error; }
    const E& error() const& { return std::get<1>(dato_).error; }
    E&& error() && { return std::get<1>(std::move(dato_)).error; }
    T* operator->() { return &valor(); }
    const T* operator->() const { return &valor(); }
    T& operator*() & { return valor(); }
    const T& operator*() const& { return valor(); }

private:
    std::variant<T, Falla<E>> dato_;
};

// Kinds of value, in the order of TipoDato (the variant index is the kind).
using Entero = std::int64_t;
using Real = double;
using Cadena = std::string;
using Logico = bool;
using Valor = std::variant<Entero, Real, Cadena, Logico>;

enum class TipoValor : std::uint8_t { Entero = 0, Real = 1, Cadena = 2, Logico = 3 };

inline TipoValor tipo_de(const Valor& v) { return static_cast<TipoValor>(v.index()); }
inline bool es_entero(const Valor& v) { return v.index() == 0; }
inline bool es_real(const Valor& v) { return v.index() == 1; }
inline bool es_cadena(const Valor& v) { return v.index() == 2; }
inline bool es_logico(const Valor& v) { return v.index() == 3; }
inline bool es_numero(const Valor& v) { return v.index() <= 1; }
// An Entero is taken as the nearest double.
double como_double(const Valor& v);  // only for numbers

// "Entero", "Real", "Cadena", "Lógico".
const char* nombre_tipo_valor(TipoValor t);
inline const char* nombre_tipo_valor(const Valor& v) { return nombre_tipo_valor(tipo_de(v)); }

// An array: one vector shared by every reference (the declaring variable and
// the array parameters of called functions). Its length never changes.
// Only the interpreter thread touches it.
using Elemento = std::optional<Valor>;  // unset until first stored

// The elements of one array, in memory that is not cleared: a new array is
// made without writing to it, and only the runs of 64 elements ever stored
// into are made (all unset), read or freed one by one, so a large array
// costs time and resident pages only where it is used.
class AlmacenArreglo {
public:
    static constexpr std::size_t TROZO = 64;

    explicit AlmacenArreglo(std::size_t n);
    AlmacenArreglo(const AlmacenArreglo&) = delete;
    AlmacenArreglo& operator=(const AlmacenArreglo&) = delete;
    ~AlmacenArreglo();

    std::size_t size() const { return n_; }
    const Elemento& operator[](std::size_t i) const { return trozo_tocado(i) ? e_[i] : SIN_PONER; }
    void fijar(std::size_t i, Valor v) {
        if (!trozo_tocado(i)) estrenar_trozo(i);
        e_[i] = std::move(v);
    }
    // Whether an element of the run of TROZO that holds element i was ever set.
    bool trozo_tocado(std::size_t i) const { return (tocados_[i / TROZO / 64] >> (i / TROZO % 64)) & 1u; }
    // f(element's value) for every element set, never reading a run of
    // TROZO that was never stored into.
    template <class F> void para_cada_asignado(F&& f) const {
        for (std::size_t t = 0; t < n_; t += TROZO)
            if (trozo_tocado(t))
                for (std::size_t i = t; i < std::min(n_, t + TROZO); ++i)
                    if (e_[i]) f(*e_[i]);
    }

private:
    static inline const Elemento SIN_PONER{};
    // Makes the run of TROZO elements that holds element i, all unset.
    void estrenar_trozo(std::size_t i);

    std::size_t n_ = 0;
    Elemento* e_ = nullptr;
    std::vector<std::uint64_t> tocados_;  // a bit per run of TROZO elements
};

struct Arreglo {
    std::shared_ptr<AlmacenArreglo> elementos;

    static Arreglo nuevo(std::size_t n) { return Arreglo{std::make_shared<AlmacenArreglo>(n)}; }
    std::size_t size() const { return elementos ? elementos->size() : 0; }
    const Elemento& operator[](std::size_t i) const { return (*elementos)[i]; }
    void fijar(std::size_t i, Valor v) const { elementos->fijar(i, std::move(v)); }
    bool operator==(const Arreglo& o) const { return elementos == o.elementos; }
};

struct SinValor {
    bool operator==(const SinValor&) const = default;
};

// What a variable holds.
using Contenido = std::variant<Valor, Arreglo, SinValor>;

inline Valor clonar_valor(const Valor& v) { return v; }
Contenido clonar_contenido(const Contenido& c);  // arrays stay shared

// Display texts; independent of the process locale.
std::string entero_a_texto(std::int64_t n);
std::string real_a_texto(double x);
std::string real_a_texto_compacto(double x);
std::string valor_a_texto(const Valor& v);
std::string valor_a_texto_citado(const Valor& v);  // a Cadena inside double quotes

// The longest text a run may build (concatenation, upper, lower), so that
// no program can exhaust the machine's memory; beyond it the run ends with
// MSG_CADENA_DEMASIADO_LARGA filled with the bound.
inline constexpr std::size_t MAX_BYTES_CADENA = std::size_t{64} << 20;
inline constexpr const char* MSG_CADENA_DEMASIADO_LARGA = "La cadena resultante supera el máximo de {} bytes";

// Truncation toward zero with saturation to the 64-bit range, NaN giving 0.
std::int64_t entero_saturado(double x);

// Assignment and parameter passing into a declared type. `descripcion` is
// the caller's text for the target ("'x'", "'a[3]'", "el parámetro 'n'").
Resultado<Valor> convertir_para_asignar(const Valor& v, TipoDato tipo, std::string_view descripcion);

// Reading an answer typed by the user.
Resultado<Valor> convertir_entrada(std::string_view texto, TipoDato tipo);

// Number grammars shared with the builtins (after trimming by the caller):
// [+-]?[0-9]+ within the 64-bit range, and a decimal floating-point number or
// inf/infinity/nan with an optional sign.
std::optional<std::int64_t> leer_entero(std::string_view t);
std::optional<double> leer_real(std::string_view t);

}  // namespace tolvani
