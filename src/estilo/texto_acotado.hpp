// Every text the editor draws goes through here. Dear ImGui builds the
// vertices of one text call in one go, four per byte, and a draw list with
// 16-bit indices holds at most 65 536 of them: a text of some 16 000
// characters drawn whole aborts the window. These calls draw only what the
// place can show (lines outside the clip rectangle are skipped, a line
// longer than a call may take is cut at the right edge with "…"), so no
// call ever builds more than MAX_BYTES_TRAZO bytes' worth of glyphs. The
// full text stays wherever it came from; only the drawing is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace tolvani {

// The most bytes of text one draw call takes (4 vertices each: far below 65 536).
inline constexpr std::size_t MAX_BYTES_TRAZO = 3000;

// The longest prefix of `t` of at most `max` bytes that ends between characters.
// Where the next row of a wrapped text starts after a row that ended at
// `s`: a wrapped row drops the blanks it broke at and one line feed, a hard
// row only its line feed.
inline const char* tras_fila(const char* s, const char* fin, bool envuelta) {
    if (envuelta) {
        while (s < fin && (*s == ' ' || *s == '\t')) ++s;
    }
    if (s < fin && *s == '\n') ++s;
    return s;
}
std::string_view prefijo_utf8(std::string_view t, std::size_t max);

// `t` as one call may draw it: itself when short enough, else its first
// characters and "…" within `max` bytes.
std::string texto_para_trazo(std::string_view t, std::size_t max = MAX_BYTES_TRAZO);

// As ImDrawList::AddText (font null: the current one; `envoltura` > 0 wraps
// at that width), bounded as above.
void dibujar_texto(ImDrawList* dl, ImFont* f, float tam, ImVec2 pos, ImU32 col, std::string_view t,
                   float envoltura = 0.0f);

// As ImGui::TextUnformatted, bounded: a long text shows its start and "…".
void texto_sin_formato(std::string_view t);

// `t` as at most `max_filas` rows wrapped at `envoltura` (> 0) in font `f`
// at size `tam`, the rows joined by line feeds: where it would take more,
// the last row is cut to the width with "…". Only the rows kept are
// measured, so a heading quoting a huge name costs what a short one does and
// never pushes a dialog's buttons out of the window.
std::string filas_a_lo_mas(ImFont* f, float tam, std::string_view t, float envoltura, int max_filas);

// Where each row of `t` begins, as dibujar_texto wraps it at `envoltura`
// (> 0) or breaks it at line feeds: found once, a long wrapped text is then
// drawn at the cost of the rows in view (dibujar_renglones).
std::vector<std::uint32_t> inicios_renglones(ImFont* f, float tam, std::string_view t, float envoltura);
// `t` as dibujar_texto draws it at `pos`, given where its rows begin: only
// the rows inside the clip rectangle are looked at.
void dibujar_renglones(ImDrawList* dl, ImFont* f, float tam, ImVec2 pos, ImU32 col, std::string_view t,
                       const std::vector<std::uint32_t>& inicios);

}  // namespace tolvani
