// Frames of the Agente tab as the right panel draws it (NewFrame, the tab,
// Render) on a windowless ImGui, with a transcript of 300 entries of every
// kind, about 500 kB of text. Prints the first frame (which measures every
// entry once), the median of frames at rest at the bottom, while a turn runs
// (the busy row animates), and with an entry arriving every frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <imgui.h>
#include <unistd.h>

#include "agente/pestana_agente.hpp"
#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "estilo/imgui_sin_ventana.hpp"
#include "estilo/tema.hpp"

using namespace tolvani;

namespace {

using Reloj = std::chrono::steady_clock;

// Times one whole call of imgui.marco in milliseconds. The window gets the same position and size
// every frame, so each sample lays out the same card.
double marco(prueba::ImGuiSinVentana& imgui, Aplicacion& app) {
    const auto t0 = Reloj::now();
    imgui.marco([&] {
        ImGui::SetNextWindowPos(ImVec2(1040, 95));
        ImGui::SetNextWindowSize(ImVec2(400, 552));
        // Window padding is read when Begin opens the window, so it is popped right after Begin.
        // The zero padding then shapes only the card and does not leak into what pestana_agente
        // pushes inside it.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("##tarjeta", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        pestana_agente(app);
        ImGui::End();
    });
    return std::chrono::duration<double, std::milli>(Reloj::now() - t0).count();
}

// Takes the samples by value so that sorting leaves the caller's vector alone. For an even count
// it picks the upper middle: with 200 samples that is index 100. The vector must not be empty.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One paragraph of about `n` bytes of ordinary prose.
std::string parrafo(std::size_t n, int semilla) {
    // The 25 words are cycled from index `semilla`, so each seed starts on a different word. Every
    // time the running counter reaches a multiple of 41, a newline replaces the space, so long
    // paragraphs hold real line breaks.
    static const char* PALABRAS[] = {"el", "diagrama", "ahora", "valida", "que", "cada", "número", "ingresado",
                                     "sea", "positivo;", "agregué", "un", "ciclo", "Mientras", "con", "la",
                                     "condición", "n", "<=", "0", "y", "un", "mensaje", "de", "error."};
    std::string s;
    int k = semilla;
    // Stops at the first length of at least n, so the result can run past n by one word and its
    // separator.
    while (s.size() < n) {
        s += PALABRAS[k++ % 25];
        s += (k % 41 == 0) ? "\n" : " ";
    }
    return s;
}

}  // namespace

int main() {
    // The folder name carries the process id, so two runs at once do not share a folder.
    // XDG_CONFIG_HOME points there before the Aplicacion is created, and the folder is removed at
    // the end.
    const auto carpeta = std::filesystem::temp_directory_path() / ("tolvani-bench-agente-" + std::to_string(::getpid()));
    std::filesystem::create_directories(carpeta);
    ::setenv("XDG_CONFIG_HOME", carpeta.c_str(), 1);

    prueba::ImGuiSinVentana imgui;
    PuertosFalsos puertos;
    auto app = Aplicacion::crear(puertos.puertos());
    aplicar_tema(imgui.ctx(), true);
    EstadoAgente& e = app->estado_agente;
    e.mostrar_llave = false;

    std::size_t bytes = 0;
    // i % 6 gives 50 entries of each of the six kinds. The texts of one round of six add up to
    // about 9 900 bytes (400 + 3200 + 6000 + 300 plus two short texts), so 50 rounds make the
    // roughly 500 kB that is printed.
    for (int i = 0; i < 300; ++i) {
        EntradaChat c;
        switch (i % 6) {
            case 0: c = chat::Usuario{parrafo(400, i)}; break;
            case 1: c = chat::Respuesta{parrafo(3200, i)}; break;
            case 2: c = chat::Accion{"Agregó un bloque Mientras en Main", false}; break;
            case 3: c = chat::Respuesta{parrafo(6000, i)}; break;
            case 4: c = chat::Fallo{parrafo(300, i)}; break;
            default: c = chat::Sistema{"Detenido. No se cambió nada."}; break;
        }
        // The requires-expression is checked at compile time for each alternative. Alternatives
        // with a `texto` member count that text, and the others count their `resumen`.
        bytes += std::visit([](const auto& v) {
            if constexpr (requires { v.texto; }) return v.texto.size();
            else return v.resumen.size();
        }, c);
        e.chat.push_back(std::move(c));
    }

    // The first frame is kept apart from the medians below.
    const double primero = marco(imgui, *app);
    std::vector<double> quieto;
    for (int i = 0; i < 200; ++i) quieto.push_back(marco(imgui, *app));

    // The busy state and a turn start taken from the app's own clock are set once. The 200 frames
    // that follow then redraw the running turn.
    e.ocupado = true;
    e.inicio_turno = app->ahora();
    std::vector<double> ocupado;
    for (int i = 0; i < 200; ++i) ocupado.push_back(marco(imgui, *app));

    std::vector<double> llegando;
    for (int i = 0; i < 100; ++i) {
        // A 1 700-byte reply is appended before every frame, so each of these 100 frames has one
        // unseen entry. The chat ends at 400 entries.
        e.chat.push_back(chat::Respuesta{parrafo(1700, i)});
        llegando.push_back(marco(imgui, *app));
    }

    std::printf("Pestaña Agente, 300 entradas (%.0f kB de texto)\n", static_cast<double>(bytes) / 1000.0);
    std::printf("  primer marco (mide todo)         %7.2f ms\n", primero);
    std::printf("  mediana en reposo, al fondo      %7.3f ms por marco\n", mediana(quieto));
    std::printf("  mediana con un turno en curso    %7.3f ms por marco\n", mediana(ocupado));
    std::printf("  mediana con una entrada nueva    %7.3f ms por marco\n", mediana(llegando));
    // GetDrawData still holds the last frame drawn, the final one of the arrival loop.
    std::printf("  (último marco: %d vértices dibujados)\n", ImGui::GetDrawData()->TotalVtxCount);
    // The app is destroyed before its configuration folder is deleted.
    app.reset();
    std::filesystem::remove_all(carpeta);
    return 0;
}
