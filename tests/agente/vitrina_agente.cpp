// Opens the editor's real window (GLFW, OpenGL, the whole frame) with the
// right panel on the Agente tab in a scripted state, so that
// scripts/captura_agente.sh can take screenshots of it under Xvfb. Prints
// the rectangles of the tab's entries ("control x0 y0 x1 y1 NOMBRE") and
// "listo" once the window has settled.
// Usage: vitrina_agente ESCENA [--oscuro]
//   ESCENA: vacio, ocupado, fallo, revertir, llave.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "agente/pestana_agente.hpp"
#include "app/aplicacion.hpp"
#include "estilo/vitrina.hpp"
#include "marco/ventana_marco.hpp"
#include "modelo/ejemplos.hpp"

using namespace tolvani;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("uso: vitrina_agente vacio|ocupado|fallo|revertir|llave [--oscuro]\n", stderr);
        return 2;
    }
    const std::string escena = argv[1];
    const bool oscuro = argc > 2 && std::string(argv[2]) == "--oscuro";

    auto vitrina = Vitrina::abrir(oscuro);
    if (!vitrina) return 1;
    auto& app = vitrina->app;
    app->pestana = Pestana::Agente;
    app->programa_actual = ejemplo_promedio();
    app->funcion_visible = app->programa_actual.functions[0].id;

    EstadoAgente& e = app->estado_agente;
    e.llave = "sk-prueba-1234567890";
    e.mostrar_llave = false;
    e.modelo = "claude-opus-5";
    e.modelos = {{"claude-opus-5", "Claude Opus 5"}, {"claude-sonnet-5", "Claude Sonnet 5"}};
    const auto conversacion = [&] {
        e.chat.push_back(chat::Usuario{"Valida que los números ingresados sean positivos"});
        e.chat.push_back(chat::Respuesta{
            "Voy a revisar el diagrama: el programa lee N calificaciones y calcula su promedio. Agregaré un ciclo "
            "que repita la lectura mientras el número sea negativo."});
        e.chat.push_back(chat::Accion{"Agregó un ciclo Mientras en Main", false});
        e.chat.push_back(chat::Accion{"Error en b12: la expresión no es válida", true});
    };
    if (escena == "ocupado") {
        conversacion();
        e.ocupado = true;
        e.texto_estado = "Probando el programa…";
        e.inicio_turno = app->ahora() - std::chrono::seconds(7);
        e.texto_mensaje = "";
    } else if (escena == "fallo") {
        conversacion();
        e.chat.push_back(chat::Sistema{"Detenido. No se cambió nada."});
        e.chat.push_back(chat::Fallo{
            "Anthropic rechazó la petición (429): se alcanzó el límite de uso. Espere un momento y vuelva a "
            "intentarlo."});
    } else if (escena == "revertir") {
        conversacion();
        e.chat.push_back(chat::Respuesta{"Listo: el programa ahora valida cada calificación."});
        e.copia_revertir = ejemplo_mayor();
    } else if (escena == "llave") {
        e.mostrar_llave = true;
        e.texto_llave = "sk-ant-escrita";
        e.mensaje_llave = "La llave no es válida. Revise que la copió completa.";
    }

    RegistroPestanaAgente registro;
    int marcos = 0;
    while (vitrina->abierta()) {
        vitrina->marco([&] {
            registro.limpiar();
            registrar_pestana_agente(*app, marcos == 5 ? &registro : nullptr);
            actualizar(*app, {});
            registrar_pestana_agente(*app, nullptr);
        });
        if (++marcos == 6) {
            for (const auto& c : registro.controles)
                std::printf("control %d %d %d %d %s\n", static_cast<int>(c.min.x), static_cast<int>(c.min.y),
                            static_cast<int>(c.max.x), static_cast<int>(c.max.y), c.nombre.c_str());
            vitrina->avisar_listo();
        }
    }
    return 0;
}
