// Tokenizer and parser of the expression language. Pure functions of the
// text: safe to call from any thread at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "expr/valor.hpp"  // Resultado
#include "modelo/cota.hpp"  // bytes_bloque

namespace tolvani {

enum class TipoToken : std::uint8_t { Numero = 0, Texto, Ident, Simbolo, FinTexto };

// One lexical unit. `texto`: the literal's characters as written (Numero),
// the string's contents without quotes (Texto), the word as written (Ident),
// the symbol's fixed text (Simbolo), empty for FinTexto.
struct Token {
    TipoToken tipo = TipoToken::FinTexto;
    std::string texto;
    bool operator==(const Token&) const = default;
};

enum class Operador : std::uint8_t {
    Suma = 0, Resta = 1, Producto = 2, Division = 3, DivEntera = 4, Modulo = 5, Potencia = 6,
    Concatenar = 7, Igual = 8, Distinto = 9, Menor = 10, MenorIgual = 11, Mayor = 12,
    MayorIgual = 13, Y = 14, O = 15, No = 16
};
inline constexpr std::uint8_t SIN_OPERADOR = 255;

// Operator code of a token, or SIN_OPERADOR (255).
std::uint8_t codigo_operador(const Token& t);
// "+", "-", "*", "/", "div", "mod", "^", "&", "==", "!=", "<", "<=", ">", ">=", "and", "or", "not".
const char* simbolo_operador(Operador op);

// Deep-copying owner of one child node.
template <class T> class NodoHijo {
public:
    NodoHijo() = default;
    explicit NodoHijo(T v) : p_(std::make_unique<T>(std::move(v))) {}
    NodoHijo(const NodoHijo& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    NodoHijo(NodoHijo&&) noexcept = default;
    NodoHijo& operator=(const NodoHijo& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    NodoHijo& operator=(NodoHijo&&) noexcept = default;
    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }
    T* get() const { return p_.get(); }

private:
    std::unique_ptr<T> p_;
};

// Where an evaluator found a variable node's variable: the table of names it
// looked the name up in and the slot that the name has there. Each tree
// belongs to one evaluator, which checks the table before trusting the slot;
// a copied tree starts without it.
struct EnlaceVariable {
    const void* tabla = nullptr;
    std::uint32_t ranura = 0;
    EnlaceVariable() = default;
    EnlaceVariable(const EnlaceVariable&) {}
    EnlaceVariable& operator=(const EnlaceVariable&) {
        tabla = nullptr;
        return *this;
    }
};

// What an evaluator found a call's name to be (a function of its program, by
// index + 1, or else a builtin's row), kept like EnlaceVariable: the
// evaluator checks it is its own, and a copied tree starts without it.
struct EnlaceLlamada {
    const void* evaluador = nullptr;
    std::size_t funcion = 0;  // 0: not a function of the program
    const void* incorporada = nullptr;
    EnlaceLlamada() = default;
    EnlaceLlamada(const EnlaceLlamada&) {}
    EnlaceLlamada& operator=(const EnlaceLlamada&) {
        evaluador = nullptr;
        return *this;
    }
};

// One node of a parsed tree. Trees from `analizar_expresion` are at most
// MAX_ANIDAMIENTO levels tall, so recursive walks over them are safe.
struct Expresion {
    struct Numero {
        double valor;
        bool entero;  // the literal has no ".", "e" or "E"
    };
    struct Texto {
        std::string texto;
    };
    struct LogicoLit {
        bool valor;
    };
    struct Var {
        std::string nombre;  // as written
        std::string clave;   // lower-cased: how a function's table of variables knows it
        mutable EnlaceVariable enlace;
    };
    struct Indice {
        NodoHijo<Expresion> base;
        NodoHijo<Expresion> posicion;
    };
    struct Llamada {
        std::string nombre;  // as written
        std::vector<Expresion> argumentos;
        mutable EnlaceLlamada enlace;
    };
    struct Unaria {
        NodoHijo<Expresion> operando;
        Operador op;  // Resta or No
    };
    struct Binaria {
        NodoHijo<Expresion> izquierda;
        NodoHijo<Expresion> derecha;
        Operador op;
    };
    using Nodo = std::variant<Numero, Texto, LogicoLit, Var, Indice, Llamada, Unaria, Binaria>;

    Nodo nodo{Numero{0, false}};

    template <class T> T* como() { return std::get_if<T>(&nodo); }
    template <class T> const T* como() const { return std::get_if<T>(&nodo); }
};

// What one node of a tree holds: itself in a block of its own, with the
// allocator's header and rounding. Its texts, when too long to live inside
// it, and the lists of a call's arguments count apart.
inline constexpr std::size_t BYTES_POR_NODO = bytes_bloque(sizeof(Expresion));

// Whoever bounds what a parse holds, told before each allocation is made:
// the text read and its tokens while the parse lasts, then every node of the
// tree. A refusal is thrown from cargar and passes through the parse, which
// gives back all it took. A parse that fails gives back all it took; one that
// succeeds gives back the text and tokens and leaves its tree's bytes
// charged, for whoever keeps the tree to give back when it goes.
class MedidaAnalisis {
public:
    virtual void cargar(std::size_t bytes) = 0;
    virtual void soltar(std::size_t bytes) = 0;

protected:
    ~MedidaAnalisis() = default;
};

// A measure that counts the charges it passes on to another (none: it only
// counts) and gives back, when it goes, what it counts then.
class CargoAnalisis final : public MedidaAnalisis {
public:
    explicit CargoAnalisis(MedidaAnalisis* destino) : destino_(destino) {}
    ~CargoAnalisis() {
        if (destino_ != nullptr && bytes_ != 0) destino_->soltar(bytes_);
    }
    CargoAnalisis(const CargoAnalisis&) = delete;
    CargoAnalisis& operator=(const CargoAnalisis&) = delete;

    void cargar(std::size_t bytes) override {
        if (destino_ != nullptr) destino_->cargar(bytes);
        bytes_ += bytes;
    }
    void soltar(std::size_t bytes) override {
        if (destino_ != nullptr) destino_->soltar(bytes);
        bytes_ -= bytes;
    }
    std::size_t bytes() const { return bytes_; }
    // What it counts now stays charged: its holder gives it back.
    void conservar() { bytes_ = 0; }

private:
    MedidaAnalisis* destino_;
    std::size_t bytes_ = 0;
};

// Levels of nesting (parentheses, prefix operators, brackets, call
// arguments, and the height of operator chains) beyond which a text is refused
// with "Expresión demasiado anidada".
inline constexpr int MAX_ANIDAMIENTO = 256;

// The token list, ending in exactly one FinTexto; or the tokenizer's message.
Resultado<std::vector<Token>> tokenizar(std::string_view texto);

// With a measure, what the parse holds is charged to it (see MedidaAnalisis).
Resultado<Expresion> analizar_expresion(std::string_view texto, MedidaAnalisis* medida = nullptr);
// Nothing when valid, else the message of analizar_expresion.
std::optional<std::string> expresion_valida(std::string_view texto);
// The argument list of a call block: empty when the text is blank. With a
// measure, as analizar_expresion; the list's array counts with its trees.
Resultado<std::vector<Expresion>> analizar_argumentos(std::string_view texto, MedidaAnalisis* medida = nullptr);

}  // namespace tolvani
