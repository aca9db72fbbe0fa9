// Project paths (confinement), program arguments, listing and lists of texts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "mcp/rutas.hpp"
#include "proyecto_temporal.hpp"

namespace tolvani {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using prueba::ProyectoTemporal;
using prueba::SUMA;

// A minimal valid program (format, version, title "Hola" and a Main with one output block); it is
// written outside the root as a target for escaping links and passed inline to the loader, whose
// tests check its title.
const char* const PROGRAMA_HOLA = R"({
  "format": "tolvani", "version": 1, "title": "Hola",
  "functions": [{"id": "fmain001", "name": "Main", "body": [
    {"id": "b1", "type": "output", "expr": "\"Hola\"", "newline": true}]}]
})";

// The exact rejection text the tests compare against. It quotes the argument as given, untrimmed,
// so " ../proj2 " keeps its spaces in the message, and the root as a plain string.
std::string fuera_de(const std::string& arg, const fs::path& raiz) {
    return "La ruta '" + arg + "' está fuera del proyecto (" + raiz.string() + ").";
}

// Each test gets a fresh ProyectoTemporal. raiz() is its root, fuera() is a folder beside it that
// "../fuera" reaches, and base() is the folder holding both.
class Rutas : public ::testing::Test {
protected:
    ProyectoTemporal p;
    const fs::path& raiz() { return p.raiz(); }
};

// Every accepted argument must resolve to one absolute path inside the root. Surrounding spaces
// are trimmed, including no-break and ideographic ones. Lexical ".." is resolved, a link that
// points inside yields its target's path, "" and "." mean the root, and folders that do not exist
// yet are still accepted.
TEST_F(Rutas, DentroDelProyecto) {
    fs::create_directories(raiz() / "diagramas");
    // Because "atajo" points inside, "atajo/a.tolvani" must come back as the real path a, not
    // through the link.
    fs::create_symlink(raiz() / "diagramas", raiz() / "atajo");
    const fs::path a = raiz() / "diagramas" / "a.tolvani";
    struct Caso {
        std::string arg;
        fs::path esperado;
    } casos[] = {
        {"diagramas/a.tolvani", a},
        {"./diagramas/a.tolvani", a},
        {"x/../diagramas/a.tolvani", a},
        {"diagramas/x/../a.tolvani", a},
        {" \u00a0diagramas/a.tolvani\u3000", a},
        {a.string(), a},
        {"atajo/a.tolvani", a},  // a link that stays inside
        {"", raiz()},
        {".", raiz()},
        {"diagramas/", raiz() / "diagramas"},
        {"nuevo/mas/hondo/b.tolvani", raiz() / "nuevo/mas/hondo/b.tolvani"},
    };
    for (const Caso& c : casos) {
        auto r = mcp_ruta_en_proyecto(raiz(), c.arg);
        // ASSERT stops the loop at the first refusal and prints the error, since a later *r.valor
        // would be empty.
        ASSERT_TRUE(r) << c.arg << ": " << r.error;
        EXPECT_EQ(*r.valor, c.esperado) << c.arg;
    }
}

// Every escape, whether lexical, absolute or through a link, must fail with exactly the fuera_de
// text and no other error.
TEST_F(Rutas, CadaSalidaDelProyectoSeRechaza) {
    const fs::path fuera = p.fuera();
    std::ofstream(fuera / "secreto.tolvani") << PROGRAMA_HOLA;
    fs::create_directories(raiz() / "sub" / "hondo");
    fs::create_symlink(fuera, raiz() / "sal");                                 // folder outside
    fs::create_symlink("../fuera", raiz() / "relativo");                        // relative target
    fs::create_symlink(fuera, raiz() / "sub" / "hondo" / "sal2");              // at depth
    fs::create_symlink(fuera / "no-existe", raiz() / "colgante");               // dangling folder
    fs::create_symlink(fuera / "secreto.tolvani", raiz() / "archivo.tolvani");  // file outside
    fs::create_symlink(fuera / "nuevo.tolvani", raiz() / "nuevo.tolvani");      // dangling file
    // A link to itself can never be resolved; it still has to give the outside message rather than
    // a loop error.
    fs::create_symlink("bucle", raiz() / "bucle");                              // a loop

    const std::string casos[] = {
        "../proj2/a.tolvani",
        "../fuera/a.tolvani",
        (p.base() / "proj2" / "a.tolvani").string(),  // sibling whose name starts with the root's
        (p.base() / "proj2").string(),
        "/etc/passwd",
        "a/../../fuera/x.tolvani",
        "../../../../../../../../../../../etc",
        "..",
        " ../proj2 ",
        "sal",
        "sal/a.tolvani",
        "sal/n1/a.tolvani",
        "sal/n1/n2/n3/a.tolvani",  // folders still to be created below the link
        "relativo/a.tolvani",
        "relativo/n1/n2/a.tolvani",
        "sub/hondo/sal2/a.tolvani",
        "sub/hondo/sal2/n1/n2/a.tolvani",
        "colgante",
        "colgante/a.tolvani",
        "colgante/n1/n2/a.tolvani",
        "archivo.tolvani",
        "nuevo.tolvani",
        "bucle",
        "bucle/a.tolvani",
    };
    for (const std::string& arg : casos) {
        auto r = mcp_ruta_en_proyecto(raiz(), arg);
        // On an unexpected success the resolved path is printed to show where the escape landed.
        EXPECT_FALSE(r) << arg << " -> " << (r ? r.valor->string() : "");
        EXPECT_EQ(r.error, fuera_de(arg, raiz())) << arg;
    }
}

// With an extension the last component is given it before the check. "x" becomes "x.tolvani",
// which is the link outside, so it is refused. Arguments that name the root itself ("", ".",
// "sub/..", the root) cannot become a file and get the outside message too.
TEST_F(Rutas, DestinoConExtension) {
    fs::create_symlink(p.fuera() / "x.tolvani", raiz() / "x.tolvani");
    // The extension is set before the check: "x" would land on the link.
    for (const std::string& arg : std::vector<std::string>{"x", "", ".", "sub/..", raiz().string()}) {
        auto r = mcp_ruta_en_proyecto(raiz(), arg, ".tolvani");
        EXPECT_FALSE(r) << arg;
        EXPECT_EQ(r.error, fuera_de(arg, raiz()));
    }
    // "d" does not exist yet and ".txt" is replaced, giving d/a.tolvani.
    auto r = mcp_ruta_en_proyecto(raiz(), "d/a.txt", ".tolvani");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r.valor, raiz() / "d" / "a.tolvani");
    // Only the last extension is replaced: "a.tolvani.bak" keeps ".tolvani" as part of its stem.
    r = mcp_ruta_en_proyecto(raiz(), "a.tolvani.bak", ".tolvani");
    EXPECT_EQ(*r.valor, raiz() / "a.tolvani.tolvani");
    // An extension differing only in case is still replaced, so the result is written in
    // lowercase.
    r = mcp_ruta_en_proyecto(raiz(), "a.TOLVANI", ".tolvani");
    EXPECT_EQ(*r.valor, raiz() / "a.tolvani");
}

// A root of "" or "/" gives nothing to confine to, and both are refused.
TEST_F(Rutas, RaizSinComponentes) {
    auto r = mcp_ruta_en_proyecto("", "a.tolvani");
    EXPECT_FALSE(r);
    EXPECT_FALSE(mcp_ruta_en_proyecto("/", "a.tolvani"));
}

// Inside the root the path comes back relative, the root itself gives an empty path, and an
// outside path such as the sibling proj2 is returned unchanged rather than as "../proj2".
TEST_F(Rutas, RelativaAlProyecto) {
    EXPECT_EQ(ruta_relativa(raiz(), raiz() / "a" / "b.tolvani"), fs::path("a/b.tolvani"));
    EXPECT_EQ(ruta_relativa(raiz(), raiz()), fs::path());
    EXPECT_EQ(ruta_relativa(raiz(), p.base() / "proj2" / "x"), p.base() / "proj2" / "x");
}

// ---- mcp_cargar_programa ------------------------------------------------------

TEST_F(Rutas, CargarPrograma) {
    p.escribir("a.tolvani", PROGRAMA_HOLA);
    // Byte 0xFF cannot occur in UTF-8, so reading this file must fail with the UTF-8 message.
    p.escribir("mal.tolvani", std::string("{\"title\": \"\xff\"}"));
    fs::create_directories(raiz() / "carpeta");

    // A case succeeds when titulo is non-empty. Otherwise error is compared as a prefix of the
    // failure text.
    struct Caso {
        json args;
        std::string titulo;  // empty: fails
        std::string error;   // prefix of the failure text
    } casos[] = {
        {json::parse(PROGRAMA_HOLA), "Hola", ""},
        {PROGRAMA_HOLA, "Hola", ""},
        {json::parse(SUMA), "Suma", ""},  // without format and version
        {{{"programa", nullptr}, {"ruta", "a.tolvani"}}, "Hola", ""},
        {{{"programa", json::parse(PROGRAMA_HOLA)}, {"ruta", "no-existe.tolvani"}}, "Hola", ""},
        {{{"programa", "no json"}}, "", "'programa' no es JSON: expected ident at line 1 column 2"},
        {{{"programa", json::array()}}, "", "'programa' no es un objeto JSON."},
        {{{"programa", "[\"tolvani\", 1, \"t\", \"\", \"\", []]"}}, "", "'programa' no es un objeto JSON."},
        {{{"programa", 5}}, "", "'programa' no es un objeto JSON."},
        {{{"programa", "\"texto\""}}, "", "'programa' no es un objeto JSON."},
        {{{"programa", {{"format", "otro"}, {"functions", json::array()}}}}, "",
         "El archivo no es un programa Tolvani válido"},
        {{{"programa", "null"}}, "", "El archivo no es un programa Tolvani válido"},
        {{{"ruta", 5}}, "", "Falta 'programa' (objeto JSON) o 'ruta' (archivo .tolvani)."},
        {nullptr, "", "Falta 'programa' (objeto JSON) o 'ruta' (archivo .tolvani)."},
        {json::array(), "", "Falta 'programa' (objeto JSON) o 'ruta' (archivo .tolvani)."},
        {json::object(), "", "Falta 'programa' (objeto JSON) o 'ruta' (archivo .tolvani)."},
        {{{"ruta", "../fuera/a.tolvani"}}, "", fuera_de("../fuera/a.tolvani", raiz())},
        {{{"ruta", "carpeta"}}, "", "No se pudo leer " + (raiz() / "carpeta").string() + ": Is a directory"},
        {{{"ruta", "nada.tolvani"}}, "",
         "No se pudo leer " + (raiz() / "nada.tolvani").string() + ": No such file or directory"},
        {{{"ruta", "mal.tolvani"}}, "",
         "No se pudo leer " + (raiz() / "mal.tolvani").string() + ": El archivo no es texto UTF-8 válido"},
    };
    // An inline "programa" wins over "ruta", as the case with a missing file shows; a null
    // "programa" falls back to "ruta". JSON text shaped as an array is refused even if its items
    // look like a program.
    for (const Caso& c : casos) {
        // A bare text stands for {"programa": text}.
        json args = c.args.is_string() ? json{{"programa", c.args}} : c.args;
        // Program objects written bare in the table (with "format", or like SUMA with a "title"
        // but no "format") are wrapped here. Objects whose key is already "programa" are left
        // alone.
        if (c.args.is_object() && c.args.contains("format")) args = {{"programa", c.args}};
        if (c.args.is_object() && c.args.contains("title") && !c.args.contains("format"))
            args = {{"programa", c.args}};
        ProgramaLeido r = mcp_cargar_programa(raiz(), args);
        if (c.titulo.empty()) {
            EXPECT_FALSE(r.programa) << args.dump();
            // Only the prefix is compared, so parser details after it may change.
            EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << r.error;
        } else {
            ASSERT_TRUE(r.programa) << args.dump() << ": " << r.error;
            EXPECT_EQ(r.programa->title, c.titulo);
        }
    }
}

// Opening a FIFO with no writer for reading would block. The loader must refuse it as not a
// regular file, and this test would hang if it did not.
TEST_F(Rutas, UnaTuberiaNoBloquea) {
    ASSERT_EQ(::mkfifo((raiz() / "tubo.tolvani").c_str(), 0600), 0);
    ProgramaLeido r = mcp_cargar_programa(raiz(), {{"ruta", "tubo.tolvani"}});
    EXPECT_FALSE(r.programa);
    EXPECT_EQ(r.error, "No se pudo leer " + (raiz() / "tubo.tolvani").string() + ": No es un archivo regular");
}

// ---- mcp_argumento_funcion --------------------------------------------------------

TEST_F(Rutas, ArgumentoFuncion) {
    // Format and version are set on SUMA's value before programa_de_valor reads it.
    json valor = json::parse(SUMA);
    valor["format"] = "tolvani";
    valor["version"] = 1;
    ProgramaLeido leido = programa_de_valor(valor);
    ASSERT_TRUE(leido.programa) << leido.error;
    const auto& funciones = leido.programa->functions;
    // nombre is the chosen function, or nullopt when none is chosen.
    struct Caso {
        json args;
        std::optional<std::string> nombre;
        std::string error;
    } casos[] = {
        {nullptr, std::nullopt, ""},
        {json::array({"suma"}), std::nullopt, ""},
        {json::object(), std::nullopt, ""},
        {{{"funcion", 3}}, std::nullopt, ""},
        {{{"funcion", ""}}, std::nullopt, ""},
        {{{"funcion", " \u00a0 "}}, std::nullopt, ""},
        {{{"funcion", " MAIN "}}, std::nullopt, ""},
        {{{"funcion", "mAiN"}}, std::nullopt, ""},
        {{{"funcion", "SUMA"}}, "suma", ""},
        {{{"funcion", " suma\t"}}, "suma", ""},
        {{{"funcion", " nada "}}, std::nullopt, "No existe la función 'nada'"},
    };
    for (const Caso& c : casos) {
        auto r = mcp_argumento_funcion(funciones, c.args);
        if (c.error.empty()) {
            ASSERT_TRUE(r) << c.args.dump();
            EXPECT_EQ(*r.valor, c.nombre) << c.args.dump();
        } else {
            EXPECT_FALSE(r);
            EXPECT_EQ(r.error, c.error);
        }
    }
}

TEST(ListaDeTextos, ElementosYOtrosValores) {
    // Each array element becomes a text: strings stay raw, and other values are dumped compactly
    // with object keys sorted, so {"b": 1, "a": [2]} gives {"a":[2],"b":1}. Anything that is not
    // an array gives an empty list.
    EXPECT_EQ(lista_de_textos(json::parse(R"(["a", 5, true, null, {"b": 1, "a": [2]}, [1, "x"], ""])")),
              (std::vector<std::string>{"a", "5", "true", "null", R"({"a":[2],"b":1})", R"([1,"x"])", ""}));
    for (const char* t : {"null", "\"a\"", "5", "{\"a\": [\"x\"]}"})
        EXPECT_TRUE(lista_de_textos(json::parse(t)).empty()) << t;
}

// ---- listar_programas --------------------------------------------------------------

std::vector<std::string> relativas(const fs::path& raiz, const std::vector<fs::path>& rutas) {
    // Relative strings make the expected listings readable and independent of where the temporary
    // root lies.
    std::vector<std::string> r;
    for (const fs::path& x : rutas) r.push_back(ruta_relativa(raiz, x).string());
    return r;
}

TEST_F(Rutas, ListarProgramas) {
    for (const char* f : {"a.tolvani", "a/b.tolvani", ".oculta/c.tolvani", "target/d.tolvani",
                          "node_modules/e.tolvani", "f.TOLVANI", "z.txt", ".x.tolvani/dentro.tolvani",
                          "g.tolvani/h.tolvani", "n1/n2/n3/n4/n5/n6/seis.tolvani",
                          "n1/n2/n3/n4/n5/n6/n7/siete.tolvani", "ab.tolvani"})
        p.escribir(f, "{}");
    std::vector<fs::path> rutas;
    listar_programas(raiz(), rutas, 0, raiz());
    // Paths are ordered component by component: "a" sorts before "a.tolvani", so "a/b.tolvani"
    // comes first, although as whole strings '.' sorts before '/'. "f.TOLVANI" and "z.txt" are
    // left out, and a file under six folders is listed but one under seven is not.
    EXPECT_EQ(relativas(raiz(), rutas),
              (std::vector<std::string>{".x.tolvani", "a/b.tolvani", "a.tolvani", "ab.tolvani", "g.tolvani/h.tolvani",
                                        "n1/n2/n3/n4/n5/n6/seis.tolvani"}))
        << "component order, hidden/target/node_modules skipped, depth six";
    std::vector<fs::path> nada;
    // A start that does not exist, or that is a file, adds nothing.
    listar_programas(raiz() / "no-existe", nada, 0, raiz());
    listar_programas(raiz() / "a.tolvani", nada, 0, raiz());
    EXPECT_TRUE(nada.empty());
}

// Links that lead outside (folder, file or dangling) are skipped. Links inside are followed, and
// results keep the link's own path, as atajo/a.tolvani and enlace.tolvani show.
TEST_F(Rutas, ListarNoSigueEnlacesAfuera) {
    p.escribir("dentro/a.tolvani", "{}");
    std::ofstream(p.fuera() / "x.tolvani") << PROGRAMA_HOLA;
    fs::create_symlink(p.fuera(), raiz() / "sal");
    fs::create_symlink(p.fuera() / "x.tolvani", raiz() / "afuera.tolvani");
    fs::create_symlink(p.fuera() / "nada.tolvani", raiz() / "colgante.tolvani");
    fs::create_symlink(raiz() / "dentro", raiz() / "atajo");
    fs::create_symlink(raiz() / "dentro" / "a.tolvani", raiz() / "enlace.tolvani");
    std::vector<fs::path> rutas;
    listar_programas(raiz(), rutas, 0, raiz());
    EXPECT_EQ(relativas(raiz(), rutas),
              (std::vector<std::string>{"atajo/a.tolvani", "dentro/a.tolvani", "enlace.tolvani"}));
}

}  // namespace
}  // namespace tolvani
