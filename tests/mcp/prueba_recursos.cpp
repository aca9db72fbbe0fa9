// The guide and the document schema served to clients: their shape, the
// guide's worked example (run through the case tool), and every example
// program checked against the schema by a real JSON Schema validator.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/linea_de_comandos.hpp"
#include "mcp/catalogo.hpp"
#include "mcp/herramientas.hpp"
#include "mcp/recursos.hpp"
#include "modelo/documento.hpp"
#include "modelo/ejemplos.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/tipos_bloque.hpp"

// The environment is passed to posix_spawnp by hand, so `correr` hands its children the test's own
// variables, PATH among them, which posix_spawnp uses to find "python3".
extern char** environ;

namespace tolvani {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Splits on '\n' and drops the separators; empty lines inside are kept, and a final line with no
// break still counts, but a trailing break adds no empty line. For "a\n\nb\n": "a", then "" (start
// 2, break at 2), then "b", and start 5 equals the size, so the loop stops. '\r' is not removed.
std::vector<std::string> lineas_de(std::string_view texto) {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fin = texto.find('\n', inicio);
        if (fin == std::string_view::npos) fin = texto.size();
        r.emplace_back(texto.substr(inicio, fin - inicio));
        inicio = fin + 1;
    }
    return r;
}

// The body of the first fenced block of `lenguaje` after `desde`.
std::string bloque_de_codigo(std::string_view texto, std::string_view desde, std::string_view lenguaje) {
    // The fence is searched only from where `desde` is found, so the block taken is the first one
    // after that heading, not the first in the text.
    std::size_t p = texto.find(desde);
    if (p == std::string_view::npos) return {};
    const std::string apertura = "```" + std::string(lenguaje) + "\n";
    p = texto.find(apertura, p);
    if (p == std::string_view::npos) return {};
    // The body starts after the opening line and ends at the newline before the closing fence,
    // that newline included: "```json\n{}\n```" yields "{}\n".
    p += apertura.size();
    std::size_t fin = texto.find("\n```", p);
    return std::string(texto.substr(p, fin - p + 1));
}

// Trims spaces and backticks from both ends, so a table cell such as " `abc` " becomes "abc"; tabs
// and inner characters stay.
std::string recortar_ascii(std::string s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '`')) s.erase(0, 1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '`')) s.pop_back();
    return s;
}

// ---- The guide -----------------------------------------------------------------

TEST(GuiaIa, PrimeraLineaYFinal) {
    // The first line is compared up to its first '\n'. The last two checks require exactly one
    // trailing '\n', and the last requires no '\r' anywhere.
    const std::string_view guia = GUIA_IA;
    ASSERT_FALSE(guia.empty());
    EXPECT_EQ(guia.substr(0, guia.find('\n')), "# Tolvani — guía para asistentes de IA");
    EXPECT_EQ(guia.back(), '\n');
    EXPECT_NE(guia.substr(guia.size() - 2, 1), "\n");  // exactly one line break at the end
    EXPECT_EQ(guia.find('\r'), std::string_view::npos);
}

TEST(GuiaIa, NueveSeccionesConSusTitulos) {
    const std::vector<std::string> titulos = {
        "## 1. Qué es Tolvani",
        "## 2. Formato del archivo `.tolvani`",
        "## 3. Bloques",
        "## 4. Expresiones",
        "## 5. Reglas para generar diagramas correctos",
        "## 6. Convertir código en diagramas (auditoría)",
        "## 7. Ejemplo completo: auditoría de un endpoint de login",
        "## 8. Validar y ejecutar sin ventana",
        "## 9. Plantilla de instrucciones para la IA",
    };
    // Every line starting with "## " counts as a section heading, wherever it sits. The comparison
    // with `titulos` therefore also fails on an extra heading, a missing one or a change of order.
    const std::vector<std::string> lineas = lineas_de(GUIA_IA);
    std::vector<std::string> encontrados;
    std::vector<std::string> subsecciones;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        if (lineas[i].starts_with("## ")) {
            encontrados.push_back(lineas[i]);
            // Each section is set off from what precedes it by a "---" line.
            ASSERT_GE(i, 2u);
            EXPECT_EQ(lineas[i - 1], "");
            EXPECT_EQ(lineas[i - 2], "---") << lineas[i];
        }
        if (lineas[i].starts_with("### ")) subsecciones.push_back(lineas[i]);
    }
    EXPECT_EQ(encontrados, titulos);
    // Only these five "### " headings may appear, in this order, anywhere in the guide.
    EXPECT_EQ(subsecciones, (std::vector<std::string>{"### Tipos", "### 6.1 Equivalencias",
                                                      "### 6.2 Trazabilidad (obligatoria en auditoría)",
                                                      "### 6.3 Qué buscar al auditar", "### 6.4 Casos de prueba"}));
}

TEST(GuiaIa, NombraLoQueLosClientesBuscan) {
    const std::string_view guia = GUIA_IA;
    // Each text only has to occur somewhere in the guide; its position and the number of times it
    // appears are not checked.
    for (const char* texto :
         {"tolvani.schema.json", "CORVANEL-TEC S.A. de C.V.", "Origen:", "NO MODELADO:", "HALLAZGO:", "400 niveles",
          "1,000,000 de pasos", "Factorial(5) = 120", "--validar", "--ejecutar", "--entradas", "--funcion",
          "--pseudocodigo", "tolvani --mcp", "TOLVANI_RAIZ", "tolvani_validar", "tolvani_ejecutar",
          "tolvani_probar_casos", "tolvani_guardar", "tolvani_svg", "tolvani_abrir"}) {
        EXPECT_NE(guia.find(texto), std::string_view::npos) << texto;
    }
}

// The set-up document the guide points to ships beside it and tells what
// every tool of the catalogue is for.
TEST(ConectarIa, EstaJuntoALaGuiaYNombraCadaHerramienta) {
    EXPECT_NE(std::string_view(GUIA_IA).find("`conectar-ia.md`"), std::string_view::npos);
    // The document is read from the source tree at TOLVANI_DIR_FUENTE, so this test needs that
    // tree present where the build says it is.
    std::ifstream f(fs::path(TOLVANI_DIR_FUENTE) / "recursos" / "conectar-ia.md", std::ios::binary);
    ASSERT_TRUE(f.good());
    const std::string documento(std::istreambuf_iterator<char>(f), {});
    const nlohmann::json herramientas = mcp_lista_herramientas();
    ASSERT_FALSE(herramientas.empty());
    for (const auto& h : herramientas) {
        // A tool in the catalogue counts as described only by a table row that starts with its
        // name in backticks between pipes; a catalogue entry without such a row fails here.
        const std::string fila = "| `" + h["name"].get<std::string>() + "` |";
        EXPECT_NE(documento.find(fila), std::string::npos) << fila;
    }
    for (const char* texto : {"tolvani --mcp", "\"--mcp\"", "TOLVANI_RAIZ", "tolvani://guia"})
        EXPECT_NE(documento.find(texto), std::string::npos) << texto;
}

// Every program in the guide reads as a document without findings.
TEST(GuiaIa, SusProgramasSonValidos) {
    // Sections 2 and 7 are the ones holding JSON programs. The ASSERT stops at the first section
    // whose block does not read, and SCOPED_TRACE names that section.
    for (const char* seccion : {"## 2. ", "## 7. "}) {
        SCOPED_TRACE(seccion);
        const std::string texto = bloque_de_codigo(GUIA_IA, seccion, "json");
        ProgramaLeido leido = leer_programa(texto);
        ASSERT_TRUE(leido.programa.has_value()) << leido.error;
    }
}

// The worked audit passes its own table of cases through the case tool.
TEST(GuiaIa, ElEjemploPasaSusCasos) {
    const std::string_view guia = GUIA_IA;
    const std::size_t s7 = guia.find("## 7. ");
    const std::size_t s8 = guia.find("## 8. ");
    ASSERT_NE(s7, std::string_view::npos);
    // If "## 8. " is missing, s8 is npos, the length wraps to a huge count, and substr keeps the
    // rest of the guide from section 7 on.
    const std::string_view seccion = guia.substr(s7, s8 - s7);
    std::optional<json> programa = leer_json(bloque_de_codigo(seccion, "login.tolvani", "json"));
    ASSERT_TRUE(programa.has_value());
    EXPECT_EQ((*programa)["title"], "Auditoría login");

    // The table after "Casos de prueba:": | Caso | Entradas | Salida esperada |
    json casos = json::array();
    const std::size_t tabla = seccion.find("Casos de prueba:");
    ASSERT_NE(tabla, std::string_view::npos);
    // The table is read from "Casos de prueba:" to the end of the section. Rows that do not start
    // with "| " are skipped, as is the header row starting "| Caso ".
    for (const std::string& linea : lineas_de(seccion.substr(tabla))) {
        if (!linea.starts_with("| ") || linea.starts_with("| Caso ")) continue;
        std::vector<std::string> celdas;
        // Dropping the leading '|' makes getline's first cell the case name. A trailing '|' yields
        // no extra empty cell, because getline stops at the end of the stream.
        std::stringstream ss(linea.substr(1));
        for (std::string c; std::getline(ss, c, '|');) celdas.push_back(recortar_ascii(c));
        ASSERT_GE(celdas.size(), 3u) << linea;
        // Inputs go through `leer_entradas`, the same parser as the command line's inputs; the
        // expected output is a single line.
        casos.push_back({{"nombre", celdas[0]},
                         {"entradas", leer_entradas(celdas[1])},
                         {"salida_esperada", json::array({celdas[2]})}});
    }
    // Exactly five rows: a table row added to or removed from the guide shows up here. The first
    // row's inputs cell parses to an empty text followed by "x".
    ASSERT_EQ(casos.size(), 5u);
    EXPECT_EQ(casos[0]["entradas"], json::array({"", "x"}));

    SalidaHerramienta r = mcp_herramienta("tolvani_probar_casos", {{"programa", *programa}, {"casos", casos}},
                                          fs::temp_directory_path());
    ASSERT_FALSE(r.fallo()) << *r.error;
    EXPECT_EQ(r.valor["total"], 5);
    EXPECT_EQ(r.valor["pasan"], 5) << r.valor.dump(2);
    std::vector<std::string> salidas;
    // Only each case's first output line is compared, in the table's order.
    for (const json& res : r.valor["resultados"]) salidas.push_back(res["salida"][0]);
    EXPECT_EQ(salidas, (std::vector<std::string>{"400 Faltan datos", "401 Credenciales inválidas",
                                                 "423 Cuenta bloqueada", "401 Credenciales inválidas",
                                                 "200 Bienvenida, Ana"}));
}

TEST(GuiaIa, SeccionesQueDaLaHerramienta) {
    struct Caso {
        const char* seccion;
        const char* inicio;
    };
    // The section is found by its number ("4."), by a word of its title in any case ("AUDITORÍA"
    // finds section 6) or by "guía". For "guía", the reply opens with "## " followed by the
    // guide's title line.
    for (const Caso& c : {Caso{"4.", "## 4. Expresiones\n"}, Caso{"expresiones", "## 4. Expresiones\n"},
                          Caso{"AUDITORÍA", "## 6. Convertir código"}, Caso{"guía", "## # Tolvani — guía"},
                          Caso{"plantilla", "## 9. Plantilla"}}) {
        SalidaHerramienta r = mcp_herramienta("tolvani_guia", {{"seccion", c.seccion}}, fs::temp_directory_path());
        ASSERT_FALSE(r.fallo());
        const std::string texto = r.valor;
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(texto.rfind(c.inicio, 0), 0u) << c.seccion << ": " << texto.substr(0, 40);
    }
}

// The guide's block table has one row per kind, in the kinds' order, each
// named by its document word: a kind added, removed or renamed shows here.
TEST(GuiaIa, SuTablaDeBloquesEsLaDeLosTipos) {
    const std::string_view guia = GUIA_IA;
    const std::size_t s3 = guia.find("## 3. Bloques");
    ASSERT_NE(s3, std::string_view::npos);
    std::vector<std::string> filas;
    // Only lines between the "## 3. Bloques" heading and "## 4. " are scanned. Rows start with "|
    // `"; the "| `type`" header row is skipped.
    for (const std::string& linea : lineas_de(guia.substr(s3, guia.find("## 4. ") - s3)))
        if (linea.starts_with("| `") && !linea.starts_with("| `type`")) filas.push_back(linea.substr(3, linea.find('`', 3) - 3));
    EXPECT_EQ(filas, std::vector<std::string>(ETIQUETAS_TIPO_BLOQUE.begin(), ETIQUETAS_TIPO_BLOQUE.end()));
}

// ---- The schema ------------------------------------------------------------------

TEST(EsquemaPrograma, EsJsonConSuEstructura) {
    std::string error;
    std::optional<json> e = leer_json(ESQUEMA_PROGRAMA, &error);
    ASSERT_TRUE(e.has_value()) << error;
    EXPECT_EQ((*e)["$schema"], "https://json-schema.org/draft/2020-12/schema");
    EXPECT_TRUE((*e)["$id"].get<std::string>().ends_with("/tolvani.schema.json"));
    EXPECT_EQ((*e)["title"], "Programa Tolvani (.tolvani)");
    EXPECT_EQ((*e)["description"],
              "Diagrama de flujo estructurado de Tolvani (CORVANEL-TEC). La primera función es Main.");
    EXPECT_EQ((*e)["$defs"]["identificador"]["pattern"], "^[A-Za-zÀ-ɏ_][A-Za-z0-9À-ɏ_]*$");
    EXPECT_EQ((*e)["required"], json::array({"format", "version", "functions"}));
    // The top level leaves unknown members allowed and a function forbids them; a block does not
    // set the rule at all (MasEstrictoQueElLector shows an extra block member passing).
    EXPECT_FALSE(e->contains("additionalProperties"));
    EXPECT_EQ((*e)["$defs"]["funcion"]["additionalProperties"], false);
    EXPECT_FALSE((*e)["$defs"]["bloque"].contains("additionalProperties"));
    EXPECT_EQ((*e)["$defs"]["bloque"]["oneOf"].size(), 9u);

    // Served as stored: members in their written order, two-space indent.
    const std::string_view t = ESQUEMA_PROGRAMA;
    // The first 16 characters are the brace, a newline, two spaces, the quoted "$schema", the
    // colon, a space and the opening quote of its value.
    EXPECT_EQ(t.substr(0, 16), "{\n  \"$schema\": \"");
    std::size_t anterior = 0;
    for (const char* clave : {"\"$schema\"", "\"$id\"", "\"title\"", "\"description\"", "\"type\"", "\"required\"",
                              "\"properties\"", "\"$defs\""}) {
        // A newline, two spaces and then a quote match only top-level members: deeper lines have a
        // space where the quote would be. Non-decreasing positions keep the written order.
        const std::size_t p = t.find(std::string("\n  ") + clave);
        ASSERT_NE(p, std::string_view::npos) << clave;
        EXPECT_GE(p, anterior) << clave;
        anterior = p;
    }
}

// The schema names the kinds of the table: the "type" enum lists their
// document words in order, and the alternatives of "oneOf" take each word
// exactly once between them.
TEST(EsquemaPrograma, SusTiposDeBloqueSonLosDeLaTabla) {
    std::optional<json> e = leer_json(ESQUEMA_PROGRAMA);
    ASSERT_TRUE(e.has_value());
    const json& bloque = (*e)["$defs"]["bloque"];
    const std::vector<std::string> tabla(ETIQUETAS_TIPO_BLOQUE.begin(), ETIQUETAS_TIPO_BLOQUE.end());
    EXPECT_EQ(bloque["properties"]["type"]["enum"].get<std::vector<std::string>>(), tabla);
    std::map<std::string, int> veces;
    // An alternative names its kind by "const" or by an "enum"; one with neither adds no count.
    for (const json& alternativa : bloque["oneOf"]) {
        const json& tipo = alternativa["properties"]["type"];
        if (tipo.contains("const")) veces[tipo["const"].get<std::string>()] += 1;
        for (const json& palabra : tipo.value("enum", json::array())) veces[palabra.get<std::string>()] += 1;
    }
    std::map<std::string, int> una_vez;
    for (const std::string& t : tabla) una_vez[t] = 1;
    // Map equality checks both directions: every table word appears exactly once across the
    // alternatives, and no word outside the table appears at all.
    EXPECT_EQ(veces, una_vez);
}

// Runs `argv` with stdout and stderr sent to `salida`; returns the exit code,
// or -1 when the program could not be started.
int correr(const std::vector<std::string>& argv, const fs::path& salida) {
    std::vector<char*> args;
    // posix_spawnp takes char* const[]; the strings in `argv` outlive the call, and the list must
    // end with nullptr.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    // In the child, fd 1 opens the file (truncated), and dup2 then points fd 2 at the same file.
    // Opening must come first, or stderr would be copied from the old stdout.
    posix_spawn_file_actions_addopen(&acciones, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    pid_t pid = 0;
    const int e = posix_spawnp(&pid, args[0], &acciones, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    if (e != 0) return -1;
    int estado = 0;
    // A child killed by a signal also returns -1, the same value as a spawn failure.
    if (waitpid(pid, &estado, 0) != pid) return -1;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// A file that cannot be opened yields an empty string.
std::string leer_archivo(const fs::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Checks each document file against the schema; prints "<file> valido" or
// "<file> invalido" per file.
constexpr const char* VALIDADOR = R"(import json, sys
import jsonschema
esquema = json.load(open(sys.argv[1], encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(esquema)
validador = jsonschema.Draft202012Validator(esquema)
for ruta in sys.argv[2:]:
    doc = json.load(open(ruta, encoding="utf-8"))
    errores = list(validador.iter_errors(doc))
    print(ruta.rsplit("/", 1)[-1], "valido" if not errores else "invalido")
)";

class EsquemaConValidador : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and the test name make the directory unique per process and per test, so tests
        // running at the same time do not share files. remove_all clears what an earlier run left
        // behind.
        dir_ = fs::temp_directory_path() /
               ("tolvani-esquema-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A missing python3 (-1) or a missing jsonschema module (nonzero exit) skips the test.
        // TearDown still runs and removes the directory.
        if (correr({"python3", "-c", "import jsonschema"}, dir_ / "sonda.txt") != 0)
            GTEST_SKIP() << "python3 con jsonschema no está instalado";
        escribir("esquema.json", std::string(ESQUEMA_PROGRAMA));
        escribir("validar.py", VALIDADOR);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Each write truncates, so writing a name again replaces that file.
    void escribir(const std::string& nombre, const std::string& texto) {
        std::ofstream f(dir_ / nombre, std::ios::binary);
        f << texto;
    }

    // name → "valido"/"invalido" for every document written so far.
    std::map<std::string, std::string> validar(const std::vector<std::string>& nombres) {
        // The script reads its arguments as the schema path followed by the documents. Nonzero
        // exit (for instance check_schema rejecting the schema) fails via the EXPECT below.
        std::vector<std::string> argv = {"python3", (dir_ / "validar.py").string(), (dir_ / "esquema.json").string()};
        for (const auto& n : nombres) argv.push_back((dir_ / n).string());
        const int codigo = correr(argv, dir_ / "salida.txt");
        const std::string salida = leer_archivo(dir_ / "salida.txt");
        EXPECT_EQ(codigo, 0) << salida;
        std::map<std::string, std::string> r;
        std::stringstream ss(salida);
        // The script prints the file's base name and its verdict, separated by whitespace, so the
        // names given here must contain no spaces.
        for (std::string nombre, veredicto; ss >> nombre >> veredicto;) r[nombre] = veredicto;
        return r;
    }

    fs::path dir_;
};

TEST_F(EsquemaConValidador, LosEjemplosYLaGuiaCumplen) {
    std::vector<std::string> nombres;
    for (const Ejemplo& e : EJEMPLOS) {
        nombres.push_back(std::string(e.id) + ".tolvani");
        // Each example is built in code and written out by `programa_a_json`, so the writer's
        // output is what the schema checks.
        escribir(nombres.back(), programa_a_json(e.construir()));
    }
    escribir("guia_seccion2.tolvani", bloque_de_codigo(GUIA_IA, "## 2. ", "json"));
    escribir("guia_login.tolvani", bloque_de_codigo(GUIA_IA, "## 7. ", "json"));
    nombres.push_back("guia_seccion2.tolvani");
    nombres.push_back("guia_login.tolvani");
    const auto r = validar(nombres);
    // Equal sizes mean every file got a verdict; r.at would throw for a missing name.
    ASSERT_EQ(r.size(), nombres.size());
    for (const auto& n : nombres) EXPECT_EQ(r.at(n), "valido") << n;
}

// Where the schema is stricter than the reader, and where it is not.
TEST_F(EsquemaConValidador, MasEstrictoQueElLector) {
    const std::string main_ok = R"({"name":"Main","body":[]})";
    auto doc = [](const std::string& funciones) {
        return R"({"format":"tolvani","version":1,"functions":[)" + funciones + "]}";
    };
    // Wraps one block in Main's body inside a minimal document.
    auto con_bloque = [&](const std::string& bloque) { return doc(R"({"name":"Main","body":[)" + bloque + "]}"); };
    struct Caso {
        const char* nombre;
        std::string texto;
        const char* veredicto;
        bool lo_lee_el_lector;
    };
    // Most rows are read by the reader yet rejected by the schema. "tipo_desconocido" is rejected
    // by both, an extra block member passes both, and an extra function member fails only the
    // schema.
    const std::vector<Caso> casos = {
        {"minimo", doc(main_ok), "valido", true},
        {"sin_version", R"({"format":"tolvani","functions":[)" + main_ok + "]}", "invalido", true},
        {"version_2", R"({"format":"tolvani","version":2,"functions":[)" + main_ok + "]}", "invalido", true},
        {"sin_body", doc(R"({"name":"Main"})"), "invalido", true},
        {"declarar_sin_vartype", con_bloque(R"({"type":"declare","names":"a"})"), "invalido", true},
        {"nombre_con_digito", doc(main_ok + R"(,{"name":"2x","body":[]})"), "invalido", true},
        {"nombre_acentuado", doc(main_ok + R"(,{"name":"Año_Ñandú_é","body":[]})"), "valido", true},
        {"funcion_con_miembro_extra", doc(R"({"name":"Main","body":[],"comentario":"x"})"), "invalido", true},
        {"bloque_con_miembro_extra", con_bloque(R"({"type":"comment","text":"x","color":"rojo"})"), "valido", true},
        {"tipo_por_posicion", con_bloque(R"({"type":9,"text":"x"})"), "invalido", true},
        {"tipo_desconocido", con_bloque(R"({"type":"goto"})"), "invalido", false},
        {"asignar_sin_expr", con_bloque(R"({"type":"assign","target":"a"})"), "invalido", true},
        {"mientras_completo", con_bloque(R"({"type":"while","cond":"verdadero","body":[]})"), "valido", true},
    };
    std::vector<std::string> nombres;
    for (const Caso& c : casos) {
        nombres.push_back(std::string(c.nombre) + ".tolvani");
        escribir(nombres.back(), c.texto);
        // The reader's verdict is checked for every case before one validator run judges all the
        // files together.
        EXPECT_EQ(leer_programa(c.texto).programa.has_value(), c.lo_lee_el_lector) << c.nombre;
    }
    const auto r = validar(nombres);
    for (const Caso& c : casos) EXPECT_EQ(r.at(std::string(c.nombre) + ".tolvani"), c.veredicto) << c.nombre;
}

}  // namespace
}  // namespace tolvani
