// Loading, exporting and listing stay within the request's budget: its
// memory, its time and what it may write. Small bounds are given through the
// budget, so small programs show what a program of tens of megabytes did.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

#include "diagrama/svg.hpp"
#include "ejecucion/presupuesto.hpp"
#include "interprete/memoria.hpp"
#include "mcp/bucle.hpp"
#include "mcp/catalogo.hpp"
#include "mcp/herramientas.hpp"
#include "mcp/reporte_validacion.hpp"
#include "mcp/rutas.hpp"
#include "modelo/arbol.hpp"
#include "modelo/documento.hpp"
#include "modelo/comentarios_anidados.hpp"
#include "modelo/json_lector.hpp"
#include "proyecto_temporal.hpp"

namespace tolvani {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using prueba::comentarios_anidados;
using prueba::ProyectoTemporal;

using namespace std::chrono_literals;

// A Main of `n` empty comment blocks, the smallest block a reader accepts.
std::string comentarios(std::size_t n, std::string_view titulo = "Notas") {
    std::string s = R"({"format":"tolvani","title":")" + std::string(titulo) + R"(","functions":[{"name":"Main","body":[)";
    for (std::size_t i = 0; i < n; ++i) s += i == 0 ? R"({"type":"comment"})" : R"(,{"type":"comment"})";
    return s + "]}]}";
}

// Bytes read by this process so far (every read of a file counts).
std::uint64_t bytes_leidos() {
    std::ifstream io("/proc/self/io");
    std::string clave;
    std::uint64_t valor = 0;
    while (io >> clave >> valor)
        if (clave == "rchar:") return valor;
    return 0;
}

// The run budget in force set for a while (a protocol line takes it).
struct MemoriaFijada {
    explicit MemoriaFijada(std::size_t bytes) : antes(presupuesto_memoria()) { fijar_presupuesto_memoria(bytes); }
    ~MemoriaFijada() { fijar_presupuesto_memoria(antes); }
    std::size_t antes;
};

class Carga : public ::testing::Test {
protected:
    ProyectoTemporal p;
    const fs::path& raiz() { return p.raiz(); }
    SalidaHerramienta llamar(std::string_view nombre, const json& args) { return mcp_herramienta(nombre, args, raiz()); }
};

// ---- reading a program within a cota ----------------------------------------------

TEST(CotaDeLectura, ElArbolSeCargaMientrasSeLeeYLaPrimeraCotaPasadaDaSuTexto) {
    const std::string texto = comentarios(2000);
    const auto lejos = Cota::Reloj::now() + 1h;
    {
        // The tree is charged: at least its blocks, and less than the
        // blocks with the doubling of their arrays and the text.
        Cota amplia(lejos, 60s, SIZE_MAX);
        ASSERT_TRUE(leer_programa(texto, amplia).programa);
        EXPECT_GE(amplia.usada(), 2000 * sizeof(Bloque));
        EXPECT_LT(amplia.usada(), 2 * 2048 * sizeof(Bloque));
    }
    struct Caso {
        const char* que;
        Cota cota;
        std::string error;  // empty: read
    };
    const Caso casos[] = {
        {"sin cota", Cota(), ""},
        {"memoria de sobra", Cota(lejos, 60s, std::size_t{8} << 20), ""},
        {"menos memoria que el árbol", Cota(lejos, 60s, 200 * sizeof(Bloque)),
         "El programa es demasiado grande: pasaría de los " + std::to_string(200 * sizeof(Bloque)) +
             " bytes de memoria de esta solicitud"},
        {"menos memoria que el texto", Cota(lejos, 60s, texto.size() - 1),
         "El programa es demasiado grande: pasaría de los " + std::to_string(texto.size() - 1) +
             " bytes de memoria de esta solicitud"},
        {"plazo vencido", Cota(Cota::Reloj::now(), 3s, SIZE_MAX), "Se agotó el tiempo de 3 s de esta solicitud"},
    };
    for (Caso c : casos) {
        ProgramaLeido r = leer_programa(texto, c.cota);
        if (c.error.empty()) {
            ASSERT_TRUE(r.programa) << c.que << ": " << r.error;
            EXPECT_EQ(r.programa->functions[0].body.size(), 2000u) << c.que;
        } else {
            EXPECT_FALSE(r.programa) << c.que;
            EXPECT_EQ(r.error, c.error) << c.que;
        }
    }
}

// Blocks nested in a Mientras, in a Si's two branches or sixty levels down
// are charged as they are read and their lists grow as Main's does, so a
// budget the same blocks at the top pass they pass too. Read first as
// generic values, whose tree charged less than the blocks' arrays, and made
// into blocks uncharged beside it, a 63 MiB file of them took 1.6 GiB where
// the same blocks at the top were refused at half a GiB.
TEST(CotaDeLectura, LosBloquesAnidadosSeCarganComoLosDeArriba) {
    constexpr std::size_t N = 1500;
    // At the top, Main's array grows from 1024 places to 2048, both held.
    const std::size_t memoria = 2400 * sizeof(Bloque);
    const auto lejos = Cota::Reloj::now() + 1h;
    for (const char* forma : {"arriba", "mientras", "si", "hondo"}) {
        SCOPED_TRACE(forma);
        const std::string texto = comentarios_anidados(forma, N);
        Cota amplia(lejos, 60s, SIZE_MAX);
        ProgramaLeido leido = leer_programa(texto, amplia);
        ASSERT_TRUE(leido.programa) << leido.error;
        EXPECT_GE(contar_bloques(leido.programa->functions[0].body), N);
        EXPECT_GE(amplia.usada(), N * sizeof(Bloque));
        EXPECT_LT(amplia.usada(), 2 * 2048 * sizeof(Bloque));
        Cota justa(lejos, 60s, memoria);
        leido = leer_programa(texto, justa);
        EXPECT_FALSE(leido.programa);
        EXPECT_EQ(leido.error, mensaje_memoria_agotada(memoria));
    }
}

TEST(CotaDeLectura, FuncionesYParametrosTambienSeCargan) {
    // Many empty functions (or parameters) weigh as much as many blocks.
    std::string funciones = R"({"functions":[{"name":"Main"})";
    for (int i = 0; i < 3000; ++i) funciones += R"(,{"name":"f)" + std::to_string(i) + R"("})";
    funciones += "]}";
    std::string params = R"({"functions":[{"name":"Main","params":[)";
    for (int i = 0; i < 3000; ++i) params += std::string(i ? "," : "") + R"({"name":"p","type":"Integer"})";
    params += "]}]}";
    for (const std::string& texto : {funciones, params}) {
        Cota c(Cota::Reloj::now() + 1h, 60s, texto.size() + 2000 * sizeof(Param));
        ProgramaLeido r = leer_programa(texto, c);
        EXPECT_FALSE(r.programa) << texto.substr(0, 60);
        EXPECT_TRUE(r.error.starts_with("El programa es demasiado grande")) << r.error;
    }
}

// ---- every tool that loads a program ------------------------------------------------

TEST_F(Carga, CadaHerramientaQueCargaUnProgramaRespetaLaMemoriaYElTiempoDeLaSolicitud) {
    p.escribir("notas.tolvani", comentarios(3000));
    const json por_ruta = {{"ruta", "notas.tolvani"}};
    const json en_linea = {{"programa", json::parse(comentarios(3000))}};
    constexpr std::size_t MEMORIA = std::size_t{256} << 10;  // the tree takes about 1 MB
    const std::string sin_memoria =
        "El programa es demasiado grande: pasaría de los 262144 bytes de memoria de esta solicitud";
    struct Caso {
        const char* herramienta;
        json argumentos;
    };
    const Caso casos[] = {
        {"tolvani_validar", por_ruta},
        {"tolvani_validar", en_linea},
        {"tolvani_validar", {{"programa", comentarios(3000)}}},  // as a text
        {"tolvani_ejecutar", por_ruta},
        {"tolvani_probar_casos", {{"programa", en_linea["programa"]}, {"casos", json::array({json::object()})}}},
        {"tolvani_guardar", {{"programa", en_linea["programa"]}, {"ruta", "copia"}}},
        {"tolvani_leer", por_ruta},
        {"tolvani_leer", en_linea},
        {"tolvani_pseudocodigo", por_ruta},
        {"tolvani_svg", {{"ruta", "notas.tolvani"}, {"salida", "img"}}},
    };
    for (const Caso& c : casos) {
        const std::string que = std::string(c.herramienta) + " " + c.argumentos.dump().substr(0, 40);
        {
            PresupuestoEjecuciones poca_memoria(60s, MEMORIA);
            AmbitoPresupuesto a(poca_memoria);
            SalidaHerramienta s = llamar(c.herramienta, c.argumentos);
            ASSERT_TRUE(s.fallo()) << que;
            EXPECT_EQ(*s.error, sin_memoria) << que;
        }
        {
            // Already over: the deadline is seen inside the load.
            PresupuestoEjecuciones sin_plazo(0ms, presupuesto_memoria());
            AmbitoPresupuesto a(sin_plazo);
            SalidaHerramienta s = llamar(c.herramienta, c.argumentos);
            ASSERT_TRUE(s.fallo()) << que;
            EXPECT_EQ(*s.error, "Se agotó el tiempo de 1 s de esta solicitud") << que;
        }
    }
    EXPECT_FALSE(fs::exists(raiz() / "copia.tolvani"));
    EXPECT_FALSE(fs::exists(raiz() / "img.svg"));
}

TEST_F(Carga, CadaHerramientaRechazaLosBloquesAnidadosComoLosDeArriba) {
    // 3000 comments: at the top, 6144 blocks' places while their array
    // doubles, more than the budget; read as generic values, fewer.
    const std::size_t memoria = 4800 * sizeof(Bloque);
    const std::string sin_memoria = mensaje_memoria_agotada(memoria);
    for (const char* carpeta : {"arriba", "mientras", "si", "hondo"}) {
        p.escribir(std::string(carpeta) + "/p.tolvani", comentarios_anidados(carpeta, 3000));
        const json ruta = {{"ruta", std::string(carpeta) + "/p.tolvani"}};
        const std::pair<const char*, json> casos[] = {
            {"tolvani_validar", ruta},
            {"tolvani_pseudocodigo", ruta},
            {"tolvani_ejecutar", ruta},
            {"tolvani_probar_casos", {{"ruta", ruta["ruta"]}, {"casos", json::array({json::object()})}}},
        };
        for (const auto& [herramienta, argumentos] : casos) {
            SCOPED_TRACE(std::string(herramienta) + " " + carpeta);
            PresupuestoEjecuciones poca_memoria(60s, memoria);
            AmbitoPresupuesto a(poca_memoria);
            SalidaHerramienta s = llamar(herramienta, argumentos);
            ASSERT_TRUE(s.fallo());
            EXPECT_EQ(*s.error, sin_memoria);
        }
        PresupuestoEjecuciones poca_memoria(60s, memoria);
        AmbitoPresupuesto a(poca_memoria);
        SalidaHerramienta s = llamar("tolvani_listar", {{"carpeta", carpeta}});
        ASSERT_FALSE(s.fallo()) << *s.error;
        const json entrada = {{"error", sin_memoria}, {"ruta", std::string(carpeta) + "/p.tolvani"}};
        EXPECT_EQ(s.valor, json({{"diagramas", {entrada}}}));
    }
}

TEST_F(Carga, UnaLineaDelServidorResponde_ConElMensajeNoConUnErrorInterno) {
    // The line's own budget takes the memory in force; the program would
    // have loaded whole before and answered -32603 past the reply's bound.
    p.escribir("notas.tolvani", comentarios(3000));
    MemoriaFijada poca(std::size_t{256} << 10);
    const auto lineas = atender_linea(
        R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"tolvani_leer","arguments":{"ruta":"notas.tolvani"}}})",
        raiz());
    ASSERT_EQ(lineas.size(), 1u);
    const json r = json::parse(lineas[0]);
    ASSERT_TRUE(r.contains("result")) << lineas[0];
    EXPECT_EQ(r["result"]["isError"], true);
    // What the line's own value leaves of the 256 KiB.
    const std::string texto = r["result"]["content"][0]["text"];
    EXPECT_TRUE(texto.starts_with("El programa es demasiado grande: pasaría de los 26")) << texto;
    EXPECT_TRUE(texto.ends_with(" bytes de memoria de esta solicitud")) << texto;
}

TEST_F(Carga, UnaLineaQueNoCabeEnLaMemoriaDeLaSolicitudSeRechazaConSuId) {
    // The program inline: the line's own value is charged as it is read.
    MemoriaFijada poca(std::size_t{256} << 10);
    const std::string args = R"({"programa":)" + comentarios(3000) + "}";
    struct Caso {
        std::string linea;
        std::string id;
    };
    const Caso casos[] = {
        {R"({"jsonrpc":"2.0","id":12,"method":"tools/call","params":{"name":"tolvani_validar","arguments":)" + args + "}}",
         "12"},
        {R"({"id":"x","jsonrpc":"2.0","method":"tools/call","params":{"name":"tolvani_validar","arguments":)" + args + "}}",
         "\"x\""},
        {R"([{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"tolvani_validar","arguments":)" + args + "}}]",
         "null"},
    };
    for (const Caso& c : casos) {
        const auto lineas = atender_linea(c.linea, raiz());
        ASSERT_EQ(lineas.size(), 1u);
        EXPECT_EQ(lineas[0], R"({"error":{"code":-32600,"message":"Solicitud inválida: la línea pasaría de los 262144 )"
                             R"(bytes de memoria de esta solicitud"},"id":)" + c.id + R"(,"jsonrpc":"2.0"})");
    }
}

// ---- what goes back and what is written -----------------------------------------------

TEST_F(Carga, LeerYPseudocodigoNoPasanDeLoQueLaRespuestaPuedeLlevar) {
    const std::string programa = comentarios(3000);
    // 10 000 bytes left for results.
    auto presupuesto = [] {
        auto p = std::make_unique<PresupuestoEjecuciones>();
        p->gastar_resultados(MAX_RESULTADOS - 10000);
        return p;
    };
    // A program or its pseudocode that earlier messages left too little
    // room for is neither given cut nor refused for that room: the batch is
    // told to stop there, and what was not given takes none of it.
    for (const char* herramienta : {"tolvani_leer", "tolvani_pseudocodigo"}) {
        SCOPED_TRACE(herramienta);
        auto pr = presupuesto();
        AmbitoPresupuesto a(*pr);
        SalidaHerramienta s = llamar(herramienta, {{"programa", programa}});
        ASSERT_TRUE(s.fallo());
        EXPECT_EQ(*s.error, "El resultado no cabe en los 10000 bytes que quedan para las respuestas de esta línea");
        EXPECT_TRUE(pr->sin_lugar());
        EXPECT_EQ(pr->resultados(), 10000u);
    }

    // A program that fits still comes back whole.
    {
        auto pr = presupuesto();
        AmbitoPresupuesto a(*pr);
        SalidaHerramienta pequeno = llamar("tolvani_leer", {{"programa", comentarios(3)}});
        ASSERT_FALSE(pequeno.fallo()) << *pequeno.error;
        EXPECT_EQ(pequeno.valor["programa"]["functions"][0]["body"].size(), 3u);
        EXPECT_FALSE(pr->sin_lugar());
    }

    // One that no reply could carry is refused, naming the whole room.
    const std::string enorme = R"({"title":"Enorme","functions":[{"name":"Main","body":[{"type":"comment","text":")" +
                               std::string(MAX_RESULTADOS, 'x') + R"("}]}]})";
    SalidaHerramienta leer = llamar("tolvani_leer", {{"programa", enorme}});
    ASSERT_TRUE(leer.fallo());
    EXPECT_TRUE(leer.error->starts_with("El programa ocupa ")) << *leer.error;
    EXPECT_TRUE(leer.error->ends_with(" bytes en JSON y una respuesta puede llevar a lo más " +
                                      std::to_string(MAX_RESULTADOS) + "."))
        << leer.error->substr(0, 200);
}

TEST_F(Carga, UnaSolicitudEscribeALoMasSuParteEnArchivos) {
    // Two images and a program under one budget that leaves room for about
    // one file: the rest are refused, named, and nothing of them is written.
    const std::string programa = comentarios(20);
    const SalidaHerramienta sola = llamar("tolvani_svg", {{"programa", programa}, {"salida", "medida"}});
    ASSERT_FALSE(sola.fallo());
    const std::size_t imagen = fs::file_size(raiz() / "medida.svg");

    PresupuestoEjecuciones pr;
    pr.gastar_escritura(MAX_ESCRITURA - imagen - 10);
    AmbitoPresupuesto a(pr);
    EXPECT_FALSE(llamar("tolvani_svg", {{"programa", programa}, {"salida", "uno"}}).fallo());
    const std::string motivo = "los archivos que escribe una solicitud suman a lo más 268435456 bytes y a esta le quedan 10";
    SalidaHerramienta dos = llamar("tolvani_svg", {{"programa", programa}, {"salida", "dos"}});
    ASSERT_TRUE(dos.fallo());
    EXPECT_EQ(*dos.error, "No se guardó dos.svg: " + motivo);
    SalidaHerramienta tres = llamar("tolvani_guardar", {{"programa", programa}, {"ruta", "tres"}});
    ASSERT_TRUE(tres.fallo());
    EXPECT_EQ(*tres.error, "No se guardó tres.tolvani: " + motivo);
    EXPECT_TRUE(fs::exists(raiz() / "uno.svg"));
    EXPECT_FALSE(fs::exists(raiz() / "dos.svg"));
    EXPECT_FALSE(fs::exists(raiz() / "tres.tolvani"));
}

TEST_F(Carga, UnaImagenQueNoCabeSeRechazaConElArchivoNombrado) {
    // 10 000 blocks make an image of more than 1.6 MB, and their layout
    // takes several megabytes: each bound refuses it, and nothing is written.
    p.escribir("notas.tolvani", comentarios(10000));
    const json args = {{"ruta", "notas.tolvani"}, {"salida", "img"}};
    {
        PresupuestoEjecuciones pr;
        pr.gastar_escritura(MAX_ESCRITURA - 1000000);
        AmbitoPresupuesto a(pr);
        SalidaHerramienta s = llamar("tolvani_svg", args);
        ASSERT_TRUE(s.fallo());
        EXPECT_EQ(*s.error, "No se guardó img.svg: los archivos que escribe una solicitud suman a lo más 268435456 "
                            "bytes y a esta le quedan 1000000");
    }
    {
        // Room for the tree (about 4 MB), not for its layout as well.
        PresupuestoEjecuciones pr(60s, std::size_t{8} << 20);
        AmbitoPresupuesto a(pr);
        SalidaHerramienta s = llamar("tolvani_svg", args);
        ASSERT_TRUE(s.fallo());
        EXPECT_TRUE(s.error->starts_with("No se guardó img.svg: El programa es demasiado grande: pasaría de los "))
            << *s.error;
    }
    EXPECT_FALSE(fs::exists(raiz() / "img.svg"));
}

// ---- the validation report ------------------------------------------------------------

// A Main of `n` output blocks without an expression, "b00000" on: a finding each.
json salidas_vacias(std::size_t n) {
    json cuerpo = json::array();
    char id[16];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(id, sizeof id, "b%05zu", i);
        cuerpo.push_back({{"id", id}, {"type", "output"}});
    }
    return {{"functions", {{{"name", "Main"}, {"body", std::move(cuerpo)}}}}};
}

TEST_F(Carga, ElReporteDeValidacionListaALoMasSuMaximoConUnaNotaEnCadaHerramienta) {
    const json programa = salidas_vacias(MAX_HALLAZGOS_REPORTE + 500);
    const std::string nota = "Reporte recortado: se omitieron 500 de 10500 hallazgos; se muestran a lo más 10000 "
                             "hallazgos y lo que cabe en la respuesta.";
    // The report where each tool gives it: in its result, or as the end of
    // its failure text.
    struct Caso {
        const char* herramienta;
        json argumentos;
        bool falla;
        const char* miembro;  // of the result that holds the report, or null: the result itself
    };
    const Caso casos[] = {
        {"tolvani_validar", {{"programa", programa}}, false, nullptr},
        {"tolvani_leer", {{"programa", programa}}, false, "validacion"},
        {"tolvani_guardar", {{"programa", programa}, {"ruta", "x"}, {"forzar", true}}, false, nullptr},
        {"tolvani_guardar", {{"programa", programa}, {"ruta", "y"}}, true, nullptr},
        {"tolvani_ejecutar", {{"programa", programa}}, true, nullptr},
        {"tolvani_probar_casos", {{"programa", programa}, {"casos", json::array({json::object()})}}, true, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.herramienta + (" " + c.argumentos.value("ruta", "")));
        const SalidaHerramienta s = llamar(c.herramienta, c.argumentos);
        ASSERT_EQ(s.fallo(), c.falla) << s.error.value_or(s.valor.dump().substr(0, 200));
        const json r = c.falla ? json::parse(s.error->substr(s.error->find('{')))
                       : c.miembro ? s.valor[c.miembro]
                                   : s.valor;
        EXPECT_EQ(r["valido"], false);
        EXPECT_EQ(r["nota"], nota);
        ASSERT_EQ(r["errores"].size(), MAX_HALLAZGOS_REPORTE);
        EXPECT_EQ(r["errores"].front()["bloque"], "b00000");
        EXPECT_EQ(r["errores"].back()["bloque"], "b09999");
        EXPECT_EQ(r["errores"].back()["funcion"], "Main");
    }
    EXPECT_TRUE(fs::exists(raiz() / "x.tolvani"));
    EXPECT_FALSE(fs::exists(raiz() / "y.tolvani"));
}

TEST_F(Carga, ElReporteDeValidacionCabeEnLoQueQuedaDeLaRespuestaYSeCarga) {
    // 32 KiB left of the reply: of 2 000 findings (or 3 000 functions) the
    // report keeps what fits as the reply writes it, says what it left out,
    // and takes that room from the request. (A tool has the whole room, as
    // alone; in a batch that left less, its report stops the batch.)
    std::string funciones = R"({"functions":[{"name":"Main"})";
    for (int i = 0; i < 3000; ++i) funciones += R"(,{"name":"f)" + std::to_string(i) + R"("})";
    funciones += "]}";
    constexpr std::size_t ESPACIO = 32 << 10;
    struct Caso {
        json programa;
        std::string omitidos;
        std::size_t hallazgos;
    };
    const Caso casos[] = {
        {salidas_vacias(2000), " de 2000 hallazgos", 2000},
        {json::parse(funciones), " de 3001 funciones; ", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.omitidos);
        PresupuestoEjecuciones pr;
        pr.gastar_resultados(pr.resultados() - ESPACIO);
        const std::size_t memoria = pr.memoria();
        const ProgramaLeido leido = mcp_cargar_programa(raiz(), {{"programa", c.programa}});
        ASSERT_TRUE(leido.programa) << leido.error;
        const json r = mcp_reporte_validacion(*leido.programa, pr);
        EXPECT_EQ(r["valido"], c.hallazgos == 0);
        EXPECT_LT(r["errores"].size() + r["funciones"].size(), 2000u);
        const std::string nota = r.value("nota", "");
        EXPECT_TRUE(nota.starts_with("Reporte recortado: se omitieron ")) << nota;
        EXPECT_NE(nota.find(c.omitidos), std::string::npos) << nota;
        std::string escrito;
        mcp_escribir_resultado_herramienta(escrito, r, false);
        EXPECT_LE(escrito.size(), ESPACIO);
        EXPECT_GT(escrito.size(), ESPACIO / 2);
        EXPECT_LT(pr.resultados(), ESPACIO - escrito.size() / 2);
        EXPECT_LT(pr.memoria(), memoria);
    }
}

// ---- tolvani_listar -------------------------------------------------------------------

TEST_F(Carga, ListarLeeUnaVezCadaArchivoAunqueLoAlcancenVariosEnlaces) {
    // Three folders, each with its program and links to the other two: every
    // path is listed, with its file's fields, and each file is read once.
    constexpr std::size_t BLOQUES = 20000;  // about 380 KB each
    for (int i = 0; i < 3; ++i) p.escribir("d" + std::to_string(i) + "/p.tolvani", comentarios(BLOQUES, "P" + std::to_string(i)));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) fs::create_directory_symlink("../d" + std::to_string(j), raiz() / ("d" + std::to_string(i)) / ("e" + std::to_string(j)));
    const std::uint64_t tamano = fs::file_size(raiz() / "d0/p.tolvani");

    const std::uint64_t antes = bytes_leidos();
    SalidaHerramienta s = llamar("tolvani_listar", json::object());
    const std::uint64_t leidos = bytes_leidos() - antes;
    ASSERT_FALSE(s.fallo()) << *s.error;
    const json& d = s.valor["diagramas"];
    // d0/p, d0/e1/p, d0/e1/e2/p, d0/e2/p, d0/e2/e1/p: five paths per folder.
    ASSERT_EQ(d.size(), 15u) << s.valor.dump(1);
    for (const json& e : d) {
        const std::string ruta = e["ruta"];
        const char carpeta = ruta[ruta.size() - std::string_view("/p.tolvani").size() - 1];
        EXPECT_EQ(e["titulo"], std::string("P") + carpeta) << ruta;
        EXPECT_EQ(e["funciones"], 1) << ruta;
        EXPECT_EQ(e["valido"], true) << ruta;
    }
    EXPECT_FALSE(s.valor.contains("nota"));
    EXPECT_LT(leidos, 4 * tamano) << "three files of " << tamano << " bytes";
}

TEST_F(Carga, ListarSeDetieneAlAgotarseElTiempoConUnaNota) {
    p.escribir("a.tolvani", comentarios(3));
    p.escribir("b.tolvani", comentarios(3));
    PresupuestoEjecuciones sin_plazo(0ms, presupuesto_memoria());
    AmbitoPresupuesto a(sin_plazo);
    SalidaHerramienta s = llamar("tolvani_listar", json::object());
    ASSERT_FALSE(s.fallo()) << *s.error;
    EXPECT_EQ(s.valor, json::parse(R"({"diagramas": [],
        "nota": "Listado incompleto: se agotó el tiempo de 1 s de esta solicitud"})"));
}

TEST_F(Carga, ListarSeDetieneDondeLaRespuestaLlegaASuMaximo) {
    // Each entry takes 4 MiB and some bytes (its title): three fit in a reply.
    for (const char* nombre : {"a", "b", "c", "d", "e"})
        p.escribir(std::string(nombre) + ".tolvani", comentarios(3, std::string(std::size_t{4} << 20, nombre[0])));
    SalidaHerramienta s = llamar("tolvani_listar", json::object());
    ASSERT_FALSE(s.fallo()) << *s.error;
    const json& d = s.valor["diagramas"];
    ASSERT_EQ(d.size(), 3u);
    for (std::size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i]["ruta"], std::string(1, static_cast<char>('a' + i)) + ".tolvani");
        EXPECT_EQ(d[i]["titulo"].get<std::string>().size(), std::size_t{4} << 20);
    }
    EXPECT_EQ(s.valor["nota"], "Listado incompleto: la respuesta llegó a su máximo de " +
                                   std::to_string(MAX_RESULTADOS) + " bytes");

    // With 200 bytes left by earlier messages of a batch it is not given
    // cut: the batch is told to stop there.
    PresupuestoEjecuciones pr;
    pr.gastar_resultados(MAX_RESULTADOS - 200);
    AmbitoPresupuesto a(pr);
    s = llamar("tolvani_listar", json::object());
    ASSERT_TRUE(s.fallo());
    EXPECT_EQ(*s.error, "El resultado no cabe en los 200 bytes que quedan para las respuestas de esta línea");
    EXPECT_TRUE(pr.sin_lugar());
}

TEST_F(Carga, ListarDaElErrorDeUnArchivoQueNoCabeYSigue) {
    p.escribir("a.tolvani", comentarios(3000));
    p.escribir("b.tolvani", comentarios(3));
    PresupuestoEjecuciones pr(60s, std::size_t{256} << 10);
    AmbitoPresupuesto a(pr);
    SalidaHerramienta s = llamar("tolvani_listar", json::object());
    ASSERT_FALSE(s.fallo()) << *s.error;
    EXPECT_EQ(s.valor, json::parse(R"({"diagramas": [
        {"error": "El programa es demasiado grande: pasaría de los 262144 bytes de memoria de esta solicitud",
         "ruta": "a.tolvani"},
        {"funciones": 1, "ruta": "b.tolvani", "titulo": "Notas", "valido": true}]})"));
}

}  // namespace
}  // namespace tolvani
