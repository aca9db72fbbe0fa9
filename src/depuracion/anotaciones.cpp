/*
 * Rewrites an expression's text by walking it one Unicode scalar at a time, replacing each
 * identifier found in a TablaValores with its value text. Quoted runs and unknown names pass
 * through unchanged. An array name is replaced only when a bracketed index follows it, and that
 * index text is annotated first, recursively, so "v[i]" with i holding 2 reads as element 2.
 * tabla_de_valores builds the table from a pause's variables, and anotar_valores runs the walk
 * into a buffer sized to the input.
 */
#include "depuracion/anotaciones.hpp"

#include <cstdint>

#include "expr/analizador.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// Indexes nested deeper than any expression the parser accepts are copied
// without annotation: a pathological text must not exhaust the stack.
constexpr int PROFUNDIDAD_MAXIMA = MAX_ANIDAMIENTO;

// Optional "+", then ASCII digits only (at least one), within 64 bits.
std::optional<std::uint64_t> leer_indice(std::string_view t) {
    // A lone "+" leaves an empty view and is rejected below, as is "", so at least one digit is
    // needed; "+007" gives 7.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests n * 10 + d <= UINT64_MAX before computing it, so a value past 2^64 - 1 returns
        // nothing instead of wrapping.
        if (n > (UINT64_MAX - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    return n;
}

// Position of the "]" matching the "[" just before `desde`, or npos.
std::size_t cierre_de_corchete(std::string_view s, std::size_t desde) {
    // Depth starts at 1 for the "[" already passed, so in "a[b[1]]" a scan from after the first
    // "[" stops at the last "]".
    int profundidad = 1;
    for (std::size_t i = desde; i < s.size(); ++i) {
        if (s[i] == '[') {
            ++profundidad;
        } else if (s[i] == ']') {
            if (--profundidad == 0) return i;
        }
    }
    return std::string_view::npos;
}

void anotar(std::string_view s, const TablaValores& tabla, int profundidad, std::string& salida) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t inicio = pos;
        const char32_t c = siguiente_escalar(s, pos);

        // An unclosed quote copies everything up to the end of the text.
        if (c == '"' || c == '\'') {
            const std::size_t cierre = s.find(static_cast<char>(c), pos);
            const std::size_t fin = cierre == std::string_view::npos ? s.size() : cierre + 1;
            salida.append(s.substr(inicio, fin - inicio));
            pos = fin;
            continue;
        }
        if (!es_inicio_identificador(c)) {
            salida.append(s.substr(inicio, pos - inicio));
            continue;
        }

        // The longest run of name characters.
        std::size_t fin_nombre = pos;
        while (fin_nombre < s.size()) {
            std::size_t siguiente = fin_nombre;
            if (!es_resto_identificador(siguiente_escalar(s, siguiente))) break;
            fin_nombre = siguiente;
        }
        const std::string_view nombre = s.substr(inicio, fin_nombre - inicio);
        pos = fin_nombre;

        // Only plain spaces are skipped, so "f (x)" still counts as a call and "v [2]" as an
        // index.
        std::size_t despues = fin_nombre;  // next character that is not a plain space
        while (despues < s.size() && s[despues] == ' ') ++despues;
        const char proximo = despues < s.size() ? s[despues] : '\0';

        // Keys were lower-cased in tabla_de_valores, so "X" and "x" find the same entry.
        const auto entrada = tabla.empty() ? tabla.end() : tabla.find(minusculas(nombre));
        if (entrada == tabla.end()) {
            salida.append(nombre);
            continue;
        }
        const ValorAnotado& valor = entrada->second;

        if (valor.elementos.empty()) {
            if (proximo == '(') {
                salida.append(nombre);  // a function of the same name is called
            } else {
                salida.append(valor.texto);
            }
            continue;
        }

        if (proximo != '[') {
            salida.append(nombre);  // an array is never shown as a whole
            continue;
        }
        const std::size_t cierre = cierre_de_corchete(s, despues + 1);
        if (cierre == std::string_view::npos) {
            // No matching "]": leave the name, the rest is read as usual.
            salida.append(nombre);
            continue;
        }
        const std::string_view interior = s.substr(despues + 1, cierre - despues - 1);
        std::string t;
        if (profundidad < PROFUNDIDAD_MAXIMA) {
            // Annotating the index first lets variable indexes resolve: with i = 2 and v holding
            // three elements, the interior "i" becomes "2" and element 2's text is shown.
            anotar(interior, tabla, profundidad + 1, t);
        } else {
            t.assign(interior);
        }
        const auto indice = leer_indice(recortar(t));
        if (indice && *indice < valor.elementos.size()) {
            const TextosElementos::Texto& elemento = valor.elementos[static_cast<std::size_t>(*indice)];
            // An index in range whose element is unset shows "?".
            salida.append(elemento ? *elemento : std::string("?"));
        } else {
            // A non-numeric or out-of-range index keeps the name and the annotated index, dropping
            // any spaces that stood before "[".
            salida.append(nombre);
            salida += '[';
            salida.append(t);
            salida += ']';
        }
        pos = cierre + 1;
    }
}

}  // namespace

TablaValores tabla_de_valores(const std::vector<VariableVista>& variables) {
    TablaValores tabla;
    tabla.reserve(variables.size());
    for (const VariableVista& v : variables) {
        // Of two variables whose names differ only in case, the later one in the list wins.
        tabla.insert_or_assign(minusculas(v.nombre),
                               ValorAnotado{v.valor.value_or("?"), v.elementos});
    }
    return tabla;
}

std::string anotar_valores(std::string_view expresion, const TablaValores& tabla) {
    std::string salida;
    salida.reserve(expresion.size());
    anotar(expresion, tabla, 0, salida);
    return salida;
}

}  // namespace tolvani
