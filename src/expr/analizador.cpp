/*
 * Tokenizes and parses one expression written in the block texts into an Expresion tree.
 * tokenizar_en splits the text into number, string, identifier and symbol tokens, and always ends
 * the list with FinTexto. Analizador then parses by binding power: operadores loops over infix
 * operators and primario reads literals, names, calls, parentheses, prefix operators and index
 * suffixes. Depth is bounded twice: Nivel counts nested recursion, altura_de counts tree height,
 * and both throw ErrorSintaxis past MAX_ANIDAMIENTO. That exception is turned into a failed
 * Resultado at analizar_expresion. With a MedidaAnalisis, the characters, tokens and nodes are
 * charged before each allocation.
 */
#include "expr/analizador.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "modelo/cota.hpp"
#include "texto/lista.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

constexpr const char* DEMASIADO_ANIDADA = "Expresión demasiado anidada";

// The two-character symbols are tried before the single ones, so "<=" is one token rather than "<"
// and "=".
constexpr std::string_view SIMBOLOS_DOBLES[] = {"<=", ">=", "<>", "!=", "==", "&&", "||"};
constexpr std::string_view SIMBOLOS_SIMPLES = "!%&()*+-/<=>[]^,";

bool es_digito(char32_t c) { return c >= '0' && c <= '9'; }

// Infix binding power by operator code (0 for No, which is prefix only).
constexpr int PODER_INFIJO[17] = {5, 5, 6, 6, 6, 6, 8, 5, 4, 4, 4, 4, 4, 4, 2, 1, 0};

struct Escalar {
    char32_t c;
    std::size_t byte;  // offset of its first byte
};

struct ErrorSintaxis {
    std::string mensaje;
};

// Parsing fails only by throwing, which unwinds every Nivel and lands in analizar_expresion's
// catch.
[[noreturn]] void error(std::string m) { throw ErrorSintaxis{std::move(m)}; }

struct Parcial {
    Expresion e;
    int altura = 0;  // 0 for a leaf
};

// A leaf has height 0, so the height is one more than the tallest child. For example, a+b is 1,
// and (a+b)*c is 2.
int altura_de(std::initializer_list<int> hijos) {
    int a = 1 + std::max(hijos);
    if (a > MAX_ANIDAMIENTO) error(DEMASIADO_ANIDADA);
    return a;
}

class Analizador {
public:
    // `arbol`: where the nodes are charged as they are made (none: nowhere).
    Analizador(std::vector<Token> t, CargoAnalisis* arbol) : toks_(std::move(t)), arbol_(arbol) {}

    // The whole token list must be consumed. "a b" fails with Sobra 'b', and "a )" fails with
    // Símbolo inesperado ')'.
    Parcial completo() {
        Parcial r = operadores(0);
        const Token& t = actual();
        switch (t.tipo) {
            case TipoToken::FinTexto: return r;
            case TipoToken::Simbolo: error(rellenar("Símbolo inesperado '{}'", {t.texto}));
            default: error(rellenar("Sobra '{}'", {t.texto}));
        }
    }

private:
    std::vector<Token> toks_;
    CargoAnalisis* arbol_;
    std::size_t pos_ = 0;
    int nivel_ = 0;

    // Charged before each node is made, with the bytes of the texts it copies.
    void nodo(std::size_t textos = 0) {
        // Charged before the node exists, so an over-budget charge happens before memory for it is
        // taken.
        if (arbol_ != nullptr) arbol_->cargar(BYTES_POR_NODO + textos);
    }

    // Each construct that nests (parentheses, brackets, call arguments,
    // prefix operands, the right side of ^) takes one level.
    struct Nivel {
        Analizador& a;
        explicit Nivel(Analizador& an) : a(an) {
            // The level is raised before the check and lowered in the destructor, so it stays
            // balanced even when error throws.
            if (++a.nivel_ > MAX_ANIDAMIENTO) error(DEMASIADO_ANIDADA);
        }
        ~Nivel() { --a.nivel_; }
    };

    const Token& actual() const { return toks_[pos_]; }
    // The position never moves past FinTexto, and tokenizar_en always appends one. Repeated reads
    // at the end keep returning it and never run past the vector.
    const Token& siguiente_token() {
        const Token& t = toks_[pos_];
        if (t.tipo != TipoToken::FinTexto) ++pos_;
        return t;
    }
    bool es_simbolo(const Token& t, std::string_view s) const {
        return t.tipo == TipoToken::Simbolo && t.texto == s;
    }
    void esperar_simbolo(char c) {
        const Token& t = siguiente_token();
        if (!(t.tipo == TipoToken::Simbolo && t.texto.size() == 1 && t.texto[0] == c))
            error(rellenar("Se esperaba '{}'", {std::string_view(&c, 1)}));
    }

    // Only this path takes a Nivel. The operadores(poder + 1) recursion below always raises its
    // minimum, so the depth it reaches is limited by the few binding powers.
    Parcial anidado(int minimo) {
        Nivel n(*this);
        return operadores(minimo);
    }

    // Binding powers by code: or 1, and 2, comparisons 4, + - & 5, * / div mod 6, ^ 8. The loop
    // keeps taking operators of at least `minimo`.
    Parcial operadores(int minimo) {
        Parcial izq = primario();
        for (;;) {
            std::uint8_t cod = codigo_operador(actual());
            // Code 16 (not, !) is prefix only and also has power 0, so it ends an infix chain.
            if (cod == 16 || cod == SIN_OPERADOR) return izq;
            int poder = PODER_INFIJO[cod];
            if (poder < minimo) return izq;
            siguiente_token();
            Operador op = static_cast<Operador>(cod);
            // ^ parses its right side at its own power, so it is right-associative: 2^3^2 is
            // 2^(3^2). All other operators use poder + 1, which makes them left-associative: a-b-c
            // is (a-b)-c.
            Parcial der = op == Operador::Potencia ? anidado(poder) : operadores(poder + 1);
            int a = altura_de({izq.altura, der.altura});
            nodo();
            Expresion::Binaria b{NodoHijo<Expresion>(std::move(izq.e)), NodoHijo<Expresion>(std::move(der.e)), op};
            izq = Parcial{Expresion{std::move(b)}, a};
        }
    }

    Parcial primario() {
        const Token& t = siguiente_token();
        std::uint8_t cod = codigo_operador(t);
        // A prefix + builds no node. Its operand is read at power 7, so only ^ binds inside it.
        if (cod == 0) return anidado(7);
        // Prefix - reads its operand at power 7, so -2^2 is -(2^2) but -2*3 is (-2)*3. not reads
        // at power 3, so not a = b is not (a = b), while not a and b is (not a) and b.
        if (cod == 1 || cod == 16) {
            Parcial o = anidado(cod == 1 ? 7 : 3);
            int a = altura_de({o.altura});
            nodo();
            Operador op = cod == 1 ? Operador::Resta : Operador::No;
            return Parcial{Expresion{Expresion::Unaria{NodoHijo<Expresion>(std::move(o.e)), op}}, a};
        }
        Parcial r;
        switch (t.tipo) {
            case TipoToken::Numero: {
                auto v = leer_real(t.texto);
                if (!v) error(rellenar("Número inválido '{}'", {t.texto}));
                // The literal is integral only when its text has no '.', 'e' or 'E'. "12" is
                // integral, while "1.5" and "1e3" are not.
                bool entero = t.texto.find_first_of(".eE") == std::string::npos;
                nodo();
                r.e.nodo = Expresion::Numero{*v, entero};
                break;
            }
            case TipoToken::Texto:
                nodo(bytes_fuera(t.texto.size()));
                r.e.nodo = Expresion::Texto{t.texto};
                break;
            case TipoToken::Ident: {
                std::string bajo = minusculas(t.texto);
                // These operator words cannot start an operand. "not" never reaches here because
                // code 16 is handled above.
                if (bajo == "or" || bajo == "and" || bajo == "mod" || bajo == "div")
                    error(rellenar("Operador '{}' fuera de lugar", {t.texto}));
                if (bajo == "true" || bajo == "verdadero") {
                    nodo();
                    r.e.nodo = Expresion::LogicoLit{true};
                } else if (bajo == "false" || bajo == "falso") {
                    nodo();
                    r.e.nodo = Expresion::LogicoLit{false};
                } else if (es_simbolo(actual(), "(")) {
                    nodo(bytes_fuera(t.texto.size()));
                    std::string nombre = t.texto;
                    siguiente_token();
                    Expresion::Llamada ll{std::move(nombre), {}, {}};
                    int a = 0;
                    if (!es_simbolo(actual(), ")")) {
                        for (;;) {
                            Parcial arg = anidado(0);
                            a = std::max(a, arg.altura);
                            // Room in the argument list is charged before push_back can grow it.
                            if (arbol_ != nullptr) crecer_con_cargo(ll.argumentos, *arbol_);
                            ll.argumentos.push_back(std::move(arg.e));
                            // Its top node now lives in the list, charged with it.
                            if (arbol_ != nullptr) arbol_->soltar(BYTES_POR_NODO);
                            if (!es_simbolo(actual(), ",")) break;
                            siguiente_token();
                        }
                    }
                    esperar_simbolo(')');
                    // A call with no arguments is a leaf of height 0. Otherwise it is one above
                    // its tallest argument.
                    r.altura = ll.argumentos.empty() ? 0 : altura_de({a});
                    r.e.nodo = std::move(ll);
                } else {
                    // The name as written and lower-cased: about as long.
                    nodo(2 * bytes_fuera(t.texto.size()));
                    Expresion::Var v;
                    v.nombre = t.texto;
                    v.clave = minusculas(t.texto);
                    r.e.nodo = std::move(v);
                }
                break;
            }
            case TipoToken::Simbolo:
                // Parentheses make no node of their own. The inner expression keeps its height and
                // only takes a Nivel.
                if (t.texto == "(") {
                    r = anidado(0);
                    esperar_simbolo(')');
                    break;
                }
                error(rellenar("Símbolo inesperado '{}'", {t.texto}));
            case TipoToken::FinTexto: error("Expresión incompleta");
        }
        // Index suffixes apply to any primary, including calls and parenthesized expressions, and
        // chain to the left. a[1][2] is Indice(Indice(a, 1), 2).
        while (es_simbolo(actual(), "[")) {
            siguiente_token();
            Parcial p = anidado(0);
            esperar_simbolo(']');
            int a = altura_de({r.altura, p.altura});
            nodo();
            Expresion::Indice ix{NodoHijo<Expresion>(std::move(r.e)), NodoHijo<Expresion>(std::move(p.e))};
            r = Parcial{Expresion{std::move(ix)}, a};
        }
        return r;
    }
};

}  // namespace

// Several spellings share a code: '=' and "==" are 8, "!=" and "<>" are 9, '%' and mod are 5, "&&"
// and and are 14, "||" and or are 15, '!' and not are 16.
std::uint8_t codigo_operador(const Token& t) {
    if (t.tipo == TipoToken::Simbolo) {
        const std::string& s = t.texto;
        if (s.size() == 1) {
            switch (s[0]) {
                case '+': return 0;
                case '-': return 1;
                case '*': return 2;
                case '/': return 3;
                case '%': return 5;
                case '^': return 6;
                case '&': return 7;
                case '=': return 8;
                case '<': return 10;
                case '>': return 12;
                case '!': return 16;
                default: return SIN_OPERADOR;
            }
        }
        if (s == "==") return 8;
        if (s == "!=" || s == "<>") return 9;
        if (s == "<=") return 11;
        if (s == ">=") return 13;
        if (s == "&&") return 14;
        if (s == "||") return 15;
        return SIN_OPERADOR;
    }
    if (t.tipo == TipoToken::Ident) {
        // Only words of at most three letters can be operators.
        if (t.texto.size() > 12) return SIN_OPERADOR;
        std::string w = minusculas(t.texto);
        if (w == "div") return 4;
        if (w == "mod") return 5;
        if (w == "and") return 14;
        if (w == "or") return 15;
        if (w == "not") return 16;
    }
    return SIN_OPERADOR;
}

const char* simbolo_operador(Operador op) {
    // Maps each code back to one canonical spelling. For example, code 9 prints "!=" even when
    // written "<>", and 5 prints "mod" even when written '%'. Codes outside 0..16 give an empty
    // text.
    static constexpr const char* TEXTOS[17] = {"+",  "-",  "*", "/",  "div", "mod", "^",   "&",  "==",
                                               "!=", "<", "<=", ">", ">=",  "and", "or", "not"};
    auto i = static_cast<std::size_t>(op);
    return i < 17 ? TEXTOS[i] : "";
}

namespace {

// The tokens of `texto`; with `lectura`, the characters read and the tokens
// are charged to it before they are made.
Resultado<std::vector<Token>> tokenizar_en(std::string_view texto, CargoAnalisis* lectura) {
    // Empty or all-blank text fails before anything is charged.
    if (recortar(texto).empty()) return fallar("Expresión vacía");
    // Given back when the characters go, before the tokens are returned.
    CargoAnalisis escalares(lectura);
    // A text of n bytes has at most n scalars, so (n + 1) entries is an upper bound on the scalar
    // array.
    if (lectura != nullptr) escalares.cargar((texto.size() + 1) * sizeof(Escalar));
    std::vector<Escalar> cs;
    cs.reserve(texto.size() + 1);
    for (std::size_t i = 0; i < texto.size();) {
        std::size_t b = i;
        char32_t c = siguiente_escalar(texto, i);
        cs.push_back({c, b});
    }
    const std::size_t n = cs.size();
    // Past the end, byte gives the text's length and en gives 0. Lookahead such as en(j + 1) never
    // reads out of range, and 0 matches no digit or symbol.
    auto byte = [&](std::size_t i) { return i < n ? cs[i].byte : texto.size(); };
    auto trozo = [&](std::size_t desde, std::size_t hasta) {
        return std::string(texto.substr(byte(desde), byte(hasta) - byte(desde)));
    };
    auto en = [&](std::size_t i) -> char32_t { return i < n ? cs[i].c : 0; };

    std::vector<Token> toks;
    // A token of the characters desde..hasta, charged before it is made.
    auto agregar = [&](TipoToken tipo, std::size_t desde, std::size_t hasta) {
        if (lectura != nullptr) {
            crecer_con_cargo(toks, *lectura);
            lectura->cargar(bytes_fuera(byte(hasta) - byte(desde)));
        }
        toks.push_back({tipo, trozo(desde, hasta)});
    };
    std::size_t i = 0;
    while (i < n) {
        char32_t c = cs[i].c;
        if (es_blanco(c)) {
            ++i;
        } else if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < n && cs[j].c != c) ++j;
            // The position counts scalars from 1 at the opening quote. For example, 'ab unclosed
            // at the start reports position 1.
            if (j >= n) return fallar(rellenar("Cadena sin cerrar (posición {})", {entero_a_texto(static_cast<std::int64_t>(i) + 1)}));
            agregar(TipoToken::Texto, i + 1, j);
            i = j + 1;
        } else if (es_digito(c) || (c == '.' && es_digito(en(i + 1)))) {
            std::size_t j = i;
            while (es_digito(en(j))) ++j;
            // The dot joins the number only when a digit follows. In "1." the token is "1", and
            // the lone "." then fails as an unexpected character.
            if (en(j) == '.' && es_digito(en(j + 1))) {
                ++j;
                while (es_digito(en(j))) ++j;
            }
            // An exponent is taken when 'e' or 'E' is followed by a digit or a sign. The two
            // scalars are skipped and then the digits follow, as in "2.5e-3".
            if ((en(j) == 'e' || en(j) == 'E') &&
                (es_digito(en(j + 1)) || en(j + 1) == '+' || en(j + 1) == '-')) {
                j += 2;
                while (es_digito(en(j))) ++j;
            }
            agregar(TipoToken::Numero, i, j);
            i = j;
        } else if (c == ',') {
            agregar(TipoToken::Simbolo, i, i + 1);
            ++i;
        } else if (es_inicio_identificador(c)) {
            std::size_t j = i + 1;
            while (j < n && es_resto_identificador(cs[j].c)) ++j;
            agregar(TipoToken::Ident, i, j);
            i = j;
        } else {
            // Up to two scalars from position i. At the last scalar the slice holds one, so only a
            // single symbol can match.
            const std::string_view dos = texto.substr(byte(i), byte(std::min(i + 2, n)) - byte(i));
            if (std::find(std::begin(SIMBOLOS_DOBLES), std::end(SIMBOLOS_DOBLES), dos) !=
                std::end(SIMBOLOS_DOBLES)) {
                agregar(TipoToken::Simbolo, i, i + 2);
                i += 2;
            } else if (c < 0x80 && SIMBOLOS_SIMPLES.find(static_cast<char>(c)) != std::string_view::npos) {
                agregar(TipoToken::Simbolo, i, i + 1);
                ++i;
            } else {
                return fallar(rellenar("Carácter inesperado '{}'", {trozo(i, i + 1)}));
            }
        }
    }
    // The FinTexto sentinel is always appended, which Analizador::actual and siguiente_token rely
    // on.
    if (lectura != nullptr) crecer_con_cargo(toks, *lectura);
    toks.push_back({TipoToken::FinTexto, {}});
    return toks;
}

}  // namespace

Resultado<std::vector<Token>> tokenizar(std::string_view texto) { return tokenizar_en(texto, nullptr); }

Resultado<Expresion> analizar_expresion(std::string_view texto, MedidaAnalisis* medida) {
    // The text read and its tokens go with the parse; the tree's nodes stay
    // charged with the tree when it is returned.
    CargoAnalisis lectura(medida), arbol(medida);
    // Without a medida, no charges are made at all. Tokenizing errors come back unchanged.
    auto toks = tokenizar_en(texto, medida != nullptr ? &lectura : nullptr);
    if (!toks) return fallar(std::move(toks).error());
    try {
        Analizador a(std::move(toks).valor(), medida != nullptr ? &arbol : nullptr);
        // Only the tree is returned. Its height mattered only for the depth checks during parsing.
        Resultado<Expresion> r = std::move(a.completo().e);
        // Reached only when parsing succeeds. After a syntax error, the tree's charges are not
        // kept.
        arbol.conservar();
        return r;
    } catch (ErrorSintaxis& e) {
        return fallar(std::move(e.mensaje));
    }
}

std::optional<std::string> expresion_valida(std::string_view texto) {
    auto r = analizar_expresion(texto);
    // Success gives no message. Failure gives the parser's message.
    if (r) return std::nullopt;
    return std::move(r).error();
}

Resultado<std::vector<Expresion>> analizar_argumentos(std::string_view texto, MedidaAnalisis* medida) {
    std::vector<Expresion> lista;
    // A blank argument text is a valid empty list. A blank piece inside a non-blank text fails as
    // Expresión vacía.
    if (recortar(texto).empty()) return lista;
    // The list and its trees: given back together when one piece fails.
    CargoAnalisis todo(medida);
    MedidaAnalisis* const cargo = medida != nullptr ? &todo : nullptr;
    // Piece by piece, so that the pieces are never all copied at once.
    for (std::size_t desde = 0;;) {
        // Each piece is parsed at once. Its first failure returns immediately, and the whole call
        // fails.
        const std::size_t hasta = fin_de_pieza(texto, desde);
        if (cargo != nullptr) crecer_con_cargo(lista, todo);
        auto r = analizar_expresion(texto.substr(desde, hasta - desde), cargo);
        if (!r) return fallar(std::move(r).error());
        lista.push_back(std::move(r).valor());
        // Its root now lives in the list, charged with it.
        if (cargo != nullptr) todo.soltar(BYTES_POR_NODO);
        // The last piece ends at the end of the text. Otherwise the next piece starts one byte
        // past the separator.
        if (hasta == texto.size()) break;
        desde = hasta + 1;
    }
    todo.conservar();
    return lista;
}

}  // namespace tolvani
