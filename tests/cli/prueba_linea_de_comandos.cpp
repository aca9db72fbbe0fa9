#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/linea_de_comandos.hpp"
#include "modelo/documento.hpp"
#include "modelo/ejemplos.hpp"
#include "modelo/json_lector.hpp"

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
