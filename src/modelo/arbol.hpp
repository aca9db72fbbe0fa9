// Operations on the block tree of a program: find, walk, locate, insert,
// remove, re-identify and summarise. They keep no index: every lookup walks
// the tree depth first in pre-order (a block, its yes list, its no list or
// body, then the next block) and stops at the first hit. A caller that looks
// functions up by name again and again builds an IndiceFunciones.
//
// Block and function ids are compared as exact texts; function names by
// their key (clave_funcion: trimmed, then full Unicode lower-casing), both sides.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "modelo/cota.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// The child lists of one block, in walk order (at most two, no allocation).
template <class Lista>
struct ListasHijasDe {
    std::pair<Rama, Lista*> elementos[2]{};
    std::size_t cuantas = 0;

    const std::pair<Rama, Lista*>* begin() const { return elementos; }
    const std::pair<Rama, Lista*>* end() const { return elementos + cuantas; }
    std::size_t size() const { return cuantas; }
    bool empty() const { return cuantas == 0; }
    const std::pair<Rama, Lista*>& operator[](std::size_t i) const { return elementos[i]; }
};
using ListasHijas = ListasHijasDe<std::vector<Bloque>>;
using ListasHijasConst = ListasHijasDe<const std::vector<Bloque>>;

// if: (Verdadero, yes) then (Falso, no); while, do, for: (Cuerpo, body); others: none.
ListasHijas listas_hijas(Bloque& b);
ListasHijasConst listas_hijas(const Bloque& b);

// The `rama` list of the first block with `id` in walk order; null when no
// block has the id or that block has no such list (later blocks with the same
// id are not tried). The one-block form `lista_hija(Bloque&, Rama)` is in tipos.hpp.
std::vector<Bloque>* lista_hija(std::vector<Bloque>& lista, std::string_view id, Rama rama);
const std::vector<Bloque>* lista_hija(const std::vector<Bloque>& lista, std::string_view id,
                                      Rama rama);

// True when the block itself or any block below it has the id.
bool contiene_bloque(const Bloque& b, std::string_view id);

// What a function is looked up by: the name trimmed and lower-cased. Every
// lookup of a function by name (validation, calls, the run's start, the
// tools) uses it, for the query and for the stored name alike: a name stored
// with blanks around it (a hand-written file) is called by its bare name.
std::string clave_funcion(std::string_view nombre);
// Whether clave_funcion(nombre) is `clave`, without folding a name that is
// ASCII: a walk over many names stays cheap.
bool tiene_clave(std::string_view nombre, std::string_view clave);
// First function whose key equals the query's key. One lookup walks every
// name: whoever looks up many names builds an IndiceFunciones.
const Funcion* buscar_funcion(const std::vector<Funcion>& funciones, std::string_view nombre);
Funcion* buscar_funcion(std::vector<Funcion>& funciones, std::string_view nombre);

// The functions of a list by key, each name folded once: a lookup costs one
// fold of the query, whatever the number of functions. The first function of
// a key wins, as in buscar_funcion. Positions refer to the list it was made
// from, which must not change while the index is used.
class IndiceFunciones {
public:
    IndiceFunciones() = default;
    // With a cota, the index is charged to it and its clock is looked at.
    explicit IndiceFunciones(const std::vector<Funcion>& funciones, Cota* cota = nullptr);

    // The position of the first function the name calls (trimmed and folded here).
    std::optional<std::size_t> buscar(std::string_view nombre) const;
    // The same for a key already made with clave_funcion.
    std::optional<std::size_t> buscar_clave(const std::string& clave) const;

private:
    std::unordered_map<std::string, std::size_t> por_clave_;
};

// First block with the id in walk order, or null.
const Bloque* buscar_bloque(const std::vector<Bloque>& lista, std::string_view id);
Bloque* buscar_bloque_mut(std::vector<Bloque>& lista, std::string_view id);
// The functions' bodies are searched in list order.
const Bloque* buscar_bloque_en_programa(const std::vector<Funcion>& funciones, std::string_view id);
Bloque* buscar_bloque_en_programa_mut(std::vector<Funcion>& funciones, std::string_view id);

// Calls the visitor for every block of the list and below, in walk order.
void recorrer_bloques(const std::vector<Bloque>& lista,
                      const std::function<void(const Bloque&)>& visitante);
// The visitor may change the block; the child lists walked are those the
// block has after the visitor returns.
void recorrer_bloques_mut(std::vector<Bloque>& lista,
                          const std::function<void(Bloque&)>& visitante);

// Where the first block with `id` sits, searching `lista`, which is the
// `rama` list of `padre` (no parent: the top-level body) in function `funcion`.
std::optional<Ubicacion> ubicar_bloque(const std::vector<Bloque>& lista, std::string_view id,
                                       const IdBloque& funcion,
                                       const std::optional<IdBloque>& padre, Rama rama);
// Location in the first function (list order) whose body holds the id.
std::optional<Ubicacion> ubicar_bloque_en_programa(const std::vector<Funcion>& funciones,
                                                   std::string_view id);

// The list named by a function id, a parent block id and a branch. Without a
// parent: the function's top-level body, whatever `rama` says. Only the first
// function with the id is tried. Null when the list does not exist.
std::vector<Bloque>* lista_destino(std::vector<Funcion>& funciones, std::string_view funcion,
                                   const std::optional<IdBloque>& padre, Rama rama);

// Inserts the blocks, in order, at min(indice, length) of the list that the
// location names, and returns true; `bloques` is left empty. When that list
// does not exist nothing changes, false is returned and `bloques` stays with
// the caller untouched.
bool insertar_bloques(std::vector<Funcion>& funciones, const Ubicacion& donde,
                      std::vector<Bloque>&& bloques);

// Takes the first block with the id (walk order, functions in list order) out
// of its list with everything below it. Nullopt and no change when it is nowhere.
std::optional<Bloque> quitar_bloque(std::vector<Funcion>& funciones, std::string_view id);

// The block and every block below it get fresh ids.
void renovar_ids(Bloque& b);
// Ids that are empty or already in `en_uso` are replaced by fresh ones (the
// fresh id is not looked up); every id of the tree ends up in `en_uso`.
void ids_unicos(Bloque& b, std::unordered_set<IdBloque>& en_uso);

// Number of blocks of the list and below.
std::size_t contar_bloques(const std::vector<Bloque>& lista);

// Appends the trimmed, non-empty names of every declare block (walk order)
// that are not yet in `nombres` (exact comparison).
void nombres_declarados(const std::vector<Bloque>& lista, std::vector<std::string>& nombres);
// The parameter names as written (repeats kept), then the declared names not yet there.
std::vector<std::string> nombres_visibles(const Funcion& f);

// For every block in walk order: a blank, then its compact kind text ("type"
// first, child lists as arrays of complete compact records). Nested blocks
// thus appear twice: inside their parent and as objects of their own.
void bloques_a_texto(const std::vector<Bloque>& lista, std::string& texto);

// A file name stem from a title: keeps letters, digits, blanks, '-' and '_',
// trims the ends; "programa" when nothing is left.
std::string nombre_de_archivo(std::string_view titulo);

}  // namespace tolvani
