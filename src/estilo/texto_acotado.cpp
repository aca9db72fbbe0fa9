#include "estilo/texto_acotado.hpp"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "texto/texto.hpp"

namespace tolvani {

namespace {

bool es_continuacion(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

const char* fin_de_linea(const char* s, const char* fin) {
    const void* nl = std::memchr(s, '\n', static_cast<std::size_t>(fin - s));
    return nl != nullptr ? static_cast<const char*>(nl) : fin;
}

// Where the row that starts at `s` ends within its hard line, which ends at
// `fin_dura`; `envuelta` says whether the row was wrapped. A wrap is looked
// for within one call's worth past `s`.
const char* fin_de_fila(ImFont* f, float escala, const char* s, const char* fin_dura, float envoltura,
                        bool& envuelta) {
    envuelta = false;
    if (envoltura <= 0.0f) return fin_dura;
    const char* tope = std::min(fin_dura, s + 4 * MAX_BYTES_TRAZO);
    const char* e = f->CalcWordWrapPositionA(escala, s, tope, envoltura);
    if (e == s) ++e;
    while (e < fin_dura && es_continuacion(*e)) ++e;
    envuelta = e < fin_dura;
    return e;
}

// One line [s, e) at `pos`: a line longer than one call may take keeps what
// fits up to the clip rectangle's right edge, then "…".
void dibujar_linea(ImDrawList* dl, ImFont* f, float tam, ImVec2 pos, ImU32 col, const char* s, const char* e,
                   float derecha) {
    const std::string_view linea(s, static_cast<std::size_t>(e - s));
    if (linea.size() <= MAX_BYTES_TRAZO) {
        dl->AddText(f, tam, pos, col, s, e);
        return;
    }
    const float elipsis = f->CalcTextSizeA(tam, FLT_MAX, 0.0f, ELIPSIS.data(), ELIPSIS.data() + ELIPSIS.size()).x;
    const std::string_view corte = prefijo_utf8(linea, MAX_BYTES_TRAZO - ELIPSIS.size());
    const char* resto = corte.data() + corte.size();
    const float ancho = std::max(0.0f, derecha - pos.x - elipsis);
    f->CalcTextSizeA(tam, ancho, 0.0f, corte.data(), corte.data() + corte.size(), &resto);
    // CalcTextSizeA stops before the glyph that passes the width; keep whole characters.
    std::string_view visible(corte.data(), static_cast<std::size_t>(resto - corte.data()));
    visible = prefijo_utf8(visible, visible.size());
    std::string t(visible);
    t += ELIPSIS;
    dl->AddText(f, tam, pos, col, t.data(), t.data() + t.size());
}

}  // namespace

std::string_view prefijo_utf8(std::string_view t, std::size_t max) {
    if (t.size() <= max) return t;
    std::size_t n = max;
    while (n > 0 && es_continuacion(t[n])) --n;
    return t.substr(0, n);
}

std::string texto_para_trazo(std::string_view t, std::size_t max) {
    if (t.size() <= max) return std::string(t);
    std::string r(prefijo_utf8(t, max > ELIPSIS.size() ? max - ELIPSIS.size() : 0));
    r += ELIPSIS;
    return r;
}

void dibujar_texto(ImDrawList* dl, ImFont* f, float tam, ImVec2 pos, ImU32 col, std::string_view t,
                   float envoltura) {
    if (f == nullptr) f = ImGui::GetFont();
    if (t.size() <= MAX_BYTES_TRAZO) {
        dl->AddText(f, tam, pos, col, t.data(), t.data() + t.size(), envoltura);
        return;
    }
    // Line by line, as ImFont::RenderText lays them out, drawing only those
    // inside the clip rectangle.
    const ImVec2 clip_min = dl->GetClipRectMin();
    const ImVec2 clip_max = dl->GetClipRectMax();
    const float escala = tam / f->FontSize;
    const char* s = t.data();
    const char* const fin = t.data() + t.size();
    float y = pos.y;
    // The end of the hard line holding `s`, looked for again only once `s`
    // reaches it: a long line wrapped into many rows would otherwise be
    // scanned to its end once per row.
    const char* fin_dura = s;
    while (s < fin && y <= clip_max.y) {
        if (s >= fin_dura) fin_dura = fin_de_linea(s, fin);
        bool envuelta = false;
        const char* e = fin_de_fila(f, escala, s, fin_dura, envoltura, envuelta);
        if (y + tam >= clip_min.y) dibujar_linea(dl, f, tam, ImVec2(pos.x, y), col, s, e, clip_max.x);
        y += tam;
        s = tras_fila(e, fin, envuelta);
    }
}

std::vector<std::uint32_t> inicios_renglones(ImFont* f, float tam, std::string_view t, float envoltura) {
    std::vector<std::uint32_t> r;
    const float escala = tam / f->FontSize;
    const char* const inicio = t.data();
    const char* const fin = inicio + t.size();
    const char* s = inicio;
    const char* fin_dura = s;
    while (s < fin) {
        r.push_back(static_cast<std::uint32_t>(s - inicio));
        if (s >= fin_dura) fin_dura = fin_de_linea(s, fin);
        bool envuelta = false;
        const char* e = fin_de_fila(f, escala, s, fin_dura, envoltura, envuelta);
        s = tras_fila(e, fin, envuelta);
    }
    return r;
}

void dibujar_renglones(ImDrawList* dl, ImFont* f, float tam, ImVec2 pos, ImU32 col, std::string_view t,
                       const std::vector<std::uint32_t>& inicios) {
    if (f == nullptr) f = ImGui::GetFont();
    const float arriba = dl->GetClipRectMin().y, abajo = dl->GetClipRectMax().y, derecha = dl->GetClipRectMax().x;
    // The first row that reaches the clip rectangle, then down to its bottom.
    std::size_t j = arriba > pos.y ? static_cast<std::size_t>((arriba - pos.y) / tam) : 0;
    for (; j < inicios.size(); ++j) {
        const float y = pos.y + static_cast<float>(j) * tam;
        if (y > abajo) break;
        const std::size_t hasta = j + 1 < inicios.size() ? inicios[j + 1] : t.size();
        std::string_view fila = t.substr(inicios[j], hasta - inicios[j]);
        // What the row broke at (blanks, a line feed) is not drawn.
        while (!fila.empty() && (fila.back() == '\n' || fila.back() == ' ' || fila.back() == '\t')) {
            fila.remove_suffix(1);
        }
        if (y + tam < arriba) continue;
        dibujar_linea(dl, f, tam, ImVec2(pos.x, y), col, fila.data(), fila.data() + fila.size(), derecha);
    }
}

std::string filas_a_lo_mas(ImFont* f, float tam, std::string_view t, float envoltura, int max_filas) {
    const float escala = tam / f->FontSize;
    const char* s = t.data();
    const char* const fin = s + t.size();
    std::string r;
    for (int fila = 1; s < fin; ++fila) {
        // A row ends at a line feed at the latest.
        const char* fin_fila = fin_de_linea(s, fin);
        const char* corte = f->CalcWordWrapPositionA(escala, s, fin_fila, envoltura);
        if (corte == s && s < fin_fila) {
            // Not even one character fits: it takes the row alone, as ImGui does.
            corte = s + 1;
            while (corte < fin_fila && es_continuacion(*corte)) ++corte;
        }
        if (fila == max_filas && (corte < fin_fila || fin_fila < fin)) {
            const auto medir = [&](std::string_view x) {
                return f->CalcTextSizeA(tam, FLT_MAX, 0.0f, x.data(), x.data() + x.size()).x;
            };
            const std::string_view linea(s, static_cast<std::size_t>(fin_fila - s));
            // A row that fits but has more after its line feed still shows the cut.
            r += corte < fin_fila ? elidir(linea, envoltura, medir)
                                  : elidir(std::string(linea) + std::string(ELIPSIS), envoltura, medir);
            break;
        }
        r.append(s, corte);
        s = tras_fila(corte, fin, corte < fin_fila);
        if (s < fin) r += '\n';
    }
    return r;
}

void texto_sin_formato(std::string_view t) {
    if (t.size() <= MAX_BYTES_TRAZO) {
        ImGui::TextUnformatted(t.data(), t.data() + t.size());
        return;
    }
    const std::string r = texto_para_trazo(t);
    ImGui::TextUnformatted(r.data(), r.data() + r.size());
}

}  // namespace tolvani
