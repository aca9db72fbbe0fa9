// Opens the editor's real window (GLFW, OpenGL, the whole frame) on an
// example paused in a run, with the right panel on a chosen tab, to be
// looked at or photographed under Xvfb (scripts/xvfb_comun.sh).
// Usage: vitrina_panel_derecho PESTAÑA(0-4) [--min] [--oscuro] [--esperando | --error]
//   --esperando: the run waits for a value (the console's pending card);
//   --error: a run that wrote a line and failed (output bubble, error card).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/aplicacion.hpp"
#include "estilo/vitrina.hpp"
#include "marco/ventana_marco.hpp"
#include "modelo/arbol.hpp"
#include "modelo/ejemplos.hpp"

using namespace tolvani;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("uso: vitrina_panel_derecho PESTAÑA [--min] [--oscuro] [--esperando]\n", stderr);
        return 2;
    }
    const int pestana = std::atoi(argv[1]);
    bool min = false, oscuro = false, esperando = false, error = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        min |= a == "--min";
        oscuro |= a == "--oscuro";
        esperando |= a == "--esperando";
        error |= a == "--error";
    }

    auto vitrina = Vitrina::abrir(oscuro);
    if (!vitrina) return 1;
    auto& app = vitrina->app;
    app->ajustes.consola_min = min;

    // The factorial example, paused three calls deep after the answer 5;
    // or the one of the averages, waiting for its first mark.
    if (error) {
        Bloque arreglo;
        arreglo.id = nuevo_id();
        arreglo.tipo = bloque::Declarar{"v", TipoDato::Integer, true, "3"};
        Bloque salida;
        salida.id = nuevo_id();
        salida.tipo = bloque::Salida{"\"Hola, mundo\"", true};
        std::vector<Bloque> cuerpo;
        cuerpo.push_back(std::move(arreglo));
        cuerpo.push_back(std::move(salida));
        cuerpo.push_back(bloque_asignar("v[1]", "7"));
        cuerpo.push_back(bloque_asignar("v[5]", "v[1] * 2"));
        std::vector<Funcion> fs;
        fs.push_back(funcion_main(std::move(cuerpo)));
        app->programa_actual = programa_ejemplo("Índices", "", std::move(fs));
        app->sesion = iniciar_sesion(app->programa_actual, 7);
        Sesion& s = *app->sesion;
        while (s.estado == EstadoSesion::EnPausa) avanzar_sesion(s);
    } else if (esperando) {
        app->programa_actual = ejemplo_promedio();
        app->sesion = iniciar_sesion(app->programa_actual, 7);
        Sesion& s = *app->sesion;
        while (s.estado == EstadoSesion::EnPausa) avanzar_sesion(s);
        enviar_entrada(s, "3");
        while (s.estado == EstadoSesion::EnPausa) avanzar_sesion(s);
        enviar_entrada(s, "9.5");
        while (s.estado == EstadoSesion::EnPausa) avanzar_sesion(s);
    } else {
        app->programa_actual = ejemplo_factorial();
        app->sesion = iniciar_sesion(app->programa_actual, 7);
        Sesion& s = *app->sesion;
        while (s.estado == EstadoSesion::EnPausa && !s.solicitud) avanzar_sesion(s);
        enviar_entrada(s, "5");
        while (s.estado == EstadoSesion::EnPausa && s.pila_actual.size() < 4) avanzar_sesion(s);
        avanzar_sesion(s);
    }
    app->funcion_visible = app->programa_actual.functions[0].id;
    app->pestana = static_cast<Pestana>(pestana);

    for (int marcos = 1; vitrina->abierta(); ++marcos) {
        vitrina->marco([&] { actualizar(*app, {}); });
        // The script takes its screenshot once the window has settled.
        if (marcos == 5) vitrina->avisar_listo();
    }
    return 0;
}
