#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "ejecucion/sesion.hpp"
#include "estilo/iconos.hpp"
#include "estilo/texto_acotado.hpp"
#include "estilo/entorno_imgui.hpp"
#include "estilo/tema.hpp"
#include "estilo/trazo.hpp"
#include "estilo/widgets.hpp"
#include "exportar/pseudocodigo.hpp"
#include "marco/chips_arreglo.hpp"
#include "marco/panel_derecho.hpp"
#include "marco/panel_derecho_interno.hpp"
#include "marco/panel_derecho_logica.hpp"
#include "modelo/ejemplos.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {

using std::chrono::milliseconds;

const ImVec2 POS(1040.0f, 58.0f);
constexpr float ANCHO = 400.0f;

// The active window whose name holds `parte` (child windows are named
// "parent/label_id").

// Runs the program to its end, answering its input requests in order.
void correr(Sesion& s, const std::vector<std::string>& entradas) {
    std::size_t k = 0;
    for (;;) {
        if (s.estado == EstadoSesion::EnPausa) {
            avanzar_sesion(s);
        } else if (s.estado == EstadoSesion::EsperandoEntrada && k < entradas.size()) {
            enviar_entrada(s, entradas[k++]);
        } else {
            return;
        }
    }
}

// The right panel drawn where the docked side bar puts it, on a windowless
// ImGui with fake ports and a fresh configuration folder.
class PanelDerecho : public prueba::EntornoImGui {
protected:
    void SetUp() override {
        EntornoImGui::SetUp();
    }

    // One frame with `cuerpo` inside a fixed window at POS.
    void en_ventana(ImVec2 tam, const std::function<void()>& cuerpo, float dt = 1.0f / 60.0f) {
        imgui_.marco(
            [&] {
                ImGui::SetNextWindowPos(POS);
                ImGui::SetNextWindowSize(tam);
                ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
                ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
                ImGui::Begin("##prueba", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
                ImGui::PopStyleVar(2);
                cuerpo();
                ImGui::End();
            },
            dt);
    }
    void marco(float alto = 0.0f, float dt = 1.0f / 60.0f) {
        if (alto <= 0.0f) alto = alto_;
        en_ventana(ImVec2(ANCHO, alto), [&] { marco_panel_derecho(*app_); }, dt);
    }
    void clic(ImVec2 p, float alto = 0.0f, int boton = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = p;
        marco(alto);
        io.MouseDown[boton] = true;
        marco(alto);
        io.MouseDown[boton] = false;
        marco(alto);
    }
    // Centre of tab k in the bar.
    ImVec2 centro_pestana(std::size_t k) const {
        float x = POS.x + 8.0f;
        const bool marca = muestra_marca_ocupado(app_->estado_agente.ocupado, app_->pestana);
        for (std::size_t i = 0; i < k; ++i) {
            const float e = derecho::medir(Familia::Proporcional, 13.0f, PESTANAS[i].etiqueta).x;
            x += ancho_pestana(PESTANAS[i].pestana, e, marca) + 2.0f;
        }
        return ImVec2(x + 8.0f, POS.y + 6.0f + 18.0f);
    }
    // The console's top-left corner and its buttons, counted from the right.
    ImVec2 consola_pos(float alto = 0.0f) const {
        if (alto <= 0.0f) alto = alto_;
        const RepartoPanel r = repartir_panel(alto, app_->ajustes.consola_min, app_->pestana);
        return ImVec2(POS.x, POS.y + r.tarjeta + 12.0f);
    }
    ImVec2 boton_consola(int desde_la_derecha, float alto = 0.0f) const {
        const ImVec2 a = consola_pos(alto);
        const float x = a.x + ANCHO - 18.0f - 14.0f - 32.0f * static_cast<float>(desde_la_derecha);
        return ImVec2(x, app_->ajustes.consola_min ? a.y + 23.0f : a.y + 14.0f + 14.0f);
    }
    float alto_consola() {
        ImGuiWindow* w = prueba::buscar_ventana_activa("##consola");
        return w ? w->Size.y : -1.0f;
    }

    float alto_ = 700.0f;
};

// ---- Tab bar and split ----

TEST_F(PanelDerecho, UnClicEnUnaPestanaCambiaElCuerpoEnElMismoMarcoYElRepartoEnElSiguiente) {
    EXPECT_EQ(app_->pestana, Pestana::Variables);
    marco();
    EXPECT_FLOAT_EQ(alto_consola(), 280.0f);
    EXPECT_FLOAT_EQ(prueba::buscar_ventana_activa("##tarjeta_derecha")->Size.y, 700.0f - 280.0f - 12.0f);

    app_->programa_actual = ejemplo_factorial();
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = centro_pestana(3);
    marco();
    io.MouseDown[0] = true;
    marco();
    io.MouseDown[0] = false;
    marco();  // the release: the tab changes and its body is drawn now
    EXPECT_EQ(app_->pestana, Pestana::Codigo);
    EXPECT_NE(prueba::buscar_ventana_activa("##codigo"), nullptr);

    clic(centro_pestana(1));
    EXPECT_EQ(app_->pestana, Pestana::Agente);
    marco();
    EXPECT_FLOAT_EQ(alto_consola(), 182.0f);
    marco(400.0f);
    EXPECT_FLOAT_EQ(alto_consola(), 150.0f);

    // The tab is not a setting.
    guardar_ajustes(app_->ajustes);
    auto otra = Aplicacion::crear(falsos_.puertos());
    EXPECT_EQ(otra->pestana, Pestana::Variables);
}

TEST_F(PanelDerecho, MarcaDeOcupadoEnLaPestanaAgente) {
    app_->estado_agente.ocupado = true;
    marco();
    ASSERT_FALSE(falsos_.ventana->repintados.empty());
    EXPECT_LE(falsos_.ventana->repintados.front(), milliseconds(50));
    // The mark widens the Agente tab by 12: its new right part answers clicks.
    const float e = derecho::medir(Familia::Proporcional, 13.0f, "Agente").x;
    const ImVec2 c = centro_pestana(1);
    const ImVec2 borde(c.x - 8.0f + ancho_pestana(Pestana::Agente, e, false) + 6.0f, c.y);
    clic(borde);
    EXPECT_EQ(app_->pestana, Pestana::Agente);

    // On the Agente tab the mark is gone; the tab's own busy row keeps
    // asking for its frames.
    EXPECT_FALSE(muestra_marca_ocupado(true, app_->pestana));
    falsos_.ventana->repintados.clear();
    marco();
    ASSERT_FALSE(falsos_.ventana->repintados.empty());
    EXPECT_LE(falsos_.ventana->repintados.front(), milliseconds(50));
}

// ---- Console ----

TEST_F(PanelDerecho, ConsolaSinEjecucion) {
    app_->corriendo = true;
    app_->paso_a_paso = true;
    app_->texto_entrada = "abc";
    marco();
    clic(boton_consola(2));  // "Copiar consola", disabled
    EXPECT_EQ(falsos_.portapapeles->texto, "");
    EXPECT_FALSE(app_->aviso);
    clic(boton_consola(1));  // "Limpiar"
    EXPECT_FALSE(app_->corriendo);
    EXPECT_FALSE(app_->paso_a_paso);
    EXPECT_EQ(app_->texto_entrada, "");
    EXPECT_FALSE(app_->sesion);
}

TEST_F(PanelDerecho, MinimizarSeGuardaYAlturaFija) {
    marco();
    clic(boton_consola(0));
    ASSERT_TRUE(app_->ajustes.consola_min);
    EXPECT_TRUE(leer_ajustes().consola_min);
    marco();
    EXPECT_FLOAT_EQ(alto_consola(), 46.0f);
    app_->pestana = Pestana::Agente;
    marco();
    EXPECT_FLOAT_EQ(alto_consola(), 46.0f);
    EXPECT_TRUE(Aplicacion::crear(falsos_.puertos())->ajustes.consola_min);  // after a restart

    clic(boton_consola(0));  // "Mostrar consola"
    EXPECT_FALSE(app_->ajustes.consola_min);
    EXPECT_FALSE(leer_ajustes().consola_min);
}

Bloque con_id(Bloque b, const char* id) {
    b.id = id;
    return b;
}

Programa programa_dialogo() {
    std::vector<Bloque> cuerpo;
    cuerpo.push_back(bloque_declarar("edad", TipoDato::Integer));
    cuerpo.push_back(bloque_declarar("x", TipoDato::String));
    Bloque salida;
    salida.id = "salida01";
    salida.tipo = bloque::Salida{"\"Hola\"", true};
    cuerpo.push_back(salida);
    cuerpo.push_back(con_id(bloque_entrada("edad", "¿Edad?", true), "entrada1"));
    cuerpo.push_back(con_id(bloque_entrada("x", "", false), "entrada2"));
    std::vector<Funcion> fs;
    fs.push_back(funcion_main(std::move(cuerpo)));
    return programa_ejemplo("Diálogo", "", std::move(fs));
}

TEST_F(PanelDerecho, ConsolaDeUnaEjecucionCompletaSeCopiaEntera) {
    alto_ = 1000.0f;  // every row in view
    app_->programa_actual = programa_dialogo();
    app_->sesion = iniciar_sesion(app_->programa_actual, 1);
    correr(*app_->sesion, {"12", ""});
    ASSERT_EQ(app_->sesion->estado, EstadoSesion::Finalizado);
    marco();
    clic(boton_consola(2));
    const std::string n = texto_numero(app_->sesion->pasos);
    EXPECT_EQ(falsos_.portapapeles->texto,
              "Hola\n> ¿Edad? · edad = 12\n> x = \n-- Programa finalizado · " + n + " pasos");
    ASSERT_TRUE(app_->aviso);
    EXPECT_EQ(app_->aviso->texto, "Consola copiada");
    const ConteoConsola c = contar_consola(app_->sesion->consola);
    EXPECT_EQ(c.salidas, 1u);
    EXPECT_EQ(c.entradas, 2u);
    EXPECT_EQ(c.errores, 0u);

    // The first row came from the output block: a click shows it.
    ImGuiWindow* lista = prueba::buscar_ventana_activa("##lineas_consola");
    ASSERT_NE(lista, nullptr);
    clic(ImVec2(lista->Pos.x + 10.0f, lista->Pos.y + 10.0f));
    EXPECT_EQ(app_->bloque_seleccionado, std::optional<IdBloque>("salida01"));
    // A right click copies the row's own text.
    clic(ImVec2(lista->Pos.x + 10.0f, lista->Pos.y + 10.0f), 0.0f, 1);
    EXPECT_EQ(falsos_.portapapeles->texto, "Hola");
    EXPECT_EQ(app_->aviso->texto, "Texto copiado");
}

TEST_F(PanelDerecho, LimpiarSueltaLaSesionYDeshabilitaCopiarEnEseMarco) {
    app_->programa_actual = programa_dialogo();
    app_->sesion = iniciar_sesion(app_->programa_actual, 1);
    correr(*app_->sesion, {});
    ASSERT_EQ(app_->sesion->estado, EstadoSesion::EsperandoEntrada);
    app_->corriendo = true;
    marco();
    clic(boton_consola(1));
    EXPECT_FALSE(app_->sesion);
    EXPECT_FALSE(app_->corriendo);
    clic(boton_consola(2));
    EXPECT_EQ(falsos_.portapapeles->texto, "");
}

TEST_F(PanelDerecho, BrilloSegunElTamanoDeLaCaja) {
    struct Caso {
        ImVec2 tam;
        bool min;
        bool repinta;
    };
    const Caso casos[] = {
        {{360, 240}, false, true},
        {{400, 280}, false, true},
        {{30, 240}, false, false},  // no column
        {{360, 24}, false, false},  // no row
        {{360, 240}, true, false},  // minimised: no glow
    };
    for (const auto& c : casos) {
        app_->ajustes.consola_min = c.min;
        falsos_.ventana->repintados.clear();
        en_ventana(c.tam, [&] { panel_consola(*app_); });
        bool brillo = false;
        // The glow asks again by its next change, at most a blink (0.625 s) away.
        for (auto d : falsos_.ventana->repintados) brillo |= d > milliseconds(0) && d <= milliseconds(626);
        EXPECT_EQ(brillo, c.repinta) << c.tam.x << "×" << c.tam.y << " min " << c.min;
        ImGuiWindow* w = prueba::buscar_ventana_activa("##consola");
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(w->Size.y, c.min ? 46.0f : c.tam.y);
        EXPECT_FLOAT_EQ(w->Size.x, c.tam.x);
    }
}

TEST_F(PanelDerecho, FilasDeLaConsolaConErrorYEntradaPendiente) {
    // A long run of rows of every kind, and the pending card at the end:
    // the list follows its end as it grows.
    Sesion s;
    s.programa = app_->programa_actual;
    for (int i = 0; i < 400; ++i) {
        LineaConsola l;
        l.tipo = static_cast<TipoLinea>(i % 4);
        l.texto = "línea " + std::to_string(i);
        l.paso = static_cast<std::uint64_t>(i);
        if (i % 3 == 0) l.bloque = "borrado0";
        if (l.tipo == TipoLinea::Entrada) l.entrada = DatosEntrada{"edad", i % 8 == 1 ? "¿Edad?" : "", TipoDato::Integer};
        s.consola.push_back(l);
    }
    s.estado = EstadoSesion::EsperandoEntrada;
    s.solicitud = SolicitudEntrada{"b", "edad", "", std::nullopt, true, TipoDato::Integer};
    app_->sesion = std::move(s);
    marco();
    marco();
    ImGuiWindow* lista = prueba::buscar_ventana_activa("##lineas_consola");
    ASSERT_NE(lista, nullptr);
    EXPECT_GT(lista->ScrollMax.y, 0.0f);
    EXPECT_FLOAT_EQ(lista->Scroll.y, lista->ScrollMax.y);
    for (int i = 0; i < 50; ++i) app_->sesion->consola.push_back(app_->sesion->consola[1]);
    marco();
    marco();
    EXPECT_FLOAT_EQ(lista->Scroll.y, lista->ScrollMax.y);
}

// ---- Variables ----

TEST_F(PanelDerecho, VariablesSegunLaEjecucion) {
    app_->programa_actual = ejemplo_factorial();
    marco();
    EXPECT_EQ(prueba::buscar_ventana_activa("##variables"), nullptr);  // "Sin ejecución activa"

    app_->sesion = iniciar_sesion(app_->programa_actual, 1);
    Sesion& s = *app_->sesion;
    while (s.estado == EstadoSesion::EnPausa && s.solicitud == std::nullopt) avanzar_sesion(s);
    ASSERT_EQ(s.estado, EstadoSesion::EsperandoEntrada);
    marco();
    // Waiting for a value, the run still holds the frames of its last pause.
    EXPECT_EQ(prueba::buscar_ventana_activa("##variables") != nullptr, !s.pila_actual.empty());

    enviar_entrada(s, "5");
    while (s.estado == EstadoSesion::EnPausa && s.pila_actual.size() < 4) avanzar_sesion(s);
    ASSERT_EQ(s.pila_actual.size(), 4u);  // Main and three calls
    marco();
    EXPECT_NE(prueba::buscar_ventana_activa("##variables"), nullptr);
    correr(s, {});
    marco();
    EXPECT_EQ(prueba::buscar_ventana_activa("##variables"), nullptr);  // "Sin variables"
}

// A large array: folded at first with its length; unfolded, only the chips
// in sight are drawn and only their texts are kept.
TEST_F(PanelDerecho, VariablesConUnArregloEnormeSoloDibujaLoVisible) {
    constexpr std::size_t N = 200000;
    app_->sesion.emplace();
    Sesion& s = *app_->sesion;
    VariableVista v;
    v.nombre = "datos";
    v.es_arreglo = true;
    v.valor = "[200000]";
    std::vector<std::optional<std::string>> textos(N);
    for (std::size_t i = 0; i < N; i += 2) textos[i] = std::to_string(i);
    v.elementos = TextosElementos(std::move(textos));
    VariableVista x;
    x.nombre = "x";
    x.valor = "3";
    s.pila_actual = PilaVista(PilaVista::Niveles{AmbitoVista{"Main", {v, x}, 1}});
    marco();
    ImGuiWindow* w = prueba::buscar_ventana_activa("##variables");
    ASSERT_NE(w, nullptr);
    const int plegado = w->DrawList->VtxBuffer.Size;
    EXPECT_LT(plegado, 3000);
    ASSERT_TRUE(app_->memoria_variables);
    MemoriaVariables& m = *app_->memoria_variables;
    EXPECT_TRUE(m.plegado({1, "datos"}, N));

    m.alternar({1, "datos"}, N);
    marco();
    const int abierto = w->DrawList->VtxBuffer.Size;
    EXPECT_LT(abierto, 60000);
    const ChipsArreglo& chips = m.arreglos.at({1, "datos"}).chips;
    EXPECT_GT(chips.textos_guardados(), 10u);  // chips on show
    EXPECT_GT(chips.alto(), 100000.0f);  // the whole array scrolls
    EXPECT_LT(chips.textos_guardados(), 400u);
    const std::size_t construidos = chips.textos_construidos();
    marco();
    EXPECT_EQ(chips.textos_construidos(), construidos);  // kept between frames

    // Scrolled to the end: other chips, as few.
    w->Scroll.y = w->ScrollMax.y;
    ImGui::SetScrollY(w, w->ScrollMax.y);
    marco();
    marco();
    EXPECT_LT(chips.textos_guardados(), 400u);
    EXPECT_LT(w->DrawList->VtxBuffer.Size, 60000);
}

// ---- Trace ----

EntradaTraza entrada_traza(std::uint64_t paso, std::string bloque = "b") {
    return EntradaTraza(paso % 2 ? "Main" : "Factorial_recursivo",
                        "paso " + std::to_string(paso) +
                            (paso % 5 == 0 ? " con un texto bastante más largo que el ancho" : ""),
                        std::move(bloque), paso, static_cast<TipoTraza>(paso % 6));
}

TEST_F(PanelDerecho, TrazaSigueSuFinalAunQuitandoMilEntradas) {
    app_->pestana = Pestana::Traza;
    Sesion s;
    for (std::uint64_t i = 1; i <= MAX_TRAZA; ++i) s.traza.push_back(entrada_traza(i));
    app_->sesion = std::move(s);
    marco();
    marco();
    ImGuiWindow* w = prueba::buscar_ventana_activa("##traza");
    ASSERT_NE(w, nullptr);
    EXPECT_GT(w->ScrollMax.y, 0.0f);
    EXPECT_FLOAT_EQ(w->Scroll.y, w->ScrollMax.y);
    const float antes = w->ScrollMax.y;

    // The run's own rule: the 5001st entry drops the oldest 1000.
    auto& t = app_->sesion->traza;
    t.push_back(entrada_traza(MAX_TRAZA + 1, "borrado1"));
    ASSERT_EQ(t.size(), MAX_TRAZA - 999);
    marco();
    marco();
    EXPECT_LT(w->ScrollMax.y, antes);
    EXPECT_FLOAT_EQ(w->Scroll.y, w->ScrollMax.y);

    // The last row is in view at the bottom: its block was deleted, the
    // click still hands its id on.
    clic(ImVec2(w->Pos.x + 200.0f, w->Pos.y + w->Size.y - 10.0f));
    EXPECT_EQ(app_->bloque_seleccionado, std::optional<IdBloque>("borrado1"));
}

TEST_F(PanelDerecho, TrazaConPasosDeSieteCifrasNoTapaElNombre) {
    // With the interface's font: up to five digits the columns stay where
    // they always were; six and seven (a run of up to a million steps) push
    // the name and the text right, clear of the number.
    auto ancho = [](std::uint64_t paso) {
        return medir(fuente(Familia::Proporcional, 11.5f), 11.5f, texto_paso_traza(paso)).x;
    };
    EXPECT_FLOAT_EQ(corrimiento_traza(ancho(99999)), 0.0f);
    for (std::uint64_t paso : {159745u, 999999u, 1000000u}) {
        SCOPED_TRACE(paso);
        EXPECT_GE(48.0f + corrimiento_traza(ancho(paso)), 14.0f + ancho(paso) + 3.0f);
    }
}

TEST_F(PanelDerecho, TrazaVaciaSinPasos) {
    app_->pestana = Pestana::Traza;
    marco();
    EXPECT_EQ(prueba::buscar_ventana_activa("##traza"), nullptr);
    app_->sesion.emplace();
    marco();
    EXPECT_EQ(prueba::buscar_ventana_activa("##traza"), nullptr);
}

// ---- Código ----

TEST_F(PanelDerecho, CodigoCopiaLoQueMuestraYNoSeEdita) {
    app_->pestana = Pestana::Codigo;
    Bloque largo;
    largo.id = "largo001";
    largo.tipo = bloque::Comentario{std::string(300, 'x')};
    app_->programa_actual.functions[0].body.push_back(largo);
    marco();
    marco();
    ImGuiWindow* w = prueba::buscar_ventana_activa("##codigo");
    ASSERT_NE(w, nullptr);
    const ImVec2 tb = boton_tema("Copiar").tamano();
    clic(ImVec2(w->Pos.x + w->Size.x - 12.0f - tb.x / 2.0f, w->Pos.y + 12.0f + tb.y / 2.0f));
    EXPECT_EQ(falsos_.portapapeles->texto, pseudocodigo_programa(app_->programa_actual));
    ASSERT_TRUE(app_->aviso);
    EXPECT_EQ(app_->aviso->texto, "Pseudocódigo copiado");

    // A 300-character line scrolls sideways.
    ImGuiWindow* area = prueba::buscar_ventana_activa("##codigo_desplazable");
    ASSERT_NE(area, nullptr);
    EXPECT_GT(area->ScrollMax.x, 0.0f);

    // Typing into the area changes neither the program nor its revision.
    const Programa antes = app_->programa_actual;
    const auto revision = app_->revision;
    clic(ImVec2(area->Pos.x + 40.0f, area->Pos.y + 20.0f));
    ImGui::GetIO().AddInputCharacter('z');
    marco();
    ImGui::GetIO().KeysDown[259] = true;  // Backspace
    marco();
    ImGui::GetIO().KeysDown[259] = false;
    marco();
    EXPECT_EQ(app_->programa_actual, antes);
    EXPECT_EQ(app_->revision, revision);

    // After an edit (the one road, which moves the revision) the next frame
    // shows (and copies) the new text.
    editar(*app_, Regla::Completa, [](Programa& p) { p.functions[0].body.pop_back(); });
    clic(ImVec2(w->Pos.x + w->Size.x - 12.0f - tb.x / 2.0f, w->Pos.y + 12.0f + tb.y / 2.0f));
    EXPECT_EQ(falsos_.portapapeles->texto, pseudocodigo_programa(app_->programa_actual));
    EXPECT_EQ(falsos_.portapapeles->texto.find(std::string(300, 'x')), std::string::npos);
}

// A text of a million characters (words of ten letters).
std::string texto_enorme() {
    std::string t;
    t.reserve(1100000);
    while (t.size() < 1000000) t += "palabrasí ";
    return t;
}

// A trace row and a pending request whose texts are a million characters
// long are wrapped once, not again every frame to reach the rows in view;
// the list still follows its end.
TEST_F(PanelDerecho, TextosEnormesSeEnvuelvenUnaSolaVez) {
    Sesion s;
    s.traza.push_back(entrada_traza(1));
    s.traza.push_back(EntradaTraza("Main", texto_enorme(), "b", 2, TipoTraza::Asignacion));
    s.consola.push_back(LineaConsola{"hola", std::string("b"), std::nullopt, 1, TipoLinea::Salida});
    s.estado = EstadoSesion::EsperandoEntrada;
    s.solicitud = SolicitudEntrada{"b", "edad", texto_enorme(), std::nullopt, true, TipoDato::Integer};
    app_->sesion = std::move(s);

    const auto& memoria = derecho::memoria_filas(*app_);
    app_->pestana = Pestana::Traza;
    for (int i = 0; i < 3; ++i) marco();  // the scroll bar comes in: a narrower list
    const std::size_t envueltos = memoria.traza_renglones.envueltos;
    EXPECT_GE(envueltos, 1u);
    for (int i = 0; i < 4; ++i) marco();
    EXPECT_EQ(memoria.traza_renglones.envueltos, envueltos);
    ImGuiWindow* traza = prueba::buscar_ventana_activa("##traza");
    ASSERT_NE(traza, nullptr);
    EXPECT_GT(traza->ScrollMax.y, 10000.0f);
    EXPECT_FLOAT_EQ(traza->Scroll.y, traza->ScrollMax.y);

    // The pending card: laid out once when the request comes, then kept.
    const std::size_t dispuestas = memoria.consola_disposiciones;
    app_->sesion->pasos = 3;
    app_->sesion->solicitud->mensaje += "¿Cuántos?";
    for (int i = 0; i < 4; ++i) marco();
    EXPECT_EQ(memoria.consola_disposiciones, dispuestas + 1);
    ImGuiWindow* lista = prueba::buscar_ventana_activa("##lineas_consola");
    ASSERT_NE(lista, nullptr);
    EXPECT_GT(lista->ScrollMax.y, 10000.0f);
    EXPECT_FLOAT_EQ(lista->Scroll.y, lista->ScrollMax.y);
}

// What the Código area shows: a line longer than one draw call takes keeps
// its start and "…"; the others, and a text with none, stay as they are.
TEST(CodigoMostrado, SoloLasLineasDemasiadoLargas) {
    const std::string larga(MAX_BYTES_TRAZO + 1, 'x');
    const std::string justa(MAX_BYTES_TRAZO, 'y');
    const std::string cortada = texto_para_trazo(larga);
    struct Caso {
        std::string texto, mostrado;
    };
    const std::vector<Caso> casos = {
        {"", ""},
        {"Algoritmo a\nFinAlgoritmo\n", ""},
        {justa, ""},
        {larga, cortada},
        {"a\n" + larga + "\nb", "a\n" + cortada + "\nb"},
        {larga + "\n" + justa + "\n" + larga + "\n", cortada + "\n" + justa + "\n" + cortada + "\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.substr(0, 20));
        EXPECT_EQ(codigo_mostrado(c.texto), c.mostrado);
    }
}

// A comment of a million characters: the area is as wide as its cut line,
// not millions of points, and "Copiar" still takes the whole text.
TEST_F(PanelDerecho, CodigoConUnaLineaEnormeLaMuestraCortadaYLaCopiaEntera) {
    app_->pestana = Pestana::Codigo;
    Bloque enorme;
    enorme.id = "enorme01";
    enorme.tipo = bloque::Comentario{texto_enorme()};
    app_->programa_actual.functions[0].body.push_back(enorme);
    marco();
    marco();
    ImGuiWindow* area = prueba::buscar_ventana_activa("##codigo_desplazable");
    ASSERT_NE(area, nullptr);
    const float linea = derecho::medir(Familia::Mono, 13.0f, std::string(MAX_BYTES_TRAZO, 'x')).x;
    EXPECT_GT(area->ContentSize.x, linea / 4.0f);
    EXPECT_LT(area->ContentSize.x, linea * 2.0f);
    ImGuiWindow* w = prueba::buscar_ventana_activa("##codigo");
    ASSERT_NE(w, nullptr);
    const ImVec2 tb = boton_tema("Copiar").tamano();
    clic(ImVec2(w->Pos.x + w->Size.x - 12.0f - tb.x / 2.0f, w->Pos.y + 12.0f + tb.y / 2.0f));
    EXPECT_EQ(falsos_.portapapeles->texto, pseudocodigo_programa(app_->programa_actual));
}

// ---- Referencia and glyphs ----

TEST_F(PanelDerecho, CadaGlifoDelPanelEstaEnElAtlas) {
    const ArchivosFuentes a = buscar_fuentes_sistema();
    if (!a.regular || !a.negrita || !a.simbolos) GTEST_SKIP() << "faltan Liberation Sans o DejaVu Sans";
    app_->pestana = Pestana::Referencia;
    marco();
    EXPECT_NE(prueba::buscar_ventana_activa("##referencia"), nullptr);

    // Every fixed text the panel draws, in the faces that draw it.
    std::string textos = "Variables Agente Traza Código Referencia Sin ejecución activa Traza vacía "
                         "Aquí aparece lo que el programa escribe y lo que usted le contesta. "
                         "esperando un dato… «» · — (vacío) sin variables declaradas ámbito actual "
                         "Pseudocódigo (PSeInt) Entero Real Cadena Lógico ¿Edad?";
    for (const auto& s : secciones_referencia()) {
        textos += s.titulo;
        for (const auto& f : s.filas) textos += f.clave + f.explicacion;
    }
    struct Cara {
        Familia f;
        float t;
    };
    const Cara caras[] = {{Familia::Proporcional, 11.0f}, {Familia::Proporcional, 11.5f},
                          {Familia::Proporcional, 12.0f}, {Familia::Proporcional, 12.5f},
                          {Familia::Proporcional, 13.0f}, {Familia::Proporcional, 13.5f},
                          {Familia::Proporcional, 14.0f}, {Familia::Negrita, 12.5f},
                          {Familia::Negrita, 13.5f},      {Familia::Negrita, 15.0f},
                          {Familia::Negrita, 17.0f},      {Familia::Negrita, 19.0f},
                          {Familia::Cursiva, 12.5f},      {Familia::Cursiva, 13.5f},
                          {Familia::Cursiva, 15.0f},      {Familia::Mono, 13.0f}};
    for (const Cara& c : caras) {
        ImFont* f = fuente(c.f, c.t);
        ASSERT_NE(f, nullptr);
        for (char32_t ch : a_escalares(textos)) {
            if (ch == ' ') continue;
            EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(ch)), nullptr)
                << "U+" << std::hex << static_cast<unsigned>(ch) << " a " << c.t;
        }
    }
    for (const char* icono : {ICONO_AGENTE, ICONO_ARRIBA, ICONO_MENOS, ICONO_LIMPIAR, ICONO_COPIAR,
                              ICONO_ADVERTENCIA}) {
        const char32_t c = a_escalares(icono)[0];
        EXPECT_NE(fuente(Familia::Iconos, 15.0f)->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);
    }
    EXPECT_NE(fuente(Familia::Iconos, 14.0f)->FindGlyphNoFallback(0xE762), nullptr);
    EXPECT_NE(fuente(Familia::Iconos, 16.0f)->FindGlyphNoFallback(0xE4E2), nullptr);
    EXPECT_NE(fuente(Familia::Proporcional, 12.5f)->FindGlyphNoFallback(0xE182), nullptr);  // the note's check
}

}  // namespace
}  // namespace tolvani
