/*
 * Exercises the app's file actions end to end: confirming before an unsaved program is replaced,
 * saving and its extension rule, opening, importing and exporting, the notice each failure gives,
 * and the window title. Archivos builds an app with no start file, which shows the "Mayor de tres"
 * example, and an empty docs folder under the temporary root. The fake dialogs answer from
 * dialogos().respuestas in order and record each request in llamadas; with nothing queued a
 * request counts as cancelled. Cases that could block on a pipe run through en_hijo_vigilado, and
 * special nodes come from crear_nodo.
 */
#include <sys/stat.h>

#include <cerrno>

#include "app/avisos_archivo.hpp"
#include "app/importar.hpp"
#include "entorno.hpp"
#include "modelo/casos_escritura.hpp"
#include "modelo/documento.hpp"
#include "modelo/ejemplos.hpp"
#include "modelo/en_hijo_vigilado.hpp"
#include "texto/texto.hpp"

namespace tolvani::prueba {
namespace {

using std::chrono::milliseconds;

// SetUp runs the base first so XDG_CONFIG_HOME and raiz_ exist before crear builds the app.
class Archivos : public EntornoApp {
protected:
    void SetUp() override {
        EntornoApp::SetUp();
        crear();
        docs_ = raiz_ / "docs";
        fs::create_directories(docs_);
    }
    // Duplicates the first block of the first function: an ordinary undoable edit that leaves the
    // program marked unsaved.
    void editar() { duplicar_bloque(app(), app().programa_actual.functions[0].body.front().id); }
    fs::path docs_;
};

TEST_F(Archivos, NuevoConCambiosPreguntaAntes) {
    editar();
    const Programa editado = app().programa_actual;
    const auto deshacer_antes = app().pila_deshacer.size();
    // With unsaved changes pedir_accion does not run the action; it stores it in a Confirmacion,
    // which is answered by resetting it (cancel) or by passing its action to
    // ejecutar_accion_pendiente.
    pedir_accion(app(), accion::Nuevo{});
    ASSERT_TRUE(app().confirmacion);
    const Confirmacion& c = *app().confirmacion;
    EXPECT_EQ(c.titulo, "Cambios sin guardar");
    EXPECT_EQ(c.pregunta, "¿Descartar los cambios?");
    EXPECT_EQ(c.texto, "El programa actual tiene cambios que no se han guardado.");
    EXPECT_EQ(c.boton, "Descartar");
    EXPECT_TRUE(c.peligro);
    EXPECT_TRUE(std::holds_alternative<accion::Nuevo>(c.accion));
    EXPECT_EQ(app().programa_actual, editado);  // nothing happens before an answer

    // Cancelling drops the action and nothing else.
    app().confirmacion.reset();
    EXPECT_EQ(app().programa_actual, editado);
    EXPECT_TRUE(app().sucio);
    EXPECT_EQ(app().pila_deshacer.size(), deshacer_antes);

    // "Descartar" runs the action.
    pedir_accion(app(), accion::Nuevo{});
    // The action is moved out before reset, because reset destroys the Confirmacion that holds it.
    AccionArchivo a = std::move(app().confirmacion->accion);
    app().confirmacion.reset();
    ejecutar_accion_pendiente(app(), std::move(a));
    EXPECT_EQ(app().programa_actual.title, "Programa sin título");
    EXPECT_FALSE(app().sucio);
    EXPECT_TRUE(app().pila_deshacer.empty());
}

TEST_F(Archivos, SinCambiosOAlEliminarUnaFuncionNoPregunta) {
    // A clean program is replaced at once, with no confirmation.
    pedir_accion(app(), accion::Ejemplo{0});
    EXPECT_FALSE(app().confirmacion);
    EXPECT_EQ(app().programa_actual.title, EJEMPLOS[0].construir().title);

    // A function deletion is an ordinary edit: never asks, can be undone.
    Funcion h = funcion_main({});
    h.id = "h";
    h.name = "Otra";
    app().programa_actual.functions.push_back(h);
    app().funcion_visible = "h";
    app().sucio = true;
    pedir_accion(app(), accion::EliminarFuncion{"h"});
    EXPECT_FALSE(app().confirmacion);
    EXPECT_EQ(app().programa_actual.functions.size(), 1u);
    // The deleted function was the visible one, so the view falls back to the first remaining
    // function; undo puts the deleted one back at index 1.
    EXPECT_EQ(app().funcion_visible, app().programa_actual.functions[0].id);
    deshacer(app());
    EXPECT_EQ(app().programa_actual.functions.size(), 2u);
    EXPECT_EQ(app().programa_actual.functions[1], h);
}

TEST_F(Archivos, ReemplazarInstalaUnProgramaLimpio) {
    editar();
    app().bloque_seleccionado = "x";
    app().centrar_pendiente = false;
    const auto rev = app().revision;
    // Moving the clock makes "now" differ from the time of the edit, so the backup time checked
    // below is the one set by the replacement.
    reloj().avanzar(milliseconds(100));
    pedir_accion(app(), accion::Ejemplo{5});
    ASSERT_TRUE(app().confirmacion);
    // The action is passed in directly rather than taken from the stored confirmation.
    ejecutar_accion_pendiente(app(), accion::Ejemplo{5});
    EXPECT_EQ(app().programa_actual.title, EJEMPLOS[5].construir().title);
    EXPECT_TRUE(app().pila_deshacer.empty() && app().pila_rehacer.empty());
    EXPECT_EQ(app().funcion_visible, app().programa_actual.functions[0].id);
    EXPECT_FALSE(app().bloque_seleccionado);
    EXPECT_FALSE(app().ruta_actual);
    EXPECT_EQ(app().revision, rev + 1);
    EXPECT_FALSE(app().sucio);
    EXPECT_TRUE(app().centrar_pendiente);
    EXPECT_EQ(app().respaldo_pendiente, reloj().ahora());  // due at once
}

TEST_F(Archivos, GuardarSinExtensionAgregaTolvani) {
    dialogos().respuestas.push_back(docs_ / "notas");
    guardar_programa(app(), false);
    ASSERT_EQ(dialogos().llamadas.size(), 1u);
    const auto& ll = dialogos().llamadas[0];
    EXPECT_TRUE(ll.guardar);
    EXPECT_EQ(ll.titulo, "Guardar programa");
    EXPECT_EQ(ll.filtro.nombre, "Tolvani");
    EXPECT_EQ(ll.filtro.extension, "tolvani");
    // The proposed name is the program title plus .tolvani.
    EXPECT_EQ(ll.nombre_propuesto, "Mayor de tres.tolvani");

    const fs::path esperado = docs_ / "notas.tolvani";
    EXPECT_EQ(leer_archivo(esperado), programa_a_json(app().programa_actual));
    // Only the name with the extension is written; no file appears under the typed name.
    EXPECT_FALSE(fs::exists(docs_ / "notas"));
    EXPECT_EQ(app().ruta_actual, esperado);
    ASSERT_TRUE(app().aviso);
    EXPECT_EQ(app().aviso->texto, "Guardado: notas.tolvani");
    EXPECT_EQ(app().aviso->tipo, TipoAviso::Info);
    // A successful save records the path in the recent list and writes the settings file at once.
    EXPECT_EQ(app().ajustes.recientes, std::vector<std::string>{esperado.string()});
    EXPECT_EQ(leer_ajustes().recientes, app().ajustes.recientes);

    // The next plain save goes to the same path without a dialog.
    editar();
    guardar_programa(app(), false);
    // The plain save uses ruta_actual, so the dialog is not shown a second time.
    EXPECT_EQ(dialogos().llamadas.size(), 1u);
    EXPECT_FALSE(app().sucio);
    EXPECT_EQ(leer_archivo(esperado), programa_a_json(app().programa_actual));
}

// guardar_programa with true asks for a path each time. .tolvani is added only when the chosen
// name has no extension: .perfil counts as having none, the way std::filesystem::path::extension
// treats a name that starts with a dot, while x.json and a.b.c keep theirs.
TEST_F(Archivos, ReglaDeLaExtension) {
    const struct {
        const char* elegido;
        const char* escrito;
    } casos[] = {
        {"x.json", "x.json"},
        {".perfil", ".perfil.tolvani"},
        {"a.b.c", "a.b.c"},
        {"sin", "sin.tolvani"},
    };
    for (const auto& c : casos) {
        dialogos().respuestas.push_back(docs_ / c.elegido);
        guardar_programa(app(), true);
        EXPECT_TRUE(fs::exists(docs_ / c.escrito)) << c.elegido;
        EXPECT_EQ(app().ruta_actual, docs_ / c.escrito);
    }
}

TEST_F(Archivos, GuardarCanceladoNoHaceNada) {
    editar();
    // No answer is queued, so the save dialog is cancelled and the program stays unsaved, with no
    // path and no notice.
    guardar_programa(app(), true);
    EXPECT_TRUE(app().sucio);
    EXPECT_FALSE(app().aviso);
    EXPECT_FALSE(app().ruta_actual);
}

TEST_F(Archivos, UnaEscrituraFallidaConservaLaMarcaYLaRuta) {
    dialogos().respuestas.push_back(docs_ / "p.tolvani");
    guardar_programa(app(), false);
    editar();
    // The target folder is missing, and ENOENT on a save is reported as a missing folder.
    dialogos().respuestas.push_back(docs_ / "no-existe" / "q.tolvani");
    guardar_programa(app(), true);
    ASSERT_TRUE(app().aviso);
    EXPECT_EQ(app().aviso->tipo, TipoAviso::Error);
    EXPECT_EQ(app().aviso->texto, "No se pudo guardar \"q.tolvani\": la carpeta no existe");
    EXPECT_TRUE(app().sucio);
    // A failed save keeps the earlier path, the unsaved mark and the recent list; the title still
    // names p.tolvani with the • mark.
    EXPECT_EQ(app().ruta_actual, docs_ / "p.tolvani");
    EXPECT_EQ(app().ajustes.recientes.size(), 1u);
    EXPECT_EQ(titulo_de_ventana(app()), "Mayor de tres — p.tolvani • · Tolvani");
}

// A folder that is there but takes no files: the notice names the file and
// gives the system's own words, never "la carpeta no existe".
TEST_F(Archivos, UnaCarpetaQueExistePeroNoAceptaArchivos) {
    // /proc/sys is an existing folder where creating x.tolvani fails with ENOENT; the test is
    // skipped where it is absent. The expected text takes the system's words from texto_errno and
    // adds the code.
    if (!fs::is_directory("/proc/sys")) GTEST_SKIP() << "sin /proc/sys";
    editar();
    dialogos().respuestas.push_back("/proc/sys/x.tolvani");
    guardar_programa(app(), true);
    ASSERT_TRUE(app().aviso);
    EXPECT_EQ(app().aviso->tipo, TipoAviso::Error);
    EXPECT_EQ(app().aviso->texto, "No se pudo guardar \"x.tolvani\": no se pudo crear el archivo en esa carpeta: " +
                                      texto_errno(ENOENT) + " (código " + std::to_string(ENOENT) + ")");
    EXPECT_TRUE(app().sucio);
    EXPECT_FALSE(app().ruta_actual);
}

TEST_F(Archivos, GuardarEscribeAtomicamenteConPermisosDeDocumento) {
    // With umask 022 the document gets 0644, which is 0666 with group and other write cleared; the
    // mask is put back right after the save so later code sees the old one.
    const mode_t anterior = ::umask(022);
    dialogos().respuestas.push_back(docs_ / "p.tolvani");
    guardar_programa(app(), false);
    ::umask(anterior);
    struct stat st {};
    ASSERT_EQ(::stat((docs_ / "p.tolvani").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // A single entry in docs afterwards: the write leaves no temporary file beside the document.
    EXPECT_EQ(std::distance(fs::directory_iterator(docs_), fs::directory_iterator()), 1);
}

TEST_F(Archivos, AbrirUnArchivo) {
    Programa p = ejemplo_factorial();
    const fs::path ruta = docs_ / "f.tolvani";
    escribir_archivo(ruta, programa_a_json(p));
    editar();
    app().bloque_seleccionado = "x";
    // The clock moves so the backup time checked below is the time of the open.
    reloj().avanzar(milliseconds(5));
    // The program is unsaved, so the open waits for confirmation and runs once its action is
    // passed on.
    pedir_accion(app(), accion::AbrirRuta{ruta});
    ejecutar_accion_pendiente(app(), std::move(app().confirmacion->accion));
    EXPECT_EQ(app().programa_actual, p);
    EXPECT_EQ(app().ruta_actual, ruta);
    EXPECT_FALSE(app().sucio);
    EXPECT_TRUE(app().pila_deshacer.empty());
    EXPECT_FALSE(app().bloque_seleccionado);
    EXPECT_EQ(app().funcion_visible, p.functions[0].id);
    EXPECT_EQ(app().respaldo_pendiente, reloj().ahora());
    EXPECT_EQ(app().aviso->texto, "Abierto: f.tolvani");
    EXPECT_EQ(app().ajustes.recientes, std::vector<std::string>{ruta.string()});
    // An open starts a fresh undo history, so undo leaves the program as loaded.
    deshacer(app());
    EXPECT_EQ(app().programa_actual, p);  // nothing to undo

    // Opening the same file again keeps one entry at the front.
    escribir_archivo(docs_ / "g.tolvani", programa_a_json(p));
    // Opening g and then f again leaves f in front and g second, each once.
    abrir_archivo(app(), docs_ / "g.tolvani");
    abrir_archivo(app(), ruta);
    EXPECT_EQ(app().ajustes.recientes,
              (std::vector<std::string>{ruta.string(), (docs_ / "g.tolvani").string()}));
}

TEST_F(Archivos, AbrirConDialogo) {
    const fs::path ruta = docs_ / "s.tolvani";
    escribir_archivo(ruta, programa_a_json(ejemplo_saludo()));
    // The first request finds no answer queued; the program is still clean, so the second Abrir
    // asks again without confirmation and its open dialog is llamadas[1].
    pedir_accion(app(), accion::Abrir{});  // cancelled: nothing
    EXPECT_EQ(app().programa_actual.title, "Mayor de tres");
    dialogos().respuestas.push_back(ruta);
    pedir_accion(app(), accion::Abrir{});
    EXPECT_EQ(app().ruta_actual, ruta);
    ASSERT_EQ(dialogos().llamadas.size(), 2u);
    EXPECT_FALSE(dialogos().llamadas[1].guardar);
    EXPECT_EQ(dialogos().llamadas[1].titulo, "Abrir programa");
    EXPECT_EQ(dialogos().llamadas[1].filtro.nombre, "Tolvani");
}

TEST_F(Archivos, UnArchivoMaloNoCambiaNada) {
    dialogos().respuestas.push_back(docs_ / "p.tolvani");
    guardar_programa(app(), false);
    editar();
    const Programa antes = app().programa_actual;
    const auto deshacer_antes = app().pila_deshacer.size();
    // Saved and then edited, so the checks below show that the path, the unsaved mark, the undo
    // size and the revision survive every failed open.
    const auto rev = app().revision;

    // Every notice is in Spanish and names the file.
    const struct {
        const char* nombre;
        std::optional<std::string> contenido;  // absent: nothing at that path
        const char* aviso;
    } casos[] = {
        {"json.tolvani", "{\"a\": 1}", "No se pudo abrir \"json.tolvani\": no es un programa de Tolvani (línea 1, columna 8)"},
        {"roto.tolvani", "{", "No se pudo abrir \"roto.tolvani\": no es un programa de Tolvani (línea 1, columna 1)"},
        {"vacio.tolvani", "", "No se pudo abrir \"vacio.tolvani\": no es un programa de Tolvani (línea 1, columna 1)"},
        {"linea3.tolvani", "{\n  \"format\": \"tolvani\",\n  x",
         "No se pudo abrir \"linea3.tolvani\": no es un programa de Tolvani (línea 3, columna 3)"},
        {"bin.tolvani", "\xff\xfe", "No se pudo abrir \"bin.tolvani\": el archivo no es texto UTF-8 válido"},
        {"falta.tolvani", std::nullopt, "No se pudo abrir \"falta.tolvani\": el archivo no existe"},
        {"carpeta.tolvani", std::nullopt, "No se pudo abrir \"carpeta.tolvani\": es una carpeta, no un archivo"},
        {"enorme.tolvani", std::nullopt, "No se pudo abrir \"enorme.tolvani\": supera el tamaño máximo de 64 MiB"},
    };
    fs::create_directories(docs_ / "carpeta.tolvani");
    {
        // Sparse: the size is refused before a byte is read.
        std::ofstream f(docs_ / "enorme.tolvani");
    }
    // 64 << 20 is 67108864 bytes; one more makes 67108865, and resize_file extends the empty file
    // without writing data.
    fs::resize_file(docs_ / "enorme.tolvani", (std::uintmax_t{64} << 20) + 1);
    for (const auto& c : casos) {
        // Cases with no content use either nothing at the path or the folder and the large file
        // made above.
        if (c.contenido) escribir_archivo(docs_ / c.nombre, *c.contenido);
        abrir_archivo(app(), docs_ / c.nombre);
        ASSERT_TRUE(app().aviso) << c.nombre;
        EXPECT_EQ(app().aviso->tipo, TipoAviso::Error) << c.nombre;
        EXPECT_EQ(app().aviso->texto, c.aviso);
        EXPECT_EQ(app().programa_actual, antes);
        EXPECT_EQ(app().pila_deshacer.size(), deshacer_antes);
        EXPECT_EQ(app().ruta_actual, docs_ / "p.tolvani");
        EXPECT_TRUE(app().sucio);
        EXPECT_EQ(app().revision, rev);
    }
    EXPECT_EQ(app().ajustes.recientes.size(), 1u);
}

TEST_F(Archivos, UnaTuberiaSinEscritorNoDetieneNingunaEntrada) {
    // Open, drop, import and the start file share one reader; each road runs
    // in a watched child, so one that waits for a writer fails here instead
    // of holding the suite.
    const fs::path fifo = docs_ / "tubo.tolvani";
    // A named pipe with no writer: an ordinary open for reading waits until one appears.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* camino;
        std::function<void()> hacer;
        const char* aviso;
    } casos[] = {
        {"abrir", [&] { abrir_archivo(app(), fifo); }, "No se pudo abrir \"tubo.tolvani\": no es un archivo normal"},
        {"soltar", [&] { pedir_accion(app(), accion::AbrirRuta{fifo}); },
         "No se pudo abrir \"tubo.tolvani\": no es un archivo normal"},
        {"importar",
         [&] {
             dialogos().respuestas.push_back(fifo);
             importar_funciones_dialogo(app());
         },
         "No se pudo importar \"tubo.tolvani\": no es un archivo normal"},
        {"inicial", [&] { crear(fifo); }, "No se pudo abrir \"tubo.tolvani\": no es un archivo normal"},
    };
    for (const auto& c : casos) {
        // Each case runs in the watched child and hands back the notice text, or "sin aviso" when
        // none was set.
        const std::string r = en_hijo_vigilado([&] {
            c.hacer();
            return app().aviso ? app().aviso->texto : std::string("sin aviso");
        });
        EXPECT_EQ(r, c.aviso) << c.camino;
    }
}

TEST_F(Archivos, UnaRutaConCaracteresDeControlNoSeUsaEnNingunaEntrada) {
    // Whatever brings the path (the start file, a drop, a recent file, the
    // system's chooser), it is refused before it is opened: a NUL would cut
    // "victima.c\0.tolvani" at victima.c. Other characters name files that
    // exist under the very name.
    const std::string VICTIMA = "int main() {}\n";
    escribir_archivo(docs_ / "victima.c", VICTIMA);
    escribir_archivo(docs_ / "hola.tolvani", programa_a_json(ejemplo_factorial()));
    const struct {
        std::string caracter;
        const char* codigo;
    } caracteres[] = {{std::string(1, '\0'), "U+0000"}, {"\x01", "U+0001"}, {"\n", "U+000A"}, {"\x1f", "U+001F"}};
    for (const auto& ch : caracteres) {
        const std::string c = ch.caracter;
        // With NUL, cutting the path there would leave hola.tolvani, a real program, and
        // victima.c, the file that must stay unchanged.
        const fs::path leer = docs_ / ("hola.tolvani" + c + "x");
        const fs::path escribir = docs_ / ("victima.c" + c + ".tolvani");
        // A file name cannot hold a NUL, so only the other characters get real files, which shows
        // the refusal does not come from a missing file.
        if (c[0] != '\0') {
            escribir_archivo(leer, programa_a_json(ejemplo_factorial()));
            escribir_archivo(escribir, VICTIMA);
        }
        const std::string motivo =
            std::string("la ruta contiene un carácter de control (") + ch.codigo + "), que no se acepta en una ruta";
        const struct {
            const char* camino;
            std::function<void()> hacer;
            std::string aviso;
        } casos[] = {
            {"inicial", [&] { crear(leer); }, "No se pudo abrir \"" + nombre_mostrado(leer) + "\": " + motivo},
            {"soltar", [&] { pedir_accion(app(), accion::AbrirRuta{leer}); },
             "No se pudo abrir \"" + nombre_mostrado(leer) + "\": " + motivo},
            {"importar", [&] { importar_funciones_de(app(), leer); },
             "No se pudo importar \"" + nombre_mostrado(leer) + "\": " + motivo},
            {"guardar",
             [&] {
                 dialogos().respuestas.push_back(escribir);
                 guardar_programa(app(), true);
             },
             "No se pudo guardar \"" + nombre_mostrado(escribir) + "\": " + motivo},
            {"exportar",
             [&] {
                 dialogos().respuestas.push_back(escribir);
                 exportar_pseudocodigo(app());
             },
             "No se pudo exportar \"" + nombre_mostrado(escribir) + "\": " + motivo},
        };
        for (const auto& k : casos) {
            // A fresh app per case, so each starts from the new-window example; the inicial case
            // then replaces it through crear(leer).
            crear();
            k.hacer();
            ASSERT_TRUE(app().aviso) << k.camino << " " << ch.codigo;
            EXPECT_EQ(app().aviso->texto, k.aviso) << k.camino;
            // The example of a new window, as it was: nothing read into it.
            EXPECT_EQ(app().programa_actual.title, "Mayor de tres") << k.camino;
            EXPECT_EQ(app().programa_actual.functions.size(), 1u) << k.camino;
            EXPECT_FALSE(app().ruta_actual) << k.camino;
        }
        // After all cases, neither victima.c nor the file under the very control-character name
        // has been overwritten.
        EXPECT_EQ(leer_archivo(docs_ / "victima.c"), VICTIMA);
        if (c[0] != '\0') {
            EXPECT_EQ(leer_archivo(escribir), VICTIMA);
        }
    }
}

TEST_F(Archivos, Exportar) {
    editar();
    app().programa_actual.title = "¿?*";  // nothing usable: "programa"
    exportar_pseudocodigo(app());  // cancelled
    EXPECT_FALSE(app().aviso);
    ASSERT_EQ(dialogos().llamadas.size(), 1u);
    // The export dialog is opened with no title, and the proposed name falls back to programa.txt.
    EXPECT_FALSE(dialogos().llamadas[0].titulo);
    EXPECT_EQ(dialogos().llamadas[0].filtro.nombre, "Texto");
    EXPECT_EQ(dialogos().llamadas[0].filtro.extension, "txt");
    EXPECT_EQ(dialogos().llamadas[0].nombre_propuesto, "programa.txt");

    dialogos().respuestas.push_back(docs_ / "dibujo");  // no extension is added
    exportar_svg(app(), medidor_estimado());
    EXPECT_EQ(dialogos().llamadas[1].nombre_propuesto, "programa.svg");
    EXPECT_EQ(dialogos().llamadas[1].filtro.nombre, "Imagen SVG");
    const std::string svg = leer_archivo(docs_ / "dibujo");
    // The image starts with "<" and carries the heading "¿?* — Main".
    EXPECT_EQ(svg.rfind("<", 0), 0u);
    EXPECT_NE(svg.find("¿?* — Main"), std::string::npos);
    EXPECT_EQ(app().aviso->texto, "Exportado: dibujo");
    // Exporting the image brings the diagram cache up to the current revision but leaves the
    // unsaved mark, the path and the recent list alone.
    EXPECT_EQ(app().cache_diagrama.revision, app().revision);
    EXPECT_TRUE(app().sucio);
    EXPECT_FALSE(app().ruta_actual);
    EXPECT_TRUE(app().ajustes.recientes.empty());

    dialogos().respuestas.push_back(docs_ / "no" / "x.txt");
    exportar_pseudocodigo(app());
    EXPECT_EQ(app().aviso->tipo, TipoAviso::Error);
    // ENOENT on an export reads as a missing folder, as it does on a save.
    EXPECT_EQ(app().aviso->texto, "No se pudo exportar \"x.txt\": la carpeta no existe");
}

TEST_F(Archivos, UnNombreAlLimiteSeGuardaYExportaUnaYOtraVez) {
    // A file name near 255 bytes: saving again and exporting again replace
    // the file, and no temporary file stays beside it.
    for (const std::size_t largo : LARGOS_AL_LIMITE) {
        const fs::path programa = docs_ / nombre_largo(largo, ".tolvani");
        const fs::path imagen = docs_ / nombre_largo(largo, ".svg");
        dialogos().respuestas.push_back(programa);
        guardar_programa(app(), true);
        editar();
        guardar_programa(app(), false);
        ASSERT_TRUE(app().aviso);
        EXPECT_EQ(app().aviso->tipo, TipoAviso::Info) << largo << ": " << app().aviso->texto;
        EXPECT_FALSE(app().sucio) << largo;
        EXPECT_TRUE(leer_archivo(programa) == programa_a_json(app().programa_actual)) << largo;
        for (int vez = 1; vez <= 2; ++vez) {
            dialogos().respuestas.push_back(imagen);
            exportar_svg(app(), medidor_estimado());
            EXPECT_EQ(app().aviso->tipo, TipoAviso::Info) << largo << ": " << app().aviso->texto;
        }
        // Two entries only, the program and the image: replacing either one left no temporary
        // file.
        EXPECT_EQ(std::distance(fs::directory_iterator(docs_), fs::directory_iterator()), 2) << largo;
        // Both are removed so the next length starts from an empty docs folder.
        fs::remove(programa);
        fs::remove(imagen);
    }
}

TEST_F(Archivos, UnNodoQueNoEsArchivoNoSeReemplazaAlEscribir) {
    // Save, export, backup and settings write through one writer: a FIFO,
    // socket or device where the file goes stays, and the notice says what
    // opening it would say.
    fs::create_directories(carpeta());
    const struct {
        const char* escritor;
        fs::path ruta;
        std::function<void()> hacer;
        std::optional<std::string> aviso;  // none for the silent writers
    } casos[] = {
        {"guardar", docs_ / "nodo.tolvani",
         [&] {
             dialogos().respuestas.push_back(docs_ / "nodo.tolvani");
             guardar_programa(app(), true);
         },
         "No se pudo guardar \"nodo.tolvani\": no es un archivo normal"},
        {"svg", docs_ / "nodo.svg",
         [&] {
             dialogos().respuestas.push_back(docs_ / "nodo.svg");
             exportar_svg(app(), medidor_estimado());
         },
         "No se pudo exportar \"nodo.svg\": no es un archivo normal"},
        {"pseudocódigo", docs_ / "nodo.txt",
         [&] {
             dialogos().respuestas.push_back(docs_ / "nodo.txt");
             exportar_pseudocodigo(app());
         },
         "No se pudo exportar \"nodo.txt\": no es un archivo normal"},
        {"respaldo", respaldo(),
         [&] {
             editar();
             reloj().avanzar(std::chrono::seconds(5));
             paso_respaldo(app());
         },
         std::nullopt},
        {"ajustes", ajustes_json(), [&] { agregar_reciente(app().ajustes, (docs_ / "otro.tolvani").string()); },
         std::nullopt},
    };
    // Holds crear_nodo's error text when a device node could not be made.
    std::optional<std::string> sin_nodo;
    for (const NodoEspecial n : NODOS_ESPECIALES) {
        for (const auto& c : casos) {
            fs::remove(c.ruta);  // settings an earlier case wrote
            // crear_nodo returns an error text instead of making the node; only the device kind
            // may fail, and then the remaining writers for that kind are skipped and the test ends
            // as skipped.
            if (auto e = crear_nodo(n, c.ruta)) {
                ASSERT_EQ(n, NodoEspecial::Dispositivo) << *e;
                sin_nodo = std::move(e);
                break;
            }
            // Cleared so a notice checked below comes from this writer.
            app().aviso.reset();
            c.hacer();
            // The backup and settings writers show no notice, so for them only the node's survival
            // is checked.
            if (c.aviso) {
                ASSERT_TRUE(app().aviso) << c.escritor;
                EXPECT_EQ(app().aviso->tipo, TipoAviso::Error) << c.escritor;
                EXPECT_EQ(app().aviso->texto, *c.aviso) << c.escritor << ", " << nombre_nodo(n);
            }
            // The node is still of its kind at the path: no writer replaced it.
            EXPECT_TRUE(es_nodo(n, c.ruta)) << c.escritor << ", " << nombre_nodo(n);
            fs::remove(c.ruta);
        }
    }
    // No writer left a path behind, not even the refused save.
    EXPECT_FALSE(app().ruta_actual);
    if (sin_nodo) GTEST_SKIP() << "device case not run (needs the privilege to make one): " << *sin_nodo;
}

// The system's failures in the student's words; a code without a text of
// ours keeps the system's description and says its number.
TEST(AvisosArchivo, MotivosDelSistema) {
    // One errno reads differently by operation: ENOENT is a missing file when opening and a
    // missing folder when saving, and EACCES speaks of reading or of writing.
    const struct {
        int codigo;
        OperacionArchivo op;
        const char* motivo;
    } casos[] = {
        {ENOENT, OperacionArchivo::Abrir, "el archivo no existe"},
        {ENOENT, OperacionArchivo::Guardar, "la carpeta no existe"},
        {EROFS, OperacionArchivo::Guardar, "la carpeta es de sólo lectura"},
        {EACCES, OperacionArchivo::Importar, "no tienes permiso para leer el archivo"},
        {EACCES, OperacionArchivo::Exportar, "no tienes permiso para escribir en esa carpeta o en ese archivo"},
        {ENOSPC, OperacionArchivo::Guardar, "el disco está lleno"},
        {EISDIR, OperacionArchivo::Guardar, "es una carpeta, no un archivo"},
        {ENAMETOOLONG, OperacionArchivo::Abrir, "el nombre es demasiado largo"},
    };
    for (const auto& c : casos) EXPECT_EQ(motivo_error_sistema(c.codigo, c.op), c.motivo) << c.codigo;
    // EXDEV has no text of its own here, so the result must carry "(código N)" with its number.
    const std::string otro = motivo_error_sistema(EXDEV, OperacionArchivo::Guardar);
    EXPECT_NE(otro.find("(código " + std::to_string(EXDEV) + ")"), std::string::npos) << otro;
    // The notice names only the last component of the path.
    EXPECT_EQ(aviso_fallo_archivo(OperacionArchivo::Guardar, "/tmp/x/tarea.tolvani", "la carpeta es de sólo lectura"),
              "No se pudo guardar \"tarea.tolvani\": la carpeta es de sólo lectura");
}

// A program over the size every reader accepts is never written: the file on
// disk stays as it was and the program stays unsaved.
TEST_F(Archivos, UnProgramaDemasiadoGrandeNoSeGuarda) {
    // Saved once so a file exists whose bytes must survive the refused save.
    dialogos().respuestas.push_back(docs_ / "p.tolvani");
    guardar_programa(app(), false);
    const std::string en_disco = leer_archivo(docs_ / "p.tolvani");
    editar();
    // 64 << 20 plus one byte of description alone pushes the program past 64 MiB.
    app().programa_actual.description.assign((std::size_t{64} << 20) + 1, 'x');
    guardar_programa(app(), false);
    ASSERT_TRUE(app().aviso);
    EXPECT_EQ(app().aviso->tipo, TipoAviso::Error);
    EXPECT_EQ(app().aviso->texto, "No se pudo guardar \"p.tolvani\": supera el tamaño máximo de 64 MiB");
    EXPECT_EQ(leer_archivo(docs_ / "p.tolvani"), en_disco);
    EXPECT_TRUE(app().sucio);
    // Still one entry: the refused save created no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(docs_), fs::directory_iterator()), 1);
}

TEST_F(Archivos, TituloDeLaVentana) {
    // The title is the program title, a dash, the file name or "sin guardar", a • while unsaved,
    // then " · Tolvani".
    EXPECT_EQ(titulo_de_ventana(app()), "Mayor de tres — sin guardar · Tolvani");
    actualizar_titulo(app());
    actualizar_titulo(app());  // unchanged: sent once
    EXPECT_EQ(ventana().titulos, std::vector<std::string>{"Mayor de tres — sin guardar · Tolvani"});
    editar();
    EXPECT_EQ(titulo_de_ventana(app()), "Mayor de tres — sin guardar • · Tolvani");

    dialogos().respuestas.push_back(docs_ / "p.tolvani");
    guardar_programa(app(), true);
    EXPECT_EQ(titulo_de_ventana(app()), "Mayor de tres — p.tolvani · Tolvani");
    editar();
    EXPECT_EQ(titulo_de_ventana(app()), "Mayor de tres — p.tolvani • · Tolvani");
    actualizar_titulo(app());
    // actualizar_titulo sent this title because it differs from the first one sent.
    EXPECT_EQ(ventana().titulos.back(), "Mayor de tres — p.tolvani • · Tolvani");

    // Undo right after a save shows the mark again.
    guardar_programa(app(), false);
    EXPECT_EQ(titulo_de_ventana(app()), "Mayor de tres — p.tolvani · Tolvani");
    deshacer(app());
    // After the undo the program no longer matches what was saved, so the • returns.
    EXPECT_EQ(titulo_de_ventana(app()), "Mayor de tres — p.tolvani • · Tolvani");
}

TEST(NombreMostrado, UltimoComponente) {
    const struct {
        const char* ruta;
        const char* nombre;
    } casos[] = {
        {"/a/b/p.tolvani", "p.tolvani"}, {"p", "p"},   {"/a/b/", "b"},     {"/a/b/.", "b"},
        {"/a/..", ""},                   {"/", ""},    {"", ""},           {"/a/\xff.x", "\xEF\xBF\xBD.x"},
    };
    // Last component of the path: a trailing slash or "." is passed over, so /a/b/ and /a/b/. give
    // b; /a/.., the root and the empty path give an empty name; the byte 0xff, not valid UTF-8,
    // becomes the replacement character U+FFFD.
    for (const auto& c : casos) EXPECT_EQ(nombre_mostrado(c.ruta), c.nombre) << c.ruta;
}

}  // namespace
}  // namespace tolvani::prueba
