// The canvas header and the input box, on a windowless ImGui with the real
// fonts and fake ports: the header's forms as the row widens, its buttons
// and view options; the box's show rule, placement (the window rectangle as
// ImGui has it), content and submission.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <imgui_internal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/aplicacion.hpp"
#include "app/control_ejecucion.hpp"
#include "app/puertos_falsos.hpp"
#include "ejecucion/sesion.hpp"
#include "estilo/entorno_imgui.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "lienzo/cabecera.hpp"
#include "estilo/texto_acotado.hpp"
#include "lienzo/caja_entrada.hpp"
#include "lienzo/lienzo.hpp"
#include "modelo/documento.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {

void sin_consola(Aplicacion&) {}

Bloque bloque_de(std::string id, TipoBloque t) { return Bloque{std::move(id), false, "", std::move(t)}; }

// Main asks for `v` of `tipo` at block "leer"; "suma(a[], n)" returns an
// Integer; "otra" is a procedure.
Programa programa_entrada(TipoDato tipo = TipoDato::Integer, bool requerido = true, std::string pregunta = "") {
    Funcion main;
    main.id = "fmain";
    main.name = "Main";
    main.body.push_back(bloque_de("dv", bloque::Declarar{"v", tipo, false, ""}));
    main.body.push_back(bloque_de("leer", bloque::Entrada{"v", std::move(pregunta), requerido}));
    main.body.push_back(bloque_de("esc", bloque::Salida{"v", true}));
    Funcion suma;
    suma.id = "fsuma";
    suma.name = "suma";
    suma.params = {Param{"a", TipoDato::Integer, true}, Param{"n", TipoDato::Integer, false}};
    suma.returnType = TipoRetorno::Integer;
    suma.returnVar = "r";
    suma.body.push_back(bloque_de("dr", bloque::Declarar{"r", TipoDato::Integer, false, ""}));
    suma.body.push_back(bloque_de("ar", bloque::Asignar{"r", "n"}));
    Funcion otra;
    otra.id = "fotra";
    otra.name = "otra";
    otra.body.push_back(bloque_de("c", bloque::Comentario{"nada"}));
    Programa p;
    p.title = "Prueba";
    p.functions = {main, suma, otra};
    return p;
}

class CabeceraEntrada : public prueba::EntornoImGui {
protected:
    void SetUp() override {
        EntornoImGui::SetUp();
        instalar(programa_entrada());
    }

    void instalar(Programa p) {
        reemplazar_programa(*app_, std::move(p), std::nullopt);
        app_->funcion_visible = "fmain";
    }
    std::filesystem::path archivo_ajustes() const { return ajustes_json(); }

    void marco() {
        imgui_.marco([&] {
            ImGui::SetNextWindowPos(pos_);
            ImGui::SetNextWindowSize(tam_);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
            ImGui::Begin("##centro", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
            ImGui::PopStyleVar();
            panel_central(*app_, sin_consola);
            ImGui::End();
        });
    }
    void marcos(int n) {
        for (int i = 0; i < n; ++i) marco();
    }
    void clic(ImVec2 p) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = p;
        marco();
        io.MouseDown[0] = true;
        marco();
        io.MouseDown[0] = false;
        marco();
    }
    void enter() {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[257] = true;
        marco();
        io.KeysDown[257] = false;
        marco();
    }
    void escribir(const std::string& t) {
        ImGuiIO& io = ImGui::GetIO();
        for (char c : t) io.AddInputCharacter(static_cast<unsigned>(static_cast<unsigned char>(c)));
        marco();
    }

    static bool activa(std::string_view parte) {
        ImGuiWindow* w = prueba::buscar_ventana(parte);
        return w != nullptr && w->Active;
    }
    static RectP rect_de(const ImGuiWindow* w) { return {w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}; }
    static RectP area() { return rect_de(prueba::buscar_ventana(NOMBRE_LIENZO)); }
    // The header row: its left edge, vertical centre and width W.
    struct Fila {
        float x0, cy, W;
    };
    static Fila fila() {
        const ImGuiWindow* t = prueba::buscar_ventana("##tarjeta");
        const float alto = ImGui::GetFrameHeight();
        return {t->Pos.x + 18.0f, t->Pos.y + 10.0f + alto / 2.0f, t->Size.x - 36.0f};
    }
    // Sets the centre panel so that the header row is exactly `W` wide.
    void fijar_ancho_fila(float W) {
        marco();
        tam_.x += W - fila().W;
        marcos(2);
        ASSERT_EQ(fila().W, W);
    }
    RectP caja_en_pantalla(std::string_view id) const {
        const RectP a = area();
        for (const Caja& k : app_->cache_diagrama.diagrama.cajas)
            if (k.id == id) {
                const float ox = a.x0 + app_->desplazamiento.x, oy = a.y0 + app_->desplazamiento.y, z = app_->zoom;
                return {ox + k.x0 * z, oy + k.y0 * z, ox + k.x1 * z, oy + k.y1 * z};
            }
        ADD_FAILURE() << "sin caja " << id;
        return {};
    }
    // A run of the current program stopped at its input request.
    void esperar_entrada() {
        app_->sesion = iniciar_sesion(clonar_programa(app_->programa_actual), 1);
        for (int i = 0; i < 20 && app_->sesion->estado == EstadoSesion::EnPausa; ++i) avanzar_sesion(*app_->sesion);
        ASSERT_EQ(app_->sesion->estado, EstadoSesion::EsperandoEntrada);
    }
    static float ancho_casilla_prueba(const char* t) {
        return 12.5f + 8 + ImGui::GetStyle().ItemInnerSpacing.x + ancho_texto_familia(t, 12.5f, Familia::Proporcional);
    }
    const Caja& caja_layout(std::string_view id) const {
        for (const Caja& k : app_->cache_diagrama.diagrama.cajas)
            if (k.id == id) return k;
        static const Caja nada;
        ADD_FAILURE() << "sin caja " << id;
        return nada;
    }
    // Whether some vertex of `w`'s drawing has colour `c`.
    static bool dibuja_color(const ImGuiWindow* w, ImU32 c) {
        for (const ImDrawVert& v : w->DrawList->VtxBuffer)
            if (v.col == c) return true;
        return false;
    }

    ImVec2 pos_{100, 58};
    ImVec2 tam_{1000, 800};
};

// ---- Header ----

TEST_F(CabeceraEntrada, PalabraDeTipoYFirma) {
    const Programa& p = app_->programa_actual;
    EXPECT_EQ(palabra_tipo_funcion(p.functions[1]), "función");
    EXPECT_EQ(palabra_tipo_funcion(p.functions[2]), "procedimiento");
    EXPECT_EQ(firma_funcion(p.functions[1]), "suma(a[], n)");
    Funcion f = p.functions[1];
    f.params.clear();
    EXPECT_EQ(firma_funcion(f), "suma()");
}

// The header draws and measures no more of a signature than a hover text
// shows: a name or a parameter of a million characters gives the whole
// signature's cut, built without the rest, and a width past any row.
TEST_F(CabeceraEntrada, FirmaEnormeSeArmaYSeMideHastaUnTope) {
    std::string enorme;
    while (enorme.size() < 1000000) enorme += "nombreñ";
    Funcion con_nombre = app_->programa_actual.functions[1];
    con_nombre.name = enorme;
    Funcion con_parametro = app_->programa_actual.functions[1];
    con_parametro.params[1].name = enorme;
    for (const Funcion* f : {&con_nombre, &con_parametro, &app_->programa_actual.functions[1]}) {
        const std::string entera = firma_funcion(*f);
        for (const std::size_t tope : {std::size_t{12}, MAX_BYTES_TRAZO, entera.size(), entera.size() - 1}) {
            EXPECT_TRUE(firma_funcion(*f, tope) == texto_para_trazo(entera, tope)) << tope;
        }
        const AnchosCabecera x = medir_cabecera(*f, false);
        EXPECT_LT(x.a, 100000.0f);
        EXPECT_EQ(forma_cabecera(2000.0f, x),
                  entera.size() > 100 ? FormaCabecera::Compacta : FormaCabecera::Completa);
    }
}

TEST_F(CabeceraEntrada, ElidirCortaEntreCaracteresYTerminaEnElipsis) {
    const auto medir = [](std::string_view t) { return ancho_texto_familia(t, TAM_FIRMA, Familia::Negrita); };
    const std::string largo = "áéíóúñ_función_con_un_nombre_muy_largo(a, b, c, d)";
    EXPECT_EQ(elidir(largo, medir(largo), medir), largo);
    const std::string corto = elidir(largo, medir(largo) / 2, medir);
    ASSERT_GE(corto.size(), 3u);
    EXPECT_EQ(corto.substr(corto.size() - 3), "…");
    EXPECT_LE(medir(corto), medir(largo) / 2);
    EXPECT_EQ(largo.compare(0, corto.size() - 3, corto, 0, corto.size() - 3), 0);
    // Never a broken character: each cut width from 0 up is valid UTF-8.
    for (float w = 0; w < 60; w += 1) EXPECT_TRUE(es_utf8_valido(elidir(largo, w, medir))) << w;
    EXPECT_EQ(elidir(largo, 0, medir), "…");
}

// As the row widens one pixel at a time, the form changes exactly where W
// reaches the sum of each rule; Main skips the glyph-only step.
TEST_F(CabeceraEntrada, FormasAlEnsancharPixelAPixel) {
    const Programa& p = app_->programa_actual;
    for (const bool principal : {false, true}) {
        const Funcion& f = principal ? p.functions[0] : p.functions[1];
        const AnchosCabecera x = medir_cabecera(f, principal);
        // Widths measured on the real fonts: the bold signature is wider than the plain one.
        EXPECT_GT(ancho_texto_familia(firma_funcion(f), 15, Familia::Negrita),
                  ancho_texto_familia(firma_funcion(f), 15, Familia::Proporcional));
        EXPECT_EQ(x.r == 0, principal);
        const float completa = x.a + x.r + x.l + 16, corta_texto = x.a + x.r + x.s + 16,
                    corta_glifo = x.a + 34 + x.s + 16;
        std::vector<FormaCabecera> visto;
        for (float W = std::floor(std::min(corta_glifo, corta_texto)) - 5; W <= std::ceil(completa) + 5; W += 1) {
            const FormaCabecera fm = forma_cabecera(W, x);
            if (visto.empty() || visto.back() != fm) visto.push_back(fm);
            const FormaCabecera esperada = W >= completa      ? FormaCabecera::Completa
                                           : W >= corta_texto ? FormaCabecera::CortaConTexto
                                           : (!principal && W >= corta_glifo) ? FormaCabecera::CortaConGlifo
                                                                              : FormaCabecera::Compacta;
            EXPECT_EQ(fm, esperada) << W;
            // One pixel less than a threshold is still the smaller form.
            if (W < completa) {
                EXPECT_NE(fm, FormaCabecera::Completa);
            }
        }
        const std::vector<FormaCabecera> orden =
            principal ? std::vector<FormaCabecera>{FormaCabecera::Compacta, FormaCabecera::CortaConTexto,
                                                   FormaCabecera::Completa}
                      : std::vector<FormaCabecera>{FormaCabecera::Compacta, FormaCabecera::CortaConGlifo,
                                                   FormaCabecera::CortaConTexto, FormaCabecera::Completa};
        EXPECT_EQ(visto, orden) << (principal ? "Main" : "suma");
    }
}

// The drawn header at the row widths of its thresholds: the compact combo
// below the glyph rule, the long check boxes only from the full rule on,
// the run button with text only from its rule on.
TEST_F(CabeceraEntrada, LaCabeceraDibujadaCambiaDondeLaFilaAlcanzaCadaSuma) {
    app_->funcion_visible = "fsuma";
    const Funcion& f = app_->programa_actual.functions[1];
    const AnchosCabecera x = medir_cabecera(f, false);
    const float corta_glifo = std::ceil(x.a + 34 + x.s + 16);
    const float corta_texto = std::ceil(x.a + x.r + x.s + 16);
    const float completa = std::ceil(x.a + x.r + x.l + 16);

    // Compact one pixel short: the combo "opciones-vista" opens its popup.
    fijar_ancho_fila(corta_glifo - 1);
    Fila r = fila();
    clic({r.x0 + r.W - 35, r.cy});
    EXPECT_TRUE(activa("##Combo_"));
    clic({r.x0 + 2, r.cy + 300});  // closes it
    // At the sum: short, the combo is gone.
    fijar_ancho_fila(corta_glifo);
    r = fila();
    clic({r.x0 + r.W - 35, r.cy});
    EXPECT_FALSE(activa("##Combo_"));

    // The run button: 40 px into where it starts is inside it only with text.
    const float x_correr = r.x0 + std::ceil(ancho_texto_familia("función", 13, Familia::Proporcional)) + 8 +
                           std::ceil(ancho_texto_familia("suma(a[], n)", 15, Familia::Negrita)) + 8 + 26 + 8;
    fijar_ancho_fila(corta_texto - 1);
    clic({x_correr + 40, fila().cy});
    EXPECT_FALSE(app_->sesion.has_value());
    fijar_ancho_fila(corta_texto);
    clic({x_correr + 40, fila().cy});
    EXPECT_TRUE(app_->sesion.has_value());
    detener_ejecucion(*app_);

    // "Seguir ejecución" starts where the full form's options start (the
    // settings file, written by the clicks on "Depurar" above, goes first).
    std::filesystem::remove(archivo_ajustes());
    fijar_ancho_fila(completa - 1);
    r = fila();
    const float x_seguir = r.x0 + r.W - ancho_opciones_vista(FormaCabecera::Completa) + 5;
    clic({x_seguir, r.cy});
    EXPECT_TRUE(app_->seguir_ejecucion);
    fijar_ancho_fila(completa);
    clic({x_seguir, r.cy});
    EXPECT_FALSE(app_->seguir_ejecucion);
    // Not written; on again after a restart.
    EXPECT_FALSE(std::filesystem::exists(archivo_ajustes()));
    app_ = Aplicacion::crear(falsos_.puertos());
    EXPECT_TRUE(app_->seguir_ejecucion);
    EXPECT_TRUE(app_->conteo_por_bloque);
}

TEST_F(CabeceraEntrada, DepurarSeGuardaAlMomentoDesdeLasCasillasYDesdeElCombo) {
    // Check box: "Depurar" is the last one, against the row's right edge.
    marcos(2);
    Fila r = fila();
    const float alto = 12.5f + 8;
    ASSERT_TRUE(app_->ajustes.depurar);
    const float x_depurar = r.x0 + r.W - alto - 4 - ancho_texto_familia("Depurar", 12.5f, Familia::Proporcional) + 5;
    clic({x_depurar, r.cy});
    EXPECT_FALSE(app_->ajustes.depurar);
    EXPECT_FALSE(leer_ajustes().depurar);
    // Conteo por bloque: its check box is left of Depurar; never written.
    const Ajustes guardados = leer_ajustes();
    clic({r.x0 + r.W - ancho_opciones_vista(FormaCabecera::Completa) + ancho_casilla_prueba("Seguir ejecución") + 13,
          r.cy});
    EXPECT_FALSE(app_->conteo_por_bloque);
    EXPECT_EQ(leer_ajustes(), guardados);

    // Compact: the combo's popup, its third check box.
    fijar_ancho_fila(200);
    r = fila();
    clic({r.x0 + r.W - 35, r.cy});
    ImGuiWindow* popup = prueba::buscar_ventana("##Combo_");
    ASSERT_TRUE(popup != nullptr && popup->Active);
    const float fila_popup = ImGui::GetStyle().FramePadding.y * 2 + 13.5f + 8.0f;
    clic({popup->Pos.x + ImGui::GetStyle().WindowPadding.x + 8,
          popup->Pos.y + ImGui::GetStyle().WindowPadding.y + 2 * fila_popup + 10});
    EXPECT_TRUE(app_->ajustes.depurar);
    EXPECT_TRUE(leer_ajustes().depurar);
}

TEST_F(CabeceraEntrada, EditarAbreElEditorSobreUnaCopia) {
    app_->funcion_visible = "fsuma";
    marcos(2);
    const Fila r = fila();
    const float x_editar = r.x0 + std::ceil(ancho_texto_familia("función", 13, Familia::Proporcional)) + 8 +
                           std::ceil(ancho_texto_familia("suma(a[], n)", 15, Familia::Negrita)) + 8 + 13;
    clic({x_editar, r.cy});
    ASSERT_TRUE(app_->edicion_funcion.has_value());
    EXPECT_FALSE(app_->edicion_funcion->nuevo);
    EXPECT_EQ(app_->edicion_funcion->funcion, app_->programa_actual.functions[1]);
}

// A signature too long for the row is cut, and its hover text shows it whole.
TEST_F(CabeceraEntrada, LaFirmaLargaSeCortaYSeLeeEnteraAlPasarElPuntero) {
    Programa p = clonar_programa(app_->programa_actual);
    p.functions[2].name = "una_funcion_con_un_nombre_larguisimo_que_no_cabe_en_la_fila_de_la_cabecera";
    instalar(std::move(p));
    app_->funcion_visible = "fotra";
    fijar_ancho_fila(520);
    const Fila r = fila();
    const float x_firma = r.x0 + std::ceil(ancho_texto_familia("procedimiento", 13, Familia::Proporcional)) + 8;
    ImGui::GetIO().MousePos = {x_firma + 20, r.cy};
    marcos(2);
    ASSERT_FALSE(activa("##Tooltip_"));
    for (int i = 0; i < 3; ++i) imgui_.marco([&] {
            ImGui::SetNextWindowPos(pos_);
            ImGui::SetNextWindowSize(tam_);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
            ImGui::Begin("##centro", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::PopStyleVar();
            panel_central(*app_, sin_consola);
            ImGui::End();
        }, 0.2f);
    ImGuiWindow* t = prueba::buscar_ventana("##Tooltip_");
    ASSERT_TRUE(t != nullptr && t->Active);
    // Whole: the tooltip is about as wide as the full signature in the body font.
    EXPECT_GT(t->Size.x, ancho_texto_familia(firma_funcion(app_->programa_actual.functions[2]), 13.5f,
                                             Familia::Proporcional) * 0.5f);
    const float firma_completa =
        ancho_texto_familia(firma_funcion(app_->programa_actual.functions[2]), 15, Familia::Negrita);
    ASSERT_GT(firma_completa, r.W) << "the signature must not fit";
    // The cut signature leaves the edit button inside the row: a click there opens the editor.
    const float resto = r.W - (x_firma - r.x0) - (26 + 8) - ANCHO_COMBO_VISTA - 8 - (26 + 8);
    const std::string corta = elidir(firma_funcion(app_->programa_actual.functions[2]), resto,
                                     [](std::string_view x) { return ancho_texto_familia(x, 15, Familia::Negrita); });
    EXPECT_EQ(corta.substr(corta.size() - 3), "…");
    clic({x_firma + std::ceil(ancho_texto_familia(corta, 15, Familia::Negrita)) + 8 + 13, r.cy});
    EXPECT_TRUE(app_->edicion_funcion.has_value());
}

// During a run the button stops it and starts the shown function alone, in
// step mode; its parameter prompt shows the box at its start terminal. A
// refused start leaves step mode off and keeps correr_desde.
TEST_F(CabeceraEntrada, EjecutarSoloEstaFuncion) {
    esperar_entrada();
    app_->seguir_ejecucion = false;  // the view stays on the function shown
    app_->corriendo = true;
    app_->funcion_visible = "fsuma";
    marcos(2);
    const Fila r = fila();
    const float x_correr = r.x0 + std::ceil(ancho_texto_familia("función", 13, Familia::Proporcional)) + 8 +
                           std::ceil(ancho_texto_familia("suma(a[], n)", 15, Familia::Negrita)) + 8 + 26 + 8 + 13;
    clic({x_correr, r.cy});
    ASSERT_TRUE(app_->sesion.has_value());
    EXPECT_EQ(app_->sesion->funcion_inicial, "fsuma");
    EXPECT_EQ(app_->correr_desde, "fsuma");
    EXPECT_TRUE(app_->paso_a_paso);
    EXPECT_FALSE(app_->corriendo);
    // The parameter prompt: the box beside the start terminal.
    for (int i = 0; i < 5 && app_->sesion->estado == EstadoSesion::EnPausa; ++i) avanzar_sesion(*app_->sesion);
    ASSERT_EQ(app_->sesion->estado, EstadoSesion::EsperandoEntrada);
    EXPECT_EQ(app_->sesion->solicitud->bloque, "fsuma:start");
    marcos(3);
    ASSERT_TRUE(activa(NOMBRE_CAJA_ENTRADA));
    // Where the placement puts it beside the terminal (clear of the other blocks), not over it.
    const RectP t = caja_en_pantalla("fsuma:start");
    const std::optional<RectP> esperado = rect_caja_entrada(*app_, area());
    ASSERT_TRUE(esperado);
    EXPECT_EQ(prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA)->Pos.x, esperado->x0);
    EXPECT_EQ(prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA)->Pos.y, esperado->y0);
    EXPECT_FALSE(se_solapan(*esperado, t));

    // A finding in the function: refused.
    Programa p = clonar_programa(app_->programa_actual);
    p.functions[1].body[1].como<bloque::Asignar>()->expr = "n +";
    instalar(std::move(p));
    app_->funcion_visible = "fsuma";
    app_->correr_desde.reset();
    marcos(2);
    clic({x_correr, r.cy});
    EXPECT_FALSE(app_->sesion.has_value());
    EXPECT_FALSE(app_->paso_a_paso);
    EXPECT_EQ(app_->correr_desde, "fsuma");
}

// ---- Input box ----

TEST_F(CabeceraEntrada, ColocacionDeLaCaja) {
    const RectP lienzo{100, 50, 1100, 750};
    const float alto = 100;  // inside: y from 60 to 640
    struct Caso {
        const char* que;
        RectP bloque, area;
        Punto2 esperado;
    };
    const Caso casos[] = {
        {"right: R + 44 + 340 + 10 = 1100 just fits", {600, 200, 706, 240}, lienzo, {750, 186}},
        {"one pixel more: left, at L − 384", {600, 200, 707, 240}, lienzo, {216, 186}},
        {"left fits exactly: L − 394 = Vl", {494, 200, 900, 240}, lienzo, {110, 186}},
        {"neither: below, centred on the block", {493, 200, 900, 240}, lienzo, {526.5f, 254}},
        {"below, kept 10 from the right edge", {480, 300, 1400, 320}, lienzo, {750, 334}},
        {"a canvas 300 wide: the limits cross, the left one holds", {120, 50, 380, 90}, {100, 0, 400, 700},
         {110, 104}},
        {"beside, near the bottom: lifted inside", {600, 700, 706, 740}, lienzo, {750, 640}},
        {"beside, near the top: lowered inside", {600, 40, 706, 60}, lienzo, {750, 60}},
        {"no room below: above", {493, 660, 900, 700}, lienzo, {526.5f, 546}},
        {"room on neither: the roomier side (above), inside", {493, 100, 900, 720}, lienzo, {526.5f, 60}},
        {"room on neither: the roomier side (below), inside", {493, 80, 900, 700}, lienzo, {526.5f, 640}},
        {"a block out to the left: the box at the left edge", {-500, 200, -400, 240}, lienzo, {110, 186}},
        {"a canvas lower than the box: the top limit holds", {600, 100, 706, 140}, {100, 50, 1100, 120},
         {750, 60}},
    };
    for (const Caso& c : casos) EXPECT_EQ(posicion_caja_entrada(c.bloque, c.area, alto), c.esperado) << c.que;
}

// Beside its block, the box hides no other block: a wider block in its rows
// (the next one, with the room for its count) pushes it past, to the right
// or else to the left; above or below the box's rows nothing counts.
TEST_F(CabeceraEntrada, LaCajaNoTapaOtrosBloques) {
    const RectP lienzo{100, 50, 1500, 750};
    const float alto = 100;  // beside a block at y 200..240: rows 186..286
    const RectP bloque{600, 200, 706, 240};
    struct Caso {
        const char* que;
        std::vector<RectP> otras;
        Punto2 esperado;
    };
    const std::vector<Caso> casos{
        {"none", {}, {750, 186}},
        {"the next block, wider", {{560, 280, 900, 320}}, {944, 186}},
        {"the next one and a wider one after it", {{560, 280, 900, 320}, {500, 150, 1000, 190}}, {1044, 186}},
        {"a block below the rows", {{560, 300, 1300, 340}}, {750, 186}},
        {"no room right: left of the other", {{560, 280, 1200, 320}}, {176, 186}},
        {"no room clear of it either side: beside the block all the same", {{300, 280, 1300, 320}}, {750, 186}},
    };
    for (const Caso& c : casos) {
        const Punto2 p = posicion_caja_entrada(bloque, lienzo, alto, c.otras);
        EXPECT_EQ(p, c.esperado) << c.que;
        const RectP caja{p.x, p.y, p.x + ANCHO_CAJA_ENTRADA, p.y + alto};
        EXPECT_FALSE(se_solapan(caja, bloque)) << c.que;
    }
}

// The frame the box appears: no pan when the block shows with its box
// beside, below or above it; otherwise both are brought in together, or
// the block's top-left when the two cannot fit.
TEST_F(CabeceraEntrada, EncuadreDeLaCajaAlAparecer) {
    const RectP lienzo{100, 50, 1100, 750};
    const float alto = 100;
    struct Caso {
        const char* que;
        RectP bloque;
        Punto2 esperado;
    };
    const Caso casos[] = {
        {"in view, box beside", {400, 300, 500, 340}, {0, 0}},
        {"in view, box above", {493, 660, 900, 700}, {0, 0}},
        {"far below: up until the box fits beside", {400, 1200, 500, 1240}, {0, -546}},
        {"out on the left", {-300, 300, -200, 340}, {410, 0}},
        {"tall block, box below it in no room: the block's top", {493, 200, 900, 900}, {0, -140}},
    };
    for (const Caso& c : casos) {
        const Punto2 d = encuadre_caja_entrada(c.bloque, lienzo, alto);
        EXPECT_EQ(d, c.esperado) << c.que;
        // After the pan, block and box show, unless they cannot both fit.
        const RectP b{c.bloque.x0 + d.x, c.bloque.y0 + d.y, c.bloque.x1 + d.x, c.bloque.y1 + d.y};
        EXPECT_GE(b.y0, lienzo.y0 + 10) << c.que;
        EXPECT_GE(b.x0, lienzo.x0 + 10) << c.que;
    }
}

TEST_F(CabeceraEntrada, PistasPorTipo) {
    EXPECT_EQ(pista_entrada(TipoDato::Integer, true), "ej. 42");
    EXPECT_EQ(pista_entrada(TipoDato::Real, true), "ej. 3.14");
    EXPECT_EQ(pista_entrada(TipoDato::String, true), "texto");
    EXPECT_EQ(pista_entrada(TipoDato::Real, false), "ej. 3.14 · vacío = por omisión");
    EXPECT_EQ(pista_entrada(TipoDato::String, false), "texto · vacío = por omisión");
}

// The box's window as ImGui has it: where the block is, 340 wide at any
// zoom, following the pan, absent when another function is shown.
TEST_F(CabeceraEntrada, LaCajaJuntoAlBloqueEnElLienzo) {
    marcos(2);
    EXPECT_FALSE(activa(NOMBRE_CAJA_ENTRADA));
    esperar_entrada();
    const auto revisar = [&](const char* que) {
        marcos(3);
        ImGuiWindow* w = prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA);
        ASSERT_TRUE(w != nullptr && w->Active) << que;
        const RectP a = area();
        // Where the placement puts it (clear of the other blocks), on whole
        // pixels as ImGui puts windows; never over its block.
        const std::optional<RectP> r = rect_caja_entrada(*app_, a);
        ASSERT_TRUE(r) << que;
        EXPECT_EQ(w->Pos.x, r->x0) << que;
        EXPECT_EQ(w->Pos.y, r->y0) << que;
        EXPECT_FALSE(se_solapan(*r, caja_en_pantalla("leer"))) << que;
        EXPECT_EQ(w->Size.x, ANCHO_CAJA_ENTRADA) << que;
        EXPECT_GT(w->Size.y, 60.0f) << que;
    };
    revisar("inicio");
    // Right of the block.
    const RectP a = area();
    RectP b = caja_en_pantalla("leer");
    ASSERT_LE(b.x1 + 394, a.x1);
    EXPECT_EQ(prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA)->Pos.x, std::floor(b.x1 + 44));
    EXPECT_EQ(prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA)->Pos.y, std::floor((b.y0 + b.y1) / 2 - 34));
    // Panning: it follows, kept inside the canvas.
    app_->desplazamiento.x += 37;
    app_->desplazamiento.y -= 300;
    revisar("desplazada");
    // Near the right edge: on the left.
    app_->desplazamiento.x += a.x1 - 20 - caja_en_pantalla("leer").x1;
    marcos(1);
    b = caja_en_pantalla("leer");
    revisar("derecha");
    EXPECT_EQ(prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA)->Pos.x, std::floor(b.x0 - 384));
    for (const float z : {0.5f, 2.5f}) {
        app_->zoom = z;
        revisar(z == 0.5f ? "zoom 0.5" : "zoom 2.5");
    }
    // Zoomed in so neither side fits: below.
    app_->zoom = 2.5f;
    app_->desplazamiento.x = (a.x1 - a.x0) / 2 - (caja_layout("leer").x0 + caja_layout("leer").x1) / 2 * 2.5f;
    marcos(1);
    b = caja_en_pantalla("leer");
    ASSERT_GT(b.x1 + 394, a.x1);
    ASSERT_LT(b.x0 - 394, a.x0);
    revisar("debajo");
    EXPECT_EQ(prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA)->Pos.y, std::floor(b.y1 + 14));
    // A canvas 300 px wide still shows it.
    app_->zoom = 1.0f;
    tam_.x = 300;
    marcos(1);
    app_->desplazamiento.x = (area().x1 - area().x0) / 2 - (caja_layout("leer").x0 + caja_layout("leer").x1) / 2;
    revisar("estrecho");
    EXPECT_EQ(prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA)->Pos.x, std::floor(area().x0 + 10));
    tam_.x = 1000;

    // Another function shown: no box; back again: the box.
    app_->funcion_visible = "fotra";
    marcos(2);
    EXPECT_FALSE(activa(NOMBRE_CAJA_ENTRADA));
    app_->funcion_visible = "fmain";
    revisar("de vuelta");
    // Shift+F5 stops the run: no box.
    detener_ejecucion(*app_);
    marcos(1);
    EXPECT_FALSE(activa(NOMBRE_CAJA_ENTRADA));
}

// A box that appears, or grows a row, asks for the frame that shows it
// settled; once settled it asks for none at once.
TEST_F(CabeceraEntrada, LaCajaPideUnMarcoAlAparecerYAlCambiarDeAlto) {
    marcos(2);
    esperar_entrada();
    (void)tomar_marco_pedido();
    marco();
    EXPECT_EQ(tomar_marco_pedido(), std::optional<double>(0.0));
    marcos(3);
    (void)tomar_marco_pedido();
    marco();
    std::optional<double> r = tomar_marco_pedido();
    EXPECT_TRUE(!r || *r > 0.0);
    // A refused answer adds the message row.
    escribir("x");
    enter();
    (void)tomar_marco_pedido();
    marco();
    r = tomar_marco_pedido();
    ASSERT_TRUE(app_->sesion->solicitud->error.has_value());
    marcos(3);
    (void)tomar_marco_pedido();
    marco();
    r = tomar_marco_pedido();
    EXPECT_TRUE(!r || *r > 0.0);
}

// The box is a layer over the canvas: the wheel over it does not pan.
TEST_F(CabeceraEntrada, LaRuedaSobreLaCajaNoDesplazaElLienzo) {
    esperar_entrada();
    marcos(3);
    ImGuiWindow* w = prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA);
    ASSERT_TRUE(w != nullptr && w->Active);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = {w->Pos.x + 200, w->Pos.y + 20};
    marcos(2);
    const Punto2 antes = app_->desplazamiento;
    io.MouseWheel = -1;
    marco();
    io.MouseWheel = 0;
    EXPECT_EQ(app_->desplazamiento, antes);
    // Beside it, over the canvas, the wheel pans.
    io.MousePos = {area().x0 + 20, area().y1 - 20};
    marcos(2);
    io.MouseWheel = -1;
    marco();
    io.MouseWheel = 0;
    EXPECT_NE(app_->desplazamiento, antes);
}

// Enter sends the text, empties the field and keeps the focus; a refused
// answer keeps the box with the interpreter's message in the error colour;
// the box goes once the answer is taken.
TEST_F(CabeceraEntrada, EnterEnviaYUnRechazoMuestraElMensaje) {
    esperar_entrada();
    marcos(3);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the field takes the keyboard when nothing holds it";
    ImGuiWindow* w = prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA);
    EXPECT_FALSE(dibuja_color(w, color_error()));
    escribir("abc");
    EXPECT_EQ(app_->texto_entrada, "abc");
    enter();
    EXPECT_EQ(app_->texto_entrada, "");
    ASSERT_EQ(app_->sesion->entradas.size(), 1u);
    EXPECT_EQ(app_->sesion->entradas.back(), "abc");
    ASSERT_EQ(app_->sesion->estado, EstadoSesion::EsperandoEntrada);
    ASSERT_TRUE(app_->sesion->solicitud->error.has_value());
    marcos(3);
    EXPECT_TRUE(activa(NOMBRE_CAJA_ENTRADA));
    EXPECT_TRUE(dibuja_color(w, color_error()));
    EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "focused again for the next answer";
    EXPECT_FALSE(app_->enfocar_entrada);

    escribir("42");
    enter();
    EXPECT_EQ(app_->sesion->entradas.back(), "42");
    EXPECT_NE(app_->sesion->estado, EstadoSesion::EsperandoEntrada);
    marcos(1);
    EXPECT_FALSE(activa(NOMBRE_CAJA_ENTRADA));
}

// Whenever nothing holds the keyboard, the field takes it back: after a
// click on the empty canvas the next answer typed still reaches it. While a
// menu is open it waits, and takes the keyboard once the menu is gone.
TEST_F(CabeceraEntrada, ElCampoRecuperaElTecladoCuandoNadieLoTiene) {
    esperar_entrada();
    marcos(3);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    const RectP a = area();
    clic({a.x1 - 12, a.y1 - 12});  // the canvas's empty corner
    // Not while the click may still become a double click (0.3 s of frames).
    marcos(2);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput);
    marcos(24);
    EXPECT_TRUE(ImGui::GetIO().WantTextInput);
    escribir("5");
    EXPECT_EQ(app_->texto_entrada, "5");

    // A menu opens and the field lets go (as a click on the menu's row makes it).
    app_->menu_abierto = MenuAbierto{menu::Archivo{}};
    ImGui::ClearActiveID();
    marcos(2);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput) << "an open menu keeps the keyboard from the field";
    app_->texto_entrada.clear();
    app_->menu_abierto.reset();
    marcos(3);  // the request, the field taking it, the state seen
    EXPECT_TRUE(ImGui::GetIO().WantTextInput);
    escribir("7");
    EXPECT_EQ(app_->texto_entrada, "7");
}

TEST_F(CabeceraEntrada, UnOpcionalVacioEnviaTextoVacioYEnviarEsUnBoton) {
    instalar(programa_entrada(TipoDato::Real, false));
    esperar_entrada();
    marcos(3);
    // "Enviar ↵" at the row's right: the box's content right edge.
    ImGuiWindow* w = prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA);
    const float y = w->Pos.y + w->Size.y - 14 - 19;
    clic({w->Pos.x + 340 - 16 - 20, y});
    ASSERT_EQ(app_->sesion->entradas.size(), 1u);
    EXPECT_EQ(app_->sesion->entradas.back(), "");
}

TEST_F(CabeceraEntrada, UnLogicoSoloTieneVerdaderoYFalso) {
    instalar(programa_entrada(TipoDato::Boolean));
    esperar_entrada();
    marcos(3);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput) << "no text field";
    ImGuiWindow* w = prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA);
    // "Falso" is the second 130-wide button of the last row.
    const float y = w->Pos.y + w->Size.y - 14 - 19;
    clic({w->Pos.x + 16 + 130 + 8 + 20, y});
    ASSERT_EQ(app_->sesion->entradas.size(), 1u);
    EXPECT_EQ(app_->sesion->entradas.back(), "Falso");
}

// The prompt row is one 19-point line plus its row gap, only when there is
// a prompt.
TEST_F(CabeceraEntrada, LaPreguntaSoloCuandoNoEstaVacia) {
    esperar_entrada();
    marcos(3);
    const float sin_pregunta = prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA)->Size.y;
    detener_ejecucion(*app_);
    instalar(programa_entrada(TipoDato::Integer, true, "¿Cuántos?"));
    esperar_entrada();
    marcos(3);
    EXPECT_EQ(prueba::buscar_ventana(NOMBRE_CAJA_ENTRADA)->Size.y, sin_pregunta + 19 + 6);
    EXPECT_NE(fuente_espaciada(Familia::Negrita, 19, -0.4f), fuente(Familia::Negrita, 19));
}

TEST_F(CabeceraEntrada, EnviarSinEjecucionDescartaElTextoYPideElFoco) {
    app_->texto_entrada = "7";
    enviar_respuesta(*app_);
    EXPECT_EQ(app_->texto_entrada, "");
    EXPECT_TRUE(app_->enfocar_entrada);
}

}  // namespace
}  // namespace tolvani
