/*
 * Searches, walks and edits the tree of blocks inside a program's functions. listas_de gives each
 * block's child lists as (branch, list) pairs, and every search, walk, count and id pass recurses
 * through them depth first, a block before its children. Functions are found by exact id, or by
 * name key through a linear search or the map of IndiceFunciones. ubicar_bloque turns a block id
 * into a Ubicacion (function, parent id, index, branch), which lista_destino turns back into the
 * list that quitar_bloque takes from and insertar_bloques puts into.
 */
#include "modelo/arbol.hpp"

#include <algorithm>

#include "texto/lista.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/registro_bloque.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// Shared by the const and mutable listas_hijas through its type parameters; the branches are tried
// in the order Verdadero, Falso, Cuerpo, so every walk in this file visits a block's branches in
// that order, and a block adds at most three pairs.
template <class B, class L>
ListasHijasDe<L> listas_de(B& b) {
    ListasHijasDe<L> r;
    auto poner = [&r](Rama rama, L* lista) { r.elementos[r.cuantas++] = {rama, lista}; };
    // lista_hija names every kind, so one with child lists is never taken for a leaf.
    for (Rama rama : {Rama::Verdadero, Rama::Falso, Rama::Cuerpo})
        if (L* lista = lista_hija(b, rama)) poner(rama, lista);
    return r;
}

// Exact comparison with the stored id, first match; no trimming or case folding as in
// buscar_funcion.
const Funcion* funcion_por_id(const std::vector<Funcion>& funciones, std::string_view id) {
    for (const auto& f : funciones)
        if (f.id == id) return &f;
    return nullptr;
}

}  // namespace

ListasHijas listas_hijas(Bloque& b) { return listas_de<Bloque, std::vector<Bloque>>(b); }

ListasHijasConst listas_hijas(const Bloque& b) {
    return listas_de<const Bloque, const std::vector<Bloque>>(b);
}

// The block `id` may lie at any depth under `lista`; null when no block has that id or it has no
// list for `rama`.
const std::vector<Bloque>* lista_hija(const std::vector<Bloque>& lista, std::string_view id,
                                      Rama rama) {
    const Bloque* b = buscar_bloque(lista, id);
    return b ? lista_hija(*b, rama) : nullptr;
}

std::vector<Bloque>* lista_hija(std::vector<Bloque>& lista, std::string_view id, Rama rama) {
    Bloque* b = buscar_bloque_mut(lista, id);
    return b ? lista_hija(*b, rama) : nullptr;
}

// True for `b` itself or any block below it; the siblings of `b` are not searched.
bool contiene_bloque(const Bloque& b, std::string_view id) {
    if (b.id == id) return true;
    for (const auto& [rama, hijos] : listas_hijas(b))
        if (buscar_bloque(*hijos, id)) return true;
    return false;
}

std::string clave_funcion(std::string_view nombre) { return minusculas(recortar(nombre)); }

// Whether the key of `nombre` equals `clave` without building a string, so `clave` must already be
// a key. An ASCII name is trimmed of ASCII blanks and compared with A-Z lowered: " Max\t" against
// "max" trims to "Max", sizes 3 and 3 agree, 'M' becomes 'm', so true. A name with any byte from
// 0x80 up takes the full clave_funcion path.
bool tiene_clave(std::string_view nombre, std::string_view clave) {
    // ASCII white space is all in 0x09-0x0D and 0x20; any other blank is
    // not ASCII, and then the name is folded.
    const auto blanco = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    for (const char c : nombre)
        if (static_cast<unsigned char>(c) >= 0x80) return clave_funcion(nombre) == clave;
    while (!nombre.empty() && blanco(nombre.front())) nombre.remove_prefix(1);
    while (!nombre.empty() && blanco(nombre.back())) nombre.remove_suffix(1);
    if (nombre.size() != clave.size()) return false;
    for (std::size_t i = 0; i < nombre.size(); ++i) {
        const char c = nombre[i] >= 'A' && nombre[i] <= 'Z' ? static_cast<char>(nombre[i] - 'A' + 'a') : nombre[i];
        if (c != clave[i]) return false;
    }
    return true;
}

// The key of `nombre` is built once; the first function whose name matches it wins, in vector
// order.
const Funcion* buscar_funcion(const std::vector<Funcion>& funciones, std::string_view nombre) {
    const std::string buscado = clave_funcion(nombre);
    for (const auto& f : funciones)
        if (tiene_clave(f.name, buscado)) return &f;
    return nullptr;
}

// Charges the cota once for the buckets, then, for each function, a step and its node before the
// node is made. try_emplace keeps the first position for a repeated key, so the map agrees with
// buscar_funcion's first match.
IndiceFunciones::IndiceFunciones(const std::vector<Funcion>& funciones, Cota* cota) {
    if (cota != nullptr) cota->cargar(funciones.size() * sizeof(void*));  // the buckets
    por_clave_.reserve(funciones.size());
    for (std::size_t i = 0; i < funciones.size(); ++i) {
        std::string clave = clave_funcion(funciones[i].name);
        if (cota != nullptr) {
            cota->paso();
            // A node of the map: the key, the position and the links.
            cota->cargar(sizeof(std::pair<const std::string, std::size_t>) + 2 * sizeof(void*) + bytes_fuera(clave));
        }
        por_clave_.try_emplace(std::move(clave), i);
    }
}

std::optional<std::size_t> IndiceFunciones::buscar(std::string_view nombre) const {
    return buscar_clave(clave_funcion(nombre));
}

// `clave` is used as given, so it must come from clave_funcion; buscar builds it.
std::optional<std::size_t> IndiceFunciones::buscar_clave(const std::string& clave) const {
    const auto e = por_clave_.find(clave);
    if (e == por_clave_.end()) return std::nullopt;
    return e->second;
}

// The const search does the work; the const_cast only removes the const that the cast on the call
// added.
Funcion* buscar_funcion(std::vector<Funcion>& funciones, std::string_view nombre) {
    return const_cast<Funcion*>(
        buscar_funcion(static_cast<const std::vector<Funcion>&>(funciones), nombre));
}

// Preorder: a block, then its branches whole, then its next sibling; the first block with the id
// wins.
const Bloque* buscar_bloque(const std::vector<Bloque>& lista, std::string_view id) {
    for (const auto& b : lista) {
        if (b.id == id) return &b;
        for (const auto& [rama, hijos] : listas_hijas(b))
            if (const Bloque* hallado = buscar_bloque(*hijos, id)) return hallado;
    }
    return nullptr;
}

Bloque* buscar_bloque_mut(std::vector<Bloque>& lista, std::string_view id) {
    return const_cast<Bloque*>(buscar_bloque(static_cast<const std::vector<Bloque>&>(lista), id));
}

// Function bodies are searched in vector order, and the first match is returned.
const Bloque* buscar_bloque_en_programa(const std::vector<Funcion>& funciones,
                                        std::string_view id) {
    for (const auto& f : funciones)
        if (const Bloque* b = buscar_bloque(f.body, id)) return b;
    return nullptr;
}

Bloque* buscar_bloque_en_programa_mut(std::vector<Funcion>& funciones, std::string_view id) {
    for (auto& f : funciones)
        if (Bloque* b = buscar_bloque_mut(f.body, id)) return b;
    return nullptr;
}

void recorrer_bloques(const std::vector<Bloque>& lista,
                      const std::function<void(const Bloque&)>& visitante) {
    for (const auto& b : lista) {
        visitante(b);
        for (const auto& [rama, hijos] : listas_hijas(b)) recorrer_bloques(*hijos, visitante);
    }
}

// The visitor may change a block's child lists; those lists are walked after it returns.
void recorrer_bloques_mut(std::vector<Bloque>& lista,
                          const std::function<void(Bloque&)>& visitante) {
    for (auto& b : lista) {
        visitante(b);
        // Asked after the visit: the visitor may have changed the block's kind.
        for (const auto& [rama, hijos] : listas_hijas(b)) recorrer_bloques_mut(*hijos, visitante);
    }
}

// `indice` is the position within the block's own list; `padre` is empty for a block at the top of
// a body, whose branch is then the Cuerpo passed in by ubicar_bloque_en_programa.
std::optional<Ubicacion> ubicar_bloque(const std::vector<Bloque>& lista, std::string_view id,
                                       const IdBloque& funcion,
                                       const std::optional<IdBloque>& padre, Rama rama) {
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const Bloque& b = lista[i];
        if (b.id == id) return Ubicacion{funcion, padre, i, rama};
        for (const auto& [rama_hija, hijos] : listas_hijas(b))
            if (auto u = ubicar_bloque(*hijos, id, funcion, b.id, rama_hija)) return u;
    }
    return std::nullopt;
}

std::optional<Ubicacion> ubicar_bloque_en_programa(const std::vector<Funcion>& funciones,
                                                   std::string_view id) {
    for (const auto& f : funciones)
        if (auto u = ubicar_bloque(f.body, id, f.id, std::nullopt, Rama::Cuerpo)) return u;
    return std::nullopt;
}

// Without a parent the function's body itself; null when the function id, the parent block or its
// list for `rama` is missing.
std::vector<Bloque>* lista_destino(std::vector<Funcion>& funciones, std::string_view funcion,
                                   const std::optional<IdBloque>& padre, Rama rama) {
    auto* f = const_cast<Funcion*>(funcion_por_id(funciones, funcion));
    if (!f) return nullptr;
    if (!padre) return &f->body;
    return lista_hija(f->body, *padre, rama);
}

// An index past the end is clamped, so it appends: index 9 into a list of 3 inserts at 3. On false
// `bloques` is left as it was; on success its blocks are moved out and it is emptied.
bool insertar_bloques(std::vector<Funcion>& funciones, const Ubicacion& donde,
                      std::vector<Bloque>&& bloques) {
    std::vector<Bloque>* lista = lista_destino(funciones, donde.funcion, donde.padre, donde.rama);
    if (!lista) return false;
    const std::size_t punto = std::min(donde.indice, lista->size());
    lista->insert(lista->begin() + static_cast<std::ptrdiff_t>(punto),
                  std::make_move_iterator(bloques.begin()), std::make_move_iterator(bloques.end()));
    bloques.clear();
    return true;
}

// The block comes back whole, with its child lists; nullopt when no block has the id.
std::optional<Bloque> quitar_bloque(std::vector<Funcion>& funciones, std::string_view id) {
    auto u = ubicar_bloque_en_programa(funciones, id);
    if (!u) return std::nullopt;
    std::vector<Bloque>* lista = lista_destino(funciones, u->funcion, u->padre, u->rama);
    // The location was just found, so the list holds the block; checked anyway
    // so that a mismatch never takes out the wrong one.
    if (!lista || u->indice >= lista->size() || (*lista)[u->indice].id != id) return std::nullopt;
    auto it = lista->begin() + static_cast<std::ptrdiff_t>(u->indice);
    Bloque quitado = std::move(*it);
    lista->erase(it);
    return quitado;
}

// Every block in the subtree gets a fresh id, nested ones included.
void renovar_ids(Bloque& b) {
    b.id = nuevo_id();
    for (const auto& [rama, hijos] : listas_hijas(b))
        for (auto& h : *hijos) renovar_ids(h);
}

// Preorder, so the first block seen with an id keeps it and each later duplicate or empty id gets
// a new one; `en_uso` ends up holding every id of the subtree.
void ids_unicos(Bloque& b, std::unordered_set<IdBloque>& en_uso) {
    if (b.id.empty() || en_uso.count(b.id)) b.id = nuevo_id();
    en_uso.insert(b.id);
    for (const auto& [rama, hijos] : listas_hijas(b))
        for (auto& h : *hijos) ids_unicos(h, en_uso);
}

// Every block at every depth: an If holding two blocks in one branch and one in the other counts
// 4.
std::size_t contar_bloques(const std::vector<Bloque>& lista) {
    std::size_t n = 0;
    for (const auto& b : lista) {
        ++n;
        for (const auto& [rama, hijos] : listas_hijas(b)) n += contar_bloques(*hijos);
    }
    return n;
}

// Each Declarar block at any depth adds its names split into pieces and trimmed; empty pieces are
// skipped, and a name already in `nombres` (exact text, including those there before the call) is
// not added again, so the first-seen order is kept.
void nombres_declarados(const std::vector<Bloque>& lista, std::vector<std::string>& nombres) {
    recorrer_bloques(lista, [&nombres](const Bloque& b) {
        const auto* d = b.como<bloque::Declarar>();
        if (!d) return;
        for (const auto& pieza : dividir_lista(d->names)) {
            std::string nombre = recortar(pieza);
            if (nombre.empty()) continue;
            if (std::find(nombres.begin(), nombres.end(), nombre) == nombres.end())
                nombres.push_back(std::move(nombre));
        }
    });
}

// Parameters first, without checking them against each other; declared names equal to a parameter
// are then left out.
std::vector<std::string> nombres_visibles(const Funcion& f) {
    std::vector<std::string> nombres;
    nombres.reserve(f.params.size());
    for (const auto& p : f.params) nombres.push_back(p.name);
    nombres_declarados(f.body, nombres);
    return nombres;
}

// Appends to `texto` without clearing it: for each block in preorder, a space and a JSON object of
// its kind's members.
void bloques_a_texto(const std::vector<Bloque>& lista, std::string& texto) {
    recorrer_bloques(lista, [&texto](const Bloque& b) {
        texto.push_back(' ');
        // The kind alone: no id and no breakpoint members of its own, while the
        // child lists inside it carry complete records.
        EscritorJson w(texto, false);
        w.abrir_objeto();
        escribir_miembros_tipo(w, b.tipo);
        w.cerrar_objeto();
    });
}

// Keeps only letters, digits, '_', blank and '-', then trims: "Mi/Prog?" gives "MiProg". A title
// left with nothing gives "programa".
std::string nombre_de_archivo(std::string_view titulo) {
    std::string limpio;
    limpio.reserve(titulo.size());
    std::size_t pos = 0;
    while (pos < titulo.size()) {
        const std::size_t inicio = pos;
        const char32_t c = siguiente_escalar(titulo, pos);
        // Letters (Alphabetic), digits (Nd, Nl, No) and '_' are exactly the
        // characters that may continue a name; blank and '-' are added.
        if (es_resto_identificador(c) || c == U' ' || c == U'-') {
            // Invalid bytes decode as U+FFFD, which is a symbol, so only
            // well-formed characters are copied here.
            limpio.append(titulo.substr(inicio, pos - inicio));
        }
    }
    std::string recortado = recortar(limpio);
    return recortado.empty() ? std::string("programa") : recortado;
}

}  // namespace tolvani
