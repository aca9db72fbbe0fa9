// The help's body: eight sections and the about block.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include <imgui.h>

#include "app/constantes_sitio.hpp"
#include "dialogos/cuerpos.hpp"
#include "dialogos/formulario.hpp"
#include "dialogos/textos.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_atajo.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

namespace {

// Size of the about block's small lines and links; link hit boxes are this plus 2 tall.
constexpr float TAM_ACERCA = 12.5f;

float ancho_texto(Familia fam, float tamano, std::string_view t) {
    ImFont* f = fuente(fam, tamano);
    if (f == nullptr) f = ImGui::GetFont();
    // Uses the family's font or, when fuente gives null, the current one. FLT_MAX width and zero
    // wrap measure a single unwrapped line, rounded up to whole pixels.
    return std::ceil(f->CalcTextSizeA(tamano, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x);
}

// One centred line of text.
void linea_centrada(std::string_view t, Familia fam, float tamano, ImU32 color) {
    const float disponible = ImGui::GetContentRegionAvail().x;
    // Moves the cursor right by the gap desplazamiento_centrado computes from the free width and
    // the text width.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + desplazamiento_centrado(disponible, ancho_texto(fam, tamano, t)));
    ConFuente cf(fam, tamano);
    // The colour is pushed and popped around this one line only.
    ImGui::PushStyleColor(ImGuiCol_Text, a_vec4(color));
    texto_sin_formato(t);
    ImGui::PopStyleColor();
}

// enlaces_acerca_de: the three links, centred; the clicked one's index.
std::optional<std::size_t> enlaces_acerca_de() {
    const float sep = ImGui::GetStyle().ItemSpacing.x;
    float fila = 0.0f;
    for (std::size_t i = 0; i < ENLACES_SITIO.size(); ++i)
        fila += ancho_texto(Familia::Proporcional, TAM_ACERCA, ENLACES_SITIO[i].texto) + (i > 0 ? sep : 0.0f);
    const float desplazamiento = desplazamiento_centrado(ImGui::GetContentRegionAvail().x, fila);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + desplazamiento);
    std::optional<std::size_t> pulsado;
    ImFont* f = fuente(Familia::Proporcional, TAM_ACERCA);
    if (f == nullptr) f = ImGui::GetFont();
    for (std::size_t i = 0; i < ENLACES_SITIO.size(); ++i) {
        const std::string_view t = ENLACES_SITIO[i].texto;
        // Same spacing as measured above, so the centred row matches its estimate.
        if (i > 0) ImGui::SameLine(0.0f, sep);
        // Taken before the button advances the cursor; it is the origin for both the text and the
        // underline.
        const ImVec2 a = ImGui::GetCursorScreenPos();
        const ImVec2 tam(ancho_texto(Familia::Proporcional, TAM_ACERCA, t), TAM_ACERCA + 2.0f);
        // Every button is labelled "##enlace"; the index ID keeps them distinct.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::InvisibleButton("##enlace", tam)) pulsado = i;
        ImGui::PopID();
        anotar_item(t);
        const bool sobre = ImGui::IsItemHovered();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // The visible label is painted over the invisible button, in ACENTO whether hovered or
        // not.
        dibujar_texto(dl, f, TAM_ACERCA, a, ACENTO, t);
        if (sobre) {
            // Underline along the hit box's bottom, 2 px below the text size.
            dl->AddLine(ImVec2(a.x, a.y + tam.y), ImVec2(a.x + tam.x, a.y + tam.y), ACENTO, 1.0f);
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        }
    }
    return pulsado;
}

// bloque_acerca_de
void bloque_acerca_de(void* logo, std::optional<std::size_t>& enlace) {
    // Tighter 4 px vertical spacing for the about lines, restored by the PopStyleVar at the end.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4.0f));
    const float disponible = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + desplazamiento_centrado(disponible, 40.0f));
    if (logo != nullptr) {
        ImGui::Image(reinterpret_cast<ImTextureID>(logo), ImVec2(40.0f, 40.0f));
    } else {
        // Without a texture, an empty 40×40 box keeps the layout the same.
        ImGui::Dummy(ImVec2(40.0f, 40.0f));
    }
    const std::string nombre = std::string(NOMBRE_PROGRAMA) + " " + std::string(VERSION_PROGRAMA);
    linea_centrada(nombre, Familia::Negrita, TAM_CUERPO, color_texto());
    anotar_texto("programa", nombre, color_texto());
    linea_centrada(AVISO_FABRICANTE, Familia::Proporcional, TAM_ACERCA, color_texto_tenue());
    // enlace is written only on a click, so any earlier value survives otherwise.
    if (auto i = enlaces_acerca_de()) enlace = i;
    linea_centrada(CORREO_CONTACTO, Familia::Proporcional, TAM_ACERCA, color_texto_tenue());
    ImGui::PopStyleVar();
}

}  // namespace

void dialogo_ayuda(float, void* logo, std::optional<std::size_t>& enlace) {
    // Each section draws a bold title, then its text with shortcut glyphs converted by
    // texto_atajo, wrapped and muted. The about block follows after a separator.
    for (const textos::SeccionAyuda& s : textos::SECCIONES_AYUDA) {
        espacio(4.0f);
        {
            ConFuente cf(Familia::Negrita, 15.0f);
            texto_sin_formato(s.titulo);
        }
        // Converted once so the drawn and annotated texts match.
        const std::string texto = texto_atajo(s.texto);
        texto_envuelto(texto, 13.5f, color_texto_tenue());
        anotar_texto(s.titulo, texto, color_texto_tenue());
    }
    espacio(10.0f);
    ImGui::Separator();
    espacio(6.0f);
    bloque_acerca_de(logo, enlace);
}

}  // namespace tolvani
