/*
 * Builds the debug overlay of the visible function from a run session and caches it between
 * frames. superposicion_depuracion stores each block's result, faded by its age in steps, then the
 * values of the visible function's declared variables from its innermost call, then the current
 * block's text with its values filled in. datos_superposicion rebuilds it only when the revision,
 * visible function, seed, step count, call stack or position changes. reunir_superposiciones hands
 * the borrowed errors, counts and overlay to the frame.
 */
#include "lienzo/superposiciones.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "lienzo/interaccion.hpp"
#include "modelo/arbol.hpp"
#include "texto/lista.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// Shown for an array element with no value and for a variable whose value reads "?".
constexpr std::string_view SIN_VALOR = "—";
constexpr std::string_view SEPARADOR_DECLARADOS = " · ";
constexpr std::string_view FLECHA = "   →   ";

std::string unir(const std::vector<std::string>& partes, std::string_view sep) {
    std::string r;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i > 0) r += sep;
        r += partes[i];
    }
    return r;
}

// The pieces of the current block's text by its kind (none for input and
// comment); every kind says, so a new one stops the build here.
std::vector<std::string> piezas_actuales(const Bloque& b) {
    return std::visit(
        [](const auto& k) -> std::vector<std::string> {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, bloque::Declarar>) {
                // Only an array declaration has a piece: its size expression.
                if (k.isArray) return {k.size};
                return {};
            } else if constexpr (std::is_same_v<K, bloque::Asignar> || std::is_same_v<K, bloque::Salida>) {
                return {k.expr};
            } else if constexpr (std::is_same_v<K, bloque::Si> || std::is_same_v<K, bloque::Mientras> ||
                                 std::is_same_v<K, bloque::HacerMientras>) {
                return {k.cond};
            } else if constexpr (std::is_same_v<K, bloque::Para>) {
                // A counting loop reads as its variable against its upper bound, as in "i <= n".
                return {rellenar("{} <= {}", {k.variable, k.to})};
            } else if constexpr (std::is_same_v<K, bloque::Llamar>) {
                // Trimmed, so "a, b" reads "a, b" again once joined.
                std::vector<std::string> r;
                for (const std::string& pieza : dividir_lista(k.args)) {
                    std::string t = recortar(pieza);
                    if (!t.empty()) r.push_back(std::move(t));
                }
                return r;
            } else {
                // Depends on K, so it fires only for a kind none of the branches above covers.
                static_assert(std::is_same_v<K, bloque::Entrada> || std::is_same_v<K, bloque::Comentario>,
                              "a kind without its pieces");
                return {};
            }
        },
        b.tipo);
}

}  // namespace

float frescura(std::uint64_t pasos, std::uint64_t paso) {
    // A result may carry a later step than the run's count: no wrap-around.
    const std::uint64_t edad = paso >= pasos ? 0 : pasos - paso;
    if (edad < 2) return 1.0f;
    // From age 2 the freshness drops by 1/40 per step down to a floor of 0.35: age 10 gives 0.75,
    // age 26 or more gives 0.35.
    return static_cast<float>(std::max(1.0 - static_cast<double>(edad) / 40.0, 0.35));
}

std::vector<std::string> texto_valores(const std::vector<std::string>& piezas, const TablaValores& variables,
                                       std::size_t tope) {
    // A text of at least 4 × (tope + 1) bytes has more than `tope` characters.
    const std::size_t bytes_de_sobra = 4 * (tope + 1);
    std::vector<std::string> r;
    for (const std::string& pieza : piezas) {
        std::string nombre = recortar(pieza);
        if (nombre.empty()) continue;
        // Looked up in lower case but shown as written, trimmed; an unknown name reads "name: aún
        // no".
        const auto it = variables.find(minusculas(nombre));
        if (it == variables.end()) {
            r.push_back(rellenar("{}: aún no", {nombre}));
            continue;
        }
        const ValorAnotado& v = it->second;
        if (!v.elementos.empty()) {
            std::string t = nombre + "=[";
            bool primero = true;
            bool completo = true;
            for (const auto& e : v.elementos) {
                // Checked before each element: with tope 10, once the text has reached 44 bytes no
                // further element and no closing bracket is added.
                if (t.size() >= bytes_de_sobra) {
                    completo = false;
                    break;
                }
                if (!primero) t += ", ";
                primero = false;
                t += e ? std::string_view(*e) : SIN_VALOR;
            }
            if (completo) t += "]";
            r.push_back(std::move(t));
        } else if (v.texto == "?") {
            r.push_back(nombre + "=" + std::string(SIN_VALOR));
        } else {
            r.push_back(nombre + "=" + v.texto);
        }
    }
    return r;
}

void valores_declarados(const Bloque& b, const std::unordered_set<std::string_view>& del_visible,
                        const TablaValores& variables, std::unordered_map<IdBloque, ValorSuperpuesto>& valores) {
    const auto* d = b.como<bloque::Declarar>();
    // Only declaration blocks of the visible function get a line, always at full freshness; it
    // replaces any result text already stored for the same id.
    if (d == nullptr || del_visible.count(b.id) == 0) return;
    const std::string texto =
        acortar_caracteres(unir(texto_valores(dividir_lista(d->names), variables), SEPARADOR_DECLARADOS),
                           LARGO_DECLARADOS);
    valores.insert_or_assign(b.id, ValorSuperpuesto{texto, 1.0f});
}

std::optional<std::string> texto_actual(const Bloque& b, const TablaValores& variables) {
    const std::vector<std::string> piezas = piezas_actuales(b);
    // No pieces, or an empty joined text, means no current annotation.
    if (piezas.empty()) return std::nullopt;
    const std::string orig = unir(piezas, ", ");
    if (orig.empty()) return std::nullopt;
    std::vector<std::string> anotadas;
    anotadas.reserve(piezas.size());
    for (const std::string& p : piezas) anotadas.push_back(anotar_valores(p, variables));
    const std::string ann = unir(anotadas, ", ");
    // When annotating changed nothing, the text is shown once, cut to the longer limit; otherwise
    // the original and annotated sides are each cut and joined by the arrow.
    if (ann == orig) return acortar_caracteres(orig, LARGO_ACTUAL);
    return acortar_caracteres(orig, LARGO_LADO_ACTUAL) + std::string(FLECHA) +
           acortar_caracteres(ann, LARGO_LADO_ACTUAL);
}

SuperposicionDepuracion superposicion_depuracion(const Programa& programa, std::string_view funcion_visible,
                                                 const Sesion& sesion) {
    SuperposicionDepuracion sd;
    // Points at the session's own map; datos_superposicion re-points it on each call.
    sd.ramas = &sesion.ramas;
    const Funcion* visible = funcion_mostrada(programa, funcion_visible);

    // The innermost call of the visible function, by its name as written.
    const AmbitoVista* ambito = nullptr;
    if (visible != nullptr) {
        const auto& niveles = sesion.pila_actual.niveles();
        // Walked from the back, the innermost end, matching the function's name as written.
        for (auto it = niveles.rbegin(); it != niveles.rend(); ++it) {
            if (it->funcion == visible->name) {
                ambito = &*it;
                break;
            }
        }
    }

    // Results of every function. "⇒ " and the text cut to 40 is the same as
    // the whole cut to 42, without copying a long result first.
    sd.valores.reserve(sesion.resultados.size());
    for (const auto& [id, r] : sesion.resultados) {
        sd.valores.insert_or_assign(
            id, ValorSuperpuesto{"⇒ " + acortar_caracteres(r.texto, LARGO_RESULTADO - 2),
                                 frescura(sesion.pasos, r.paso)});
    }
    // With no call of the visible function on the stack, only the results are shown.
    if (ambito == nullptr) return sd;

    const TablaValores variables = tabla_de_valores(ambito->variables);
    std::unordered_set<std::string_view> del_visible;
    // Views into the program's block ids, used only during this call.
    recorrer_bloques(visible->body, [&](const Bloque& b) { del_visible.insert(b.id); });
    const auto visitante = [&](const Bloque& b) { valores_declarados(b, del_visible, variables, sd.valores); };
    // Every function is walked, but valores_declarados keeps only the blocks collected from the
    // visible one.
    for (const Funcion& f : programa.functions) recorrer_bloques(f.body, visitante);

    if (sesion.posicion) {
        // The position's block is looked up in the whole program; a block that is gone leaves no
        // current text.
        if (const Bloque* b = buscar_bloque_en_programa(programa.functions, sesion.posicion->bloque)) {
            if (auto t = texto_actual(*b, variables)) sd.actual.emplace(b->id, std::move(*t));
        }
    }
    return sd;
}

DatosSuperposicion datos_superposicion(Aplicacion& app) {
    return datos_superposicion(app, validador_incremental(app));
}

DatosSuperposicion datos_superposicion(Aplicacion& app, const Validador& validar) {
    DatosSuperposicion d;
    // Errors are filled in every case, even without a session.
    d.errores = &errores_al_dia(app, validar);
    if (!app.sesion) return d;
    // Counts need a session and the per-block count setting; the overlay also needs debugging
    // turned on.
    if (app.conteo_por_bloque) d.conteos = &app.sesion->conteo;
    if (!app.ajustes.depurar) return d;
    const Sesion& s = *app.sesion;
    MemoriaLienzo& mem = memoria_lienzo(app);
    MemoriaLienzo::ClaveSuperposicion clave{app.revision, app.funcion_visible, s.semilla, s.pasos, s.pila_actual,
                                            s.posicion ? std::optional<std::string>(s.posicion->bloque) : std::nullopt};
    // Built when there is none yet or any part of the key differs; superposiciones_hechas counts
    // the rebuilds.
    if (!mem.superposicion || !(clave == mem.clave_superposicion)) {
        mem.superposicion = superposicion_depuracion(app.programa_actual, app.funcion_visible, s);
        mem.clave_superposicion = std::move(clave);
        ++mem.superposiciones_hechas;
    }
    // Re-pointed on each call, also when the cached overlay is reused, so it refers to the current
    // session's branch map.
    mem.superposicion->ramas = &s.ramas;
    // Points into the canvas memory and stays valid until the next rebuild.
    d.superposicion = &*mem.superposicion;
    return d;
}

void reunir_superposiciones(Aplicacion& app, MarcoLienzo& m) {
    DatosSuperposicion d = datos_superposicion(app);
    // The frame gets the three borrowed pointers; it owns none of them.
    m.errores = d.errores;
    m.conteos = d.conteos;
    m.superposicion = d.superposicion;
}

}  // namespace tolvani
