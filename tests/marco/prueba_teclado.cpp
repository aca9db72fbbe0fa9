// Keys typed and clicks made while one frame lasts, through the whole
// editor frame: the window's input queue hands them to ImGui and to the
// shortcuts over as many frames as the repaint plan grants, in the order
// and at the place they were made.
#include <algorithm>
#include <chrono>

#include "app/control_ejecucion.hpp"
#include "banco_barras.hpp"
#include "eventos_teclado.hpp"
#include "interprete/programas.hpp"
#include "lienzo/cabecera.hpp"
#include "lienzo/caja_entrada.hpp"
#include "marco/atajos.hpp"
#include "marco/teclado.hpp"

namespace tolvani {
namespace {

namespace k = prueba::codigo;
using prueba::juntar;
using prueba::teclear;

class TecladoEnMarcos : public prueba::BancoBarras {
protected:
    // The frames the window loop draws once `eventos` reached it during one
    // long frame: each takes its share of the queue, and the plan says
    // whether another is due at once (its time stands still, so only input
    // makes frames). The first frame starts half a second after the last
    // event was made, each takes `paso` seconds. `tras_cada` looks at the
    // editor after each frame.
    int tras_un_marco_largo(const std::vector<EventoTeclado>& eventos,
                            const std::function<void()>& tras_cada = {}, float paso = 1.0f / 60.0f) {
        ColaTeclado cola;
        Instante ahora{};
        for (const EventoTeclado& e : eventos) {
            cola.agregar(e);
            ahora = std::max(ahora, e.instante);
        }
        ahora += std::chrono::milliseconds(500);
        PlanRepintado plan;
        const Instante t{};
        plan.empieza_marco(t);  // the window's first frame, long past
        plan.hubo_entrada();    // the events woke the loop
        int marcos = 0;
        ImGuiIO& io = ImGui::GetIO();
        while (plan.toca_marco(t) && marcos < 1000) {
            plan.empieza_marco(t);
            EntradaMarco e;
            io.DeltaTime = paso;  // as ImGui's backend sets it: the time since the last frame
            entregar_teclas(cola, io, e, plan, ahora);
            imgui_.marco([&] { actualizar(*app_, e); }, io.DeltaTime);
            ahora += std::chrono::duration_cast<Duracion>(std::chrono::duration<float>(paso));
            ++marcos;
            if (tras_cada) tras_cada();
        }
        EXPECT_TRUE(cola.vacia());
        return marcos;
    }
    static ImVec2 centro(const RectP& r) { return {(r.x0 + r.x1) / 2.0f, (r.y0 + r.y1) / 2.0f}; }

    // One frame of the window loop, `paso` seconds after the last one,
    // handing its share of the queue once `eventos` joined it.
    void marco_con(const std::vector<EventoTeclado>& eventos, float paso = 1.0f / 60.0f) {
        for (const EventoTeclado& e : eventos) cola_.agregar(e);
        ahora_ += std::chrono::duration_cast<Duracion>(std::chrono::duration<float>(paso));
        PlanRepintado plan;
        EntradaMarco e;
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = paso;
        entregar_teclas(cola_, io, e, plan, ahora_);
        imgui_.marco([&] { actualizar(*app_, e); }, io.DeltaTime);
    }
    // The editor of the program's only block, opened as a double click
    // does, its field holding the keyboard with the caret at the end.
    void abrir_editor() {
        app_->edicion_bloque = DialogoBloque{app_->programa_actual.functions[0].body[0], false};
        for (int i = 0; i < 3; ++i) marco_con({});
        marco_con(prueba::golpe(k::FIN));
        marco_con({});
    }
    const std::string& expresion() const { return app_->edicion_bloque->bloque.como<bloque::Salida>()->expr; }
    // A fresh window whose program is one Asignar of `texto` to x, its
    // editor open with the caret at the end of the expression's field.
    void editar_expresion_de_asignar(const std::string& texto) {
        crear_app();
        reemplazar_programa(*app_, prueba::programa({prueba::asignar("x", texto)}), std::nullopt);
        abrir_editor();  // the variable's field
        marco_con(prueba::golpe(k::TAB));
        marco_con({});
        marco_con(prueba::golpe(k::FIN));
        marco_con({});
    }

    ColaTeclado cola_;
    Instante ahora_{};
};

TEST_F(TecladoEnMarcos, UnMarcoConVariableTabYExpresionLlenaLosDosCampos) {
    app_->edicion_bloque = DialogoBloque{nuevo_bloque(IndiceTipo::Asignar), false};
    for (int i = 0; i < 3; ++i) marco();  // the dialog opens with the first field focused
    tras_un_marco_largo(juntar({teclear("cuenta"), prueba::golpe(k::TAB), teclear("cuenta + 1")}));
    ASSERT_TRUE(app_->edicion_bloque);
    const auto* a = app_->edicion_bloque->bloque.como<bloque::Asignar>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->target, "cuenta");
    EXPECT_EQ(a->expr, "cuenta + 1");
}

// Enter opens the selected block's editor; the Tab and the text typed after
// it in the same long frame reach the editor's second field, not its first:
// the keys wait until the field the editor opens with holds the keyboard.
TEST_F(TecladoEnMarcos, EnterTabYTextoTrasAbrirElEditorVanAlSegundoCampo) {
    for (const ImVec2 pantalla : {ImVec2(1440.0f, 900.0f), ImVec2(1100.0f, 700.0f)}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(pantalla.x)));
        crear_app();
        ImGui::GetIO().DisplaySize = pantalla;
        reemplazar_programa(*app_, prueba::programa({prueba::declarar("i"),
                                                     prueba::para("i", "1", "100000", "1", {})}),
                            std::nullopt);
        app_->bloque_seleccionado = app_->programa_actual.functions[0].body[1].id;
        marco();
        marco();
        tras_un_marco_largo(juntar({prueba::golpe(tecla::ENTER), prueba::golpe(k::TAB), teclear("7")}));
        ASSERT_TRUE(app_->edicion_bloque);
        const auto* p = app_->edicion_bloque->bloque.como<bloque::Para>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->variable, "i");
        EXPECT_EQ(p->from, "7");
        app_->edicion_bloque.reset();
        marco();
    }
}

TEST_F(TecladoEnMarcos, CtrlAYLetrasReemplazanElTitulo) {
    editar(*app_, Regla::SinDeshacer, [](Programa& p) { p.title = "Fibonacci"; });
    ImGui::GetIO().DisplaySize = ImVec2(1440.0f, 1100.0f);
    marco();
    marco();
    clic("Título del programa");
    tras_un_marco_largo(juntar({prueba::con_modificador(k::CTRL, prueba::MOD_CTRL, 'A'), teclear("Suma")}));
    EXPECT_EQ(app_->programa_actual.title, "Suma");
}

// The run keys act once for each press, with the Shift of their own press.
TEST_F(TecladoEnMarcos, CadaF10DaSuPasoYShiftF10ElSuyoAtras) {
    struct Caso {
        const char* nombre;
        std::vector<EventoTeclado> eventos;
        std::vector<int> pasos;  // each change of the step count, from the paused run's
    };
    const Caso casos[] = {
        {"F10 tres veces", juntar({prueba::golpe(k::F10), prueba::golpe(k::F10), prueba::golpe(k::F10)}),
         {0, 1, 2, 3}},
        {"Shift+F10 y luego F10",
         juntar({prueba::con_modificador(k::SHIFT, prueba::MOD_SHIFT, k::F10), prueba::golpe(k::F10)}), {0, -1, 0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        crear_app();
        std::vector<Bloque> cuerpo{prueba::declarar("x"), prueba::asignar("x", "0")};
        for (int i = 0; i < 8; ++i) cuerpo.push_back(prueba::asignar("x", "x + 1"));
        reemplazar_programa(*app_, prueba::programa(std::move(cuerpo)), std::nullopt);
        ASSERT_TRUE(iniciar_ejecucion(*app_));
        for (int i = 0; i < 3; ++i) avanzar_sesion(*app_->sesion);
        marco();
        const auto inicio = static_cast<int>(app_->sesion->pasos);
        std::vector<int> pasos{0};
        tras_un_marco_largo(c.eventos, [&] {
            const int p = static_cast<int>(app_->sesion->pasos) - inicio;
            if (p != pasos.back()) pasos.push_back(p);
        });
        EXPECT_EQ(pasos, c.pasos);
    }
}

// With a block selected, a click on the palette's Salida, the pointer
// moved on to the empty canvas and text typed, all in one long frame: the
// click acts where it was made, the block goes in after the selected one
// and the text into its editor.
TEST_F(TecladoEnMarcos, ClicEnLaPaletaPasoAlLienzoYTextoInsertanElBloqueConSuTexto) {
    for (const ImVec2 pantalla : {ImVec2(1440.0f, 900.0f), ImVec2(1100.0f, 700.0f)}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(pantalla.x)));
        crear_app();
        ImGui::GetIO().DisplaySize = pantalla;
        reemplazar_programa(*app_, prueba::programa({prueba::declarar("i"), prueba::asignar("i", "1")}),
                            std::nullopt);
        const IdBloque seleccionado = app_->programa_actual.functions[0].body[0].id;
        app_->bloque_seleccionado = seleccionado;
        marco();
        marco();
        const ControlDibujado paleta = control("Bloque Salida");
        const ImVec2 salida = centro({paleta.min.x, paleta.min.y, paleta.max.x, paleta.max.y});
        const RectP l = lienzo();
        const ImVec2 vacio(l.x0 + 30.0f, l.y1 - 40.0f);
        tras_un_marco_largo(juntar({{prueba::mueve(salida.x, salida.y)}, prueba::clic(salida.x, salida.y),
                                    {prueba::mueve(vacio.x, vacio.y)}, teclear("hola")}));
        const auto& cuerpo = app_->programa_actual.functions[0].body;
        ASSERT_EQ(cuerpo.size(), 3u);
        EXPECT_EQ(cuerpo[1].indice(), IndiceTipo::Salida);
        EXPECT_EQ(app_->bloque_seleccionado, cuerpo[1].id);
        ASSERT_TRUE(app_->edicion_bloque);
        const auto* s = app_->edicion_bloque->bloque.como<bloque::Salida>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->expr, "hola");
        app_->edicion_bloque.reset();
        marco();
    }
}

// Two clicks on a block in one long frame: a double click by the 100 ms
// between the presses, which opens the block's editor though the frames
// that hand them take 0.2 s each, or a move and a Shift struck between them
// carry the later instant they were read at; clicks a second apart handed
// in quick frames only select it.
TEST_F(TecladoEnMarcos, DobleClicEnUnMarcoLargoAbreElEditorDelBloque) {
    struct Caso {
        const char* nombre;
        int entre_clics_ms;
        float paso;              // each frame's time
        int movido_ms = -1;      // a move of 1 px and a Shift struck between the clicks, stamped then
        bool editor = false;
    };
    for (const Caso c : {Caso{"doble clic en marcos lentos", 100, 0.2f, -1, true},
                         Caso{"doble clic con un movimiento y Shift leídos después", 100, 1.0f / 60.0f, 900, true},
                         Caso{"dos clics lentos en marcos rápidos", 1000, 1.0f / 60.0f}}) {
        SCOPED_TRACE(c.nombre);
        crear_app();
        reemplazar_programa(*app_, prueba::programa({prueba::declarar("i"), prueba::asignar("i", "1")}),
                            std::nullopt);
        marco();
        marco();
        const Bloque b = app_->programa_actual.functions[0].body[1];
        const ImVec2 p = centro(caja_en_pantalla(b.id));
        using std::chrono::milliseconds;
        const std::vector<EventoTeclado> movido =
            c.movido_ms < 0 ? std::vector<EventoTeclado>{}
                            : prueba::hechos({prueba::mueve(p.x + 1.0f, p.y), prueba::baja(k::SHIFT, prueba::MOD_SHIFT),
                                              prueba::sube(k::SHIFT)},
                                             milliseconds(c.movido_ms));
        tras_un_marco_largo(juntar({prueba::hechos({prueba::mueve(p.x, p.y)}, milliseconds(0)),
                                    prueba::hechos(prueba::clic(p.x, p.y), milliseconds(10)), movido,
                                    prueba::hechos(prueba::clic(p.x, p.y), milliseconds(10 + c.entre_clics_ms))}),
                            {}, c.paso);
        EXPECT_EQ(app_->bloque_seleccionado, b.id);
        EXPECT_EQ(app_->edicion_bloque.has_value(), c.editor);
        if (c.editor && app_->edicion_bloque) {
            EXPECT_EQ(app_->edicion_bloque->bloque, b);
            EXPECT_FALSE(app_->edicion_bloque->nuevo);
        }
    }
}

// A key held through frames: while the program is busy (long frames, the
// key's release not read yet) it acts once; held through frames of normal
// length it repeats as ever.
TEST_F(TecladoEnMarcos, UnaTeclaSostenidaEnMarcosLargosActuaUnaVez) {
    struct Caso {
        const char* nombre;
        std::string portapapeles;
        int tecla;
        Modificadores mods;
        int marcos;  // held through these frames after its press
        float paso;
        std::string esperado;
    };
    const std::string grande(200000, 'a');
    const Caso casos[] = {
        {"Ctrl+V en dos marcos largos", "\"" + grande + "\"", 'V', prueba::MOD_CTRL, 2, 1.5f,
         "\"Hola\"\"" + grande + "\""},
        {"Ctrl+V en un marco largo", "1", 'V', prueba::MOD_CTRL, 1, 0.5f, "\"Hola\"1"},
        // Repeats at 0.275 s and 0.325 s.
        {"Retroceso sostenido en marcos normales", "", tecla::BACKSPACE, prueba::SIN_MODS, 20, 1.0f / 60.0f,
         "\"Ho"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        crear_app();
        reemplazar_programa(*app_, prueba::programa({prueba::escribir("\"Hola\"")}), std::nullopt);
        ImGui::SetClipboardText(c.portapapeles.c_str());
        abrir_editor();
        std::vector<EventoTeclado> baja;
        if (c.mods.ctrl) baja.push_back(prueba::baja(k::CTRL, c.mods));
        baja.push_back(prueba::baja(c.tecla, c.mods));
        marco_con(baja);
        for (int i = 0; i < c.marcos; ++i) marco_con({}, c.paso);
        std::vector<EventoTeclado> sube{prueba::sube(c.tecla, c.mods)};
        if (c.mods.ctrl) sube.push_back(prueba::sube(k::CTRL));
        marco_con(sube);
        marco_con({});
        ASSERT_TRUE(app_->edicion_bloque);
        EXPECT_EQ(expresion().size(), c.esperado.size());
        EXPECT_TRUE(expresion() == c.esperado);
        app_->edicion_bloque.reset();
        marco_con({});
    }
}

// A key held while the program is busy: the system went on repeating it,
// and its repeats wait in the queue with the release. Each acts in a frame
// of its own, as in frames of normal length, and what is typed after them
// lands where they left the caret. A key the system did not repeat acts
// once however long the frame.
TEST_F(TecladoEnMarcos, LasRepeticionesDeUnaTeclaSostenidaConElProgramaOcupadoActuanCadaUna) {
    enum class Entrega : std::uint8_t {
        Ocupado,          // press, repeats and release read together after one frame of 1.5 s
        PulsaAntesOcupado,  // the press in a frame of its own, the rest after one of 1.5 s
        Atenta,           // each in a frame of its own: the first repeat at 0.66 s, then one each 40 ms
    };
    struct Caso {
        const char* nombre;
        int tecla;
        int repeticiones;  // the system's
        Entrega entrega;
        std::string escrito_tras;
        std::string esperado;
    };
    const std::string texto = "1234567890abcdefghijklmnopqrstuvwxyz";
    const Caso casos[] = {
        {"Retroceso, ocupado", tecla::BACKSPACE, 20, Entrega::Ocupado, "", texto.substr(0, texto.size() - 21)},
        {"Retroceso, ocupado tras la pulsación", tecla::BACKSPACE, 20, Entrega::PulsaAntesOcupado, "",
         texto.substr(0, texto.size() - 21)},
        {"Retroceso, atenta", tecla::BACKSPACE, 20, Entrega::Atenta, "", texto.substr(0, texto.size() - 21)},
        {"Retroceso sin repeticiones, ocupado", tecla::BACKSPACE, 0, Entrega::Ocupado, "",
         texto.substr(0, texto.size() - 1)},
        {"Flecha izquierda y texto, ocupado", k::IZQUIERDA, 5, Entrega::Ocupado, "+",
         texto.substr(0, texto.size() - 6) + "+" + texto.substr(texto.size() - 6)},
        {"Flecha izquierda y texto, ocupado tras la pulsación", k::IZQUIERDA, 5, Entrega::PulsaAntesOcupado, "+",
         texto.substr(0, texto.size() - 6) + "+" + texto.substr(texto.size() - 6)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        editar_expresion_de_asignar(texto);
        std::vector<EventoTeclado> sostenida{prueba::baja(c.tecla)};
        for (int i = 0; i < c.repeticiones; ++i) sostenida.push_back(prueba::repite(c.tecla));
        sostenida.push_back(prueba::sube(c.tecla));
        const std::vector<EventoTeclado> luego = juntar({sostenida, teclear(c.escrito_tras)});
        switch (c.entrega) {
            case Entrega::Ocupado:
                marco_con(luego, 1.5f);
                break;
            case Entrega::PulsaAntesOcupado:
                marco_con({luego.front()});
                marco_con({luego.begin() + 1, luego.end()}, 1.5f);
                break;
            case Entrega::Atenta:
                marco_con({luego.front()});
                for (std::size_t i = 1; i < luego.size(); ++i) marco_con({luego[i]}, i == 1 ? 0.66f : 0.04f);
                break;
        }
        for (int i = 0; i < 200 && !cola_.vacia(); ++i) marco_con({});
        marco_con({});
        ASSERT_TRUE(app_->edicion_bloque);
        const auto* a = app_->edicion_bloque->bloque.como<bloque::Asignar>();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->target, "x");
        EXPECT_EQ(a->expr, c.esperado);
        app_->edicion_bloque.reset();
        marco_con({});
    }
}

// A key held in a responsive window, whose frames come 60 times a second:
// ImGui repeats it from 0.275 s, 20 times a second, and the system from
// 0.66 s, 25 times a second, each repeat read in the frame it falls in.
// The key acts as often as the more of the two: ImGui's own lead at first,
// the system's once they catch up, and never one more where they meet.
TEST_F(TecladoEnMarcos, UnaTeclaSostenidaActuaTantoComoLaMayorDeSusRepeticiones) {
    struct Caso {
        float segundos;
        std::size_t borradas;
    };
    const std::string texto(200, 'x');
    // 1.5 s: ImGui's 25 repeats lead the system's 22; 3 s and 4 s: the
    // system's 59 and 84 lead from about 2.4 s on. The press acts too.
    for (const Caso& c : {Caso{1.5f, 26}, Caso{3.0f, 60}, Caso{4.0f, 85}}) {
        const float segundos = c.segundos;
        SCOPED_TRACE(segundos);
        editar_expresion_de_asignar(texto);
        marco_con({prueba::baja(tecla::BACKSPACE)});
        int del_sistema = 0;
        const int marcos = static_cast<int>(segundos * 60.0f);
        for (int i = 1; i <= marcos; ++i) {
            const float t = static_cast<float>(i) / 60.0f;
            std::vector<EventoTeclado> eventos;
            while (0.66f + 0.04f * static_cast<float>(del_sistema) <= t) {
                eventos.push_back(prueba::repite(tecla::BACKSPACE));
                ++del_sistema;
            }
            marco_con(eventos);
        }
        marco_con({prueba::sube(tecla::BACKSPACE)});
        marco_con({});
        ASSERT_TRUE(app_->edicion_bloque);
        const auto* a = app_->edicion_bloque->bloque.como<bloque::Asignar>();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(texto.size() - a->expr.size(), c.borradas) << del_sistema << " repeats of the system";
        app_->edicion_bloque.reset();
        marco_con({});
    }
}

// Undo in an editor's field goes back to the text the editor opened with
// and no further: what was typed the last time the same field was edited
// is no longer there to undo. Out of the field, Ctrl+Z undoes the program.
TEST_F(TecladoEnMarcos, DeshacerEnElCampoSeDetieneEnElTextoConQueAbrio) {
    reemplazar_programa(*app_, prueba::programa({prueba::escribir("")}), std::nullopt);
    const auto en_programa = [this] {
        return std::get<bloque::Salida>(app_->programa_actual.functions[0].body[0].tipo).expr;
    };
    const auto ctrl_z = [this] {
        marco_con(prueba::con_modificador(k::CTRL, prueba::MOD_CTRL, 'Z'));
        marco_con({});
    };
    abrir_editor();
    for (const EventoTeclado& e : teclear("1+2")) marco_con({e});
    marco_con(prueba::golpe(tecla::ENTER));
    marco_con({});
    ASSERT_FALSE(app_->edicion_bloque);
    ASSERT_EQ(en_programa(), "1+2");

    abrir_editor();
    for (const EventoTeclado& e : teclear("3")) marco_con({e});
    ASSERT_EQ(expresion(), "1+23");
    for (int i = 0; i < 3; ++i) {
        ctrl_z();
        EXPECT_EQ(expresion(), "1+2") << i;
    }
    EXPECT_EQ(en_programa(), "1+2");
    marco_con(prueba::golpe(tecla::ESC));
    marco_con({});
    ASSERT_FALSE(app_->edicion_bloque);
    ctrl_z();
    EXPECT_EQ(en_programa(), "");
}

// While a run waits at the input box, a click made just after the box took
// the keyboard back reaches what it was made on. A click elsewhere lets the
// field go; the box asks for the keyboard back in the frame drawn once that
// click can no longer become a double click (0.3 s on), and the window draws
// nothing more until the next input. ImGui hands the keyboard over as the
// next frame draws the field, the frame in which the queue holds back a
// press that came meanwhile: the box asking again then would take the
// keyboard in the frame the press is handed, from the item it pressed.
TEST_F(TecladoEnMarcos, UnClicTrasVolverElTecladoALaCajaLlegaADondeSeHizo) {
    using std::chrono::milliseconds;
    // The run waits inside "preguntar(veces, pesos)", whose header at 1100 ×
    // 700 is the compact one.
    const auto programa = [] {
        return prueba::programa(
            {prueba::llamar("preguntar", "3, 4")},
            {prueba::funcion("preguntar", {{"veces"}, {"pesos"}}, TipoRetorno::None, "",
                             {prueba::declarar("nombre", TipoDato::String), prueba::leer("nombre")})});
    };
    const auto bloque_declarar = [this] { return app_->programa_actual.functions[1].body[0].id; };
    struct Caso {
        const char* nombre;
        std::function<ImVec2()> donde;
        std::function<bool()> llego;
    };
    const Caso casos[] = {
        {"la lista Vista de la cabecera compacta",
         [] {
             // Against the right end of the header row, which starts 10 px
             // below the card's top.
             const ImGuiWindow* t = prueba::buscar_ventana_activa("##tarjeta");
             return ImVec2(t->Pos.x + t->Size.x - MARGEN_DER_CABECERA - ANCHO_COMBO_VISTA / 2.0f,
                           t->Pos.y + 10.0f + ImGui::GetFrameHeight() / 2.0f);
         },
         [] { return prueba::buscar_ventana_activa("##Combo_") != nullptr; }},
        {"la lista de destino de la barra",
         [this] {
             const ControlDibujado& c = control("correr_desde");
             return centro(RectP{c.min.x, c.min.y, c.max.x, c.max.y});
         },
         [] { return lista_abierta(); }},
        {"un bloque del lienzo", [&] { return centro(caja_en_pantalla(bloque_declarar())); },
         [&] { return app_->bloque_seleccionado == bloque_declarar(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        prueba::ImGuiSinVentana imgui;  // a fresh context: the box appears anew
        crear_app();
        ImGui::SetCurrentContext(imgui.ctx());
        ImGui::GetIO().DisplaySize = ImVec2(1100.0f, 700.0f);
        cola_ = {};
        ahora_ = {};
        reemplazar_programa(*app_, programa(), std::nullopt);
        app_->sesion = iniciar_sesion(clonar_programa(app_->programa_actual), 1);
        for (int i = 0; i < 20 && app_->sesion->estado == EstadoSesion::EnPausa; ++i) avanzar_sesion(*app_->sesion);
        ASSERT_EQ(app_->sesion->estado, EstadoSesion::EsperandoEntrada);
        for (int i = 0; i < 4; ++i) marco_con({});
        ASSERT_TRUE(caja_entrada_tiene_teclado());
        const ImVec2 p = c.donde();
        ASSERT_FALSE(c.llego());
        // Events made `tras` after the last frame began.
        const auto hechos = [this](std::vector<EventoTeclado> v, milliseconds tras) {
            return prueba::hechos(std::move(v),
                                  std::chrono::duration_cast<milliseconds>(ahora_.time_since_epoch()) + tras);
        };

        // A click on the right panel's empty part and its frames; the
        // pointer comes onto the item within 0.3 s; the frame 0.3 s on, in
        // which the box asks for the keyboard back.
        marco_con(hechos(prueba::clic(1000.0f, 500.0f), milliseconds(10)));
        for (int i = 0; i < 3; ++i) marco_con({});
        ASSERT_FALSE(caja_entrada_tiene_teclado());
        marco_con(hechos({prueba::mueve(p.x, p.y)}, milliseconds(100)), 0.1f);
        marco_con({});
        marco_con({}, 0.3f);
        // The click, half a second later.
        marco_con(hechos(prueba::clic(p.x, p.y), milliseconds(500)), 0.5f);
        for (int i = 0; i < 4; ++i) marco_con({});
        EXPECT_TRUE(c.llego());
    }
    ImGui::SetCurrentContext(imgui_.ctx());
}

}  // namespace
}  // namespace tolvani
