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

// Runs at the end of ImGui's NewFrame, once it has counted the keys' times.
void acotar_sostenidas(ImGuiContext* ctx, ImGuiContextHook*) {
    ImGuiIO& io = ctx->IO;
    for (int k = 0; k < TECLAS; ++k) {
        const float antes = io.KeysDownDurationPrev[k];
        if (io.KeysDown[k] && antes >= 0.0f)
            io.KeysDownDuration[k] = std::min(io.KeysDownDuration[k], antes + PASO_SOSTENIDA);
    }
}

void instalar_acotado(ImGuiContext& g) {
    for (const ImGuiContextHook& h : g.Hooks)
        if (h.Type == ImGuiContextHookType_NewFramePost && h.Callback == &acotar_sostenidas) return;
    ImGuiContextHook h;
    h.Type = ImGuiContextHookType_NewFramePost;
    h.Callback = &acotar_sostenidas;
    ImGui::AddContextHook(&g, &h);
}

}  // namespace

void entregar_teclas(ColaTeclado& cola, ImGuiIO& io, EntradaMarco& entrada, PlanRepintado& plan, Instante ahora) {
    instalar_acotado(*ImGui::GetCurrentContext());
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
        if (en_rango(e.tecla.tecla)) io.KeysDown[e.tecla.tecla] = baja;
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
