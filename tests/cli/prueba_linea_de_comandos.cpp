#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/linea_de_comandos.hpp"
#include "ejecucion/presupuesto.hpp"
#include "expr/analizador.hpp"
#include "interprete/memoria.hpp"
#include "modelo/cota.hpp"
#include "modelo/documento.hpp"
#include "modelo/ejemplos.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/comentarios_anidados.hpp"
#include "modelo/en_hijo_vigilado.hpp"
#include "modelo/pico_en_hijo.hpp"
#include "modelo/proceso_propio.hpp"
#include "texto/texto.hpp"

using namespace tolvani;
namespace fs = std::filesystem;

namespace {

const std::string DATOS = std::string(TOLVANI_DIR_PRUEBAS) + "/cli/datos/";

struct Salida {
    std::optional<int> codigo;
    std::string out, err;
    nlohmann::json json() const { return *leer_json(out); }
};

Salida correr(std::vector<std::string> args, const std::string& entrada = "") {
    std::istringstream in(entrada);
    std::ostringstream out, err;
    Salida s;
    s.codigo = ejecutar_linea_de_comandos(args, in, out, err);
    s.out = out.str();
    s.err = err.str();
    return s;
}

// While it lives, the command's memory is `memoria` beside what the process
// keeps for itself.
class PresupuestoComando {
public:
    explicit PresupuestoComando(std::size_t memoria) { fijar_presupuesto_memoria(RESERVA_PROCESO + memoria); }
    ~PresupuestoComando() { fijar_presupuesto_memoria(antes_); }
    PresupuestoComando(const PresupuestoComando&) = delete;
    PresupuestoComando& operator=(const PresupuestoComando&) = delete;

private:
    std::size_t antes_ = presupuesto_memoria();
};

std::string leer_texto(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(Despacho, SoloLasPalabrasExactasSonModos) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {}, {"--VALIDAR", "x"}, {"-validar", "x"}, {"--"}, {"x.tolvani", "--validar"}, {"--otra"}}) {
        auto s = correr(args);
        EXPECT_FALSE(s.codigo.has_value()) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(s.out.empty());
    }
}

TEST(Despacho, AyudaImprimeElTextoDeUsoExacto) {
    for (const char* palabra : {"--ayuda", "--help"}) {
        auto s = correr({palabra, "ignorado"});
        EXPECT_EQ(s.codigo, 0);
        EXPECT_EQ(s.out, TEXTO_USO);
    }
    EXPECT_EQ(std::string(TEXTO_USO).size(), 501u);
}

TEST(ModosDeArchivo, FaltaElArchivoYArchivosIlegibles) {
    for (const char* modo : {"--validar", "--ejecutar", "--pseudocodigo"}) {
        auto s = correr({modo});
        EXPECT_EQ(s.codigo, 2);
        EXPECT_EQ(s.err, "Falta el archivo .tolvani (tolvani --ayuda)\n");
        EXPECT_TRUE(s.out.empty());
    }
    auto s = correr({"--validar", DATOS + "vacio.tolvani"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.out,
              "{\"errores\":[{\"error\":\"El archivo no es un programa Tolvani válido: EOF while parsing "
              "a value at line 1 column 0\"}],\"valido\":false}\n");

    s = correr({"--validar", DATOS + "no_existe.tolvani"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.json()["errores"][0]["error"],
              "No se pudo leer " + DATOS + "no_existe.tolvani: No such file or directory");
}

TEST(ModosDeArchivo, UnaTuberiaSinEscritorNoSeEsperaYUnaConDatosSeLee) {
    const fs::path carpeta = fs::temp_directory_path() / ("tolvani-cli-" + std::to_string(::getpid()));
    fs::create_directories(carpeta);
    const fs::path fifo = carpeta / "tubo.tolvani";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each mode in a watched child: one that waits for a writer fails here
    // instead of holding the suite.
    for (const char* modo : {"--validar", "--ejecutar", "--pseudocodigo"}) {
        const std::string r = prueba::en_hijo_vigilado([&] {
            auto s = correr({modo, fifo.string()});
            return std::to_string(s.codigo.value_or(-1)) + " " + s.out;
        });
        EXPECT_EQ(r, "1 {\"errores\":[{\"error\":\"No se pudo leer " + fifo.string() +
                         ": No es un archivo regular\"}],\"valido\":false}\n")
            << modo;
    }
    // A pipe that holds a program is still read (`tolvani --validar /dev/stdin`).
    const std::string r = prueba::en_hijo_vigilado([&] {
        int tubo[2];
        if (::pipe(tubo) != 0) return std::string("sin tubo");
        const std::string hola = leer_texto(DATOS + "hola.tolvani");
        if (::write(tubo[1], hola.data(), hola.size()) != static_cast<ssize_t>(hola.size())) return std::string("corto");
        ::close(tubo[1]);
        auto s = correr({"--validar", "/dev/fd/" + std::to_string(tubo[0])});
        return std::to_string(s.codigo.value_or(-1)) + " " + s.json()["valido"].dump();
    });
    EXPECT_EQ(r, "0 true");
    fs::remove_all(carpeta);
}

TEST(ModosDeArchivo, UnaRutaConCaracteresDeControlSeRechazaSinBuscarla) {
    // Each file exists under the very name given (a NUL cuts the name at
    // "hola.tolvani", which exists too): a refusal is the check, not a
    // missing file.
    const fs::path carpeta = fs::temp_directory_path() / ("tolvani-cli-control-" + std::to_string(::getpid()));
    fs::create_directories(carpeta);
    const std::string hola = leer_texto(DATOS + "hola.tolvani");
    std::ofstream(carpeta / "hola.tolvani") << hola;
    const struct {
        std::string caracter;
        const char* codigo;
    } casos[] = {{std::string(1, '\0'), "U+0000"}, {"\x01", "U+0001"}, {"\n", "U+000A"}, {"\x1f", "U+001F"}};
    for (const auto& c : casos) {
        const std::string ruta = (carpeta / "hola.tolvani").string() + c.caracter + (c.caracter[0] ? ".tolvani" : "");
        if (c.caracter[0]) std::ofstream(ruta) << hola;
        for (const char* modo : {"--validar", "--ejecutar", "--pseudocodigo"}) {
            auto s = correr({modo, ruta});
            EXPECT_EQ(s.codigo, 1) << modo << " " << c.codigo;
            ASSERT_EQ(s.out.rfind("{\"errores\":[{\"error\":", 0), 0u) << modo << " " << c.codigo << ": " << s.out;
            EXPECT_EQ(s.json()["errores"][0]["error"],
                      "No se pudo leer " + ruta + ": La ruta contiene un carácter de control (" + c.codigo +
                          "), que no se acepta en una ruta")
                << modo;
        }
    }
    fs::remove_all(carpeta);
}

TEST(ModosDeArchivo, UnDispositivoOUnaCarpetaSeRechazanAlMomento) {
    // Each in a watched child: /dev/ptmx would block a read forever, and
    // /dev/zero never ends.
    const fs::path carpeta = fs::temp_directory_path() / ("tolvani-cli-disp-" + std::to_string(::getpid()));
    fs::create_directories(carpeta);
    // All in the readers' words, a folder as well.
    for (const std::string& ruta : {std::string("/dev/zero"), std::string("/dev/null"), std::string("/dev/ptmx"),
                                    carpeta.string()}) {
        if (!fs::exists(ruta)) continue;  // a container without a pseudo-terminal device
        const std::string r = prueba::en_hijo_vigilado([&] {
            auto s = correr({"--validar", ruta});
            return std::to_string(s.codigo.value_or(-1)) + " " + s.out;
        }, 20);
        EXPECT_EQ(r, "1 {\"errores\":[{\"error\":\"No se pudo leer " + ruta +
                         ": No es un archivo regular\"}],\"valido\":false}\n")
            << ruta;
    }
    fs::remove_all(carpeta);
}

// Whole-program reports (validation, runs, limits, a function run alone) are
// fixtures in tests/programas.

TEST(Ejecutar, OpcionesRepetidasYValoresRaros) {
    // The last option wins; an option at the end clears its value.
    auto s = correr({"--ejecutar", DATOS + "doble.tolvani", "--entradas", "4", "--entradas"});
    EXPECT_EQ(s.json()["estado"], "faltan_entradas");
    s = correr({"--ejecutar", DATOS + "suma.tolvani", "--funcion", "suma", "--funcion"});
    EXPECT_EQ(s.json()["salida"], nlohmann::json::array({"3"}));
    s = correr({"--ejecutar", DATOS + "ciclo.tolvani", "--max-pasos", "7", "--max-pasos", "abc"});
    EXPECT_EQ(s.json()["pasos"], 7);
    s = correr({"--ejecutar", DATOS + "ciclo.tolvani", "--max-pasos", "0"});
    EXPECT_EQ(s.json()["pasos"], 1);  // no step taken after the first stop
}

TEST(Opciones, MaxPasos) {
    struct Caso { const char* texto; std::optional<std::uint64_t> valor; };
    const Caso casos[] = {{"0", 0},       {"+7", 7},   {"abc", std::nullopt}, {"-5", std::nullopt},
                          {"+", std::nullopt}, {"", std::nullopt}, {" 5", std::nullopt},
                          {"18446744073709551615", 18446744073709551615ull},
                          {"18446744073709551616", std::nullopt}};
    for (const auto& c : casos) EXPECT_EQ(leer_max_pasos(c.texto), c.valor) << c.texto;
}

TEST(Opciones, Entradas) {
    using V = std::vector<std::string>;
    EXPECT_EQ(leer_entradas(""), (V{""}));
    EXPECT_EQ(leer_entradas("a,"), (V{"a", ""}));
    EXPECT_EQ(leer_entradas(" 'x, y' , \"x, y\""), (V{"x, y", "x, y"}));
    EXPECT_EQ(leer_entradas("'"), (V{"'"}));
    EXPECT_EQ(leer_entradas("f(1, 2), [3,4]"), (V{"f(1, 2)", "[3,4]"}));
    EXPECT_EQ(leer_entradas("''"), (V{""}));
}

// A run gets the command's memory less what the program read holds, as a
// protocol request's run of the same file gets its line's: the run shares
// the program. It got that less twice the program (for a copy it made), and
// a program of a large function it never calls ran out of memory on the
// command line where the server ran it to its end.
TEST(ModosDeArchivo, UnaEjecucionTieneLaMemoriaDeLaSolicitudDelServidor) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer's allocator counts its blocks otherwise";
    constexpr std::size_t MiB = std::size_t{1} << 20;
    const PresupuestoComando presupuesto(32 * MiB);
    // An uncalled function of 20 000 comments (some 6 MiB read), and a
    // Main that holds three texts of 4 MiB.
    nlohmann::json comentarios = nlohmann::json::array();
    for (int i = 0; i < 20000; ++i) comentarios.push_back({{"id", "c" + std::to_string(i)}, {"type", "comment"}, {"text", ""}});
    nlohmann::json main = nlohmann::json::array();
    auto bloque = [&](const std::string& id, nlohmann::json b) {
        b["id"] = id;
        main.push_back(std::move(b));
    };
    bloque("d1", {{"type", "declare"}, {"names", "s, t, u"}, {"varType", "String"}, {"isArray", false}, {"size", ""}});
    bloque("d2", {{"type", "declare"}, {"names", "k"}, {"varType", "Integer"}, {"isArray", false}, {"size", ""}});
    bloque("a1", {{"type", "assign"}, {"target", "s"}, {"expr", "'x'"}});
    bloque("p1", {{"type", "for"}, {"variable", "k"}, {"from", "1"}, {"to", "22"}, {"step", "1"},
                  {"body", {{{"id", "a2"}, {"type", "assign"}, {"target", "s"}, {"expr", "s + s"}}}}});
    bloque("a3", {{"type", "assign"}, {"target", "t"}, {"expr", "s"}});
    bloque("a4", {{"type", "assign"}, {"target", "u"}, {"expr", "s"}});
    bloque("o1", {{"type", "output"}, {"expr", "len(u)"}, {"newline", true}});
    const nlohmann::json p = {{"format", "tolvani"}, {"version", 1}, {"title", "Grande"},
                              {"functions",
                               {{{"id", "main0001"}, {"name", "Main"}, {"body", main}},
                                {{"id", "f0000001"}, {"name", "F"}, {"params", nlohmann::json::array()},
                                 {"returnType", "None"}, {"returnVar", ""}, {"body", comentarios}}}}};
    const std::string ruta = (fs::temp_directory_path() / ("grande" + std::to_string(::getpid()) + ".tolvani")).string();
    std::ofstream(ruta) << p.dump();
    const auto s = correr({"--ejecutar", ruta});
    fs::remove(ruta);
    EXPECT_EQ(s.codigo, 0) << s.json()["error"].dump() << " " << s.json()["pasos"];
    EXPECT_EQ(s.json()["estado"], "terminado");
    EXPECT_EQ(s.json()["salida"], nlohmann::json::array({"4194304"}));
}

// The command's memory budget (its runs') holds what validating and running
// a program build, besides the program itself: a program of deep
// expressions ends its run with the memory error, so does one that holds
// half the budget itself (the run holds a copy of it), and one expression
// too wide to validate in it ends the command with the memory report: a
// run's words, and for a validation the protocol server's (the program is
// too big for the command's memory). Its pseudocode needs neither.
TEST(ModosDeArchivo, LosArbolesDeLasExpresionesCuentanEnLaMemoria) {
    constexpr std::size_t MEMORIA = std::size_t{4} << 20;
    const PresupuestoComando presupuesto(MEMORIA);
    auto archivo = [](const std::string& nombre, std::size_t bloques, const std::string& expr,
                      const std::string& nota = "") {
        nlohmann::json cuerpo = nlohmann::json::array();
        if (!nota.empty()) cuerpo.push_back({{"id", "c0"}, {"type", "comment"}, {"text", nota}});
        for (std::size_t i = 0; i < bloques; ++i)
            cuerpo.push_back({{"id", "o" + std::to_string(i)}, {"type", "output"}, {"expr", expr}, {"newline", true}});
        const nlohmann::json p = {{"format", "tolvani"}, {"version", 1}, {"title", nombre},
                                  {"functions", {{{"id", "main0001"}, {"name", "Main"}, {"body", cuerpo}}}}};
        const std::string ruta = (fs::temp_directory_path() / (nombre + std::to_string(::getpid()) + ".tolvani")).string();
        std::ofstream(ruta) << p.dump();
        return ruta;
    };
    const std::string profundos = archivo("profundos", 2 * MEMORIA / (257 * sizeof(Expresion)) + 1,
                                          std::string(256, '-') + "1");
    std::string ancha = "max(1";
    for (std::size_t i = 0; i < MEMORIA / sizeof(Expresion); ++i) ancha += ",1";
    const std::string uno_ancho = archivo("ancho", 1, ancha + ")");

    auto s = correr({"--ejecutar", profundos});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.json()["estado"], "error");
    EXPECT_EQ(s.json()["error"]["mensaje"], MENSAJE_SIN_MEMORIA);
    EXPECT_EQ(s.json()["salida"], nlohmann::json::array());
    // A few deep expressions, beside a note of half the budget: their trees
    // do not fit beside it, or, as the process really holds them, the text
    // and the program read do not fit together.
    const std::string con_nota = archivo("con_nota", 3, std::string(256, '-') + "1", std::string(MEMORIA / 2, 'x'));
    s = correr({"--ejecutar", con_nota});
    EXPECT_EQ(s.codigo, 1);
    const nlohmann::json j = s.json();
    if (j.contains("errores"))
        EXPECT_EQ(j["errores"][0]["error"], mensaje_memoria_agotada(presupuesto_memoria())) << s.out;
    else
        EXPECT_EQ(j["error"]["mensaje"], MENSAJE_SIN_MEMORIA) << s.out;
    fs::remove(con_nota);
    const std::string informe = "{\"errores\":[{\"error\":\"" + std::string(MENSAJE_SIN_MEMORIA) + "\"}],\"valido\":false}\n";
    s = correr({"--ejecutar", uno_ancho});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.out, informe);
    s = correr({"--validar", uno_ancho});
    EXPECT_EQ(s.codigo, 1);
    // The bytes are what the command's memory leaves beside the program read.
    const std::string prefijo = "El programa es demasiado grande: pasaría de los ";
    const std::string error = s.json()["errores"][0]["error"];
    ASSERT_TRUE(error.starts_with(prefijo)) << error;
    const std::size_t bytes = std::stoull(error.substr(prefijo.size()));
    EXPECT_LT(bytes, MEMORIA);
    EXPECT_EQ(s.out, "{\"errores\":[{\"error\":\"" + mensaje_memoria_agotada(bytes) + "\"}],\"valido\":false}\n");
    EXPECT_EQ(correr({"--pseudocodigo", uno_ancho}).codigo, 0);
    fs::remove(profundos);
    fs::remove(uno_ancho);
}

// The command holds a program nested deep as it holds a flat one. Blocks in
// a Mientras's body, in a Si's two branches or sixty levels down are read
// within its memory, so each mode refuses them where it refuses the same
// blocks in Main (read as generic values first and made into blocks unseen,
// they passed). And the pseudocode of a program sixty levels deep, whose
// every line stands behind 240 blanks, is made within what the program read
// leaves of the memory: past it the command says the program is too big,
// as the protocol server does, where it held gigabytes.
TEST(ModosDeArchivo, LosBloquesAnidadosCuentanComoLosDeArriba) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer's allocator counts its blocks otherwise";
    // The refusals are seen as the process's pages grow: pages an earlier
    // test left to the allocator would be written unseen.
    if (prueba::en_proceso_propio()) return;
    constexpr std::size_t MEMORIA = std::size_t{4} << 20;
    const PresupuestoComando presupuesto(MEMORIA);
    const fs::path carpeta = fs::temp_directory_path() / ("tolvani-anidados-" + std::to_string(::getpid()));
    fs::create_directories(carpeta);
    auto archivo = [&](const std::string& forma, std::size_t n) {
        const std::string ruta = (carpeta / (forma + std::to_string(n) + ".tolvani")).string();
        std::ofstream(ruta) << prueba::comentarios_anidados(forma, n);
        return ruta;
    };
    // 12 000 comments: at the top their array grows from 8192 places to
    // 16 384 with both held, more than the memory; their generic values
    // took less.
    const std::string rechazo =
        "{\"errores\":[{\"error\":\"" + mensaje_memoria_agotada(presupuesto_memoria()) + "\"}],\"valido\":false}\n";
    for (const char* forma : {"arriba", "mientras", "si", "hondo"}) {
        const std::string ruta = archivo(forma, 12000);
        for (const char* modo : {"--validar", "--ejecutar", "--pseudocodigo"}) {
            auto s = correr({modo, ruta});
            EXPECT_EQ(s.codigo, 1) << forma << " " << modo;
            EXPECT_EQ(s.out, rechazo) << forma << " " << modo;
        }
    }
    // 6000 comments sixty levels down fit, and so does their validation;
    // their pseudocode, some 3 MB of lines and as much text, does not.
    const std::string hondo = archivo("hondo", 6000);
    EXPECT_EQ(correr({"--validar", hondo}).codigo, 0);
    auto s = correr({"--pseudocodigo", hondo});
    EXPECT_EQ(s.codigo, 1);
    const std::string prefijo = "El programa es demasiado grande: pasaría de los ";
    const std::string error = s.json()["errores"][0]["error"];
    ASSERT_TRUE(error.starts_with(prefijo)) << error;
    EXPECT_LT(std::stoull(error.substr(prefijo.size())), MEMORIA);
    // A few levels less deep, it is written.
    s = correr({"--pseudocodigo", archivo("mientras", 6000)});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_TRUE(s.out.starts_with("Algoritmo ")) << s.out.substr(0, 200);
    fs::remove_all(carpeta);
}

// The command leaves what the process holds of its own aside from its
// memory: with no more than that, even a greeting does not run.
TEST(ModosDeArchivo, LoQueElProcesoOcupaQuedaAparte) {
    struct Presupuesto {
        std::size_t antes = presupuesto_memoria();
        Presupuesto() { fijar_presupuesto_memoria(RESERVA_PROCESO); }
        ~Presupuesto() { fijar_presupuesto_memoria(antes); }
    } presupuesto;
    auto s = correr({"--ejecutar", DATOS + "hola.tolvani"});
    EXPECT_EQ(s.codigo, 1);
    // Not even read: what the process holds while reading counts.
    EXPECT_EQ(s.out, "{\"errores\":[{\"error\":\"" + mensaje_memoria_agotada(RESERVA_PROCESO) + "\"}],\"valido\":false}\n");
}

// A run leaves room in the command's memory for the program read and one
// copy of it, the interpreter's; the session made a second one of its own,
// which nothing counted (the run of a 64 MiB program passed its GiB by the
// program's size).
TEST(ModosDeArchivo, UnaEjecucionGuardaUnaSolaCopiaDelPrograma) {
    if (prueba::BAJO_SANITIZADOR) GTEST_SKIP() << "the sanitizer inflates the resident size";
    constexpr int BLOQUES = 40000;
    const std::string nota(1000, 'n');
    std::string cuerpo;
    for (int i = 0; i < BLOQUES; ++i)
        cuerpo += std::string(i ? "," : "") + R"({"id":"c)" + std::to_string(i) + R"(","type":"comment","text":")" +
                  nota + "\"}";
    const fs::path ruta = fs::temp_directory_path() / ("tolvani-copias-" + std::to_string(::getpid()) + ".tolvani");
    std::ofstream(ruta) << R"({"format":"tolvani","version":1,"title":"Notas","functions":[{"id":"fmain001","name":"Main","body":[)"
                        << cuerpo << "]}]}";
    const std::size_t tamano = fs::file_size(ruta);
    const long crecimiento = prueba::crece_en_hijo([&] { return correr({"--ejecutar", ruta.string()}).codigo == 0; });
    fs::remove(ruta);
    ASSERT_GE(crecimiento, 0) << "the run did not end";
    std::printf("[pico] un programa de %zu bytes: crece %ld KiB\n", tamano, crecimiento);
    // The file's text, the program read and one copy: under three times the
    // file's size; with a second copy, nearly four.
    EXPECT_LT(static_cast<std::size_t>(crecimiento) * 1024, 3 * tamano);
}

TEST(Pseudocodigo, SeImprimeAunConHallazgos) {
    auto s = correr({"--pseudocodigo", DATOS + "hallazgos.tolvani"});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out.rfind("Algoritmo ", 0), 0u);
    // The pseudocode text ends with its own line break; printing adds one more.
    EXPECT_EQ(s.out.substr(s.out.size() - 3), "o\n\n");
}

TEST(Ejemplos, CadaEjemploDaSuResultadoDocumentado) {
    struct Caso { const char* id; const char* entradas; std::vector<std::string> salida; };
    const Caso casos[] = {
        {"factorial", "5", {"5! = 120"}},
        {"factorial", "13", {"Fuera de rango"}},
        {"promedio", "3,8,,10", {"Promedio: 6.0"}},
        {"fibonacci", "5", {"0 1 1 2 3 "}},
        {"saludo", "Ana", {"Hola, Ana!"}},
        {"mayor", "3,9,5", {"El mayor es 9"}},
        {"mayor", "7,7,2", {"El mayor es 7"}},
        // Guessing 1, 2, 3 ... finds the secret; the count is the secret itself.
        {"adivina", "", {}},
    };
    std::string del_1_al_100;
    for (int i = 1; i <= 100; ++i) del_1_al_100 += (i > 1 ? "," : "") + std::to_string(i);
    fs::path dir = fs::temp_directory_path() / ("tolvani-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const auto& c : casos) {
        const Ejemplo* e = nullptr;
        for (const auto& x : EJEMPLOS)
            if (x.id == c.id) e = &x;
        ASSERT_NE(e, nullptr) << c.id;
        fs::path archivo = dir / (std::string(c.id) + ".tolvani");
        std::ofstream(archivo) << programa_a_json(e->construir());
        const bool adivina = std::string(c.id) == "adivina";
        auto s = correr({"--ejecutar", archivo.string(), "--entradas", adivina ? del_1_al_100 : c.entradas});
        EXPECT_EQ(s.codigo, 0) << c.id << s.out;
        auto salida = s.json()["salida"];
        ASSERT_FALSE(salida.empty()) << c.id;
        if (adivina) {
            const std::string n = std::to_string(s.json()["entradas_usadas"].get<int>());
            EXPECT_EQ(salida.back(), "¡Correcto en " + n + " intentos!") << s.out;
            continue;
        }
        EXPECT_EQ(salida.back(), c.salida.back()) << c.id;
    }
    fs::remove_all(dir);
}
