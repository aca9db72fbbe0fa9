#include "lienzo/caja_entrada.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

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
// `pidio`: whether it asked for the keyboard.
void campo_dato(const SolicitudEntrada& s, std::string& texto, bool& enfocar, bool puede_tomar_teclado, bool& pidio,
                bool& enviar) {
    const std::string pista = pista_entrada(s.tipo, s.requerido);
    // The field takes the keyboard when asked (the box appeared, or an answer
    // went), never from another item, popup or dialog: taking it would
    // close a list that is open. A click on the field takes it as well.
    if (enfocar) {
        if (puede_tomar_teclado) {
            ImGui::SetKeyboardFocusHere();
            pidio = true;
        }
        enfocar = false;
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

void entrada_junto_al_bloque(const SolicitudEntrada& s, std::string& texto, bool& enfocar, bool puede_tomar_teclado,
                             bool& pidio, bool& enviar) {
    cabecera_entrada(s);
    if (!s.mensaje.empty()) {
        texto_con(fuente_espaciada(Familia::Negrita, TAM_PREGUNTA_ENTRADA, ESPACIADO_PREGUNTA_ENTRADA), color_texto(),
                  s.mensaje, true);
    }
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + HUECO_RESPUESTA);
    if (s.tipo == TipoDato::Boolean) {
        botones_logico(texto, enviar);
        enfocar = false;  // nothing here types
    } else {
        campo_dato(s, texto, enfocar, puede_tomar_teclado, pidio, enviar);
    }
    if (s.error) texto_con(fuente(Familia::Proporcional, TAM_ERROR_ENTRADA), color_error(), *s.error, true);
}

}  // namespace

namespace {

float limitar(float v, float min, float max) { return std::max(min, std::min(v, max)); }

// The pan along one axis that brings [a0, a1] inside [v0, v1], or its
// start to v0 when it is longer.
float hacia_dentro(float a0, float a1, float v0, float v1) {
    if (a1 - a0 > v1 - v0 || a0 < v0) return v0 - a0;
    if (a1 > v1) return v1 - a1;
    return 0.0f;
}

}  // namespace

namespace {

// The box's left edge beside the block, on the right (`derecha`) or the
// left, moved past the other blocks that share its rows.
float x_al_lado(RectP b, float y, float alto, std::span<const RectP> otras, bool derecha) {
    float x = derecha ? b.x1 + SEPARACION_CAJA_ENTRADA : b.x0 - SEPARACION_CAJA_ENTRADA - ANCHO_CAJA_ENTRADA;
    for (bool movida = true; movida;) {
        movida = false;
        for (const RectP& o : otras) {
            if (!(o.y0 < y + alto && y < o.y1)) continue;
            if (!(o.x0 < x + ANCHO_CAJA_ENTRADA + SEPARACION_CAJA_ENTRADA && x - SEPARACION_CAJA_ENTRADA < o.x1))
                continue;
            x = derecha ? o.x1 + SEPARACION_CAJA_ENTRADA : o.x0 - SEPARACION_CAJA_ENTRADA - ANCHO_CAJA_ENTRADA;
            movida = true;
        }
    }
    return x;
}

}  // namespace

Punto2 posicion_caja_entrada(RectP b, RectP area, float alto, std::span<const RectP> otras) {
    const float x_min = area.x0 + BORDE_CAJA_ENTRADA;
    const float x_max = area.x1 - ANCHO_CAJA_ENTRADA - BORDE_CAJA_ENTRADA;
    const float y_min = area.y0 + BORDE_CAJA_ENTRADA;
    const float y_max = area.y1 - alto - BORDE_CAJA_ENTRADA;
    const float cx = (b.x0 + b.x1) / 2.0f;
    const float cy = (b.y0 + b.y1) / 2.0f;
    Punto2 p;
    // The rows it would cover, held where the canvas edges will hold it.
    const float y_lado = limitar(cy - ALZA_CAJA_ENTRADA, y_min, y_max);
    // Clear of the other blocks if it can; else beside its block all the
    // same (the marks keep clear of the box), rather than below it, over the
    // next block for sure.
    const float x_der = x_al_lado(b, y_lado, alto, otras, true);
    const float x_izq = x_al_lado(b, y_lado, alto, otras, false);
    const float x_der_solo = x_al_lado(b, y_lado, alto, {}, true);
    const float x_izq_solo = x_al_lado(b, y_lado, alto, {}, false);
    const auto cabe_der = [&](float x) { return x + ANCHO_CAJA_ENTRADA + BORDE_CAJA_ENTRADA <= area.x1; };
    const auto cabe_izq = [&](float x) { return x - BORDE_CAJA_ENTRADA >= area.x0; };
    if (cabe_der(x_der)) {
        p = {x_der, cy - ALZA_CAJA_ENTRADA};
    } else if (cabe_izq(x_izq)) {
        p = {x_izq, cy - ALZA_CAJA_ENTRADA};
    } else if (cabe_der(x_der_solo)) {
        p = {x_der_solo, cy - ALZA_CAJA_ENTRADA};
    } else if (cabe_izq(x_izq_solo)) {
        p = {x_izq_solo, cy - ALZA_CAJA_ENTRADA};
    } else {
        const float debajo = b.y1 + BAJO_CAJA_ENTRADA;
        const float encima = b.y0 - BAJO_CAJA_ENTRADA - alto;
        float y = debajo;
        if (debajo > y_max && encima >= y_min) y = encima;
        if (debajo > y_max && encima < y_min && b.y0 - area.y0 > area.y1 - b.y1) y = encima;
        p = {cx - ANCHO_CAJA_ENTRADA / 2.0f, y};
    }
    // std::clamp would be undefined where the limits cross.
    return {limitar(p.x, x_min, x_max), limitar(p.y, y_min, y_max)};
}

Punto2 encuadre_caja_entrada(RectP b, RectP area, float alto, std::span<const RectP> otras) {
    const Punto2 p = posicion_caja_entrada(b, area, alto, otras);
    const RectP caja{p.x, p.y, p.x + ANCHO_CAJA_ENTRADA, p.y + alto};
    const RectP dentro{area.x0 + BORDE_CAJA_ENTRADA, area.y0 + BORDE_CAJA_ENTRADA, area.x1 - BORDE_CAJA_ENTRADA,
                       area.y1 - BORDE_CAJA_ENTRADA};
    const bool bloque_visible = b.x0 >= dentro.x0 && b.x1 <= dentro.x1 && b.y0 >= dentro.y0 && b.y1 <= dentro.y1;
    if (bloque_visible && !se_solapan(caja, b)) return {};
    // Where the box goes in a canvas without top and bottom edges: the two
    // together are brought inside.
    RectP alta = area;
    alta.y0 = -FLT_MAX / 4.0f;
    alta.y1 = FLT_MAX / 4.0f;
    const Punto2 q = posicion_caja_entrada(b, alta, alto, otras);
    const RectP juntos{std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x + ANCHO_CAJA_ENTRADA),
                       std::max(b.y1, q.y + alto)};
    Punto2 d{hacia_dentro(juntos.x0, juntos.x1, dentro.x0, dentro.x1),
             hacia_dentro(juntos.y0, juntos.y1, dentro.y0, dentro.y1)};
    // Too big together: the block itself at least.
    if (juntos.x1 - juntos.x0 > dentro.x1 - dentro.x0) d.x = hacia_dentro(b.x0, b.x1, dentro.x0, dentro.x1);
    if (juntos.y1 - juntos.y0 > dentro.y1 - dentro.y0) d.y = hacia_dentro(b.y0, b.y1, dentro.y0, dentro.y1);
    return d;
}

bool caja_entrada_tiene_teclado() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (!ImGui::GetIO().WantTextInput || g.ActiveIdWindow == nullptr) return false;
    const ImGuiWindow* caja = ImGui::FindWindowByName(NOMBRE_CAJA_ENTRADA);
    return caja != nullptr && g.ActiveIdWindow == caja;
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

namespace {

// The box's height: as ImGui fitted it last frame, else worked out from its
// rows (the frame it appears, before ImGui has measured it).
float alto_caja_entrada(const SolicitudEntrada& s) {
    const ImGuiWindow* w = ImGui::FindWindowByName(NOMBRE_CAJA_ENTRADA);
    if (w != nullptr && w->WasActive && w->Size.y > 1.0f) return w->Size.y;
    const auto alto_envuelto = [](ImFont* f, float tam, const std::string& t) {
        return f->CalcTextSizeA(tam, FLT_MAX, ANCHO_CONTENIDO_ENTRADA, t.data(), t.data() + t.size()).y;
    };
    float alto = 2.0f * MARGEN_Y_CAJA_ENTRADA + tamano_insignia(s).y + FILAS_CAJA_ENTRADA + HUECO_RESPUESTA +
                 MINIMO_ENVIAR.y;
    if (!s.mensaje.empty())
        alto += FILAS_CAJA_ENTRADA + alto_envuelto(fuente_espaciada(Familia::Negrita, TAM_PREGUNTA_ENTRADA,
                                                                     ESPACIADO_PREGUNTA_ENTRADA),
                                                    TAM_PREGUNTA_ENTRADA, s.mensaje);
    if (s.error)
        alto += FILAS_CAJA_ENTRADA +
                alto_envuelto(fuente(Familia::Proporcional, TAM_ERROR_ENTRADA), TAM_ERROR_ENTRADA, *s.error);
    return alto;
}

// Room right of a box for its count ("×99" at 10 px).
constexpr float ESPACIO_CONTEO_CAJA = 44.0f;

// The other blocks of the visible layout near `area`, on screen, each with
// room on its right for its count (the marks of the run go there).
std::vector<RectP> otras_cajas(Aplicacion& app, RectP area, std::string_view bloque) {
    std::vector<RectP> r;
    const DiagramaFuncion& d = app.cache_diagrama.diagrama;
    const IndiceDiagrama& ix = indice_de(app);
    const float z = app.zoom, ox = area.x0 + app.desplazamiento.x, oy = area.y0 + app.desplazamiento.y;
    const RectP cerca = crecer(area, ANCHO_CAJA_ENTRADA);
    constexpr std::size_t T = IndiceDiagrama::TRAMO;
    for (std::size_t k = 0; k * T < d.cajas.size(); ++k) {
        if (k < ix.cajas.size()) {
            const RectP& t = ix.cajas[k];
            if (!se_solapan({ox + t.x0 * z, oy + t.y0 * z, ox + t.x1 * z, oy + t.y1 * z}, cerca)) continue;
        }
        for (std::size_t i = k * T; i < std::min(d.cajas.size(), (k + 1) * T); ++i) {
            const Caja& c = d.cajas[i];
            if (c.id == bloque) continue;
            const RectP s{ox + c.x0 * z, oy + c.y0 * z, ox + c.x1 * z + ESPACIO_CONTEO_CAJA * z, oy + c.y1 * z};
            if (se_solapan(s, cerca)) r.push_back(s);
        }
    }
    return r;
}

bool caja_aparece() {
    const ImGuiWindow* w = ImGui::FindWindowByName(NOMBRE_CAJA_ENTRADA);
    return w == nullptr || !w->WasActive;
}

// Another layer or widget is in use: a menu, a dialog, a held item. (An
// open list is tested on its own: the box closes one as a run starts
// waiting.)
bool otra_capa_en_uso(const Aplicacion& app) {
    return ImGui::IsAnyItemActive() || app.menu_abierto.has_value() || app.edicion_bloque.has_value() ||
           app.edicion_funcion.has_value() || app.edicion_punto.has_value() || app.confirmacion.has_value() ||
           app.ayuda_abierta;
}

}  // namespace

std::optional<RectP> rect_caja_entrada(Aplicacion& app, RectP area) {
    const std::optional<CajaEntradaVisible> v = caja_entrada_visible(app, area);
    if (!v) return std::nullopt;
    const float alto = alto_caja_entrada(*v->solicitud);
    const std::vector<RectP> otras = otras_cajas(app, area, v->solicitud->bloque);
    const Punto2 p = posicion_caja_entrada(v->bloque, area, alto, otras);
    return RectP{std::floor(p.x), std::floor(p.y), std::floor(p.x) + ANCHO_CAJA_ENTRADA, std::floor(p.y) + alto};
}

void encuadrar_caja_entrada(Aplicacion& app, const MarcoLienzo& m) {
    const std::optional<CajaEntradaVisible> v = caja_entrada_visible(app, m.area);
    if (!v || !caja_aparece()) return;
    const std::vector<RectP> otras = otras_cajas(app, m.area, v->solicitud->bloque);
    const Punto2 d = encuadre_caja_entrada(v->bloque, m.area, alto_caja_entrada(*v->solicitud), otras);
    app.desplazamiento.x += d.x;
    app.desplazamiento.y += d.y;
}

void caja_entrada(Aplicacion& app, MarcoLienzo& m) {
    const std::optional<CajaEntradaVisible> v = caja_entrada_visible(app, m.area);
    if (!v) return;
    const SolicitudEntrada s = *v->solicitud;
    const bool aparece = caja_aparece();
    // A run that starts waiting (the box appears, or comes back after an
    // answer) has the answer typed next: an open list of the bars or panels
    // closes, or the keys would reach no field. A dialog, a menu or a held
    // item keeps the keyboard. A list opened while the box waits stays open;
    // the box takes the keyboard back once it closes.
    const bool otra_capa = otra_capa_en_uso(app);
    if ((aparece || app.enfocar_entrada) && !otra_capa && lista_abierta()) cerrar_listas();
    const bool puede_tomar_teclado = !otra_capa && !lista_abierta();
    // Appearing, the field takes the keyboard unless something else has it;
    // and in every frame that nothing holds the keyboard (a click on the
    // canvas, a closed list or dialog let it go), or answers typed then
    // would be lost and a student without a mouse could not get back.
    // Not while a click may still become a double click: the canvas sees
    // one only while no field holds the pointer (a double click on a block
    // opens its editor); a frame is asked for when that time is over.
    const ImGuiIO& io = ImGui::GetIO();
    const double desde_clic = ImGui::GetTime() - io.MouseClickedTime[0];
    const bool clic_en_curso = io.MouseDown[0] || desde_clic < io.MouseDoubleClickTime;
    // The field's request of the last frame is handed over as this frame
    // draws it, and io.WantTextInput tells only in the next: asking again
    // now would take the keyboard in that next frame, from the item a click
    // handed then pressed (a list, a block: the click would be lost).
    const bool pedido_en_camino = std::exchange(app.entrada_pidio_teclado, false);
    const bool nadie_tiene_teclado = puede_tomar_teclado && !io.WantTextInput && !pedido_en_camino;
    if (nadie_tiene_teclado && clic_en_curso) pedir_marco_en(std::max(0.0, io.MouseDoubleClickTime - desde_clic));
    if (aparece || (nadie_tiene_teclado && !clic_en_curso)) app.enfocar_entrada = true;
    const Punto2 pos = posicion_caja_entrada(v->bloque, m.area, alto_caja_entrada(s),
                                             otras_cajas(app, m.area, s.bloque));

    // Its own window over the canvas, placed every frame: 340 wide at any
    // zoom, as tall as its content, always inside the canvas.
    // On whole pixels (ImGui would truncate towards zero above the canvas).
    ImGui::SetNextWindowPos({std::floor(pos.x), std::floor(pos.y)}, ImGuiCond_Always);
    ImGui::SetNextWindowSize({ANCHO_CAJA_ENTRADA, 0.0f}, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {MARGEN_X_CAJA_ENTRADA, MARGEN_Y_CAJA_ENTRADA});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, RADIO_CAJA_ENTRADA);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1.0f, 1.0f});
    // It never takes the focus by appearing: that would close an open list.
    const ImGuiWindowFlags banderas = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse |
                                      ImGuiWindowFlags_NoFocusOnAppearing;
    bool enviar = false;
    const bool abierta = ImGui::Begin(NOMBRE_CAJA_ENTRADA, nullptr, banderas);
    ImGui::PopStyleVar(4);
    if (abierta) {
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        marco_con_sombra(w->DrawList, w->Pos, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}, RADIO_CAJA_ENTRADA,
                         color_superficie(), color_borde());
        // The canvas column sets no spacing; the box has the theme's across.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ESPACIO_X_CAJA_ENTRADA, FILAS_CAJA_ENTRADA});
        entrada_junto_al_bloque(s, app.texto_entrada, app.enfocar_entrada, puede_tomar_teclado,
                                app.entrada_pidio_teclado, enviar);
        ImGui::PopStyleVar();
        // ImGui hides a window's first frame and fits its height to the
        // content of the frame before: while the box appears or its content
        // changes height, another frame is due, or it would wait for input.
        asentar_ventana_actual();
    }
    ImGui::End();
    if (enviar) enviar_respuesta(app);
}

}  // namespace tolvani
