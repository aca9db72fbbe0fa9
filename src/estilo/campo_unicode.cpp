#include "estilo/campo_unicode.hpp"

#include <algorithm>
#include <cstdlib>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "texto/texto.hpp"

namespace tolvani {

namespace {

bool es_privado(char32_t c) { return c >= PRIMER_PRIVADO && c <= ULTIMO_PRIVADO; }

// Whether the text holds a character above U+FFFF or one of the private-use
// block (the table must know those, so it never hands them out): four-byte
// sequences, and three-byte ones led by 0xEE or 0xEF.
bool necesita_tabla(std::string_view texto) {
    return std::any_of(texto.begin(), texto.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b & 0xF8) == 0xF0 || b == 0xEE || b == 0xEF;
    });
}

// The stand-ins of the field being edited, kept across its frames: the
// toolkit holds its own copy of the text while the field is active.
struct SustitutosActivos {
    ImGuiID id = 0;
    int marco = -1;  // the last frame the field was drawn active
    SustitutosCampo tabla;
    bool rechazo = false;  // a character was refused: the note shows
    // Characters typed since the last frame that go in through the field's
    // callback (ImGui drops private-use ones it is given as keys), already
    // as stand-ins; once one waits, later ones wait too, to keep the order.
    std::string pendientes;
};

// The field's callback while typed characters wait: they go in at the caret,
// over the selection; the caller's own callback gets the events it asked for.
struct LlamadaCampo {
    std::string* pendientes;
    ImGuiInputTextCallback llamada;
    void* datos;
    ImGuiInputTextFlags banderas;
};
int llamada_campo(ImGuiInputTextCallbackData* d) {
    auto* l = static_cast<LlamadaCampo*>(d->UserData);
    if (d->EventFlag == ImGuiInputTextFlags_CallbackAlways && !l->pendientes->empty()) {
        if (d->HasSelection()) {
            const int a = std::min(d->SelectionStart, d->SelectionEnd);
            d->DeleteChars(a, std::abs(d->SelectionEnd - d->SelectionStart));
            d->CursorPos = a;
        }
        d->InsertChars(d->CursorPos, l->pendientes->data(), l->pendientes->data() + l->pendientes->size());
        l->pendientes->clear();
    }
    if (l->llamada == nullptr || (l->banderas & d->EventFlag) == 0) return 0;
    d->UserData = l->datos;
    const int r = l->llamada(d);
    d->UserData = l;
    return r;
}

// What the fields keep of their own between frames, per ImGui context.
struct MemoriaCampos {
    SustitutosActivos activos;
    // The field whose edit state ImGui keeps (that of the last field
    // edited), and the last frame it was drawn.
    ImGuiID conservado = 0;
    int marco_conservado = -1;
};

void liberar(ImGuiContext*, ImGuiContextHook* hook) { delete static_cast<MemoriaCampos*>(hook->UserData); }

// Lives as long as the context: made on first use, freed when it shuts down.
MemoriaCampos& memoria_campos() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (const ImGuiContextHook& h : g.Hooks)
        if (h.Type == ImGuiContextHookType_Shutdown && h.Callback == &liberar)
            return *static_cast<MemoriaCampos*>(h.UserData);
    auto* m = new MemoriaCampos;
    ImGuiContextHook h;
    h.Type = ImGuiContextHookType_Shutdown;
    h.Callback = &liberar;
    h.UserData = m;
    ImGui::AddContextHook(&g, &h);
    return *m;
}

// ImGui takes up the kept undo history again when the field it belongs to
// is activated anew. A field that was not drawn in the last frame (an
// editor opened once more) starts from its text as it is now: that history
// would undo what was typed the last time, into another text.
void olvidar_si_reaparece(ImGuiID id) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const MemoriaCampos& m = memoria_campos();
    const bool seguido = m.conservado == id && m.marco_conservado >= ImGui::GetFrameCount() - 1;
    if (g.InputTextState.ID == id && g.ActiveId != id && !seguido) g.InputTextState.ID = 0;
}

void anotar_conservado(ImGuiID id) {
    if (ImGui::GetCurrentContext()->InputTextState.ID != id) return;
    MemoriaCampos& m = memoria_campos();
    m.conservado = id;
    m.marco_conservado = ImGui::GetFrameCount();
}

// The field's stand-ins while one is being edited: the one drawn active in
// this frame or the last.
SustitutosActivos* activos_vigentes(ImGuiID id) {
    SustitutosActivos& a = memoria_campos().activos;
    if (a.id == 0 || a.id != id || a.marco < ImGui::GetFrameCount() - 1) return nullptr;
    return &a;
}

// For the time of one field's drawing, the clipboard goes through its
// stand-ins: a copy gives the real characters, a paste brings stand-ins.
class PortapapelesCampo {
public:
    PortapapelesCampo(SustitutosCampo& tabla, bool& rechazo)
        : io_(ImGui::GetIO()), leer_(io_.GetClipboardTextFn), escribir_(io_.SetClipboardTextFn),
          datos_(io_.ClipboardUserData), tabla_(tabla), rechazo_(rechazo) {
        io_.GetClipboardTextFn = &PortapapelesCampo::leer;
        io_.SetClipboardTextFn = &PortapapelesCampo::escribir;
        io_.ClipboardUserData = this;
    }
    ~PortapapelesCampo() {
        io_.GetClipboardTextFn = leer_;
        io_.SetClipboardTextFn = escribir_;
        io_.ClipboardUserData = datos_;
    }
    PortapapelesCampo(const PortapapelesCampo&) = delete;
    PortapapelesCampo& operator=(const PortapapelesCampo&) = delete;

private:
    static const char* leer(void* u) {
        auto* p = static_cast<PortapapelesCampo*>(u);
        const char* t = p->leer_ != nullptr ? p->leer_(p->datos_) : nullptr;
        if (t == nullptr) return nullptr;
        p->texto_.clear();
        // A paste that would lose a character is refused whole.
        if (!p->tabla_.entrantes(t, p->texto_)) {
            p->rechazo_ = true;
            return "";
        }
        return p->texto_.c_str();
    }
    static void escribir(void* u, const char* t) {
        auto* p = static_cast<PortapapelesCampo*>(u);
        if (p->escribir_ != nullptr) p->escribir_(p->datos_, p->tabla_.del_campo(t).c_str());
    }

    ImGuiIO& io_;
    const char* (*leer_)(void*);
    void (*escribir_)(void*, const char*);
    void* datos_;
    SustitutosCampo& tabla_;
    bool& rechazo_;
    std::string texto_;  // what the last paste gave the field
};

bool llamar_imgui(const char* id, std::string& texto, const OpcionesCampo& o, ImGuiInputTextFlags extra,
                  std::string* pendientes) {
    ImGuiInputTextFlags f = o.banderas | extra;
    ImGuiInputTextCallback llamada = o.llamada;
    void* datos = o.datos;
    LlamadaCampo propia{pendientes, o.llamada, o.datos, o.banderas};
    if (pendientes != nullptr && !pendientes->empty()) {
        f |= ImGuiInputTextFlags_CallbackAlways;
        llamada = &llamada_campo;
        datos = &propia;
    }
    if (o.multilinea) return ImGui::InputTextMultiline(id, &texto, o.tamano, f, llamada, datos);
    if (o.pista != nullptr) return ImGui::InputTextWithHint(id, o.pista, &texto, f, llamada, datos);
    return ImGui::InputText(id, &texto, f, llamada, datos);
}

}  // namespace

bool tiene_suplementarios(std::string_view texto) {
    // Four-byte sequences are exactly the characters above U+FFFF.
    return std::any_of(texto.begin(), texto.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xF8) == 0xF0; });
}

void SustitutosCampo::preparar() {
    if (!originales_.empty()) return;
    originales_.assign(CUANTOS_PRIVADOS, 0);
    reales_.assign(CUANTOS_PRIVADOS, false);
}

char32_t SustitutosCampo::original_de(char32_t c) const {
    return es_privado(c) && !originales_.empty() ? originales_[indice(c)] : 0;
}

char32_t SustitutosCampo::sustituto(char32_t original) {
    if (auto it = a_campo_.find(original); it != a_campo_.end()) return it->second;
    preparar();
    // Taken and real ones only ever lie above `siguiente_` or are skipped
    // once, so the search never looks at a code point twice.
    while (siguiente_ >= PRIMER_PRIVADO && (originales_[indice(siguiente_)] != 0 || reales_[indice(siguiente_)])) {
        --siguiente_;
        ++examinados_;
    }
    if (siguiente_ < PRIMER_PRIVADO) return 0;
    const char32_t s = siguiente_--;
    ++examinados_;
    originales_[indice(s)] = original;
    a_campo_.emplace(original, s);
    return s;
}

char32_t SustitutosCampo::entrante(char32_t c) {
    if (c > 0xFFFF) return sustituto(c);
    if (!es_privado(c)) return c;
    // A real private-use character that is some other character's stand-in
    // takes a stand-in of its own; any other is kept and never handed out.
    if (original_de(c) != 0) return sustituto(c);
    preparar();
    reales_[indice(c)] = true;
    return c;
}

std::string SustitutosCampo::al_campo(std::string_view texto) {
    // The text's own private-use characters first, so none is handed out.
    for (std::size_t i = 0; i < texto.size();) {
        const char32_t c = siguiente_escalar(texto, i);
        if (es_privado(c) && original_de(c) == 0) {
            preparar();
            reales_[indice(c)] = true;
        }
    }
    agotado_ = false;
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const char32_t c = entrante(siguiente_escalar(texto, i));
        agotado_ = agotado_ || c == 0;
        agregar_utf8(r, c != 0 ? c : 0xFFFD);
    }
    return r;
}

bool SustitutosCampo::entrantes(std::string_view texto, std::string& destino) {
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const char32_t c = entrante(siguiente_escalar(texto, i));
        if (c == 0) return false;
        agregar_utf8(r, c);
    }
    destino = std::move(r);
    return true;
}

std::string SustitutosCampo::del_campo(std::string_view texto) const {
    if (a_campo_.empty()) return std::string(texto);
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const char32_t c = siguiente_escalar(texto, i);
        const char32_t o = original_de(c);
        agregar_utf8(r, o != 0 ? o : c);
    }
    return r;
}

bool entrada_texto(const char* id, std::string& texto, const OpcionesCampo& o) {
    const ImGuiID gid = ImGui::GetID(id);
    SustitutosActivos* propios = activos_vigentes(gid);

    // The field being edited keeps its stand-ins; any other maps afresh,
    // which gives the same stand-ins the moment it is activated.
    SustitutosCampo fresca;
    bool rechazo_fresco = false;
    SustitutosCampo& tabla = propios != nullptr ? propios->tabla : fresca;
    bool& rechazo = propios != nullptr ? propios->rechazo : rechazo_fresco;
    const bool mapear = propios != nullptr || necesita_tabla(texto);
    std::string campo = mapear ? tabla.al_campo(texto) : texto;
    // A text that cannot stand in whole is shown, never edited.
    const bool solo_lectura = mapear && tabla.agotado();
    bool cambiado = false;
    olvidar_si_reaparece(gid);
    {
        PortapapelesCampo portapapeles(tabla, rechazo);
        cambiado = llamar_imgui(id, campo, o, solo_lectura ? ImGuiInputTextFlags_ReadOnly : 0,
                                propios != nullptr && !solo_lectura ? &propios->pendientes : nullptr);
    }
    anotar_conservado(gid);
    if (cambiado && !solo_lectura) texto = tabla.del_campo(campo);
    const bool activo = ImGui::IsItemActive();
    if ((solo_lectura || rechazo) && (activo || ImGui::IsItemHovered())) ImGui::SetTooltip("%s", NOTA_SIN_SUSTITUTOS.data());
    SustitutosActivos& activos = memoria_campos().activos;
    if (activo) {
        if (propios == nullptr) {
            activos.tabla = std::move(fresca);
            activos.rechazo = rechazo_fresco;
        }
        activos.id = gid;
        activos.marco = ImGui::GetFrameCount();
    } else if (propios != nullptr) {
        activos = {};
    }
    return cambiado;
}

void agregar_caracter(ImGuiIO& io, unsigned int c) {
    if (ImGui::GetCurrentContext() == nullptr) return;
    const char32_t k = static_cast<char32_t>(c);
    if (SustitutosActivos* a = activos_vigentes(ImGui::GetActiveID())) {
        const char32_t s = a->tabla.entrante(k);
        if (s == 0) {
            a->rechazo = true;
        } else if (es_privado(s) || !a->pendientes.empty()) {
            agregar_utf8(a->pendientes, s);
        } else {
            io.AddInputCharacter(c);
        }
        return;
    }
    // No field of ours is being edited: nothing keeps stand-ins.
    io.AddInputCharacter(c);
}

}  // namespace tolvani
