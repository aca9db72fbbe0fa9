#include "expr/analizador.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "texto/lista.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

constexpr const char* DEMASIADO_ANIDADA = "Expresión demasiado anidada";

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

[[noreturn]] void error(std::string m) { throw ErrorSintaxis{std::move(m)}; }

struct Parcial {
    Expresion e;
    int altura = 0;  // 0 for a leaf
};

int altura_de(std::initializer_list<int> hijos) {
    int a = 1 + std::max(hijos);
    if (a > MAX_ANIDAMIENTO) error(DEMASIADO_ANIDADA);
    return a;
}

class Analizador {
public:
    explicit Analizador(std::vector<Token> t) : toks_(std::move(t)) {}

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
    std::size_t pos_ = 0;
    int nivel_ = 0;

    // Each construct that nests (parentheses, brackets, call arguments,
    // prefix operands, the right side of ^) takes one level.
    struct Nivel {
        Analizador& a;
        explicit Nivel(Analizador& an) : a(an) {
            if (++a.nivel_ > MAX_ANIDAMIENTO) error(DEMASIADO_ANIDADA);
        }
        ~Nivel() { --a.nivel_; }
    };

    const Token& actual() const { return toks_[pos_]; }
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

    Parcial anidado(int minimo) {
        Nivel n(*this);
        return operadores(minimo);
    }

    Parcial operadores(int minimo) {
        Parcial izq = primario();
        for (;;) {
            std::uint8_t cod = codigo_operador(actual());
            if (cod == 16 || cod == SIN_OPERADOR) return izq;
            int poder = PODER_INFIJO[cod];
            if (poder < minimo) return izq;
            siguiente_token();
            Operador op = static_cast<Operador>(cod);
            Parcial der = op == Operador::Potencia ? anidado(poder) : operadores(poder + 1);
            int a = altura_de({izq.altura, der.altura});
            Expresion::Binaria b{NodoHijo<Expresion>(std::move(izq.e)), NodoHijo<Expresion>(std::move(der.e)), op};
            izq = Parcial{Expresion{std::move(b)}, a};
        }
    }

    Parcial primario() {
        const Token& t = siguiente_token();
        std::uint8_t cod = codigo_operador(t);
        if (cod == 0) return anidado(7);
        if (cod == 1 || cod == 16) {
            Parcial o = anidado(cod == 1 ? 7 : 3);
            int a = altura_de({o.altura});
            Operador op = cod == 1 ? Operador::Resta : Operador::No;
            return Parcial{Expresion{Expresion::Unaria{NodoHijo<Expresion>(std::move(o.e)), op}}, a};
        }
        Parcial r;
        switch (t.tipo) {
            case TipoToken::Numero: {
                auto v = leer_real(t.texto);
                if (!v) error(rellenar("Número inválido '{}'", {t.texto}));
                bool entero = t.texto.find_first_of(".eE") == std::string::npos;
                r.e.nodo = Expresion::Numero{*v, entero};
                break;
            }
            case TipoToken::Texto: r.e.nodo = Expresion::Texto{t.texto}; break;
            case TipoToken::Ident: {
                std::string bajo = minusculas(t.texto);
                if (bajo == "or" || bajo == "and" || bajo == "mod" || bajo == "div")
                    error(rellenar("Operador '{}' fuera de lugar", {t.texto}));
                if (bajo == "true" || bajo == "verdadero") {
                    r.e.nodo = Expresion::LogicoLit{true};
                } else if (bajo == "false" || bajo == "falso") {
                    r.e.nodo = Expresion::LogicoLit{false};
                } else if (es_simbolo(actual(), "(")) {
                    std::string nombre = t.texto;
                    siguiente_token();
                    Expresion::Llamada ll{std::move(nombre), {}, {}};
                    int a = 0;
                    if (!es_simbolo(actual(), ")")) {
                        for (;;) {
                            Parcial arg = anidado(0);
                            a = std::max(a, arg.altura);
                            ll.argumentos.push_back(std::move(arg.e));
                            if (!es_simbolo(actual(), ",")) break;
                            siguiente_token();
                        }
                    }
                    esperar_simbolo(')');
                    r.altura = ll.argumentos.empty() ? 0 : altura_de({a});
                    r.e.nodo = std::move(ll);
                } else {
                    Expresion::Var v;
                    v.nombre = t.texto;
                    v.clave = minusculas(t.texto);
                    r.e.nodo = std::move(v);
                }
                break;
            }
            case TipoToken::Simbolo:
                if (t.texto == "(") {
                    r = anidado(0);
                    esperar_simbolo(')');
                    break;
                }
                error(rellenar("Símbolo inesperado '{}'", {t.texto}));
            case TipoToken::FinTexto: error("Expresión incompleta");
        }
        while (es_simbolo(actual(), "[")) {
            siguiente_token();
            Parcial p = anidado(0);
            esperar_simbolo(']');
            int a = altura_de({r.altura, p.altura});
            Expresion::Indice ix{NodoHijo<Expresion>(std::move(r.e)), NodoHijo<Expresion>(std::move(p.e))};
            r = Parcial{Expresion{std::move(ix)}, a};
        }
        return r;
    }
};

}  // namespace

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
    static constexpr const char* TEXTOS[17] = {"+",  "-",  "*", "/",  "div", "mod", "^",   "&",  "==",
                                               "!=", "<", "<=", ">", ">=",  "and", "or", "not"};
    auto i = static_cast<std::size_t>(op);
    return i < 17 ? TEXTOS[i] : "";
}

Resultado<std::vector<Token>> tokenizar(std::string_view texto) {
    if (recortar(texto).empty()) return fallar("Expresión vacía");
    std::vector<Escalar> cs;
    cs.reserve(texto.size() + 1);
    for (std::size_t i = 0; i < texto.size();) {
        std::size_t b = i;
        char32_t c = siguiente_escalar(texto, i);
        cs.push_back({c, b});
    }
    const std::size_t n = cs.size();
    auto byte = [&](std::size_t i) { return i < n ? cs[i].byte : texto.size(); };
    auto trozo = [&](std::size_t desde, std::size_t hasta) {
        return std::string(texto.substr(byte(desde), byte(hasta) - byte(desde)));
    };
    auto en = [&](std::size_t i) -> char32_t { return i < n ? cs[i].c : 0; };

    std::vector<Token> toks;
    std::size_t i = 0;
    while (i < n) {
        char32_t c = cs[i].c;
        if (es_blanco(c)) {
            ++i;
        } else if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < n && cs[j].c != c) ++j;
            if (j >= n) return fallar(rellenar("Cadena sin cerrar (posición {})", {entero_a_texto(static_cast<std::int64_t>(i) + 1)}));
            toks.push_back({TipoToken::Texto, trozo(i + 1, j)});
            i = j + 1;
        } else if (es_digito(c) || (c == '.' && es_digito(en(i + 1)))) {
            std::size_t j = i;
            while (es_digito(en(j))) ++j;
            if (en(j) == '.' && es_digito(en(j + 1))) {
                ++j;
                while (es_digito(en(j))) ++j;
            }
            if ((en(j) == 'e' || en(j) == 'E') &&
                (es_digito(en(j + 1)) || en(j + 1) == '+' || en(j + 1) == '-')) {
                j += 2;
                while (es_digito(en(j))) ++j;
            }
            toks.push_back({TipoToken::Numero, trozo(i, j)});
            i = j;
        } else if (c == ',') {
            toks.push_back({TipoToken::Simbolo, ","});
            ++i;
        } else if (es_inicio_identificador(c)) {
            std::size_t j = i + 1;
            while (j < n && es_resto_identificador(cs[j].c)) ++j;
            toks.push_back({TipoToken::Ident, trozo(i, j)});
            i = j;
        } else {
            std::string dos = trozo(i, std::min(i + 2, n));
            if (std::find(std::begin(SIMBOLOS_DOBLES), std::end(SIMBOLOS_DOBLES), dos) !=
                std::end(SIMBOLOS_DOBLES)) {
                toks.push_back({TipoToken::Simbolo, std::move(dos)});
                i += 2;
            } else if (c < 0x80 && SIMBOLOS_SIMPLES.find(static_cast<char>(c)) != std::string_view::npos) {
                toks.push_back({TipoToken::Simbolo, std::string(1, static_cast<char>(c))});
                ++i;
            } else {
                return fallar(rellenar("Carácter inesperado '{}'", {trozo(i, i + 1)}));
            }
        }
    }
    toks.push_back({TipoToken::FinTexto, {}});
    return toks;
}

Resultado<Expresion> analizar_expresion(std::string_view texto) {
    auto toks = tokenizar(texto);
    if (!toks) return fallar(std::move(toks).error());
    try {
        Analizador a(std::move(toks).valor());
        return std::move(a.completo().e);
    } catch (ErrorSintaxis& e) {
        return fallar(std::move(e.mensaje));
    }
}

std::optional<std::string> expresion_valida(std::string_view texto) {
    auto r = analizar_expresion(texto);
    if (r) return std::nullopt;
    return std::move(r).error();
}

Resultado<std::vector<Expresion>> analizar_argumentos(std::string_view texto) {
    std::vector<Expresion> lista;
    if (recortar(texto).empty()) return lista;
    for (const std::string& pieza : dividir_lista(texto)) {
        auto r = analizar_expresion(pieza);
        if (!r) return fallar(std::move(r).error());
        lista.push_back(std::move(r).valor());
    }
    return lista;
}

}  // namespace tolvani
