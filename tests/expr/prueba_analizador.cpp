#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "expr/analizador.hpp"
#include "modelo/pico_en_hijo.hpp"
#include "texto/repetido.hpp"

using namespace tolvani;
using prueba::repetido;

namespace {

// A compact picture of a tree: N(3.0e) N(0.5r) T(x) L(1) V(x) I(b,p)
// C(f;a,b) U(-,x) B(+,l,r).
std::string dibujar(const Expresion& e) {
    struct V {
        std::string operator()(const Expresion::Numero& n) const {
            return "N(" + real_a_texto(n.valor) + (n.entero ? "e" : "r") + ")";
        }
        std::string operator()(const Expresion::Texto& t) const { return "T(" + t.texto + ")"; }
        std::string operator()(const Expresion::LogicoLit& l) const { return l.valor ? "L(1)" : "L(0)"; }
        std::string operator()(const Expresion::Var& v) const { return "V(" + v.nombre + ")"; }
        std::string operator()(const Expresion::Indice& i) const {
            return "I(" + dibujar(*i.base) + "," + dibujar(*i.posicion) + ")";
        }
        std::string operator()(const Expresion::Llamada& c) const {
            std::string r = "C(" + c.nombre + ";";
            for (std::size_t i = 0; i < c.argumentos.size(); ++i)
                r += (i ? "," : "") + dibujar(c.argumentos[i]);
            return r + ")";
        }
        std::string operator()(const Expresion::Unaria& u) const {
            return std::string("U(") + simbolo_operador(u.op) + "," + dibujar(*u.operando) + ")";
        }
        std::string operator()(const Expresion::Binaria& b) const {
            return std::string("B(") + simbolo_operador(b.op) + "," + dibujar(*b.izquierda) + "," +
                   dibujar(*b.derecha) + ")";
        }
    };
    return std::visit(V{}, e.nodo);
}

// The tree's picture, or "!" followed by the message.
std::string analizar(std::string_view t) {
    auto r = analizar_expresion(t);
    return r ? dibujar(*r) : "!" + r.error();
}

struct Caso {
    std::string texto;
    std::string esperado;
};

}  // namespace

TEST(AnalizarExpresion, CasosLimite) {
    const Caso casos[] = {
        {"   ", "!Expresión vacía"},
        {"", "!Expresión vacía"},
        {"\u3000\u00a0", "!Expresión vacía"},
        {"'abc", "!Cadena sin cerrar (posición 1)"},
        {"  x = 'a", "!Cadena sin cerrar (posición 7)"},
        {"'ñ' \"x", "!Cadena sin cerrar (posición 5)"},
        {".5", "N(0.5r)"},
        {"5.", "!Carácter inesperado '.'"},
        {"1e5", "N(100000.0r)"},
        {"1E-2", "N(0.01r)"},
        {"1e+", "!Número inválido '1e+'"},
        {"2e", "!Sobra 'e'"},
        {"1e999", "N(Infinitor)"},
        {"1e-999", "N(0.0r)"},
        {"12345678901234567890", "N(12345678901234567168e)"},
        {"+x", "V(x)"},
        {"f()", "C(f;)"},
        {"f (x)", "C(f;V(x))"},
        {"f(a,)", "!Símbolo inesperado ')'"},
        {"f(a b)", "!Se esperaba ')'"},
        {"f(", "!Expresión incompleta"},
        {"(1", "!Se esperaba ')'"},
        {"a[1", "!Se esperaba ']'"},
        {"a, b", "!Símbolo inesperado ','"},
        {"* 3", "!Símbolo inesperado '*'"},
        {"TRUE", "L(1)"},
        {"Falso", "L(0)"},
        {"AND", "!Operador 'AND' fuera de lugar"},
        {"1 + Div", "!Operador 'Div' fuera de lugar"},
        {"x not y", "!Sobra 'not'"},
        {"2x", "!Sobra 'x'"},
        {"1 'a'", "!Sobra 'a'"},
        {"1 2", "!Sobra '2'"},
        {"1 )", "!Símbolo inesperado ')'"},
        {"año + número2 + x²", "B(+,B(+,V(año),V(número2)),V(x²))"},
        {"a | b", "!Carácter inesperado '|'"},
        {"a || b", "B(or,V(a),V(b))"},
        {"a && b", "B(and,V(a),V(b))"},
        {"a % b", "B(mod,V(a),V(b))"},
        {"a MOD b", "B(mod,V(a),V(b))"},
        {"a <> b", "B(!=,V(a),V(b))"},
        {"a != b", "B(!=,V(a),V(b))"},
        {"a = b", "B(==,V(a),V(b))"},
        {"a ≤ b", "!Carácter inesperado '≤'"},
        {"x # 1", "!Carácter inesperado '#'"},
        {"&& a", "!Símbolo inesperado '&&'"},
        {"'it\"s'", "T(it\"s)"},
        {"\"\"", "T()"},
        {"a[1][2]", "I(I(V(a),N(1.0e)),N(2.0e))"},
        {"(a)[0]", "I(V(a),N(0.0e))"},
        {"5[0]", "I(N(5.0e),N(0.0e))"},
        {"-a[0]", "U(-,I(V(a),N(0.0e)))"},
        {"f(1, g(2))[3]", "I(C(f;N(1.0e),C(g;N(2.0e))),N(3.0e))"},
    };
    for (const Caso& c : casos) EXPECT_EQ(analizar(c.texto), c.esperado) << "texto: " << c.texto;
}

TEST(AnalizarExpresion, Precedencia) {
    const Caso casos[] = {
        {"-2^2", "U(-,B(^,N(2.0e),N(2.0e)))"},
        {"2^3^2", "B(^,N(2.0e),B(^,N(3.0e),N(2.0e)))"},
        {"2^-1", "B(^,N(2.0e),U(-,N(1.0e)))"},
        {"-a*b", "B(*,U(-,V(a)),V(b))"},
        {"not a = b", "U(not,B(==,V(a),V(b)))"},
        {"not a and b", "B(and,U(not,V(a)),V(b))"},
        {"!a or b", "B(or,U(not,V(a)),V(b))"},
        {"a < b < c", "B(<,B(<,V(a),V(b)),V(c))"},
        {"2 * 3 & 4", "B(&,B(*,N(2.0e),N(3.0e)),N(4.0e))"},
        {"a or b and c", "B(or,V(a),B(and,V(b),V(c)))"},
        {"a - b - c", "B(-,B(-,V(a),V(b)),V(c))"},
        {"a + b * c", "B(+,V(a),B(*,V(b),V(c)))"},
        {"a div b mod c", "B(mod,B(div,V(a),V(b)),V(c))"},
        {"(a + b) * c", "B(*,B(+,V(a),V(b)),V(c))"},
        {"a >= b == c <= d", "B(<=,B(==,B(>=,V(a),V(b)),V(c)),V(d))"},
        {"- - x", "U(-,U(-,V(x)))"},
    };
    for (const Caso& c : casos) EXPECT_EQ(analizar(c.texto), c.esperado) << "texto: " << c.texto;
}

TEST(AnalizarExpresion, LiteralesNumericos) {
    auto r = analizar_expresion("9007199254740993");
    ASSERT_TRUE(r);
    const auto* n = r->como<Expresion::Numero>();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->entero);
    EXPECT_EQ(n->valor, 9007199254740992.0);
    auto inf = analizar_expresion("1e999");
    ASSERT_TRUE(inf);
    EXPECT_TRUE(std::isinf(inf->como<Expresion::Numero>()->valor));
    EXPECT_FALSE(inf->como<Expresion::Numero>()->entero);
}

TEST(AnalizarExpresion, CopiaProfunda) {
    auto r = analizar_expresion("f(a[1], -b) + 2");
    ASSERT_TRUE(r);
    Expresion copia = *r;
    r = analizar_expresion("0");
    EXPECT_EQ(dibujar(copia), "B(+,C(f;I(V(a),N(1.0e)),U(-,V(b))),N(2.0e))");
}

TEST(AnalizarExpresion, AnidamientoAcotado) {
    const std::string msg = "!Expresión demasiado anidada";
    // At the bound the text is accepted; one level more is refused.
    EXPECT_EQ(analizar(repetido("(", 256) + "1" + repetido(")", 256)), "N(1.0e)");
    EXPECT_EQ(analizar(repetido("(", 257) + "1" + repetido(")", 257)), msg);
    EXPECT_NE(analizar("1" + repetido("+1", 256)), msg);
    EXPECT_EQ(analizar("1" + repetido("+1", 257)), msg);
    // Texts that would otherwise recurse once per character, or build trees
    // as tall as they are long.
    const int n = 100000;
    EXPECT_EQ(analizar(repetido("(", n)), msg);
    EXPECT_EQ(analizar(repetido("-", n) + "1"), msg);
    EXPECT_EQ(analizar(repetido("not ", n) + "x"), msg);
    EXPECT_EQ(analizar("2" + repetido("^2", n)), msg);
    EXPECT_EQ(analizar("1" + repetido("+1", n)), msg);
    EXPECT_EQ(analizar("a" + repetido("[0]", n)), msg);
    EXPECT_EQ(analizar(repetido("f(", n)), msg);
    EXPECT_EQ(analizar(repetido("a[", n)), msg);
}

TEST(AnalizarExpresion, AnidamientoEnPilaDeOchoMegas) {
    // The interface thread parses too: 100 000 open parentheses must not
    // exhaust an ordinary 8 MiB stack.
    std::string r;
    std::thread t([&] { r = analizar(std::string(100000, '(')); });
    t.join();
    EXPECT_EQ(r, "!Expresión demasiado anidada");
}

TEST(AnalizarExpresion, Tokens) {
    auto t = tokenizar("a<=b<>'x'&&1.5e3");
    ASSERT_TRUE(t);
    std::vector<Token> esperado = {{TipoToken::Ident, "a"},     {TipoToken::Simbolo, "<="},
                                   {TipoToken::Ident, "b"},     {TipoToken::Simbolo, "<>"},
                                   {TipoToken::Texto, "x"},     {TipoToken::Simbolo, "&&"},
                                   {TipoToken::Numero, "1.5e3"}, {TipoToken::FinTexto, ""}};
    EXPECT_EQ(*t, esperado);
    EXPECT_EQ(codigo_operador({TipoToken::Ident, "NOT"}), 16);
    EXPECT_EQ(codigo_operador({TipoToken::Ident, "x"}), SIN_OPERADOR);
    EXPECT_EQ(codigo_operador({TipoToken::Simbolo, ","}), SIN_OPERADOR);
    EXPECT_EQ(codigo_operador({TipoToken::Numero, "1"}), SIN_OPERADOR);
}

TEST(AnalizarArgumentos, ListasDeArgumentos) {
    auto vacia = analizar_argumentos("   ");
    ASSERT_TRUE(vacia);
    EXPECT_TRUE(vacia->empty());
    auto dos = analizar_argumentos("a, f(b, c)");
    ASSERT_TRUE(dos);
    ASSERT_EQ(dos->size(), 2u);
    EXPECT_EQ(dibujar((*dos)[1]), "C(f;V(b),V(c))");
    auto mal = analizar_argumentos("a,,b");
    ASSERT_FALSE(mal);
    EXPECT_EQ(mal.error(), "Expresión vacía");
    EXPECT_EQ(analizar_argumentos("1, (2").error(), "Se esperaba ')'");
    EXPECT_EQ(expresion_valida("a +"), std::optional<std::string>("Expresión incompleta"));
    EXPECT_EQ(expresion_valida("a + 1"), std::nullopt);
}

namespace {

// Holds at most `tope` bytes at once; records what it holds and its peak.
struct MedidaDePrueba final : MedidaAnalisis {
    struct Rehusada {};
    explicit MedidaDePrueba(std::size_t t) : tope(t) {}
    void cargar(std::size_t bytes) override {
        if (bytes > tope - tenidos) throw Rehusada{};
        tenidos += bytes;
        pico = std::max(pico, tenidos);
    }
    void soltar(std::size_t bytes) override {
        EXPECT_LE(bytes, tenidos) << "given back more than was charged";
        tenidos -= std::min(bytes, tenidos);
    }
    std::size_t tope;
    std::size_t tenidos = 0;
    std::size_t pico = 0;
};

}  // namespace

// Whoever keeps a tree is told of every node before it is made; the text
// read and its tokens count while the parse lasts. Past the measure's bound
// the parse stops there and gives back all it took, and so does a parse
// that fails; one that succeeds leaves its tree's bytes charged.
TEST(AnalizarExpresion, MedidaCuentaCadaNodoAntesDeHacerlo) {
    struct Forma {
        const char* nombre;
        std::string texto;
        std::size_t nodos;
        bool lista = false;  // the arguments of a call block
    };
    const Forma formas[] = {
        {"menos", repetido("-", 256) + "1", 257},
        {"paréntesis", repetido("(", 255) + "1" + repetido("+1)", 255), 511},
        {"binaria", "1" + repetido("+1", 256), 513},
        {"argumentos", "max(1" + repetido(",1", 1999) + ")", 2001},
        {"índices", "a" + repetido("[1]", 256), 513},
        {"condición", repetido("!", 256) + "verdadero", 257},
        {"texto", "'" + std::string(100000, 'x') + "'", 1},
        {"lista", "1" + repetido(",-1", 999), 1999, true},
    };
    for (const Forma& f : formas) {
        SCOPED_TRACE(f.nombre);
        auto analizar_con = [&](const std::string& texto, MedidaAnalisis& m) {
            return f.lista ? analizar_argumentos(texto, &m).ok() : analizar_expresion(texto, &m).ok();
        };
        MedidaDePrueba libre(SIZE_MAX);
        ASSERT_TRUE(analizar_con(f.texto, libre));
        // Each node at least its own size, in a block of its own or in a list.
        EXPECT_GE(libre.tenidos, f.nodos * sizeof(Expresion)) << "the tree stays charged";
        EXPECT_LT(libre.tenidos, libre.pico) << "the tokens are given back";
        if (f.nodos == 1) {
            EXPECT_GT(libre.tenidos, f.texto.size()) << "a node's text counts with it";
        }

        MedidaDePrueba corta(libre.tenidos / 2);
        EXPECT_THROW(analizar_con(f.texto, corta), MedidaDePrueba::Rehusada);
        EXPECT_EQ(corta.tenidos, 0u);
        EXPECT_LE(corta.pico, corta.tope);

        MedidaDePrueba mala(SIZE_MAX);
        EXPECT_FALSE(analizar_con(f.texto + " )", mala));
        EXPECT_EQ(mala.tenidos, 0u);
        EXPECT_GT(mala.pico, 0u);
    }
}

// What stays charged for a tree covers what the allocator really holds for
// it, its blocks' headers and rounding included: a call nested in a call
// keeps its argument in a list of one, a block of its own, and 256 of them
// side by side in millions of blocks passed the request's memory.
TEST(AnalizarExpresion, LoCargadoCubreLoQueElArbolOcupa) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer's allocator keeps its own counts";
    const std::pair<const char*, std::string> formas[] = {
        {"menos", repetido("-", 256) + "1"},
        {"paréntesis", repetido("(", 255) + "1" + repetido("+1)", 255)},
        {"binaria", "1" + repetido("+1", 256)},
        {"llamadas anidadas", repetido("abs(", 256) + "1" + repetido(")", 256)},
        {"argumentos", "max(1" + repetido(",1", 1999) + ")"},
        {"índices", "a" + repetido("[1]", 256)},
        {"nombres", repetido("nombre_largo_de_variable + ", 255) + "x"},
    };
    // Each shape 40 times over, as a call block's arguments: the blocks the
    // allocator keeps aside for reuse (counted as in use) are then small
    // beside what a miss of a few bytes a node adds up to.
    constexpr std::size_t VECES = 40;
    constexpr std::size_t HOLGURA = 8192;
    for (const auto& [nombre, pieza] : formas) {
        SCOPED_TRACE(nombre);
        std::string texto = pieza;
        for (std::size_t i = 1; i < VECES; ++i) texto += "," + pieza;
        MedidaDePrueba medida(SIZE_MAX);
        const std::size_t antes = mallinfo2().uordblks;
        auto arboles = analizar_argumentos(texto, &medida);
        const std::size_t despues = mallinfo2().uordblks;
        ASSERT_TRUE(arboles.ok());
        EXPECT_GE(medida.tenidos + HOLGURA, despues - antes);
    }
}
