#include "estilo/widgets.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include <imgui_internal.h>

#include "estilo/campo_unicode.hpp"
#include "estilo/memoria_contexto.hpp"
#include "estilo/texto_atajo.hpp"
#include "estilo/tema.hpp"
#include "estilo/trazo.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

namespace {

// The widgets' memory between frames, owned by the ImGui context whose ids
// and clock it follows.
struct MemoriaWidgets {
    std::optional<double> marco_pedido;  // the earliest frame asked for since the window last took it
    RetrasoAyuda retraso;
};

MemoriaWidgets* memoria_widgets() { return memoria_de_contexto<MemoriaWidgets>(ImHashStr("tolvani/widgets")); }

void texto_en(ImDrawList* dl, ImFont* f, float tamano, ImVec2 pos, ImU32 col, std::string_view texto,
              float envoltura = 0.0f) {
    if (f == nullptr) f = ImGui::GetFont();
    dibujar_texto(dl, f, tamano, pos, col, texto, envoltura);
}

// Fill and border of one of our buttons, by state.
void marco_boton(ImDrawList* dl, ImVec2 a, ImVec2 b, bool destacado, bool sobre, bool activo) {
    ImU32 relleno = destacado ? color_texto() : (activo ? color_realce() : color_superficie());
    ImU32 borde = (destacado || sobre || activo) ? color_texto() : color_borde();
    dl->AddRectFilled(a, b, con_alfa(relleno), 4.0f);
    dl->AddRect(a, b, con_alfa(borde), 4.0f, 0, 1.0f);
}

}  // namespace

// ---- Hover texts ----

bool RetrasoAyuda::actualizar(ImGuiID id, bool sobre, double ahora) {
    if (!sobre) {
        if (id == id_) id_ = 0;
        return false;
    }
    if (id != id_) {
        id_ = id;
        desde_ = ahora;
    }
    // The small allowance keeps "exactly 0.35 s" due despite rounding.
    return ahora - desde_ >= RETRASO_AYUDA - 1e-9;
}

std::optional<double> RetrasoAyuda::falta(double ahora) const {
    if (id_ == 0) return std::nullopt;
    const double f = RETRASO_AYUDA - (ahora - desde_);
    if (f <= 1e-9) return std::nullopt;
    return f;
}

RetrasoAyuda& retraso_ayuda() {
    MemoriaWidgets* m = memoria_widgets();
    IM_ASSERT(m != nullptr && "retraso_ayuda sin contexto de ImGui");
    return m->retraso;
}

namespace {

// The shared hover text: shown after the usual delay, asking for the frame
// in which it becomes due. A literal text (user values) is wrapped and never
// read as a shortcut.
bool ayuda_comun(std::string_view texto, bool literal) {
    // Disabled items too: their text says why they are disabled.
    const bool sobre = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    ImGuiID id = ImGui::GetItemID();
    if (id == 0) {
        // Items without an id (plain texts): their rectangle names them.
        const ImVec2 a = ImGui::GetItemRectMin();
        const float r[2] = {a.x, a.y};
        const char* b = reinterpret_cast<const char*>(r);
        id = ImGui::GetID(b, b + sizeof r);
    }
    const double ahora = ImGui::GetTime();
    const bool mostrar = retraso_ayuda().actualizar(id, sobre, ahora);
    if (sobre && !mostrar) {
        if (auto f = retraso_ayuda().falta(ahora)) pedir_marco_en(*f);
    }
    if (mostrar) {
        // Lists draw with no window padding; the hover text keeps the theme's.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, RELLENO_VENTANA);
        ImGui::BeginTooltip();
        ImGui::PopStyleVar();
        if (literal) {
            ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
            texto_sin_formato(texto);
            ImGui::PopTextWrapPos();
        } else {
            const std::string t = texto_atajo(texto);
            texto_sin_formato(t);
        }
        ImGui::EndTooltip();
    }
    return mostrar;
}

}  // namespace

bool ayuda_emergente(std::string_view texto) { return ayuda_comun(texto, false); }
bool ayuda_literal(std::string_view texto) { return ayuda_comun(texto, true); }

// ---- Repaint requests ----

void pedir_marco_en(double segundos) {
    MemoriaWidgets* m = memoria_widgets();
    if (m == nullptr) return;
    segundos = std::max(0.0, segundos);
    if (!m->marco_pedido || segundos < *m->marco_pedido) m->marco_pedido = segundos;
}

std::optional<double> tomar_marco_pedido() {
    MemoriaWidgets* m = memoria_widgets();
    if (m == nullptr) return std::nullopt;
    return std::exchange(m->marco_pedido, std::nullopt);
}

// ---- Lists ----

bool lista_abierta() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); }

void cerrar_listas() { ImGui::ClosePopupsExceptModals(); }

// ---- Layouts by a measure of an earlier frame ----

void medida_cambiada() { pedir_marco_en(0.0); }

bool recordar_medida(ImGuiStorage& memoria, ImGuiID clave, float medida, float sin_medida) {
    if (!(std::fabs(medida - memoria.GetFloat(clave, sin_medida)) > 0.5f)) return false;
    memoria.SetFloat(clave, medida);
    medida_cambiada();
    return true;
}

void asentar_ventana_actual() {
    const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
    // The extent ImGui will take from this frame, as it reckons it (whole
    // points towards zero), beside the one it laid this frame out by.
    const auto entero = [](float v) { return static_cast<float>(static_cast<int>(v)); };
    const ImVec2 a = w->DC.CursorStartPos;
    const ImVec2 b = w->DC.CursorMaxPos;
    const ImVec2 c(std::max(b.x, w->DC.IdealMaxPos.x), std::max(b.y, w->DC.IdealMaxPos.y));
    const auto movido = [&](ImVec2 ahora, ImVec2 antes, ImVec2 explicito) {
        const float x = explicito.x != 0.0f ? explicito.x : entero(ahora.x);
        const float y = explicito.y != 0.0f ? explicito.y : entero(ahora.y);
        return std::fabs(x - antes.x) > 0.5f || std::fabs(y - antes.y) > 0.5f;
    };
    if (w->Hidden || movido(ImVec2(b.x - a.x, b.y - a.y), w->ContentSize, w->ContentSizeExplicit) ||
        movido(ImVec2(c.x - a.x, c.y - a.y), w->ContentSizeIdeal, w->ContentSizeExplicit))
        medida_cambiada();
}

// ---- Buttons ----

BotonTema boton_tema(std::string_view texto, bool destacado) {
    BotonTema b;
    b.texto = std::string(texto);
    b.destacado = destacado;
    return b;
}

ImVec2 BotonTema::tamano() const {
    const ImVec2 t = medir(fuente(Familia::Proporcional, tamano_texto), tamano_texto, texto);
    return ImVec2(std::max(minimo.x, t.x + 2.0f * relleno_x), std::max(minimo.y, t.y + 10.0f));
}

Interaccion BotonTema::mostrar() const {
    ImFont* f = fuente(Familia::Proporcional, tamano_texto);
    const ImVec2 tam = tamano();
    const ImVec2 t = medir(f, tamano_texto, texto);
    const ImVec2 a = entero(ImGui::GetCursorScreenPos());

    Interaccion r;
    ImGui::PushID(texto.data(), texto.data() + texto.size());
    r.pulsado = ImGui::InvisibleButton("##boton", tam);
    r.sobre = ImGui::IsItemHovered();
    r.activo = ImGui::IsItemActive();
    ImGui::PopID();

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 b = suma(a, tam);
    marco_boton(dl, a, b, destacado, r.sobre, r.activo);
    const ImU32 col = destacado ? color_superficie() : color_texto();
    texto_en(dl, f, tamano_texto, entero(ImVec2(a.x + (tam.x - t.x) / 2.0f, a.y + (tam.y - t.y) / 2.0f)),
             con_alfa(col), texto);
    if (r.sobre) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return r;
}

Interaccion zona_boton_icono(const char* icono, std::string_view ayuda, ImVec2 tam) {
    Interaccion r;
    ImGui::PushID(icono);
    ImGui::PushID(ayuda.data(), ayuda.data() + ayuda.size());
    r.pulsado = ImGui::InvisibleButton("##icono", tam);
    r.sobre = ImGui::IsItemHovered();
    r.activo = ImGui::IsItemActive();
    ayuda_emergente(ayuda);
    ImGui::PopID();
    ImGui::PopID();
    return r;
}

Interaccion boton_icono(const char* icono, std::string_view ayuda, bool relleno) {
    const Familia fam = relleno ? Familia::IconosRelleno : Familia::Iconos;
    ImFont* f = fuente(fam, TAM_ICONO_BOTON);
    const std::string_view glifo(icono);
    const ImVec2 t = medir(f, TAM_ICONO_BOTON, glifo);
    const ImVec2 tam(std::max(LADO_BOTON_ICONO, t.x + 8.0f), std::max(LADO_BOTON_ICONO, t.y + 8.0f));
    const ImVec2 a = entero(ImGui::GetCursorScreenPos());

    const Interaccion r = zona_boton_icono(icono, ayuda, tam);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    marco_boton(dl, a, suma(a, tam), false, r.sobre, r.activo);
    texto_en(dl, f, TAM_ICONO_BOTON, entero(ImVec2(a.x + (tam.x - t.x) / 2.0f, a.y + (tam.y - t.y) / 2.0f)),
             con_alfa(color_texto()), glifo);
    if (r.sobre) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return r;
}

// ---- Text field ----

EstiloCampo::EstiloCampo() {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, a_vec4(color_fondo()));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, a_vec4(color_fondo()));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, a_vec4(color_fondo()));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12.0f, 8.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4.0f);
}

EstiloCampo::~EstiloCampo() {
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(3);
}

void borde_campo(bool sobre, bool con_foco) {
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A border at rest too: in the light theme the field's fill alone hardly
    // shows on the white card.
    if (con_foco) {
        dl->AddRect(a, b, con_alfa(ACENTO), 4.0f, 0, GROSOR_BORDE_SELECCION);
    } else {
        dl->AddRect(a, b, con_alfa(sobre ? color_texto_tenue() : color_borde()), 4.0f, 0, 1.0f);
    }
}

Interaccion campo_texto(std::string& texto, std::string_view etiqueta, std::string_view pista, float tamano,
                        float ancho) {
    ConFuente cf(Familia::Proporcional, tamano);
    EstiloCampo estilo;
    const std::string id = "##" + std::string(etiqueta);
    ImGui::SetNextItemWidth(ancho);
    Interaccion r;
    const std::string p(pista);
    OpcionesCampo o;
    if (!p.empty()) o.pista = p.c_str();
    r.cambiado = entrada_texto(id.c_str(), texto, o);
    r.sobre = ImGui::IsItemHovered();
    r.activo = ImGui::IsItemActive();
    r.foco_ganado = ImGui::IsItemActivated();
    r.foco_perdido = ImGui::IsItemDeactivated();
    // A one-line field gives up the keyboard on Enter.
    r.enter = r.foco_perdido && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                 ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
    r.pulsado = r.enter;
    borde_campo(r.sobre, r.activo);
    return r;
}

// ---- Floating labels ----

float ancho_envoltura_aviso(float ancho_pantalla) { return std::min(ANCHO_MAX_AVISO, ancho_pantalla); }

CajaAviso caja_aviso(ImVec2 pantalla, ImVec2 texto) {
    const ImVec2 tam(texto.x + 32.0f, texto.y + 20.0f);
    return {entero(ImVec2((pantalla.x - tam.x) / 2.0f, pantalla.y - ALTURA_AVISO - tam.y)), tam};
}

namespace {

// A framed, non-interactive window on the tooltip layer (above every other
// window), placed exactly; its text is drawn white.
void etiqueta_flotante(const char* nombre, ImVec2 pos, ImVec2 tam, ImVec2 margen, ImU32 relleno, ImFont* f,
                       float tamano, std::string_view texto, float envoltura) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(tam);
    ImGui::PushStyleColor(ImGuiCol_PopupBg, a_vec4(relleno));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margen);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 4.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
    const ImGuiWindowFlags banderas = ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoDecoration |
                                      ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav |
                                      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoMove;
    if (ImGui::Begin(nombre, nullptr, banderas)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        texto_en(ImGui::GetWindowDrawList(), f, tamano, ImVec2(pos.x + margen.x, pos.y + margen.y), BLANCO, texto,
                 envoltura);
    }
    ImGui::End();
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor();
}

}  // namespace

void aviso_flotante(std::string_view entero, bool es_error) {
    // As a hover text: a notice quoting a huge text shows its start and "…",
    // measured and wrapped every frame it stays.
    const std::string texto = texto_para_trazo(entero);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImFont* f = fuente(Familia::Proporcional, TAM_TEXTO_AVISO);
    const float envoltura = ancho_envoltura_aviso(vp->Size.x);
    const ImVec2 t = medir(f, TAM_TEXTO_AVISO, texto, envoltura);
    CajaAviso c = caja_aviso(vp->Size, t);
    c.pos = suma(c.pos, vp->Pos);
    etiqueta_flotante("##aviso", c.pos, c.tamano, ImVec2(16.0f, 10.0f), es_error ? color_error() : color_aviso(), f,
                      TAM_TEXTO_AVISO, texto, envoltura);
}

void etiqueta_arrastre(std::string_view texto, ImVec2 puntero) {
    constexpr float tam_texto = 13.0f;
    ImFont* f = fuente(Familia::Proporcional, tam_texto);
    const ImVec2 t = medir(f, tam_texto, texto);
    const ImVec2 margen(12.0f, 7.0f);
    const ImVec2 tam(t.x + 2.0f * margen.x, t.y + 2.0f * margen.y);
    // Right of the pointer on its own level: over the gap of the connector
    // where it drops, not over the captions of the blocks above and below.
    etiqueta_flotante("##arrastre", entero(suma(puntero, ImVec2(SEPARACION_ARRASTRE, -tam.y / 2.0f))), tam, margen,
                      color_aviso(), f, tam_texto, texto, 0.0f);
}

}  // namespace tolvani

namespace tolvani {

void marco_con_sombra(ImDrawList* dl, ImVec2 a, ImVec2 b, float radio, ImU32 relleno, ImU32 borde) {
    marco_con_sombra(dl, a, b, radio, relleno, borde, alfa_sombra());
}

void marco_con_sombra(ImDrawList* dl, ImVec2 a, ImVec2 b, float radio, ImU32 relleno, ImU32 borde,
                      std::uint8_t opacidad) {
    dl->PushClipRectFullScreen();
    // The blur as stacked rings, each a little wider and fainter; together
    // they add up to about the shadow's opacity under the frame.
    constexpr int capas = 8;
    const float paso = SOMBRA_DIFUMINADO / 2.0f / capas;
    const float alfa_capa = static_cast<float>(opacidad) / capas;
    for (int i = capas; i >= 1; --i) {
        const float e = paso * static_cast<float>(i);
        dl->AddRectFilled(ImVec2(a.x - e, a.y - e + SOMBRA_DESPLAZAMIENTO_Y),
                          ImVec2(b.x + e, b.y + e + SOMBRA_DESPLAZAMIENTO_Y),
                          IM_COL32(0, 0, 0, static_cast<int>(alfa_capa)), radio + e);
    }
    dl->AddRectFilled(a, b, relleno, radio);
    dl->AddRect(a, b, borde, radio, 0, 1.0f);
    dl->PopClipRect();
}

}  // namespace tolvani
