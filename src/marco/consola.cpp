// The console: what the running program wrote and what the user answered,
// on a near-black box with a dot-matrix glow, the same in both themes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

#include <imgui_internal.h>

#include "app/ajustes.hpp"
#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_acotado.hpp"
#include "estilo/widgets.hpp"
#include "marco/panel_derecho_interno.hpp"
#include "marco/panel_derecho_logica.hpp"
#include "texto/texto.hpp"

namespace tolvani::derecho {

namespace {

// The console's own palette: it does not follow the theme.
constexpr ImU32 FONDO = rgb(0x030604);
constexpr ImU32 VERDE = rgb(0x4ade80);
constexpr ImU32 ROJO_ICONO = rgb(0xfca5a5);
constexpr ImU32 ROJO_TEXTO = rgb(0xfecaca);
constexpr ImU32 AMBAR = rgb(0xfde68a);
// Plain white at alpha a, from 0 to 255; the console's faint fills and dim texts use it.
constexpr ImU32 blanco(int a) { return IM_COL32(255, 255, 255, a); }

// Horizontal inset of the console's content from the box edges.
constexpr float MARGEN_X = 18.0f;
// The signature of the pending request's row: no line type has it.
constexpr std::uint8_t FIRMA_PENDIENTE = 0xFF;
// Vertical gap between rows, passed to AltosFilas and used before the pending row.
constexpr float SEPARACION_FILAS = 6.0f;
constexpr float LADO_GLIFO = 28.0f;

// A filled rectangle with its own radius at each corner, as one convex path
// running clockwise on screen (the direction ImGui anti-aliases right).
void rect_redondeado(ImDrawList* dl, ImVec2 a, ImVec2 b, float sup_izq, float sup_der, float inf_der,
                     float inf_izq, ImU32 col) {
    // Each corner's arc is centred inset by its own radius, which lets one corner be tighter, as
    // the bubbles' 3-point tail corner is. The angles run from the left side (π) through the top
    // (1.5π), the right (2π) and the bottom (0.5π), which is clockwise on screen because y grows
    // downwards.
    constexpr float PI = std::numbers::pi_v<float>;
    dl->PathArcTo(ImVec2(a.x + sup_izq, a.y + sup_izq), sup_izq, PI, 1.5f * PI);
    dl->PathArcTo(ImVec2(b.x - sup_der, a.y + sup_der), sup_der, 1.5f * PI, 2.0f * PI);
    dl->PathArcTo(ImVec2(b.x - inf_der, b.y - inf_der), inf_der, 0.0f, 0.5f * PI);
    dl->PathArcTo(ImVec2(a.x + inf_izq, b.y - inf_izq), inf_izq, 0.5f * PI, PI);
    dl->PathFillConvex(col);
}

// Text with extra space between letters (negative to tighten).
void texto_espaciado(ImDrawList* dl, Familia f, float tam, ImVec2 pos, ImU32 col, std::string_view texto,
                     float espaciado) {
    std::size_t i = 0;
    float x = pos.x;
    while (i < texto.size()) {
        const std::size_t inicio = i;
        // siguiente_escalar advances i past one whole scalar, so multi-byte letters are never
        // split.
        siguiente_escalar(texto, i);
        const std::string_view letra = texto.substr(inicio, i - inicio);
        texto_en(dl, f, tam, ImVec2(x, pos.y), col, letra);
        // Each letter advances by its own measured width plus the spacing; the title uses −0.5 to
        // tighten.
        x += medir(f, tam, letra).x + espaciado;
    }
}

// The console's icon button: the glyph at 15 points in white on a faint
// white square; its accessible name is its id.
bool icono_glifo(const char* glifo, const char* nombre, const char* ayuda, bool habilitado) {
    ImGui::BeginDisabled(!habilitado);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // A "##" id shows no label but keeps each button's id distinct by its name.
    const std::string id = rellenar("##{}", {nombre});
    const bool pulsado = ImGui::InvisibleButton(id.c_str(), ImVec2(LADO_GLIFO, LADO_GLIFO));
    const bool sobre = ImGui::IsItemHovered();
    // The hover help appears only when the button is enabled.
    if (habilitado) ayuda_emergente(ayuda);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 b(a.x + LADO_GLIFO, a.y + LADO_GLIFO);
    // Alpha 18 at rest and 40 under the mouse, with a 60-alpha outline added on hover.
    const ImU32 relleno = ImGui::GetColorU32(a_vec4(blanco(sobre ? 40 : 18)));
    dl->AddRectFilled(a, b, relleno, 4.0f);
    if (sobre) dl->AddRect(a, b, ImGui::GetColorU32(a_vec4(blanco(60))), 4.0f);
    const ImVec2 t = medir(Familia::Iconos, 15.0f, glifo);
    // The glyph is centred in the 28-point square from its measured size.
    texto_en(dl, Familia::Iconos, 15.0f, ImVec2(a.x + (LADO_GLIFO - t.x) / 2.0f, a.y + (LADO_GLIFO - t.y) / 2.0f),
             ImGui::GetColorU32(a_vec4(BLANCO)), glifo);
    if (sobre && habilitado) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::EndDisabled();
    return pulsado;
}

void brillo(Aplicacion& app, ImDrawList* dl, ImVec2 a, ImVec2 b) {
    // When rejilla_brillo gives no grid, nothing is drawn and no repaint is asked.
    const auto r = rejilla_brillo(a, b);
    if (!r) return;
    const double t = ImGui::GetTime();
    const std::uint32_t tic = tic_brillo(t);
    for (std::uint32_t i = 0; i < r->filas; ++i) {
        // Dots are 7 × 7 on an 11-point pitch, leaving 4-point gaps; color_punto may skip a dot
        // for this tick.
        const float y = r->ys + 11.0f * static_cast<float>(i);
        for (std::uint32_t j = 0; j < r->columnas; ++j) {
            const auto col = color_punto(*r, i, j, tic);
            if (!col) continue;
            const float x = r->xs + 11.0f * static_cast<float>(j);
            dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 7.0f, y + 7.0f), *col, 1.0f);
        }
    }
    if (marcador_encendido(t)) {
        // The blinking marker sits 44 points left of and 55 above the grid's right and bottom
        // edges, only while marcador_encendido holds.
        const ImVec2 m(r->derecha - 44.0f, r->abajo - 55.0f);
        dl->AddRect(m, ImVec2(m.x + 7.0f, m.y + 7.0f), VERDE, 1.0f, 0, 1.0f);
    }
    // Only the box changes until then, and only while the window is in front.
    app.puertos.ventana->pedir_repintado_zona(
        std::chrono::duration_cast<Duracion>(std::chrono::duration<double>(espera_brillo(t))), a.x, a.y, b.x, b.y);
}

// ---- Rows ----

// Where everything of one row goes, relative to the row's top-left corner
// in a list `w` wide. Measuring and drawing share it, so a row is exactly
// as high as it was measured.
struct DisposicionLinea {
    // The bubble's offset and size within the row; Nota rows use them for the centred line.
    ImVec2 pos;  // the bubble or card
    ImVec2 tam;
    float alto = 0;  // the row's height in the list
    // Inner texts, top to bottom, with their own positions.
    struct Texto {
        std::string texto;
        Familia familia = Familia::Proporcional;
        float tam = 13.0f;
        ImU32 color = 0;
        ImVec2 pos;
        // Wrap width handed to measuring and line splitting; 0 for the error icon.
        float envoltura = 0;
    };
    std::vector<Texto> textos;
};

// Builds one text entry; the position and wrap width are left at 0 when the caller lays them out
// later, as disponer_columna does.
DisposicionLinea::Texto txt(std::string texto, Familia f, float tam, ImU32 color, ImVec2 pos = {}, float envoltura = 0) {
    DisposicionLinea::Texto t;
    t.texto = std::move(texto);
    t.familia = f;
    t.tam = tam;
    t.color = color;
    t.pos = pos;
    t.envoltura = envoltura;
    return t;
}

// Stacks the texts down from margen_y at x = 11, 2 points apart, and sizes the bubble as the
// widest text plus 11 on each side. Two texts 16 and 18 high with margin 7 give y = 7 → 25 → 43
// and a height of 50. With `derecha` the bubble is pushed against the right edge, but never past
// the left one.
DisposicionLinea disponer_columna(float w, float margen_y, bool derecha, std::vector<DisposicionLinea::Texto> textos,
                                 float ancho_max) {
    DisposicionLinea d;
    float y = margen_y;
    float ancho = 0.0f;
    for (std::size_t k = 0; k < textos.size(); ++k) {
        auto& t = textos[k];
        t.envoltura = ancho_max;
        const ImVec2 s = medir(t.familia, t.tam, t.texto, ancho_max);
        t.pos = ImVec2(11.0f, y);
        y += s.y + (k + 1 < textos.size() ? 2.0f : 0.0f);
        ancho = std::max(ancho, s.x);
    }
    d.tam = ImVec2(std::ceil(ancho) + 22.0f, std::ceil(y + margen_y));
    d.pos = ImVec2(derecha ? std::max(0.0f, w - d.tam.x) : 0.0f, 0.0f);
    d.alto = d.tam.y;
    d.textos = std::move(textos);
    return d;
}

DisposicionLinea disponer_linea(const LineaConsola& l, float w, const Programa& programa) {
    using T = DisposicionLinea::Texto;
    // The wrap width is the smaller of 88% of the list and the list less 22, at least 1: w = 400
    // gives min(352, 378) = 352, and w = 100 gives 78.
    const float interior = std::max(1.0f, std::min(0.88f * w, w - 22.0f));
    switch (l.tipo) {
        // Program output is a left bubble: a dim header over the text.
        case TipoLinea::Salida:
            return disponer_columna(w, 7.0f, false,
                                    {txt(cabecera_salida(l), Familia::Proporcional, 11.0f, blanco(120)),
                                     txt(l.texto, Familia::Proporcional, 14.0f, BLANCO)},
                                    interior);
        // The user's answer is a right bubble: the header, the request's prompt in italics when it
        // has one, then the answer in bold, or "(vacío)" in italics when empty.
        case TipoLinea::Entrada: {
            std::vector<T> t{txt(cabecera_entrada(l), Familia::Proporcional, 11.0f, blanco(215))};
            if (l.entrada && !l.entrada->mensaje.empty()) {
                t.push_back(txt(l.entrada->mensaje, Familia::Cursiva, 12.5f, blanco(225)));
            }
            if (l.texto.empty()) {
                t.push_back(txt("(vacío)", Familia::Cursiva, 15.0f, BLANCO));
            } else {
                t.push_back(txt(l.texto, Familia::Negrita, 15.0f, BLANCO));
            }
            return disponer_columna(w, 7.0f, true, std::move(t), interior);
        }
        // A note has no bubble (pintar_fondo draws none). It is one line with the check icon,
        // centred, 2 points below the row top.
        case TipoLinea::Nota: {
            DisposicionLinea d;
            DisposicionLinea::Texto t = txt(rellenar("{}  {}", {ICONO_HECHO, l.texto}), Familia::Proporcional, 12.5f, VERDE);
            const ImVec2 s = medir(t.familia, t.tam, t.texto, w);
            t.envoltura = w;
            t.pos = ImVec2(0.0f, 0.0f);
            d.pos = ImVec2(std::max(0.0f, (w - s.x) / 2.0f), 2.0f);
            d.tam = ImVec2(std::ceil(s.x), std::ceil(s.y));
            d.alto = 2.0f + d.tam.y;
            d.textos.push_back(std::move(t));
            return d;
        }
        // An error is a full-width card: the icon at (11, 8), the text in a column after the icon
        // plus 8, and under it the block's origin when origen_linea gives one. The height is the
        // taller of text stack and icon, plus 8 above and below.
        case TipoLinea::Error: {
            DisposicionLinea d;
            const ImVec2 icono = medir(Familia::Iconos, 16.0f, ICONO_ADVERTENCIA);
            const float x = 11.0f + icono.x + 8.0f;
            const float columna = std::max(1.0f, w - 22.0f - icono.x - 8.0f);
            d.textos.push_back(txt(ICONO_ADVERTENCIA, Familia::Iconos, 16.0f, ROJO_ICONO, ImVec2(11.0f, 8.0f), 0.0f));
            const ImVec2 s = medir(Familia::Proporcional, 13.5f, l.texto, columna);
            d.textos.push_back(txt(l.texto, Familia::Proporcional, 13.5f, ROJO_TEXTO, ImVec2(x, 8.0f), columna));
            float alto = s.y;
            if (auto o = origen_linea(programa, l)) {
                const ImVec2 so = medir(Familia::Proporcional, 11.5f, *o, columna);
                d.textos.push_back(txt(*o, Familia::Proporcional, 11.5f, blanco(140), ImVec2(x, 8.0f + alto + 2.0f),
                                       columna));
                alto += 2.0f + so.y;
            }
            d.tam = ImVec2(w, std::ceil(std::max(alto, icono.y)) + 16.0f);
            d.alto = d.tam.y;
            return d;
        }
    }
    // Reached only for a tipo outside the listed values; gives an empty layout.
    return {};
}

// The pending request is a right bubble in amber: its header, then the request text.
DisposicionLinea disponer_pendiente(const SolicitudEntrada& s, float w) {
    const float interior = std::max(1.0f, std::min(0.88f * w, w - 22.0f));
    return disponer_columna(w, 7.0f, true,
                            {txt(cabecera_pendiente(s), Familia::Proporcional, 11.0f, IM_COL32(0xfd, 0xe6, 0x8a, 204)),
                             txt(texto_pendiente(s), Familia::Proporcional, 13.5f, AMBAR)},
                            interior);
}

}  // namespace

// The rows drawn in the last frame, laid out and wrapped once: an idle
// console neither measures nor wraps a long output again.
struct FilasDispuestas {
    struct Fila {
        AltosFilas::Firma firma;
        DisposicionLinea d;
        // Byte offsets where each wrapped line starts, one list per text, computed once per
        // layout.
        std::vector<std::vector<std::uint32_t>> renglones;  // per text
        bool usada = false;
    };
    // The (seed, revision, width) the kept layouts were made for; lineas_consola clears every row
    // when it changes.
    AltosFilas::Clave clave;
    std::unordered_map<std::size_t, Fila> filas;

    // Row `i` as `disponer` lays it out, kept while its signature holds;
    // `cuenta` counts the layouts made.
    template <class Disponer>
    const Fila& fila(std::size_t i, const AltosFilas::Firma& firma, std::size_t& cuenta, Disponer&& disponer) {
        // filas[i] creates an entry the first time. Because every layout from disponer has at
        // least one text, an empty `textos` forces the first layout even if a default signature
        // happens to match.
        Fila& f = filas[i];
        if (!(f.firma == firma) || f.d.textos.empty()) {
            ++cuenta;
            f.firma = firma;
            f.d = disponer();
            f.renglones.clear();
            for (const auto& t : f.d.textos)
                f.renglones.push_back(inicios_renglones(fuente(t.familia, t.tam), t.tam, t.texto, t.envoltura));
        }
        f.usada = true;
        return f;
    }
    // After a frame: rows not drawn in it are let go.
    void podar() {
        // Rows not drawn since the last pruning are dropped, and the rest are unmarked for the
        // next frame.
        std::erase_if(filas, [](auto& e) { return !e.second.usada; });
        for (auto& [i, f] : filas) f.usada = false;
    }
};

namespace {

// The texts of a kept row, only the lines inside the clip rectangle.
void pintar_renglones(ImDrawList* dl, const FilasDispuestas::Fila& f, ImVec2 origen) {
    const float arriba = dl->GetClipRectMin().y, abajo = dl->GetClipRectMax().y;
    for (std::size_t k = 0; k < f.d.textos.size(); ++k) {
        const auto& t = f.d.textos[k];
        const std::vector<std::uint32_t>& r = f.renglones[k];
        const float y0 = origen.y + t.pos.y;
        // The first line that reaches the clip rectangle, then down to its bottom.
        std::size_t j = arriba > y0 ? static_cast<std::size_t>((arriba - y0) / t.tam) : 0;
        for (; j < r.size(); ++j) {
            const float y = y0 + static_cast<float>(j) * t.tam;
            if (y > abajo) break;
            // A line runs to the next line's start, or to the end of the text for the last.
            const std::size_t hasta = j + 1 < r.size() ? r[j + 1] : t.texto.size();
            std::string_view linea = std::string_view(t.texto).substr(r[j], hasta - r[j]);
            // Trailing newlines, spaces and tabs are trimmed off before drawing.
            while (!linea.empty() && (linea.back() == '\n' || linea.back() == ' ' || linea.back() == '\t'))
                linea.remove_suffix(1);
            texto_en(dl, t.familia, t.tam, ImVec2(origen.x + t.pos.x, y), t.color, linea);
        }
    }
}

void pintar_fondo(ImDrawList* dl, TipoLinea tipo, ImVec2 a, ImVec2 b) {
    switch (tipo) {
        case TipoLinea::Salida:
            // The bottom-left corner is tighter (3), giving output bubbles a tail on the left;
            // input bubbles get it on the bottom-right.
            rect_redondeado(dl, a, b, 8.0f, 8.0f, 8.0f, 3.0f, blanco(20));
            break;
        case TipoLinea::Entrada:
            rect_redondeado(dl, a, b, 8.0f, 8.0f, 3.0f, 8.0f, ACENTO);
            break;
        case TipoLinea::Error:
            dl->AddRectFilled(a, b, IM_COL32(0xdc, 0x26, 0x26, 46), 8.0f);
            dl->AddRect(a, b, IM_COL32(0xf8, 0x71, 0x71, 120), 8.0f, 0, 1.0f);
            break;
        case TipoLinea::Nota:
            break;
    }
}

// Actions picked inside the list, applied by consola only after its child window has ended.
struct ResultadoLista {
    std::optional<IdBloque> ir;
    std::optional<std::string> copiar;  // a row's own text (right click)
};

// The scrolling list of lines; rows outside the view keep their space
// but are not drawn.
ResultadoLista lineas_consola(Aplicacion& app, ImVec2 tam) {
    ResultadoLista res;
    const Sesion& s = *app.sesion;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    const bool visible = ImGui::BeginChild("##lineas_consola", ImVec2(std::max(1.0f, tam.x), std::max(1.0f, tam.y)), false,
                                           ImGuiWindowFlags_NoBackground);
    if (visible) {
        const float w = std::max(1.0f, ImGui::GetContentRegionAvail().x);
        // Read before any row is added: the list counts as pinned to the end when within half a
        // point of the bottom.
        const bool al_final = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 0.5f;
        AltosFilas& altos = memoria_filas(app).consola;
        // Heights are kept per row under the (seed, revision, width) key, and re-measured through
        // disponer_linea when a row's signature (step, text length, type) changes.
        altos.sincronizar(
            {s.semilla, app.revision, w}, s.consola.size(), SEPARACION_FILAS,
            [&](std::size_t i) {
                const auto& l = s.consola[i];
                return AltosFilas::Firma{l.paso, l.texto.size(), static_cast<std::uint8_t>(l.tipo)};
            },
            [&](std::size_t i) { return disponer_linea(s.consola[i], w, app.programa_actual).alto; });

        const ImVec2 origen = ImGui::GetCursorScreenPos();
        const float vista = ImGui::GetWindowHeight();
        const float desde = ImGui::GetScrollY();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        auto& dispuestas = memoria_filas(app).consola_dispuesta;
        // Created on first use; the layouts outlive the frame in the per-app memory.
        if (!dispuestas) dispuestas = std::make_shared<FilasDispuestas>();
        const AltosFilas::Clave clave{s.semilla, app.revision, w};
        if (!(dispuestas->clave == clave)) {
            dispuestas->filas.clear();
            dispuestas->clave = clave;
        }

        // The pending request, kept laid out as a row after the last: its
        // prompt may be as long as any output.
        const FilasDispuestas::Fila* pendiente = nullptr;
        float arriba_pendiente = 0.0f;
        float total = altos.total();
        if (s.solicitud) {
            // The pending row uses index consola.size(), one past the last line, so it never takes
            // a line's slot. Its signature uses the step count, the message length and
            // FIRMA_PENDIENTE.
            pendiente = &dispuestas->fila(
                s.consola.size(), AltosFilas::Firma{s.pasos, s.solicitud->mensaje.size(), FIRMA_PENDIENTE},
                memoria_filas(app).consola_disposiciones, [&] { return disponer_pendiente(*s.solicitud, w); });
            // The gap goes before the pending row only when there are rows above it.
            if (altos.size() > 0) total += SEPARACION_FILAS;
            arriba_pendiente = total;
            total += pendiente->d.alto;
        }
        auto dibujar = [&](std::size_t i) {
            const LineaConsola& l = s.consola[i];
            const FilasDispuestas::Fila& f =
                dispuestas->fila(i, AltosFilas::Firma{l.paso, l.texto.size(), static_cast<std::uint8_t>(l.tipo)},
                                 memoria_filas(app).consola_disposiciones,
                                 [&] { return disponer_linea(l, w, app.programa_actual); });
            const DisposicionLinea& d = f.d;
            // The row's top comes from the kept heights; the layout's offset places the bubble
            // within it.
            const ImVec2 a(origen.x + d.pos.x, origen.y + altos.arriba(i) + d.pos.y);
            const ImVec2 b(a.x + d.tam.x, a.y + d.tam.y);
            pintar_fondo(dl, l.tipo, a, b);
            pintar_renglones(dl, f, a);
            // A note with no block gets no button: there is nothing to jump to or copy.
            if (!l.bloque && l.tipo == TipoLinea::Nota) return;
            // Pushes the row index so every row's "##linea" button has its own id.
            ImGui::PushID(static_cast<int>(i));
            ImGui::SetCursorScreenPos(a);
            const bool pulsado = ImGui::InvisibleButton(
                "##linea", d.tam, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
            const bool sobre = ImGui::IsItemHovered();
            if (l.bloque && sobre) {
                ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
                ayuda_emergente("Ver el bloque en el diagrama");
            }
            // A right release copies the row's text, except for notes; any other press jumps to
            // the block when the row has one.
            if (pulsado) {
                if (ImGui::IsMouseReleased(ImGuiMouseButton_Right)) {
                    if (l.tipo != TipoLinea::Nota) res.copiar = l.texto;
                } else if (l.bloque) {
                    res.ir = *l.bloque;
                }
            }
            ImGui::PopID();
        };
        // The rows in view, and those at the end where the list is about to go.
        auto [i0, i1] = altos.visibles(desde, desde + vista);
        for (std::size_t i = i0; i < i1; ++i) dibujar(i);
        // When pinned, SetScrollHereY below will move the view to the end, so the rows of that
        // final view are drawn now as well. They are split around [i0, i1) so that no row is drawn
        // twice.
        if (al_final) {
            auto [j0, j1] = altos.visibles(std::max(0.0f, total - vista), total);
            for (std::size_t i = std::max(j0, i1); i < j1; ++i) dibujar(i);
            for (std::size_t i = j0; i < std::min(j1, i0); ++i) dibujar(i);
        }
        if (pendiente != nullptr) {
            const DisposicionLinea& d = pendiente->d;
            const ImVec2 a(origen.x + d.pos.x, origen.y + arriba_pendiente + d.pos.y);
            const ImU32 borde = IM_COL32(0xfb, 0xbf, 0x24, 200);
            // The pending bubble has only an amber outline and no fill, and is drawn in full,
            // without clipping lines.
            dl->AddRect(a, ImVec2(a.x + d.tam.x, a.y + d.tam.y), borde, 8.0f, 0, 1.0f);
            for (std::size_t k = 0; k < d.textos.size(); ++k) {
                const auto& t = d.textos[k];
                texto_en_renglones(dl, t.familia, t.tam, ImVec2(a.x + t.pos.x, a.y + t.pos.y), t.color, t.texto,
                                   pendiente->renglones[k]);
            }
        }
        // Pruning runs after every row of the frame has been drawn, so only undrawn rows are let
        // go.
        dispuestas->podar();
        // The buttons moved the cursor; from the origin, a Dummy of the total height gives the
        // child its scroll range.
        ImGui::SetCursorScreenPos(origen);
        ImGui::Dummy(ImVec2(w, total));
        // Keeps the list pinned to the end as new rows arrive.
        if (al_final) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    return res;
}

}  // namespace

void consola(Aplicacion& app, float alto) {
    const bool minimizada = app.ajustes.consola_min;
    // Minimised, the box takes its fixed height whatever height was passed.
    if (minimizada) alto = ALTO_CONSOLA_MINIMIZADA;
    const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    alto = std::max(1.0f, alto);

    bool copiar = false;
    ResultadoLista lista;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    // The outer box never scrolls; only the inner line list does.
    const bool visible = ImGui::BeginChild("##consola", ImVec2(ancho, alto), false,
                                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                               ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    if (visible) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 a = ImGui::GetWindowPos();
        const ImVec2 b(a.x + ancho, a.y + alto);
        // The near-black box is painted first; the glow runs only while the console is open.
        dl->AddRectFilled(a, b, FONDO, 12.0f);
        if (!minimizada) brillo(app, dl, a, b);

        const float margen_y = minimizada ? 8.0f : 14.0f;
        const ImVec2 c0(a.x + MARGEN_X, a.y + margen_y);
        const ImVec2 c1(std::max(c0.x + 1.0f, b.x - MARGEN_X), std::max(c0.y + 1.0f, b.y - margen_y));
        const ImVec2 titulo = medir(Familia::Proporcional, 13.0f, "Consola");
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));

        if (minimizada) {
            const float cy = (c0.y + c1.y) / 2.0f;
            texto_en(dl, Familia::Proporcional, 13.0f, ImVec2(c0.x, cy - titulo.y / 2.0f), VERDE, "Consola");
            const float xb = c1.x - LADO_GLIFO;
            ImGui::SetCursorScreenPos(ImVec2(xb, cy - LADO_GLIFO / 2.0f));
            if (icono_glifo(ICONO_ARRIBA, "Mostrar consola", "Mostrar la consola", true)) {
                app.ajustes.consola_min = false;
                guardar_ajustes(app.ajustes);
            }
            // vista_previa_consola is given null when there is no session.
            const VistaPrevia v = vista_previa_consola(app.sesion ? &*app.sesion : nullptr);
            const float x0 = c0.x + titulo.x + 8.0f;
            // The space between the title (plus 8) and the button (less 8); with 1 point or less
            // no preview is drawn.
            const float sitio = xb - 8.0f - x0;
            if (sitio > 1.0f) {
                bool cortado = false;
                const std::string t = ajustar_a_ancho(Familia::Proporcional, 13.0f, v.texto, sitio, &cortado);
                const ImVec2 s = medir(Familia::Proporcional, 13.0f, t);
                const ImVec2 p(x0, cy - s.y / 2.0f);
                texto_en(dl, Familia::Proporcional, 13.0f, p, v.color, t);
                // A hover area over the cut preview shows the whole text.
                if (cortado) {
                    ImGui::SetCursorScreenPos(p);
                    ImGui::Dummy(s);
                    ayuda_literal(v.texto);
                }
            }
        } else {
            // Header: the titles on the left, the three buttons on the right.
            const ImVec2 grande = medir(Familia::Negrita, 19.0f, "Salida del programa");
            // The header is as high as the two title lines, or the button if taller, with the
            // titles centred in it.
            const float alto_cab = std::max(titulo.y + grande.y, LADO_GLIFO);
            const float ty = c0.y + (alto_cab - titulo.y - grande.y) / 2.0f;
            texto_en(dl, Familia::Proporcional, 13.0f, ImVec2(c0.x, ty), VERDE, "Consola");
            texto_espaciado(dl, Familia::Negrita, 19.0f, ImVec2(c0.x, ty + titulo.y), BLANCO, "Salida del programa",
                            -0.5f);
            // The three buttons go right to left, 4 points apart: minimise, clear, copy.
            float x = c1.x - LADO_GLIFO;
            ImGui::SetCursorScreenPos(ImVec2(x, c0.y));
            if (icono_glifo(ICONO_MENOS, "Minimizar consola", "Minimizar la consola", true)) {
                app.ajustes.consola_min = true;
                guardar_ajustes(app.ajustes);
            }
            x -= LADO_GLIFO + 4.0f;
            ImGui::SetCursorScreenPos(ImVec2(x, c0.y));
            if (icono_glifo(ICONO_LIMPIAR, "Limpiar", "Limpiar (detiene la ejecución)", true)) {
                // Clearing stops the run and stepping, drops the session and empties the typed
                // input.
                app.corriendo = false;
                app.paso_a_paso = false;
                app.sesion.reset();
                app.texto_entrada.clear();
            }
            x -= LADO_GLIFO + 4.0f;
            ImGui::SetCursorScreenPos(ImVec2(x, c0.y));
            const bool con_lineas = app.sesion && !app.sesion->consola.empty();
            // Disabled when there are no lines; the copy itself waits until after the panel.
            if (icono_glifo(ICONO_COPIAR, "Copiar consola", "Copiar todo el texto de la consola", con_lineas)) {
                copiar = true;
            }
            float y = c0.y + alto_cab + 4.0f;

            if (app.sesion) {
                const ConteoConsola n = contar_consola(app.sesion->consola);
                struct Conteo {
                    std::size_t n;
                    const char* singular;
                    const char* plural;
                    ImU32 color;
                };
                // Each count picks its singular or plural through texto_conteo; color_conteo picks
                // the shade from the count.
                const Conteo conteos[] = {{n.salidas, "salida", "salidas", blanco(190)},
                                          {n.entradas, "entrada", "entradas", VERDE},
                                          {n.errores, "error", "errores", ROJO_ICONO}};
                float xc = c0.x;
                float alto_fila = 0.0f;
                for (const auto& k : conteos) {
                    const std::string t = texto_conteo(k.n, k.singular, k.plural);
                    const ImVec2 s = medir(Familia::Proporcional, 12.0f, t);
                    texto_en(dl, Familia::Proporcional, 12.0f, ImVec2(xc, y), color_conteo(k.n, k.color), t);
                    xc += s.x + 12.0f;
                    alto_fila = std::max(alto_fila, s.y);
                }
                y += alto_fila + 4.0f;
            }
            y += 4.0f;

            const float ancho_c = c1.x - c0.x;
            // Without a session, a two-line hint takes the place of the list.
            if (!app.sesion) {
                y += 4.0f;
                const char* l1 = "Aquí aparece lo que el programa escribe y lo que usted le contesta.";
                const char* l2 = "Pulse Ejecutar (F5) o Paso (F10).";
                const ImVec2 s1 = medir(Familia::Proporcional, 13.0f, l1, ancho_c);
                texto_en(dl, Familia::Proporcional, 13.0f, ImVec2(c0.x, y), blanco(150), l1, ancho_c);
                texto_en(dl, Familia::Proporcional, 13.0f, ImVec2(c0.x, y + s1.y + 4.0f), blanco(110), l2, ancho_c);
            } else {
                ImGui::SetCursorScreenPos(ImVec2(c0.x, y));
                // The list fills the rest of the content area below the counts.
                lista = lineas_consola(app, ImVec2(ancho_c, c1.y - y));
            }
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();

    // After the whole panel: the copy, then the jump to a clicked block.
    if (copiar && app.sesion) {
        app.puertos.portapapeles->escribir(texto_copia_consola(app.sesion->consola));
        mostrar_aviso(app, "Consola copiada", TipoAviso::Info);
    }
    if (lista.copiar) {
        app.puertos.portapapeles->escribir(*lista.copiar);
        mostrar_aviso(app, "Texto copiado", TipoAviso::Info);
    }
    // The jump comes last, after both copies.
    if (lista.ir) ir_a_bloque(app, *lista.ir);
}

}  // namespace tolvani::derecho
