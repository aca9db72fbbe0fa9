/*
 * Tests for the block-tree helpers of modelo/arbol.hpp. Small fixtures build blocks with readable
 * ids, and programa_de_prueba builds a two-function program with if, while, for and do blocks
 * nested in it. Each test makes its own copy of that program, so no edit carries over into the
 * next test. The tests cover the child lists of each block kind, lookups by id and by function
 * name, the pre-order walk, locating a block and resolving a target list, insertion and removal,
 * fresh and unique ids, counting, visible names, file names and the text form. Most of them also
 * check what happens with unknown ids, repeated ids and empty input.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "modelo/arbol.hpp"

using namespace tolvani;

namespace {

// Small fixtures with readable ids.
Bloque con_id(IdBloque id, TipoBloque tipo) {
    // Only the id and the type are set; every other field keeps the value of a default-built
    // Bloque.
    Bloque b;
    b.id = std::move(id);
    b.tipo = std::move(tipo);
    return b;
}
// Every comment holds the text "c", so only the ids tell comments apart; the expected text output
// further down relies on that "c".
Bloque com(IdBloque id) { return con_id(std::move(id), bloque::Comentario{"c"}); }
Bloque dec(IdBloque id, std::string names) {
    // A declaration of integers, not an array, with size "10"; these values show up as "varType",
    // "isArray" and "size" in the expected text output.
    return con_id(std::move(id), bloque::Declarar{std::move(names), TipoDato::Integer, false, "10"});
}
Bloque llamada(IdBloque id, std::string nombre) {
    return con_id(std::move(id), bloque::Llamar{std::move(nombre), ""});
}
Bloque si(IdBloque id, std::vector<Bloque> yes, std::vector<Bloque> no) {
    // The condition is always "x"; `yes` and `no` become the two branch lists that listas_hijas
    // reports as Verdadero and Falso.
    return con_id(std::move(id), bloque::Si{"x", std::move(yes), std::move(no)});
}
Bloque mientras(IdBloque id, std::vector<Bloque> body) {
    return con_id(std::move(id), bloque::Mientras{"x", std::move(body)});
}
Bloque hacer(IdBloque id, std::vector<Bloque> body) {
    return con_id(std::move(id), bloque::HacerMientras{"x", std::move(body)});
}
Bloque para(IdBloque id, std::vector<Bloque> body) {
    // A for over "i" from "1" to "3" step "1", which the text test expects to see written out as
    // is.
    return con_id(std::move(id), bloque::Para{"i", "1", "3", "1", std::move(body)});
}

// Takes the blocks by value and moves each one into the vector in argument order, through a comma
// fold, so nested fixtures can be built in one expression.
template <class... B>
std::vector<Bloque> L(B... bs) {
    std::vector<Bloque> v;
    (v.push_back(std::move(bs)), ...);
    return v;
}

// The body is empty unless one is given; parameters and returnVar keep their defaults.
Funcion funcion(IdBloque id, std::string nombre, std::vector<Bloque> body = {}) {
    Funcion f;
    f.id = std::move(id);
    f.name = std::move(nombre);
    f.body = std::move(body);
    return f;
}

// Reads only the ids of the list's own elements and does not go into child lists;
// orden_de_recorrido does that.
std::vector<std::string> ids_de(const std::vector<Bloque>& lista) {
    std::vector<std::string> ids;
    for (const auto& b : lista) ids.push_back(b.id);
    return ids;
}

// Collects ids in the order recorrer_bloques visits them, nested blocks included.
std::vector<std::string> orden_de_recorrido(const std::vector<Bloque>& lista) {
    std::vector<std::string> ids;
    recorrer_bloques(lista, [&ids](const Bloque& b) { ids.push_back(b.id); });
    return ids;
}

// main: [A, if I (yes: [Y1, while W (body: [W1])], no: [N1]), B, for P (body: [P1])]
// otra: [C, do H (body: [H1, H2])]
std::vector<Funcion> programa_de_prueba() {
    std::vector<Funcion> fs;
    fs.push_back(funcion("f1", "Main",
                         L(com("A"), si("I", L(com("Y1"), mientras("W", L(com("W1")))), L(com("N1"))),
                           com("B"), para("P", L(com("P1"))))));
    fs.push_back(funcion("f2", "Otra", L(com("C"), hacer("H", L(com("H1"), com("H2"))))));
    return fs;
}

}  // namespace

TEST(ListasHijas, SegunElTipoDeBloque) {
    auto b_si = si("s", L(com("y")), L(com("n")));
    // Each entry pairs a branch with a pointer to the child list; for an if the test expects the
    // yes list first and the no list second.
    auto hijas = listas_hijas(b_si);
    ASSERT_EQ(hijas.size(), 2u);
    EXPECT_EQ(hijas[0].first, Rama::Verdadero);
    EXPECT_EQ(ids_de(*hijas[0].second), std::vector<std::string>{"y"});
    EXPECT_EQ(hijas[1].first, Rama::Falso);
    EXPECT_EQ(ids_de(*hijas[1].second), std::vector<std::string>{"n"});

    for (auto b : {mientras("w", L(com("k"))), hacer("h", L(com("k"))), para("p", L(com("k")))}) {
        // The loop variable is a copy taken from the initializer list, and listas_hijas is called
        // through a const reference to it.
        const Bloque& cb = b;
        auto h = listas_hijas(cb);
        ASSERT_EQ(h.size(), 1u) << b.id;
        EXPECT_EQ(h[0].first, Rama::Cuerpo);
        EXPECT_EQ(ids_de(*h[0].second), std::vector<std::string>{"k"});
    }
    // Of the blocks made from indices 0 to 9, only those with no child list are checked here,
    // since the four kinds that have lists were covered above.
    for (int t = 0; t < 10; ++t) {
        auto b = nuevo_bloque(static_cast<IndiceTipo>(t));
        const bool tiene_listas = b.como<bloque::Si>() || b.como<bloque::Mientras>() ||
                                  b.como<bloque::HacerMientras>() || b.como<bloque::Para>();
        if (!tiene_listas) {
            EXPECT_TRUE(listas_hijas(b).empty()) << t;
        }
    }
}

TEST(ListaHija, PrimerBloqueConElIdYSuRama) {
    auto fs = programa_de_prueba();
    auto& body = fs[0].body;
    // The id is found at any depth: W sits inside I's yes list, and lista_hija still reaches its
    // body.
    ASSERT_NE(lista_hija(body, "I", Rama::Falso), nullptr);
    EXPECT_EQ(ids_de(*lista_hija(body, "I", Rama::Falso)), std::vector<std::string>{"N1"});
    ASSERT_NE(lista_hija(body, "W", Rama::Cuerpo), nullptr);
    EXPECT_EQ(ids_de(*lista_hija(body, "W", Rama::Cuerpo)), std::vector<std::string>{"W1"});
    // Null comes back when the block kind lacks that branch (a while has no Verdadero, an if has
    // no Cuerpo), when the block has no lists, or when no block has the id.
    EXPECT_EQ(lista_hija(body, "W", Rama::Verdadero), nullptr);
    EXPECT_EQ(lista_hija(body, "I", Rama::Cuerpo), nullptr);
    EXPECT_EQ(lista_hija(body, "A", Rama::Cuerpo), nullptr);
    EXPECT_EQ(lista_hija(body, "nadie", Rama::Cuerpo), nullptr);

    // Only the first block with the id counts, even if a later one has the list.
    auto repetidos = L(dec("x", "a"), mientras("x", L(com("k"))));
    // The search stops at the first "x", a declaration with no list, so it returns null and the
    // later while's body is never reached.
    EXPECT_EQ(lista_hija(repetidos, "x", Rama::Cuerpo), nullptr);
}

TEST(ContieneBloque, ElMismoOAlgunoDebajo) {
    auto fs = programa_de_prueba();
    const Bloque& b_si = fs[0].body[1];
    // A block counts as containing itself, and also any block under either branch of an if,
    // however deep.
    EXPECT_TRUE(contiene_bloque(b_si, "I"));
    EXPECT_TRUE(contiene_bloque(b_si, "W1"));
    EXPECT_TRUE(contiene_bloque(b_si, "N1"));
    EXPECT_FALSE(contiene_bloque(b_si, "A"));
    EXPECT_FALSE(contiene_bloque(b_si, "w1"));  // ids are case sensitive
}

// A name is looked up by its key, the text trimmed and lower-cased, on both
// sides: a name stored with blanks around it (a hand-written file) is found
// by its bare name. The index answers as the walk does.
TEST(BuscarFuncion, RecortaYPasaAMinusculasAmbosLados) {
    std::vector<Funcion> fs;
    fs.push_back(funcion("f1", "Main"));
    fs.push_back(funcion("f2", " Espacio"));
    fs.push_back(funcion("f3", "Suma"));
    fs.push_back(funcion("f4", "SUMA"));
    fs.push_back(funcion("f5", "ÁREA"));
    fs.push_back(funcion("f6", "\u00A0Otra\u3000"));
    fs.push_back(funcion("f7", "espacio"));  // the key of f2: f2 comes first

    struct Caso {
        const char* consulta;
        const char* id;  // nullptr: not found
    };
    const Caso casos[] = {
        {"  MAIN ", "f1"},
        {"main", "f1"},
        {"\u3000Main\t", "f1"},      // Unicode white space trimmed
        {"Espacio", "f2"},           // the stored name is trimmed too
        {" Espacio", "f2"},
        {"ESPACIO", "f2"},
        {"otra", "f6"},
        {"suma", "f3"},              // the earlier of two case variants
        {"SUMA", "f3"},
        {"área", "f5"},              // full Unicode lower-casing
        {"Mai", nullptr},
        {"Es pacio", nullptr},
        {"", nullptr},
    };
    // The index is built from the same table, so every case checks that the walk and the index
    // give the same answer, duplicates included: f4 and f7 share keys with earlier functions and
    // are never returned.
    const IndiceFunciones indice(fs);
    for (const auto& c : casos) {
        // The cast to a const vector picks the const form, which returns a const pointer; the
        // mutable form is used at the end of the test.
        const Funcion* f = buscar_funcion(static_cast<const std::vector<Funcion>&>(fs), c.consulta);
        const std::optional<std::size_t> i = indice.buscar(c.consulta);
        if (c.id == nullptr) {
            EXPECT_EQ(f, nullptr) << c.consulta;
            EXPECT_EQ(i, std::nullopt) << c.consulta;
        } else {
            ASSERT_NE(f, nullptr) << c.consulta;
            EXPECT_EQ(f->id, c.id) << c.consulta;
            ASSERT_TRUE(i) << c.consulta;
            EXPECT_EQ(fs[*i].id, c.id) << c.consulta;
        }
    }
    // Neither an empty vector nor a default-built index finds anything.
    EXPECT_EQ(buscar_funcion(std::vector<Funcion>{}, "Main"), nullptr);
    EXPECT_EQ(IndiceFunciones().buscar("Main"), std::nullopt);

    // The mutable form returns a pointer into `fs` itself, so the write through it shows up in
    // fs[0].
    Funcion* editable = buscar_funcion(fs, "main");
    ASSERT_NE(editable, nullptr);
    editable->returnVar = "r";
    EXPECT_EQ(fs[0].returnVar, "r");
}

TEST(BuscarBloque, PrimeroEnElOrdenDelRecorrido) {
    // The if's no list comes before the later top-level block with the same id.
    auto lista = L(si("s", L(com("y")), L(dec("dup", "dentro"))), dec("dup", "fuera"));
    // The walk is pre-order with the if's lists before the next sibling, so "dup" inside the no
    // list is found before the top-level one.
    const Bloque* b = buscar_bloque(lista, "dup");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->como<bloque::Declarar>()->names, "dentro");
    EXPECT_EQ(buscar_bloque(lista, "nadie"), nullptr);

    // The mutable lookup gives a pointer to the nested block in place, not to a copy.
    Bloque* m = buscar_bloque_mut(lista, "y");
    ASSERT_NE(m, nullptr);
    m->breakpoint = true;
    EXPECT_TRUE(lista[0].como<bloque::Si>()->yes[0].breakpoint);

    auto fs = programa_de_prueba();
    // All functions' bodies are searched in order; the check compares addresses, so the pointer
    // must refer to the block inside fs[1].
    const Bloque* h2 = buscar_bloque_en_programa(fs, "H2");
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(h2, &fs[1].body[1].como<bloque::HacerMientras>()->body[1]);
    // Function ids are never matched, even though "f1" is a valid id string.
    EXPECT_EQ(buscar_bloque_en_programa(fs, "f1"), nullptr);  // function ids are not blocks
}

TEST(RecorrerBloques, PreordenSiNoCuerpo) {
    auto fs = programa_de_prueba();
    // Parent before children, the yes list before the no list, and a whole subtree before the next
    // sibling: I's subtree ends with N1 before B comes.
    EXPECT_EQ(orden_de_recorrido(fs[0].body),
              (std::vector<std::string>{"A", "I", "Y1", "W", "W1", "N1", "B", "P", "P1"}));
    EXPECT_TRUE(orden_de_recorrido({}).empty());
}

TEST(RecorrerBloques, LaVersionEditableRecorreLasListasQueQuedanTrasLaVisita) {
    auto lista = L(com("x"), mientras("w", L(com("viejo"))), com("z"));
    std::vector<std::string> vistos;
    // Each visit may change the block, and the walk goes into the lists the block has after the
    // visit.
    recorrer_bloques_mut(lista, [&vistos](Bloque& b) {
        vistos.push_back(b.id);
        if (b.id == "x") b.tipo = bloque::Mientras{"c", L(com("nuevo"))};
        if (b.id == "w") b.como<bloque::Mientras>()->body.clear();
        b.id += "'";
    });
    // "x" became a while, so its new child "nuevo" is visited; w's body was cleared first, so
    // "viejo" is never seen.
    EXPECT_EQ(vistos, (std::vector<std::string>{"x", "nuevo", "w", "z"}));
    // Every visited block got its apostrophe, the one created during the walk included.
    EXPECT_EQ(orden_de_recorrido(lista), (std::vector<std::string>{"x'", "nuevo'", "w'", "z'"}));
}

TEST(UbicarBloque, FuncionPadreIndiceYRama) {
    auto fs = programa_de_prueba();
    struct Caso {
        const char* id;
        Ubicacion esperada;
    };
    // Each Ubicacion is function id, parent id (none at the top level), index within the block's
    // own list, and branch; top-level blocks report Cuerpo. For example, W is index 1 because Y1
    // comes before it in I's yes list.
    const Caso casos[] = {
        {"A", {"f1", std::nullopt, 0, Rama::Cuerpo}},
        {"B", {"f1", std::nullopt, 2, Rama::Cuerpo}},
        {"Y1", {"f1", "I", 0, Rama::Verdadero}},
        {"W", {"f1", "I", 1, Rama::Verdadero}},
        {"W1", {"f1", "W", 0, Rama::Cuerpo}},
        {"N1", {"f1", "I", 0, Rama::Falso}},
        {"P1", {"f1", "P", 0, Rama::Cuerpo}},
        {"H", {"f2", std::nullopt, 1, Rama::Cuerpo}},  // top level of the second function
        {"H2", {"f2", "H", 1, Rama::Cuerpo}},
    };
    for (const auto& c : casos) {
        auto u = ubicar_bloque_en_programa(fs, c.id);
        ASSERT_TRUE(u.has_value()) << c.id;
        EXPECT_EQ(*u, c.esperada) << c.id;
    }
    EXPECT_FALSE(ubicar_bloque_en_programa(fs, "nadie").has_value());

    // The direct form carries the given function, parent and branch.
    auto u = ubicar_bloque(fs[0].body[1].como<bloque::Si>()->no, "N1", "fx", IdBloque("px"),
                           Rama::Falso);
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(*u, (Ubicacion{"fx", "px", 0, Rama::Falso}));
}

TEST(ListaDestino, ResuelveFuncionPadreYRama) {
    auto fs = programa_de_prueba();
    // No parent: the top-level body, whatever the branch.
    EXPECT_EQ(lista_destino(fs, "f1", std::nullopt, Rama::Falso), &fs[0].body);
    EXPECT_EQ(lista_destino(fs, "f2", std::nullopt, Rama::Cuerpo), &fs[1].body);
    EXPECT_EQ(lista_destino(fs, "f1", IdBloque("I"), Rama::Falso),
              &fs[0].body[1].como<bloque::Si>()->no);
    EXPECT_EQ(lista_destino(fs, "f9", std::nullopt, Rama::Cuerpo), nullptr);
    EXPECT_EQ(lista_destino(fs, "f1", IdBloque("A"), Rama::Cuerpo), nullptr);
    // The parent must be in the named function: H belongs to f2, so looking for it under f1 gives
    // null.
    EXPECT_EQ(lista_destino(fs, "f1", IdBloque("H"), Rama::Cuerpo), nullptr);  // other function

    // Only the first function with the id is tried.
    fs.push_back(funcion("f2", "Copia", L(mientras("M", {}))));
    // The copy reuses the id "f2" and comes later, so only the first f2 is searched and its M is
    // never seen.
    EXPECT_EQ(lista_destino(fs, "f2", IdBloque("M"), Rama::Cuerpo), nullptr);
}

TEST(InsertarBloques, PosicionesYOrden) {
    auto fs = programa_de_prueba();
    fs[1].body = L(com("A"), com("B"), com("C"));
    auto nuevos = L(com("X"), com("Y"));
    // The new blocks go in before index 1, in their given order, giving A X Y B C; the moved-from
    // vector is expected to be empty afterwards.
    EXPECT_TRUE(insertar_bloques(fs, {"f2", std::nullopt, 1, Rama::Cuerpo}, std::move(nuevos)));
    EXPECT_EQ(ids_de(fs[1].body), (std::vector<std::string>{"A", "X", "Y", "B", "C"}));
    EXPECT_TRUE(nuevos.empty());

    fs[1].body = L(com("A"), com("B"), com("C"));
    // An index past the end appends at the end rather than failing.
    EXPECT_TRUE(insertar_bloques(fs, {"f2", std::nullopt, 99, Rama::Cuerpo}, L(com("Z"))));
    EXPECT_EQ(ids_de(fs[1].body), (std::vector<std::string>{"A", "B", "C", "Z"}));

    EXPECT_TRUE(insertar_bloques(fs, {"f2", std::nullopt, 0, Rama::Cuerpo}, L(com("Q"))));
    EXPECT_EQ(fs[1].body.front().id, "Q");

    // Into a child list named by its parent.
    EXPECT_TRUE(insertar_bloques(fs, {"f1", IdBloque("I"), 0, Rama::Falso}, L(com("N0"))));
    EXPECT_EQ(ids_de(fs[0].body[1].como<bloque::Si>()->no), (std::vector<std::string>{"N0", "N1"}));
}

TEST(InsertarBloques, DestinoInexistenteNoCambiaNadaYDevuelveLosBloques) {
    const auto original = programa_de_prueba();
    const Ubicacion destinos[] = {
        {"f9", std::nullopt, 0, Rama::Cuerpo},   // no such function
        {"f1", IdBloque("A"), 0, Rama::Cuerpo},  // a comment owns no list
        {"f1", IdBloque("W"), 0, Rama::Falso},   // a while has no no list
        {"f1", IdBloque("nadie"), 0, Rama::Cuerpo},
    };
    // Each target starts from a fresh program; a failed insert must return false, leave the
    // program equal to the original and leave the blocks in the caller's vector.
    for (const auto& d : destinos) {
        auto fs = programa_de_prueba();
        auto nuevos = L(com("X"), com("Y"));
        EXPECT_FALSE(insertar_bloques(fs, d, std::move(nuevos))) << d.funcion;
        EXPECT_EQ(fs, original);
        EXPECT_EQ(ids_de(nuevos), (std::vector<std::string>{"X", "Y"}));  // still the caller's
    }
    auto fs = programa_de_prueba();
    fs[0].body.push_back(dec("D", "a"));
    const auto con_declarar = fs;
    // A declaration owns no list either, even when it is added at the end of the body.
    EXPECT_FALSE(insertar_bloques(fs, {"f1", IdBloque("D"), 0, Rama::Cuerpo}, L(com("X"))));
    EXPECT_EQ(fs, con_declarar);
}

TEST(QuitarBloque, DevuelveElBloqueConTodoLoDeDebajo) {
    auto fs = programa_de_prueba();
    // The removed block carries its whole subtree with it, and its list closes the gap.
    auto quitado = quitar_bloque(fs, "I");
    ASSERT_TRUE(quitado.has_value());
    ASSERT_NE(quitado->como<bloque::Si>(), nullptr);
    EXPECT_EQ(orden_de_recorrido(L(*quitado)),
              (std::vector<std::string>{"I", "Y1", "W", "W1", "N1"}));
    EXPECT_EQ(ids_de(fs[0].body), (std::vector<std::string>{"A", "B", "P"}));

    // Nested removals work as well: H1 leaves the do block's body, and H2 stays in it.
    auto h1 = quitar_bloque(fs, "H1");
    ASSERT_TRUE(h1.has_value());
    EXPECT_EQ(h1->id, "H1");
    EXPECT_EQ(ids_de(fs[1].body[1].como<bloque::HacerMientras>()->body),
              std::vector<std::string>{"H2"});
}

TEST(QuitarBloque, IdDesconocidoNoCambiaNada) {
    auto fs = programa_de_prueba();
    const auto original = fs;
    EXPECT_FALSE(quitar_bloque(fs, "nadie").has_value());
    // "f1" names a function, not a block, so nothing is removed.
    EXPECT_FALSE(quitar_bloque(fs, "f1").has_value());
    EXPECT_EQ(fs, original);
}

TEST(QuitarBloque, ConIdsRepetidosQuitaElPrimeroDelRecorrido) {
    std::vector<Funcion> fs;
    fs.push_back(funcion("f1", "Main", L(si("s", {}, L(dec("d", "dentro"))), dec("d", "fuera"))));
    fs.push_back(funcion("f2", "Otra", L(dec("d", "otra"))));
    // Of three blocks with id "d", the first in walk order (inside the if's no list) goes; the
    // top-level one and f2's one stay.
    auto q = quitar_bloque(fs, "d");
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->como<bloque::Declarar>()->names, "dentro");
    EXPECT_EQ(fs[0].body.size(), 2u);
    EXPECT_TRUE(fs[0].body[0].como<bloque::Si>()->no.empty());
}

TEST(RenovarIds, TodoElArbolRecibeIdsNuevos) {
    auto fs = programa_de_prueba();
    Bloque b = fs[0].body[1];
    // Done on a copy, so the original subtree keeps its ids to compare against.
    renovar_ids(b);
    auto ids = orden_de_recorrido(L(b));
    ASSERT_EQ(ids.size(), 5u);
    std::set<std::string> distintos(ids.begin(), ids.end());
    EXPECT_EQ(distintos.size(), 5u);
    for (const auto& id : ids) {
        // Every new id is 8 characters, distinct from the others, and absent from the original
        // tree.
        EXPECT_EQ(id.size(), 8u);
        EXPECT_FALSE(contiene_bloque(fs[0].body[1], id)) << id;
    }
}

TEST(IdsUnicos, VacioORepetidoRecibeIdNuevo) {
    // Two blocks "a1", the set already holding "a1": both renamed.
    {
        auto b = si("a1", L(com("a1")), L(com("b2")));
        std::unordered_set<IdBloque> en_uso{"a1"};
        // Walks the tree, renaming any id that is empty or already in `en_uso` and adding each
        // final id to the set: "a1" (already there) plus three fresh or kept ids makes 4.
        ids_unicos(b, en_uso);
        const auto& s = *b.como<bloque::Si>();
        EXPECT_NE(b.id, "a1");
        EXPECT_NE(s.yes[0].id, "a1");
        EXPECT_NE(b.id, s.yes[0].id);
        EXPECT_EQ(s.no[0].id, "b2");
        for (const auto& id : orden_de_recorrido(L(b))) EXPECT_TRUE(en_uso.count(id)) << id;
        EXPECT_EQ(en_uso.size(), 4u);
    }
    // Empty set: the first in walk order keeps "a1", the second is split off.
    {
        auto b = si("a1", L(com("a1")), {});
        std::unordered_set<IdBloque> en_uso;
        // With an empty set the root keeps "a1" and registers it, so the child's "a1" is then a
        // repeat and gets renamed, leaving 2 ids.
        ids_unicos(b, en_uso);
        EXPECT_EQ(b.id, "a1");
        EXPECT_NE(b.como<bloque::Si>()->yes[0].id, "a1");
        EXPECT_EQ(en_uso.size(), 2u);
    }
    // An empty id is always replaced, even the first time.
    {
        auto b = com("");
        std::unordered_set<IdBloque> en_uso;
        ids_unicos(b, en_uso);
        EXPECT_EQ(b.id.size(), 8u);
        EXPECT_EQ(en_uso, std::unordered_set<IdBloque>{b.id});
    }
}

TEST(ContarBloques, CuentaTodosLosNiveles) {
    EXPECT_EQ(contar_bloques({}), 0u);
    // The if and its three children plus D make 5.
    EXPECT_EQ(contar_bloques(L(si("s", L(com("A"), com("B")), L(com("C"))), com("D"))), 5u);
    EXPECT_EQ(contar_bloques(programa_de_prueba()[0].body), 9u);
}

TEST(NombresVisibles, ParametrosYLuegoDeclaradosSinRepetir) {
    Funcion f = funcion("f", "F", L(dec("d", "n, total , ,total")));
    f.params = {Param{"n", TipoDato::Integer, false}, Param{"N", TipoDato::Real, false}};
    // Parameters come first and are case sensitive, so n and N are both kept. Declared names are
    // split on commas and trimmed; empty pieces and names already listed ("n", the second "total")
    // are dropped.
    EXPECT_EQ(nombres_visibles(f), (std::vector<std::string>{"n", "N", "total"}));

    // Repeated parameters stay; declarations nested anywhere count in walk order.
    Funcion g = funcion("g", "G",
                        L(mientras("w", L(dec("d1", "\u00A0dentro\u3000"))), dec("d2", "p, fuera"),
                          si("s", {}, L(dec("d3", "x[1, 2], y")))));
    // Two parameters named p are both kept; the p declared later is dropped as a repeat.
    g.params = {Param{"p", TipoDato::Integer, false}, Param{"p", TipoDato::Integer, true}};
    EXPECT_EQ(nombres_visibles(g),
              (std::vector<std::string>{"p", "p", "dentro", "fuera", "x[1, 2]", "y"}));

    std::vector<std::string> previos{"fuera"};
    // Appends to the vector it is given and skips names already in it: "fuera" is there before,
    // and "p" is added because no parameters are taken into account here.
    nombres_declarados(g.body, previos);
    EXPECT_EQ(previos, (std::vector<std::string>{"fuera", "dentro", "p", "x[1, 2]", "y"}));
}

TEST(NombreDeArchivo, ConservaLetrasCifrasBlancosGuionesYSubrayados) {
    struct Caso {
        const char* titulo;
        const char* esperado;
    };
    // Letters, digits of any kind (No, Nl and Nd alike), plain spaces, hyphens and underscores are
    // kept; other characters are dropped and the ends trimmed. "Año 3: versión 2.0" loses only the
    // colon and the dot. A title with nothing left becomes "programa".
    const Caso casos[] = {
        {"¿Mayor de 3?", "Mayor de 3"},
        {"Año 3: versión 2.0", "Año 3 versión 20"},
        {"  _x_  ", "_x_"},
        {"?!", "programa"},
        {"", "programa"},
        {"   ", "programa"},
        {"a/b\\c.d", "abcd"},
        {"uno\tdos", "unodos"},
        {"mi-programa_2", "mi-programa_2"},
        {"x² ½ Ⅻ", "x² ½ Ⅻ"},             // No, No, Nl
        {"Ωμέγα ñandú", "Ωμέγα ñandú"},
        {"🙂 hola ✓", "hola"},
        {"\u00A0título\u00A0", "título"},  // non-breaking spaces are dropped
        {"a\xff" "b", "ab"},               // an invalid byte is dropped
        {"٣ أرقام", "٣ أرقام"},              // Arabic-Indic digit (Nd) and letters
    };
    for (const auto& c : casos) EXPECT_EQ(nombre_de_archivo(c.titulo), c.esperado) << c.titulo;
}

TEST(BloquesATexto, UnObjetoCompactoPorBloqueEnElOrdenDelRecorrido) {
    std::string texto = "previo";
    // The text is appended to, never cleared: an empty list leaves "previo" as it was.
    bloques_a_texto({}, texto);
    EXPECT_EQ(texto, "previo");

    auto c = com("c1");
    c.como<bloque::Comentario>()->text = "di \"hola\"\n";
    c.breakpoint = true;
    c.breakpointCondition = "x > 1";
    texto.clear();
    bloques_a_texto(L(c), texto);
    // Each top-level block is written as a space and a compact JSON object with quotes and
    // newlines escaped; at the top level no id, breakpoint or condition appears.
    EXPECT_EQ(texto, R"( {"type":"comment","text":"di \"hola\"\n"})");

    auto hijo = dec("d1", "a, b");
    hijo.breakpoint = true;
    auto b_si = si("s1", L(hijo), {});
    b_si.breakpointCondition = "a";
    texto = "x";
    bloques_a_texto(L(b_si, llamada("k1", "Suma")), texto);
    // Blocks follow the walk order, so d1 appears both nested in the if, where it carries its id
    // and "breakpoint":true, and again as its own top-level object. s1's condition "a" appears
    // nowhere.
    EXPECT_EQ(texto,
              "x"
              R"( {"type":"if","cond":"x","yes":[{"id":"d1","breakpoint":true,"type":"declare",)"
              R"("names":"a, b","varType":"Integer","isArray":false,"size":"10"}],"no":[]})"
              R"( {"type":"declare","names":"a, b","varType":"Integer","isArray":false,"size":"10"})"
              R"( {"type":"call","name":"Suma","args":""})");

    texto.clear();
    bloques_a_texto(L(para("p1", {}), mientras("w1", L(com("c2")))), texto);
    // A nested block with no breakpoint carries its id but no breakpoint field; the for with an
    // empty body adds no further object.
    EXPECT_EQ(texto,
              R"( {"type":"for","variable":"i","from":"1","to":"3","step":"1","body":[]})"
              R"( {"type":"while","cond":"x","body":[{"id":"c2","type":"comment","text":"c"}]})"
              R"( {"type":"comment","text":"c"})");
}
