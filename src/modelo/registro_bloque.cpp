#include "modelo/registro_bloque.hpp"

#include <type_traits>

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

using MiembrosRef = std::vector<std::pair<std::string_view, const json*>>;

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

TipoBloque tipo_de_miembros(const MiembrosRef& miembros) {
    std::optional<std::size_t> indice;
    for (const auto& [clave, valor] : miembros) {
        if (clave != "type") continue;
        if (indice) throw ErrorJson(mensaje_campo_duplicado("type"));
        indice = indice_de_etiqueta(*valor);
    }
    if (!indice) throw ErrorJson(mensaje_campo_faltante("type"));
    TipoBloque tipo = tipo_por_omision(static_cast<IndiceTipo>(*indice));
    std::vector<std::string_view> vistos;
    for (const auto& [clave, valor] : miembros) {
        if (clave == "type") continue;
        por_miembro(tipo, [&, &clave = clave, &valor = valor](std::string_view k, auto& campo) {
            if (k != clave) return;
            for (auto v : vistos)
                if (v == k) throw ErrorJson(mensaje_campo_duplicado(k));
            vistos.push_back(k);
            using C = std::remove_reference_t<decltype(campo)>;
            if constexpr (std::is_same_v<C, std::string>)
                campo = cadena_de_valor(*valor);
            else if constexpr (std::is_same_v<C, bool>)
                campo = booleano_de_valor(*valor);
            else if constexpr (std::is_same_v<C, TipoDato>)
                campo = static_cast<TipoDato>(variante_de_valor(*valor, NOMBRES_TIPO_DATO));
            else
                campo = bloques_de_valor_o_fallo(*valor);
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
            otros.emplace_back(k, &it.value());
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

// What a block holds beyond its place in its list: its texts, and its child
// lists with all they hold.
std::size_t bytes_de_bloque(const Bloque& b) {
    std::size_t n = bytes_fuera(b.id) + bytes_fuera(b.breakpointCondition);
    por_miembro(b.tipo, [&](std::string_view, const auto& campo) {
        using C = std::remove_cvref_t<decltype(campo)>;
        if constexpr (std::is_same_v<C, std::string>) {
            n += bytes_fuera(campo);
        } else if constexpr (std::is_same_v<C, std::vector<Bloque>>) {
            n += campo.capacity() * sizeof(Bloque);
            for (const Bloque& hijo : campo) n += bytes_de_bloque(hijo);
        }
    });
    return n;
}

// One block object from text: the three common members are checked as they
// come; the others are kept and read once the object is closed (their
// values are charged to the reader's cota only while they are kept).
Bloque leer_bloque_texto(LectorJson& l) {
    const std::size_t antes = l.cota() != nullptr ? l.cota()->usada() : 0;
    struct Soltar {
        LectorJson& l;
        std::size_t antes;
        ~Soltar() {
            if (l.cota() != nullptr) l.cota()->soltar(l.cota()->usada() - antes);
        }
    } soltar{l, antes};
    l.abrir_objeto("struct Bloque");
    Bloque b;
    bool con_id = false, con_bp = false, con_cond = false;
    MiembrosBloque otros;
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
            nlohmann::json v = l.leer_valor();
            otros.emplace_back(std::move(*clave), std::move(v));
        }
    }
    l.cerrar_objeto();
    if (!con_id) b.id = nuevo_id();
    MiembrosRef refs;
    refs.reserve(otros.size());
    for (const auto& [k, v] : otros) refs.emplace_back(k, &v);
    try {
        b.tipo = tipo_de_miembros(refs);
    } catch (const ErrorJson& e) {
        l.fallar(e.mensaje);  // at the closing brace of this block
    }
    return b;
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
        Bloque b = leer_bloque_texto(l);
        const std::size_t propios = l.cota() != nullptr ? bytes_de_bloque(b) : 0;
        agregar_con_cota(r, std::move(b), l.cota(), propios);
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
        for (const auto& [k, v] : miembros) refs.emplace_back(k, &v);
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
