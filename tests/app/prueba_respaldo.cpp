/*
 * Tests for the automatic backup. After a change, the backup is written once, when 800 ms have
 * passed since the last change, and any further change pushes that deadline back. Installing
 * another program gets it written at the next step. A pending backup is flushed when the window
 * closes, and saving to a file leaves it alone. At start, a readable backup is restored as unsaved
 * work, and an unreadable one is moved aside under a timestamped name with an error notice. An
 * oversized program or an unusable config folder leaves the last good backup untouched. The last
 * test checks how long a notice stays on screen.
 */
#include <functional>

#include "entorno.hpp"
#include "modelo/documento.hpp"
#include "modelo/ejemplos.hpp"
#include "texto/texto.hpp"

namespace tolvani::prueba {
namespace {

using std::chrono::milliseconds;

using Respaldo = EntornoApp;

TEST_F(Respaldo, DiezCambiosSeguidosEscribenUnaVez) {
    crear();
    const IdBloque id = app().programa_actual.functions[0].body.front().id;
    for (int i = 0; i < 10; ++i) {
        // Each change comes 500 ms after the previous one, inside the 800 ms delay, so the
        // deadline keeps moving and nothing is written during the loop.
        if (i > 0) reloj().avanzar(milliseconds(500));
        duplicar_bloque(app(), id);
        paso_respaldo(app());
        EXPECT_FALSE(fs::exists(respaldo())) << i;
    }
    ventana().repintados.clear();
    reloj().avanzar(milliseconds(799));
    paso_respaldo(app());
    EXPECT_FALSE(fs::exists(respaldo()));
    // At 799 ms the deadline is 1 ms away, and the step asks the window to repaint after exactly
    // that remainder.
    EXPECT_EQ(ventana().repintados, std::vector<Duracion>{milliseconds(1)});
    reloj().avanzar(milliseconds(1));
    paso_respaldo(app());
    ASSERT_TRUE(fs::exists(respaldo()));
    // The backup holds the current program in its JSON form, and the pending deadline is cleared
    // once it is written.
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
    // A new app is not dirty, so loading an example needs no confirmation. The following step
    // writes the backup without the clock moving.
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
    // The save writes to the path chosen in the dialog and must neither write the backup nor move
    // its deadline.
    guardar_programa(app(), false);
    EXPECT_EQ(app().respaldo_pendiente, pendiente);
    EXPECT_FALSE(fs::exists(respaldo()));
}

// Closing the window asks nothing, so the backup still waiting on its delay
// is written then: once, and only when something is pending.
TEST_F(Respaldo, AlCerrarSeEscribeElRespaldoPendiente) {
    const struct {
        const char* caso;
        std::function<void(Aplicacion&, RelojFalso&)> antes;
        bool escribe;
    } casos[] = {
        {"sin cambios", [](Aplicacion&, RelojFalso&) {}, false},
        {"un comentario aceptado justo antes",
         [](Aplicacion& a, RelojFalso& r) {
             Bloque b = nuevo_bloque(IndiceTipo::Comentario);
             b.tipo = bloque::Comentario{"hola"};
             insertar_tras_seleccion(a, std::move(b));
             r.avanzar(milliseconds(100));
             // Only 100 ms have passed, short of the delay, so this step writes nothing and the
             // backup is still pending when the window closes.
             paso_respaldo(a);
         },
         true},
        {"respaldo ya escrito",
         [](Aplicacion& a, RelojFalso& r) {
             duplicar_bloque(a, a.programa_actual.functions[0].body.front().id);
             r.avanzar(RETRASO_RESPALDO);
             // After the full delay the backup is written here, so nothing is left pending when
             // the window closes.
             paso_respaldo(a);
         },
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        crear();
        c.antes(app(), reloj());
        fs::remove(respaldo());
        respaldo_al_cerrar(app());
        EXPECT_EQ(fs::exists(respaldo()), c.escribe);
        if (c.escribe) {
            EXPECT_EQ(leer_archivo(respaldo()), programa_a_json(app().programa_actual));
        }
        EXPECT_FALSE(app().respaldo_pendiente);
        // The file is removed again before a second close: it must not be rewritten, because the
        // first close cleared the pending state.
        fs::remove(respaldo());
        respaldo_al_cerrar(app());
        EXPECT_FALSE(fs::exists(respaldo()));
    }
}

// Restored work was never saved anywhere else: it shows as unsaved, and
// replacing it asks first.
TEST_F(Respaldo, SeRestauraAlIniciarComoNoGuardado) {
    Programa p = ejemplo_fibonacci();
    p.title = "Mi trabajo";
    escribir_archivo(respaldo(), programa_a_json(p));
    Aplicacion& a = crear();
    EXPECT_EQ(a.programa_actual, p);
    EXPECT_FALSE(a.ruta_actual);
    EXPECT_TRUE(a.sucio);
    EXPECT_FALSE(a.aviso);
    EXPECT_EQ(a.funcion_visible, p.functions[0].id);
    // The window title marks the restored work as unsaved, since it has no file path.
    EXPECT_EQ(titulo_de_ventana(a), "Mi trabajo — sin guardar • · Tolvani");

    for (AccionArchivo accion : {AccionArchivo{accion::Nuevo{}}, AccionArchivo{accion::Abrir{}},
                                 AccionArchivo{accion::Ejemplo{1}}}) {
        a.confirmacion.reset();
        // Each of new, open and example must ask first and leave the restored program in place. No
        // file dialog is opened.
        pedir_accion(a, accion);
        ASSERT_TRUE(a.confirmacion);
        EXPECT_EQ(a.confirmacion->pregunta, "¿Descartar los cambios?");
        EXPECT_EQ(a.programa_actual, p);
    }
    EXPECT_TRUE(dialogos().llamadas.empty());
}

// A backup that cannot be restored is moved aside under a name of its own,
// so the next backup does not overwrite it, and the notice says where.
TEST_F(Respaldo, UnRespaldoInutilizableQuedaAparte) {
    Programa p = ejemplo_saludo();
    std::string formato_malo = programa_a_json(p);
    // Replaces the quoted nine-character format value, so the JSON stays valid but names a
    // different format.
    formato_malo.replace(formato_malo.find("\"tolvani\""), 9, "\"otro\"");
    const struct {
        std::string contenido;
        const char* motivo;
    } casos[] = {
        {"{ no es json", "no es un programa de Tolvani (línea 1, columna 3)"},
        {formato_malo, "no es un programa de Tolvani"},
        {"\xff\xfe", "el archivo no es texto UTF-8 válido"},
    };
    for (const auto& c : casos) {
        escribir_archivo(respaldo(), c.contenido);
        Aplicacion& a = crear();
        EXPECT_EQ(a.programa_actual.title, "Mayor de tres");
        EXPECT_FALSE(a.sucio);
        // The unusable backup no longer sits under the backup name, so the next write cannot
        // overwrite it. Exactly one "respaldo-" file holds the original bytes.
        EXPECT_FALSE(fs::exists(respaldo()));
        std::vector<fs::path> aparte;
        for (const auto& e : fs::directory_iterator(carpeta()))
            if (e.path().filename().string().rfind("respaldo-", 0) == 0) aparte.push_back(e.path());
        ASSERT_EQ(aparte.size(), 1u) << c.motivo;
        EXPECT_EQ(leer_archivo(aparte[0]), c.contenido);
        ASSERT_TRUE(a.aviso);
        EXPECT_EQ(a.aviso->tipo, TipoAviso::Error);
        // The notice combines the reader's failure reason with the full path of the moved file.
        EXPECT_EQ(a.aviso->texto, rellenar("No se pudo restaurar el respaldo: {}. Se guardó aparte como \"{}\"",
                                           {c.motivo, aparte[0].string()}));
        fs::remove(aparte[0]);
    }
    // Two failures in the same second keep both.
    escribir_archivo(respaldo(), "uno");
    crear();
    escribir_archivo(respaldo(), "dos");
    // Both failures can fall within the same second, yet the two moved-aside files get distinct
    // names.
    crear();
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(carpeta())) n += e.path().filename().string().rfind("respaldo-", 0) == 0;
    EXPECT_EQ(n, 2u);
    // An empty file holds nothing to keep.
    escribir_archivo(respaldo(), "");
    Aplicacion& a = crear();
    EXPECT_FALSE(a.aviso);
    EXPECT_EQ(a.programa_actual.title, "Mayor de tres");
}

// The backup is never written larger than its reader accepts: the last good
// one stays and the student is told.
TEST_F(Respaldo, UnProgramaDemasiadoGrandeNoReemplazaElRespaldo) {
    crear();
    // The first step after start writes a valid backup, kept as the reference for what must
    // survive.
    paso_respaldo(app());
    const std::string bueno = leer_archivo(respaldo());
    duplicar_bloque(app(), app().programa_actual.functions[0].body.front().id);
    // One byte past 64 MiB, so the serialized program is over the limit the backup reader accepts.
    app().programa_actual.description.assign((std::size_t{64} << 20) + 1, 'x');
    reloj().avanzar(milliseconds(800));
    paso_respaldo(app());
    // The write is refused: the earlier good backup stays byte for byte, and an error notice
    // reports the limit.
    EXPECT_EQ(leer_archivo(respaldo()), bueno);
    ASSERT_TRUE(app().aviso);
    EXPECT_EQ(app().aviso->texto, "No se pudo escribir el respaldo: el programa supera el tamaño máximo de 64 MiB");
}

TEST_F(Respaldo, UnaCarpetaImposibleSeIgnora) {
    // A regular file is created here, then set as `XDG_CONFIG_HOME`, so no config folder can be
    // created under it.
    escribir_archivo(raiz_ / "archivo", "x");
    ::setenv("XDG_CONFIG_HOME", (raiz_ / "archivo").c_str(), 1);
    crear();
    duplicar_bloque(app(), app().programa_actual.functions[0].body.front().id);
    reloj().avanzar(milliseconds(800));
    paso_respaldo(app());
    // The failed write clears the pending state and shows no notice.
    EXPECT_FALSE(app().respaldo_pendiente);  // not retried until the next change
    EXPECT_FALSE(app().aviso);
}

TEST_F(Respaldo, ArchivoInicial) {
    fs::create_directories(raiz_ / "docs");
    escribir_archivo(raiz_ / "docs" / "f.tolvani", programa_a_json(ejemplo_factorial()));
    // Opening a file named at start records its path, shows an info notice and adds it to the
    // recent list in the saved settings.
    Aplicacion& a = crear(raiz_ / "docs" / "f.tolvani");
    EXPECT_EQ(a.ruta_actual, raiz_ / "docs" / "f.tolvani");
    EXPECT_EQ(a.aviso->texto, "Abierto: f.tolvani");
    EXPECT_EQ(leer_ajustes().recientes.size(), 1u);

    // A missing initial file leaves the default program and gives an error notice.
    Aplicacion& b = crear(raiz_ / "docs" / "falta.tolvani");
    EXPECT_EQ(b.programa_actual.title, "Mayor de tres");
    EXPECT_EQ(b.aviso->tipo, TipoAviso::Error);
}

// A file named at start replaces restored work: that work goes aside, as an
// unreadable backup does, and the notice names both. A file that cannot be
// opened leaves the restored work where it was.
TEST_F(Respaldo, UnArchivoInicialApartaElTrabajoRestaurado) {
    Programa p = ejemplo_fibonacci();
    p.title = "Mi trabajo";
    const std::string restaurado = programa_a_json(p);
    fs::create_directories(raiz_ / "docs");
    escribir_archivo(raiz_ / "docs" / "f.tolvani", programa_a_json(ejemplo_factorial()));
    const auto apartados = [&] {
        std::vector<fs::path> r;
        for (const auto& e : fs::directory_iterator(carpeta()))
            if (e.path().filename().string().rfind("respaldo-", 0) == 0) r.push_back(e.path());
        return r;
    };

    escribir_archivo(respaldo(), restaurado);
    // The initial file is missing, so the restored work stays loaded and the backup file is not
    // touched.
    Aplicacion& b = crear(raiz_ / "docs" / "falta.tolvani");
    EXPECT_EQ(b.programa_actual, p);
    EXPECT_EQ(b.aviso->tipo, TipoAviso::Error);
    EXPECT_TRUE(apartados().empty());
    EXPECT_EQ(leer_archivo(respaldo()), restaurado);

    Aplicacion& a = crear(raiz_ / "docs" / "f.tolvani");
    EXPECT_EQ(a.ruta_actual, raiz_ / "docs" / "f.tolvani");
    // The opened file replaces the restored work and starts clean, since it has a path.
    EXPECT_FALSE(a.sucio);
    const auto aparte = apartados();
    ASSERT_EQ(aparte.size(), 1u);
    EXPECT_EQ(leer_archivo(aparte[0]), restaurado);
    const std::string nombre = aparte[0].filename().string();
    // The moved-aside name has the same length as a name stamped with date and time.
    EXPECT_EQ(nombre.size(), std::string("respaldo-AAAAMMDD-HHMMSS.tolvani").size()) << nombre;
    ASSERT_TRUE(a.aviso);
    EXPECT_EQ(a.aviso->tipo, TipoAviso::Info);
    EXPECT_EQ(a.aviso->texto, rellenar("Abierto: f.tolvani. El trabajo restaurado del respaldo se guardó aparte como "
                                       "\"{}\"",
                                       {aparte[0].string()}));
    // The next backup holds the opened file; the restored work stays aside.
    paso_respaldo(a);
    // The next step writes the opened program to the backup, while the restored work stays in its
    // own file.
    EXPECT_EQ(leer_archivo(respaldo()), programa_a_json(a.programa_actual));
    EXPECT_EQ(leer_archivo(aparte[0]), restaurado);
}

using AvisoApp = EntornoApp;

TEST_F(AvisoApp, DuraTresSegundosYDosDecimas) {
    crear();
    mostrar_aviso(app(), "uno", TipoAviso::Info);
    reloj().avanzar(milliseconds(1000));
    // The second notice replaces the first, and its 3.2 s span starts from here.
    mostrar_aviso(app(), "dos", TipoAviso::Error);  // replaces and restarts
    reloj().avanzar(milliseconds(3200));
    vencer_aviso(app());
    ASSERT_TRUE(app().aviso);
    EXPECT_EQ(app().aviso->texto, "dos");
    EXPECT_EQ(app().aviso->tipo, TipoAviso::Error);
    // At exactly 3.2 s the notice is still shown, and one repaint request of 300 ms is made.
    EXPECT_EQ(ventana().repintados, std::vector<Duracion>{milliseconds(300)});
    reloj().avanzar(std::chrono::nanoseconds(1));
    // One nanosecond past 3.2 s the notice is gone, and no further repaint is requested.
    vencer_aviso(app());
    EXPECT_FALSE(app().aviso);
    EXPECT_EQ(ventana().repintados.size(), 1u);
}

}  // namespace
}  // namespace tolvani::prueba
