/*
 * Renames calls by scanning an expression's text one scalar at a time, skipping quoted literals
 * and numbers, and replacing each identifier followed by "(" whose lower-cased text is a key of
 * the map. A block has its expression fields, chosen per kind by CamposExpresion, rewritten the
 * same way, and a call block also has its callee name swapped. A whole program is renamed by
 * applying this to every block of every function.
 */
#include "validacion/renombrar.hpp"

#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// ASCII only: other Unicode digits do not start a number here.
bool es_digito(char32_t c) { return c >= '0' && c <= '9'; }

// The expression fields of a block, the ones the expression reader parses;
// one overload per kind, so a new kind does not compile without its own.
template <class F> struct CamposExpresion {
    // Held by reference, so the caller's lambda sees each field in place.
    F& f;
    void operator()(bloque::Declarar& k) const { f(k.size); }
    void operator()(bloque::Asignar& k) const {
        f(k.target);
        f(k.expr);
    }
    void operator()(bloque::Entrada& k) const { f(k.target); }
    void operator()(bloque::Salida& k) const { f(k.expr); }
    void operator()(bloque::Si& k) const { f(k.cond); }
    void operator()(bloque::Mientras& k) const { f(k.cond); }
    void operator()(bloque::HacerMientras& k) const { f(k.cond); }
    void operator()(bloque::Para& k) const {
        f(k.from);
        f(k.to);
        f(k.step);
    }
    void operator()(bloque::Llamar& k) const { f(k.args); }
    void operator()(bloque::Comentario&) const {}
};
template <class F> void campos_expresion(Bloque& b, F&& f) { std::visit(CamposExpresion<F>{f}, b.tipo); }

}  // namespace

bool renombrar_en_expresion(std::string& texto, std::string_view clave, std::string_view nuevo) {
    // One rename becomes a one-entry map, so both forms share a single scan.
    return renombrar_en_expresion(texto, Renombres{{std::string(clave), std::string(nuevo)}});
}

bool renombrar_en_expresion(std::string& texto, const Renombres& renombres) {
    std::string salida;
    std::size_t copiado = 0;  // bytes of `texto` already in `salida`
    std::size_t i = 0;
    // Leaves `sig` at `pos` and returns 0 past the end, so lookahead at the end never decodes.
    auto ver = [&](std::size_t pos, std::size_t& sig) {
        sig = pos;
        return pos < texto.size() ? siguiente_escalar(texto, sig) : char32_t{0};
    };
    while (i < texto.size()) {
        std::size_t j;
        const char32_t c = ver(i, j);
        if (c == '"' || c == '\'') {
            // A literal runs to the same quote; an unclosed one to the end.
            std::size_t k = j;
            while (k < texto.size()) {
                std::size_t sig;
                const char32_t d = ver(k, sig);
                k = sig;
                if (d == c) break;
            }
            // Skipping the literal keeps a "name(" inside quotes unchanged.
            i = k;
        } else if (es_digito(c) || (c == '.' && j < texto.size() && es_digito(static_cast<unsigned char>(texto[j])))) {
            // A number with its fraction and exponent: "2e5" holds no name.
            std::size_t k = j, sig;
            // Letters 'e'/'E' are eaten as part of the number, so "2e5" never yields the
            // identifier "e5".
            while (k < texto.size() && (es_digito(ver(k, sig)) || ver(k, sig) == '.' || ver(k, sig) == 'e' ||
                                        ver(k, sig) == 'E'))
                k = sig;
            i = k;
        } else if (es_inicio_identificador(c)) {
            std::size_t k = j, sig;
            while (k < texto.size() && es_resto_identificador(ver(k, sig))) k = sig;
            std::size_t p = k;
            while (p < texto.size() && es_blanco(ver(p, sig))) p = sig;
            if (p < texto.size() && texto[p] == '(') {
                // Example: "Suma (x)" with {"suma"→"Total"} matches "suma" and becomes "Total
                // (x)", with the blank kept.
                if (auto r = renombres.find(minusculas(std::string_view(texto).substr(i, k - i)));
                    r != renombres.end()) {
                    salida.append(texto, copiado, i - copiado);
                    salida.append(r->second);
                    // Resumes copying after the name, so the new name takes its place and nothing
                    // is copied twice.
                    copiado = k;
                }
            }
            i = k;
        } else {
            i = j;
        }
    }
    // No match: `texto` is left as it was and nothing is rebuilt.
    if (copiado == 0) return false;
    salida.append(texto, copiado, std::string::npos);
    // A rename to identical text still counts as no change.
    const bool cambio = salida != texto;
    texto = std::move(salida);
    return cambio;
}

bool renombrar_en_bloque(Bloque& b, std::string_view clave, std::string_view nuevo) {
    return renombrar_en_bloque(b, Renombres{{std::string(clave), std::string(nuevo)}});
}

bool renombrar_en_bloque(Bloque& b, const Renombres& renombres) {
    bool cambio = false;
    if (auto* llamada = b.como<bloque::Llamar>()) {
        if (auto r = renombres.find(clave_funcion(llamada->name)); r != renombres.end()) {
            // Counts as a change only when the stored name differs; a case-only difference counts.
            cambio = llamada->name != r->second;
            llamada->name = r->second;
        }
    }
    // The rename runs before the `||`, so every field is rewritten even after an earlier change.
    campos_expresion(b, [&](std::string& campo) { cambio = renombrar_en_expresion(campo, renombres) || cambio; });
    return cambio;
}

void renombrar_funcion(std::vector<Funcion>& funciones, std::string_view viejo, std::string_view nuevo) {
    // The old name is folded to its key once, not once per block.
    const Renombres renombres{{clave_funcion(viejo), std::string(nuevo)}};
    for (Funcion& f : funciones)
        recorrer_bloques_mut(f.body, [&](Bloque& b) { renombrar_en_bloque(b, renombres); });
}

}  // namespace tolvani
