// The batched advance against single steps: the same program run both ways
// must leave every field of the Sesion equal after every batch.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "../interprete/programas.hpp"
#include "ayuda_sesion.hpp"
#include "comparar_sesion.hpp"
#include "ejecucion/presupuesto.hpp"
#include "ejecucion/sin_ventana.hpp"
#include "generador.hpp"
#include "modelo/arbol.hpp"
#include "modelo/documento.hpp"
#include "modelo/ejemplos.hpp"

namespace tolvani {
namespace {

using namespace prueba;

constexpr std::uint64_t TODO = std::numeric_limits<std::uint64_t>::max();
const std::uint64_t TAMANOS[] = {1, 2, 7, 1000, TODO};

struct Corrida {
    std::string nombre;
    Programa programa;
    std::vector<std::string> entradas;
    std::optional<std::string> funcion;
    std::uint64_t tope = 4000;  // steps at most (endless loops)
};

// Runs `c` single-stepped and batched side by side; batches of `tamano`
// steps, stopping before the blocks of `paradas`. Returns the batches taken.
std::size_t diferencial(const Corrida& c, std::uint64_t tamano, const std::vector<std::string>& paradas = {}) {
    SCOPED_TRACE(c.nombre + " lote " + (tamano == TODO ? std::string("todo") : std::to_string(tamano)) +
                 (paradas.empty() ? "" : " con paradas"));
    const std::set<std::string> conjunto(paradas.begin(), paradas.end());
    auto compartidas = paradas.empty() ? nullptr : std::make_shared<const std::vector<std::string>>(paradas);
    Sesion uno = iniciar_sesion(clonar_programa(c.programa), 7, c.funcion);
    Sesion lote = iniciar_sesion(clonar_programa(c.programa), 7, c.funcion);
    comparar(uno, lote, true);
    std::size_t k = 0, lotes = 0;
    for (;;) {
        if (lote.estado == EstadoSesion::EnPausa && lote.pasos < c.tope) {
            const std::uint64_t n = std::min(tamano, c.tope - lote.pasos);
            avanzar_sesion_hasta(lote, n, compartidas);
            ++lotes;
            for (std::uint64_t p = 0; p < n && uno.estado == EstadoSesion::EnPausa; ++p) {
                avanzar_sesion(uno);
                if (uno.estado == EstadoSesion::EnPausa && uno.posicion && conjunto.count(uno.posicion->bloque)) break;
            }
        } else if (lote.estado == EstadoSesion::EsperandoEntrada && k < c.entradas.size()) {
            enviar_entrada(lote, c.entradas[k]);
            enviar_entrada(uno, c.entradas[k]);
            ++k;
        } else {
            break;
        }
        comparar(uno, lote, tamano >= 1000);
        if (::testing::Test::HasFailure()) return lotes;
    }
    comparar(uno, lote, true);
    return lotes;
}

// A few block ids of the program as a stop set: every third block.
std::vector<std::string> algunas_paradas(const Programa& p) {
    std::vector<std::string> ids;
    std::size_t n = 0;
    auto recorrer = [&](auto& self, const std::vector<Bloque>& bs) -> void {
        for (const Bloque& b : bs) {
            if (n++ % 3 == 1) ids.push_back(b.id);
            for (const auto& [rama, hijos] : listas_hijas(b)) self(self, *hijos);
        }
    };
    for (const auto& f : p.functions) recorrer(recorrer, f.body);
    if (p.functions.size() > 1) ids.push_back(p.functions[1].id + ":end");
    return ids;
}

// The trace's texts are written when read. Single steps whose lines are read
// as each arrives (as the pump once wrote them) against one batch whose trace
// nobody reads until a copy of it outlives its Sesion and interpreter thread.
void leida_tarde(const Corrida& c) {
    SCOPED_TRACE(c.nombre + " traza leída tarde");
    Sesion uno = iniciar_sesion(clonar_programa(c.programa), 7, c.funcion);
    std::size_t k = 0;
    auto leer_nuevas = [&] {
        // A step adds a few lines at most: the last ones are read now.
        for (std::size_t i = uno.traza.size() > 4 ? uno.traza.size() - 4 : 0; i < uno.traza.size(); ++i)
            (void)uno.traza[i].texto();
    };
    leer_nuevas();
    while (uno.pasos < c.tope) {
        if (uno.estado == EstadoSesion::EnPausa) avanzar_sesion(uno);
        else if (uno.estado == EstadoSesion::EsperandoEntrada && k < c.entradas.size()) enviar_entrada(uno, c.entradas[k++]);
        else break;
        leer_nuevas();
    }
    TrazaSesion tarde;
    {
        Sesion lote = iniciar_sesion(clonar_programa(c.programa), 7, c.funcion);
        k = 0;
        while (lote.pasos < c.tope) {
            if (lote.estado == EstadoSesion::EnPausa) avanzar_sesion_hasta(lote, c.tope - lote.pasos);
            else if (lote.estado == EstadoSesion::EsperandoEntrada && k < c.entradas.size())
                enviar_entrada(lote, c.entradas[k++]);
            else break;
        }
        ASSERT_EQ(lote.pasos, uno.pasos);
        tarde = lote.traza;
    }
    ASSERT_EQ(tarde.size(), uno.traza.size());
    for (std::size_t i = 0; i < tarde.size(); ++i) {
        EXPECT_EQ(tarde[i].texto(), uno.traza[i].texto()) << i;
        EXPECT_EQ(tarde[i].funcion(), uno.traza[i].funcion()) << i;
        EXPECT_EQ(tarde[i].bloque(), uno.traza[i].bloque()) << i;
    }
}

void todas_las_formas(const Corrida& c) {
    leida_tarde(c);
    if (::testing::Test::HasFailure()) return;
    for (std::uint64_t t : TAMANOS) {
        diferencial(c, t);
        if (::testing::Test::HasFailure()) return;
    }
    const auto paradas = algunas_paradas(c.programa);
    diferencial(c, 7, paradas);
    diferencial(c, TODO, paradas);
}

std::uint64_t semilla_base() {
    if (const char* s = std::getenv("TOLVANI_SEMILLA")) return std::strtoull(s, nullptr, 10);
    return std::random_device{}();
}

// ---------------------------------------------------------------------------

TEST(Diferencial, Ejemplos) {
    const std::pair<Programa (*)(), std::vector<std::string>> casos[] = {
        {ejemplo_saludo, {"Ana"}},
        {ejemplo_mayor, {"3", "x", "9", "4"}},
        {ejemplo_factorial, {"5"}},
        {ejemplo_factorial, {"13"}},
        {ejemplo_promedio, {"3", "8", "", "10"}},
        {ejemplo_adivina, {"50", "25", "75", "12", "88", "37", "62", "6", "94", "1", "100"}},
        {ejemplo_fibonacci, {"25"}},
    };
    for (const auto& [construir, entradas] : casos) {
        Programa p = construir();
        todas_las_formas(
            Corrida{.nombre = p.title, .programa = std::move(p), .entradas = entradas, .funcion = std::nullopt});
    }
}

// True when the document declares an array of more than 10 000 elements
// with a literal size.
bool declara_arreglo_enorme(const std::string& texto) {
    static const std::regex tam(R"re("size"\s*:\s*"\s*(\d+)\s*")re");
    for (std::sregex_iterator i(texto.begin(), texto.end(), tam), fin; i != fin; ++i)
        if ((*i)[1].length() > 5 || std::stoul((*i)[1].str()) > 10000) return true;
    return false;
}

TEST(Diferencial, ArchivosDePrueba) {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(TOLVANI_DIR_PRUEBAS)) {
        if (e.path().extension() != ".tolvani") continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        // Both sessions' arrays are compared whole after every single step:
        // a window test's million-element array would take minutes here.
        if (declara_arreglo_enorme(ss.str())) continue;
        auto leido = leer_programa(ss.str());
        if (!leido.programa) continue;
        ++n;
        todas_las_formas(Corrida{.nombre = e.path().filename().string(),
                                 .programa = std::move(*leido.programa),
                                 .entradas = {"4", "x", "2", "3"},
                                 .funcion = std::nullopt});
    }
    EXPECT_GT(n, 3u);
}

// 60 per shard (300 in all) unless TOLVANI_PROGRAMAS says otherwise (the
// sanitizer builds run fewer).
int programas_por_parte() {
    if (const char* s = std::getenv("TOLVANI_PROGRAMAS")) return std::atoi(s);
    return 60;
}

// Each shard runs its own generated programs, so ctest spreads them.
class Generados : public ::testing::TestWithParam<int> {};

TEST_P(Generados, LoteIgualAPasos) {
    const std::uint64_t semilla = semilla_base() + static_cast<std::uint64_t>(GetParam()) * 1000003u;
    for (int n = 0; n < programas_por_parte(); ++n) {
        const std::uint64_t s = semilla + static_cast<std::uint64_t>(n);
        SCOPED_TRACE("semilla del generador " + std::to_string(s) + " (TOLVANI_SEMILLA=" + std::to_string(semilla) +
                     ", programa " + std::to_string(n) + ")");
        Generador g(s);
        Corrida c{.nombre = "generado", .programa = g.programa(), .entradas = g.entradas(), .funcion = std::nullopt};
        // Now and then one function run alone, its parameters taken from the inputs.
        if (g.moneda(15)) {
            c.funcion = c.programa.functions[1].id;
            c.entradas.insert(c.entradas.begin(), {"3", "2", "5", "x", "6"});
        }
        todas_las_formas(c);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Diferencial, Generados, ::testing::Range(0, 5));

// The run without a window goes in batches; its report is the one that
// single steps give, byte for byte.
TEST(Diferencial, ReporteSinVentanaIgualAlDePasos) {
    auto a_pasos = [](const Programa& p, const std::vector<std::string>& entradas, std::uint64_t limite,
                      const std::optional<std::string>& funcion) {
        std::optional<std::string> inicio;
        if (funcion)
            if (const Funcion* f = buscar_funcion(p.functions, *funcion)) inicio = f->id;
        Sesion s = iniciar_sesion(clonar_programa(p), 12345, inicio);
        std::size_t usadas = 0;
        while (s.pasos < limite) {
            if (s.estado == EstadoSesion::EnPausa) avanzar_sesion(s);
            else if (s.estado == EstadoSesion::EsperandoEntrada && usadas < entradas.size()) enviar_entrada(s, entradas[usadas++]);
            else break;
        }
        return reporte_de_sesion(s, usadas).dump(2);
    };
    const std::uint64_t semilla = semilla_base();
    SCOPED_TRACE("TOLVANI_SEMILLA=" + std::to_string(semilla));
    for (int n = 0; n < 40; ++n) {
        Generador g(semilla + static_cast<std::uint64_t>(n));
        const Programa p = g.programa();
        auto entradas = g.entradas();
        std::optional<std::string> funcion;
        if (n % 5 == 4) {
            funcion = " suma ";
            entradas.insert(entradas.begin(), {"3", "2", "5", "x", "6"});
        }
        for (std::uint64_t limite : {0, 1, 5, 50, 20000}) {
            const std::string esperado = a_pasos(p, entradas, limite, funcion);
            EXPECT_EQ(ejecutar_sin_ventana(p, entradas, limite, funcion).dump(2), esperado)
                << "programa " << n << " limite " << limite;
            // The protocol's run, whose batches grow with the pace it measures.
            PresupuestoEjecuciones presupuesto;
            EXPECT_EQ(ejecutar_con_presupuesto(p, entradas, limite, funcion, presupuesto, false, SIZE_MAX).dump(2),
                      esperado)
                << "programa " << n << " limite " << limite;
        }
    }
    // A long run, so that the protocol's batches grow and the last takes
    // the rest: its trace is trimmed across them.
    Programa largo = programa({declarar("x, i"), asignar("x", "0"),
                               para("i", "1", "9000", "", {asignar("x", "x + i"), escribir("x & \" ⇒ \" & i")})});
    for (std::uint64_t limite : {20000, 1000000}) {
        PresupuestoEjecuciones presupuesto;
        EXPECT_EQ(ejecutar_con_presupuesto(largo, {}, limite, std::nullopt, presupuesto, false, SIZE_MAX).dump(2),
                  a_pasos(largo, {}, limite, std::nullopt))
            << "limite " << limite;
    }
}

TEST(Diferencial, ParadaDentroDeUnCicloParaEnCadaVuelta) {
    Bloque objetivo = asignar("x", "x + i");
    const std::string id = objetivo.id;
    Programa p = programa({declarar("x, i"), asignar("x", "0"), para("i", "1", "5", "", {std::move(objetivo)})});
    Sesion s = iniciar_sesion(clonar_programa(p), 1);
    auto paradas = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{id});
    std::vector<std::uint64_t> donde;
    for (;;) {
        avanzar_sesion_hasta(s, TODO, paradas);
        if (s.estado != EstadoSesion::EnPausa) break;
        ASSERT_EQ(s.posicion->bloque, id);
        donde.push_back(s.pasos);
    }
    EXPECT_EQ(s.estado, EstadoSesion::Finalizado);
    // start, declare, assign, for, then body and the for's test on each pass.
    EXPECT_EQ(donde, (std::vector<std::uint64_t>{5, 7, 9, 11, 13}));
    diferencial(Corrida{.nombre = "parada en ciclo", .programa = std::move(p), .entradas = {}, .funcion = std::nullopt},
                TODO, {id});
}

// Each function's blocks are resolved once per run (their trees, their pause
// points) and run from that form: recursion over an array taken by
// reference, a name declared again by a loop's next pass, a function run
// alone, and a failure at each kind of block, each compared both ways and
// with the failure's message and block.
TEST(Diferencial, BloquesResueltosUnaVezPorEjecucion) {
    struct Caso {
        std::string nombre;
        Programa programa;
        std::vector<std::string> entradas;
        std::optional<std::string> funcion;
        std::string error;  // empty: the run ends without one
        std::string bloque;  // the failing block
        std::string salida = {};  // the last line written, when checked
    };
    const Param vector{"v", TipoDato::Integer, true}, n{"n", TipoDato::Integer, false};
    auto doblar = [&] {
        return funcion("Doblar", {vector, n}, TipoRetorno::None, "",
                       {si("n < size(v)", {asignar("v[n]", "v[n] * 2"), llamar("Doblar", "v, n + 1")})});
    };
    auto suma = [&] {
        return funcion("Suma", {vector, n}, TipoRetorno::Integer, "r",
                       {declarar("r"), si("n < 0", {asignar("r", "0")}, {asignar("r", "v[n] + Suma(v, n - 1)")})});
    };
    std::vector<Caso> casos;
    casos.push_back({"recursión con un arreglo por referencia",
                     programa({declarar("a", TipoDato::Integer, "6"), declarar("i, s"),
                               para("i", "0", "5", "", {asignar("a[i]", "i")}), llamar("Doblar", "a, 0"),
                               asignar("s", "Suma(a, 5)"), escribir("s & \" \" & a[5]")},
                              {doblar(), suma()}),
                     {}, std::nullopt, "", "", "30 10"});
    {
        Programa p = programa({}, {suma()});
        const std::string id = p.functions[1].id;
        casos.push_back({"una función sola", std::move(p), {"3", "4", "5", "6", "2"}, id, "", "",
                         "Suma([4, 5, 6], 2) = 15"});
    }
    // One failing block (`falla`) after a few that run.
    auto con_falla = [&](std::string nombre, std::vector<Bloque> antes, Bloque falla, std::string error,
                         std::vector<Funcion> otras = {}) {
        const std::string id = falla.id;
        antes.push_back(std::move(falla));
        casos.push_back({std::move(nombre), programa(std::move(antes), std::move(otras)), {}, std::nullopt,
                         std::move(error), id});
    };
    {
        Bloque t = declarar("t");
        const std::string id = t.id;
        casos.push_back({"declarada en el cuerpo de un ciclo",
                         programa({declarar("i"), para("i", "1", "3", "", {std::move(t), asignar("t", "i")})}),
                         {}, std::nullopt, "La variable 't' ya fue declarada", id});
    }
    con_falla("declarar", {}, declarar("a", TipoDato::Integer, "2 - 2"),
              "El tamaño del arreglo debe ser un Entero positivo (se obtuvo 0)");
    con_falla("asignar sin declarar", {}, asignar("z", "1"), "La variable 'z' no ha sido declarada");
    con_falla("asignar fuera del arreglo", {declarar("a", TipoDato::Integer, "2"), declarar("i"), asignar("i", "1")},
              asignar("a[i + 1]", "i"), "Índice fuera de rango: a[2] (tamaño 2, válidos 0..1)");
    con_falla("asignar un Real a un Entero", {declarar("x")}, asignar("x", "3 / 2"),
              "No se puede asignar el Real 1.5 a 'x' (Entero). Usa int() o round() para convertir.");
    con_falla("leer un arreglo entero", {declarar("a", TipoDato::Integer, "2")}, leer("a"),
              "'a' es un arreglo: indica la posición, ej. a[0]");
    con_falla("escribir", {}, escribir("1 div 0"), "División entre cero");
    con_falla("si", {}, si("1", {}), "La condición debe ser Lógica, se obtuvo Entero (1)");
    con_falla("mientras", {declarar("x")}, mientras("x > 0", {}), "La variable 'x' no tiene valor asignado");
    con_falla("hacer-mientras", {declarar("x"), asignar("x", "0")},
              hacer_mientras("nada", {asignar("x", "x + 1")}), "La variable 'nada' no ha sido declarada");
    con_falla("para", {declarar("i")}, para("i", "1", "3", "1 - 1", {}), "El paso del ciclo Para no puede ser 0");
    con_falla("para sin variable", {}, para("j", "1", "3", "", {}), "La variable 'j' no ha sido declarada");
    con_falla("llamar", {}, llamar("Otra", ""), "La función 'Otra' no existe");
    {
        Bloque division = asignar("n", "n div (n - n)");
        const std::string id = division.id;
        casos.push_back({"falla al fondo de una recursión",
                         programa({llamar("F", "3")},
                                  {funcion("F", {n}, TipoRetorno::None, "",
                                           {si("n > 0", {llamar("F", "n - 1")}, {std::move(division)})})}),
                         {}, std::nullopt, "División entre cero", id});
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const Corrida corrida{c.nombre, clonar_programa(c.programa), c.entradas, c.funcion};
        for (std::uint64_t t : {std::uint64_t{1}, std::uint64_t{3}, TODO}) diferencial(corrida, t);
        diferencial(corrida, TODO, algunas_paradas(c.programa));
        std::optional<std::string> inicio;
        if (c.funcion) inicio = c.funcion;
        Sesion s = iniciar_sesion(clonar_programa(c.programa), 7, inicio);
        std::size_t k = 0;
        for (;;) {
            if (s.estado == EstadoSesion::EnPausa) avanzar_sesion_hasta(s, TODO);
            else if (s.estado == EstadoSesion::EsperandoEntrada && k < c.entradas.size()) enviar_entrada(s, c.entradas[k++]);
            else break;
        }
        if (c.error.empty()) {
            EXPECT_EQ(s.estado, EstadoSesion::Finalizado) << (s.error ? s.error->mensaje : "");
            std::string ultima;
            for (const auto& l : s.consola)
                if (l.tipo == TipoLinea::Salida) ultima = l.texto;
            EXPECT_EQ(ultima, c.salida);
        } else {
            ASSERT_TRUE(s.error.has_value());
            EXPECT_EQ(s.error->mensaje, c.error);
            EXPECT_EQ(s.error->bloque, c.bloque);
        }
    }
}

// A text that grows past the length a trace line quotes whole: its lines,
// results and variables, an input and a returned value alike both ways.
TEST(Diferencial, TextoQueCrecePasaElLargoCitado) {
    auto eco = funcion("Eco", {Param{"p", TipoDato::String, false}}, TipoRetorno::String, "r",
                       {declarar("r", TipoDato::String), asignar("r", "p")});
    Programa p = programa({declarar("s, t, u", TipoDato::String), declarar("k"), asignar("s", "\"\""),
                           para("k", "1", "60", "", {asignar("s", "s + \"ñ-abcdef€\""), escribir("s", false)}),
                           leer("t"), asignar("u", "Eco(s & t)")},
                          {eco});
    std::string entrada;
    for (int k = 0; k < 30; ++k) entrada += "😀 texto ";
    todas_las_formas(Corrida{"texto que crece", std::move(p), {entrada}, {}});
}

TEST(Diferencial, RecorteDeLaTrazaEnLotes) {
    Programa p = programa({declarar("x"), para("x", "1", "3100", "", {escribir("x", false)})});
    for (std::uint64_t t : {std::uint64_t{7}, std::uint64_t{1000}, TODO}) diferencial(Corrida{"traza larga", clonar_programa(p), {}, {}, 20000}, t);
}

TEST(Diferencial, ResultadoYRamaNoSeLeenDelTexto) {
    Bloque cond = si("\"⇒\" == \"⇒\"", {});
    Bloque asig = asignar("s", "\"p⇒q\"");
    const std::string c = cond.id, a = asig.id;
    Sesion s = iniciar_sesion(programa({declarar("s", TipoDato::String), std::move(asig), std::move(cond)}), 1);
    avanzar_sesion_hasta(s, TODO);
    ASSERT_EQ(s.estado, EstadoSesion::Finalizado);
    EXPECT_TRUE(s.ramas.at(c));
    EXPECT_EQ(s.resultados.at(c).texto, "Verdadero");
    EXPECT_EQ(s.resultados.at(a).texto, "\"p⇒q\"");
    EXPECT_EQ(s.traza[1].texto(), "s ← \"p⇒q\"  ⇒  \"p⇒q\"");
}

// The controller lets go while the interpreter still has a large credit: the
// thread ends at its next pause and is joined; nothing blocks or leaks.
TEST(Diferencial, SoltarLaSesionEnMedioDeUnLote) {
    for (int n = 0; n < 20; ++n) {
        Sesion s = iniciar_sesion(programa({declarar("x"), mientras("verdadero", {asignar("x", "1"), escribir("x")})}), 1);
        ASSERT_TRUE(s.comandos.enviar(comando::Avanzar{900000, nullptr}));
        if (n % 2) std::this_thread::sleep_for(std::chrono::microseconds(200 * n));
        // ~Sesion closes both ends and joins.
    }
}

// With no thread to be had, the run fails with the system's reason and the
// caller goes on. Provoked in a child process whose address space has no
// room left for the interpreter's stack.
TEST(Diferencial, SinHiloLaEjecucionFallaConError) {
    EXPECT_EXIT(
        {
            std::ifstream estado("/proc/self/status");
            std::string linea;
            unsigned long long kb = 0;
            while (std::getline(estado, linea))
                if (linea.rfind("VmSize:", 0) == 0) kb = std::strtoull(linea.c_str() + 7, nullptr, 10);
            rlimit lim{};
            lim.rlim_cur = lim.rlim_max = (kb + 64 * 1024) * 1024;
            if (kb == 0 || setrlimit(RLIMIT_AS, &lim) != 0) std::_Exit(3);
            Sesion s = iniciar_sesion(programa({escribir("1")}), 1);
            const bool bien = s.estado == EstadoSesion::ConError && s.error &&
                              s.error->mensaje.rfind("No se pudo iniciar la ejecución: ", 0) == 0 &&
                              s.error->mensaje.size() > 35 && s.consola.size() == 1 && s.pasos == 0;
            avanzar_sesion_hasta(s, 10);
            avanzar_sesion(s);
            std::_Exit(bien && s.pasos == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolvani
