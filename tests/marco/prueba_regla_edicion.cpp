// Every road from a click, a key, a dialog or the assistant to the program
// goes through the edit rule: each case below makes one edit the way the
// editor does and checks the rule's effects on a program paused in a run.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "agente/acciones.hpp"
#include "agente/turno.hpp"
#include "app/importar.hpp"
#include "dialogos/reglas.hpp"
#include "estilo/entorno_imgui.hpp"
#include "interprete/programas.hpp"
#include "lienzo/puntero.hpp"
#include "marco/atajos.hpp"
#include "marco/menus.hpp"
#include "marco/panel_izquierdo.hpp"
#include "modelo/arbol.hpp"

namespace tolvani {
namespace {

class ReglaEdicion : public prueba::EntornoImGui {
public:
    Aplicacion& app() { return *app_; }
    std::vector<Bloque>& cuerpo() { return app_->programa_actual.functions[0].body; }
    const Funcion& g() { return app_->programa_actual.functions[1]; }
    // Builds a place in Main's body at slot `indice` of its `Cuerpo` branch; a slot equal to the
    // body's size is past the last block, so `en_main(3)` on the three-block body drops at the
    // end.
    Ubicacion en_main(std::size_t indice) {
        return Ubicacion{app_->programa_actual.functions[0].id, std::nullopt, indice, Rama::Cuerpo};
    }
    // An agent turn whose next event is a call of `herramienta`.
    void llamada_agente(const std::string& herramienta, nlohmann::json entrada) {
        // Two channels: agent events flow to the turn's receiver, and the result sender travels
        // inside the event so the tool call can answer.
        auto [emisor, receptor] = crear_canal<EventoAgente>();
        auto [respuesta, resultado] = crear_canal<ResultadoAccion>();
        app_->estado_agente.receptor_turno = std::move(receptor);
        // Marks the agent busy, as during a turn, so the event is handled as part of a running
        // turn before `aplicar_eventos_agente` returns.
        app_->estado_agente.ocupado = true;
        emisor.enviar(evento_agente::LlamadaHerramienta{std::move(respuesta), herramienta, std::move(entrada)});
        aplicar_eventos_agente(*app_);
    }
    // File under the fixture's root: the import case saves the current program there in
    // `preparar`, then imports functions from it and expects three in all.
    std::filesystem::path otro_programa() { return raiz_ / "otro.tolvani"; }
};

// One way of editing; the loop runs every case against a fresh app and checks the shared effects
// the edit rule promises.
struct CasoRegla {
    const char* camino;
    // Chooses the expected effects: `Completa` and `MismoPaso` stop the run, `Punto` alone
    // schedules no backup, and `Completa` alone adds an undo step.
    Regla regla;  // the steps the edit takes
    // Runs before the paused run, redo entry and saved state are set up, so its own changes are
    // not counted in the revision or undo stack measured afterwards.
    std::function<void(ReglaEdicion&, Aplicacion&)> preparar;
    std::function<void(ReglaEdicion&, Aplicacion&)> editar;
    std::function<bool(ReglaEdicion&, Aplicacion&)> cambio;  // the edit reached the program
};

TEST_F(ReglaEdicion, CadaCaminoDeEdicionSigueLaRegla) {
    using T = ReglaEdicion;
    using A = Aplicacion;
    // No preparation for cases that edit the program exactly as the loop builds it.
    auto nada = [](T&, A&) {};
    const std::vector<CasoRegla> casos = {
        {"bloque de la paleta soltado en «+»", Regla::Completa, nada,
         [](T& t, A& a) {
             a.arrastre = arrastre::Paleta{IndiceTipo::Asignar};
             // The third argument is the Alt copy flag: false inserts the palette block at slot 0,
             // so Main grows to four blocks with an `Asignar` first.
             soltar_arrastre(a, t.en_main(0), false);
         },
         [](T& t, A&) { return t.cuerpo().size() == 4 && t.cuerpo()[0].como<bloque::Asignar>(); }},
        {"bloque movido en el lienzo", Regla::Completa, nada,
         [](T& t, A& a) {
             a.arrastre = arrastre::Bloque{t.cuerpo()[0].id};
             // Moving block 0 ("uno") to slot 3 keeps three blocks and leaves "uno" last, at index
             // 2.
             soltar_arrastre(a, t.en_main(3), false);
         },
         [](T& t, A&) { return t.cuerpo().size() == 3 && t.cuerpo()[2].como<bloque::Salida>()->expr == "\"uno\""; }},
        {"bloque copiado con Alt en el lienzo", Regla::Completa, nada,
         [](T& t, A& a) {
             a.arrastre = arrastre::Bloque{t.cuerpo()[0].id};
             // Same drop with the copy flag set: the original stays, so the body grows to four.
             soltar_arrastre(a, t.en_main(3), true);
         },
         [](T& t, A&) { return t.cuerpo().size() == 4; }},
        {"menú: insertar", Regla::Completa, nada,
         [](T& t, A& a) { ejecutar_accion_menu(a, accion_menu::InsertarBloque{t.en_main(1), IndiceTipo::Entrada}); },
         [](T& t, A&) { return t.cuerpo().size() == 4 && t.cuerpo()[1].como<bloque::Entrada>(); }},
        {"menú: pegar", Regla::Completa, nada,
         [](T& t, A& a) {
             Bloque b = prueba::escribir("\"pegado\"");
             // The pasted block carries its own id "pegado".
             b.id = "pegado";
             ejecutar_accion_menu(a, accion_menu::Pegar{t.en_main(0), std::move(b)});
         },
         [](T& t, A&) { return t.cuerpo().size() == 4; }},
        {"menú: duplicar", Regla::Completa, nada,
         [](T& t, A& a) { ejecutar_accion_menu(a, accion_menu::Duplicar{t.cuerpo()[1].id}); },
         [](T& t, A&) { return t.cuerpo().size() == 4; }},
        {"menú: cortar", Regla::Completa, nada,
         [](T& t, A& a) { ejecutar_accion_menu(a, accion_menu::Cortar{t.cuerpo()[1].id}); },
         [](T& t, A&) { return t.cuerpo().size() == 2; }},
        {"menú: eliminar", Regla::Completa, nada,
         [](T& t, A& a) { ejecutar_accion_menu(a, accion_menu::Eliminar{t.cuerpo()[2].id}); },
         [](T& t, A&) { return t.cuerpo().size() == 2; }},
        {"eliminar una función", Regla::Completa, [](T&, A& a) { a.funcion_visible = a.programa_actual.functions[1].id; },
         [](T& t, A& a) { ejecutar_accion_pendiente(a, accion::EliminarFuncion{t.g().id}); },
         [](T&, A& a) {
             // The deleted function was the visible one, so the view must fall back to Main, the
             // only function left.
             return a.programa_actual.functions.size() == 1 && a.funcion_visible == a.programa_actual.functions[0].id;
         }},
        {"importar funciones", Regla::Completa, [](T& t, A& a) { guardar_en(a, t.otro_programa()); },
         [](T& t, A& a) { importar_funciones_de(a, t.otro_programa()); },
         [](T&, A& a) { return a.programa_actual.functions.size() == 3; }},
        {"diálogo de bloque: aceptar", Regla::Completa, nada,
         [](T& t, A& a) {
             // The dialog edits a clone, so the program changes only when the clone is accepted.
             Bloque copia = clonar_bloque(t.cuerpo()[0]);
             copia.como<bloque::Salida>()->expr = "\"cambiado\"";
             aceptar_bloque(a, std::move(copia), false);
         },
         [](T& t, A&) { return t.cuerpo()[0].como<bloque::Salida>()->expr == "\"cambiado\""; }},
        {"diálogo de un bloque recién insertado: aceptar", Regla::MismoPaso, nada,
         [](T& t, A& a) {
             Bloque copia = clonar_bloque(t.cuerpo()[0]);
             copia.como<bloque::Salida>()->expr = "\"nuevo\"";
             // The flag marks a block inserted just before; accepting it joins the insertion's
             // undo step (`MismoPaso`) instead of adding one.
             aceptar_bloque(a, std::move(copia), true);
         },
         [](T& t, A&) { return t.cuerpo()[0].como<bloque::Salida>()->expr == "\"nuevo\""; }},
        {"diálogo de un bloque recién insertado: cancelar tras otro cambio", Regla::Completa, nada,
         [](T& t, A& a) { cancelar_bloque(a, clonar_bloque(t.cuerpo()[0]), true); },
         [](T& t, A&) { return t.cuerpo().size() == 2; }},
        {"diálogo de función: aceptar", Regla::Completa, nada,
         [](T& t, A& a) {
             Funcion copia = clonar_funcion(t.g());
             copia.name = "Renombrada";
             aceptar_funcion(a, std::move(copia));
         },
         [](T& t, A&) { return t.g().name == "Renombrada"; }},
        {"diálogo de punto de interrupción", Regla::Punto, nada,
         [](T& t, A& a) {
             // The condition is entered with spaces around it; the check expects it stored trimmed
             // as "x > 1".
             DialogoPunto punto{.bloque = t.cuerpo()[1].id, .pausar = true, .condicion = " x > 1 "};
             EXPECT_TRUE(aplicar_punto(a, punto, false));
         },
         [](T& t, A&) { return t.cuerpo()[1].breakpoint && t.cuerpo()[1].breakpointCondition == "x > 1"; }},
        {"clic medio en un bloque", Regla::Punto, nada,
         [](T& t, A& a) { clic_medio(a, Impacto{t.cuerpo()[1].id, std::nullopt}); },
         [](T& t, A&) { return t.cuerpo()[1].breakpoint; }},
        {"F9", Regla::Punto, [](T& t, A& a) { a.bloque_seleccionado = t.cuerpo()[2].id; },
         [](T&, A& a) {
             // A single F9 press with the third block selected, handed to the shortcuts with the
             // keyboard free, toggles that block's breakpoint.
             EntradaMarco e;
             PulsacionTecla p;
             p.tecla = tecla::F9;
             e.pulsaciones.push_back(p);
             (void)atajos_teclado(a, e, Teclado::Libre);
         },
         [](T& t, A&) { return t.cuerpo()[2].breakpoint; }},
        {"título del programa", Regla::SinDeshacer, nada, [](T&, A& a) { cambiar_titulo(a, "Otro título"); },
         [](T&, A& a) { return a.programa_actual.title == "Otro título"; }},
        {"asistente: primer cambio del turno", Regla::Completa, nada,
         [](T& t, A&) { t.llamada_agente("delete_blocks", {{"ids", {t.cuerpo()[0].id}}}); },
         [](T& t, A& a) { return t.cuerpo().size() == 2 && a.estado_agente.copia_revertir; }},
        {"asistente: otro cambio del mismo turno", Regla::MismoPaso,
         [](T&, A& a) { a.estado_agente.copia_revertir = clonar_programa(a.programa_actual); },
         [](T& t, A&) { t.llamada_agente("delete_blocks", {{"ids", {t.cuerpo()[0].id}}}); },
         [](T& t, A&) { return t.cuerpo().size() == 2; }},
        {"asistente: revertir", Regla::Completa,
         [](T&, A& a) {
             a.estado_agente.copia_revertir = clonar_programa(a.programa_actual);
             // `copia_revertir` holds the program as it was before the agent's turn; the title
             // "Antes" shows that reverting restored this copy.
             a.estado_agente.copia_revertir->title = "Antes";
         },
         [](T&, A& a) { revertir_cambios_agente(a); },
         [](T&, A& a) { return a.programa_actual.title == "Antes" && !a.estado_agente.copia_revertir; }},
    };

    for (const CasoRegla& c : casos) {
        SCOPED_TRACE(c.camino);
        // Each case starts from a new app, so no state carries over from the previous one.
        crear_app();
        // Main has three output blocks ("uno", "dos", "tres"); "Otra" has no parameters, no return
        // type and an empty body.
        Programa p = prueba::programa({prueba::escribir("\"uno\""), prueba::escribir("\"dos\""),
                                       prueba::escribir("\"tres\"")},
                                      {prueba::funcion("Otra", {}, TipoRetorno::None, "", {})});
        // Loaded before `preparar`, so preparations act on this program.
        reemplazar_programa(app(), std::move(p), std::nullopt);
        c.preparar(*this, app());
        // A run paused at a step, something to redo, the document saved.
        app().sesion.emplace();
        app().corriendo = true;
        app().paso_a_paso = true;
        app().texto_entrada = "42";
        app().pila_rehacer.push_back(clonar_programa(app().programa_actual));
        app().sucio = false;
        app().respaldo_pendiente.reset();
        // Snapshot taken after `preparar`; for `Completa` cases, undoing the edit must give this
        // exact program back.
        const Programa antes = clonar_programa(app().programa_actual);
        const std::size_t pasos = app().pila_deshacer.size();
        const std::uint64_t revision = app().revision;

        c.editar(*this, app());

        EXPECT_TRUE(c.cambio(*this, app()));
        // Every path bumps the revision exactly once, whatever its rule.
        EXPECT_EQ(app().revision, revision + 1);
        EXPECT_TRUE(app().sucio);
        // Only edits that change the program's structure stop the run; breakpoint toggles and the
        // title keep the paused session alive.
        const bool detiene = c.regla == Regla::Completa || c.regla == Regla::MismoPaso;
        EXPECT_EQ(!app().sesion, detiene);
        EXPECT_EQ(app().corriendo, !detiene);
        // Stopping the run also drops the pending input text; otherwise "42" must survive.
        EXPECT_EQ(app().texto_entrada.empty(), detiene);
        EXPECT_EQ(app().respaldo_pendiente.has_value(), c.regla != Regla::Punto);
        if (app().respaldo_pendiente) {
            // The backup is due a fixed delay from the app's clock; the fixture's time does not
            // move between the edit and this check.
            EXPECT_EQ(*app().respaldo_pendiente, app().ahora() + RETRASO_RESPALDO);
        }
        if (c.regla == Regla::Completa) {
            // One undo step, redo emptied; undoing it gives back the program.
            ASSERT_EQ(app().pila_deshacer.size(), pasos + 1);
            EXPECT_TRUE(app().pila_rehacer.empty());
            // Undoing must restore exactly the snapshot taken before the edit.
            deshacer(app());
            EXPECT_TRUE(app().programa_actual == antes);
        } else {
            // `MismoPaso` and `Punto` edits join or skip undo, so the stack keeps the size it had.
            EXPECT_EQ(app().pila_deshacer.size(), pasos);
            // A change without an undo step of its own empties redo (a redo
            // would take it back); one that joins an earlier step leaves it.
            EXPECT_EQ(app().pila_rehacer.size(), c.regla == Regla::MismoPaso ? 1u : 0u);
        }
    }
}

}  // namespace
}  // namespace tolvani
