/*
 * Draws the Agente tab with Dear ImGui each frame, top to bottom: a header row, an optional API
 * key card, a scrolling transcript child window and the message box with its send or stop button.
 * Clicks and Enter are only noted while widgets are submitted: into local flags, or into the
 * `pendiente` string for a message to send. The matching actions (new conversation, pick a model,
 * save or clear the key, send, stop) run after that section's widgets are drawn. Transcript entry
 * sizes are cached in the shared VistaAgente between frames and re-measured only when the column
 * width, the font, an entry's kind or its byte length changes. While a register is set, each named
 * control and each text drawn is appended to it, so tests can find them by name.
 */
#include "agente/pestana_agente.hpp"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "agente/acciones.hpp"
#include "agente/llave.hpp"
#include "agente/modelos.hpp"
#include "agente/turno.hpp"
#include "agente/detener_agente.hpp"
#include "estilo/campo_unicode.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/trazo.hpp"
#include "estilo/texto_atajo.hpp"
#include "estilo/widgets.hpp"
#include "expr/valor.hpp"
#include "texto/texto.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

// ---- Register for tests ----

namespace {

// `r`: the register the state holds for this frame, null when none is set.
void anotar_control(RegistroPestanaAgente* r, std::string_view nombre, ImVec2 a, ImVec2 b, bool habilitado = true) {
    // Records a name, a rectangle and the enabled flag; with no register set, nothing is recorded.
    if (r != nullptr) r->controles.push_back({std::string(nombre), a, b, habilitado});
}

// The item just added, under its accessible name.
void anotar_item(RegistroPestanaAgente* r, std::string_view nombre, bool habilitado = true) {
    // Reads the rectangle of ImGui's last submitted item, so it must be called right after the
    // item it names and before any other widget.
    anotar_control(r, nombre, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), habilitado);
}

}  // namespace

void registrar_pestana_agente(Aplicacion& app, RegistroPestanaAgente* registro) {
    // Only stores the pointer; the state does not own the register, and null turns the noting off.
    app.estado_agente.registro = registro;
}

const RegistroPestanaAgente::Control* RegistroPestanaAgente::control(std::string_view nombre) const {
    // Searches from the back so the latest entry wins when a name is noted more than once in the
    // frames kept in the register.
    for (auto it = controles.rbegin(); it != controles.rend(); ++it)
        if (it->nombre == nombre) return &*it;
    return nullptr;
}

const RegistroPestanaAgente::Texto* RegistroPestanaAgente::texto(std::string_view t) const {
    // Same backwards search as `control`, matching the exact drawn text.
    for (auto it = textos.rbegin(); it != textos.rend(); ++it)
        if (it->texto == t) return &*it;
    return nullptr;
}

namespace {

// ---- Sizes ----

constexpr float ALTO_CONTROL = 26.0f;    // icon buttons, combo and spinner of the header
constexpr float ANCHO_COMBO = 170.0f;
constexpr float ALTO_CAJA = 42.0f;       // the message field and its buttons
constexpr float ANCHO_BOTON_CAJA = 84.0f;
constexpr float ALTO_CAMPO_LLAVE = 34.0f;
constexpr float ANCHO_BOTON_LLAVE = 82.0f;
constexpr float ESPACIO = 8.0f;          // between the transcript's items and a row's items
constexpr float TAM_ENTRADA = 14.0f;     // bubbles' text
constexpr float TAM_LINEA = 12.5f;       // system and action lines, the key form's texts
constexpr float TAM_FALLO = 13.5f;

// ---- Text ----

ImFont* fuente_o_defecto(Familia f, float tam) {
    ImFont* fu = fuente(f, tam);
    // Falls back to the current ImGui font when `fuente` gives null for that family and size, so
    // drawing and measuring both use the same font.
    return fu != nullptr ? fu : ImGui::GetFont();
}

using tolvani::medir;  // by font, beside this by family

ImVec2 medir(Familia f, float tam, std::string_view t, float envoltura = 0.0f) {
    // Resolves the font the same way `texto` does, so a measured size matches what is drawn.
    return medir(fuente_o_defecto(f, tam), tam, t, envoltura);
}

// Every text of the tab goes through here: drawn by the painter, never read
// as a format, and noted for the register.
void texto_con(RegistroPestanaAgente* r, ImDrawList* dl, ImFont* fu, float tam, ImVec2 pos, ImU32 col,
               std::string_view t, float envoltura = 0.0f) {
    // Snaps the position to whole pixels before drawing and before recording it.
    pos = ImVec2(std::floor(pos.x), std::floor(pos.y));
    // GetColorU32 multiplies in the style's alpha, which BeginDisabled lowers; the register keeps
    // the unfaded `col`.
    const ImU32 c = ImGui::GetColorU32(a_vec4(col));  // fades with a disabled group
    dibujar_texto(dl, fu, tam, pos, c, t, envoltura);
    if (r != nullptr) {
        // Measured with the same font, size and wrap width as the drawing, so the recorded box
        // covers the drawn text.
        const ImVec2 s = medir(fu, tam, t, envoltura);
        r->textos.push_back({std::string(t), col, fu, tam, pos, ImVec2(pos.x + s.x, pos.y + s.y)});
    }
}

void texto(RegistroPestanaAgente* r, ImDrawList* dl, Familia f, float tam, ImVec2 pos, ImU32 col, std::string_view t,
           float envoltura = 0.0f) {
    texto_con(r, dl, fuente_o_defecto(f, tam), tam, pos, col, t, envoltura);
}

// A line across the whole width at the cursor, then the cursor below it.
void separador(float ancho) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The line sits half a pixel below the cursor and the cursor then moves down one pixel; no
    // item is submitted, so no item spacing is added.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 0.5f), ImVec2(p.x + ancho, p.y + 0.5f), color_borde(), 1.0f);
    ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + 1.0f));
}

// Moves the cursor to `p` and records the region up to there as used.
void ir_a(ImVec2 p) {
    ImGui::SetCursorScreenPos(p);
    // A zero-size Dummy at `p` extends the window's content bounds to that point; the cursor is
    // set again because Dummy moves it to the next line.
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::SetCursorScreenPos(p);
}

// ---- Memory between frames ----

using Medida = VistaAgente::Medida;
using MemoriaPestana = VistaAgente;

// An entry's frame size as a vector, used as its invisible button's size.
ImVec2 marco_de(const Medida& m) { return ImVec2(m.ancho, m.alto); }

// ---- Header ----

void spinner(ImDrawList* dl, ImVec2 a, float lado) {
    const ImVec2 c(a.x + lado / 2.0f, a.y + lado / 2.0f);
    // Radius inset 5 px from half the side: a side of 26 gives 8.
    const float r = lado / 2.0f - 5.0f;
    // The start angle turns at 6 radians per second and is wrapped into [0, 2π); the arc spans
    // three quarters of a turn.
    const float inicio = static_cast<float>(std::fmod(ImGui::GetTime() * 6.0, 2.0 * IM_PI));
    dl->PathArcTo(c, r, inicio, inicio + 1.5f * IM_PI, 24);
    dl->PathStroke(ACENTO, 0, 2.5f);
}

// The model combo. The id picked this frame, if any.
std::optional<std::string> selector_modelo(const EstadoAgente& e) {
    RegistroPestanaAgente* const reg = e.registro;
    const bool habilitado = selector_modelo_habilitado(e);
    const std::string elegido = texto_modelo_elegido(e);
    std::optional<std::string> pick;
    ImGui::SetNextItemWidth(ANCHO_COMBO);
    // Everything pushed here is popped after the popup has ended, so the
    // popup window opens and closes on the same stacks.
    ImGui::PushFont(fuente_o_defecto(Familia::Proporcional, TAM_LINEA));
    // Vertical padding (26 − 12.5) / 2 = 6.75 makes the frame height 12.5 + 2 × 6.75 = 26, the
    // same as the header's other controls.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, (ALTO_CONTROL - TAM_LINEA) / 2.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::BeginDisabled(!habilitado);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // Noted before BeginCombo, using the frame height given by the font and padding pushed above.
    anotar_control(reg, "modelo", p, ImVec2(p.x + ANCHO_COMBO, p.y + ImGui::GetFrameHeight()), habilitado);
    if (ImGui::BeginCombo("##modelo", elegido.c_str())) {
        ImFont* fu = fuente_o_defecto(Familia::Proporcional, 13.0f);
        ImGui::PushFont(fu);
        // Popup rows are at least as wide as the combo minus the popup's padding and grow to the
        // widest model name.
        float ancho = ANCHO_COMBO - 2.0f * ImGui::GetStyle().WindowPadding.x;
        for (const ModeloDisponible& m : e.modelos) ancho = std::max(ancho, medir(fu, 13.0f, m.nombre).x);
        // Rows are 13 + 6 = 19 px tall; the name is drawn 3 px down so it is centred in the row.
        const float alto = std::ceil(13.0f) + 6.0f;
        for (std::size_t i = 0; i < e.modelos.size(); ++i) {
            const ModeloDisponible& m = e.modelos[i];
            // Each row pushes its index because every row shares the "##fila" label.
            ImGui::PushID(static_cast<int>(i));
            // The name is the service's text: drawn by us, never a label.
            if (ImGui::Selectable("##fila", m.id == e.modelo, 0, ImVec2(ancho, alto))) pick = m.id;
            const ImVec2 a = ImGui::GetItemRectMin();
            anotar_item(reg, rellenar("fila:{}", {m.id}));
            texto_con(reg, ImGui::GetWindowDrawList(), fu, 13.0f, ImVec2(a.x, a.y + 3.0f), color_texto(), m.nombre);
            // When `ayuda_literal` returns true, the last item's rectangle is also noted, under
            // "ayuda:<id>".
            if (ayuda_literal(m.id)) anotar_item(reg, rellenar("ayuda:{}", {m.id}));
            ImGui::PopID();
        }
        ImGui::PopFont();
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    ImGui::PopStyleVar(3);
    ImGui::PopFont();
    return pick;
}

// The header row inside its frame (12, 12, 10, 10).
void barra_agente(Aplicacion& app, float ancho) {
    EstadoAgente& e = app.estado_agente;
    RegistroPestanaAgente* const reg = e.registro;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    // Controls start 10 px below the row's top; `cy` is their vertical centre.
    const float y = o.y + 10.0f;
    const float cy = y + ALTO_CONTROL / 2.0f;

    // Our own avatar where the service's logo would be.
    const ImVec2 av = medir(Familia::Iconos, 18.0f, ICONO_AGENTE);
    // The icon is centred horizontally in an 18 px square that starts 12 px from the left edge.
    texto(reg, dl, Familia::Iconos, 18.0f, ImVec2(o.x + 12.0f + (18.0f - av.x) / 2.0f, cy - av.y / 2.0f), ACENTO,
          ICONO_AGENTE);
    const ImVec2 nom = medir(Familia::Negrita, TAM_TITULO, "Claude");
    texto(reg, dl, Familia::Negrita, TAM_TITULO, ImVec2(o.x + 12.0f + 18.0f + ESPACIO, cy - nom.y / 2.0f), color_texto(),
          "Claude");

    // From the right edge leftwards.
    float x = o.x + ancho - 12.0f - LADO_BOTON_ICONO;
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    if (boton_icono(ICONO_LLAVE, "API key").pulsado) e.mostrar_llave = !e.mostrar_llave;
    anotar_item(reg, "boton:API key");
    x -= ESPACIO + LADO_BOTON_ICONO;
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    // Only noted here; the new conversation starts at the end, after every header widget has been
    // submitted.
    const bool nueva = boton_icono(ICONO_MAS, "Nueva conversación").pulsado;
    anotar_item(reg, "Nueva conversación");
    x -= ESPACIO + ANCHO_COMBO;
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    const std::optional<std::string> pick = selector_modelo(e);
    if (e.receptor_modelos) {
        x -= ESPACIO + ALTO_CONTROL;
        spinner(dl, ImVec2(x, y), ALTO_CONTROL);
        anotar_control(reg, "espera", ImVec2(x, y), ImVec2(x + ALTO_CONTROL, y + ALTO_CONTROL));
    }
    // The row takes 10 + 26 + 10 = 46 px from its top.
    ir_a(ImVec2(o.x, y + ALTO_CONTROL + 10.0f));

    if (nueva) nueva_conversacion(app);
    // Applied after layout, so the combo and the rest of the row are drawn from the state as it
    // was at the start of the frame.
    if (pick) elegir_modelo(app, *pick);
}

// ---- Key form ----

// The card (frame 12 around it, margin 14 inside, 6 between items).
void panel_llave(Aplicacion& app, float ancho) {
    EstadoAgente& e = app.estado_agente;
    RegistroPestanaAgente* const reg = e.registro;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const ImVec2 tarjeta(o.x + 12.0f, o.y + 12.0f);
    const float x = tarjeta.x + 14.0f;
    // Content width is the tab width minus 2 × 12 of frame and 2 × 14 of margin: 400 gives 348. It
    // never drops below 1.
    const float cw = std::max(1.0f, ancho - 24.0f - 28.0f);
    float y = tarjeta.y + 14.0f;
    // Draws one wrapped line at `y`, then moves `y` down by its measured height plus the 6 px gap.
    auto linea = [&](Familia f, float tam, ImU32 col, std::string_view t) {
        texto(reg, dl, f, tam, ImVec2(x, y), col, t, cw);
        y += medir(f, tam, t, cw).y + 6.0f;
    };

    linea(Familia::Negrita, 14.0f, color_texto(), "API key de Anthropic");
    linea(Familia::Proporcional, TAM_LINEA, color_texto_tenue(), explicacion_llave(llavero_para_la_llave(app)));
    const bool guardada = muestra_llave_guardada(e);
    // The saved key's line, and the clear link further down, appear only when
    // `muestra_llave_guardada` is true.
    if (guardada) linea(Familia::Proporcional, TAM_LINEA, ACENTO, linea_llave_guardada(*e.llave));

    // The field and its button.
    bool enviar = false;
    {
        // The block limits the field's font and style objects to the field.
        ConFuente cf(Familia::Proporcional, TAM_CUERPO);
        EstiloCampo estilo;
        // Vertical padding centres TAM_CUERPO text in a field ALTO_CAMPO_LLAVE tall.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10.0f, (ALTO_CAMPO_LLAVE - TAM_CUERPO) / 2.0f));
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        // Leaves 90 px on the right: the 82 px button plus an 8 px gap.
        ImGui::SetNextItemWidth(std::max(1.0f, cw - 90.0f));
        const std::string pista = pista_llave();
        // Edits `e.texto_llave` directly; the password flag masks what is shown.
        ImGui::InputTextWithHint("##API key", pista.c_str(), &e.texto_llave, ImGuiInputTextFlags_Password);
        ImGui::PopStyleVar();
        anotar_item(reg, "campo:API key");
        borde_campo(ImGui::IsItemHovered(), ImGui::IsItemActive());
        // Enter ends editing of a single-line field, so the press is checked on the frame the
        // field is deactivated; `false` ignores key repeat.
        const bool enter = ImGui::IsItemDeactivated() &&
                           (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
        if (enter && puede_enviar_llave(e)) enviar = true;
    }
    // Read again after the field, since typing this frame may have changed whether the key can be
    // sent.
    const bool puede = puede_enviar_llave(e);
    // While models are being received, the button reads "Validando…", and it is noted under that
    // label.
    BotonTema b = boton_tema(e.receptor_modelos ? "Validando…" : "Guardar", true);
    b.minimo = ImVec2(ANCHO_BOTON_LLAVE, ALTO_CAMPO_LLAVE);
    ImGui::SetCursorScreenPos(ImVec2(x + cw - ANCHO_BOTON_LLAVE, y));
    ImGui::BeginDisabled(!puede);
    // `puede` is checked again besides the disabled state, so a click can never send an unsendable
    // key.
    if (b.mostrar().pulsado && puede) enviar = true;
    ImGui::EndDisabled();
    anotar_item(reg, b.texto, puede);
    y += ALTO_CAMPO_LLAVE + 6.0f;

    if (e.mensaje_llave) linea(Familia::Proporcional, TAM_LINEA, color_error(), *e.mensaje_llave);
    bool borrar = false;
    if (guardada) {
        constexpr const char* BORRAR = "Borrar la llave guardada";
        const ImVec2 t = medir(Familia::Proporcional, TAM_LINEA, BORRAR);
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        // An invisible button sized to the text, with the text and a 1 px underline drawn over it
        // as a link.
        borrar = ImGui::InvisibleButton("##Borrar la llave guardada", t);
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        anotar_item(reg, BORRAR);
        texto(reg, dl, Familia::Proporcional, TAM_LINEA, ImVec2(x, y), color_error(), BORRAR);
        dl->AddLine(ImVec2(x, y + t.y - 1.0f), ImVec2(x + t.x, y + t.y - 1.0f), color_error(), 1.0f);
        y += t.y + 6.0f;
    }
    // Swaps the last item's 6 px gap for the card's 14 px bottom margin.
    y += 14.0f - 6.0f;
    // The card's border is drawn after its content, with the height known only now.
    dl->AddRect(tarjeta, ImVec2(tarjeta.x + ancho - 24.0f, y), color_borde(), 6.0f, 0, 1.0f);
    ir_a(ImVec2(o.x, y + 12.0f));

    if (enviar) enviar_formulario_llave(app);
    // Both actions run after the card is drawn, so the card itself still shows the state from
    // before the click.
    if (borrar) borrar_llave(app);
}

// ---- Transcript ----

Medida medir_entrada(const EntradaChat& entrada, float w) {
    Medida m;
    // The variant index and the text length are stored so `entradas` can tell whether this cached
    // size still fits the entry.
    m.tipo = entrada.index();
    m.bytes = texto_de_entrada(entrada).size();
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, chat::Usuario> || std::is_same_v<T, chat::Respuesta>) {
                // Bubbles wrap at 90% of the column and pad 11 px on each side and 7 px above and
                // below.
                const ImVec2 t = medir(Familia::Proporcional, TAM_ENTRADA, v.texto, 0.9f * w);
                m.ancho = t.x + 22.0f;
                m.alto = t.y + 14.0f;
                // User bubbles are right-aligned: with a column of 300 and text 120 wide, the
                // bubble is 142 wide and starts at x = 158.
                m.x = std::is_same_v<T, chat::Usuario> ? w - m.ancho : 0.0f;
            } else if constexpr (std::is_same_v<T, chat::Fallo>) {
                const ImVec2 t = medir(Familia::Proporcional, TAM_FALLO, v.texto, w);
                // Error boxes are the full column plus 22 px of margin, with the text wrapped at
                // the full column width.
                m.ancho = w + 22.0f;
                m.alto = t.y + 16.0f;
            } else {
                // Other kinds are a one-line pill: a glyph, two spaces and the entry's text,
                // wrapped 20 px inside the column, with 10 px of side padding and 3 px above and
                // below.
                const std::string linea = rellenar("{}  {}", {ICONO_DETENER, texto_de_entrada(entrada)});
                const ImVec2 t = medir(Familia::Proporcional, TAM_LINEA, linea, std::max(1.0f, w - 20.0f));
                m.ancho = t.x + 20.0f;
                m.alto = t.y + 6.0f;
            }
        },
        entrada);
    return m;
}

void dibujar_entrada(RegistroPestanaAgente* reg, const EntradaChat& entrada, ImVec2 a, const Medida& m, float w) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 b(a.x + m.ancho, a.y + m.alto);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, chat::Usuario>) {
                // User bubbles use a fixed green fill with white text, whatever the theme.
                dl->AddRectFilled(a, b, rgb(0x16a34a), 8.0f);
                texto(reg, dl, Familia::Proporcional, TAM_ENTRADA, ImVec2(a.x + 11.0f, a.y + 7.0f), BLANCO, v.texto,
                      0.9f * w);
            } else if constexpr (std::is_same_v<T, chat::Respuesta>) {
                dl->AddRectFilled(a, b, color_fondo(), 8.0f);
                texto(reg, dl, Familia::Proporcional, TAM_ENTRADA, ImVec2(a.x + 11.0f, a.y + 7.0f), color_texto(),
                      v.texto, 0.9f * w);
            } else if constexpr (std::is_same_v<T, chat::Fallo>) {
                // The box is the column plus its margins; only the window's
                // own edge clips it, so the text itself is never cut.
                ImGuiWindow* ventana = ImGui::GetCurrentWindow();
                dl->PushClipRect(ventana->InnerRect.Min, ventana->InnerRect.Max, true);
                dl->AddRectFilled(a, b, por_tema(rgb(0x3b1313), rgb(0xfee2e2)), 6.0f);
                texto(reg, dl, Familia::Proporcional, TAM_FALLO, ImVec2(a.x + 11.0f, a.y + 8.0f), color_error(), v.texto,
                      w);
                dl->PopClipRect();
            } else {
                const bool error = [&] {
                    // Only an action entry can be an error; other pill kinds never are.
                    if constexpr (std::is_same_v<T, chat::Accion>) return v.es_error;
                    return false;
                }();
                const char* glifo = ICONO_DETENER;
                ImU32 borde = color_borde();
                ImU32 col = color_texto_tenue();
                if constexpr (std::is_same_v<T, chat::Accion>) {
                    // Actions get a close glyph when they failed and a pencil otherwise; the
                    // remaining kinds keep the stop glyph.
                    glifo = error ? ICONO_CERRAR : ICONO_LAPIZ;
                    if (error) {
                        borde = por_tema(rgb(0x3b1313), rgb(0xfee2e2));
                        col = color_error();
                    }
                }
                // Corners are floored and the rounding is half the height, so the pill has round
                // ends.
                dl->AddRect(ImVec2(std::floor(a.x), std::floor(a.y)), ImVec2(std::floor(b.x), std::floor(b.y)), borde,
                            std::floor(m.alto / 2.0f), 0, 1.0f);
                const std::string linea = rellenar("{}  {}", {glifo, texto_de_entrada(entrada)});
                texto(reg, dl, Familia::Proporcional, TAM_LINEA, ImVec2(a.x + 10.0f, a.y + 3.0f), col, linea,
                      std::max(1.0f, w - 20.0f));
            }
        },
        entrada);
}

// The entries: sizes remembered while the column keeps its width, and only
// those in view drawn. A right click on one copies its text.
void entradas(Aplicacion& app, float w) {
    const std::vector<EntradaChat>& chat = app.estado_agente.chat;
    RegistroPestanaAgente* const reg = app.estado_agente.registro;
    MemoriaPestana& mem = vista_agente(app);
    const ImFont* fu = fuente(Familia::Proporcional, TAM_ENTRADA);
    // Any change of width or font invalidates every cached size.
    if (mem.ancho != w || mem.fuente != fu) {
        mem.medidas.clear();
        mem.ancho = w;
        mem.fuente = fu;
    }
    // Drops the sizes of entries that no longer exist.
    if (mem.medidas.size() > chat.size()) mem.medidas.resize(chat.size());
    for (std::size_t i = 0; i < chat.size(); ++i) {
        if (i < mem.medidas.size()) {
            const Medida& m = mem.medidas[i];
            // A kept size must match the entry's kind and byte length. Otherwise this size and all
            // later ones are dropped and measured again from here; for example, a reply that grew
            // while arriving gets a new height.
            if (m.tipo == chat[i].index() && m.bytes == texto_de_entrada(chat[i]).size()) continue;
            mem.medidas.resize(i);
        }
        mem.medidas.push_back(medir_entrada(chat[i], w));
    }

    const float x0 = ImGui::GetCursorScreenPos().x;
    std::optional<std::size_t> copiar;
    for (std::size_t i = 0; i < chat.size(); ++i) {
        const Medida& m = mem.medidas[i];
        const ImVec2 p = ImGui::GetCursorScreenPos();
        // Entries out of view are replaced by a Dummy of the same height, so the scroll range
        // stays the same while nothing is drawn.
        if (!ImGui::IsRectVisible(ImVec2(std::max(w, m.x + m.ancho), m.alto))) {
            ImGui::Dummy(ImVec2(w, m.alto));
            continue;
        }
        const ImVec2 a(x0 + m.x, p.y);
        ImGui::SetCursorScreenPos(a);
        ImGui::PushID(static_cast<int>(i));
        // The invisible button answers only the right mouse button; the copy is done after the
        // loop.
        if (ImGui::InvisibleButton("##entrada", marco_de(m), ImGuiButtonFlags_MouseButtonRight)) copiar = i;
        ImGui::PopID();
        // Noted as "entrada:<index>", counting from 0.
        anotar_item(reg, rellenar("entrada:{}", {entero_a_texto(static_cast<std::int64_t>(i))}));
        dibujar_entrada(reg, chat[i], a, m, w);
    }
    if (copiar) {
        // Copies the whole text of the entry and shows a toast.
        app.puertos.portapapeles->escribir(texto_de_entrada(chat[*copiar]));
        mostrar_aviso(app, "Texto copiado", TipoAviso::Info);
    }
}

void indicador_ocupado(Aplicacion& app, float w) {
    const EstadoAgente& e = app.estado_agente;
    RegistroPestanaAgente* const reg = e.registro;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const std::string estado = texto_estado_ocupado(e);
    const std::string segundos = texto_segundos(segundos_turno(e, app.ahora()));
    // An empty seconds text takes no width and no extra gap.
    const ImVec2 ts = segundos.empty() ? ImVec2(0, 0) : medir(Familia::Proporcional, TAM_LINEA, segundos);
    // Fixed width: 2 × 11 of padding, the 15 px avatar, a gap, the 34 px of dots, a gap, and the
    // seconds with their gap when present.
    const float fijo = 22.0f + 15.0f + ESPACIO + 34.0f + ESPACIO + (segundos.empty() ? 0.0f : ESPACIO + ts.x);
    // The status text wraps in whatever width is left, never less than 40 px.
    const float envoltura = std::max(40.0f, w - fijo);
    const ImVec2 te = medir(Familia::Proporcional, TAM_CUERPO, estado, envoltura);
    // The row is as tall as the tallest of the avatar, the dots and the two texts; the box adds 9
    // px above and below.
    const float alto_fila = std::max({15.0f, 14.0f, te.y, ts.y});
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + fijo + te.x, a.y + 18.0f + alto_fila);
    // The space is reserved first, so the fill and its contents are drawn inside the area the
    // layout counted.
    ImGui::Dummy(ImVec2(b.x - a.x, b.y - a.y));
    anotar_item(reg, etiqueta_ocupado(e));
    dl->AddRectFilled(a, b, color_fondo(), 8.0f);

    const float cy = a.y + 9.0f + alto_fila / 2.0f;
    float x = a.x + 11.0f;
    const ImVec2 av = medir(Familia::Iconos, 15.0f, ICONO_AGENTE);
    texto(reg, dl, Familia::Iconos, 15.0f, ImVec2(x + (15.0f - av.x) / 2.0f, cy - av.y / 2.0f), ACENTO, ICONO_AGENTE);
    x += 15.0f + ESPACIO;
    const double t = ImGui::GetTime();
    for (int k = 0; k < 3; ++k) {
        const ColorPremultiplicado c = color_punto(t, k);
        // Three 8 × 8 squares centred at 5, 17 and 29 px, filling the 34 px slot; each square's
        // colour comes from `color_punto` with the time and its index.
        const float px = x + 5.0f + 12.0f * static_cast<float>(k);
        dl->AddRectFilled(ImVec2(px - 4.0f, cy - 4.0f), ImVec2(px + 4.0f, cy + 4.0f),
                          recto_de_premultiplicado(c.r, c.g, c.b, c.a), 2.0f);
    }
    x += 34.0f + ESPACIO;
    texto(reg, dl, Familia::Proporcional, TAM_CUERPO, ImVec2(x, cy - te.y / 2.0f), color_texto(), estado, envoltura);
    if (!segundos.empty()) {
        x += te.x + ESPACIO;
        texto(reg, dl, Familia::Proporcional, TAM_LINEA, ImVec2(x, cy - ts.y / 2.0f), color_pista(), segundos);
    }
}

void estado_vacio_agente(const EstadoAgente& e, float w, std::optional<std::string>& pendiente) {
    RegistroPestanaAgente* const reg = e.registro;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImFont* titulo = fuente_espaciada(Familia::Negrita, 19.0f, ESPACIADO_PREGUNTA);
    // Falls back to the current font when no spaced bold font is available.
    if (titulo == nullptr) titulo = ImGui::GetFont();
    texto_con(reg, dl, titulo, 19.0f, p, color_texto(), TITULO_VACIO, w);
    // The text is drawn by hand, so a Dummy of its measured height moves the cursor below it.
    ImGui::Dummy(ImVec2(w, medir(titulo, 19.0f, TITULO_VACIO, w).y));
    p = ImGui::GetCursorScreenPos();
    const std::string explicacion = texto_atajo(EXPLICACION_VACIO);
    texto(reg, dl, Familia::Proporcional, TAM_CUERPO, p, color_texto_tenue(), explicacion, w);
    ImGui::Dummy(ImVec2(w, medir(Familia::Proporcional, TAM_CUERPO, explicacion, w).y));
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4.0f);
    // Disabled while busy; the click is checked against `ocupado` as well.
    ImGui::BeginDisabled(e.ocupado);
    for (const char* s : SUGERENCIAS) {
        BotonTema b = boton_tema(s, false);
        b.minimo = ImVec2(w, 36.0f);
        // A narrow column keeps the buttons its width: the side margins give
        // way first, then the text takes a smaller baked size.
        for (float tam : {TAM_BOTON, 13.0f, TAM_LINEA}) {
            b.tamano_texto = tam;
            const float t = medir(Familia::Proporcional, tam, s).x;
            b.relleno_x = std::clamp((w - t) / 2.0f, 2.0f, 12.0f);
            // Stops at the first size whose text fits with its padding. For example, a column of
            // 200 and text 150 wide gives padding clamped from 25 down to 12, and 174 ≤ 200 fits.
            // If no size fits, the smallest one is kept.
            if (t + 2.0f * b.relleno_x <= w) break;
        }
        // Only picked here; `pestana_agente` sends it once the tab is drawn.
        if (b.mostrar().pulsado && !e.ocupado) pendiente = s;
        anotar_item(reg, s, !e.ocupado);
    }
    ImGui::EndDisabled();
}

void historial_agente(Aplicacion& app, std::optional<std::string>& pendiente) {
    EstadoAgente& e = app.estado_agente;
    RegistroPestanaAgente* const reg = e.registro;
    const float w = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    if (e.chat.empty()) {
        estado_vacio_agente(e, w, pendiente);
    } else {
        entradas(app, w);
    }
    // While busy, the indicator takes the revert button's place; the button shows only when
    // `copia_revertir` is set.
    if (e.ocupado) {
        indicador_ocupado(app, w);
    } else if (e.copia_revertir) {
        const std::string t = rellenar("{}  Revertir cambios del agente", {ICONO_DESHACER});
        if (boton_tema(t).mostrar().pulsado) revertir_cambios_agente(app);
        anotar_item(reg, t);
    }
}

// ---- Message box ----

void caja_mensaje_agente(Aplicacion& app, float ancho, std::optional<std::string>& pendiente) {
    EstadoAgente& e = app.estado_agente;
    RegistroPestanaAgente* const reg = e.registro;
    MemoriaPestana& mem = vista_agente(app);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const ImVec2 a(o.x + 12.0f, o.y + 12.0f);
    const float rw = std::max(1.0f, ancho - 24.0f);
    // Leaves 92 px on the right: the 84 px button plus an 8 px gap.
    const ImVec2 tam_campo(std::max(1.0f, rw - 92.0f), ALTO_CAJA);

    ImGui::SetCursorScreenPos(a);
    {
        ConFuente cf(Familia::Proporcional, TAM_CUERPO);
        EstiloCampo estilo;
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10.0f, 8.0f));
        const char* ID = "##Mensaje para Claude";
        // The field keeps its own copy while it has the keyboard: a text
        // changed elsewhere (sent, or put back by a stop) is read again.
        const ImGuiID id = ImGui::GetID(ID);
        const ImGuiIO& io = ImGui::GetIO();
        // Read before the field, because the field itself reacts to Esc in the same frame.
        const bool esc = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
        // When the active field's text was changed elsewhere since last frame, focus is dropped
        // and asked for again so the field reloads from `texto_mensaje`. The flag then sends the
        // caret to the end.
        if (ImGui::GetActiveID() == id && e.texto_mensaje != mem.caja) {
            ImGui::ClearActiveID();
            ImGui::SetKeyboardFocusHere();
            mem.caja_al_final = true;
        }
        // Runs on every callback while the field is active, but moves the caret and collapses the
        // selection to the end only once per request, then clears the flag.
        auto al_final = [](ImGuiInputTextCallbackData* d) {
            bool& pendiente = *static_cast<bool*>(d->UserData);
            if (pendiente) {
                d->CursorPos = d->SelectionStart = d->SelectionEnd = d->BufTextLen;
                pendiente = false;
            }
            return 0;
        };
        const bool estaba_activo = ImGui::GetActiveID() == id;
        // Esc makes ImGui put back the text the field had when it took the
        // keyboard; here Esc only lets go of it (and stops a turn), the draft stays.
        std::string borrador;
        if (estaba_activo && esc) borrador = e.texto_mensaje;
        OpcionesCampo campo;
        campo.multilinea = true;
        campo.tamano = tam_campo;
        campo.banderas = ImGuiInputTextFlags_CallbackAlways;
        campo.llamada = al_final;
        campo.datos = &mem.caja_al_final;
        entrada_texto(ID, e.texto_mensaje, campo);
        if (estaba_activo && esc) e.texto_mensaje = std::move(borrador);
        // Kept for the next frame's comparison above.
        mem.caja = e.texto_mensaje;
        ImGui::PopStyleVar();
        const bool activo = ImGui::IsItemActive();
        anotar_item(reg, "Mensaje para Claude");
        borde_campo(ImGui::IsItemHovered(), activo);
        // The hint is drawn over the empty field and wrapped 10 px inside each side.
        if (e.texto_mensaje.empty()) {
            const std::string_view pista = pista_mensaje(e.ocupado);
            texto(reg, dl, Familia::Proporcional, TAM_CUERPO, ImVec2(a.x + 10.0f, a.y + 8.0f), color_pista(), pista,
                  tam_campo.x - 20.0f);
        }
        // Either the window's own Enter event or ImGui's key state counts; with Shift held, Enter
        // does not send.
        const bool enter = mem.enter || ((ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                          ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)) &&
                                         !io.KeyShift);
        // Cleared once read, so one press counts in one frame only.
        mem.enter = false;
        // Sends only while idle and while the field has the keyboard.
        if (!e.ocupado && activo && enter) pendiente = e.texto_mensaje;
    }

    const ImVec2 pb(a.x + rw - ANCHO_BOTON_CAJA, a.y);
    ImGui::SetCursorScreenPos(pb);
    // While busy, the button is a red stop button drawn by hand over an invisible button.
    if (e.ocupado) {
        const ImVec2 tam(ANCHO_BOTON_CAJA, ALTO_CAJA);
        const bool clic = ImGui::InvisibleButton("##Detener al agente", tam);
        const bool sobre = ImGui::IsItemHovered();
        anotar_item(reg, "Detener al agente");
        ayuda_emergente(AYUDA_DETENER);
        if (sobre) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        dl->AddRectFilled(pb, ImVec2(pb.x + tam.x, pb.y + tam.y), color_error(), 4.0f);
        const std::string t = rellenar("{}  Detener", {ICONO_DETENER});
        const ImVec2 s = medir(Familia::Proporcional, TAM_BOTON, t);
        texto(reg, dl, Familia::Proporcional, TAM_BOTON, ImVec2(pb.x + (tam.x - s.x) / 2.0f, pb.y + (tam.y - s.y) / 2.0f),
              color_texto(), t);
        // The stop runs after the button is drawn.
        if (clic) detener_agente(app);
    } else {
        const bool puede = puede_enviar_mensaje(e);
        BotonTema b = boton_tema("Enviar", true);
        b.minimo = ImVec2(ANCHO_BOTON_CAJA, ALTO_CAJA);
        ImGui::BeginDisabled(!puede);
        if (b.mostrar().pulsado && puede) pendiente = e.texto_mensaje;
        ImGui::EndDisabled();
        anotar_item(reg, "Enviar", puede);
    }
    // The box's row is 12 + 42 + 12 = 66 px tall from its top.
    ir_a(ImVec2(o.x, a.y + ALTO_CAJA + 12.0f));
}

}  // namespace

VistaAgente& vista_agente(Aplicacion& app) {
    auto& v = app.estado_agente.vista;
    // Created on first use; a new conversation resets `vista`, and the next call makes a fresh
    // one.
    if (!v) v = std::make_shared<VistaAgente>();
    return *v;
}

void pestana_agente(Aplicacion& app) {
    EstadoAgente& e = app.estado_agente;
    RegistroPestanaAgente* const reg = e.registro;
    // Held for the whole frame: "Nueva conversación", clicked in this frame,
    // drops the tab's memory while the rest of the frame still uses it.
    vista_agente(app);
    // This copy keeps the memory alive until the frame ends, even after the state's pointer is
    // replaced.
    const std::shared_ptr<VistaAgente> memoria = e.vista;
    MemoriaPestana& mem = *memoria;
    // No vertical item spacing, so rows are placed by their own offsets.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ESPACIO, 0.0f));
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    // Set by a suggestion, the send button or Enter; sent after the box.
    std::optional<std::string> pendiente;

    barra_agente(app, ancho);
    separador(ancho);
    if (e.mostrar_llave) panel_llave(app, ancho);

    // Leaves 66 px for the message box (12 + 42 + 12), and the transcript is never shorter than 60
    // px.
    const float alto = std::max(ImGui::GetContentRegionAvail().y - 66.0f, 60.0f);
    // Returns to the tab's left edge, wherever the header or key card left the cursor.
    ImGui::SetCursorScreenPos(ImVec2(o.x, ImGui::GetCursorScreenPos().y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    const bool visible =
        ImGui::BeginChild("##historial", ImVec2(ancho, alto), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    // Popped right after BeginChild, so only the child window picks up its padding and transparent
    // background.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (visible) {
        // Inside the transcript, items are 8 px apart both ways.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ESPACIO, ESPACIO));
        historial_agente(app, pendiente);
        ImGui::PopStyleVar();
        // Kept at the bottom while it is there, and taken there by a new
        // entry; the empty state reads from its top.
        const bool nuevas = e.chat.size() != mem.entradas;
        mem.entradas = e.chat.size();
        if (e.chat.empty() && !e.ocupado) {
            // An idle empty transcript goes back to the top when the count changes.
            if (nuevas) ImGui::SetScrollY(0.0f);
        } else if (nuevas || ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f) {
            ImGui::SetScrollHereY(1.0f);
        }
    }
    // EndChild is called whether or not the child is visible.
    ImGui::EndChild();
    anotar_item(reg, "historial");

    separador(ancho);
    caja_mensaje_agente(app, ancho, pendiente);
    ImGui::PopStyleVar();

    // Sent only after the whole tab is drawn, whichever of the suggestion, Enter or the send
    // button set it.
    if (pendiente) enviar_mensaje_agente(app, *pendiente);
    // While busy, a repaint is asked for every 50 ms so the dots, spinner and seconds keep moving
    // without input.
    if (e.ocupado) app.puertos.ventana->pedir_repintado(std::chrono::milliseconds(50));
}

}  // namespace tolvani
