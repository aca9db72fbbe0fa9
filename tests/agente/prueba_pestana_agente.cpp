// The Agente tab drawn on a windowless ImGui with fake ports, on scripted
// assistant states. Cases that need the send step, the stop, the key form's
// submit, the key deletion or the model-list intake to be really there check
// for them first and are skipped while those are still placeholders.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "agente/acciones.hpp"
#include "agente/cliente.hpp"
#include "agente/llave.hpp"
#include "agente/modelos.hpp"
#include "agente/pestana_agente.hpp"
#include "agente/turno.hpp"
#include "app/ajustes.hpp"
#include "app/aplicacion.hpp"
#include "agente/detener_agente.hpp"
#include "app/puertos_falsos.hpp"
#include "estilo/iconos.hpp"
#include "estilo/entorno_imgui.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "interprete/canal.hpp"
#include "modelo/ejemplos.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const ImVec2 POS(1040.0f, 58.0f);
constexpr float ANCHO = 400.0f;
constexpr int ENTER = GLFW_KEY_ENTER;

constexpr const char* TEXTO_DETENIDO = "Detenido. No se cambió nada.";
constexpr const char* TEXTO_DETENIDO_CAMBIOS =
    "Detenido. Los cambios que alcanzó a hacer siguen en el diagrama; puede revertirlos.";
constexpr const char* TEXTO_SIN_LLAVERO =
    "La llave funciona, pero no se pudo guardar en este equipo: no hay un llavero de sesión disponible. Se usará "
    "hasta cerrar Tolvani.";


// The tab in a window of its own where the docked right panel puts its card,
// on fake ports and a fresh configuration folder; the test main points the
// service at a closed loopback port, so a request that starts is refused.
class PestanaAgente : public prueba::EntornoImGui {
protected:
    void SetUp() override {
        EntornoImGui::SetUp();
        app_->pestana = Pestana::Agente;
        e().mostrar_llave = false;
        e().modelo = "claude-opus-5";
        registrar_pestana_agente(*app_, &reg_);
        reanudar_transferencias();
    }
    void TearDown() override {
        registrar_pestana_agente(*app_, nullptr);
        app_.reset();
        // A stopped turn's worker may still be on its way out: it must be
        // gone before the process's statics are.
        cerrar_transferencias();
        EXPECT_TRUE(esperar_hilos(std::chrono::seconds(5)));
        reanudar_transferencias();
        EntornoImGui::TearDown();
    }

    EstadoAgente& e() { return app_->estado_agente; }

    void marco(float dt = 1.0f / 60.0f) {
        reg_.limpiar();
        imgui_.marco(
            [&] {
                ImGui::SetNextWindowPos(POS);
                ImGui::SetNextWindowSize(ImVec2(ANCHO, alto_));
                ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
                ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
                ImGui::Begin("##prueba", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
                ImGui::PopStyleVar(2);
                pestana_agente(*app_);
                ImGui::End();
            },
            dt);
    }
    const RegistroPestanaAgente::Control& control(const std::string& nombre) {
        const auto* c = reg_.control(nombre);
        if (c == nullptr) {
            ADD_FAILURE() << "no se dibujó: " << nombre;
            static RegistroPestanaAgente::Control nada;
            return nada;
        }
        return *c;
    }
    bool hay(const std::string& nombre) const { return reg_.control(nombre) != nullptr; }
    // Press and release over `p`, one frame each, with `boton`.
    void clic_en(ImVec2 p, int boton = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = p;
        marco();
        io.MouseDown[boton] = true;
        marco();
        io.MouseDown[boton] = false;
        marco();
    }
    void clic(const std::string& nombre, int boton = 0) {
        marco();
        clic_en(control(nombre).centro(), boton);
    }
    void tecla(int k, bool shift = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyShift = shift;
        io.KeysDown[k] = true;
        marco();
        io.KeysDown[k] = false;
        io.KeyShift = false;
        marco();
    }
    void escribir(const char* t) {
        ImGui::GetIO().AddInputCharactersUTF8(t);
        marco();
    }
    void con_llave() {
        e().llave = "sk-prueba-1234567890";
    }
    void con_lista() {
        e().modelos = {{"claude-opus-5", "Claude Opus 5"}, {"claude-sonnet-5", "Claude Sonnet 5"}};
    }
    void ocupar() {
        e().ocupado = true;
        e().inicio_turno = app_->ahora();
    }
    std::size_t cuantos(const std::string& texto) const {
        std::size_t n = 0;
        for (const auto& t : reg_.textos) n += t.texto == texto;
        return n;
    }

    // ---- The other modules' operations these tests lean on ----
    std::unique_ptr<Aplicacion> aparte() {
        auto a = Aplicacion::crear(PuertosFalsos{}.puertos());
        a->estado_agente.mostrar_llave = false;
        return a;
    }
    bool hay_envio() {
        auto a = aparte();
        a->estado_agente.llave.reset();
        enviar_mensaje_agente(*a, "x");
        return a->estado_agente.mostrar_llave;
    }
    bool hay_detener() {
        auto a = aparte();
        a->estado_agente.ocupado = true;
        a->estado_agente.chat.emplace_back(chat::Usuario{"x"});
        detener_agente(*a);
        for (const auto& c : a->estado_agente.chat)
            if (std::holds_alternative<chat::Sistema>(c)) return true;
        return false;
    }
    bool hay_formulario_llave() {
        auto a = aparte();
        a->estado_agente.texto_llave = "a\x01z";
        enviar_formulario_llave(*a);
        return a->estado_agente.mensaje_llave.has_value();
    }

    float alto_ = 700.0f;
    RegistroPestanaAgente reg_;
};

// A missing operation fails the test that needs it.
#define REQUIERE(hay, que) ASSERT_TRUE(hay) << "falta " que

// ---- 1. Empty transcript ----

TEST_F(PestanaAgente, TranscripcionVaciaConEncabezadoExplicacionYCuatroSugerencias) {
    marco();
    marco();
    const auto* titulo = reg_.texto("Pida cambios en lenguaje natural");
    ASSERT_NE(titulo, nullptr);
    EXPECT_FLOAT_EQ(titulo->tamano, 19.0f);
    bool explicacion = false;
    for (const auto& t : reg_.textos) {
        EXPECT_EQ(t.texto.find("⌘"), std::string::npos) << t.texto;
        const std::string fin = "Todo cambio se puede deshacer (Ctrl+Z).";
        if (t.texto.size() > fin.size() && t.texto.compare(t.texto.size() - fin.size(), fin.size(), fin) == 0)
            explicacion = true;
    }
    EXPECT_TRUE(explicacion);

    const float w = ANCHO - 28.0f;
    float y = 0.0f;
    for (const char* s : SUGERENCIAS) {
        const auto& c = control(s);
        EXPECT_FLOAT_EQ(c.max.x - c.min.x, w) << s;
        EXPECT_FLOAT_EQ(c.max.y - c.min.y, 36.0f) << s;
        EXPECT_GT(c.min.y, y) << s;  // in order, top down
        EXPECT_TRUE(c.habilitado);
        y = c.min.y;
    }
}

TEST_F(PestanaAgente, EnUnaColumnaAngostaLasSugerenciasConservanSuAnchoYElEncabezadoSeVe) {
    // The key card open and a short panel: the empty state scrolls, from its top.
    e().mostrar_llave = true;
    alto_ = 520.0f;
    for (int i = 0; i < 4; ++i) marco();
    ImGuiWindow* h = prueba::buscar_ventana_activa("##historial");
    ASSERT_NE(h, nullptr);
    ASSERT_GT(h->ScrollMax.y, 0.0f);
    EXPECT_FLOAT_EQ(h->Scroll.y, 0.0f);
    const float w = h->ContentRegionRect.GetWidth();
    for (const char* s : SUGERENCIAS) {
        const auto& c = control(s);
        EXPECT_FLOAT_EQ(c.max.x - c.min.x, w) << s;
    }
}

TEST_F(PestanaAgente, UnaSugerenciaConLlaveSeEnviaEnElActo) {
    REQUIERE(hay_envio(), "el paso de envío");
    con_llave();
    e().texto_mensaje = "algo escrito";
    clic(SUGERENCIAS[2]);
    ASSERT_EQ(e().chat.size(), 1u);
    const auto* u = std::get_if<chat::Usuario>(&e().chat[0]);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->texto, "Valida que los números ingresados sean positivos");
    EXPECT_TRUE(e().texto_mensaje.empty());
    EXPECT_TRUE(e().ocupado);
    EXPECT_TRUE(e().receptor_turno);  // one turn, one request
}

TEST_F(PestanaAgente, UnaSugerenciaSinLlaveAbreElFormularioYNoEnvia) {
    REQUIERE(hay_envio(), "el paso de envío");
    e().texto_mensaje = "borrador";
    clic(SUGERENCIAS[2]);
    EXPECT_TRUE(e().mostrar_llave);
    EXPECT_TRUE(e().chat.empty());
    EXPECT_FALSE(e().ocupado);
    EXPECT_EQ(e().texto_mensaje, "borrador");
}

TEST_F(PestanaAgente, OcupadoConTranscripcionVaciaLasSugerenciasSeDeshabilitan) {
    con_llave();
    ocupar();
    marco();
    for (const char* s : SUGERENCIAS) EXPECT_FALSE(control(s).habilitado) << s;
    clic(SUGERENCIAS[0]);
    EXPECT_TRUE(e().chat.empty());
}

// ---- 2. Message box ----

TEST_F(PestanaAgente, EnviarSeDeshabilitaConSoloBlancos) {
    e().texto_mensaje = " \n\t ";
    marco();
    EXPECT_FALSE(control("Enviar").habilitado);
    clic("Enviar");
    EXPECT_TRUE(e().chat.empty());
    EXPECT_EQ(e().texto_mensaje, " \n\t ");
    e().texto_mensaje = "x";
    marco();
    EXPECT_TRUE(control("Enviar").habilitado);
}

TEST_F(PestanaAgente, LaPistaSigueAlEstado) {
    marco();
    EXPECT_NE(reg_.texto("Ej. «agrega un ciclo que repita hasta que el usuario escriba 0»"), nullptr);
    ocupar();
    marco();
    EXPECT_NE(reg_.texto("El agente está trabajando… (Esc para detener)"), nullptr);
    EXPECT_EQ(reg_.texto("Ej. «agrega un ciclo que repita hasta que el usuario escriba 0»"), nullptr);
    e().texto_mensaje = "x";
    marco();
    EXPECT_EQ(reg_.texto("El agente está trabajando… (Esc para detener)"), nullptr);
}

TEST_F(PestanaAgente, MayusEnterAgregaUnSaltoYNoEnvia) {
    con_llave();
    clic("Mensaje para Claude");
    escribir("hola");
    tecla(ENTER, true);
    escribir("mundo");
    EXPECT_EQ(e().texto_mensaje, "hola\nmundo");
    EXPECT_TRUE(e().chat.empty());
    EXPECT_FALSE(e().ocupado);
}

TEST_F(PestanaAgente, OcupadoEnterNoEnviaYElTextoSigueEditable) {
    con_llave();
    ocupar();
    clic("Mensaje para Claude");
    escribir("siguiente");
    tecla(ENTER);
    escribir("!");
    EXPECT_EQ(e().texto_mensaje, "siguiente\n!");
    EXPECT_TRUE(e().chat.empty());
}

TEST_F(PestanaAgente, UnTextoCambiadoFueraMientrasSeEscribeSeVuelveALeer) {
    clic("Mensaje para Claude");
    escribir("abc");
    ASSERT_EQ(e().texto_mensaje, "abc");
    // As after a send (emptied) or a stop (the sent text put back).
    for (const char* fuera : {"", "el texto enviado"}) {
        e().texto_mensaje = fuera;
        marco();
        marco();
        escribir("x");
        EXPECT_EQ(e().texto_mensaje, std::string(fuera) + "x");
    }
}

TEST_F(PestanaAgente, EnterEnviaYLaBurbujaMuestraElTextoRecortado) {
    REQUIERE(hay_envio(), "el paso de envío");
    con_llave();
    clic("Mensaje para Claude");
    tecla(ENTER, true);
    escribir("hola agente");
    tecla(ENTER);
    ASSERT_EQ(e().chat.size(), 1u);
    EXPECT_EQ(std::get<chat::Usuario>(e().chat[0]).texto, "hola agente");
    EXPECT_TRUE(e().texto_mensaje.empty());
    marco();
    EXPECT_NE(reg_.texto("hola agente"), nullptr);
    // The field, still active, was read again: typing goes on from empty.
    escribir("otra");
    EXPECT_EQ(e().texto_mensaje, "otra");
}

// ---- 3. Busy row ----

TEST_F(PestanaAgente, FilaOcupadaEstadoSegundosYEtiqueta) {
    con_lista();
    ocupar();
    marco();
    EXPECT_NE(reg_.texto("Pensando…"), nullptr);
    EXPECT_TRUE(hay("Claude: Pensando…"));
    EXPECT_TRUE(hay("Detener al agente"));
    EXPECT_FALSE(hay("Enviar"));
    EXPECT_FALSE(control("modelo").habilitado);

    e().texto_estado = "Probando el programa…";
    falsos_.reloj->avanzar(milliseconds(900));
    marco();
    EXPECT_NE(reg_.texto("Probando el programa…"), nullptr);
    EXPECT_TRUE(hay("Claude: Probando el programa…"));
    EXPECT_EQ(reg_.texto("0 s"), nullptr);
    EXPECT_EQ(reg_.texto("1 s"), nullptr);
    falsos_.reloj->avanzar(milliseconds(100));
    marco();
    EXPECT_NE(reg_.texto("1 s"), nullptr);
}

TEST_F(PestanaAgente, OcupadoPideUnRepintadoDentroDe50msCadaMarco) {
    marco();
    EXPECT_TRUE(falsos_.ventana->repintados.empty());
    ocupar();
    for (int i = 0; i < 3; ++i) {
        falsos_.ventana->repintados.clear();
        marco();
        ASSERT_FALSE(falsos_.ventana->repintados.empty());
        EXPECT_LE(falsos_.ventana->repintados.back(), milliseconds(50));
    }
}

TEST_F(PestanaAgente, LosPuntosSeDibujanConElColorRecto) {
    // t = 0 is the first frame's clock; the first dot's premultiplied colour
    // goes through the one conversion to straight alpha.
    const ColorPremultiplicado c = color_punto(0.0, 0);
    EXPECT_EQ(c, (ColorPremultiplicado{13, 96, 44, 150}));
    EXPECT_EQ(recto_de_premultiplicado(c.r, c.g, c.b, c.a), IM_COL32(22, 163, 75, 150));
}

// ---- 4. Stop ----

TEST_F(PestanaAgente, DetenerConLaCajaVaciaDevuelveElTexto) {
    REQUIERE(hay_envio() && hay_detener(), "el envío o la detención");
    con_llave();
    e().texto_mensaje = "haz algo";
    clic("Enviar");
    ASSERT_TRUE(e().ocupado);
    ASSERT_TRUE(e().texto_mensaje.empty());
    clic("Detener al agente");
    ASSERT_FALSE(e().chat.empty());
    const auto* s = std::get_if<chat::Sistema>(&e().chat.back());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texto, TEXTO_DETENIDO);
    EXPECT_EQ(e().texto_mensaje, "haz algo");
}

TEST_F(PestanaAgente, DetenerConTextoEnLaCajaLoConserva) {
    REQUIERE(hay_envio() && hay_detener(), "el envío o la detención");
    con_llave();
    e().texto_mensaje = "haz algo";
    clic("Enviar");
    ASSERT_TRUE(e().ocupado);
    e().texto_mensaje = "otra cosa";
    clic("Detener al agente");
    EXPECT_EQ(e().texto_mensaje, "otra cosa");
}

TEST_F(PestanaAgente, DetenerTrasUnCambioMuestraRevertirEnElActo) {
    REQUIERE(hay_detener(), "la detención");
    ocupar();
    e().chat.emplace_back(chat::Usuario{"cambia"});
    e().copia_revertir = ejemplo_saludo();
    clic("Detener al agente");
    ASSERT_FALSE(e().chat.empty());
    const auto* s = std::get_if<chat::Sistema>(&e().chat.back());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texto, TEXTO_DETENIDO_CAMBIOS);
    marco();
    EXPECT_TRUE(hay(rellenar("{}  Revertir cambios del agente", {ICONO_DESHACER})));
}

// ---- 5. Revert ----

TEST_F(PestanaAgente, RevertirSoloLibreYConCopiaYSuEntradaEnElEstiloNormal) {
    const std::string boton = rellenar("{}  Revertir cambios del agente", {ICONO_DESHACER});
    marco();
    EXPECT_FALSE(hay(boton));
    const Programa enviado = ejemplo_saludo();
    const Programa del_agente = ejemplo_factorial();
    app_->programa_actual = clonar_programa(del_agente);
    e().copia_revertir = clonar_programa(enviado);
    e().chat.emplace_back(chat::Usuario{"cambia"});
    ocupar();
    marco();
    EXPECT_FALSE(hay(boton));
    e().ocupado = false;
    const auto pila = app_->pila_deshacer.size();
    app_->corriendo = true;
    clic(boton);
    EXPECT_EQ(app_->programa_actual, enviado);
    EXPECT_FALSE(app_->corriendo);
    EXPECT_EQ(app_->pila_deshacer.size(), pila + 1);
    EXPECT_TRUE(app_->sucio);
    marco();
    EXPECT_FALSE(hay(boton));
    const std::string linea = rellenar("{}  Cambios del agente revertidos", {ICONO_LAPIZ});
    const auto* t = reg_.texto(linea);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->color, color_texto_tenue());
    deshacer(*app_);
    EXPECT_EQ(app_->programa_actual, del_agente);
}

// ---- 6. New conversation ----

TEST_F(PestanaAgente, NuevaConversacionDuranteUnTurno) {
    con_llave();
    auto [emisor, receptor] = crear_canal<EventoAgente>();
    e().receptor_turno.emplace(std::move(receptor));
    ocupar();
    e().chat.emplace_back(chat::Usuario{"primero"});
    e().texto_mensaje = "borrador";
    const auto vieja = e().conversacion;
    marco();
    ASSERT_TRUE(hay("Claude: Pensando…"));
    clic("Nueva conversación");
    EXPECT_FALSE(hay("Claude: Pensando…"));
    EXPECT_TRUE(e().chat.empty());
    EXPECT_FALSE(e().ocupado);
    EXPECT_EQ(e().texto_mensaje, "borrador");
    EXPECT_EQ(e().modelo, "claude-opus-5");
    EXPECT_EQ(e().llave, "sk-prueba-1234567890");
    EXPECT_NE(e().conversacion, vieja);
    EXPECT_TRUE(e().conversacion->mensajes.empty());
    // The old turn's events are never read.
    emisor.enviar(evento_agente::Texto{"tarde"});
    emisor.enviar(evento_agente::Fin{});
    aplicar_eventos_agente(*app_);
    marco();
    EXPECT_TRUE(e().chat.empty());
    EXPECT_EQ(reg_.texto("tarde"), nullptr);
}

// ---- 7. Model combo ----

TEST_F(PestanaAgente, SinListaElCombinadoNoSeAbre) {
    marco();
    EXPECT_FALSE(control("modelo").habilitado);
    EXPECT_EQ(texto_modelo_elegido(e()), "claude-opus-5");
    clic("modelo");
    EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
}

TEST_F(PestanaAgente, ConListaLasFilasMuestranSuIdYUnaEleccionSeGuardaEnElActo) {
    con_lista();
    marco();
    EXPECT_TRUE(control("modelo").habilitado);
    EXPECT_EQ(texto_modelo_elegido(e()), "Claude Opus 5");
    clic("modelo");
    marco();
    ASSERT_TRUE(hay("fila:claude-sonnet-5"));
    EXPECT_NE(reg_.texto("Claude Sonnet 5"), nullptr);
    // Resting on a row shows its id.
    ImGui::GetIO().MousePos = control("fila:claude-sonnet-5").centro();
    for (int i = 0; i < 30; ++i) marco();
    EXPECT_TRUE(hay("ayuda:claude-sonnet-5"));
    EXPECT_FALSE(hay("ayuda:claude-opus-5"));

    ImGuiIO& io = ImGui::GetIO();
    io.MouseDown[0] = true;
    marco();
    io.MouseDown[0] = false;
    marco();
    EXPECT_EQ(e().modelo, "claude-sonnet-5");
    EXPECT_EQ(leer_ajustes().modelo, "claude-sonnet-5");

    // After a restart with a list that still holds it.
    app_ = Aplicacion::crear(falsos_.puertos());
    e().mostrar_llave = false;
    con_lista();
    EXPECT_EQ(texto_modelo_elegido(e()), "Claude Sonnet 5");
}

// ---- 8. Key form ----

TEST_F(PestanaAgente, LaLlaveSoloSeMuestraPorSusUltimosCuatroCaracteres) {
    e().mostrar_llave = true;
    for (const char* llave : {"sk-prueba-1234567890", "k1"}) {
        e().llave = llave;
        marco();
        marco();
        const std::string linea = linea_llave_guardada(llave);
        ASSERT_NE(reg_.texto(linea), nullptr) << llave;
        EXPECT_EQ(reg_.texto(linea)->color, ACENTO);
    }
    e().llave = "sk-prueba-1234567890";
    e().texto_llave = "sk-otra-9876543210";
    marco();
    for (const auto& t : reg_.textos) {
        EXPECT_EQ(t.texto.find("sk-prueba"), std::string::npos) << t.texto;
        EXPECT_EQ(t.texto.find("123456"), std::string::npos) << t.texto;
        EXPECT_EQ(t.texto.find("sk-otra"), std::string::npos) << t.texto;
    }
    EXPECT_TRUE(hay("campo:API key"));
}

TEST_F(PestanaAgente, ElFormularioSeAbreYCierraConElBotonDeLlave) {
    marco();
    EXPECT_FALSE(hay("campo:API key"));
    clic("boton:API key");
    EXPECT_TRUE(e().mostrar_llave);
    marco();
    EXPECT_TRUE(hay("campo:API key"));
    EXPECT_NE(reg_.texto("API key de Anthropic"), nullptr);
    EXPECT_FALSE(hay("Borrar la llave guardada"));  // no key yet
    clic("boton:API key");
    EXPECT_FALSE(e().mostrar_llave);
}

TEST_F(PestanaAgente, MientrasSeValidaElBotonEsperaYLaCabeceraGira) {
    e().mostrar_llave = true;
    e().texto_llave = "sk-ant-algo";
    marco();
    EXPECT_TRUE(control("Guardar").habilitado);
    EXPECT_FALSE(hay("espera"));
    auto [emisor, receptor] = crear_canal<ResultadoModelos>();
    e().receptor_modelos.emplace(std::move(receptor));
    marco();
    EXPECT_FALSE(hay("Guardar"));
    EXPECT_FALSE(control("Validando…").habilitado);
    EXPECT_TRUE(hay("espera"));
    const auto& esp = control("espera");
    EXPECT_FLOAT_EQ(esp.max.y - esp.min.y, control("modelo").max.y - control("modelo").min.y);
}

TEST_F(PestanaAgente, EnterEnElCampoEnviaSoloConTextoYSinPeticionPendiente) {
    REQUIERE(hay_formulario_llave(), "el envío del formulario de la llave");
    e().mostrar_llave = true;
    // A key with a control character is refused without going out, which
    // shows that the form was submitted.
    clic("campo:API key");
    tecla(ENTER);
    EXPECT_FALSE(e().mensaje_llave);
    e().texto_llave = "a\x01z";
    clic("campo:API key");
    {
        auto [emisor, receptor] = crear_canal<ResultadoModelos>();
        e().receptor_modelos.emplace(std::move(receptor));
        tecla(ENTER);
        EXPECT_FALSE(e().mensaje_llave);
        e().receptor_modelos.reset();
    }
    clic("campo:API key");
    tecla(ENTER);
    EXPECT_EQ(e().mensaje_llave, "La llave contiene caracteres no válidos.");
    EXPECT_EQ(e().texto_llave, "a\x01z");
}

TEST_F(PestanaAgente, ElMensajeDeLaLlaveSaleEnRojoBajoElCampo) {
    e().mostrar_llave = true;
    e().texto_llave = "sk-mala";
    for (const char* m : {"La llave no es válida.", TEXTO_SIN_LLAVERO}) {
        e().mensaje_llave = m;
        marco();
        const auto* t = reg_.texto(m);
        ASSERT_NE(t, nullptr) << m;
        EXPECT_EQ(t->color, color_error());
        EXPECT_GE(t->min.y, control("campo:API key").max.y);
        EXPECT_EQ(e().texto_llave, "sk-mala");
    }
}

TEST_F(PestanaAgente, UnaLlaveNuevaCierraElFormularioYVaciaElCampo) {
    auto [emisor, receptor] = crear_canal<ResultadoModelos>();
    e().receptor_modelos.emplace(std::move(receptor));
    e().mostrar_llave = true;
    e().texto_llave = "sk-nueva";
    emisor.enviar(ModelosRecibidos{"sk-nueva", {{"claude-opus-5", "Claude Opus 5"}}});
    aplicar_lista_modelos(*app_);
    REQUIERE(!e().receptor_modelos, "la recepción de la lista de modelos");
    EXPECT_EQ(e().llave, "sk-nueva");
    EXPECT_FALSE(e().mostrar_llave);
    EXPECT_TRUE(e().texto_llave.empty());
    marco();
    EXPECT_FALSE(hay("campo:API key"));
}

TEST_F(PestanaAgente, LaMismaLlaveDejaElFormularioAbiertoConSuTexto) {
    con_llave();
    auto [emisor, receptor] = crear_canal<ResultadoModelos>();
    e().receptor_modelos.emplace(std::move(receptor));
    e().mostrar_llave = true;
    e().texto_llave = *e().llave;
    emisor.enviar(ModelosRecibidos{*e().llave, {{"claude-opus-5", "Claude Opus 5"}}});
    aplicar_lista_modelos(*app_);
    REQUIERE(!e().receptor_modelos, "la recepción de la lista de modelos");
    EXPECT_TRUE(e().mostrar_llave);
    EXPECT_EQ(e().texto_llave, "sk-prueba-1234567890");
}

// ---- 9. Deleting the key ----

TEST_F(PestanaAgente, BorrarLaLlaveOlvidaLaListaYConservaLoDemas) {
    for (bool con_archivo : {true, false}) {
        SCOPED_TRACE(con_archivo);
        const fs::path ia = carpeta() / "ia.key";
        if (con_archivo) {
            fs::create_directories(carpeta());
            std::ofstream(ia) << "cifrada";
        }
        con_llave();
        con_lista();
        e().mostrar_llave = true;
        e().texto_llave = "tecleada";
        e().mensaje_llave = "mensaje previo";
        e().texto_mensaje = "un mensaje";
        e().modelo = "claude-sonnet-5";
        app_->aviso.reset();
        clic("Borrar la llave guardada");
        EXPECT_FALSE(fs::exists(ia));
        EXPECT_FALSE(e().llave);
        EXPECT_TRUE(e().modelos.empty());
        EXPECT_EQ(e().modelo, "claude-sonnet-5");
        EXPECT_EQ(e().texto_llave, "tecleada");
        EXPECT_EQ(e().mensaje_llave, "mensaje previo");
        EXPECT_EQ(e().texto_mensaje, "un mensaje");
        EXPECT_TRUE(e().mostrar_llave);
        EXPECT_FALSE(app_->aviso);
        marco();
        EXPECT_FALSE(control("modelo").habilitado);
        EXPECT_EQ(texto_modelo_elegido(e()), "claude-sonnet-5");
        EXPECT_FALSE(hay("Borrar la llave guardada"));
    }
}

// ---- 10. Entries ----

TEST_F(PestanaAgente, TextosConFormatosYLargosSeDibujanTalCual) {
    const std::string largo(3000, 'x');
    e().chat.emplace_back(chat::Respuesta{"%s %n %d"});
    e().chat.emplace_back(chat::Respuesta{largo});
    e().chat.emplace_back(chat::Usuario{"%s%s%s%n"});
    e().chat.emplace_back(chat::Fallo{"%n%n fallo"});
    e().chat.emplace_back(chat::Accion{"%d acción", true});
    e().chat.emplace_back(chat::Sistema{"%s sistema"});
    alto_ = 3000.0f;
    ImGui::GetIO().DisplaySize = ImVec2(1440.0f, 3200.0f);
    marco();
    marco();
    EXPECT_NE(reg_.texto("%s %n %d"), nullptr);
    EXPECT_NE(reg_.texto(largo), nullptr);
    EXPECT_NE(reg_.texto("%s%s%s%n"), nullptr);
    EXPECT_NE(reg_.texto("%n%n fallo"), nullptr);
    EXPECT_NE(reg_.texto(rellenar("{}  %d acción", {ICONO_CERRAR})), nullptr);
    EXPECT_NE(reg_.texto(rellenar("{}  %s sistema", {ICONO_DETENER})), nullptr);
}

TEST_F(PestanaAgente, MedidasDeBurbujasYDelRecuadroDeFallo) {
    const std::string largo = [] {
        std::string s;
        for (int i = 0; i < 200; ++i) s += "palabra ";
        return s;
    }();
    e().chat.emplace_back(chat::Usuario{largo});
    e().chat.emplace_back(chat::Respuesta{largo});
    e().chat.emplace_back(chat::Fallo{largo});
    e().chat.emplace_back(chat::Usuario{"corto"});
    alto_ = 3000.0f;
    ImGui::GetIO().DisplaySize = ImVec2(1440.0f, 3200.0f);
    marco();
    marco();
    const float w = ANCHO - 28.0f;
    const float x0 = POS.x + 14.0f;
    // Bubbles wrap at 0.9 W, the user's at the right edge, the reply's at the left.
    const auto& u = control("entrada:0");
    const auto& r = control("entrada:1");
    EXPECT_LE(u.max.x - u.min.x - 22.0f, 0.9f * w + 0.5f);
    EXPECT_GT(u.max.x - u.min.x - 22.0f, 0.8f * w);
    EXPECT_FLOAT_EQ(u.max.x, x0 + w);
    EXPECT_FLOAT_EQ(r.min.x, x0);
    // The failure box: its text area is W wide, the box W + 22.
    const auto& f = control("entrada:2");
    EXPECT_FLOAT_EQ(f.max.x - f.min.x, w + 22.0f);
    EXPECT_FLOAT_EQ(f.min.x, x0);
    const auto* t = reg_.texto(largo);
    ASSERT_NE(t, nullptr);
    // The short bubble hugs its text at the right edge.
    const auto& c = control("entrada:3");
    EXPECT_LT(c.max.x - c.min.x, 100.0f);
    EXPECT_FLOAT_EQ(c.max.x, x0 + w);
    EXPECT_EQ(reg_.texto("corto")->color, BLANCO);
}

TEST_F(PestanaAgente, LaTranscripcionBajaAlFondoConCadaEntrada) {
    alto_ = 500.0f;
    for (int i = 0; i < 40; ++i) {
        e().chat.emplace_back(i % 2 == 0 ? EntradaChat{chat::Usuario{"pregunta"}}
                                         : EntradaChat{chat::Respuesta{"una respuesta algo más larga que la pregunta"}});
        marco();
        marco();
        ImGuiWindow* h = prueba::buscar_ventana_activa("##historial");
        ASSERT_NE(h, nullptr);
        EXPECT_FLOAT_EQ(h->Scroll.y, h->ScrollMax.y) << i;
        EXPECT_TRUE(hay(rellenar("entrada:{}", {std::to_string(i)}))) << i;
    }
    EXPECT_GT(prueba::buscar_ventana_activa("##historial")->ScrollMax.y, 0.0f);
    // Entries out of view are not drawn.
    EXPECT_FALSE(hay("entrada:0"));
}

TEST_F(PestanaAgente, UnClicDerechoCopiaElTextoDeLaEntrada) {
    e().chat.emplace_back(chat::Respuesta{"texto para copiar"});
    e().chat.emplace_back(chat::Accion{"Agregó un bloque", false});
    marco();
    clic("entrada:0", 1);
    EXPECT_EQ(falsos_.portapapeles->texto, "texto para copiar");
    ASSERT_TRUE(app_->aviso);
    EXPECT_EQ(app_->aviso->texto, "Texto copiado");
    clic("entrada:1", 1);
    EXPECT_EQ(falsos_.portapapeles->texto, "Agregó un bloque");
    // A left click copies nothing.
    falsos_.portapapeles->texto.clear();
    clic("entrada:0", 0);
    EXPECT_TRUE(falsos_.portapapeles->texto.empty());
}

TEST_F(PestanaAgente, ColoresDeLasEntradasPorTema) {
    for (bool oscuro : {false, true}) {
        aplicar_tema(imgui_.ctx(), oscuro);
        e().chat = {chat::Fallo{"falló"}, chat::Accion{"mal", true}, chat::Respuesta{"bien"}};
        marco();
        EXPECT_EQ(reg_.texto("falló")->color, oscuro ? rgb(0xef4444) : rgb(0xb91c1c));
        EXPECT_EQ(reg_.texto(rellenar("{}  mal", {ICONO_CERRAR}))->color, oscuro ? rgb(0xef4444) : rgb(0xb91c1c));
        EXPECT_EQ(reg_.texto("bien")->color, oscuro ? rgb(0xe6ece8) : rgb(0x0a0d0b));
    }
}

// ---- Glyphs ----

TEST_F(PestanaAgente, CadaGlifoQueDibujaLaPestanaEstaEnElAtlas) {
    std::vector<RegistroPestanaAgente::Texto> vistos;
    auto juntar = [&] {
        marco();
        marco();
        vistos.insert(vistos.end(), reg_.textos.begin(), reg_.textos.end());
    };
    juntar();  // empty, idle
    ocupar();
    e().texto_estado = "Probando el programa…";
    falsos_.reloj->avanzar(std::chrono::seconds(3));
    juntar();  // busy
    e().ocupado = false;
    e().chat = {chat::Usuario{"«hola»"}, chat::Sistema{"Detenido."}, chat::Respuesta{"Listo…"},
                chat::Accion{"Agregó", false}, chat::Accion{"Error", true}, chat::Fallo{"Falló"}};
    e().copia_revertir = ejemplo_saludo();
    con_llave();
    e().mostrar_llave = true;
    e().mensaje_llave = "La llave no es válida.";
    juntar();  // every entry, the revert button and the key card
    ocupar();
    juntar();  // the busy row after entries, the stop button

    std::size_t iconos = 0;
    for (const auto& t : vistos) {
        ASSERT_NE(t.fuente, nullptr) << t.texto;
        for (char32_t c : a_escalares(t.texto)) {
            if (c == ' ' || c == '\n') continue;
            iconos += c >= 0xE000 && c <= 0xF8FF;
            EXPECT_NE(t.fuente->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                << "U+" << std::hex << static_cast<unsigned>(c) << " en «" << t.texto << "» a " << t.tamano;
        }
    }
    EXPECT_GE(iconos, 6u);  // avatar (twice), the three line glyphs, stop, revert
    // Drawn by the toolkit: the icon buttons, the key hint and the symbols of the texts.
    EXPECT_NE(fuente(Familia::Iconos, TAM_ICONO_BOTON)->FindGlyphNoFallback(0xE2D6), nullptr);
    EXPECT_NE(fuente(Familia::Iconos, TAM_ICONO_BOTON)->FindGlyphNoFallback(0xE3D4), nullptr);
    for (char32_t c : a_escalares("…«»⚙"))
        EXPECT_NE(fuente(Familia::Proporcional, TAM_CUERPO)->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);
}

TEST_F(PestanaAgente, UnaEntradaReemplazadaOUnAnchoNuevoSeMidenOtraVez) {
    e().chat = {chat::Respuesta{"corto"}, chat::Usuario{"b"}};
    marco();
    marco();
    const float antes = control("entrada:0").max.x - control("entrada:0").min.x;
    e().chat[0] = chat::Respuesta{"un texto bastante más largo que el anterior"};
    marco();
    EXPECT_GT(control("entrada:0").max.x - control("entrada:0").min.x, antes);
    e().chat[0] = chat::Fallo{"corto"};
    marco();
    EXPECT_FLOAT_EQ(control("entrada:0").max.x - control("entrada:0").min.x, ANCHO - 28.0f + 22.0f);
    // A narrower column wraps again.
    std::string largo;
    for (int i = 0; i < 50; ++i) largo += "palabra ";
    e().chat[1] = chat::Usuario{largo};
    marco();
    const float ancho_400 = control("entrada:1").max.x - control("entrada:1").min.x;
    reg_.limpiar();
    imgui_.marco([&] {
        ImGui::SetNextWindowPos(POS);
        ImGui::SetNextWindowSize(ImVec2(300.0f, alto_));
        ImGui::Begin("##prueba", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        pestana_agente(*app_);
        ImGui::End();
    });
    EXPECT_LT(control("entrada:1").max.x - control("entrada:1").min.x, ancho_400 - 50.0f);
}

TEST_F(PestanaAgente, EscEnLaCajaLibreNoBorraLoEscrito) {
    con_llave();
    clic("Mensaje para Claude");
    escribir("borrador");
    tecla(256);  // Esc: the field lets go of the keyboard, the text stays
    EXPECT_EQ(e().texto_mensaje, "borrador");
    marco();
    EXPECT_EQ(e().texto_mensaje, "borrador");
    EXPECT_TRUE(e().chat.empty());
}

TEST_F(PestanaAgente, TrasNuevaConversacionLaPrimeraBurbujaSeMideOtraVez) {
    // Same kind and byte count as the old first entry, another width.
    e().chat = {chat::Respuesta{"iiiiiiii"}};
    marco();
    marco();
    const float estrecha = control("entrada:0").max.x - control("entrada:0").min.x;
    nueva_conversacion(*app_);
    e().chat = {chat::Respuesta{"WWWWWWWW"}};
    marco();
    marco();
    EXPECT_GT(control("entrada:0").max.x - control("entrada:0").min.x, estrecha + 20.0f);
}

TEST_F(PestanaAgente, SinLlaveroNoSeOfreceUnaLlaveGuardada) {
    e().mostrar_llave = true;
    e().llave = "sk-prueba-1234567890";
    e().mensaje_llave = TEXTO_SIN_LLAVERO;
    marco();
    marco();
    EXPECT_EQ(reg_.texto(linea_llave_guardada("sk-prueba-1234567890")), nullptr);
    EXPECT_FALSE(hay("Borrar la llave guardada"));
    EXPECT_NE(reg_.texto(TEXTO_SIN_LLAVERO), nullptr);
    // Stored: both are back.
    e().mensaje_llave.reset();
    marco();
    EXPECT_NE(reg_.texto(linea_llave_guardada("sk-prueba-1234567890")), nullptr);
    EXPECT_TRUE(hay("Borrar la llave guardada"));
}

}  // namespace
}  // namespace tolvani
