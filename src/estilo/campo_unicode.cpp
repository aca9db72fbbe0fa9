#include "estilo/campo_unicode.hpp"

#include <algorithm>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "texto/texto.hpp"

namespace tolvani {

namespace {

constexpr char32_t PRIMER_PRIVADO = 0xE000;
constexpr char32_t ULTIMO_PRIVADO = 0xF8FF;

bool presente(std::string_view texto, char32_t c) {
    std::string u;
    agregar_utf8(u, c);
    return texto.find(u) != std::string_view::npos;
}

// The stand-ins of the field being edited, kept across its frames: the
// toolkit holds its own copy of the text while the field is active.
struct SustitutosActivos {
    ImGuiID id = 0;
    SustitutosCampo tabla;
};

void liberar(ImGuiContext*, ImGuiContextHook* hook) { delete static_cast<SustitutosActivos*>(hook->UserData); }

// Lives as long as the context: made on first use, freed when it shuts down.
SustitutosActivos& sustitutos_activos() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (const ImGuiContextHook& h : g.Hooks)
        if (h.Type == ImGuiContextHookType_Shutdown && h.Callback == &liberar)
            return *static_cast<SustitutosActivos*>(h.UserData);
    auto* s = new SustitutosActivos;
    ImGuiContextHook h;
    h.Type = ImGuiContextHookType_Shutdown;
    h.Callback = &liberar;
    h.UserData = s;
    ImGui::AddContextHook(&g, &h);
    return *s;
}

bool llamar_imgui(const char* id, std::string& texto, const OpcionesCampo& o) {
    if (o.multilinea) return ImGui::InputTextMultiline(id, &texto, o.tamano, o.banderas, o.llamada, o.datos);
    if (o.pista != nullptr) return ImGui::InputTextWithHint(id, o.pista, &texto, o.banderas, o.llamada, o.datos);
    return ImGui::InputText(id, &texto, o.banderas, o.llamada, o.datos);
}

}  // namespace

bool tiene_suplementarios(std::string_view texto) {
    // Four-byte sequences are exactly the characters above U+FFFF.
    return std::any_of(texto.begin(), texto.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xF8) == 0xF0; });
}

std::string SustitutosCampo::al_campo(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const char32_t c = siguiente_escalar(texto, i);
        if (c <= 0xFFFF) {
            agregar_utf8(r, c);
            continue;
        }
        auto it = std::find_if(tabla_.begin(), tabla_.end(), [&](const auto& p) { return p.second == c; });
        char32_t sustituto = 0xFFFD;  // only past 6400 different characters in one field
        if (it != tabla_.end()) {
            sustituto = it->first;
        } else {
            for (char32_t s = ULTIMO_PRIVADO - static_cast<char32_t>(tabla_.size()); s >= PRIMER_PRIVADO; --s) {
                const bool tomado =
                    std::any_of(tabla_.begin(), tabla_.end(), [&](const auto& p) { return p.first == s; });
                if (!tomado && !presente(texto, s)) {
                    tabla_.emplace_back(s, c);
                    sustituto = s;
                    break;
                }
            }
        }
        agregar_utf8(r, sustituto);
    }
    return r;
}

std::string SustitutosCampo::del_campo(std::string_view texto) const {
    if (tabla_.empty()) return std::string(texto);
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const char32_t c = siguiente_escalar(texto, i);
        auto it = std::find_if(tabla_.begin(), tabla_.end(), [&](const auto& p) { return p.first == c; });
        agregar_utf8(r, it != tabla_.end() ? it->second : c);
    }
    return r;
}

bool entrada_texto(const char* id, std::string& texto, const OpcionesCampo& o) {
    const ImGuiID gid = ImGui::GetID(id);
    SustitutosActivos& activos = sustitutos_activos();
    const bool propio = activos.id == gid && !activos.tabla.vacio();
    if (!propio && !tiene_suplementarios(texto)) return llamar_imgui(id, texto, o);

    // The field being edited keeps its stand-ins; any other maps afresh,
    // which gives the same stand-ins the moment it is activated.
    SustitutosCampo fresca;
    SustitutosCampo& tabla = propio ? activos.tabla : fresca;
    std::string campo = tabla.al_campo(texto);
    const bool cambiado = llamar_imgui(id, campo, o);
    if (cambiado) texto = tabla.del_campo(campo);
    if (!propio && ImGui::IsItemActive()) {
        activos.id = gid;
        activos.tabla = std::move(fresca);
    } else if (propio && !ImGui::IsItemActive()) {
        activos = {};
    }
    return cambiado;
}

}  // namespace tolvani
