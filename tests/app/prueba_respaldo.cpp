#include "entorno.hpp"
#include "modelo/documento.hpp"
#include "modelo/ejemplos.hpp"

namespace tolvani::prueba {
namespace {

using std::chrono::milliseconds;

using Respaldo = EntornoApp;

TEST_F(Respaldo, DiezCambiosSeguidosEscribenUnaVez) {
    crear();
    const IdBloque id = app().programa_actual.functions[0].body.front().id;
    for (int i = 0; i < 10; ++i) {
        if (i > 0) reloj().avanzar(milliseconds(500));
        duplicar_bloque(app(), id);
        paso_respaldo(app());
        EXPECT_FALSE(fs::exists(respaldo())) << i;
    }
    ventana().repintados.clear();
    reloj().avanzar(milliseconds(799));
    paso_respaldo(app());
    EXPECT_FALSE(fs::exists(respaldo()));
    EXPECT_EQ(ventana().repintados, std::vector<Duracion>{milliseconds(1)});
    reloj().avanzar(milliseconds(1));
    paso_respaldo(app());
    ASSERT_TRUE(fs::exists(respaldo()));
    EXPECT_EQ(leer_archivo(respaldo()), programa_a_json(app().programa_actual));
    EXPECT_FALSE(app().respaldo_pendiente);

    // Written once: later frames without changes write nothing.
    fs::remove(respaldo());
    reloj().avanzar(milliseconds(5000));
    paso_respaldo(app());
    EXPECT_FALSE(fs::exists(respaldo()));
}

TEST_F(Respaldo, InstalarOtroProgramaLoEscribeEnElSiguientePaso) {
    crear();
    pedir_accion(app(), accion::Ejemplo{2});
    paso_respaldo(app());
    EXPECT_EQ(leer_archivo(respaldo()), programa_a_json(app().programa_actual));
}

TEST_F(Respaldo, GuardarNoTocaElRespaldo) {
    crear();
    duplicar_bloque(app(), app().programa_actual.functions[0].body.front().id);
    const auto pendiente = app().respaldo_pendiente;
    fs::create_directories(raiz_ / "docs");
    dialogos().respuestas.push_back(raiz_ / "docs" / "p");
    guardar_programa(app(), false);
    EXPECT_EQ(app().respaldo_pendiente, pendiente);
    EXPECT_FALSE(fs::exists(respaldo()));
}

TEST_F(Respaldo, SeRestauraAlIniciarSinRutaNiMarca) {
    Programa p = ejemplo_fibonacci();
    p.title = "Mi trabajo";
    escribir_archivo(respaldo(), programa_a_json(p));
    Aplicacion& a = crear();
    EXPECT_EQ(a.programa_actual, p);
    EXPECT_FALSE(a.ruta_actual);
    EXPECT_FALSE(a.sucio);
    EXPECT_EQ(a.funcion_visible, p.functions[0].id);
}

TEST_F(Respaldo, UnRespaldoInutilizableDaMayorDeTresYQuedaIntacto) {
    Programa p = ejemplo_saludo();
    std::string formato_malo = programa_a_json(p);
    formato_malo.replace(formato_malo.find("\"tolvani\""), 9, "\"otro\"");
    const std::string casos[] = {"{ no es json", formato_malo, "\xff\xfe", ""};
    for (const std::string& c : casos) {
        escribir_archivo(respaldo(), c);
        Aplicacion& a = crear();
        EXPECT_EQ(a.programa_actual.title, "Mayor de tres");
        EXPECT_FALSE(a.aviso);
        EXPECT_EQ(leer_archivo(respaldo()), c);
    }
}

TEST_F(Respaldo, UnaCarpetaImposibleSeIgnora) {
    escribir_archivo(raiz_ / "archivo", "x");
    ::setenv("XDG_CONFIG_HOME", (raiz_ / "archivo").c_str(), 1);
    crear();
    duplicar_bloque(app(), app().programa_actual.functions[0].body.front().id);
    reloj().avanzar(milliseconds(800));
    paso_respaldo(app());
    EXPECT_FALSE(app().respaldo_pendiente);  // not retried until the next change
    EXPECT_FALSE(app().aviso);
}

TEST_F(Respaldo, ArchivoInicial) {
    fs::create_directories(raiz_ / "docs");
    escribir_archivo(raiz_ / "docs" / "f.tolvani", programa_a_json(ejemplo_factorial()));
    Aplicacion& a = crear(raiz_ / "docs" / "f.tolvani");
    EXPECT_EQ(a.ruta_actual, raiz_ / "docs" / "f.tolvani");
    EXPECT_EQ(a.aviso->texto, "Abierto: f.tolvani");
    EXPECT_EQ(leer_ajustes().recientes.size(), 1u);

    Aplicacion& b = crear(raiz_ / "docs" / "falta.tolvani");
    EXPECT_EQ(b.programa_actual.title, "Mayor de tres");
    EXPECT_EQ(b.aviso->tipo, TipoAviso::Error);
}

using AvisoApp = EntornoApp;

TEST_F(AvisoApp, DuraTresSegundosYDosDecimas) {
    crear();
    mostrar_aviso(app(), "uno", TipoAviso::Info);
    reloj().avanzar(milliseconds(1000));
    mostrar_aviso(app(), "dos", TipoAviso::Error);  // replaces and restarts
    reloj().avanzar(milliseconds(3200));
    vencer_aviso(app());
    ASSERT_TRUE(app().aviso);
    EXPECT_EQ(app().aviso->texto, "dos");
    EXPECT_EQ(app().aviso->tipo, TipoAviso::Error);
    EXPECT_EQ(ventana().repintados, std::vector<Duracion>{milliseconds(300)});
    reloj().avanzar(std::chrono::nanoseconds(1));
    vencer_aviso(app());
    EXPECT_FALSE(app().aviso);
    EXPECT_EQ(ventana().repintados.size(), 1u);
}

}  // namespace
}  // namespace tolvani::prueba
