// Variables of each call: names in any letter case, a callee's names apart
// from its caller's, one frame per call, arrays by reference, names read
// before or declared again after their declaration ran, and conditions
// evaluated at a pause with names the running function may never use.
#include <gtest/gtest.h>

#include "../interprete/programas.hpp"
#include "ayuda_sesion.hpp"
#include "comparar_sesion.hpp"
#include "ejecucion/sin_ventana.hpp"
#include "validacion/validacion.hpp"

namespace tolvani {
namespace {


using namespace prueba;

Param parametro(std::string nombre, bool arreglo = false) { return Param{std::move(nombre), TipoDato::Integer, arreglo}; }

// "nombre=valor ..." of one frame of a snapshot.
std::string variables_del_nivel(const PilaVista& pila, std::size_t nivel) {
    std::string t;
    if (nivel >= pila.size()) return "(sin nivel)";
    for (const auto& v : pila[nivel].variables) {
        if (!t.empty()) t += ' ';
        t += v.nombre + "=" + v.valor.value_or("?");
    }
    return t;
}

struct CasoVariables {
    const char* nombre;
    Programa programa;
    std::vector<std::string> salidas;
    std::string error;   // empty: the run ends normally
    std::string bloque;  // of the error
    std::string variables;  // of the innermost frame at the last pause
};

std::vector<CasoVariables> casos_variables() {
    std::vector<CasoVariables> c;
    c.push_back({"un nombre en varias formas de letra",
                 programa({declarar("Total, x"), asignar("TOTAL", "2"), asignar("x", "total + 1"),
                           escribir("X * ToTaL")}),
                 {"6"}, "", "", "Total=2 x=3"});
    {
        // The callee's parameter and local share names with the caller's
        // variables; each sees its own.
        auto f = funcion("F", {parametro("n")}, TipoRetorno::Integer, "r",
                         {declarar("r, m"), asignar("m", "N * 10"), asignar("n", "m + 1"), asignar("r", "n")});
        c.push_back({"parámetro y local con los nombres del llamador",
                     programa({declarar("n, m"), asignar("n", "4"), asignar("m", "F(n) + n"), escribir("n & \" \" & m")},
                              {f}),
                     {"4 45"}, "", "", "n=4 m=45"});
    }
    {
        // Every level keeps its own t across the deeper calls, and all of
        // them store into the caller's array.
        auto r = funcion("R", {parametro("v", true), parametro("k")}, TipoRetorno::None, "",
                         {declarar("t"), asignar("t", "k * k"), si("k < size(v) - 1", {llamar("R", "v, k + 1")}),
                          asignar("v[k]", "t"), escribir("t")});
        c.push_back({"recursión con un arreglo por referencia",
                     programa({declarar("a", TipoDato::Integer, "4"), llamar("R", "a, 0"),
                               escribir("a[0] & a[1] & a[2] & a[3]")},
                              {r}),
                     {"9", "4", "1", "0", "0149"}, "", "", "a=[4]"});
    }
    {
        Bloque e = escribir("z + 1");
        const std::string id = e.id;
        c.push_back({"leída en un ciclo antes de que su Declarar corra",
                     programa({mientras("verdadero", {std::move(e), declarar("z")})}), {},
                     "La variable 'z' no ha sido declarada", id, ""});
    }
    {
        Bloque e = escribir("z");
        const std::string id = e.id;
        c.push_back({"declarada en la vuelta anterior, sin valor",
                     programa({declarar("i"), para("i", "1", "2", "", {si("i = 2", {std::move(e)}), declarar("z")})}),
                     {}, "La variable 'z' no tiene valor asignado", id, "i=2 z=?"});
    }
    {
        Bloque d = declarar("t");
        const std::string id = d.id;
        c.push_back({"Declarar en un ciclo falla en su segunda vuelta",
                     programa({declarar("i"), para("i", "1", "3", "", {std::move(d), asignar("t", "i * 2"), escribir("t")})}),
                     {"2"}, "La variable 't' ya fue declarada", id, "i=2 t=2"});
    }
    c.push_back({"variable de control en otra forma de letra",
                 programa({declarar("I"), para("i", "1", "3", "", {escribir("I", false)})}), {"123"}, "", "", "I=4"});
    {
        Bloque p = para("k", "1", "2", "", {});
        const std::string id = p.id;
        c.push_back({"variable de control sin declarar", programa({std::move(p)}), {},
                     "La variable 'k' no ha sido declarada", id, ""});
    }
    {
        auto g = funcion("G", {}, TipoRetorno::Integer, "r", {});
        c.push_back({"variable de resultado sin declarar", programa({declarar("x"), asignar("x", "G()")}, {g}), {},
                     "La variable 'r' no ha sido declarada", "fG:end", ""});
    }
    {
        Bloque e = escribir("n");
        const std::string id = e.id;
        auto h = funcion("H", {}, TipoRetorno::None, "", {std::move(e)});
        c.push_back({"el llamado no ve las variables del llamador",
                     programa({declarar("n"), asignar("n", "1"), llamar("H", "")}, {h}), {},
                     "La variable 'n' no ha sido declarada", id, ""});
    }
    {
        Bloque l = leer("q");
        const std::string id = l.id;
        c.push_back({"leer en un nombre sin declarar", programa({declarar("Q2"), std::move(l)}), {},
                     "La variable 'q' no ha sido declarada", id, "Q2=?"});
    }
    return c;
}

TEST(Variables, CasosPorPasosYEnLotes) {
    for (auto& caso : casos_variables()) {
        SCOPED_TRACE(caso.nombre);
        Sesion s = iniciar_sesion(clonar_programa(caso.programa), 1);
        correr(s);
        EXPECT_EQ(lineas(s, TipoLinea::Salida), caso.salidas);
        if (caso.error.empty()) {
            EXPECT_EQ(s.estado, EstadoSesion::Finalizado);
            EXPECT_FALSE(s.error);
        } else {
            ASSERT_EQ(s.estado, EstadoSesion::ConError);
            EXPECT_EQ(s.error->mensaje, caso.error);
            EXPECT_EQ(s.error->bloque, caso.bloque);
        }
        // After the last step the variables of its pause are the previous ones.
        ASSERT_TRUE(s.pila_actual.empty());
        EXPECT_EQ(variables_del_nivel(s.pila_anterior, s.pila_anterior.size() - 1), caso.variables);
        Sesion lotes = iniciar_sesion(clonar_programa(caso.programa), 1);
        correr_en_lotes(lotes);
        comparar(lotes, s, true);
    }
}

// A Declarar refuses a name that repeats one before it in its own list, and
// finds it in one pass (a list of a million names took over a minute when
// each name was searched among those before it).
TEST(Variables, UnNombreRepetidoEnElMismoDeclarar) {
    auto muchos = [](std::size_t n, const std::string& ultimo) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i) t += "v" + std::to_string(i) + ", ";
        return t + ultimo;
    };
    const struct {
        const char* nombre;
        std::string nombres;
        std::string error;  // empty: the run ends normally
    } casos[] = {
        {"sin repetir", "a, b, c", ""},
        {"otra forma de letra", "a, b, A", "La variable 'A' ya fue declarada"},
        {"el primero que repite", "a, b, b, a", "La variable 'b' ya fue declarada"},
        {"cien mil sin repetir", muchos(100000, "w"), ""},
        {"cien mil y el primero al final", muchos(100000, "V0"), "La variable 'V0' ya fue declarada"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Sesion s = iniciar_sesion(programa({declarar(c.nombres)}), 1);
        correr(s);
        EXPECT_EQ(s.error ? s.error->mensaje : std::string(), c.error);
        EXPECT_EQ(s.estado, c.error.empty() ? EstadoSesion::Finalizado : EstadoSesion::ConError);
    }
}

// A name stored with blanks around it (as a hand-written or generated file
// may hold it) is read trimmed by the validation; the run must bind it the
// same way, so that what the validation accepts runs. The files keep their
// text: only its use trims.
TEST(Variables, NombresConBlancosValidanYCorrenIgual) {
    auto doble = [](std::string param, std::string resultado) {
        return funcion("Doble", {parametro(param)}, TipoRetorno::Integer, resultado,
                       {declarar("r"), asignar("r", "x * 2")});
    };
    auto suma = funcion("Suma", {parametro(" v ", true)}, TipoRetorno::Integer, "s",
                        {declarar("s"), asignar("s", "v[0] + v[1]")});
    auto muestra = funcion("Muestra", {parametro("a"), parametro("b")}, TipoRetorno::None, "",
                           {escribir("a + b")});
    const struct {
        const char* lugar;
        Programa programa;
        std::vector<std::string> entradas;
        std::optional<std::string> funcion;  // run alone
        std::vector<std::string> salida;
    } casos[] = {
        {"variable de Para", programa({declarar("i"), para(" i ", "1", "3", "", {escribir("i")})}), {}, {}, {"1", "2", "3"}},
        {"variable de resultado", programa({escribir("Doble(4)")}, {doble("x", " r ")}), {}, {}, {"8"}},
        {"parámetro", programa({escribir("Doble(4)")}, {doble(" x ", "r")}), {}, {}, {"8"}},
        {"parámetro arreglo", programa({declarar("a", TipoDato::Integer, "2"), asignar("a[0]", "2"), asignar("a[1]", "5"),
                                        escribir("Suma(a)")},
                                       {suma}),
         {}, {}, {"7"}},
        {"parámetro de una función corrida sola", programa({}, {doble(" x ", " r ")}), {"4"}, "Doble", {"Doble(4) = 8"}},
        {"nombres de Declarar", programa({declarar(" a ,  b "), asignar("a", "1"), asignar("b", "2"), escribir("a + b")}),
         {}, {}, {"3"}},
        {"destino de Leer", programa({declarar("n"), leer(" n "), escribir("n * 2")}), {"5"}, {}, {"10"}},
        {"nombre y argumentos de Llamar", programa({llamar(" Muestra ", " 4 ,  5 ")}, {muestra}), {}, {}, {"9"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lugar);
        EXPECT_TRUE(validar_programa(c.programa).empty());
        const nlohmann::json r = ejecutar_sin_ventana(c.programa, c.entradas, 10000, c.funcion);
        EXPECT_EQ(r["estado"], "terminado") << r["error"].dump();
        std::vector<std::string> salida = r["salida"];
        // A function run alone ends with its call line.
        if (c.funcion && !salida.empty()) salida = {salida.back()};
        EXPECT_EQ(salida, c.salida);
    }
    // A name that is missing is named trimmed, as the expressions name it.
    {
        Bloque p = para(" k ", "1", "2", "", {});
        const nlohmann::json r = ejecutar_sin_ventana(programa({std::move(p)}), {}, 10000, {});
        EXPECT_EQ(r["error"]["mensaje"], "La variable 'k' no ha sido declarada");
    }
}

// A function whose stored name has white space around it (leading,
// trailing, Unicode blanks) is called by its bare name, as a call names it:
// from a call block, from an expression and as the function run alone. What
// the validation accepts runs, and a call it refuses names the callee.
TEST(Variables, FuncionConBlancosEnSuNombreSeLlamaPorElNombreDesnudo) {
    const char* const nombres[] = {" Doble ", "Doble ", "  Doble", "\u00A0Doble", "Doble\u3000", "\tDoble\n",
                                   "\u2003Doble\u2029"};
    for (const char* nombre : nombres) {
        SCOPED_TRACE(nombre);
        auto doble = [&] {
            return funcion(nombre, {parametro("x")}, TipoRetorno::Integer, "r", {declarar("r"), asignar("r", "x * 2")});
        };
        const struct {
            const char* como;
            Programa programa;
            std::vector<std::string> entradas;
            std::optional<std::string> funcion;  // run alone
            std::string ultima;                  // the end of the last output line
        } casos[] = {
            {"bloque Llamar", programa({llamar("doble", "4"), escribir("1")}, {doble()}), {}, {}, "1"},
            {"expresión", programa({escribir("DOBLE(4) + 1")}, {doble()}), {}, {}, "9"},
            // The call line shows the name as stored.
            {"corrida sola", programa({}, {doble()}), {"5"}, " doble\t", "(5) = 10"},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.como);
            EXPECT_TRUE(validar_programa(c.programa).empty());
            const nlohmann::json r = ejecutar_sin_ventana(c.programa, c.entradas, 10000, c.funcion);
            EXPECT_EQ(r["estado"], "terminado") << r["error"].dump();
            const std::vector<std::string> salida = r["salida"];
            ASSERT_FALSE(salida.empty());
            EXPECT_TRUE(salida.back().ends_with(c.ultima)) << salida.back();
        }
    }
    // The name alone binds: text beside it is another name.
    const Programa otro =
        programa({llamar("Doble", "4")}, {funcion("Doble x", {parametro("x")}, TipoRetorno::None, "", {})});
    const ErroresValidacion errores = validar_programa(otro);
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores.begin()->second, "La función 'Doble' no existe");
}

TEST(Variables, CondicionesEnPausaConNombresDeOtraFuncion) {
    // F repeats a parameter name: the later one is the variable, listed twice.
    auto f = funcion("F", {parametro("a"), parametro("A")}, TipoRetorno::Integer, "r", {declarar("r"), asignar("r", "a + 1")});
    Bloque asig = asignar("x", "F(1, 2)"), dec_y = declarar("y"), esc = escribir("x");
    const std::string b_asig = asig.id, b_dec_y = dec_y.id, b_esc = esc.id;
    Programa p = programa({declarar("x"), std::move(asig), std::move(dec_y), std::move(esc)}, {f});

    const std::string no_declarada_x = "La variable 'x' no ha sido declarada";
    const std::string no_declarada_a = "La variable 'a' no ha sido declarada";
    struct ConsultaEnPausa {
        std::string pausa;
        std::string texto;
        std::variant<bool, std::string> esperado;
    };
    // In the order of the pauses; the same texts come back in other frames.
    const ConsultaEnPausa consultas[] = {
        {b_asig, "x = 3", std::string("La variable 'x' no tiene valor asignado")},
        {b_asig, "a = 2", no_declarada_a},                                      // used by F only
        {b_asig, "y = 0", std::string("La variable 'y' no ha sido declarada")},  // declared later
        {b_asig, "zz = 1", std::string("La variable 'zz' no ha sido declarada")},  // used nowhere
        {"fF:start", "x = 3", no_declarada_x},                                   // the caller's
        {"fF:start", "a = 2", true},
        {"fF:start", "A + a = 4", true},
        {"fF:start", "r = 3", std::string("La variable 'r' no ha sido declarada")},
        {"fF:end", "R = 3", true},
        {b_dec_y, "x = 3", true},
        {b_dec_y, "a = 2", no_declarada_a},
        {b_esc, "y = 0", std::string("La variable 'y' no tiene valor asignado")},
    };
    Sesion s = iniciar_sesion(std::move(p), 1);
    for (const auto& q : consultas) {
        while (s.estado == EstadoSesion::EnPausa && s.posicion && s.posicion->bloque != q.pausa) avanzar_sesion(s);
        ASSERT_TRUE(s.posicion && s.posicion->bloque == q.pausa) << q.pausa;
        EXPECT_EQ(responder_en_pausa(s, q.texto), q.esperado) << q.pausa << ": " << q.texto;
        if (q.pausa == "fF:start") {
            EXPECT_EQ(variables_del_nivel(s.pila_actual, 1), "A=2 A=2");
            EXPECT_EQ(variables_del_nivel(s.pila_actual, 0), "x=?");
        }
    }
    correr(s);
    EXPECT_EQ(lineas(s, TipoLinea::Salida), std::vector<std::string>{"3"});
}

}  // namespace
}  // namespace tolvani
