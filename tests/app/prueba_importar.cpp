/*
 * Tests for importing the functions of another program into the open one. Each imported name is
 * turned into a valid identifier, and a clash with an existing name gains a numeric suffix. A
 * clash is detected regardless of letter case, and each suffix is counted from the sanitised base.
 * Calls between imported functions are rewritten to the new names in call blocks and in
 * expressions, and all ids are regenerated. The `ImportarEdicion` fixture drives the file-dialog
 * import. It checks that a successful import is one undoable edit that stops the run, and that
 * cancelling or any read failure changes nothing and leaves an error notice.
 */
#include <unordered_set>

#include "app/documento_app.hpp"
#include "app/importar.hpp"
#include "entorno.hpp"
#include "modelo/arbol.hpp"
#include "texto/lista.hpp"

namespace tolvani::prueba {
namespace {

// A call block with the given callee name, used to check how calls are renamed.
Bloque llamada(std::string nombre) {
    Bloque b = nuevo_bloque(IndiceTipo::Llamar);
    b.como<bloque::Llamar>()->name = std::move(nombre);
    return b;
}

// Each function gets a fresh id, so ids from the open program and from the imported file never
// collide by construction.
Funcion funcion(std::string nombre, std::vector<Bloque> cuerpo = {}) {
    Funcion f;
    f.id = nuevo_id();
    f.name = std::move(nombre);
    f.body = std::move(cuerpo);
    return f;
}

// A call inside an if, so the renaming has to walk down.
Bloque si_con(Bloque dentro) {
    Bloque si = nuevo_bloque(IndiceTipo::Si);
    si.como<bloque::Si>()->cond = "x > 0";
    si.como<bloque::Si>()->no.push_back(std::move(dentro));
    return si;
}

// The program holds only the title and functions given, so every test controls exactly which names
// exist.
Programa programa(std::string titulo, std::vector<Funcion> fs) {
    Programa p;
    p.title = std::move(titulo);
    p.functions = std::move(fs);
    return p;
}

// Main, Suma and Resta; Resta calls "suma", "SUMA" and a function the file lacks.
Programa archivo_suma_resta() {
    std::vector<Bloque> resta;
    resta.push_back(llamada("suma"));
    resta.push_back(si_con(llamada("SUMA")));
    resta.push_back(llamada("Externa"));
    std::vector<Funcion> fs;
    fs.push_back(funcion("Main", {}));
    fs.push_back(funcion("Suma", {}));
    fs.push_back(funcion("Resta", std::move(resta)));
    return programa("Operaciones", std::move(fs));
}

// Main has one output block, and each named function has one assign block. The open program
// therefore always has ids of its own to compare against.
Programa abierto_con(std::vector<std::string> nombres) {
    std::vector<Funcion> fs;
    fs.push_back(funcion("Main"));
    fs.front().body.push_back(nuevo_bloque(IndiceTipo::Salida));
    for (auto& n : nombres) fs.push_back(funcion(std::move(n), {nuevo_bloque(IndiceTipo::Asignar)}));
    return programa("Abierto", std::move(fs));
}

// Names of every call block in the body, nested ones included, in traversal order.
std::vector<std::string> callees(const Funcion& f) {
    std::vector<std::string> r;
    recorrer_bloques(f.body, [&](const Bloque& b) {
        if (const auto* l = b.como<bloque::Llamar>()) r.push_back(l->name);
    });
    return r;
}

// Gathers every function id and every block id at any depth.
std::unordered_set<std::string> ids_de_funciones(const std::vector<Funcion>& fs) {
    std::unordered_set<std::string> r;
    for (const Funcion& f : fs) {
        r.insert(f.id);
        recorrer_bloques(f.body, [&](const Bloque& b) { r.insert(b.id); });
    }
    return r;
}

TEST(ImportarNombres, BaseDeCadaNombre) {
    struct Caso {
        const char* nombre;
        const char* base;
    };
    const Caso casos[] = {
        {"Suma", "Suma"},
        {"2x", "_2x"},
        {"total-final", "total_final"},
        {"Área2", "Área2"},
        {"Mi programa", "Mi_programa"},
        {"   ", "___"},
        {"_ya", "_ya"},
        {"x²", "x²"},
        // Mended: nothing left, and a first character that only continues a name.
        {"", "Importada"},
        {"²x", "_²x"},
        {"٣ab", "_٣ab"},
        {"-", "_"},
    };
    // Every base must also be a valid identifier. For example, "2x" gains a leading underscore
    // because a digit cannot start one, and each space or hyphen becomes an underscore.
    for (const Caso& c : casos) {
        const std::string base = nombre_base_importado(c.nombre);
        EXPECT_EQ(base, c.base) << c.nombre;
        EXPECT_TRUE(es_identificador(base)) << c.nombre;
    }
}

TEST(Importar, ChoquesYLlamadasRenombradas) {
    Programa abierto = abierto_con({"suma"});
    const Programa antes = clonar_programa(abierto);
    const auto ids_antes = ids_de_funciones(abierto.functions);
    const Programa otro = archivo_suma_resta();

    auto nombres = importar_funciones(abierto, otro);
    // The file's Main is not imported here, since other functions exist. "Suma" clashes with the
    // open "suma" despite the different case and becomes "Suma_2". "Resta" has no clash.
    EXPECT_EQ(nombres, (std::vector<std::string>{"Suma_2", "Resta"}));
    ASSERT_EQ(abierto.functions.size(), 4u);
    // The open program's own functions are untouched, the new ones come after.
    for (std::size_t i = 0; i < antes.functions.size(); ++i) EXPECT_EQ(abierto.functions[i], antes.functions[i]);
    const Funcion& resta = abierto.functions[3];
    EXPECT_EQ(resta.name, "Resta");
    // Both "suma" and "SUMA" resolve to the renamed import regardless of case. "Externa" has no
    // function in the file, so it is left alone.
    EXPECT_EQ(callees(resta), (std::vector<std::string>{"Suma_2", "Suma_2", "Externa"}));
    // The open program's own "suma" has no call blocks; it is checked as untouched.
    EXPECT_EQ(callees(abierto.functions[1]), std::vector<std::string>{});

    // No id of the new functions or their blocks was in the open program,
    // and none repeats.
    std::size_t nuevos = 0;
    std::unordered_set<std::string> vistos;
    // Starts at index 2: indices 0 and 1 are the open program's Main and suma, so only the
    // imported functions are checked.
    for (std::size_t i = 2; i < abierto.functions.size(); ++i) {
        const Funcion& f = abierto.functions[i];
        std::vector<std::string> ids{f.id};
        recorrer_bloques(f.body, [&](const Bloque& b) { ids.push_back(b.id); });
        for (const auto& id : ids) {
            EXPECT_FALSE(ids_antes.contains(id)) << id;
            EXPECT_TRUE(vistos.insert(id).second) << id;
            ++nuevos;
        }
    }
    // Two functions plus four blocks: Suma has no body, while Resta has three top-level blocks and
    // one call nested in the if.
    EXPECT_EQ(nuevos, 2u + 4u);
    // Nor of the file's.
    for (const auto& id : ids_de_funciones(otro.functions)) EXPECT_FALSE(vistos.contains(id));

    // Again: the first import's names count too, always built from the base.
    nombres = importar_funciones(abierto, otro);
    // "Suma" now clashes with both "suma" and "Suma_2", so the suffix counts up from the base to
    // "Suma_3" instead of becoming "Suma_2_2". Resta clashes with the first import's Resta and
    // becomes "Resta_2".
    EXPECT_EQ(nombres, (std::vector<std::string>{"Suma_3", "Resta_2"}));
    EXPECT_EQ(callees(abierto.functions[5]), (std::vector<std::string>{"Suma_3", "Suma_3", "Externa"}));
    for (const Funcion& f : abierto.functions) EXPECT_TRUE(es_identificador(f.name)) << f.name;
}

TEST(Importar, SoloMainTomaElTitulo) {
    struct Caso {
        const char* titulo;
        std::vector<std::string> abiertas;
        const char* esperado;
    };
    // The third case has an empty title, which gives "Importada". That clashes with the open
    // "importada" regardless of case, so it becomes "Importada_2".
    const Caso casos[] = {
        {"Mi programa", {}, "Mi_programa"},
        {"   ", {}, "Importada"},
        {"", {"importada"}, "Importada_2"},
        {"Área 2", {}, "Área_2"},
        {"2 en 1", {}, "_2_en_1"},
    };
    for (const Caso& c : casos) {
        std::vector<Bloque> cuerpo;
        cuerpo.push_back(si_con(llamada("main")));
        std::vector<Funcion> fs;
        fs.push_back(funcion("Main", std::move(cuerpo)));
        const Programa otro = programa(c.titulo, std::move(fs));
        Programa abierto = abierto_con(c.abiertas);
        const auto nombres = importar_funciones(abierto, otro);
        // When Main is the file's only function, it is imported under a name derived from the
        // file's title.
        ASSERT_EQ(nombres, std::vector<std::string>{c.esperado}) << c.titulo;
        const Funcion& f = abierto.functions.back();
        EXPECT_EQ(f.name, c.esperado);
        EXPECT_NE(f.id, otro.functions[0].id);
        ASSERT_EQ(f.body.size(), 1u);
        // A copy of the body with new ids; a call to "main" is no call to an
        // imported name (the key is the title-derived name).
        EXPECT_NE(f.body[0].id, otro.functions[0].body[0].id);
        EXPECT_EQ(callees(f), std::vector<std::string>{"main"});
    }
}

TEST(Importar, NombresConGuionYVacio) {
    std::vector<Bloque> cuerpo;
    cuerpo.push_back(llamada("TOTAL-FINAL"));
    cuerpo.push_back(llamada(""));
    std::vector<Funcion> fs;
    fs.push_back(funcion("Main"));
    fs.push_back(funcion("total-final"));
    fs.push_back(funcion("2x", std::move(cuerpo)));
    fs.push_back(funcion(""));
    fs.push_back(funcion("²x"));
    Programa abierto = abierto_con({});
    const auto nombres = importar_funciones(abierto, programa("t", std::move(fs)));
    // Each name is sanitised on its own: the hyphen becomes an underscore, the leading digit and
    // the leading superscript each gain an underscore, and the empty name becomes "Importada".
    EXPECT_EQ(nombres, (std::vector<std::string>{"total_final", "_2x", "Importada", "_²x"}));
    // Keys are the names before sanitising: "total-final" and "" both map.
    EXPECT_EQ(callees(abierto.functions[2]), (std::vector<std::string>{"total_final", "Importada"}));
    for (const Funcion& f : abierto.functions) EXPECT_TRUE(es_identificador(f.name)) << f.name;
}

// Renamed for a clash, the imported functions call each other by their new
// names everywhere a call can be written: call blocks, expressions,
// recursion; and every rename is made at once, so a name freed by one
// import is not taken over by another's calls.
TEST(Importar, LasLlamadasEnExpresionesSiguenLosNombresNuevos) {
    // Builds an assign block whose expression text may contain calls.
    const auto asignar = [](std::string destino, std::string expr) {
        Bloque b = nuevo_bloque(IndiceTipo::Asignar);
        b.como<bloque::Asignar>()->target = std::move(destino);
        b.como<bloque::Asignar>()->expr = std::move(expr);
        return b;
    };
    std::vector<Funcion> fs;
    fs.push_back(funcion("Main"));
    std::vector<Bloque> factorial;
    // The recursive call sits inside an if branch, in an expression, so the rewrite must reach
    // nested expressions.
    factorial.push_back(si_con(asignar("r", "n * Factorial(n - 1)")));
    fs.push_back(funcion("Factorial", std::move(factorial)));
    // "B" becomes "B_2" and "B_2" becomes "B_2_2": a call of either keeps
    // reaching the function it reached in its file.
    std::vector<Bloque> b;
    // Three forms in one expression: an exact call, a call with different case and a space before
    // the parenthesis, and the same name inside a string literal, which must stay as written.
    b.push_back(asignar("x", "B_2(1) + b (2) + \"B(3)\""));
    b.push_back(llamada("b_2"));
    fs.push_back(funcion("B", std::move(b)));
    // The callee name has surrounding spaces; it still resolves to "B".
    fs.push_back(funcion("B_2", {llamada(" B ")}));
    Programa abierto = abierto_con({"Factorial", "B"});
    const auto nombres = importar_funciones(abierto, programa("t", std::move(fs)));
    // Every rename is fixed before any call is rewritten. Otherwise the original "B_2" and the
    // renamed "B" would both answer to "B_2".
    ASSERT_EQ(nombres, (std::vector<std::string>{"Factorial_2", "B_2", "B_2_2"}));
    const auto& nuevas = abierto.functions;
    ASSERT_EQ(nuevas.size(), 6u);
    // Index 3 is the imported Factorial; indices 0–2 are the open program's Main, Factorial and B.
    EXPECT_EQ(nuevas[3].body[0].como<bloque::Si>()->no[0].como<bloque::Asignar>()->expr, "n * Factorial_2(n - 1)");
    // "B_2(1)" follows the file's B_2 to "B_2_2". "b (2)" is matched regardless of case to the
    // file's B, now "B_2". The quoted text is left as it was.
    EXPECT_EQ(nuevas[4].body[0].como<bloque::Asignar>()->expr, "B_2_2(1) + B_2 (2) + \"B(3)\"");
    EXPECT_EQ(callees(nuevas[4]), std::vector<std::string>{"B_2_2"});
    EXPECT_EQ(callees(nuevas[5]), std::vector<std::string>{"B_2"});
}

// ---- The import as an edit of the open program ----

class ImportarEdicion : public EntornoApp {
protected:
    void SetUp() override {
        EntornoApp::SetUp();
        crear();
        // The open program has Main and "suma", so an import of the Suma/Resta file always hits
        // one clash.
        reemplazar_programa(app(), abierto_con({"suma"}), std::nullopt);
        // Some history: an earlier edit undone, so redo holds something.
        duplicar_bloque(app(), app().programa_actual.functions[0].body[0].id);
        deshacer(app());
        ASSERT_FALSE(app().pila_rehacer.empty());
        // Sets up an idle run by hand, so the tests can see whether an import stops it or leaves
        // it running.
        app().sesion.emplace();
        app().corriendo = true;
        app().paso_a_paso = true;
        app().texto_entrada = "7";
    }
    fs::path escribir(const std::string& nombre, const std::string& texto) {
        const fs::path p = raiz_ / nombre;
        escribir_archivo(p, texto);
        return p;
    }
    // Nothing changed: program, history, run kept; the notice as given.
    void sin_cambios(const std::string& aviso, const std::string& documento, std::size_t deshacer_antes) {
        // Compares serialized documents, so any change to the program's content shows up.
        EXPECT_EQ(programa_a_documento(app().programa_actual), documento);
        EXPECT_EQ(app().pila_deshacer.size(), deshacer_antes);
        // The redo stack left by SetUp must survive, since a failure is not an edit.
        EXPECT_FALSE(app().pila_rehacer.empty());
        EXPECT_TRUE(app().sesion);
        EXPECT_TRUE(app().corriendo);
        if (aviso.empty()) {
            EXPECT_FALSE(app().aviso);
        } else {
            ASSERT_TRUE(app().aviso);
            EXPECT_EQ(app().aviso->texto, aviso);
            EXPECT_EQ(app().aviso->tipo, TipoAviso::Error);
        }
    }
};

TEST_F(ImportarEdicion, UnPasoDeDeshacer) {
    const fs::path ruta = escribir("ops.tolvani", programa_a_documento(archivo_suma_resta()));
    const std::string antes = programa_a_documento(app().programa_actual);
    const auto deshacer_antes = app().pila_deshacer.size();
    const auto revision = app().revision;
    const IdBloque visible = app().funcion_visible;
    // The fake dialog answers its next request with this path.
    dialogos().respuestas.push_back(ruta);
    importar_funciones_dialogo(app());

    ASSERT_EQ(dialogos().llamadas.size(), 1u);
    // The dialog must be an open dialog, not a save dialog, with its own title and a file filter
    // for the app's extension.
    EXPECT_FALSE(dialogos().llamadas[0].guardar);
    EXPECT_EQ(dialogos().llamadas[0].titulo, "Importar funciones");
    EXPECT_EQ(dialogos().llamadas[0].filtro.nombre, "Tolvani");
    EXPECT_EQ(dialogos().llamadas[0].filtro.extension, "tolvani");

    ASSERT_TRUE(app().aviso);
    EXPECT_EQ(app().aviso->texto, "Funciones importadas: Suma_2, Resta");
    EXPECT_EQ(app().aviso->tipo, TipoAviso::Info);
    EXPECT_EQ(app().programa_actual.functions.size(), 4u);
    // The whole import, however many functions it adds, is a single undo step. Like any edit, it
    // clears redo and stops the run.
    EXPECT_EQ(app().pila_deshacer.size(), deshacer_antes + 1);
    EXPECT_TRUE(app().pila_rehacer.empty());
    EXPECT_FALSE(app().sesion);
    EXPECT_FALSE(app().corriendo);
    EXPECT_FALSE(app().paso_a_paso);
    EXPECT_TRUE(app().texto_entrada.empty());
    EXPECT_EQ(app().revision, revision + 1);
    EXPECT_TRUE(app().sucio);
    EXPECT_EQ(app().respaldo_pendiente, reloj().ahora() + RETRASO_RESPALDO);
    // The import leaves the view on the function that was visible before it.
    EXPECT_EQ(app().funcion_visible, visible);

    deshacer(app());
    // One undo restores the exact document from before the import.
    EXPECT_EQ(programa_a_documento(app().programa_actual), antes);
}

TEST_F(ImportarEdicion, FallosYCancelarNoCambianNada) {
    const std::string documento = programa_a_documento(app().programa_actual);
    const auto n = app().pila_deshacer.size();

    // A null answer means the dialog was cancelled: nothing changes and no notice appears.
    dialogos().respuestas.push_back(std::nullopt);
    importar_funciones_dialogo(app());
    sin_cambios("", documento, n);

    struct Caso {
        const char* nombre;
        // Each case is a file the reader rejects: missing, not valid UTF-8, valid JSON that is not
        // an object, or the wrong format field.
        std::optional<std::string> contenido;  // absent: no such file
        std::string aviso;
    };
    const Caso casos[] = {
        {"falta.tolvani", std::nullopt, "No se pudo importar \"falta.tolvani\": el archivo no existe"},
        {"latin1.tolvani", std::string("{\"t\xedtulo\": 1}"),
         "No se pudo importar \"latin1.tolvani\": el archivo no es texto UTF-8 válido"},
        {"lista.tolvani", std::string("[1, 2]"),
         "No se pudo importar \"lista.tolvani\": no es un programa de Tolvani (línea 1, columna 2)"},
        {"otro.tolvani",
         std::string(R"({"format": "otro", "version": 1, "title": "x", "functions": [{"id": "f", "name": "Main",)"
                     R"( "params": [], "returnType": "None", "returnVar": "", "body": []}]})"),
         "No se pudo importar \"otro.tolvani\": no es un programa de Tolvani"},
    };
    for (const Caso& c : casos) {
        const fs::path ruta = raiz_ / c.nombre;
        if (c.contenido) escribir_archivo(ruta, *c.contenido);
        // The notice is cleared first, so a notice left from the previous case cannot satisfy the
        // check.
        app().aviso.reset();
        dialogos().respuestas.push_back(ruta);
        importar_funciones_dialogo(app());
        // The same road as opening a file gives the same reason.
        std::string motivo;
        // `leer_documento` is called directly to get its failure reason. The import notice must
        // contain that same text.
        EXPECT_FALSE(leer_documento(ruta, motivo)) << c.nombre;
        ASSERT_TRUE(app().aviso) << c.nombre;
        EXPECT_EQ(app().aviso->texto, c.aviso);
        EXPECT_NE(app().aviso->texto.find(motivo), std::string::npos) << c.nombre;
        sin_cambios(app().aviso->texto, documento, n);
    }
}

}  // namespace
}  // namespace tolvani::prueba
