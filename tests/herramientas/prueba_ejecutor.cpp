/*
 * Runs ejecutar_herramienta on each tool against the fixture programa_base and pins the exact
 * result of every call. A refusal must give "Error: " plus its own message, "Error en " plus the
 * tool name as summary, es_error set, cambio cleared and the document unchanged. Successful calls
 * are checked for their text, summary and the tree left behind. Name trimming, case-insensitive
 * lookup, index clamping and the reuse or renewal of sent ids are all covered. The text of tools
 * that change the tree ends with the validation report, which exito_con rebuilds.
 */
#include <gtest/gtest.h>

#include "fixtura.hpp"
#include "herramientas/contexto.hpp"
#include "modelo/registro_bloque.hpp"

using namespace tolvani;
using namespace tolvani::prueba;
using json = nlohmann::json;

namespace {

// Each test gets a fresh base program and its serialized form to compare against after refusals.
struct Herramientas : ::testing::Test {
    Programa p = programa_base();
    // Members initialize in declaration order, so antes must stay after p or it would serialize a
    // program not yet built.
    const std::string antes = documento(p);

    ResultadoAccion llamar(std::string_view nombre, std::string_view argumentos) {
        return ejecutar_herramienta(nombre, J(argumentos), p);
    }
    const Funcion& main_() const { return p.functions[0]; }
    // Looks a block up anywhere in Main's tree, nested ones included, and returns it by reference.
    const Bloque& en_main(const char* id) const { return *buscar_bloque(p.functions[0].body, id); }
};

// Builds the expected success text: the head line plus the report, for example "OK. Eliminados 2
// bloque(s).\n" followed by "Validación: sin errores.".
std::string exito_con(std::string_view cabeza, const Programa& p) {
    return std::string(cabeza) + reporte_validacion_agente(p);
}

}  // namespace

// ---- Refusals ------------------------------------------------------------------

TEST_F(Herramientas, CadaRechazoConSuTextoYSinTocarLaCopia) {
    // Read together, the cases show that names are trimmed before checking and the trimmed name is
    // shown, that a non-string name counts as empty, and that body is checked before params. Main
    // is matched ignoring case, and tool names must match exactly.
    struct Caso {
        const char* herramienta;
        const char* argumentos;
        const char* mensaje;
    } casos[] = {
        {"replace_function", R"({"name":"  ","body":[]})", "Nombre de función inválido ''"},
        {"replace_function", R"({"name":" 2x ","body":[]})", "Nombre de función inválido '2x'"},
        {"replace_function", R"({"name":5,"body":[]})", "Nombre de función inválido ''"},
        {"replace_function", R"({"name":"F","body":{}})", "'blocks'/'body' debe ser una lista de bloques"},
        {"replace_function", R"({"name":"F"})", "'blocks'/'body' debe ser una lista de bloques"},
        {"replace_function", R"({"name":"F","body":{},"params":[{"name":"1x","type":"Integer"}]})",
         "'blocks'/'body' debe ser una lista de bloques"},
        {"replace_function", R"({"name":"F","body":[{"type":"nada"}]})",
         "Bloque inválido (unknown variant `nada`, expected one of `declare`, `assign`, `input`, `output`, `if`, "
         "`while`, `do`, `for`, `call`, `comment`). Tipos válidos: declare, assign, input, output, if, while, do, "
         "for, call, comment"},
        {"replace_function", R"({"name":"F","body":[],"params":[{"name":" 1x ","type":"Integer"}]})",
         "Parámetro inválido '1x'"},
        {"replace_function", R"({"name":"F","body":[],"params":[{"name":"v","type":"Integer"},{"type":"Real"}]})",
         "Parámetro inválido ''"},
        {"replace_function", R"({"name":"F","body":[],"params":[7]})", "Parámetro inválido ''"},
        {"replace_function", R"({"name":"F","body":[],"params":[{"name":"v","type":5}]})",
         "Tipo inválido 5. Usa Integer, Real, String o Boolean."},
        {"replace_function", R"({"name":"F","body":[],"params":[{"name":"v","type":{"Real":1}}]})",
         "Tipo inválido {\"Real\":1}. Usa Integer, Real, String o Boolean."},
        {"replace_function", R"({"name":"F","body":[],"params":[{"name":"v","type":"Entero"}]})",
         "Tipo inválido \"Entero\". Usa Integer, Real, String o Boolean."},
        {"replace_function", R"({"name":"F","body":[],"params":[{"name":"v"}]})",
         "Tipo inválido null. Usa Integer, Real, String o Boolean."},
        {"replace_function", R"({"name":"F","body":[],"returnType":"Texto"})", "returnType inválido"},
        {"replace_function", R"({"name":"F","body":[],"returnType":{"Integer":1}})", "returnType inválido"},
        {"replace_function", R"({"name":"main","body":[],"params":[{"name":"v","type":"Integer"}]})",
         "Main no puede tener parámetros ni valor de retorno"},
        {"replace_function", R"({"name":"MAIN","body":[],"returnType":"Integer","returnVar":"r"})",
         "Main no puede tener parámetros ni valor de retorno"},
        {"replace_function", R"({"name":"Nueva","body":[],"returnType":"Integer"})",
         "Falta returnVar para una función con retorno"},
        {"replace_function", R"({"name":"Nueva","body":[],"returnType":"Integer","returnVar":" r"})",
         "Falta returnVar para una función con retorno"},
        {"insert_blocks", R"({"blocks":5})", "'blocks'/'body' debe ser una lista de bloques"},
        {"insert_blocks", R"({"blocks":[{"type":"comment","text":7}],"after_id":"nada"})",
         "Bloque inválido (invalid type: integer `7`, expected a string). Tipos válidos: declare, assign, input, "
         "output, if, while, do, for, call, comment"},
        {"insert_blocks", R"({"blocks":[],"after_id":"nada"})", "No existe el bloque 'nada'"},
        {"insert_blocks", R"({"blocks":[],"function":" Nada "})", "No existe la función ' Nada '"},
        {"insert_blocks", R"({"blocks":[],"parent_id":"nada"})", "No existe el bloque padre 'nada'"},
        {"insert_blocks", R"({"blocks":[],"parent_id":"mie00001","branch":"no"})",
         "El bloque 'mie00001' sólo tiene la rama 'body'"},
        {"insert_blocks", R"({"blocks":[],"parent_id":"asg00001","branch":"yes"})",
         "El bloque 'asg00001' sólo tiene la rama 'body'"},
        {"insert_blocks", R"({"blocks":[],"parent_id":"asg00001"})",
         "El bloque padre no es un contenedor (if/while/do/for)"},
        {"insert_blocks", R"({"blocks":[],"function":"Aux","parent_id":"si000001"})",
         "El bloque padre no es un contenedor (if/while/do/for)"},
        {"update_block", R"({"id":"nada","changes":{}})", "No existe el bloque 'nada'"},
        {"update_block", R"({"changes":{"expr":"1"}})", "No existe el bloque ''"},
        {"update_block", R"({"id":"ent00001","changes":{"required":"sí"}})",
         "Cambios inválidos: invalid type: string \"sí\", expected a boolean"},
        {"update_block", R"({"id":"asg00001","changes":{"expr":["a"]}})",
         "Cambios inválidos: invalid type: sequence, expected a string"},
        {"update_block", R"({"id":"si000001","changes":{"yes":[{"type":"comment"},{"type":"goto"}]}})",
         "Cambios inválidos: unknown variant `goto`, expected one of `declare`, `assign`, `input`, `output`, `if`, "
         "`while`, `do`, `for`, `call`, `comment`"},
        {"delete_function", R"({"name":"Nada"})", "No existe la función 'Nada'"},
        {"delete_function", R"({"name":" Aux"})", "No existe la función ' Aux'"},
        {"delete_function", R"({})", "No existe la función ''"},
        {"delete_function", R"({"name":"MAIN"})", "No se puede eliminar Main"},
        {"borrar_todo", R"({})", "Herramienta desconocida 'borrar_todo'"},
        {"Get_Program", R"({})", "Herramienta desconocida 'Get_Program'"},
    };
    // Every case runs on the same p; this holds only because each refusal must leave it as it was,
    // which the last check confirms.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.herramienta) + " " + c.argumentos);
        const ResultadoAccion r = llamar(c.herramienta, c.argumentos);
        EXPECT_EQ(r.texto, std::string("Error: ") + c.mensaje);
        EXPECT_EQ(r.resumen, std::string("Error en ") + c.herramienta);
        EXPECT_TRUE(r.es_error);
        EXPECT_FALSE(r.cambio);
        EXPECT_EQ(documento(p), antes);
    }
}

// ---- replace_function ----------------------------------------------------------

TEST_F(Herramientas, ReescribeUnaFuncionConIdsNuevosYConservaLoDemas) {
    // " aux " is trimmed and matched ignoring case against Aux, so fun00002 keeps its id and
    // params and takes the sent name; the sent block id aux00001 is not reused.
    const ResultadoAccion r =
        llamar("replace_function", R"({"name":" aux ","body":[{"id":"aux00001","type":"output","expr":"n * 2"}]})");
    ASSERT_FALSE(r.es_error) << r.texto;
    const Funcion& aux = p.functions[1];
    EXPECT_EQ(aux.id, "fun00002");
    EXPECT_EQ(aux.name, "aux");
    EXPECT_EQ(aux.params, (std::vector<Param>{Param{"n", TipoDato::Integer, false}}));
    ASSERT_EQ(aux.body.size(), 1u);
    EXPECT_NE(aux.body[0].id, "aux00001");
    EXPECT_TRUE(es_id_nuevo(aux.body[0].id));
    EXPECT_EQ(aux.body[0].como<bloque::Salida>()->expr, "n * 2");
    EXPECT_EQ(r.resumen, "Reescribió la función aux");
    EXPECT_TRUE(r.cambio);
    const std::string programa = programa_para_agente(p);
    EXPECT_NE(programa.find(aux.body[0].id), std::string::npos);
    // The success text is the head, the validation report, then "\nPrograma: " and the full agent
    // JSON.
    EXPECT_EQ(r.texto, "OK. Función 'aux' con 1 bloque(s) de primer nivel.\nValidación: sin errores.\nPrograma: " +
                           programa);
}

TEST_F(Herramientas, MainConservaSuNombreYSuResumenUsaElEnviado) {
    // Main keeps its stored name and id, while resumen and texto echo the name as it was sent.
    const ResultadoAccion r = llamar("replace_function", R"({"name":"main","body":[{"type":"comment","text":"x"}]})");
    ASSERT_FALSE(r.es_error) << r.texto;
    EXPECT_EQ(main_().name, "Main");
    EXPECT_EQ(main_().id, "main0001");
    ASSERT_EQ(main_().body.size(), 1u);
    EXPECT_EQ(r.resumen, "Reescribió la función main");
    EXPECT_EQ(r.texto.rfind("OK. Función 'main' con 1 bloque(s) de primer nivel.\n", 0), 0u);
}

TEST_F(Herramientas, CreaUnaFuncionConParametroArregloYRetorno) {
    // A type may be an object such as {"Integer":null}, and a non-boolean isArray such as 1 counts
    // as false; a new function is appended after the existing two with a new id.
    const ResultadoAccion r = llamar("replace_function", R"({"name":"Doble",
        "params":[{"name":" v ","type":{"Integer":null},"isArray":true},{"name":"w","type":"String","isArray":1}],
        "returnType":{"Real":null},"returnVar":"r",
        "body":[{"type":"declare","names":"r","varType":"Real"},{"type":"assign","target":"r","expr":"v[0] * 2"}]})");
    ASSERT_FALSE(r.es_error) << r.texto;
    ASSERT_EQ(p.functions.size(), 3u);
    const Funcion& f = p.functions[2];
    EXPECT_TRUE(es_id_nuevo(f.id));
    EXPECT_EQ(f.name, "Doble");
    EXPECT_EQ(f.params, (std::vector<Param>{Param{"v", TipoDato::Integer, true}, Param{"w", TipoDato::String, false}}));
    EXPECT_EQ(f.returnType, TipoRetorno::Real);
    EXPECT_EQ(f.returnVar, "r");
    EXPECT_EQ(r.resumen, "Creó la función Doble");
    EXPECT_EQ(r.texto, "OK. Función 'Doble' con 2 bloque(s) de primer nivel.\nValidación: sin errores.\nPrograma: " +
                           programa_para_agente(p));
    EXPECT_TRUE(ids_distintos(p));
}

// An omitted returnVar keeps the stored one, an omitted returnType keeps the stored type, and a
// sent empty params list clears the params.
TEST_F(Herramientas, FuncionConRetornoConservaSuVariableSiNoSeEnvia) {
    p.functions[1].returnType = TipoRetorno::Integer;
    p.functions[1].returnVar = "n";
    const ResultadoAccion r = llamar("replace_function", R"({"name":"Aux","returnType":"Integer","body":[]})");
    ASSERT_FALSE(r.es_error) << r.texto;
    EXPECT_EQ(p.functions[1].returnVar, "n");
    EXPECT_EQ(p.functions[1].returnType, TipoRetorno::Integer);
    // Without returnType the existing one stays too; an empty params list clears them.
    ASSERT_FALSE(llamar("replace_function", R"({"name":"Aux","params":[],"body":[]})").es_error);
    EXPECT_EQ(p.functions[1].returnType, TipoRetorno::Integer);
    EXPECT_TRUE(p.functions[1].params.empty());
}

// ---- insert_blocks -------------------------------------------------------------

TEST_F(Herramientas, InsertaEnCadaClaseDeLista) {
    // Expected position of the new block in the target list: an index past the end or a negative,
    // fractional or string index appends, so the if's two-block no branch gives 2. after_id wins
    // over function and index. With neither parent nor function, branch is ignored and Main's top
    // level is used, where index 100 appends at 10.
    struct Caso {
        const char* argumentos;
        const char* padre;  // null: Main's top level
        Rama rama;
        std::size_t posicion;
    } casos[] = {
        {R"({"parent_id":"par00001"})", "par00001", Rama::Cuerpo, 1},
        {R"({"parent_id":"si000001","branch":"no","index":0})", "si000001", Rama::Falso, 0},
        {R"({"parent_id":"si000001"})", "si000001", Rama::Verdadero, 1},
        {R"({"parent_id":"si000001","branch":"body","index":0})", "si000001", Rama::Verdadero, 0},
        {R"({"parent_id":"si000001","branch":"no","index":2})", "si000001", Rama::Falso, 2},
        {R"({"parent_id":"si000001","branch":"no","index":18446744073709551615})", "si000001", Rama::Falso, 2},
        {R"({"parent_id":"si000001","branch":"no","index":1e30})", "si000001", Rama::Falso, 2},
        {R"({"parent_id":"si000001","branch":"no","index":-1})", "si000001", Rama::Falso, 2},
        {R"({"parent_id":"si000001","branch":"no","index":1.5})", "si000001", Rama::Falso, 2},
        {R"({"parent_id":"si000001","branch":"no","index":"0"})", "si000001", Rama::Falso, 2},
        {R"({"parent_id":"si000001","branch":"no","index":1})", "si000001", Rama::Falso, 1},
        {R"({"after_id":"mc000001","function":"Nada","index":0})", "mie00001", Rama::Cuerpo, 1},
        {R"({"after_id":"sn000002"})", "si000001", Rama::Falso, 2},
        {R"({"branch":"yes","index":0})", nullptr, Rama::Cuerpo, 0},
        {R"({"function":" main ","index":100})", nullptr, Rama::Cuerpo, 10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.argumentos);
        // The program is reset for each case since every insertion changes it.
        p = programa_base();
        json args = J(c.argumentos);
        args["blocks"] = J(R"([{"id":"nuevo001","type":"comment","text":"n"}])");
        const ResultadoAccion r = ejecutar_herramienta("insert_blocks", args, p);
        ASSERT_FALSE(r.es_error) << r.texto;
        EXPECT_TRUE(r.cambio);
        // The text names the ids given to the inserted blocks, here the free id that was sent.
        EXPECT_EQ(r.texto, exito_con("OK. Insertados 1 bloque(s) con ids: nuevo001.\n", p));
        EXPECT_EQ(r.resumen, "Insertó 1 bloque(s)");
        const std::vector<Bloque>& lista =
            c.padre ? *lista_hija(*buscar_bloque(main_().body, c.padre), c.rama) : main_().body;
        ASSERT_LT(c.posicion, lista.size());
        EXPECT_EQ(lista[c.posicion].id, "nuevo001");
        EXPECT_TRUE(ids_distintos(p));
    }
}

TEST_F(Herramientas, InsertaEnOtraFuncionPorNombre) {
    // The function is matched ignoring case and index 0 puts the block before Aux's single
    // existing block.
    ASSERT_FALSE(llamar("insert_blocks", R"({"function":"AUX","index":0,"blocks":[{"type":"comment","text":"n"}]})")
                     .es_error);
    EXPECT_EQ(p.functions[1].body.size(), 2u);
    EXPECT_TRUE(p.functions[1].body[0].como<bloque::Comentario>());
}

TEST_F(Herramientas, InsertaVariosConIdsUnicosYNombraSoloLosDePrimerNivel) {
    // asg00001 and the nested sal00001 are taken and get new ids, while the free ids are kept. The
    // text names only the two top-level blocks, which land at Main positions 2 and 3 after
    // asg00001.
    const ResultadoAccion r = llamar("insert_blocks", R"({"after_id":"asg00001","blocks":[
        {"id":"asg00001","type":"while","cond":"a < 9","body":[
            {"id":"sal00001","type":"output","expr":"a"},{"id":"libre002","type":"comment","text":"c"}]},
        {"id":"libre001","type":"comment","text":"d"}]})");
    ASSERT_FALSE(r.es_error) << r.texto;
    const Bloque& primero = main_().body[2];
    EXPECT_TRUE(es_id_nuevo(primero.id));
    EXPECT_NE(primero.id, "asg00001");
    EXPECT_EQ(main_().body[3].id, "libre001");
    const auto& hijos = primero.como<bloque::Mientras>()->body;
    EXPECT_NE(hijos[0].id, "sal00001");
    EXPECT_EQ(hijos[1].id, "libre002");
    EXPECT_EQ(r.texto, exito_con("OK. Insertados 2 bloque(s) con ids: " + primero.id + ", libre001.\n", p));
    EXPECT_EQ(r.resumen, "Insertó 2 bloque(s)");
    EXPECT_TRUE(ids_distintos(p));
    // Generated ids have the same eight-character length as the fixture's.
    for (const IdBloque& id : todos_los_ids(p)) EXPECT_EQ(id.size(), 8u);
}

TEST_F(Herramientas, InsertarUnaListaVaciaEsValido) {
    const ResultadoAccion r = llamar("insert_blocks", R"({"blocks":[]})");
    // An empty insertion still succeeds and reports a change.
    EXPECT_EQ(r, (ResultadoAccion{exito_con("OK. Insertados 0 bloque(s) con ids: .\n", p), "Insertó 0 bloque(s)",
                                  false, true}));
}

// ---- update_block --------------------------------------------------------------

TEST_F(Herramientas, CambiosVaciosEnCadaClaseDejanElBloqueIgual) {
    // Each fixture block with the class name that appears in the summary.
    const std::pair<const char*, const char*> casos[] = {
        {"dec00001", "Declarar"}, {"asg00001", "Asignar"}, {"ent00001", "Entrada"},
        {"sal00001", "Salida"},   {"si000001", "Si"},      {"mie00001", "Mientras"},
        {"hac00001", "Hacer-Mientras"}, {"par00001", "Para"}, {"lla00001", "Llamar"},
        {"com00001", "Comentario"},
    };
    for (const auto& [id, clase] : casos) {
        SCOPED_TRACE(id);
        const ResultadoAccion r = llamar("update_block", std::string(R"({"id":")") + id + R"(","changes":{}})");
        // Empty changes are reported as a change even though the document stays the same, as the
        // next check shows.
        EXPECT_EQ(r, (ResultadoAccion{std::string("OK. Bloque ") + id + " actualizado.\nValidación: sin errores.",
                                      std::string("Editó un bloque ") + clase, false, true}));
        EXPECT_EQ(documento(p), antes);
    }
}

TEST_F(Herramientas, CambiaCamposSinCambiarSuClaseNiSuId) {
    // type, id and unknown keys such as color are ignored; expr changes, target stays, and the
    // breakpoint fields apply to any block.
    const ResultadoAccion r = llamar("update_block", R"({"id":"asg00001","changes":
        {"type":"while","id":"otro0001","expr":"2 + 3","color":"rojo","breakpoint":true,"breakpointCondition":"a > 1"}})");
    ASSERT_FALSE(r.es_error) << r.texto;
    EXPECT_EQ(r.resumen, "Editó un bloque Asignar");
    const Bloque& b = en_main("asg00001");
    EXPECT_EQ(b.como<bloque::Asignar>()->expr, "2 + 3");
    EXPECT_EQ(b.como<bloque::Asignar>()->target, "a");
    EXPECT_TRUE(b.breakpoint);
    EXPECT_EQ(b.breakpointCondition, "a > 1");
    EXPECT_EQ(main_().body[1].id, "asg00001");
}

TEST_F(Herramientas, ListasHijasReemplazadasConservanLosIdsQueSiguenUnicos) {
    // An id sent in the new list is kept only if no other block in the program or earlier in the
    // list uses it. mc000001 was the old child, so the children being replaced do not count.
    // asg00001 lives elsewhere in Main and mie00001 is the container itself, so both are renewed.
    const ResultadoAccion r = llamar("update_block", R"({"id":"mie00001","changes":{"body":[
        {"id":"mc000001","type":"comment","text":"queda"},
        {"id":"asg00001","type":"comment","text":"usado fuera"},
        {"id":"","type":"comment","text":"vacío"},
        {"id":"dup00001","type":"comment","text":"uno"},
        {"id":"dup00001","type":"comment","text":"dos"},
        {"id":"mie00001","type":"comment","text":"el propio"}]}})");
    ASSERT_FALSE(r.es_error) << r.texto;
    const auto& cuerpo = en_main("mie00001").como<bloque::Mientras>()->body;
    ASSERT_EQ(cuerpo.size(), 6u);
    EXPECT_EQ(cuerpo[0].id, "mc000001");
    EXPECT_NE(cuerpo[1].id, "asg00001");
    EXPECT_TRUE(es_id_nuevo(cuerpo[2].id));
    EXPECT_EQ(cuerpo[3].id, "dup00001");
    EXPECT_NE(cuerpo[4].id, "dup00001");
    EXPECT_NE(cuerpo[5].id, "mie00001");
    EXPECT_TRUE(ids_distintos(p));
    // The other list of an if is kept as it was when only one is replaced.
    ASSERT_FALSE(llamar("update_block", R"({"id":"si000001","changes":{"yes":[{"id":"sn000001","type":"comment"}]}})")
                     .es_error);
    const auto& si = *en_main("si000001").como<bloque::Si>();
    EXPECT_EQ(ids_de(si.no), (std::vector<IdBloque>{"sn000001", "sn000002"}));
    EXPECT_NE(si.yes[0].id, "sn000001");
    EXPECT_TRUE(ids_distintos(p));
}

// ---- delete_blocks -------------------------------------------------------------

TEST_F(Herramientas, EliminaBloquesYCuentaLosQueNoEncuentra) {
    // Deleting a child and then its container counts both.
    ResultadoAccion r = llamar("delete_blocks", R"({"ids":["mc000001","mie00001"]})");
    EXPECT_EQ(r, (ResultadoAccion{exito_con("OK. Eliminados 2 bloque(s).\n", p), "Eliminó 2 bloque(s)", false, true}));
    EXPECT_FALSE(buscar_bloque_en_programa(p.functions, "mie00001"));

    p = programa_base();
    // Ids are handled in order: deleting si000001 takes its children with it, so sn000001 and the
    // repeated si000001 are not found. The non-strings 5 and null are skipped without being
    // listed, and aux00001 is found in Aux.
    r = llamar("delete_blocks", R"({"ids":["si000001","sn000001",5,"nada","si000001",null,"aux00001"]})");
    EXPECT_EQ(r, (ResultadoAccion{exito_con("OK. Eliminados 2 bloque(s). No encontrados: sn000001, nada, si000001\n", p),
                                  "Eliminó 2 bloque(s)", false, true}));
    EXPECT_TRUE(p.functions[1].body.empty());

    // An empty list, a missing key or a single string deletes nothing and, unlike an empty
    // insertion, reports no change.
    for (const char* args : {R"({"ids":[]})", R"({})", R"({"ids":"sal00001"})"}) {
        p = programa_base();
        r = llamar("delete_blocks", args);
        EXPECT_EQ(r, (ResultadoAccion{"OK. Eliminados 0 bloque(s).\nValidación: sin errores.", "Eliminó 0 bloque(s)",
                                      false, false}))
            << args;
        EXPECT_EQ(documento(p), antes);
    }
}

// ---- delete_function, set_program_info -----------------------------------------

TEST_F(Herramientas, EliminaUnaFuncionYLaValidacionSenalaSusLlamadas) {
    // The name is matched ignoring case, the summary uses the stored name, and the deletion
    // succeeds even though Main's call block lla00001 now fails validation.
    const ResultadoAccion r = llamar("delete_function", R"({"name":"AUX"})");
    ASSERT_EQ(p.functions.size(), 1u);
    EXPECT_EQ(r.resumen, "Eliminó la función Aux");
    EXPECT_TRUE(r.cambio);
    EXPECT_FALSE(r.es_error);
    EXPECT_EQ(r.texto.rfind("OK. Función 'Aux' eliminada.\nValidación: 1 bloque(s) con error:\n- lla00001: ", 0), 0u)
        << r.texto;
    EXPECT_EQ(r.texto, "OK. Función 'Aux' eliminada.\n" + reporte_validacion_agente(p));
}

TEST_F(Herramientas, CambiaTituloYDescripcion) {
    // The summary mentions the title even when only the description changes.
    ResultadoAccion r = llamar("set_program_info", R"({"description":"d"})");
    EXPECT_EQ(r, (ResultadoAccion{"OK.", "Actualizó el título", false, true}));
    EXPECT_EQ(p.title, "Prueba");
    EXPECT_EQ(p.description, "d");

    // A non-string title is ignored while the description in the same call is still applied.
    r = llamar("set_program_info", R"({"title":5,"description":"e"})");
    EXPECT_EQ(p.title, "Prueba");
    EXPECT_EQ(p.description, "e");
    r = llamar("set_program_info", R"({"title":"Nuevo"})");
    EXPECT_EQ(p.title, "Nuevo");
    EXPECT_EQ(p.description, "e");
    // Null arguments change nothing but are still reported as a change.
    r = ejecutar_herramienta("set_program_info", nullptr, p);
    EXPECT_EQ(r, (ResultadoAccion{"OK.", "Actualizó el título", false, true}));
}
