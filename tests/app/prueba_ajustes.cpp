/*
 * Checks how settings move between Ajustes and ajustes.json: the defaults when no file exists, the
 * exact text written, which texts are accepted and which are rejected whole, the recent-files list
 * and where the folder lies. Every test runs inside EntornoApp, so leer_ajustes, guardar_ajustes
 * and agregar_reciente only touch the temporary XDG_CONFIG_HOME.
 */
#include <sys/stat.h>

#include "app/ajustes.hpp"
#include "entorno.hpp"

namespace tolvani::prueba {
namespace {

// Exact text for Ajustes{}: ten lines, two-space indent, no final newline; the defaults are an
// empty model, no recent files, speed 1, the first three flags true and the last two false.
const char* const TEXTO_POR_DEFECTO =
    "{\n"
    "  \"modelo\": \"\",\n"
    "  \"recientes\": [],\n"
    "  \"velocidad\": 1,\n"
    "  \"fijo_izq\": true,\n"
    "  \"fijo_der\": true,\n"
    "  \"depurar\": true,\n"
    "  \"consola_min\": false,\n"
    "  \"oscuro\": false\n"
    "}";

using Ajustes_ = EntornoApp;

TEST_F(Ajustes_, SinArchivoDaLosValoresPorDefectoYGuardarlosEscribeDiezLineas) {
    EXPECT_EQ(leer_ajustes(), Ajustes{});
    EXPECT_FALSE(fs::exists(carpeta()));  // reading creates nothing

    guardar_ajustes(Ajustes{});
    EXPECT_EQ(leer_archivo(ajustes_json()), TEXTO_POR_DEFECTO);
    // Masking with 0777 drops the file-type bits: the folder must be 0700 and the file 0600.
    struct stat st {};
    ASSERT_EQ(::stat(carpeta().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(ajustes_json().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(leer_ajustes(), Ajustes{});
}

TEST_F(Ajustes_, FormatoConListaYEscapes) {
    Ajustes a;
    a.modelo = "m\"1";
    a.recientes = {"C:\\x\\a.tolvani", "/tmp/ñ.tolvani"};
    a.velocidad = 9;
    a.oscuro = true;
    // Quote and backslash get a backslash, ñ stays raw UTF-8, and a non-empty list puts one entry
    // per line at four spaces while an empty one stays [].
    EXPECT_EQ(ajustes_a_texto(a),
              "{\n"
              "  \"modelo\": \"m\\\"1\",\n"
              "  \"recientes\": [\n"
              "    \"C:\\\\x\\\\a.tolvani\",\n"
              "    \"/tmp/ñ.tolvani\"\n"
              "  ],\n"
              "  \"velocidad\": 9,\n"
              "  \"fijo_izq\": true,\n"
              "  \"fijo_der\": true,\n"
              "  \"depurar\": true,\n"
              "  \"consola_min\": false,\n"
              "  \"oscuro\": true\n"
              "}");
    EXPECT_EQ(ajustes_de_texto(ajustes_a_texto(a)), a);
}

// Missing keys give speed 0 and Ajustes{} for the rest, so {} yields speed 0, not 1. Unknown keys
// and keys differing only in case are skipped; the array form is positional. Ten recent files are
// kept as read. Entries with a character below U+0020 are dropped one by one while U+007F stays:
// of six entries only /a.tolvani and /b\x7f.tolvani remain.
TEST_F(Ajustes_, ArchivosUtilizables) {
    Ajustes solo_oscuro;  // absent keys: speed 0, the rest as an unusable file
    solo_oscuro.velocidad = 0;
    solo_oscuro.oscuro = true;
    Ajustes veloz9;
    veloz9.velocidad = 9;
    Ajustes vacio;
    vacio.velocidad = 0;
    Ajustes arreglo;
    arreglo.modelo = "m";
    arreglo.recientes = {"a"};
    arreglo.velocidad = 3;
    Ajustes sin_control;  // a recent path with a control character names no file
    sin_control.velocidad = 0;
    sin_control.recientes = {"/a.tolvani", "/b\x7f.tolvani"};
    Ajustes largos;
    largos.velocidad = 0;
    for (int i = 0; i < 10; ++i) largos.recientes.push_back(std::string(1, char('a' + i)));

    const struct {
        const char* texto;
        Ajustes esperado;
    } casos[] = {
        {"{\"oscuro\": true}", solo_oscuro},
        {" \n\t{\"oscuro\":true} \n", solo_oscuro},
        {"{\"velocidad\": 9}", veloz9},
        {"{}", vacio},
        {"{\"otra\": {\"x\": [1, null]}, \"oscuro\": true, \"Oscuro\": 5}", solo_oscuro},
        {"[\"m\", [\"a\"], 3]", arreglo},
        {"{\"recientes\": [\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\"]}", largos},
        {"{\"recientes\": [\"/src/main.c\\u0000.tolvani\", \"/a.tolvani\", \"/x\\n.tolvani\", \"\\u0001\", "
         "\"/b\\u007f.tolvani\", \"/y.tolvani\\u001f\"]}",
         sin_control},
    };
    for (const auto& c : casos) {
        auto a = ajustes_de_texto(c.texto);
        ASSERT_TRUE(a) << c.texto;
        EXPECT_EQ(*a, c.esperado) << c.texto;
    }
}

// Any one bad value rejects the whole text: a negative, fractional, decimal-point, exponent,
// quoted or over-64-bit speed; a non-boolean flag; a repeated key; a trailing comma or trailing
// text; a non-string recent entry; a null model; nine array elements; a bare string or boolean;
// empty or unterminated input.
TEST_F(Ajustes_, ArchivosInutilizablesDanTodosLosValoresPorDefecto) {
    const char* const casos[] = {
        "{\"oscuro\": true, \"velocidad\": -1}",
        "{\"oscuro\": true, \"velocidad\": 1.5}",
        "{\"oscuro\": true, \"velocidad\": 2.0}",
        "{\"oscuro\": true, \"velocidad\": 1e1}",
        "{\"oscuro\": true, \"velocidad\": \"2\"}",
        "{\"oscuro\": true, \"velocidad\": 18446744073709551616}",
        "{\"oscuro\": 1}",
        "{\"oscuro\": null}",
        "{\"oscuro\": true, \"oscuro\": true}",
        "{\"oscuro\": true,}",
        "{\"oscuro\": true} x",
        "{\"oscuro\": true}{}",
        "{\"oscuro\": true, \"recientes\": [\"a\", 1]}",
        "{\"oscuro\": true, \"modelo\": null}",
        "[\"\", [], 1, true, true, true, false, true, 0]",
        "\"texto\"",
        "true",
        "",
        "{\"oscuro\": true",
    };
    for (const char* c : casos) EXPECT_FALSE(ajustes_de_texto(c)) << c;

    // The same through the file, and the file stays untouched.
    escribir_archivo(ajustes_json(), "{\"oscuro\": true, \"velocidad\": -1}");
    // A rejected file gives Ajustes{}, speed 1 included, not the part that was read; a model
    // holding the invalid UTF-8 byte 0xff is rejected too, and the file keeps its bytes.
    EXPECT_EQ(leer_ajustes(), Ajustes{});
    escribir_archivo(ajustes_json(), "{\"oscuro\": true, \"modelo\": \"\xff\"}");
    EXPECT_EQ(leer_ajustes(), Ajustes{});
    EXPECT_EQ(leer_archivo(ajustes_json()), "{\"oscuro\": true, \"modelo\": \"\xff\"}");
}

TEST_F(Ajustes_, UnaClaveDesconocidaDesapareceConLaSiguienteEscritura) {
    escribir_archivo(ajustes_json(), "{\"extra\": 1, \"oscuro\": true}");
    Ajustes a = leer_ajustes();
    EXPECT_TRUE(a.oscuro);
    guardar_ajustes(a);
    const std::string texto = leer_archivo(ajustes_json());
    EXPECT_EQ(texto.find("extra"), std::string::npos);
    // The written text comes from the fields alone: it starts with the fields shown and speed 0,
    // the value the absent key gave.
    EXPECT_EQ(texto.rfind("{\n  \"modelo\": \"\",\n  \"recientes\": [],\n  \"velocidad\": 0,", 0), 0u);
}

TEST_F(Ajustes_, RecientesSinRepetirYAlFrente) {
    Ajustes a;
    agregar_reciente(a, "/p/a.tolvani");
    agregar_reciente(a, "/p/b.tolvani");
    agregar_reciente(a, "/p/a.tolvani");
    EXPECT_EQ(a.recientes, (std::vector<std::string>{"/p/a.tolvani", "/p/b.tolvani"}));
    // Byte-for-byte: another spelling of the same file is another entry.
    agregar_reciente(a, "/p/./a.tolvani");
    EXPECT_EQ(a.recientes.size(), 3u);

    Ajustes b;
    // Nine adds into a list capped at eight: the newest is in front and the first one added is
    // gone.
    for (int i = 1; i <= 9; ++i) agregar_reciente(b, "/r/" + std::string(1, char('0' + i)));
    ASSERT_EQ(b.recientes.size(), 8u);
    EXPECT_EQ(b.recientes.front(), "/r/9");
    EXPECT_EQ(b.recientes.back(), "/r/2");  // "/r/1" fell off
    EXPECT_EQ(leer_ajustes(), b);           // every change is written at once
}

TEST_F(Ajustes_, UnaListaLargaLeidaSeCortaAlAgregar) {
    Ajustes a;
    for (int i = 0; i < 10; ++i) a.recientes.push_back("/x" + std::string(1, char('0' + i)));
    escribir_archivo(ajustes_json(), ajustes_a_texto(a));
    Ajustes leidos = leer_ajustes();
    EXPECT_EQ(leidos.recientes.size(), 10u);
    agregar_reciente(leidos, "/nuevo");
    // A list read with ten entries is trimmed only on the next add: /nuevo plus /x0 to /x6 make
    // eight, so /x7 to /x9 fall off.
    EXPECT_EQ(leidos.recientes.size(), 8u);
    EXPECT_EQ(leidos.recientes.front(), "/nuevo");
    EXPECT_EQ(leidos.recientes.back(), "/x6");
}

TEST_F(Ajustes_, CarpetaImposibleSeIgnoraEnSilencio) {
    // A regular file where the folder should be (works even as root).
    escribir_archivo(raiz_ / "archivo", "x");
    ::setenv("XDG_CONFIG_HOME", (raiz_ / "archivo").c_str(), 1);
    Ajustes a;
    a.oscuro = true;
    // Neither this save nor the write inside agregar_reciente throws when the folder cannot be
    // made.
    guardar_ajustes(a);
    agregar_reciente(a, "/p");
    EXPECT_EQ(a.recientes.size(), 1u);  // the change stays in memory
    EXPECT_EQ(leer_ajustes(), Ajustes{});
}

TEST_F(Ajustes_, CarpetaDeConfiguracion) {
    EXPECT_EQ(carpeta_ajustes(), carpeta());
    const char* h = std::getenv("HOME");
    // HOME is saved and restored here because TearDown only restores XDG_CONFIG_HOME.
    const std::optional<std::string> home_anterior = h ? std::optional<std::string>(h) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", "relativa", 1);  // ignored, as the convention says
    ::setenv("HOME", (raiz_ / "casa").c_str(), 1);
    // A relative XDG_CONFIG_HOME falls back to HOME/.config/tolvani, the same folder as when the
    // variable is unset.
    EXPECT_EQ(carpeta_ajustes(), raiz_ / "casa" / ".config" / "tolvani");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(carpeta_ajustes(), raiz_ / "casa" / ".config" / "tolvani");
    if (home_anterior)
        ::setenv("HOME", home_anterior->c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
}  // namespace tolvani::prueba
