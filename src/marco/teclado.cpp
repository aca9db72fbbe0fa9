#include "marco/teclado.hpp"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <optional>
#include <vector>

#include <imgui_internal.h>

#include "estilo/campo_unicode.hpp"

namespace tolvani {

namespace {

constexpr int TECLAS = static_cast<int>(sizeof(ImGuiIO::KeysDown) / sizeof(ImGuiIO::KeysDown[0]));

bool en_rango(int tecla) { return tecla >= 0 && tecla < TECLAS; }

// ImGui asks for a clock that moves; the frames handing events made at one
// instant move it by this much.
constexpr float PASO_MINIMO = 1e-4f;

// The pointer and buttons as the queue last handed them.
void poner_puntero(const PunteroEntregado& p, ImGuiIO& io) {
    io.MousePos = p.dentro ? ImVec2(p.x, p.y) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int b = 0; b < PunteroEntregado::BOTONES; ++b) io.MouseDown[b] = p.abajo[static_cast<std::size_t>(b)];
}

// ImGui counts a double click by its own clock, which DeltaTime moves: a
// frame that hands a button's event moves it to when the event was made,
// the others of a backlog barely move it, and once none wait it reaches
// `ahora`. Only the buttons' instants steer it: those of the other events
// may be when they were read rather than made.
void mover_reloj(std::optional<Instante>& reloj, std::optional<Instante> meta, ImGuiIO& io) {
    if (!reloj) {
        reloj = meta;  // the first frame keeps the backend's step
        return;
    }
    const float paso = meta ? std::chrono::duration<float>(*meta - *reloj).count() : 0.0f;
    io.DeltaTime = std::max(paso, PASO_MINIMO);
    *reloj += std::chrono::duration_cast<Duracion>(std::chrono::duration<float>(io.DeltaTime));
}

// ImGui repeats a held key by the time its frames took. A frame made long
// by the program's own work (pasting a large text) would count whole, as
// the key held past the repeat delay while its release waits unread, and
// the key would act again in each such frame. A frame adds at most this
// much to a held key's time: frames of 20 a second or more count whole.
constexpr float PASO_SOSTENIDA = 0.05f;

RepeticionesEntregadas* buscar(std::vector<RepeticionesEntregadas>& v, int tecla) {
    for (RepeticionesEntregadas& r : v)
        if (r.tecla == tecla) return &r;
    return nullptr;
}

// Runs at the end of ImGui's NewFrame, once it has counted the keys' times,
// and before any widget asks whether a key was pressed. `h->UserData`: the
// queue's record of the held keys' repeats, set by entregar_teclas for this
// frame alone.
// The time a long frame misses is made up by the system's repeats, which
// went on meanwhile and wait in the queue, one a frame: a held key acts as
// often as the more of the system's repeats and ImGui's own. Held briefly
// through a long frame, a key the system did not repeat acts once.
void acotar_sostenidas(ImGuiContext* ctx, ImGuiContextHook* h) {
    ImGuiIO& io = ctx->IO;
    auto* repeticiones = static_cast<std::vector<RepeticionesEntregadas>*>(h->UserData);
    h->UserData = nullptr;
    const auto sostenida = [&io](int k) { return io.KeysDown[k] && io.KeysDownDurationPrev[k] >= 0.0f; };
    for (int k = 0; k < TECLAS; ++k) {
        if (!sostenida(k)) continue;
        float& t = io.KeysDownDuration[k];
        t = std::min(t, io.KeysDownDurationPrev[k] + PASO_SOSTENIDA);
        if (repeticiones == nullptr) continue;
        RepeticionesEntregadas* r = buscar(*repeticiones, k);
        // NewFrame runs hooks with their context current: the widgets' own test.
        const bool propia = ImGui::IsKeyPressed(k, true);
        const bool debida = r != nullptr && r->en_el_marco && r->del_sistema > r->actuadas;
        if (!propia && !debida) continue;
        if (r == nullptr) r = &repeticiones->emplace_back(RepeticionesEntregadas{.tecla = k});
        // Just past the repeat delay within this frame: ImGui reads one
        // repeat, which is no fresh press (those who ask for presses alone
        // see none).
        if (!propia) t = io.KeyRepeatDelay + std::min(io.DeltaTime, io.KeyRepeatRate) * 0.5f;
        ++r->actuadas;
    }
    if (repeticiones == nullptr) return;
    std::erase_if(*repeticiones, [&](const RepeticionesEntregadas& r) { return !sostenida(r.tecla); });
    for (RepeticionesEntregadas& r : *repeticiones) r.en_el_marco = false;
}

// The hook goes in once; each frame hands it the queue's record.
void instalar_acotado(ImGuiContext& g, std::vector<RepeticionesEntregadas>& repeticiones) {
    for (ImGuiContextHook& h : g.Hooks) {
        if (h.Type == ImGuiContextHookType_NewFramePost && h.Callback == &acotar_sostenidas) {
            h.UserData = &repeticiones;
            return;
        }
    }
    ImGuiContextHook h;
    h.Type = ImGuiContextHookType_NewFramePost;
    h.Callback = &acotar_sostenidas;
    h.UserData = &repeticiones;
    ImGui::AddContextHook(&g, &h);
}

}  // namespace

void entregar_teclas(ColaTeclado& cola, ImGuiIO& io, EntradaMarco& entrada, PlanRepintado& plan, Instante ahora) {
    std::vector<RepeticionesEntregadas>& repeticiones = cola.repeticiones();
    instalar_acotado(*ImGui::GetCurrentContext(), repeticiones);
    PunteroEntregado& puntero = cola.puntero();
    std::vector<EventoTeclado> marco;
    // A field asked for the keyboard in the last frame (an editor that
    // opened, a Tab): ImGui hands it over as the next frame draws it, so a
    // Tab handed in that frame would start from no field and be lost, and
    // text would go where the focus was. The keys wait for that frame.
    if (!cola.vacia() && ImGui::GetCurrentContext()->NavMoveSubmitted && cola.esperar_un_marco()) {
        plan.hubo_entrada();
    } else if (!cola.vacia()) {
        const auto abajo = [&io](int tecla) { return en_rango(tecla) && io.KeysDown[tecla]; };
        const Modificadores antes{io.KeyCtrl, io.KeyShift, io.KeyAlt, io.KeySuper};
        marco = cola.tomar_marco(abajo, antes);
    }
    for (EventoTeclado& e : marco) {
        using T = EventoTeclado::Tipo;
        switch (e.tipo) {
            case T::Raton:
                puntero.dentro = true;
                puntero.x = e.x;
                puntero.y = e.y;
                if (e.boton >= 0 && e.boton < PunteroEntregado::BOTONES)
                    puntero.abajo[static_cast<std::size_t>(e.boton)] = e.abajo;
                continue;
            case T::Puntero:
                puntero.dentro = !e.fuera;
                puntero.x = e.x;
                puntero.y = e.y;
                continue;
            case T::Rueda:
                io.MouseWheel += e.rueda;
                io.MouseWheelH += e.rueda_h;
                continue;
            case T::Caracter:
                agregar_caracter(io, static_cast<unsigned int>(e.caracter));
                continue;
            case T::Pulsa:
            case T::Suelta:
                break;
        }
        const bool baja = e.tipo == T::Pulsa;
        if (en_rango(e.tecla.tecla)) {
            const int k = e.tecla.tecla;
            if (baja && e.tecla.repeticion && io.KeysDown[k]) {
                RepeticionesEntregadas* r = buscar(repeticiones, k);
                if (r == nullptr) r = &repeticiones.emplace_back(RepeticionesEntregadas{.tecla = k});
                ++r->del_sistema;
                r->en_el_marco = true;
            }
            io.KeysDown[k] = baja;
        }
        io.KeyCtrl = e.tecla.ctrl;
        io.KeyShift = e.tecla.shift;
        io.KeyAlt = e.tecla.alt;
        io.KeySuper = e.tecla.super;
        if (baja) entrada.pulsaciones.push_back(std::move(e.tecla));
    }
    poner_puntero(puntero, io);
    std::optional<Instante> meta;
    if (cola.vacia()) meta = ahora;
    if (marco.size() == 1 && marco.front().tipo == EventoTeclado::Tipo::Raton) meta = marco.front().instante;
    mover_reloj(puntero.reloj, meta, io);
    if (!cola.vacia()) plan.hubo_entrada();
}

}  // namespace tolvani
