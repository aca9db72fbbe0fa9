#include "lienzo/caja_entrada.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "estilo/fuentes.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "lienzo/interaccion.hpp"
#include "texto/texto.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

namespace {

constexpr float TAM_CABECERA_ENTRADA = 13.0f;
constexpr float TAM_INSIGNIA = 12.0f;
const ImVec2 MARGEN_INSIGNIA{9.0f, 2.0f};
constexpr float TAM_ERROR_ENTRADA = 12.5f;
constexpr float HUECO_RESPUESTA = 4.0f;
const ImVec2 MINIMO_LOGICO{130.0f, 38.0f};
const ImVec2 MINIMO_ENVIAR{88.0f, 38.0f};

float ancho_de(ImFont* f, float tam, std::string_view t) {
    return f->CalcTextSizeA(tam, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x;
}

void texto_con(ImFont* f, ImU32 color, std::string_view t, bool envolver = false) {
    ImGui::PushFont(f);
    ImGui::PushStyleColor(ImGuiCol_Text, a_vec4(color));
    if (envolver) ImGui::PushTextWrapPos(0.0f);
    texto_sin_formato(t);
    if (envolver) ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// A 12-point word in `color`, drawn at `pos`.
void texto_insignia(ImDrawList* dl, ImVec2 pos, std::string_view palabra, ImU32 color) {
    dibujar_texto(dl, fuente(Familia::Proporcional, TAM_INSIGNIA), TAM_INSIGNIA, pos, color, palabra);
}

std::string_view palabra_insignia(const SolicitudEntrada& s) { return s.requerido ? "Requerido" : "Opcional"; }

ImVec2 tamano_insignia(const SolicitudEntrada& s) {
    const float w = ancho_de(fuente(Familia::Proporcional, TAM_INSIGNIA), TAM_INSIGNIA, palabra_insignia(s));
    return {std::ceil(w) + 2.0f * MARGEN_INSIGNIA.x, TAM_INSIGNIA + 2.0f * MARGEN_INSIGNIA.y};
}

// The "Requerido" / "Opcional" pill at the cursor.
void insignia_requerido(const SolicitudEntrada& s) {
    const ImVec2 tam = tamano_insignia(s);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    ImGui::Dummy(tam);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 texto = s.requerido ? color_texto() : color_texto_tenue();
    const ImU32 borde = s.requerido ? color_texto() : color_borde();
    dl->AddRect(a, {a.x + tam.x, a.y + tam.y}, borde, 255.0f, 0, 1.0f);
    texto_insignia(dl, {a.x + MARGEN_INSIGNIA.x, a.y + MARGEN_INSIGNIA.y}, palabra_insignia(s), texto);
}

// "Entrada", the target in bold, its type, and the badge at the row's end.
void cabecera_entrada(const SolicitudEntrada& s) {
    const ImVec2 tam_insignia = tamano_insignia(s);
    const float y = ImGui::GetCursorPosY();
    // The texts centred on the badge's height.
    const float y_texto = y + (tam_insignia.y - TAM_CABECERA_ENTRADA) / 2.0f;
    ImFont* normal = fuente(Familia::Proporcional, TAM_CABECERA_ENTRADA);
    ImGui::SetCursorPosY(y_texto);
    texto_con(normal, ACENTO, "Entrada");
    ImGui::SameLine();
    ImGui::SetCursorPosY(y_texto);
    texto_con(fuente(Familia::Negrita, TAM_CABECERA_ENTRADA), color_texto(), s.destino);
    ImGui::SameLine();
    ImGui::SetCursorPosY(y_texto);
    texto_con(normal, color_texto_tenue(), nombre_tipo_dato(s.tipo));
    ImGui::SameLine();
    const float fin = ImGui::GetWindowContentRegionMax().x;
    ImGui::SetCursorPos({std::max(ImGui::GetCursorPosX(), fin - tam_insignia.x), y});
    insignia_requerido(s);
}

// The text field in its 212-wide scope.
Interaccion etiqueta_dato_entrada(std::string& texto, std::string_view pista) {
    return campo_texto(texto, "Dato de entrada", pista, 16.0f, ANCHO_CAMPO_ENTRADA);
}

bool enter_pulsado() {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

// The answer row of every type but Boolean: the field and "Enviar ↵".
void campo_dato(const SolicitudEntrada& s, std::string& texto, bool& enfocar, bool& enviar) {
    const std::string pista = pista_entrada(s.tipo, s.requerido);
    // The field takes the keyboard when asked, or when nothing holds it.
    if (enfocar) {
        ImGui::SetKeyboardFocusHere();
        enfocar = false;
    } else if (!ImGui::IsAnyItemActive()) {
        ImGui::SetKeyboardFocusHere();
    }
    // The field centred on the taller button.
    const float y = ImGui::GetCursorPosY();
    const float alto_campo = 16.0f + 2.0f * 8.0f;
    ImGui::SetCursorPosY(y + (MINIMO_ENVIAR.y - alto_campo) / 2.0f);
    const Interaccion campo = etiqueta_dato_entrada(texto, pista);
    if (enter_pulsado() && (campo.activo || campo.foco_perdido)) enviar = true;
    ImGui::SameLine();
    ImGui::SetCursorPosY(y);
    BotonTema b = boton_tema(TEXTO_ENVIAR_ENTRADA, true);
    b.minimo = MINIMO_ENVIAR;
    if (b.mostrar().pulsado) enviar = true;
}

// The answer row of a Boolean target: each button sends its own word.
void botones_logico(std::string& texto, bool& enviar) {
    bool primero = true;
    for (const char* palabra : {"Verdadero", "Falso"}) {
        if (!primero) ImGui::SameLine();
        primero = false;
        BotonTema b = boton_tema(palabra);
        b.minimo = MINIMO_LOGICO;
        if (b.mostrar().pulsado) {
            texto = palabra;
            enviar = true;
        }
    }
}

void entrada_junto_al_bloque(const SolicitudEntrada& s, std::string& texto, bool& enfocar, bool& enviar) {
    cabecera_entrada(s);
    if (!s.mensaje.empty()) {
        texto_con(fuente_espaciada(Familia::Negrita, TAM_PREGUNTA_ENTRADA, ESPACIADO_PREGUNTA_ENTRADA), color_texto(),
                  s.mensaje, true);
    }
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + HUECO_RESPUESTA);
    if (s.tipo == TipoDato::Boolean) {
        botones_logico(texto, enviar);
    } else {
        campo_dato(s, texto, enfocar, enviar);
    }
    if (s.error) texto_con(fuente(Familia::Proporcional, TAM_ERROR_ENTRADA), color_error(), *s.error, true);
}

}  // namespace

Punto2 posicion_caja_entrada(RectP b, float vl, float vr) {
    const float cy = (b.y0 + b.y1) / 2.0f;
    if (b.x1 + SEPARACION_CAJA_ENTRADA + ANCHO_CAJA_ENTRADA + BORDE_CAJA_ENTRADA <= vr)
        return {b.x1 + SEPARACION_CAJA_ENTRADA, cy - ALZA_CAJA_ENTRADA};
    if (b.x0 - SEPARACION_CAJA_ENTRADA - ANCHO_CAJA_ENTRADA - BORDE_CAJA_ENTRADA >= vl)
        return {b.x0 - SEPARACION_CAJA_ENTRADA - ANCHO_CAJA_ENTRADA, cy - ALZA_CAJA_ENTRADA};
    // Below: centred on the block within the canvas; in a canvas too narrow
    // for both limits the left one holds (std::clamp would be undefined).
    const float cx = (b.x0 + b.x1) / 2.0f;
    const float x = std::max(vl + BORDE_CAJA_ENTRADA,
                             std::min(cx - ANCHO_CAJA_ENTRADA / 2.0f, vr - ANCHO_CAJA_ENTRADA - BORDE_CAJA_ENTRADA));
    return {x, b.y1 + BAJO_CAJA_ENTRADA};
}

std::string pista_entrada(TipoDato tipo, bool requerido) {
    std::string_view base = "texto";
    if (tipo == TipoDato::Integer) base = "ej. 42";
    if (tipo == TipoDato::Real) base = "ej. 3.14";
    return requerido ? std::string(base) : rellenar("{} · vacío = por omisión", {base});
}

std::optional<CajaEntradaVisible> caja_entrada_visible(const Aplicacion& app, RectP area) {
    if (!app.sesion || app.sesion->estado != EstadoSesion::EsperandoEntrada || !app.sesion->solicitud) return {};
    const SolicitudEntrada& s = *app.sesion->solicitud;
    for (const Caja& k : app.cache_diagrama.diagrama.cajas) {
        if (k.id != s.bloque) continue;
        const float ox = area.x0 + app.desplazamiento.x;
        const float oy = area.y0 + app.desplazamiento.y;
        const float z = app.zoom;
        return CajaEntradaVisible{&s, {ox + k.x0 * z, oy + k.y0 * z, ox + k.x1 * z, oy + k.y1 * z}};
    }
    return {};
}

void enviar_respuesta(Aplicacion& app) {
    std::string texto = std::move(app.texto_entrada);
    app.texto_entrada.clear();
    if (app.sesion) enviar_entrada(*app.sesion, std::move(texto));
    app.enfocar_entrada = true;
}

void caja_entrada(Aplicacion& app, MarcoLienzo& m) {
    const std::optional<CajaEntradaVisible> v = caja_entrada_visible(app, m.area);
    if (!v) return;
    const SolicitudEntrada s = *v->solicitud;
    const Punto2 pos = posicion_caja_entrada(v->bloque, m.area.x0, m.area.x1);

    // Its own window over the canvas, placed every frame: 340 wide at any
    // zoom, as tall as its content, nothing limiting where it goes.
    // On whole pixels (ImGui would truncate towards zero above the canvas).
    ImGui::SetNextWindowPos({std::floor(pos.x), std::floor(pos.y)}, ImGuiCond_Always);
    ImGui::SetNextWindowSize({ANCHO_CAJA_ENTRADA, 0.0f}, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {MARGEN_X_CAJA_ENTRADA, MARGEN_Y_CAJA_ENTRADA});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, RADIO_CAJA_ENTRADA);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1.0f, 1.0f});
    const ImGuiWindowFlags banderas = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse;
    bool enviar = false;
    const bool abierta = ImGui::Begin(NOMBRE_CAJA_ENTRADA, nullptr, banderas);
    ImGui::PopStyleVar(4);
    if (abierta) {
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        marco_con_sombra(w->DrawList, w->Pos, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}, RADIO_CAJA_ENTRADA,
                         color_superficie(), color_borde());
        // The canvas column sets no spacing; the box has the theme's across.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ESPACIO_X_CAJA_ENTRADA, FILAS_CAJA_ENTRADA});
        entrada_junto_al_bloque(s, app.texto_entrada, app.enfocar_entrada, enviar);
        ImGui::PopStyleVar();
        // ImGui hides a window's first frame and fits its height to the
        // content of the frame before: while the box appears or its content
        // changes height, another frame is due, or it would wait for input.
        const float alto = w->DC.CursorMaxPos.y - w->Pos.y + MARGEN_Y_CAJA_ENTRADA;
        if (ImGui::IsWindowAppearing() || std::fabs(alto - w->Size.y) > 0.5f) pedir_marco_en(0.0);
    }
    ImGui::End();
    if (enviar) enviar_respuesta(app);
}

}  // namespace tolvani
