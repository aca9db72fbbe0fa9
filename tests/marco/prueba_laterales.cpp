/*
 * Tests the side panels that float beside the rails and the status bar. The first test drives the
 * pure rule, rectangulo_flotante and paso_flotante, through a table of pointer, open state,
 * deadline and focus; the Laterales tests then run whole frames in BancoBarras, where the pointer,
 * dt per frame and clicks move app_'s panel_abierto_*, cierre_* and ajustes.fijo_* flags. Pinning
 * saves the settings file, which the tests read back. The Estado tests load a two-block program
 * and check the step, position, verdict and link of the status bar.
 */
#include "banco_barras.hpp"
#include "estilo/iconos.hpp"
#include "interprete/programas.hpp"
#include "marco/estado_barras.hpp"
#include "marco/laterales.hpp"

namespace tolvani {
namespace {

using prueba::BancoBarras;

// ---- The floating panel's rule ----

TEST(PasoFlotante, AbrirMantenerYCerrar) {
    // The left rail as the frame lays it out at 1440 × 900, unpinned.
    const Rectangulo riel{ImVec2(0, 58), ImVec2(58, 812)};
    // Left rail at 1440 × 900: the panel sits 6 px right of the rail's right edge (58), at the
    // rail's top, 246 wide and 808 high, 4 less than the rail's 812.
    const Rectangulo panel = rectangulo_flotante(riel, false);
    // Beside the rail, 6 px from it, never over its pin.
    EXPECT_EQ(panel.pos.x, 58.0f + 6.0f);
    EXPECT_EQ(panel.pos.y, 58.0f);
    EXPECT_EQ(panel.tamano.x, 246.0f);
    EXPECT_EQ(panel.tamano.y, 808.0f);
    // A right panel is placed to the left of its rail: 1382 − 6 − 378 = 998.
    const Rectangulo der = rectangulo_flotante(Rectangulo{ImVec2(1382, 58), ImVec2(58, 812)}, true);
    EXPECT_EQ(der.pos.x, 1382.0f - 6.0f - 378.0f);
    EXPECT_EQ(der.tamano.x, 378.0f);

    // puntero empty means outside the window; abierto and cierre are the state before the step;
    // repintar is the expected delay in seconds before a frame must be drawn.
    struct Caso {
        const char* nombre;
        std::optional<ImVec2> puntero;
        bool abierto;
        std::optional<double> cierre;
        bool foco;
        bool dibujar, abierto_despues;
        std::optional<double> cierre_despues, repintar;
    };
    const double t = 10.0;
    // 64 + 246 = 310, the x where the left panel ends.
    const float borde = 64 + 246;  // the panel's right edge
    // The rail opens the panel up to 10 px past its edge (68 opens, 69 does not); once open, the
    // panel stays up to 14 px past its edge, and at 15 a 0.28 s countdown starts. A running
    // countdown asks for a frame at its deadline, t + 0.1 giving 0.1; a deadline equal to now
    // closes; returning over the panel cancels; focus inside keeps it open and drops even a past
    // deadline (t − 1).
    const Caso casos[] = {
        {"sobre el riel abre", ImVec2(30, 300), false, {}, false, true, true, {}, {}},
        {"borde del riel hacia el lienzo (4 + 6)", ImVec2(58 + 10, 300), false, {}, false, true, true, {}, {}},
        {"más allá del riel no abre", ImVec2(58 + 11, 300), false, {}, false, false, false, {}, {}},
        {"zona del panel cerrado no abre", ImVec2(200, 300), false, {}, false, false, false, {}, {}},
        {"sobre el panel", ImVec2(200, 300), true, {}, false, true, true, {}, {}},
        {"14 más allá del borde", ImVec2(borde + 14, 300), true, {}, false, true, true, {}, {}},
        {"15 más allá empieza la cuenta", ImVec2(borde + 15, 300), true, {}, false, true, true, t + 0.28, 0.28},
        {"fuera de la ventana cuenta como fuera", std::nullopt, true, {}, false, true, true, t + 0.28, 0.28},
        {"cuenta en curso", ImVec2(900, 300), true, t + 0.1, false, true, true, t + 0.1, 0.1},
        {"plazo cumplido cierra", ImVec2(900, 300), true, t, false, false, false, {}, {}},
        {"volver antes del plazo cancela", ImVec2(200, 300), true, t + 0.1, false, true, true, {}, {}},
        {"foco dentro lo mantiene", ImVec2(900, 300), true, t - 1.0, true, true, true, {}, {}},
    };
    for (const Caso& c : casos) {
        EntradaFlotante e;
        e.puntero = c.puntero;
        e.riel = riel;
        e.panel = panel;
        e.abierto = c.abierto;
        e.cierre = c.cierre;
        e.foco_dentro = c.foco;
        // Every case is stepped at the same instant t = 10.
        e.ahora = t;
        const PasoFlotante r = paso_flotante(e);
        EXPECT_EQ(r.dibujar, c.dibujar) << c.nombre;
        EXPECT_EQ(r.abierto, c.abierto_despues) << c.nombre;
        EXPECT_EQ(r.cierre.has_value(), c.cierre_despues.has_value()) << c.nombre;
        // Presence is compared above; the value is checked only when both sides have one.
        if (r.cierre && c.cierre_despues) {
            EXPECT_NEAR(*r.cierre, *c.cierre_despues, 1e-9) << c.nombre;
        }
        EXPECT_EQ(r.repintar.has_value(), c.repintar.has_value()) << c.nombre;
        if (r.repintar && c.repintar) {
            EXPECT_NEAR(*r.repintar, *c.repintar, 1e-9) << c.nombre;
        }
    }

    // The right rail's zone grows towards the canvas on its left.
    EntradaFlotante d;
    d.riel = Rectangulo{ImVec2(1382, 58), ImVec2(58, 812)};
    d.panel = rectangulo_flotante(d.riel, true);
    d.derecho = true;
    // Mirror of the left rail: 10 px towards the canvas (1372) opens, 11 (1371) does not.
    d.puntero = ImVec2(1382 - 10, 300);
    EXPECT_TRUE(paso_flotante(d).abierto);
    d.puntero = ImVec2(1382 - 11, 300);
    EXPECT_FALSE(paso_flotante(d).abierto);
}

// ---- Rails and floating panels in the frame ----

class Laterales : public BancoBarras {
protected:
    void SetUp() override {
        BancoBarras::SetUp();
        // Both sides unpinned, so the frame draws rails and the floating panels apply.
        app_->ajustes.fijo_izq = false;
        app_->ajustes.fijo_der = false;
    }
    void puntero(std::optional<ImVec2> p) {
        // An absent pointer is given ImGui's "no mouse position" value, -FLT_MAX on both axes.
        ImGui::GetIO().MousePos = p ? *p : ImVec2(-FLT_MAX, -FLT_MAX);
    }
};

TEST_F(Laterales, ElPanelSigueAlPunteroConElTiempoDelMarco) {
    puntero(ImVec2(300, 400));
    marco();
    EXPECT_FALSE(ventana_activa(NOMBRE_FLOTANTE_IZQ));

    puntero(ImVec2(30, 300));  // on the left rail
    marco();
    EXPECT_TRUE(app_->panel_abierto_izq);
    EXPECT_TRUE(ventana_activa(NOMBRE_FLOTANTE_IZQ));
    ImGuiWindow* w = ImGui::FindWindowByName(NOMBRE_FLOTANTE_IZQ);
    // 64 = rail width 58 + the 6 px gap, as in rectangulo_flotante.
    EXPECT_EQ(w->Pos.x, 64.0f);
    EXPECT_EQ(w->Pos.y, 58.0f);
    EXPECT_EQ(w->Size.x, 246.0f);
    EXPECT_EQ(w->Size.y, 808.0f);
    EXPECT_FALSE(app_->panel_abierto_der);

    puntero(ImVec2(64 + 246 + 14, 300));
    // A whole second 14 px past the panel's edge does not start the countdown.
    marco(1.0f);
    EXPECT_TRUE(ventana_activa(NOMBRE_FLOTANTE_IZQ));
    EXPECT_FALSE(app_->cierre_izq);

    puntero(ImVec2(64 + 246 + 15, 300));
    // Cleared so the search below only sees repaint requests made by this frame.
    falsos_.ventana->repintados.clear();
    marco();
    ASSERT_TRUE(app_->cierre_izq);
    // The deadline is 0.28 s after this frame's time, and the frame asked for a repaint in 280 ms.
    EXPECT_NEAR(*app_->cierre_izq - ImGui::GetTime(), 0.28, 1e-6);
    EXPECT_NE(std::find(falsos_.ventana->repintados.begin(), falsos_.ventana->repintados.end(),
                        std::chrono::milliseconds(280)),
              falsos_.ventana->repintados.end());
    EXPECT_TRUE(ventana_activa(NOMBRE_FLOTANTE_IZQ));

    // Back before the deadline: the countdown is off.
    puntero(ImVec2(100, 300));
    // x = 100 lies over the panel, 0.2 s into the countdown: it is called off.
    marco(0.2f);
    EXPECT_FALSE(app_->cierre_izq);

    // Out again, and the deadline passes with no further input.
    puntero(ImVec2(700, 300));
    // This frame starts a new 0.28 s countdown; 0.2 s later it is still open, and 0.1 s after that
    // (0.3 in all) the deadline has passed.
    marco();
    marco(0.2f);
    EXPECT_TRUE(app_->panel_abierto_izq);
    marco(0.1f);
    EXPECT_FALSE(app_->panel_abierto_izq);
    EXPECT_FALSE(app_->cierre_izq);
    EXPECT_FALSE(ventana_activa(NOMBRE_FLOTANTE_IZQ));

    // Entering the panel's zone while it is closed does not open it.
    puntero(ImVec2(150, 300));
    // x = 150 is where the closed panel would lie, outside the rail's opening zone.
    marco();
    EXPECT_FALSE(app_->panel_abierto_izq);

    // A pointer that leaves the window counts as outside.
    puntero(ImVec2(1420, 300));  // the right rail
    marco();
    EXPECT_TRUE(app_->panel_abierto_der);
    EXPECT_TRUE(ventana_activa(NOMBRE_FLOTANTE_DER));
    ImGuiWindow* d = ImGui::FindWindowByName(NOMBRE_FLOTANTE_DER);
    EXPECT_EQ(d->Pos.x, 1440.0f - 58.0f - 6.0f - 378.0f);
    EXPECT_EQ(d->Size.x, 378.0f);
    // The pointer leaving the window starts the right panel's countdown; 0.3 s later it has
    // closed.
    puntero(std::nullopt);
    marco();
    EXPECT_TRUE(app_->cierre_der);
    marco(0.3f);
    EXPECT_FALSE(app_->panel_abierto_der);
}

TEST_F(Laterales, ElFocoDeUnCampoDelPanelLoMantieneYElDeOtroNo) {
    std::string dentro, fuera;
    // dibujo_ replaces what the fixture draws per frame: the normal frame plus the two test
    // fields.
    dibujo_ = [&] {
        actualizar(*app_, {});
        // A text field inside the floating panel, while it is drawn, and
        // the canvas's input box.
        if (ImGuiWindow* w = ImGui::FindWindowByName(NOMBRE_FLOTANTE_IZQ); w != nullptr && w->Active) {
            ImGui::Begin(NOMBRE_FLOTANTE_IZQ);
            ImGui::BeginChild("##contenido", ImVec2(246 - 36, 808 - 32));
            ImGui::SetCursorPos(ImVec2(40, 100));
            ImGui::InputText("##campo", dentro.data(), dentro.size());
            ImGui::EndChild();
            ImGui::End();
        }
        // A field outside the panel, over the canvas (as the input box is).
        ImGui::SetNextWindowPos(ImVec2(600, 400));
        ImGui::SetNextWindowSize(ImVec2(200, 60));
        ImGui::Begin("##fuera", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::InputText("##entrada", fuera.data(), fuera.size());
        ImGui::End();
    };
    // Each buffer holds 8 bytes including the terminator; the lambda reads data() and size() at
    // each frame, so the sizes must be set before the first frame.
    dentro.resize(8);
    fuera.resize(8);
    puntero(ImVec2(30, 300));
    // The first frame opens the panel, the second draws the field inside it.
    marco();
    marco();
    // The panel's origin (64, 58), plus the child's offset and the field's cursor (40, 100), plus
    // a few pixels into the field.
    clic_en(ImVec2(64 + 18 + 40 + 20, 58 + 16 + 100 + 8));  // into the panel's field
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    puntero(ImVec2(900, 500));
    // Two seconds with the pointer far past the edge: focus in the panel's field keeps it open
    // with no countdown.
    marco(1.0f);
    marco(1.0f);
    EXPECT_TRUE(app_->panel_abierto_izq);
    EXPECT_FALSE(app_->cierre_izq);

    // The keyboard in the canvas's box does not keep it.
    clic_en(ImVec2(620, 416));
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    // 0.6 s in all passes the 0.28 s deadline, so that focus does not hold the panel.
    marco(0.3f);
    marco(0.3f);
    EXPECT_FALSE(app_->panel_abierto_izq);
}

TEST_F(Laterales, FijarDesdeElRielYDesfijarDesdeLaCabecera) {
    marco();
    EXPECT_EQ(control("riel_izq:Bloques").texto, ICONO_BLOQUES);
    EXPECT_EQ(control("riel_der:Agente").texto, ICONO_AGENTE);
    // The rail alone: in the window the floating panel, opened by the
    // pointer on its way, lies over the rail's pin.
    dibujo_ = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 58));
        ImGui::SetNextWindowSize(ImVec2(58, 812));
        ImGui::Begin("##riel_prueba", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        riel_lateral(*app_, false);
        ImGui::End();
    };
    marco();
    clic("fijar_izq");
    EXPECT_TRUE(app_->ajustes.fijo_izq);
    EXPECT_NE(ajustes_guardados().find("\"fijo_izq\": true"), std::string::npos);
    dibujo_ = [&] { actualizar(*app_, {}); };
    marco();
    // Pinned, the left side becomes the full 268-wide panel and the floating one is not drawn.
    EXPECT_EQ(ImGui::FindWindowByName("##panel_izquierdo")->Size.x, 268.0f);
    EXPECT_FALSE(ventana_activa(NOMBRE_FLOTANTE_IZQ));

    // The header's toggle, as the left panel draws it.
    app_->panel_abierto_izq = true;
    dibujo_ = [&] {
        actualizar(*app_, {});
        ImGui::Begin("##cabecera_prueba", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetWindowPos(ImVec2(600, 300));
        cabecera_barra(*app_, false);
        ImGui::End();
    };
    marco();
    EXPECT_EQ(control("cabecera_izq").texto, "fijo");
    EXPECT_GE(control("cabecera_izq").ancho(), 24.0f);
    // Removing the file means the check below can only match what the unpin writes.
    std::filesystem::remove(ajustes_json());
    // The pinned panel draws its own toggle first; this one is the window's.
    const ControlDibujado* propia = nullptr;
    for (const ControlDibujado& c : controles_dibujados(*app_))
        if (c.nombre == "cabecera_izq") propia = &c;
    ASSERT_NE(propia, nullptr);
    EXPECT_GE(propia->min.x, 600.0f);
    clic_en(ImVec2((propia->min.x + propia->max.x) / 2.0f, (propia->min.y + propia->max.y) / 2.0f));
    EXPECT_FALSE(app_->ajustes.fijo_izq);
    EXPECT_FALSE(app_->panel_abierto_izq);
    EXPECT_NE(ajustes_guardados().find("\"fijo_izq\": false"), std::string::npos);
    // Unpinned again, the left side shrinks to the 58-wide rail.
    EXPECT_EQ(ImGui::FindWindowByName("##panel_izquierdo")->Size.x, 58.0f);
}

// The right panel pins and unpins from its own header, as the left one: a
// click on the pinned panel's toggle unpins it; in the floating panel that
// opens from the rail, its toggle (clear of the rail) pins it again.
TEST_F(Laterales, ElPanelDerechoSeFijaYDesfijaDesdeSuCabecera) {
    app_->ajustes.fijo_der = true;
    // The pointer over the canvas keeps any floating panel shut while the pinned one is drawn.
    puntero(ImVec2(700, 450));
    marco();
    marco();
    // Returns the last drawn cabecera_der control, or null when none was drawn.
    const auto toggle = [&]() -> const ControlDibujado* {
        const ControlDibujado* c = nullptr;
        for (const ControlDibujado& d : controles_dibujados(*app_))
            if (d.nombre == "cabecera_der") c = &d;
        return c;
    };
    const ControlDibujado* t = toggle();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->texto, "fijo");
    // The toggle lies within the pinned right panel (from x 1040), at least 16 px from the
    // window's right edge.
    EXPECT_GE(t->min.x, 1040.0f);
    EXPECT_LE(t->max.x, 1440.0f - 16.0f);
    clic_en(ImVec2((t->min.x + t->max.x) / 2.0f, (t->min.y + t->max.y) / 2.0f));
    EXPECT_FALSE(app_->ajustes.fijo_der);

    puntero(ImVec2(1420, 300));  // the right rail opens the floating panel
    marco();
    marco();
    ASSERT_TRUE(ventana_activa(NOMBRE_FLOTANTE_DER));
    t = toggle();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->texto, "suelto");
    // The floating panel's toggle ends left of the rail, which starts at 1440 − 58 = 1382.
    EXPECT_LT(t->max.x, 1440.0f - 58.0f) << "not over the rail";
    clic_en(ImVec2((t->min.x + t->max.x) / 2.0f, (t->min.y + t->max.y) / 2.0f));
    EXPECT_TRUE(app_->ajustes.fijo_der);
}

TEST_F(Laterales, LaVistaAmpliaOcultaLadosSinTocarBanderas) {
    app_->ajustes.fijo_der = true;
    app_->vista_amplia = true;
    puntero(ImVec2(30, 300));
    marco();
    // With the pointer on the left rail, the wide view still draws neither side nor the floating
    // panel, and leaves the pin flags as they were.
    EXPECT_FALSE(ventana_activa("##panel_izquierdo"));
    EXPECT_FALSE(ventana_activa("##panel_derecho"));
    EXPECT_FALSE(ventana_activa(NOMBRE_FLOTANTE_IZQ));
    EXPECT_FALSE(app_->panel_abierto_izq);
    EXPECT_FALSE(app_->ajustes.fijo_izq);
    EXPECT_TRUE(app_->ajustes.fijo_der);
    EXPECT_EQ(control("veredicto").texto, "Diagrama válido");  // the status bar stays
    app_->vista_amplia = false;
    marco();
    EXPECT_TRUE(ventana_activa("##panel_izquierdo"));
    // With the wide view off and the pointer still on the rail, the rail returns and opens the
    // floating panel.
    EXPECT_TRUE(app_->panel_abierto_izq);
}

// ---- Status bar ----

class Estado : public BancoBarras {
protected:
    void SetUp() override {
        BancoBarras::SetUp();
        using namespace prueba;
        app_->programa_actual = programa({declarar("x"), asignar("x", "1")});
        app_->funcion_visible = "fMain";
        // Bumped after replacing the program, as the tests here do after every change to it.
        ++app_->revision;
    }
};

TEST_F(Estado, SinEjecucionSoloLaParteDerecha) {
    marco();
    EXPECT_EQ(control_dibujado(*app_, "paso"), nullptr);
    EXPECT_EQ(control_dibujado(*app_, "posicion"), nullptr);
    EXPECT_EQ(control("sitio").texto, "tolvani.example");
    EXPECT_EQ(control("veredicto").texto, "Diagrama válido");
    EXPECT_EQ(control("veredicto").color, rgb(0x16a34a));
    // The link at the right end, the verdict 8 before it.
    EXPECT_EQ(control("sitio").max.x, 1440.0f - 20.0f);
    EXPECT_EQ(control("sitio").min.x - control("veredicto").max.x, 8.0f);
}

TEST_F(Estado, PasoYPosicionDeLaEjecucion) {
    // The run starts at step 1, at the program's start.
    app_->sesion = iniciar_sesion(clonar_programa(app_->programa_actual), 1);
    marco();
    EXPECT_EQ(control("paso").texto, "Paso 1");
    EXPECT_EQ(control("posicion").texto, "Inicio");
    avanzar_sesion(*app_->sesion);
    avanzar_sesion(*app_->sesion);
    marco();
    EXPECT_EQ(control("paso").texto, "Paso 3");
    EXPECT_EQ(control("posicion").texto, "Asignar · x ← 1");
    // Half the window minus 220: 720 − 220 = 500.
    EXPECT_EQ(control("posicion").ancho(), 1440.0f * 0.5f - 220.0f);
    avanzar_sesion(*app_->sesion);
    marco();
    EXPECT_EQ(control("posicion").texto, "Fin");

    ImGui::GetIO().DisplaySize = ImVec2(500, 900);
    marco();
    // At a width of 500 the same rule would give 250 − 220 = 30; the position stays 60 wide.
    EXPECT_EQ(control("posicion").ancho(), 60.0f);
}

TEST_F(Estado, VeredictoYSaltoAlBloque) {
    using namespace prueba;
    // Two faulty blocks in a function that no run reaches.
    app_->programa_actual.functions.push_back(
        funcion("Rara", {}, TipoRetorno::None, "", {asignar("", "1"), escribir("(")}));
    // The function's blocks, an assignment with no target and an output of "(", are both faulty,
    // though no run reaches them.
    ++app_->revision;
    marco();
    EXPECT_EQ(control("veredicto").texto, "2 bloque(s) con error");
    EXPECT_EQ(control("veredicto").color, rgb(0xb91c1c));
    // The block picked is the one with the smaller id of the two.
    const std::string primero = std::min(app_->programa_actual.functions[1].body[0].id,
                                         app_->programa_actual.functions[1].body[1].id);
    clic("veredicto");
    EXPECT_EQ(app_->bloque_seleccionado, primero);
    EXPECT_EQ(app_->funcion_visible, "fRara");
    app_->bloque_seleccionado.reset();
    app_->funcion_visible = "fMain";
    // With selection and visible function put back, a second click picks the same block again.
    clic("veredicto");
    EXPECT_EQ(app_->bloque_seleccionado, primero);
    EXPECT_EQ(app_->funcion_visible, "fRara");
}

TEST_F(Estado, ElEnlaceAbreElSitio) {
    marco();
    clic("sitio");
    EXPECT_EQ(falsos_.enlaces->abiertos, (std::vector<std::string>{"https://tolvani.example/"}));
}

}  // namespace
}  // namespace tolvani
