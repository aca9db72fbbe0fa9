#include "modelo/registro_bloque.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace tolvani {

namespace {

using json = nlohmann::json;

// Calls f(key, field) for each member of the kind, in written order. Works on
// const and non-const kinds alike.
template <class K, class F>
void miembros_de(K& k, F&& f) {
    using T = std::remove_const_t<K>;
    if constexpr (std::is_same_v<T, bloque::Declarar>) {
        f("names", k.names);
        f("varType", k.varType);
        f("isArray", k.isArray);
        f("size", k.size);
    } else if constexpr (std::is_same_v<T, bloque::Asignar>) {
        f("target", k.target);
        f("expr", k.expr);
    } else if constexpr (std::is_same_v<T, bloque::Entrada>) {
        f("target", k.target);
        f("prompt", k.prompt);
        f("required", k.required);
    } else if constexpr (std::is_same_v<T, bloque::Salida>) {
        f("expr", k.expr);
        f("newline", k.newline);
    } else if constexpr (std::is_same_v<T, bloque::Si>) {
        f("cond", k.cond);
        f("yes", k.yes);
        f("no", k.no);
    } else if constexpr (std::is_same_v<T, bloque::Mientras> || std::is_same_v<T, bloque::HacerMientras>) {
        f("cond", k.cond);
        f("body", k.body);
    } else if constexpr (std::is_same_v<T, bloque::Para>) {
        f("variable", k.variable);
        f("from", k.from);
        f("to", k.to);
        f("step", k.step);
        f("body", k.body);
    } else if constexpr (std::is_same_v<T, bloque::Llamar>) {
        f("name", k.name);
        f("args", k.args);
    } else {
        static_assert(std::is_same_v<T, bloque::Comentario>);
        f("text", k.text);
    }
}

template <class Tipo, class F>
void por_miembro(Tipo& tipo, F&& f) {
    std::visit([&](auto& k) { miembros_de(k, f); }, tipo);
}

// A list of children (a Si's branch, a loop's body) read straight from text:
// the blocks the value reader would make of it, or the first fault it would
// report in it, and the bytes the list holds with all below it (charged to
// the reader's cota while the list is kept).
struct ListaLeida {
    std::vector<Bloque> bloques;
    std::size_t bytes = 0;
    std::optional<std::string> error;
};

// A kept member: its value, or, for a list of children read from text, the
// list (and, as its value, an empty array: what any field but a list says of
// a sequence does not depend on its elements).
struct Miembro {
    const json* valor = nullptr;
    ListaLeida* lista = nullptr;
};
using MiembrosRef = std::vector<std::pair<std::string_view, Miembro>>;

std::vector<Bloque> bloques_de_valor_o_fallo(const json& v);

std::size_t indice_de_etiqueta(const json& v) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        for (std::size_t i = 0; i < ETIQUETAS_TIPO_BLOQUE.size(); ++i)
            if (ETIQUETAS_TIPO_BLOQUE[i] == s) return i;
        throw ErrorJson(mensaje_variante_desconocida(s, ETIQUETAS_TIPO_BLOQUE));
    }
    // Only an integer literal selects a kind by its index.
    bool entero = v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
    if (entero) {
        std::uint64_t n = v.get<std::uint64_t>();
        if (n < ETIQUETAS_TIPO_BLOQUE.size()) return static_cast<std::size_t>(n);
        throw ErrorJson(mensaje_valor_invalido(describir_valor_json(v), "variant index 0 <= i < 10"));
    }
    throw ErrorJson(mensaje_tipo_invalido(describir_valor_json(v), "variant identifier"));
}

// The kind of a block from its members other than "id", "breakpoint" and
// "breakpointCondition", read in their order. A list read from text is
// moved into its field, and `bytes_listas` (when given) is told what it holds.
TipoBloque tipo_de_miembros(const MiembrosRef& miembros, std::size_t* bytes_listas = nullptr) {
    std::optional<std::size_t> indice;
    for (const auto& [clave, m] : miembros) {
        if (clave != "type") continue;
        if (indice) throw ErrorJson(mensaje_campo_duplicado("type"));
        indice = indice_de_etiqueta(*m.valor);
    }
    if (!indice) throw ErrorJson(mensaje_campo_faltante("type"));
    TipoBloque tipo = tipo_por_omision(static_cast<IndiceTipo>(*indice));
    std::vector<std::string_view> vistos;
    for (const auto& [clave, m] : miembros) {
        if (clave == "type") continue;
        por_miembro(tipo, [&, &clave = clave, &m = m](std::string_view k, auto& campo) {
            if (k != clave) return;
            for (auto v : vistos)
                if (v == k) throw ErrorJson(mensaje_campo_duplicado(k));
            vistos.push_back(k);
            using C = std::remove_reference_t<decltype(campo)>;
            if constexpr (std::is_same_v<C, std::string>)
                campo = cadena_de_valor(*m.valor);
            else if constexpr (std::is_same_v<C, bool>)
                campo = booleano_de_valor(*m.valor);
            else if constexpr (std::is_same_v<C, TipoDato>)
                campo = static_cast<TipoDato>(variante_de_valor(*m.valor, NOMBRES_TIPO_DATO));
            else if (m.lista == nullptr)
                campo = bloques_de_valor_o_fallo(*m.valor);
            else if (m.lista->error)
                throw ErrorJson(*m.lista->error);
            else {
                campo = std::move(m.lista->bloques);
                if (bytes_listas != nullptr) *bytes_listas += m.lista->bytes;
            }
        });
    }
    return tipo;
}

Bloque bloque_de_valor_o_fallo(const json& v) {
    if (!v.is_object()) throw ErrorJson(mensaje_tipo_invalido(describir_valor_json(v), "struct Bloque"));
    Bloque b;
    bool con_id = false;
    MiembrosRef otros;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        if (k == "id") {
            b.id = cadena_de_valor(it.value());
            con_id = true;
        } else if (k == "breakpoint") {
            b.breakpoint = booleano_de_valor(it.value());
        } else if (k == "breakpointCondition") {
            b.breakpointCondition = cadena_de_valor(it.value());
        } else {
            otros.emplace_back(k, Miembro{&it.value()});
        }
    }
    if (!con_id) b.id = nuevo_id();
    b.tipo = tipo_de_miembros(otros);
    return b;
}

std::vector<Bloque> bloques_de_valor_o_fallo(const json& v) {
    if (!v.is_array()) throw ErrorJson(mensaje_tipo_invalido(describir_valor_json(v), "a sequence"));
    std::vector<Bloque> r;
    r.reserve(v.size());
    for (const auto& e : v) r.push_back(bloque_de_valor_o_fallo(e));
    return r;
}

// The heap bytes of a block's texts, its own and its kind's (its lists of
// children are counted as they are read).
std::size_t bytes_de_textos(const Bloque& b) {
    std::size_t n = bytes_fuera(b.id) + bytes_fuera(b.breakpointCondition);
    por_miembro(b.tipo, [&](std::string_view, const auto& campo) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(campo)>, std::string>) n += bytes_fuera(campo);
    });
    return n;
}

// A key a block object may hold that reading keeps, and whether some kind
// keeps a list of children under it.
struct ClaveDeBloque {
    std::string_view clave;
    bool hijos = false;
};

// The three common members, "type" and every kind's members (miembros_de),
// each once, in byte order: the order a value's members are read in.
std::vector<ClaveDeBloque> claves_de_bloque() {
    std::vector<ClaveDeBloque> claves = {{"id"}, {"breakpoint"}, {"breakpointCondition"}, {"type"}};
    const auto agregar = [&](std::string_view k, const auto& campo) {
        const bool hijos = std::is_same_v<std::remove_cvref_t<decltype(campo)>, std::vector<Bloque>>;
        for (ClaveDeBloque& c : claves)
            if (c.clave == k) {
                c.hijos = c.hijos || hijos;
                return;
            }
        claves.push_back({k, hijos});
    };
    for (std::size_t i = 0; i < NUM_TIPOS; ++i) {
        const TipoBloque tipo = tipo_por_omision(static_cast<IndiceTipo>(i));
        por_miembro(tipo, agregar);
    }
    std::sort(claves.begin(), claves.end(), [](const auto& x, const auto& y) { return x.clave < y.clave; });
    return claves;
}
const std::vector<ClaveDeBloque> CLAVES_DE_BLOQUE = claves_de_bloque();

std::optional<std::size_t> indice_de_clave(std::string_view clave) {
    const auto it = std::lower_bound(CLAVES_DE_BLOQUE.begin(), CLAVES_DE_BLOQUE.end(), clave,
                                     [](const ClaveDeBloque& c, std::string_view k) { return c.clave < k; });
    if (it == CLAVES_DE_BLOQUE.end() || it->clave != clave) return std::nullopt;
    return static_cast<std::size_t>(it - CLAVES_DE_BLOQUE.begin());
}

// What the reader's cota took since it was made goes back when it goes, on
// every path: what a block's reading keeps only until the block is made.
class DevolverCargo {
public:
    explicit DevolverCargo(Cota* cota) : cota_(cota), antes_(cota != nullptr ? cota->usada() : 0) {}
    ~DevolverCargo() {
        if (cota_ != nullptr && cota_->usada() > antes_) cota_->soltar(cota_->usada() - antes_);
    }
    DevolverCargo(const DevolverCargo&) = delete;
    DevolverCargo& operator=(const DevolverCargo&) = delete;

private:
    Cota* cota_;
    std::size_t antes_;
};

// A block and what it holds beyond its place in its list, or the fault that
// kept it from being made.
struct BloqueLeido {
    Bloque bloque;
    std::size_t bytes = 0;
    std::optional<std::string> error;
};

ListaLeida leer_lista_hija(LectorJson& l);

// One element of a list of children, read from text as bloque_de_valor_o_fallo
// reads it from a value: its members by key in byte order, the last of a
// repeated key kept, keys no block keeps skipped, and a fault kept in the
// result rather than thrown (the block above reports it where the value's
// fault would be). Faults of the text itself are thrown where they are.
BloqueLeido leer_bloque_hijo(LectorJson& l) {
    BloqueLeido r;
    const LectorJson::Clase clase = l.mirar();
    if (clase != LectorJson::Clase::Objeto) {
        std::string hallado = "sequence";
        if (clase == LectorJson::Clase::Arreglo)
            l.saltar_valor();
        else
            hallado = describir_valor_json(l.leer_valor());
        r.error = mensaje_tipo_invalido(hallado, "struct Bloque");
        return r;
    }
    struct Presente {
        std::size_t clave;
        json valor;
        std::optional<ListaLeida> lista;
    };
    std::vector<Presente> presentes;
    l.abrir_objeto("struct Bloque");
    while (auto clave = l.siguiente_clave()) {
        const auto i = indice_de_clave(*clave);
        if (!i) {
            l.saltar_valor();
            continue;
        }
        auto p = std::find_if(presentes.begin(), presentes.end(), [&](const Presente& x) { return x.clave == *i; });
        if (p == presentes.end()) p = presentes.insert(p, Presente{*i, {}, {}});
        p->lista.reset();
        if (CLAVES_DE_BLOQUE[*i].hijos && l.mirar() == LectorJson::Clase::Arreglo) {
            p->valor = json::array();
            p->lista = leer_lista_hija(l);
        } else {
            p->valor = l.leer_valor();
        }
    }
    l.cerrar_objeto();
    std::sort(presentes.begin(), presentes.end(),
              [](const Presente& x, const Presente& y) { return x.clave < y.clave; });
    try {
        bool con_id = false;
        MiembrosRef otros;
        for (Presente& p : presentes) {
            const std::string_view k = CLAVES_DE_BLOQUE[p.clave].clave;
            if (k == "id") {
                r.bloque.id = cadena_de_valor(p.valor);
                con_id = true;
            } else if (k == "breakpoint") {
                r.bloque.breakpoint = booleano_de_valor(p.valor);
            } else if (k == "breakpointCondition") {
                r.bloque.breakpointCondition = cadena_de_valor(p.valor);
            } else {
                otros.emplace_back(k, Miembro{&p.valor, p.lista ? &*p.lista : nullptr});
            }
        }
        if (!con_id) r.bloque.id = nuevo_id();
        std::size_t listas = 0;
        r.bloque.tipo = tipo_de_miembros(otros, &listas);
        r.bytes = bytes_de_textos(r.bloque) + listas;
    } catch (const ErrorJson& e) {
        r.error = e.mensaje;
    }
    return r;
}

// Reads a block with `leer` (a BloqueLeido), gives back what reading it took
// and charges what it keeps, so that the list it joins grows with the block
// already counted.
template <class F>
BloqueLeido cargar_bloque(LectorJson& l, F&& leer) {
    BloqueLeido r;
    {
        DevolverCargo devolver(l.cota());
        r = leer();
    }
    if (l.cota() != nullptr && !r.error) l.cota()->cargar(r.bytes);
    return r;
}

// A list of children read from text: each element as leer_bloque_hijo reads
// it, each charged as it joins the list, the array charged as it grows
// (crecer_con_cargo); all of it stays charged (`bytes`) until the block that
// holds the list is made, so that its other members are read with it
// counted. After a fault the blocks read go with their charge, and the rest
// is only checked as text.
ListaLeida leer_lista_hija(LectorJson& l) {
    Cota* cota = l.cota();
    const std::size_t antes = cota != nullptr ? cota->usada() : 0;
    ListaLeida r;
    l.abrir_arreglo();
    while (l.hay_elemento()) {
        if (cota != nullptr) cota->paso();
        if (r.error) {
            l.saltar_valor();
            continue;
        }
        BloqueLeido b = cargar_bloque(l, [&] { return leer_bloque_hijo(l); });
        if (b.error) {
            r.error = std::move(b.error);
            std::vector<Bloque>().swap(r.bloques);
            r.bytes = 0;
            if (cota != nullptr && cota->usada() > antes) cota->soltar(cota->usada() - antes);
            continue;
        }
        if (cota != nullptr) crecer_con_cargo(r.bloques, *cota);
        r.bloques.push_back(std::move(b.bloque));
        r.bytes += b.bytes;
    }
    l.cerrar_arreglo();
    if (r.bloques.capacity() > 0) r.bytes += bytes_bloque(r.bloques.capacity() * sizeof(Bloque));
    return r;
}

// One block object of a function's body from text: the three common members
// are checked as they come; the others are kept and read once the object is
// closed, in their order (a list of children read as it comes, each of its
// blocks as a value's would be).
BloqueLeido leer_bloque_texto(LectorJson& l) {
    l.abrir_objeto("struct Bloque");
    BloqueLeido r;
    Bloque& b = r.bloque;
    bool con_id = false, con_bp = false, con_cond = false;
    struct Otro {
        std::string clave;
        json valor;
        std::optional<ListaLeida> lista;
    };
    std::vector<Otro> otros;
    while (auto clave = l.siguiente_clave()) {
        if (*clave == "id") {
            if (con_id) l.fallar_en_clave(mensaje_campo_duplicado("id"));
            con_id = true;
            b.id = l.leer_cadena();
        } else if (*clave == "breakpoint") {
            if (con_bp) l.fallar_en_clave(mensaje_campo_duplicado("breakpoint"));
            con_bp = true;
            b.breakpoint = l.leer_booleano();
        } else if (*clave == "breakpointCondition") {
            if (con_cond) l.fallar_en_clave(mensaje_campo_duplicado("breakpointCondition"));
            con_cond = true;
            b.breakpointCondition = l.leer_cadena();
        } else {
            const auto i = indice_de_clave(*clave);
            if (i && CLAVES_DE_BLOQUE[*i].hijos && l.mirar() == LectorJson::Clase::Arreglo) {
                otros.push_back({std::move(*clave), json::array(), leer_lista_hija(l)});
            } else {
                nlohmann::json v = l.leer_valor();
                otros.push_back({std::move(*clave), std::move(v), std::nullopt});
            }
        }
    }
    l.cerrar_objeto();
    if (!con_id) b.id = nuevo_id();
    MiembrosRef refs;
    refs.reserve(otros.size());
    for (Otro& o : otros) refs.emplace_back(o.clave, Miembro{&o.valor, o.lista ? &*o.lista : nullptr});
    std::size_t listas = 0;
    try {
        b.tipo = tipo_de_miembros(refs, &listas);
    } catch (const ErrorJson& e) {
        l.fallar(e.mensaje);  // at the closing brace of this block
    }
    r.bytes = bytes_de_textos(b) + listas;
    return r;
}

}  // namespace

// ---- Writing text ------------------------------------------------------------

void escribir_miembro_texto(EscritorJson& w, std::string_view clave, std::string_view texto) {
    w.clave(clave);
    w.cadena(texto);
}

void escribir_miembro_tipo_dato(EscritorJson& w, std::string_view clave, TipoDato t) {
    w.clave(clave);
    w.cadena(etiqueta_tipo_dato(t));
}

void escribir_miembro_bandera(EscritorJson& w, std::string_view clave, bool valor) {
    w.clave(clave);
    w.booleano(valor);
}

void escribir_miembro_tipo(EscritorJson& w, IndiceTipo t) { escribir_miembro_texto(w, "type", etiqueta_tipo_bloque(t)); }

void escribir_miembros_tipo(EscritorJson& w, const TipoBloque& tipo) {
    escribir_miembro_tipo(w, static_cast<IndiceTipo>(tipo.index()));
    por_miembro(tipo, [&](std::string_view k, const auto& campo) {
        using C = std::remove_cvref_t<decltype(campo)>;
        if constexpr (std::is_same_v<C, std::string>)
            escribir_miembro_texto(w, k, campo);
        else if constexpr (std::is_same_v<C, bool>)
            escribir_miembro_bandera(w, k, campo);
        else if constexpr (std::is_same_v<C, TipoDato>)
            escribir_miembro_tipo_dato(w, k, campo);
        else {
            w.clave(k);
            escribir_bloques_json(w, campo);
        }
    });
}

void escribir_bloque(EscritorJson& w, const Bloque& b) {
    w.abrir_objeto();
    escribir_miembro_texto(w, "id", b.id);
    if (b.breakpoint) escribir_miembro_bandera(w, "breakpoint", true);
    if (!b.breakpointCondition.empty()) escribir_miembro_texto(w, "breakpointCondition", b.breakpointCondition);
    escribir_miembros_tipo(w, b.tipo);
    w.cerrar_objeto();
}

void escribir_bloques_json(EscritorJson& w, const std::vector<Bloque>& bloques) {
    w.abrir_arreglo();
    for (const auto& b : bloques) {
        w.elemento();
        escribir_bloque(w, b);
    }
    w.cerrar_arreglo();
}

void escribir_bloque_compacto(EscritorJson& objeto, std::string_view clave, const std::vector<Bloque>& bloques) {
    objeto.clave(clave);
    escribir_bloques_json(objeto, bloques);
}

std::string bloque_compacto(const Bloque& b) {
    std::string s;
    EscritorJson w(s, false);
    escribir_bloque(w, b);
    return s;
}

// ---- Value form ----------------------------------------------------------------

void valor_miembro_texto(json& o, std::string_view clave, std::string_view texto) {
    o[std::string(clave)] = std::string(texto);
}

void valor_miembro_tipo_dato(json& o, std::string_view clave, TipoDato t) {
    o[std::string(clave)] = etiqueta_tipo_dato(t);
}

void valor_miembro_bandera(json& o, std::string_view clave, bool valor) { o[std::string(clave)] = valor; }

void valor_miembro_bloques(json& o, std::string_view clave, const std::vector<Bloque>& bloques) {
    o[std::string(clave)] = bloques_a_valor(bloques);
}

void valor_miembro_tipo(json& o, IndiceTipo t) { o["type"] = etiqueta_tipo_bloque(t); }

json bloque_a_valor(const Bloque& b) {
    json o = json::object();
    valor_miembro_texto(o, "id", b.id);
    if (b.breakpoint) valor_miembro_bandera(o, "breakpoint", true);
    if (!b.breakpointCondition.empty()) valor_miembro_texto(o, "breakpointCondition", b.breakpointCondition);
    valor_miembro_tipo(o, b.indice());
    por_miembro(b.tipo, [&](std::string_view k, const auto& campo) {
        using C = std::remove_cvref_t<decltype(campo)>;
        if constexpr (std::is_same_v<C, std::string>)
            valor_miembro_texto(o, k, campo);
        else if constexpr (std::is_same_v<C, bool>)
            valor_miembro_bandera(o, k, campo);
        else if constexpr (std::is_same_v<C, TipoDato>)
            valor_miembro_tipo_dato(o, k, campo);
        else
            valor_miembro_bloques(o, k, campo);
    });
    return o;
}

json bloques_a_valor(const std::vector<Bloque>& bloques) {
    json a = json::array();
    for (const auto& b : bloques) a.push_back(bloque_a_valor(b));
    return a;
}

// ---- Reading -------------------------------------------------------------------

std::vector<Bloque> leer_bloques_json(LectorJson& l) {
    l.abrir_arreglo("a sequence");
    std::vector<Bloque> r;
    while (l.hay_elemento()) {
        BloqueLeido b = cargar_bloque(l, [&] { return leer_bloque_texto(l); });
        if (l.cota() != nullptr) {
            l.cota()->paso();
            crecer_con_cargo(r, *l.cota());
        }
        r.push_back(std::move(b.bloque));
    }
    l.cerrar_arreglo();
    return r;
}

namespace {
template <class F>
auto capturar(std::string* error, F&& f) -> std::optional<decltype(f())> {
    try {
        return f();
    } catch (const ErrorJson& e) {
        if (error) *error = e.mensaje;
        return std::nullopt;
    }
}
}  // namespace

std::optional<Bloque> bloque_de_valor(const json& valor, std::string* error) {
    return capturar(error, [&] { return bloque_de_valor_o_fallo(valor); });
}

std::optional<std::vector<Bloque>> bloques_de_valor(const json& valor, std::string* error) {
    return capturar(error, [&] { return bloques_de_valor_o_fallo(valor); });
}

std::optional<TipoBloque> leer_tipo_bloque(const MiembrosBloque& miembros, std::string* error) {
    return capturar(error, [&] {
        MiembrosRef refs;
        for (const auto& [k, v] : miembros) refs.emplace_back(k, Miembro{&v});
        return tipo_de_miembros(refs);
    });
}

std::optional<TipoDato> tipo_dato_de_valor(const json& valor, std::string* error) {
    return capturar(error, [&] { return static_cast<TipoDato>(variante_de_valor(valor, NOMBRES_TIPO_DATO)); });
}

std::optional<TipoRetorno> tipo_retorno_de_valor(const json& valor, std::string* error) {
    return capturar(error,
                    [&] { return static_cast<TipoRetorno>(variante_de_valor(valor, NOMBRES_TIPO_RETORNO)); });
}

}  // namespace tolvani
