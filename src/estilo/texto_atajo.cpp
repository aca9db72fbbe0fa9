/*
 * Turns the key glyphs in a text into written names: each table entry in turn rewrites the whole
 * string into a fresh copy, so later glyphs are looked for in the earlier result.
 */
#include "estilo/texto_atajo.hpp"

namespace tolvani {

namespace {
struct Glifo {
    std::string_view glifo;
    std::string_view nombre;
};
constexpr Glifo GLIFOS[] = {
    {"\u2318", "Ctrl+"},
    {"\u21E7", "Shift+"},
    {"\u2325", "Alt+"},
    {"\u232B", "Supr"},
};
}  // namespace

std::string texto_atajo(std::string_view texto) {
    std::string r(texto);
    for (const Glifo& g : GLIFOS) {
        std::string salida;
        salida.reserve(r.size());
        std::size_t desde = 0;
        // Each search resumes past the replaced glyph, in the original text.
        for (std::size_t p; (p = r.find(g.glifo, desde)) != std::string::npos; desde = p + g.glifo.size()) {
            salida.append(r, desde, p - desde);
            salida.append(g.nombre);
        }
        salida.append(r, desde, std::string::npos);
        r = std::move(salida);
    }
    return r;
}

}  // namespace tolvani
