// Frames of the right panel as the window draws them (NewFrame, the panel,
// Render) on a windowless ImGui: the Traza tab with a full trace, a console
// of 20 000 lines, the Variables tab with a 1 000 000-element array, and the
// Código tab of a 2 000-block program. Prints the
// first frame (which measures every row once) and the median of the rest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "estilo/imgui_sin_ventana.hpp"
#include "estilo/tema.hpp"
#include "marco/chips_arreglo.hpp"
#include "marco/panel_derecho.hpp"

using namespace tolvani;

namespace {

using Reloj = std::chrono::steady_clock;

// The first frame is kept apart from the median of the rest, so its one-off cost does not skew the
// steady figure.
struct Medida {
    double primero_ms = 0;
    double mediana_ms = 0;
};

// Draws one untimed-in-the-median frame, then `marcos` timed ones. `antes` runs inside each
// frame's timing, so its cost is counted too. `marcos` must be at least 1, or the median reads an
// empty vector. With 200 frames the median is sorted element 100.
Medida medir(prueba::ImGuiSinVentana& imgui, Aplicacion& app, int marcos, const std::function<void()>& antes = {}) {
    auto marco = [&] {
        if (antes) antes();
        imgui.marco([&] {
            ImGui::SetNextWindowPos(ImVec2(1040, 58));
            ImGui::SetNextWindowSize(ImVec2(400, 812));
            // The zero padding is popped right after Begin, so it applies only to this window and
            // not to anything the panel opens.
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("##panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::PopStyleVar();
            marco_panel_derecho(app);
            ImGui::End();
        });
    };
    Medida m;
    auto t0 = Reloj::now();
    marco();
    m.primero_ms = std::chrono::duration<double, std::milli>(Reloj::now() - t0).count();
    std::vector<double> v;
    for (int i = 0; i < marcos; ++i) {
        t0 = Reloj::now();
        marco();
        v.push_back(std::chrono::duration<double, std::milli>(Reloj::now() - t0).count());
    }
    std::sort(v.begin(), v.end());
    m.mediana_ms = v[v.size() / 2];
    return m;
}

void imprimir(const char* que, Medida m) {
    std::printf("%-44s primer marco %7.2f ms   mediana %6.3f ms por marco\n", que, m.primero_ms, m.mediana_ms);
}

Bloque nuevo(TipoBloque t) {
    static int n = 0;
    // Ids run "b0", "b1", …, from a counter shared by every call.
    return Bloque{"b" + std::to_string(n++), false, "", std::move(t)};
}

}  // namespace

int main() {
    // The folder is named after the process id, so concurrent runs do not share it. Pointing
    // XDG_CONFIG_HOME there sends the app's configuration to a fresh place, which is removed at
    // the end.
    const auto carpeta = std::filesystem::temp_directory_path() / ("tolvani-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(carpeta);
    ::setenv("XDG_CONFIG_HOME", carpeta.c_str(), 1);

    prueba::ImGuiSinVentana imgui;
    PuertosFalsos puertos;
    auto app = Aplicacion::crear(puertos.puertos());
    aplicar_tema(imgui.ctx(), false);

    // Traza: 5 000 entries, one in five long enough to wrap.
    {
        Sesion s;
        // Odd entries belong to "Main" and even ones to "Fibonacci". Every fifth entry gets the
        // long text. The trace type cycles through `i % 6`.
        for (std::uint64_t i = 1; i <= MAX_TRAZA; ++i) {
            s.traza.push_back(EntradaTraza(
                i % 2 ? "Main" : "Fibonacci",
                "total ← " + std::to_string(i) +
                    (i % 5 == 0 ? " · una asignación con un texto bastante más largo que la fila" : ""),
                "b", i, static_cast<TipoTraza>(i % 6)));
        }
        app->sesion = std::move(s);
        app->pestana = Pestana::Traza;
        imprimir("Traza, 5 000 entradas", medir(imgui, *app, 200));
    }

    // Console: 20 000 lines of every kind.
    {
        Sesion s;
        // The line kind cycles through `i % 4`, and every seventh line carries extra text. Only
        // lines of the input kind get input data.
        for (int i = 0; i < 20000; ++i) {
            LineaConsola l;
            l.tipo = static_cast<TipoLinea>(i % 4);
            l.texto = "línea " + std::to_string(i) + (i % 7 == 0 ? " con bastante texto para ocupar dos renglones" : "");
            l.paso = static_cast<std::uint64_t>(i);
            l.bloque = "b";
            if (l.tipo == TipoLinea::Entrada) l.entrada = DatosEntrada{"edad", "¿Edad?", TipoDato::Integer};
            s.consola.push_back(std::move(l));
        }
        app->sesion = std::move(s);
        app->pestana = Pestana::Variables;
        imprimir("Consola, 20 000 líneas", medir(imgui, *app, 200));
    }

    // Variables: a 1 000 000-element array, folded as it starts, unfolded,
    // and unfolded with one element changed before every frame (a run).
    {
        constexpr std::size_t N = 1000000;
        std::vector<std::optional<std::string>> textos(N);
        // Element i holds the text of 2·i; for example, element 3 is "6".
        for (std::size_t i = 0; i < N; ++i) textos[i] = std::to_string(i * 2);
        VariableVista v;
        v.nombre = "datos";
        v.es_arreglo = true;
        v.valor = "[1000000]";
        v.elementos = TextosElementos(std::move(textos));
        VariableVista suma;
        suma.nombre = "suma";
        suma.valor = "0";
        Sesion s;
        s.pila_actual = PilaVista(PilaVista::Niveles{AmbitoVista{"Main", {v, suma}, 1}});
        // The previous stack is set equal to the current one, so the two differ in nothing.
        s.pila_anterior = s.pila_actual;
        app->sesion = std::move(s);
        app->pestana = Pestana::Variables;
        imprimir("Variables, arreglo de 1 000 000, plegado", medir(imgui, *app, 200));
        // The key {1, "datos"} matches the 1 given to the scope and the name of the array variable
        // above.
        app->memoria_variables->alternar({1, "datos"}, N);
        imprimir("Variables, arreglo de 1 000 000, desplegado", medir(imgui, *app, 200));
        std::size_t k = 0;
        // Before each frame the current stack becomes the previous one. Then a copy of the last
        // scope changes element `k % 30` and sets `suma`, so the changes cycle over the first 30
        // elements. For example, with k = 31, element 1 becomes "31" and `suma` becomes "31".
        imprimir("Variables, desplegado, un elemento por marco", medir(imgui, *app, 200, [&] {
                     Sesion& s = *app->sesion;
                     s.pila_anterior = s.pila_actual;
                     AmbitoVista a = s.pila_actual.back();
                     a.variables[0].elementos.fijar(k % 30, std::to_string(k));
                     a.variables[1].valor = std::to_string(k++);
                     s.pila_actual = PilaVista(PilaVista::Niveles{std::move(a)});
                 }));
    }

    // Código: a 2 000-block program.
    {
        // Resets the session so the Código tab is drawn without a run.
        app->sesion.reset();
        auto& cuerpo = app->programa_actual.functions[0].body;
        cuerpo.clear();
        cuerpo.push_back(nuevo(bloque::Declarar{"total, i", TipoDato::Integer, false, ""}));
        // One declaration followed by pairs: at 1 999 blocks one more pair is added, so the body
        // ends with 2 001 blocks.
        while (cuerpo.size() < 2000) {
            cuerpo.push_back(nuevo(bloque::Asignar{"total", "total + i * 2"}));
            cuerpo.push_back(nuevo(bloque::Salida{"\"total: \" & total", true}));
        }
        app->pestana = Pestana::Codigo;
        imprimir("Código, programa de 2 000 bloques", medir(imgui, *app, 50));
    }
    // The application is destroyed while its configuration folder still exists, and only then is
    // the folder removed.
    app.reset();
    std::filesystem::remove_all(carpeta);
    return 0;
}
