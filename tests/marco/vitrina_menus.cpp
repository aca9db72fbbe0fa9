// Opens the editor's real window with one popup menu open, so that
// scripts/captura_menus.sh can take screenshots of it under Xvfb.
// Usage: vitrina_menus insertar|bloque|archivo|ejemplos [--oscuro]
// Each line read on its input names another menu, shown the same way on an
// editor started over in the same window.
#include <cstdio>
#include <memory>
#include <string>

#include "app/aplicacion.hpp"
#include "estilo/vitrina.hpp"
#include "marco/ventana_marco.hpp"
#include "modelo/arbol.hpp"
#include "modelo/ejemplos.hpp"

using namespace tolvani;

namespace {

// Sets the editor up for menu `cual` and returns the menu.
MenuAbierto preparar(Aplicacion& app, const std::string& cual) {
    app.programa_actual = ejemplo_mayor();
    const Funcion& main = app.programa_actual.functions[0];
    app.funcion_visible = main.id;
    // A clipboard block for "Pegar", a breakpoint on the block of the block
    // menu, and recent files, one of them too long for a row.
    app.portapapeles = clonar_bloque(main.body.back());
    const IdBloque bloque = main.body[1].id;
    app.programa_actual.functions[0].body[1].breakpoint = true;
    app.ajustes.recientes = {
        "/home/ana/programas/Promedio de calificaciones.tolvani",
        "/home/ana/programas/Práctica número tres: cálculo del máximo común divisor y del mínimo común múltiplo "
        "con ciclos anidados.tolvani",
        "/home/ana/Mayor de tres.tolvani"};

    if (cual == "insertar") return menu::InsertarBloque{{main.id, std::nullopt, 1, Rama::Cuerpo}, {720, 300}};
    if (cual == "bloque") return menu::Bloque{bloque, {640, 260}};
    if (cual == "ejemplos") return menu::Ejemplos{{120, 54}};
    return menu::Archivo{{16, 54}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("uso: vitrina_menus insertar|bloque|archivo|ejemplos [--oscuro]\n", stderr);
        return 2;
    }
    const bool oscuro = argc > 2 && std::string(argv[2]) == "--oscuro";

    auto vitrina = Vitrina::abrir(oscuro);
    if (!vitrina) return 1;
    auto& app = vitrina->app;
    MenuAbierto menu = preparar(*app, argv[1]);
    vitrina->pedidos.empezar();

    for (int marcos = 1; vitrina->abierta(); ++marcos) {
        if (auto otro = vitrina->pedidos.siguiente()) {
            vitrina->de_nuevo();
            menu = preparar(*app, *otro);
            marcos = 1;
        }
        vitrina->marco([&] {
            // The pointer moving in from the script never presses, so the
            // menu stays; it is opened again only if something closed it.
            if (!app->menu_abierto) app->menu_abierto = menu;
            actualizar(*app, {});
        });
        if (marcos == 5) vitrina->avisar_listo();
    }
    return 0;
}
