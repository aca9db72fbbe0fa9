// The editor's own path dialog, for machines without a file chooser: its
// rules and each file action carried through it.
#include <functional>

#include "app/dialogo_ruta.hpp"
#include "app/importar.hpp"
#include "entorno.hpp"
#include "modelo/documento.hpp"
#include "modelo/ejemplos.hpp"

namespace tolvani::prueba {
namespace {

// Tests the path dialog that the editor falls back on when no file chooser program is available.
// The fixture marks the dialogs as having no chooser, creates a `docs` folder and makes it the
// working directory, so relative text typed in the field resolves there. Most tests start a file
// action, check the dialog it opens, then set the field text and accept it through `escribir`. A
// refused path keeps `app().dialogo_ruta` open with `rechazo` set, while an accepted one closes it
// and carries out the action. `revisar_ruta`, `carpeta_del_campo`, `archivos_en_carpeta` and
// `elegir_de_lista` are also checked directly on standalone `DialogoRuta` values.
class DialogoRutaApp : public EntornoApp {
protected:
    void SetUp() override {
        EntornoApp::SetUp();
        docs_ = raiz_ / "docs";
        fs::create_directories(docs_);
        crear();
        // With this flag set, every file action opens the path dialog; ConSelectorNoSeAbre clears
        // it to check that a chooser that answers bypasses the dialog.
        dialogos().sin_programa = true;
        // The starting folder of a program with no path.
        anterior_ = fs::current_path();
        // Relative paths in the field resolve against docs_, and CarpetaInicial expects docs_ back
        // when neither a current path nor a recent file is known.
        fs::current_path(docs_);
    }
    void TearDown() override {
        // The working directory is restored before the base teardown, so the process does not stay
        // inside docs_ for the tests that follow.
        fs::current_path(anterior_);
        EntornoApp::TearDown();
    }
    // Dereferences without a check, so callers first assert that `dialogo_ruta` is set.
    DialogoRuta& d() { return *app().dialogo_ruta; }
    void escribir(const std::string& texto) {
        d().texto = texto;
        // Works like pressing «Aceptar»: whether the dialog is still open afterwards tells whether
        // the text was refused.
        aceptar_dialogo_ruta(app());
    }
    fs::path docs_, anterior_;
};

TEST_F(DialogoRutaApp, ReglasDelCampo) {
    fs::create_directories(docs_ / "sub");
    escribir_archivo(docs_ / "hay.tolvani", "x");
    escribir_archivo(docs_ / "archivo", "x");
    // Used only by the last case, where a leading "~" in the field expands to this folder.
    const char* HOME = std::getenv("HOME");
    std::string largo;  // 21 parts of 200 bytes
    // Each part of 201 bytes, counting its slash, repeated 21 times plus "x" gives 4222 bytes.
    // That is past 4095, while every part stays at 200, under 255, so only the total-length rule
    // can refuse it.
    for (int i = 0; i < 21; ++i) largo += std::string(200, 'b') + "/";
    largo += "x";
    const struct {
        PropositoRuta proposito;
        std::string texto;
        std::optional<fs::path> ruta;  // absent: refused with `rechazo`
        std::string rechazo;
    } casos[] = {
        {PropositoRuta::Guardar, "  ", {}, "Escribe la ruta del archivo."},
        {PropositoRuta::Guardar, "tarea", docs_ / "tarea.tolvani", ""},
        {PropositoRuta::Guardar, "  sub/tarea.json ", docs_ / "sub" / "tarea.json", ""},
        {PropositoRuta::Guardar, (docs_ / "x").string(), docs_ / "x.tolvani", ""},
        {PropositoRuta::Exportar, "dibujo", docs_ / "dibujo", ""},  // as typed
        {PropositoRuta::Guardar, "sub", {}, "\"sub\" es una carpeta: escribe también el nombre del archivo."},
        {PropositoRuta::Guardar, "nada/", {}, "\"nada\" es una carpeta: escribe también el nombre del archivo."},
        {PropositoRuta::Guardar, "falta/tarea", {}, "La carpeta \"" + (docs_ / "falta").string() + "\" no existe."},
        {PropositoRuta::Exportar, "archivo/x.svg", {}, "\"" + (docs_ / "archivo").string() + "\" no es una carpeta."},
        {PropositoRuta::Guardar, std::string(252, 'n'), {},
         "El nombre es demasiado largo: cada parte de la ruta admite hasta 255 bytes."},
        {PropositoRuta::Exportar, std::string(255, 'n'), docs_ / std::string(255, 'n'), ""},
        {PropositoRuta::Guardar, largo, {},
         "La ruta es demasiado larga: admite hasta 4095 bytes."},
        {PropositoRuta::Abrir, "hay.tolvani", docs_ / "hay.tolvani", ""},
        {PropositoRuta::Abrir, "no-hay.tolvani", {}, "El archivo \"no-hay.tolvani\" no existe en esa carpeta."},
        {PropositoRuta::Importar, "no-hay", {}, "El archivo \"no-hay\" no existe en esa carpeta."},
        {PropositoRuta::Guardar, "~/t", fs::path(HOME) / "t.tolvani", ""},
    };
    for (const auto& c : casos) {
        // A fresh dialog for each case, so no refusal or text carries over from the previous row.
        DialogoRuta dr;
        dr.proposito = c.proposito;
        dr.carpeta = docs_;
        dr.texto = c.texto;
        const RevisionRuta r = revisar_ruta(dr);
        // The message carries the first 40 bytes of the text, which keeps the failures of the very
        // long cases readable.
        EXPECT_EQ(r.ruta, c.ruta) << c.texto.substr(0, 40);
        if (!c.ruta) {
            // The refusal text is compared only for refused cases; for accepted ones it is not
            // checked.
            EXPECT_EQ(r.rechazo, c.rechazo) << c.texto.substr(0, 40);
        }
    }
}

// A path with a control character is refused in the dialog itself, for every
// purpose, and nothing is read or written: the system calls would stop at a
// NUL, so "victima.c\0.tolvani" would replace victima.c.
TEST_F(DialogoRutaApp, UnaRutaConCaracteresDeControlSeRechaza) {
    const std::string VICTIMA = "int main() {}\n";
    escribir_archivo(docs_ / "victima.c", VICTIMA);
    escribir_archivo(docs_ / "victima.sh", VICTIMA);
    escribir_archivo(docs_ / "hola.tolvani", programa_a_json(ejemplo_factorial()));
    const struct {
        std::string caracter;
        const char* codigo;
    } caracteres[] = {{std::string(1, '\0'), "U+0000"}, {"\x01", "U+0001"}, {"\t", "U+0009"}, {"\x1f", "U+001F"}};
    for (const auto& ch : caracteres) {
        const std::string c = ch.caracter;
        // Other characters than NUL: the files exist under the very name.
        if (c[0] != '\0') {
            // These files really exist under the control-character names, so for open and import
            // the refusal cannot come from a missing file.
            escribir_archivo(docs_ / ("hola.tolvani" + c + "x"), programa_a_json(ejemplo_factorial()));
            escribir_archivo(docs_ / ("victima.c" + c + ".tolvani"), VICTIMA);
        }
        const struct {
            const char* proposito;
            std::function<void()> abrir;
            std::string texto;
        } casos[] = {
            {"guardar", [&] { guardar_programa(app(), true); }, "victima.c" + c + ".tolvani"},
            {"exportar", [&] { exportar_pseudocodigo(app()); }, "victima.sh" + c + ".txt"},
            {"abrir", [&] { pedir_accion(app(), accion::Abrir{}); }, "hola.tolvani" + c + "x"},
            {"importar", [&] { importar_funciones_dialogo(app()); }, "hola.tolvani" + c + "x"},
            {"nuevo", [&] { guardar_programa(app(), true); }, "nuevo.py" + c + ".tolvani"},
        };
        for (const auto& k : casos) {
            // Kept so that open and import can be shown to leave the current program untouched
            // after a refusal.
            const Programa antes = app().programa_actual;
            k.abrir();
            // With no chooser, each of the five actions must open the field dialog before anything
            // is typed.
            ASSERT_TRUE(app().dialogo_ruta) << k.proposito;
            escribir(k.texto);
            ASSERT_TRUE(app().dialogo_ruta) << k.proposito << " " << ch.codigo;  // stays open with the reason
            EXPECT_EQ(d().rechazo, std::string("La ruta contiene un carácter de control (") + ch.codigo +
                                       "), que no se acepta en una ruta.")
                << k.proposito;
            // Nothing looked up for the list: the dialog's own folder.
            d().texto = (docs_ / "otra").string() + c + "/";
            // The folder and a matching file are created so that `carpeta_del_campo` would find
            // them if it looked the path up. It must still return the dialog's own folder.
            fs::create_directories(docs_ / ("otra" + c));
            escribir_archivo(docs_ / ("otra" + c) / "x.tolvani", "x");
            EXPECT_EQ(carpeta_del_campo(d()), docs_) << k.proposito;
            // Closes the dialog without accepting it, ready for the next action.
            app().dialogo_ruta.reset();
            EXPECT_EQ(app().programa_actual, antes) << k.proposito;
        }
        // After all five purposes, neither target changed and the NUL case's "nuevo.py" was never
        // created.
        EXPECT_EQ(leer_archivo(docs_ / "victima.c"), VICTIMA);
        EXPECT_EQ(leer_archivo(docs_ / "victima.sh"), VICTIMA);
        EXPECT_FALSE(fs::exists(docs_ / "nuevo.py"));
        // No save succeeded, so the program still has no path.
        EXPECT_FALSE(app().ruta_actual);
    }
}

// An untitled program saved through the field, then opened again.
TEST_F(DialogoRutaApp, GuardarSinTituloYVolverAAbrir) {
    // The program now differs from any file on disk, so the later reopen proves the saved contents
    // were read back.
    duplicar_bloque(app(), app().programa_actual.functions[0].body.front().id);
    const Programa guardado = app().programa_actual;
    // The untitled program cannot save in place, so the dialog opens, prefilled with docs_, the
    // program's title and the `.tolvani` extension.
    guardar_programa(app(), false);
    ASSERT_TRUE(app().dialogo_ruta);
    EXPECT_EQ(d().titulo, "Guardar programa");
    EXPECT_EQ(d().filtro.extension, "tolvani");
    EXPECT_EQ(d().carpeta, docs_);
    EXPECT_EQ(d().texto, (docs_ / "Mayor de tres.tolvani").string());
    EXPECT_FALSE(app().aviso);  // nothing has happened yet

    // The folder "falta" does not exist, so the save is refused and no file appears.
    escribir("falta/tarea");
    ASSERT_TRUE(app().dialogo_ruta);  // refused: stays open with the reason
    EXPECT_TRUE(d().rechazo);
    EXPECT_FALSE(fs::exists(docs_ / "tarea.tolvani"));

    // "tarea" gains `.tolvani`; the save clears `sucio` and sets `ruta_actual`.
    escribir("tarea");
    EXPECT_FALSE(app().dialogo_ruta);
    EXPECT_EQ(leer_archivo(docs_ / "tarea.tolvani"), programa_a_json(guardado));
    EXPECT_EQ(app().ruta_actual, docs_ / "tarea.tolvani");
    EXPECT_FALSE(app().sucio);
    EXPECT_EQ(app().aviso->texto, "Guardado: tarea.tolvani");

    pedir_accion(app(), accion::Nuevo{});
    pedir_accion(app(), accion::Abrir{});
    ASSERT_TRUE(app().dialogo_ruta);
    EXPECT_EQ(d().titulo, "Abrir programa");
    // Opening starts from the folder alone, ending in a separator, so the list shows that folder's
    // files.
    EXPECT_EQ(d().texto, (docs_ / "").string());
    EXPECT_EQ(archivos_en_carpeta(d(), 10), std::vector<std::string>{"tarea.tolvani"});
    // Choosing from the list joins the name onto the field's folder.
    elegir_de_lista(d(), "tarea.tolvani");
    EXPECT_EQ(d().texto, (docs_ / "tarea.tolvani").string());
    aceptar_dialogo_ruta(app());
    EXPECT_FALSE(app().dialogo_ruta);
    EXPECT_EQ(app().programa_actual, guardado);
    EXPECT_EQ(app().aviso->texto, "Abierto: tarea.tolvani");
}

// A save or an export onto an existing file names it first; the same path
// accepted again replaces it.
TEST_F(DialogoRutaApp, ReemplazarPideUnaSegundaVez) {
    escribir_archivo(docs_ / "p.tolvani", "viejo");
    guardar_programa(app(), true);
    // The first accept only names the existing file and leaves its contents as they were.
    escribir("p");
    ASSERT_TRUE(app().dialogo_ruta);
    EXPECT_EQ(d().rechazo, "\"p.tolvani\" ya existe. Pulsa «Aceptar» otra vez para reemplazarlo.");
    EXPECT_EQ(leer_archivo(docs_ / "p.tolvani"), "viejo");
    // "p" and "p.tolvani" resolve to the same path, which counts as the confirming second accept.
    escribir("p.tolvani");  // the same file, however it is written
    EXPECT_FALSE(app().dialogo_ruta);
    EXPECT_EQ(leer_archivo(docs_ / "p.tolvani"), programa_a_json(app().programa_actual));
}

TEST_F(DialogoRutaApp, ExportarEImportar) {
    exportar_pseudocodigo(app());
    ASSERT_TRUE(app().dialogo_ruta);
    EXPECT_EQ(d().titulo, "Exportar");
    EXPECT_EQ(d().filtro.nombre, "Texto");
    // Export proposes the `.txt` extension, but "notas" is kept exactly as typed, with no
    // extension added.
    EXPECT_EQ(d().texto, (docs_ / "Mayor de tres.txt").string());
    escribir("notas");
    EXPECT_FALSE(app().dialogo_ruta);
    EXPECT_FALSE(leer_archivo(docs_ / "notas").empty());
    EXPECT_EQ(app().aviso->texto, "Exportado: notas");
    // Exporting writes a copy and does not become the program's path.
    EXPECT_FALSE(app().ruta_actual);

    escribir_archivo(docs_ / "f.tolvani", programa_a_json(ejemplo_factorial()));
    const std::size_t n = app().programa_actual.functions.size();
    importar_funciones_dialogo(app());
    ASSERT_TRUE(app().dialogo_ruta);
    EXPECT_EQ(d().titulo, "Importar funciones");
    escribir("f.tolvani");
    EXPECT_FALSE(app().dialogo_ruta);
    // Importing adds the file's functions to the current program rather than replacing it.
    EXPECT_GT(app().programa_actual.functions.size(), n);
    EXPECT_EQ(app().aviso->tipo, TipoAviso::Info);
}

// A chooser that answers is used as before; a cancelled one opens nothing.
TEST_F(DialogoRutaApp, ConSelectorNoSeAbre) {
    dialogos().sin_programa = false;
    // No answer is queued, so the chooser counts as cancelled: no dialog, no notice, no file.
    guardar_programa(app(), true);
    EXPECT_FALSE(app().dialogo_ruta);
    EXPECT_FALSE(app().aviso);
    // The queued answer "z" still gets the `.tolvani` extension on save.
    dialogos().respuestas.push_back(docs_ / "z");
    guardar_programa(app(), true);
    EXPECT_FALSE(app().dialogo_ruta);
    EXPECT_TRUE(fs::exists(docs_ / "z.tolvani"));
}

TEST_F(DialogoRutaApp, CarpetaInicial) {
    EXPECT_EQ(carpeta_inicial(app()), docs_);
    fs::create_directories(raiz_ / "otra");
    // A recent file's folder is preferred over the working directory.
    app().ajustes.recientes = {(raiz_ / "otra" / "r.tolvani").string()};
    EXPECT_EQ(carpeta_inicial(app()), raiz_ / "otra");
    // The current path's folder is preferred over the recent files.
    app().ruta_actual = raiz_ / "p.tolvani";
    EXPECT_EQ(carpeta_inicial(app()), raiz_);
}

TEST_F(DialogoRutaApp, ListaDeLaCarpetaDelCampo) {
    // ".tolvani" has no name before its extension and "c.txt" has the wrong one, so the listing
    // leaves both out.
    for (const char* n : {"b.tolvani", "a.tolvani", "c.txt", ".tolvani"}) escribir_archivo(docs_ / n, "x");
    // A folder whose name matches the filter is not listed as a file.
    fs::create_directories(docs_ / "sub.tolvani");
    escribir_archivo(docs_ / "sub" / "d.tolvani", "x");
    DialogoRuta dr;
    dr.carpeta = docs_;
    dr.filtro = {"Tolvani", "tolvani"};
    EXPECT_EQ(archivos_en_carpeta(dr, 10), (std::vector<std::string>{"a.tolvani", "b.tolvani"}));
    // The limit cuts the sorted list, so only the first name in order remains.
    EXPECT_EQ(archivos_en_carpeta(dr, 1), std::vector<std::string>{"a.tolvani"});
    dr.texto = "sub/";
    EXPECT_EQ(archivos_en_carpeta(dr, 10), std::vector<std::string>{"d.tolvani"});
    dr.texto = "sub/algo";
    // A partial name after the slash lists the folder it lies in, and choosing from the list
    // replaces that partial name.
    EXPECT_EQ(archivos_en_carpeta(dr, 10), std::vector<std::string>{"d.tolvani"});
    elegir_de_lista(dr, "d.tolvani");
    EXPECT_EQ(dr.texto, (docs_ / "sub" / "d.tolvani").string());
}

}  // namespace
}  // namespace tolvani::prueba
