// What the menu rows do, run once after the menu box is finished. Every
// change of the program goes through the ordinary edit and file roads.
#include <type_traits>
#include <variant>

#include "app/importar.hpp"
#include "lienzo/pintor_imgui.hpp"
#include "marco/menus.hpp"
#include "modelo/arbol.hpp"

namespace tolvani {

namespace {

const Bloque* bloque_del_programa(const Aplicacion& app, const IdBloque& id) {
    return buscar_bloque_en_programa(app.programa_actual.functions, id);
}

// The clipboard takes a copy of the block, or is emptied when it is gone.
// True when the block was there.
bool copiar(Aplicacion& app, const IdBloque& id) {
    const Bloque* b = bloque_del_programa(app, id);
    if (b == nullptr) {
        app.portapapeles.reset();
        return false;
    }
    app.portapapeles = clonar_bloque(*b);
    return true;
}

}  // namespace

void ejecutar_accion_menu(Aplicacion& app, const AccionDiferida& elegida) {
    namespace am = accion_menu;
    std::visit(
        [&app](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, am::InsertarBloque>) {
                insertar_bloque(app, a.ubicacion, nuevo_bloque(a.tipo), true);
            } else if constexpr (std::is_same_v<T, am::Pegar>) {
                Bloque copia = clonar_bloque(a.bloque);
                renovar_ids(copia);
                insertar_bloque(app, a.ubicacion, std::move(copia), false);
            } else if constexpr (std::is_same_v<T, am::EditarFuncion>) {
                app.edicion_funcion = DialogoFuncion{clonar_funcion(a.funcion), false};
            } else if constexpr (std::is_same_v<T, am::EditarBloque>) {
                if (const Bloque* b = bloque_del_programa(app, a.id)) {
                    app.edicion_bloque = DialogoBloque{clonar_bloque(*b), false};
                }
            } else if constexpr (std::is_same_v<T, am::Duplicar>) {
                duplicar_bloque(app, a.id);
            } else if constexpr (std::is_same_v<T, am::Copiar>) {
                copiar(app, a.id);
            } else if constexpr (std::is_same_v<T, am::Cortar>) {
                // A block deleted meanwhile leaves nothing to delete: no
                // edit, so the run and the undo history stay as they are.
                if (copiar(app, a.id)) eliminar_bloque(app, a.id);
            } else if constexpr (std::is_same_v<T, am::PuntoInterrupcion>) {
                const Bloque* b = bloque_del_programa(app, a.id);
                app.edicion_punto = DialogoPunto{a.id, true, b != nullptr ? b->breakpointCondition : std::string()};
            } else if constexpr (std::is_same_v<T, am::Eliminar>) {
                eliminar_bloque(app, a.id);
            } else if constexpr (std::is_same_v<T, am::AbrirReciente>) {
                pedir_accion(app, accion::AbrirRuta{a.ruta});
            } else if constexpr (std::is_same_v<T, am::AbrirEjemplo>) {
                pedir_accion(app, accion::Ejemplo{a.indice});
            } else if constexpr (std::is_same_v<T, am::Nuevo>) {
                pedir_accion(app, accion::Nuevo{});
            } else if constexpr (std::is_same_v<T, am::Abrir>) {
                pedir_accion(app, accion::Abrir{});
            } else if constexpr (std::is_same_v<T, am::Guardar>) {
                guardar_programa(app, false);
            } else if constexpr (std::is_same_v<T, am::ExportarComo>) {
                guardar_programa(app, true);
            } else if constexpr (std::is_same_v<T, am::ImportarFunciones>) {
                importar_funciones_dialogo(app);
            } else if constexpr (std::is_same_v<T, am::ExportarSvg>) {
                // The canvas's own width function: the export draws the
                // diagram the canvas keeps for this revision.
                exportar_svg(app, medidor_lienzo());
            } else if constexpr (std::is_same_v<T, am::ExportarPseudocodigo>) {
                exportar_pseudocodigo(app);
            } else {
                static_assert(std::is_same_v<T, am::CambiarTema>);
                app.ajustes.oscuro = !app.ajustes.oscuro;
                guardar_ajustes(app.ajustes);
            }
        },
        elegida);
}

}  // namespace tolvani
