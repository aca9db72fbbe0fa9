// The ten protocol tools, called directly on a temporary project folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "mcp/herramientas.hpp"
#include "modelo/casos_escritura.hpp"
#include "modelo/en_hijo_vigilado.hpp"
#include "mcp/recursos.hpp"
#include "mcp/rutas.hpp"
#include "modelo/documento.hpp"
#include "modelo/json_escritor.hpp"
#include "proyecto_temporal.hpp"

namespace tolvani {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using prueba::ProyectoTemporal;
using prueba::SUMA;

// A valid program with one function, Main, that prints "Hola"; most tests write, read or save it
// and check its title, "Hola", to see that the right file was used.
const char* const HOLA = R"J({"format": "tolvani", "version": 1, "title": "Hola", "functions": [
  {"id": "fmain001", "name": "Main", "body": [
    {"id": "b1", "type": "output", "expr": "\"Hola\"", "newline": true}]}]})J";

// Carries no "format" or "version" keys and is still accepted. It reads an Integer n with a
// required input and prints n * 2, so the input 21 gives the single output line "42", and a run
// with no inputs stops as faltan_entradas.
const char* const DOBLE = R"J({"title": "Doble", "functions": [
  {"id": "fmain001", "name": "Main", "body": [
    {"id": "b1", "type": "declare", "names": "n", "varType": "Integer", "isArray": false, "size": ""},
    {"id": "b2", "type": "input", "target": "n", "prompt": "Un número", "required": true},
    {"id": "b3", "type": "output", "expr": "n * 2", "newline": true}]}]})J";

// Findings in "a1" and "Z1" (Z1 sorts first: capitals before small letters),
// and one nested in a loop inside an if of a second function.
const char* const HALLAZGOS = R"J({"title": "Con errores", "functions": [
  {"id": "fmain001", "name": "Main", "body": [
    {"id": "a1", "type": "output", "expr": "", "newline": true},
    {"id": "Z1", "type": "assign", "target": "", "expr": "1"}]},
  {"id": "f2", "name": "Otra", "params": [{"name": "x", "type": "Real", "isArray": false},
                                          {"name": "y", "type": "Real", "isArray": false}],
   "returnType": "Real", "returnVar": "x", "body": [
    {"id": "i1", "type": "if", "cond": "x > 0", "yes": [
      {"id": "w1", "type": "while", "cond": "x > 0", "body": [
        {"id": "m9", "type": "output", "expr": "(", "newline": true}]}], "no": []}]}]})J";

// Prints "antes" and then divides by zero; probar_casos shows that a run which fails keeps the
// lines printed before the failing block.
const char* const DIVIDE = R"J({"title": "Divide", "functions": [
  {"id": "fmain001", "name": "Main", "body": [
    {"id": "b1", "type": "output", "expr": "\"antes\"", "newline": true},
    {"id": "b2", "type": "output", "expr": "1 / 0", "newline": true}]}]})J";

// Parses a raw literal into JSON; nlohmann::json::parse throws on malformed text, so a broken
// constant fails the test that uses it.
json prog(const char* texto) { return json::parse(texto); }

// Each test gets a fresh temporary project, and every tool is called against its root. bien and
// mal record a non-fatal expectation and still return, so a test goes on comparing after one wrong
// outcome.
class Herramientas : public ::testing::Test {
protected:
    // Besides the root, base() holds the sibling folders "proj2" and fuera(), which
    // fuera_del_proyecto() lists, so tests can check that nothing appears outside the root.
    ProyectoTemporal p;
    const fs::path& raiz() { return p.raiz(); }

    // The single way in: the tool name, its arguments and this project's root go to
    // mcp_herramienta; the tool then reports either a value or an error.
    SalidaHerramienta llamar(std::string_view nombre, const json& args) {
        return mcp_herramienta(nombre, args, raiz());
    }
    // Expects success. On a failure the message shows the tool, the arguments and the error text,
    // and the (likely empty) value is returned anyway.
    json bien(std::string_view nombre, const json& args) {
        SalidaHerramienta s = llamar(nombre, args);
        EXPECT_FALSE(s.fallo()) << nombre << " " << args.dump() << ": " << s.error.value_or("");
        return s.valor;
    }
    // Expects failure and returns the error text, or "" when no error is set; if the call
    // succeeded, the message shows the value it returned.
    std::string mal(std::string_view nombre, const json& args) {
        SalidaHerramienta s = llamar(nombre, args);
        EXPECT_TRUE(s.fallo()) << nombre << " " << args.dump() << " -> " << s.valor.dump();
        return s.error.value_or("");
    }
    // The exact refusal text for a path outside the root. It repeats the argument as given, not
    // normalized, so "../proj2" yields "La ruta '../proj2' está fuera del proyecto (<root>).".
    std::string fuera_de(const std::string& arg) {
        return "La ruta '" + arg + "' está fuera del proyecto (" + raiz().string() + ").";
    }
    // Every entry of the root, relative (nothing written by a refused call).
    std::vector<std::string> contenido() {
        std::vector<std::string> r;
        // recursive_directory_iterator does not follow directory symlinks by default, so links
        // that lead outside are listed but not entered.
        for (auto& e : fs::recursive_directory_iterator(raiz())) r.push_back(ruta_relativa(raiz(), e.path()).string());
        // Sorted so that before and after snapshots compare equal whatever order the directory
        // returns.
        std::sort(r.begin(), r.end());
        return r;
    }
};

// Puts back the real executable for tolvani_abrir when a test ends.
struct SinSustituto {
    // Declared first in a test, it is destroyed last, so the executable is reset even when an
    // ASSERT leaves the test early.
    ~SinSustituto() { fijar_ejecutable_abrir(std::nullopt); }
};

TEST_F(Herramientas, NombreDesconocido) {
    // Tool names are matched with their exact case: "Tolvani_guia" is as unknown as a made-up
    // name.
    EXPECT_EQ(mal("tolvani_nada", json::object()), "Herramienta desconocida: tolvani_nada");
    EXPECT_EQ(mal("Tolvani_guia", json::object()), "Herramienta desconocida: Tolvani_guia");
}

// ---- tolvani_guia ----------------------------------------------------------------

TEST_F(Herramientas, Guia) {
    // The expected answers are cut from GUIA_IA itself, so the test follows any change to the
    // guide's text.
    const std::string guia(GUIA_IA);
    // The leading "\n" makes the match a heading at the start of a line, not the same words inside
    // a paragraph.
    const std::size_t s4 = guia.find("\n## 4. Expresiones");
    ASSERT_NE(s4, std::string::npos);
    // If section 4 were the last one, s5 would be npos; substr clamps the length, so the section
    // would run to the end of the guide.
    const std::size_t s5 = guia.find("\n## ", s4 + 1);
    // Starts at "## 4." without the newline before it and stops before the newline that precedes
    // the next heading.
    const std::string seccion4 = guia.substr(s4 + 1, s5 - s4 - 1);
    // The expected answer for "guía": the text before the first line-start "## " heading, with "##
    // " put in front of it.
    const std::string inicio = "## " + guia.substr(0, guia.find("\n## "));

    // The section can be named in any case, or by its number such as "4."; an unknown, blank or
    // non-string seccion, missing arguments or null arguments give back the whole guide.
    struct Caso {
        json args;
        std::string esperado;
    } casos[] = {
        {{{"seccion", "expresiones"}}, seccion4},
        {{{"seccion", "EXPRESIONES"}}, seccion4},
        {{{"seccion", "4."}}, seccion4},
        {{{"seccion", "zzz"}}, guia},
        {{{"seccion", " \t"}}, guia},
        {{{"seccion", 4}}, guia},
        {json::object(), guia},
        {nullptr, guia},
        {{{"seccion", "guía"}}, inicio},
        {{{"seccion", "Expresiones "}}, guia},  // the blank is searched too
    };
    for (const Caso& c : casos) {
        // Every case must succeed and answer with a JSON string, never an object.
        json r = bien("tolvani_guia", c.args);
        ASSERT_TRUE(r.is_string());
        EXPECT_EQ(r.get<std::string>(), c.esperado) << c.args.dump();
    }
}

// ---- tolvani_validar and the validation report ------------------------------------------

TEST_F(Herramientas, ValidarRechazaRutasFuera) {
    // A relative path that climbs out of the root is refused before its existence matters.
    EXPECT_EQ(mal("tolvani_validar", {{"ruta", "../proj2/a.tolvani"}}), fuera_de("../proj2/a.tolvani"));
    // An absolute path to a sibling project that holds a valid program is refused too: the test is
    // where the file lies, not whether it can be read.
    const std::string hermana = (p.base() / "proj2" / "a.tolvani").string();
    std::ofstream(hermana) << HOLA;
    EXPECT_EQ(mal("tolvani_validar", {{"ruta", hermana}}), fuera_de(hermana));
}

TEST_F(Herramientas, ReporteDeValidacion) {
    // The report has exactly three keys. Within Main, Z1 is listed before a1 even though the
    // document gives a1 first, and m9, nested in Otra, comes last, with the name of its function.
    json r = bien("tolvani_validar", {{"programa", prog(HALLAZGOS)}});
    EXPECT_EQ(r.size(), 3u);
    EXPECT_EQ(r["valido"], false);
    ASSERT_EQ(r["errores"].size(), 3u);
    EXPECT_EQ(r["errores"][0]["bloque"], "Z1");
    EXPECT_EQ(r["errores"][1]["bloque"], "a1");
    EXPECT_EQ(r["errores"][2]["bloque"], "m9");
    EXPECT_EQ(r["errores"][0]["funcion"], "Main");
    EXPECT_EQ(r["errores"][2]["funcion"], "Otra");
    // Each function is given with its name, parameter count and return type; with no returnType it
    // reports "None".
    EXPECT_EQ(r["funciones"], json::parse(R"([{"nombre": "Main", "parametros": 0, "retorna": "None"},
                                              {"nombre": "Otra", "parametros": 2, "retorna": "Real"}])"));

    // The same report, read from a file: no errors and valido true.
    p.escribir("hola.tolvani", HOLA);
    r = bien("tolvani_validar", {{"ruta", "hola.tolvani"}});
    EXPECT_EQ(r, json::parse(R"({"errores": [], "funciones": [{"nombre": "Main", "parametros": 0,
                                  "retorna": "None"}], "valido": true})"));
}

// ---- tolvani_guardar -------------------------------------------------------------------

TEST_F(Herramientas, GuardarCreaCarpetasYEscribeElDocumento) {
    // The ruta has no extension, so ".tolvani" is added, and the missing folders diagramas/nuevo
    // are created.
    json r = bien("tolvani_guardar", {{"programa", prog(HOLA)}, {"ruta", "diagramas/nuevo/login"}});
    // A compact dump with nlohmann's sorted keys, compared byte for byte; "guardado" is the path
    // relative to the root.
    EXPECT_EQ(volcar_json(r, false), R"({"errores":[],"guardado":"diagramas/nuevo/login.tolvani","valido":true})");
    const std::string escrito = ProyectoTemporal::leer(raiz() / "diagramas/nuevo/login.tolvani");
    // The written file reads back as a program and equals programa_a_json of it, so what is saved
    // is the canonical layout, with no final newline.
    ProgramaLeido leido = leer_programa(escrito);
    ASSERT_TRUE(leido.programa) << leido.error;
    EXPECT_EQ(escrito, programa_a_json(*leido.programa));
    EXPECT_NE(escrito.back(), '\n');

    // Only "ruta": the file is read, validated and written back in the layout.
    p.escribir("compacto.tolvani", json::parse(HOLA).dump());
    r = bien("tolvani_guardar", {{"ruta", "compacto.tolvani"}});
    EXPECT_EQ(r["guardado"], "compacto.tolvani");
    EXPECT_EQ(ProyectoTemporal::leer(raiz() / "compacto.tolvani"), escrito);
}

TEST_F(Herramientas, GuardarRechazaUnDocumentoQueNoSePodriaLeer) {
    // Small as compact JSON, past 64 MiB as the indented document: many
    // blocks deep inside nested loops.
    json hoja = json::array();
    // 70000 empty comment blocks in one list, then wrapped in 58 nested while loops; each level
    // adds indentation to every one of those lines.
    for (int i = 0; i < 70000; ++i) hoja.push_back({{"id", "c" + std::to_string(i)}, {"type", "comment"}, {"text", ""}});
    for (int n = 0; n < 58; ++n)
        hoja = json::array({{{"id", "w" + std::to_string(n)}, {"type", "while"}, {"cond", "falso"}, {"body", std::move(hoja)}}});
    const json programa = {{"format", "tolvani"}, {"version", 1}, {"title", "Enorme"},
                           {"functions", json::array({{{"id", "fmain001"}, {"name", "Main"}, {"body", hoja}}})}};
    // A file already sits at the destination so that the refused save can be shown to leave it
    // untouched.
    p.escribir("grande.tolvani", HOLA);
    const std::string antes = ProyectoTemporal::leer(raiz() / "grande.tolvani");
    // "grande" has no extension; the error names "grande.tolvani", so the extension is added
    // before the size check.
    SalidaHerramienta s = llamar("tolvani_guardar", {{"programa", programa}, {"ruta", "grande"}});
    ASSERT_TRUE(s.fallo());
    EXPECT_TRUE(s.error->starts_with("No se guardó grande.tolvani: el programa ocupa ")) << *s.error;
    EXPECT_TRUE(s.error->ends_with("y un archivo de programa puede tener a lo más 67108864 (64 MiB).")) << *s.error;
    EXPECT_EQ(ProyectoTemporal::leer(raiz() / "grande.tolvani"), antes);  // nothing replaced
}

TEST_F(Herramientas, GuardarRechazaDestinosSinArchivo) {
    // None of these names a file inside the root; each is refused with the outside-project text,
    // repeating the raw argument, blanks included.
    for (const char* ruta : {"", ".", "  ", "sub/.."}) {
        EXPECT_EQ(mal("tolvani_guardar", {{"programa", prog(HOLA)}, {"ruta", ruta}}), fuera_de(ruta));
    }
    // A missing ruta and a non-string ruta give the same message.
    EXPECT_EQ(mal("tolvani_guardar", {{"programa", prog(HOLA)}}), "Falta 'ruta'.");
    EXPECT_EQ(mal("tolvani_guardar", {{"programa", prog(HOLA)}, {"ruta", 5}}), "Falta 'ruta'.");
    // Nothing was written in the root, and nothing new appeared in base beside it.
    EXPECT_TRUE(contenido().empty());
    EXPECT_TRUE(p.fuera_del_proyecto().size() == 2u);  // proj2 and fuera, both empty
    EXPECT_FALSE(fs::exists(p.base() / "proj.tolvani"));
}

TEST_F(Herramientas, GuardarConHallazgos) {
    // A program with findings is refused unless forzar is given.
    const json h = prog(HALLAZGOS);
    const std::string error = mal("tolvani_guardar", {{"programa", h}, {"ruta", "a.tolvani"}});
    const std::string cabeza =
        "No se guardó: el diagrama tiene errores (usa forzar=true para guardarlo de todos modos).\n";
    ASSERT_EQ(error.substr(0, cabeza.size()), cabeza);
    json reporte = bien("tolvani_validar", {{"programa", h}});
    // After the fixed header, the error is the same report that tolvani_validar returns, indented.
    EXPECT_EQ(error.substr(cabeza.size()), volcar_json(reporte, true));
    // Only the boolean true counts: the string "true", 1, false and null are all still refused.
    for (json forzar : {json("true"), json(1), json(false), json(nullptr)})
        mal("tolvani_guardar", {{"programa", h}, {"ruta", "a.tolvani"}, {"forzar", forzar}});
    // None of the refused saves wrote a file.
    EXPECT_TRUE(contenido().empty());

    // With forzar true the file is written, and the answer still carries the findings and valido
    // false.
    json r = bien("tolvani_guardar", {{"programa", h}, {"ruta", "a.tolvani"}, {"forzar", true}});
    EXPECT_EQ(r["valido"], false);
    EXPECT_EQ(r["errores"], reporte["errores"]);
    EXPECT_TRUE(fs::is_regular_file(raiz() / "a.tolvani"));
}

TEST_F(Herramientas, GuardarFallosDelSistema) {
    p.escribir("archivo", "x");
    // A path that runs through a regular file gets the system's error text after "No se pudo
    // escribir: ".
    EXPECT_EQ(mal("tolvani_guardar", {{"programa", prog(HOLA)}, {"ruta", "archivo/sub/a"}}), "No se pudo escribir: Not a directory");
    // "carpeta" gets the extension, and carpeta.tolvani is a folder, so the write fails on it.
    fs::create_directories(raiz() / "carpeta.tolvani");
    EXPECT_EQ(mal("tolvani_guardar", {{"programa", prog(HOLA)}, {"ruta", "carpeta"}}),
              "No se pudo escribir: Is a directory");
}

TEST_F(Herramientas, EscrituraNuncaSaleDelProyecto) {
    const fs::path fuera = p.fuera();
    std::ofstream(fuera / "secreto.tolvani") << "no tocar";
    // Links out of the root: to a folder, to an existing file, to a file not yet made, a dangling
    // one and an image target.
    fs::create_symlink(fuera, raiz() / "sal");
    fs::create_symlink(fuera / "secreto.tolvani", raiz() / "secreto.tolvani");
    fs::create_symlink(fuera / "nuevo.tolvani", raiz() / "nuevo.tolvani");
    fs::create_symlink(fuera / "nada", raiz() / "colgante");
    fs::create_symlink(fuera / "img.svg", raiz() / "img.svg");
    fs::create_directories(raiz() / "a" / "b");
    // From root/a/b, "../../.." reaches base, so this relative link points at base/fuera: leaving
    // is only visible once the link is resolved.
    fs::create_symlink("../../../fuera", raiz() / "a" / "b" / "hondo");

    // Paths that leave through a link, directly or through subfolders that would have to be
    // created past it, plus a plain ".." and an absolute path. forzar is true so that only the
    // path check can stop them, and each path is tried on both tools that write.
    const std::vector<std::string> comunes = {"sal/a",    "sal/x/y/z/a",       "colgante/a",  "colgante/x/y/a",
                                              "a/b/hondo/a", "a/b/hondo/n1/n2/a", "../proj2/a", "../proj2",
                                              "/tmp/a"};
    for (const std::string& ruta : comunes) {
        EXPECT_EQ(mal("tolvani_guardar", {{"programa", prog(HOLA)}, {"ruta", ruta}, {"forzar", true}}),
                  fuera_de(ruta));
        EXPECT_EQ(mal("tolvani_svg", {{"programa", prog(HOLA)}, {"salida", ruta}}), fuera_de(ruta));
    }
    // File links: "secreto" and "nuevo" gain ".tolvani" and then name links to files outside, one
    // that exists and one that doesn't.
    for (const char* ruta : {"secreto", "secreto.tolvani", "nuevo"})
        EXPECT_EQ(mal("tolvani_guardar", {{"programa", prog(HOLA)}, {"ruta", ruta}}), fuera_de(ruta));
    EXPECT_EQ(mal("tolvani_svg", {{"programa", prog(HOLA)}, {"salida", "img"}}), fuera_de("img"));
    // The outside file keeps its content, and the outside holds only what the test set up there;
    // the list is sorted to compare in a fixed order.
    EXPECT_EQ(ProyectoTemporal::leer(fuera / "secreto.tolvani"), "no tocar");
    std::vector<fs::path> afuera = p.fuera_del_proyecto();
    std::sort(afuera.begin(), afuera.end());
    EXPECT_EQ(afuera, (std::vector<fs::path>{fuera, fuera / "secreto.tolvani", p.base() / "proj2"}))
        << "nothing new outside the root";

    // Reading through a path that comes back inside is fine.
    p.escribir("diagramas/hola.tolvani", HOLA);
    // The folder x does not exist, yet "x/../" is accepted because the path still resolves inside
    // the root.
    json r = bien("tolvani_leer", {{"ruta", "x/../diagramas/hola.tolvani"}});
    EXPECT_EQ(r["programa"]["title"], "Hola");
}

TEST_F(Herramientas, LeerNoSeDetieneEnUnaTuberia) {
    // A FIFO with the program extension; opening it for reading with no writer would block.
    ASSERT_EQ(::mkfifo((raiz() / "tubo.tolvani").c_str(), 0600), 0);
    EXPECT_EQ(mal("tolvani_leer", {{"ruta", "tubo.tolvani"}}),
              "No se pudo leer " + (raiz() / "tubo.tolvani").string() + ": No es un archivo regular");
    // listar does not stop at the FIFO: it reports it as an entry with an error in place of a
    // title.
    json r = bien("tolvani_listar", json::object());
    EXPECT_EQ(r, json::parse(R"({"diagramas": [{"error": "No es un archivo regular", "ruta": "tubo.tolvani"}]})"));
}

TEST_F(Herramientas, NingunaHerramientaSeDetieneEnUnaTuberiaSinEscritor) {
    // Each call runs in a watched child: one that opens the FIFO waiting for
    // a writer fails here instead of holding the suite.
    ASSERT_EQ(::mkfifo((raiz() / "tubo.tolvani").c_str(), 0600), 0);
    // Every tool, readers as well as svg and abrir, must give this same message for the FIFO.
    const std::string esperado = "No se pudo leer " + (raiz() / "tubo.tolvani").string() + ": No es un archivo regular";
    const struct {
        const char* herramienta;
        json args;
    } casos[] = {
        {"tolvani_validar", {{"ruta", "tubo.tolvani"}}},
        {"tolvani_ejecutar", {{"ruta", "tubo.tolvani"}}},
        {"tolvani_probar_casos", {{"ruta", "tubo.tolvani"}, {"casos", json::array({json::object()})}}},
        {"tolvani_leer", {{"ruta", "tubo.tolvani"}}},
        {"tolvani_pseudocodigo", {{"ruta", "tubo.tolvani"}}},
        {"tolvani_svg", {{"ruta", "tubo.tolvani"}, {"salida", "tubo"}}},
        {"tolvani_abrir", {{"ruta", "tubo.tolvani"}}},
    };
    for (const auto& c : casos) {
        // The lambda's string is what the watched child hands back; the child keeps a hung call
        // from stopping the suite.
        const std::string r = prueba::en_hijo_vigilado([&] {
            // Should the check ever let the FIFO through, nothing is started.
            fijar_ejecutable_abrir(fs::path("/bin/true"));
            SalidaHerramienta s = llamar(c.herramienta, c.args);
            // A success becomes "respondió …", which never equals the expected text, so the
            // failure shows what came back.
            return s.fallo() ? *s.error : "respondió " + s.valor.dump();
        });
        EXPECT_EQ(r, esperado) << c.herramienta;
    }
}

TEST_F(Herramientas, UnaRutaConCaracteresDeControlSeRechazaAntesDeTocarNada) {
    // The system calls stop at a NUL: "victima.c\0.tolvani" would write
    // victima.c, "hola.tolvani\0.x" read hola.tolvani, "sub\0x" list sub. The
    // other characters name files that exist under the very name given.
    SinSustituto restaurar;
    // Content that a truncated name would read or overwrite; it is checked unchanged after every
    // character.
    const std::string VICTIMA = "int main() {}\n";
    p.escribir("victima.c", VICTIMA);
    p.escribir("victima.sh", VICTIMA);
    p.escribir("hola.tolvani", HOLA);
    p.escribir("sub/otro.tolvani", HOLA);
    const struct {
        std::string caracter;
        const char* codigo;
    } caracteres[] = {{std::string(1, '\0'), "U+0000"}, {"\x01", "U+0001"}, {"\n", "U+000A"}, {"\x1f", "U+001F"}};
    for (const auto& ch : caracteres) {
        const std::string c = ch.caracter;
        // A NUL cannot occur in a file name, but the other characters can, so those full names are
        // made to exist: the refusal then cannot come from a missing file.
        if (c[0] != '\0') {
            p.escribir("hola.tolvani" + c + ".x", HOLA);
            p.escribir("sub" + c + "x/otro.tolvani", HOLA);
            p.escribir("victima.c" + c + ".tolvani", VICTIMA);
            p.escribir("victima.sh" + c + ".svg", VICTIMA);
        }
        // For NUL this would truncate to hola.tolvani; for the others it names the file just
        // written.
        const std::string leer = "hola.tolvani" + c + ".x";
        const struct {
            const char* herramienta;
            const char* argumento;
            json args;
        } casos[] = {
            {"tolvani_validar", "ruta", {{"ruta", leer}}},
            {"tolvani_ejecutar", "ruta", {{"ruta", leer}}},
            {"tolvani_probar_casos", "ruta", {{"ruta", leer}, {"casos", json::array({json::object()})}}},
            {"tolvani_leer", "ruta", {{"ruta", leer}}},
            {"tolvani_pseudocodigo", "ruta", {{"ruta", leer}}},
            {"tolvani_guardar", "ruta", {{"programa", prog(HOLA)}, {"ruta", "victima.c" + c + ".tolvani"}}},
            {"tolvani_guardar", "ruta", {{"programa", prog(HOLA)}, {"ruta", "nuevo.py" + c + ".tolvani"}}},
            {"tolvani_guardar", "ruta", {{"ruta", "victima.c" + c + ".tolvani"}}},
            {"tolvani_svg", "salida", {{"programa", prog(HOLA)}, {"salida", "victima.sh" + c + ".svg"}}},
            {"tolvani_svg", "salida", {{"programa", prog(HOLA)}, {"salida", "nuevo" + c + ".svg"}}},
            {"tolvani_svg", "ruta", {{"ruta", leer}, {"salida", "dibujo"}}},
            {"tolvani_listar", "carpeta", {{"carpeta", "sub" + c + "x"}}},
            {"tolvani_abrir", "ruta", {{"ruta", leer}}},
        };
        // The snapshot taken before the calls; the loop below must leave it unchanged.
        const std::vector<std::string> antes = contenido();
        for (const auto& k : casos) {
            // Should the check let the path through, nothing is started.
            fijar_ejecutable_abrir(fs::path("/bin/true"));
            // The message names the argument that carried the path (ruta, salida or carpeta) and
            // the character as U+XXXX.
            EXPECT_EQ(mal(k.herramienta, k.args), "'" + std::string(k.argumento) +
                                                      "' contiene un carácter de control (" + ch.codigo +
                                                      "), que no se acepta en una ruta.")
                << k.herramienta << " " << ch.codigo;
        }
        // No file was made or removed by any call with this character.
        EXPECT_EQ(contenido(), antes) << "a file made or removed, " << ch.codigo;
        EXPECT_EQ(ProyectoTemporal::leer(raiz() / "victima.c"), VICTIMA);
        EXPECT_EQ(ProyectoTemporal::leer(raiz() / "victima.sh"), VICTIMA);
        EXPECT_EQ(ProyectoTemporal::leer(raiz() / "hola.tolvani"), HOLA);
    }
    // The same names without the character are fine.
    EXPECT_EQ(bien("tolvani_leer", {{"ruta", "hola.tolvani"}})["programa"]["title"], "Hola");
    EXPECT_EQ(bien("tolvani_listar", {{"carpeta", "sub"}})["diagramas"][0]["ruta"], "sub/otro.tolvani");
}

TEST_F(Herramientas, UnSocketNoEsUnArchivoRegular) {
    // A socket with the program extension.
    const fs::path enchufe = raiz() / "enchufe.tolvani";
    // crear_nodo returns the reason when it cannot make the node, and the test fails with that
    // reason.
    if (auto por_que = prueba::crear_nodo(prueba::NodoEspecial::Enchufe, enchufe)) FAIL() << *por_que;
    const std::string esperado = "No se pudo leer " + enchufe.string() + ": No es un archivo regular";
    // Four tools that read, all with the same message as for a FIFO.
    for (const char* herramienta : {"tolvani_abrir", "tolvani_leer", "tolvani_validar", "tolvani_pseudocodigo"})
        EXPECT_EQ(mal(herramienta, {{"ruta", "enchufe.tolvani"}}), esperado) << herramienta;
    // listar reports the socket as an entry with an error, as it does a FIFO.
    EXPECT_EQ(bien("tolvani_listar", json::object()),
              json::parse(R"({"diagramas": [{"error": "No es un archivo regular", "ruta": "enchufe.tolvani"}]})"));
}

TEST_F(Herramientas, EscribirSobreUnNodoQueNoEsArchivoNoSeDetieneNiLoReemplaza) {
    // Opening a FIFO to write would wait for a reader forever; a FIFO, socket
    // or device is refused at once instead, as the tools that read refuse
    // it, and stays where it is.
    std::optional<std::string> sin_nodo;
    // Every kind of special node is tried. Only the device may fail to be made; its reason is kept
    // so that the test is skipped after the other kinds have run.
    for (const prueba::NodoEspecial n : prueba::NODOS_ESPECIALES) {
        if (auto e = prueba::crear_nodo(n, raiz() / "nodo.tolvani")) {
            ASSERT_EQ(n, prueba::NodoEspecial::Dispositivo) << *e;
            sin_nodo = std::move(e);
            continue;
        }
        // The SVG target is a node of the same kind.
        ASSERT_FALSE(prueba::crear_nodo(n, raiz() / "nodo.svg"));
        // Both writes run in a watched child, so one that blocks on opening a FIFO fails the test
        // instead of hanging it.
        const std::string r = prueba::en_hijo_vigilado([&] {
            return mal("tolvani_guardar", {{"programa", prog(HOLA)}, {"ruta", "nodo"}}) + "|" +
                   mal("tolvani_svg", {{"programa", prog(HOLA)}, {"salida", "nodo"}});
        });
        EXPECT_EQ(r, "No se pudo escribir: No es un archivo regular|No se pudo escribir: No es un archivo regular")
            << prueba::nombre_nodo(n);
        // The node is still there, and still of the same kind.
        EXPECT_TRUE(prueba::es_nodo(n, raiz() / "nodo.tolvani")) << prueba::nombre_nodo(n);
        EXPECT_TRUE(prueba::es_nodo(n, raiz() / "nodo.svg")) << prueba::nombre_nodo(n);
        // Exactly the two nodes: no temporary file was left beside them.
        EXPECT_EQ(std::distance(fs::directory_iterator(raiz()), fs::directory_iterator()), 2);
        // Removed so that the next kind can be made under the same names.
        fs::remove(raiz() / "nodo.tolvani");
        fs::remove(raiz() / "nodo.svg");
    }
    if (sin_nodo) GTEST_SKIP() << "device case not run (needs the privilege to make one): " << *sin_nodo;
}

TEST_F(Herramientas, UnNombreAlLimiteSeGuardaUnaYOtraVez) {
    // A file name near 255 bytes: the second save replaces the first one,
    // and no temporary file stays beside it.
    for (const std::size_t largo : prueba::LARGOS_AL_LIMITE) {
        const std::string programa = prueba::nombre_largo(largo, ".tolvani");
        const std::string imagen = prueba::nombre_largo(largo, ".svg");
        for (int vez = 1; vez <= 2; ++vez) {
            // "guardado" repeats the full name, so it was neither cut nor changed, on the first
            // save or the second.
            EXPECT_EQ(bien("tolvani_guardar", {{"programa", prog(HOLA)}, {"ruta", programa}})["guardado"], programa)
                << largo << " bytes, save " << vez;
            EXPECT_EQ(bien("tolvani_svg", {{"programa", prog(HOLA)}, {"salida", imagen}})["guardado"], imagen)
                << largo << " bytes, save " << vez;
        }
        // The replaced file still reads as the program.
        EXPECT_EQ(bien("tolvani_leer", {{"ruta", programa}})["programa"]["title"], "Hola");
        EXPECT_EQ(std::distance(fs::directory_iterator(raiz()), fs::directory_iterator()), 2) << largo;
        fs::remove(raiz() / programa);
        fs::remove(raiz() / imagen);
    }
}

// ---- tolvani_leer --------------------------------------------------------------------------

TEST_F(Herramientas, Leer) {
    // HALLAZGOS has no format, version, author or description.
    p.escribir("h.tolvani", HALLAZGOS);
    // The answer carries the program and its validation, even though the program has findings.
    json r = bien("tolvani_leer", {{"ruta", "h.tolvani"}});
    EXPECT_EQ(r["validacion"]["valido"], false);
    const json& prog_v = r["programa"];
    // The missing keys are filled in the returned program: version 1 and format "tolvani".
    EXPECT_EQ(prog_v["version"], 1);
    EXPECT_EQ(prog_v["format"], "tolvani");
    // functions[1], then body[0] (the if), yes[0] (the while), body[0] (m9): the nesting comes
    // back as written.
    EXPECT_EQ(prog_v["functions"][1]["body"][0]["yes"][0]["body"][0]["id"], "m9");
    for (const char* k : {"author", "description", "format", "functions", "title", "version"})
        EXPECT_TRUE(prog_v.contains(k)) << k;
    // "programa" wins over "ruta".
    r = bien("tolvani_leer", {{"programa", prog(HOLA)}, {"ruta", "h.tolvani"}});
    EXPECT_EQ(r["programa"]["title"], "Hola");
    // With neither argument, the message names both ways to give a program.
    EXPECT_EQ(mal("tolvani_leer", json::object()), "Falta 'programa' (objeto JSON) o 'ruta' (archivo .tolvani).");
}

// ---- tolvani_ejecutar ----------------------------------------------------------------------

// The step limit's parsing runs some 140 000 steps: in prueba_herramientas_lento.cpp.

TEST_F(Herramientas, Ejecutar) {
    // The input 21 is used once, and the run prints "42".
    json r = bien("tolvani_ejecutar", {{"programa", prog(DOBLE)}, {"entradas", {21}}});
    EXPECT_EQ(r["estado"], "terminado");
    EXPECT_EQ(r["salida"], json::array({"42"}));
    EXPECT_EQ(r["entradas_usadas"], 1);
    // With no inputs, a read that needs one ends the run as faltan_entradas, with no error.
    r = bien("tolvani_ejecutar", {{"programa", prog(DOBLE)}});
    EXPECT_EQ(r["estado"], "faltan_entradas");

    // "MAIN", a blank and an empty name all run Main: names are matched without regard to case or
    // surrounding blanks, and a blank name means Main.
    for (const char* f : {"MAIN", " ", ""}) {
        r = bien("tolvani_ejecutar", {{"programa", prog(SUMA)}, {"funcion", f}});
        EXPECT_EQ(r["salida"], json::array({"3"})) << f;
    }
    // " SUMA " selects the function suma; with the inputs 4 and 5 its last output line contains "=
    // 9".
    r = bien("tolvani_ejecutar", {{"programa", prog(SUMA)}, {"funcion", " SUMA "}, {"entradas", {"4", "5"}}});
    EXPECT_EQ(r["estado"], "terminado");
    ASSERT_FALSE(r["salida"].empty());
    EXPECT_NE(r["salida"].back().get<std::string>().find("= 9"), std::string::npos) << r["salida"].dump();
    // The error repeats the name trimmed: "noexiste", without its blanks.
    EXPECT_EQ(mal("tolvani_ejecutar", {{"programa", prog(SUMA)}, {"funcion", " noexiste "}}),
              "No existe la función 'noexiste'");
}

TEST_F(Herramientas, NoEjecutaUnProgramaConHallazgos) {
    const json h = prog(HALLAZGOS);
    // The indented report that tolvani_validar gives for these findings.
    const std::string reporte = volcar_json(bien("tolvani_validar", {{"programa", h}}), true);
    // nlohmann sorts keys and volcar_json(…, true) indents by two spaces, so "errores" opens the
    // dump.
    EXPECT_EQ(reporte.substr(0, 13), "{\n  \"errores\"");
    // Both run tools refuse the program, and the error is exactly that report.
    EXPECT_EQ(mal("tolvani_ejecutar", {{"programa", h}}), reporte);
    EXPECT_EQ(mal("tolvani_probar_casos", {{"programa", h}, {"casos", {json::object()}}}), reporte);
}

// ---- tolvani_probar_casos ------------------------------------------------------------------

TEST_F(Herramientas, ProbarCasos) {
    // Five cases. The first passes; the second fails on both its expected output and its contains
    // list. The third has no name and no inputs; the fourth has a numeric name, an empty expected
    // output and an expected state. The fifth is not an object and still counts as a case with no
    // fields.
    json casos = json::parse(R"J([
      {"nombre": "pasa", "entradas": ["21"], "salida_esperada": ["42"], "contiene": ["4"]},
      {"nombre": "otra salida", "entradas": [5], "salida_esperada": ["11", "a\"b\\c\n"], "contiene": ["7", "x\u0301\u00a0\t"]},
      {"entradas": []},
      {"nombre": 7, "entradas": ["1"], "salida_esperada": [], "estado_esperado": "faltan_entradas"},
      "no es objeto"
    ])J");
    json r = bien("tolvani_probar_casos", {{"programa", prog(DOBLE)}, {"casos", casos}});
    // Every case is counted, and only the first passes.
    EXPECT_EQ(r["total"], 5);
    EXPECT_EQ(r["pasan"], 1);
    const json& res = r["resultados"];
    ASSERT_EQ(res.size(), 5u);

    EXPECT_EQ(res[0], json::parse(R"({"caso": "pasa", "estado": "terminado", "fallas": [], "pasa": true,
                                       "pasos": )" + res[0]["pasos"].dump() + R"(, "salida": ["42"]})"));
    EXPECT_EQ(res[1]["salida"], json::array({"10"}));
    EXPECT_EQ(res[1]["fallas"], json::array({
                                    R"(salida ["10"] ≠ esperada ["11", "a\"b\\c\n"])",
                                    R"(la salida no contiene "7")",
                                    "la salida no contiene \"x\\u{301}\\u{a0}\\t\"",
                                }));
    // With no inputs and no expected state, the case expects 'terminado' and gets faltan_entradas.
    EXPECT_EQ(res[2]["caso"], nullptr);
    EXPECT_EQ(res[2]["fallas"], json::array({"estado 'faltan_entradas' ≠ esperado 'terminado'"}));
    // An empty expected output passes only without output lines.
    EXPECT_EQ(res[3]["caso"], 7);
    // The input "1" prints "2". An empty salida_esperada fails because there is a line, and the
    // expected faltan_entradas doesn't match.
    EXPECT_EQ(res[3]["fallas"], json::array({R"(salida ["2"] ≠ esperada [])",
                                             "estado 'terminado' ≠ esperado 'faltan_entradas'"}));
    // The string case has no name and no inputs, like the third case.
    EXPECT_EQ(res[4]["caso"], nullptr);
    EXPECT_EQ(res[4]["estado"], "faltan_entradas");
}

TEST_F(Herramientas, ProbarCasosConErrorYFuncion) {
    json r = bien("tolvani_probar_casos",
                  {{"programa", prog(DIVIDE)}, {"casos", {{{"nombre", "e"}, {"entradas", json::array()}}}}});
    const json& caso = r["resultados"][0];
    // The division fails, and the line printed before it is kept in salida.
    EXPECT_EQ(caso["estado"], "error");
    EXPECT_EQ(caso["salida"], json::array({"antes"}));
    ASSERT_EQ(caso["fallas"].size(), 1u);
    const std::string falla = caso["fallas"][0];
    // Only the start and the end of the failure text are fixed; the error detail between them,
    // which closes with ")", is left open.
    EXPECT_EQ(falla.substr(0, 15), "estado 'error' ");
    EXPECT_NE(falla.find(") ≠ esperado 'terminado'"), std::string::npos) << falla;

    // "suma" in small letters selects the function; the numeric inputs 2 and 3 give an output
    // containing "5".
    r = bien("tolvani_probar_casos", {{"programa", prog(SUMA)},
                                      {"funcion", "suma"},
                                      {"casos", {{{"nombre", "2+3"}, {"entradas", {2, 3}}, {"contiene", {"5"}}}}}});
    EXPECT_EQ(r["pasan"], 1) << r.dump();

    // casos must be a non-empty array: null, an empty array, an object and a string are all
    // missing.
    for (json c : {json(nullptr), json::array(), json::object(), json("x")})
        EXPECT_EQ(mal("tolvani_probar_casos", {{"programa", prog(SUMA)}, {"casos", c}}), "Falta 'casos'.");
    // The function is looked up before any case is run, so an unknown name is the error even with
    // a valid casos.
    EXPECT_EQ(mal("tolvani_probar_casos", {{"programa", prog(SUMA)}, {"funcion", "nada"}, {"casos", {1}}}),
              "No existe la función 'nada'");
}

TEST_F(Herramientas, ContieneHallaElTextoDondeQuieraQueEste) {
    // Each case prints its input and looks for a text in it: the cases a
    // search that skips ahead can get wrong (overlaps, repeats, borders).
    const char* const ECO = R"J({"title": "Eco", "functions": [
      {"id": "fmain001", "name": "Main", "body": [
        {"id": "b1", "type": "declare", "names": "t", "varType": "String", "isArray": false, "size": ""},
        {"id": "b2", "type": "input", "target": "t", "prompt": "", "required": false},
        {"id": "b3", "type": "output", "expr": "t", "newline": true}]}]})J";
    // Each case pairs a line, a text to find in it, and whether it should be found.
    struct Caso {
        const char* linea;
        const char* buscado;
        bool hallado;
    } tabla[] = {
        {"abc", "", true},
        {"", "a", false},
        {"aaab", "aab", true},
        {"aabaabaaab", "aabaaab", true},
        {"abababc", "ababc", true},
        {"ababab", "ababc", false},
        {"hola mundo", "hola", true},
        {"hola mundo", "mundo", true},
        {"hola mundo", "mundos", false},
        {"aaaa", "aaaaa", false},
        {"x ⇒ y", "⇒ y", true},
        {"abcabdabcabcabd", "abcabcabd", true},
        {"abcabdabcabcab", "abcabcabd", false},
    };
    json casos = json::array();
    // Each case has the line as its only input and the text as its only contains item, so "pasa"
    // is just whether the text was found.
    for (const Caso& c : tabla) casos.push_back({{"entradas", {c.linea}}, {"contiene", {c.buscado}}});
    const json r = bien("tolvani_probar_casos", {{"programa", prog(ECO)}, {"casos", casos}});
    ASSERT_EQ(r["resultados"].size(), std::size(tabla));
    for (std::size_t i = 0; i < std::size(tabla); ++i)
        EXPECT_EQ(r["resultados"][i]["pasa"], tabla[i].hallado)
            << tabla[i].linea << " / " << tabla[i].buscado << ": " << r["resultados"][i].dump();
}

// ---- tolvani_listar ------------------------------------------------------------------------

TEST_F(Herramientas, Listar) {
    // Files in .git, target and node_modules, the upper-case "f.TOLVANI" and both links that lead
    // outside must all be absent from the listing.
    p.escribir("a.tolvani", HOLA);
    p.escribir("a/b.tolvani", HALLAZGOS);
    p.escribir("roto.tolvani", "{no json");
    p.escribir(".git/c.tolvani", HOLA);
    p.escribir("target/d.tolvani", HOLA);
    p.escribir("node_modules/e.tolvani", HOLA);
    p.escribir("f.TOLVANI", HOLA);
    std::ofstream(p.fuera() / "x.tolvani") << HOLA;
    fs::create_symlink(p.fuera(), raiz() / "sal");
    fs::create_symlink(p.fuera() / "x.tolvani", raiz() / "x.tolvani");

    json r = bien("tolvani_listar", json::object());
    // Compared as a whole array, so order counts: "a/b.tolvani" comes before "a.tolvani", as it
    // does in a comparison by path part ("a" before "a.tolvani"), not by raw bytes. A broken file
    // is listed with the parser's message in place of a title.
    json esperado = json::parse(R"({"diagramas": [
        {"funciones": 2, "ruta": "a/b.tolvani", "titulo": "Con errores", "valido": false},
        {"funciones": 1, "ruta": "a.tolvani", "titulo": "Hola", "valido": true},
        {"error": "El archivo no es un programa Tolvani válido: key must be a string at line 1 column 2",
         "ruta": "roto.tolvani"}]})");
    EXPECT_EQ(r, esperado) << r.dump(2);

    // carpeta restricts the listing to that folder, and the paths stay relative to the root.
    r = bien("tolvani_listar", {{"carpeta", "a"}});
    EXPECT_EQ(r["diagramas"].size(), 1u);
    EXPECT_EQ(r["diagramas"][0]["ruta"], "a/b.tolvani");
    // A folder that doesn't exist, or a file given as carpeta, gives an empty list, not an error.
    EXPECT_EQ(bien("tolvani_listar", {{"carpeta", "no-existe"}}), json::parse(R"({"diagramas": []})"));
    EXPECT_EQ(bien("tolvani_listar", {{"carpeta", "a.tolvani"}}), json::parse(R"({"diagramas": []})"));
    // A link folder that leads outside and ".." are refused like any other path.
    EXPECT_EQ(mal("tolvani_listar", {{"carpeta", "sal"}}), fuera_de("sal"));
    EXPECT_EQ(mal("tolvani_listar", {{"carpeta", ".."}}), fuera_de(".."));
}

// ---- tolvani_pseudocodigo and tolvani_svg ----------------------------------------------

TEST_F(Herramientas, Pseudocodigo) {
    // Pseudocode is produced even for a program with findings.
    json r = bien("tolvani_pseudocodigo", {{"programa", prog(HALLAZGOS)}});
    ASSERT_TRUE(r.is_string());
    EXPECT_NE(r.get<std::string>().find("Algoritmo"), std::string::npos);
}

TEST_F(Herramientas, Svg) {
    // The output gets ".svg" and its folder is created; the SVG title joins the program title and
    // the function name.
    json r = bien("tolvani_svg", {{"programa", prog(HOLA)}, {"salida", "img/main"}});
    EXPECT_EQ(r, json::parse(R"({"guardado": "img/main.svg"})"));
    const std::string svg = ProyectoTemporal::leer(raiz() / "img/main.svg");
    EXPECT_NE(svg.find("<title>Hola — Main</title>"), std::string::npos);

    // ".png" is replaced by ".svg". " SUMA " selects suma, and the title uses the stored name
    // "suma".
    r = bien("tolvani_svg", {{"programa", prog(SUMA)}, {"salida", "s.png"}, {"funcion", " SUMA "}});
    EXPECT_EQ(r["guardado"], "s.svg");
    EXPECT_NE(ProyectoTemporal::leer(raiz() / "s.svg").find("<title>Suma — suma</title>"), std::string::npos);

    // Unlike the run tools, this error repeats the function name with its blanks.
    EXPECT_EQ(mal("tolvani_svg", {{"programa", prog(HOLA)}, {"salida", "x"}, {"funcion", " nada "}}),
              "No existe la función ' nada '");
    EXPECT_EQ(mal("tolvani_svg", {{"programa", prog(HOLA)}}), "Falta 'salida'.");
    // An empty salida is refused as outside the project, not as missing.
    EXPECT_EQ(mal("tolvani_svg", {{"programa", prog(HOLA)}, {"salida", ""}}), fuera_de(""));
}

// ---- tolvani_abrir -------------------------------------------------------------------------

TEST_F(Herramientas, AbrirArchivoQueNoExiste) {
    // The message gives the absolute path of the missing file.
    EXPECT_EQ(mal("tolvani_abrir", {{"ruta", "nada.tolvani"}}), "No existe " + (raiz() / "nada.tolvani").string());
    EXPECT_EQ(mal("tolvani_abrir", json::object()), "Falta 'ruta'.");
    EXPECT_EQ(mal("tolvani_abrir", {{"ruta", "../proj2"}}), fuera_de("../proj2"));
}

// Whether `listo` holds within `limite`, asked every 10 ms.
bool hasta(const std::function<bool()>& listo, std::chrono::seconds limite = std::chrono::seconds(30)) {
    // A steady_clock deadline, so changes to the wall clock don't shorten or stretch the wait.
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!listo()) {
        // The deadline is checked only after a false answer, so listo is always asked at least
        // once, and a true answer always wins.
        if (std::chrono::steady_clock::now() > fin) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(Herramientas, AbrirIniciaElProgramaYNoDejaZombi) {
    SinSustituto restaurar;
    // A stand-in for the editor that leaves a mark beside the file it is
    // given. It stays open, as the editor would, until the test lets it go
    // (or 30 s pass): an answer that waited for it would find the mark made.
    const fs::path marca = p.base() / "editor.sh";
    // It waits up to 3000 rounds of 0.01 s for "$1.sigue", then writes its argument into
    // "$1.abierto".
    std::ofstream(marca) << "#!/bin/sh\n"
                            "i=0\n"
                            "while [ ! -e \"$1.sigue\" ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i + 1)); done\n"
                            "echo \"$1\" > \"$1.abierto\"\n"
                            "echo salida\n";
    // owner_all replaces the permissions with read, write and execute for the owner, so the script
    // can be run.
    fs::permissions(marca, fs::perms::owner_all);
    fijar_ejecutable_abrir(marca);
    p.escribir("d/hola.tolvani", HOLA);
    const fs::path abierto = raiz() / "d/hola.tolvani.abierto";

    json r = bien("tolvani_abrir", {{"ruta", "d/hola.tolvani"}});
    // The answer gives the path relative to the root.
    EXPECT_EQ(r, json::parse(R"({"abierto": "d/hola.tolvani"})"));
    // The script is still waiting for ".sigue", so no mark means the call returned without waiting
    // for it.
    EXPECT_FALSE(fs::exists(abierto)) << "the answer waited for the editor";

    p.escribir("d/hola.tolvani.sigue", "");
    // The script receives the absolute path of the file.
    const std::string esperado = (raiz() / "d/hola.tolvani").string() + "\n";
    EXPECT_TRUE(hasta([&] { return fs::exists(abierto) && ProyectoTemporal::leer(abierto) == esperado; }));
    // The child is reaped by the server itself: asked without reaping
    // (WNOWAIT), this process soon has no child left, not even a zombie.
    EXPECT_TRUE(hasta([] {
        siginfo_t info{};
        errno = 0;
        // WNOWAIT leaves any zombie where it is, so ECHILD can only mean that no child remains at
        // all.
        return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
    }));

    // An executable that doesn't exist is reported with the system's error text.
    fijar_ejecutable_abrir(p.base() / "no-existe");
    EXPECT_EQ(mal("tolvani_abrir", {{"ruta", "d"}}), "No se pudo abrir Tolvani: No such file or directory");
}

TEST_F(Herramientas, ElEditorRecibeSusFlujosYElArchivoNadaMas) {
    SinSustituto restaurar;
    fijar_ejecutable_abrir(fs::path(TOLVANI_LISTAR_DESCRIPTORES));
    p.escribir("d/hola.tolvani", HOLA);
    // A descriptor the server inherited without close-on-exec, as a client
    // may leave one open: it must not reach the editor.
    const int heredado = ::open(raiz().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(heredado, 0);
    // Checks that the flag really is clear, or the test would prove nothing.
    ASSERT_EQ(::fcntl(heredado, F_GETFD) & FD_CLOEXEC, 0);
    bien("tolvani_abrir", {{"ruta", "d/hola.tolvani"}});
    ::close(heredado);

    // The stand-in writes its list as it ends; wait for it (a bound against
    // a hang, not a measure).
    const fs::path lista = raiz() / "d/hola.tolvani.fds";
    // Up to 600 waits of 100 ms.
    for (int i = 0; i < 600 && !fs::exists(lista); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char nuestro_error[4096];
    // The target of this process's standard error; readlink does not add a NUL, hence the string
    // of n bytes.
    const ssize_t n = ::readlink("/proc/self/fd/2", nuestro_error, sizeof nuestro_error);
    ASSERT_GT(n, 0);
    // Input and output on the null device, standard error inherited, the
    // checked file on its agreed number.
    EXPECT_EQ(ProyectoTemporal::leer(lista), "0 /dev/null\n1 /dev/null\n2 " + std::string(nuestro_error, n) + "\n3 " +
                                                (raiz() / "d/hola.tolvani").string() + "\n");
}

// This process has no child left, not even a zombie (asked without reaping).
bool sin_hijos() {
    // The same check as the one used after tolvani_abrir above.
    siginfo_t info{};
    errno = 0;
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

// Each editor takes a window of its own: a client that asks again and again
// gets the first few, then a refusal until one of them ends.
TEST_F(Herramientas, AbrirNoPasaDeSusVentanasYRecuperaLasQueTerminan) {
    SinSustituto restaurar;
    // A stand-in that stays open until its file has a ".cierra" beside it
    // (or 30 s pass).
    const fs::path editor = p.base() / "editor.sh";
    // It waits up to 3000 rounds of 0.01 s for "$1.cierra" and then ends.
    std::ofstream(editor) << "#!/bin/sh\n"
                             "i=0\n"
                             "while [ ! -e \"$1.cierra\" ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i + 1)); done\n";
    fs::permissions(editor, fs::perms::owner_all);
    fijar_ejecutable_abrir(editor);
    // Writes a valid program under the name and asks to open it.
    auto abrir = [&](const std::string& nombre) {
        p.escribir(nombre, HOLA);
        return llamar("tolvani_abrir", {{"ruta", nombre}});
    };
    // The refusal names the maximum and the absolute path that was asked for.
    auto lleno = [&](const std::string& nombre) {
        return "No se pudo abrir Tolvani: ya hay " + std::to_string(MAX_VENTANAS_ABIERTAS) +
               " ventanas abiertas desde este servidor, el máximo; cierra una para abrir " + (raiz() / nombre).string();
    };
    auto cerrar = [&](const std::string& nombre) { p.escribir(nombre + ".cierra", ""); };

    // Two rounds: the second shows that every window of the first came back.
    for (const char* ronda : {"a", "b"}) {
        SCOPED_TRACE(ronda);
        std::vector<std::string> abiertos;
        for (int i = 0; i < MAX_VENTANAS_ABIERTAS; ++i) {
            abiertos.push_back(ronda + std::to_string(i) + ".tolvani");
            // The reaper gives a place back just after the wait that ended
            // the round before returns.
            SalidaHerramienta s;
            // Retried, because in the second round a place may only come back after the previous
            // wait; s keeps the last answer for the message.
            EXPECT_TRUE(hasta([&] { return !(s = abrir(abiertos.back())).fallo(); })) << s.error.value_or("");
            EXPECT_EQ(s.valor, json({{"abierto", abiertos.back()}}));
        }
        const std::string otra = std::string(ronda) + "_otra.tolvani";
        // One call past MAX_VENTANAS_ABIERTAS is refused.
        EXPECT_EQ(abrir(otra).error, lleno(otra));

        // One ends: once it is reaped its place serves the next call, and
        // only that one.
        cerrar(abiertos[0]);
        // Retried until the closed editor is reaped and its place comes back.
        EXPECT_TRUE(hasta([&] { return !abrir(otra).fallo(); }));
        // The new window takes the old one's place in the list, so the end of the round closes it
        // too.
        abiertos[0] = otra;
        const std::string tercera = std::string(ronda) + "_tercera.tolvani";
        // Only one place came back, so the next call is refused again.
        EXPECT_EQ(abrir(tercera).error, lleno(tercera));

        // All end: every place comes back for the next round.
        for (const std::string& n : abiertos) cerrar(n);
        // Once every editor has ended and been reaped, no child remains for the next round.
        EXPECT_TRUE(hasta(sin_hijos));
    }
}

}  // namespace
}  // namespace tolvani
