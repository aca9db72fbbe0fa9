#include "lienzo/lienzo.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "estilo/tema.hpp"
#include "lienzo/caja_entrada.hpp"
#include "lienzo/interaccion.hpp"
#include "lienzo/pintor_imgui.hpp"
#include "lienzo/reticula.hpp"
#include "lienzo/vista.hpp"

namespace tolvani {

namespace {

constexpr ImGuiWindowFlags BANDERAS_FIJAS = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;

// Inner margins of the header row (18 on the right too: the header keeps it).
constexpr float CABECERA_IZQ = 18.0f, CABECERA_ARRIBA = 10.0f, CABECERA_ABAJO = 10.0f;

ColorP color_p(ImU32 c) {
    return {static_cast<std::uint8_t>(c >> IM_COL32_R_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_G_SHIFT),
            static_cast<std::uint8_t>(c >> IM_COL32_B_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_A_SHIFT)};
}

void fondo_y_reticula(ImDrawList* dl, const RectP& a, float zoom, Punto2 desplazamiento,
                      Aplicacion::TexturaReticula& textura, Tema tema) {
    const Reticula r = reticula(zoom, desplazamiento);
    const ImU32 fondo = color_lienzo(tema);
    const ColorP puntos = color_puntos_reticula(tema);
    if (textura.subir) {
        // One opaque quad paints the background and the whole grid: the
        // software renderer pays per dot, and per layer over the canvas.
        const int lado = lado_tile_reticula(r.paso);
        const std::uint64_t colores = (static_cast<std::uint64_t>(fondo) << 32) | a_imgui(puntos);
        if (textura.id == nullptr || textura.lado != lado || textura.colores != colores) {
            textura.id = textura.subir(lado, tile_reticula_sobre(lado, r.paso, color_p(fondo), puntos), textura.id);
            textura.lado = lado;
            textura.colores = colores;
        }
        if (textura.id != nullptr) {
            const CuadroReticula q = cuadro_reticula(a, r);
            dl->AddImageRounded(textura.id, {q.pantalla.x0, q.pantalla.y0}, {q.pantalla.x1, q.pantalla.y1},
                                {q.u0, q.v0}, {q.u1, q.v1}, IM_COL32_WHITE, RADIO_TARJETA,
                                ImDrawFlags_RoundCornersBottom);
            return;
        }
    }
    dl->AddRectFilled({a.x0, a.y0}, {a.x1, a.y1}, fondo, RADIO_TARJETA, ImDrawFlags_RoundCornersBottom);
    const ImU32 color = a_imgui(puntos);
    // Without a texture (no GL), a circle per dot.
    for (float y = a.y0 + r.oy; y < a.y1; y += r.paso)
        for (float x = a.x0 + r.ox; x < a.x1; x += r.paso) dl->AddCircleFilled({x, y}, RADIO_PUNTO_RETICULA, color);
}

}  // namespace

MemoriaLienzo& memoria_lienzo(Aplicacion& app) {
    if (!app.memoria_lienzo) app.memoria_lienzo = std::make_shared<MemoriaLienzo>();
    return *app.memoria_lienzo;
}

const IndiceDiagrama& indice_de(Aplicacion& app) {
    MemoriaLienzo& m = memoria_lienzo(app);
    auto& huella = m.huella;
    auto& indice = m.indice;
    const auto& c = app.cache_diagrama;
    const DiagramaFuncion& d = c.diagrama;
    MemoriaLienzo::Huella h{c.funcion,
                            c.revision,
                            {d.trazos.data(), d.cajas.data(), d.huecos.data()},
                            {d.trazos.size(), d.cajas.size(), d.huecos.size()},
                            d.ancho,
                            d.alto};
    if (!(h == huella)) {
        indice = indexar(d);
        huella = std::move(h);
    }
    return indice;
}

namespace {

void consola_flotante(Aplicacion& app, const RectP& area, DibujoConsola dibujar) {
    if (!consola_flotante_visible(app)) return;
    const RectP r = area_consola_flotante(area, app.ajustes.consola_min);
    ImGui::SetNextWindowPos({r.x0, r.y0});
    ImGui::SetNextWindowSize({r.x1 - r.x0, r.y1 - r.y0});
    // The console draws its own card: the area adds no fill, border or margin
    // around it.
    const ImGuiWindowFlags banderas = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse |
                                      ImGuiWindowFlags_NoBackground;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    const bool abierta = ImGui::Begin(NOMBRE_CONSOLA_FLOTANTE, nullptr, banderas);
    ImGui::PopStyleVar(2);
    if (abierta && dibujar != nullptr) dibujar(app);
    ImGui::End();
}

}  // namespace

void lienzo(Aplicacion& app, DibujoConsola consola) {
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    const ImVec2 tam(std::max(1.0f, disponible.x), std::max(1.0f, disponible.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    const bool abierto =
        ImGui::BeginChild(NOMBRE_LIENZO, tam, false, BANDERAS_FIJAS | ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    if (!abierto) {
        ImGui::EndChild();
        return;
    }

    // 1. The whole area is one button for the three pointer buttons.
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    MarcoLienzo m;
    m.pulsado = ImGui::InvisibleButton("##area", tam,
                                       ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                           ImGuiButtonFlags_MouseButtonMiddle);
    m.activo = ImGui::IsItemActive();
    m.id_area = ImGui::GetItemID();
    m.area = {p0.x, p0.y, p0.x + tam.x, p0.y + tam.y};
    m.dibujo = ImGui::GetWindowDrawList();
    const ImGuiIO& io = ImGui::GetIO();
    const bool con_puntero = ImGui::IsMousePosValid(&io.MousePos);
    const bool dentro = con_puntero && io.MousePos.x >= m.area.x0 && io.MousePos.x < m.area.x1 &&
                        io.MousePos.y >= m.area.y0 && io.MousePos.y < m.area.y1;
    // Over the canvas: this child is the hovered window (also while an item
    // is held), so no popup, panel or the floating console covers it.
    m.sobre = dentro && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    // The handles show only where nothing covers the canvas (a dialog, a
    // panel), or while something is dragged onto it.
    m.puntero_en_lienzo = m.sobre || (dentro && app.arrastre.has_value());

    // 2. Layout cache, with the canvas's own width function.
    static const MedidorTexto medidor = medidor_lienzo();
    refrescar_cache_diagrama(app, medidor);
    // 3-4. Fit, then centre.
    ajustes_pendientes(app, tam.x, tam.y);
    // 5. Zoom and scroll.
    if (m.sobre) {
        entrada_vista(app, factor_rueda(io.MouseWheel, io.KeyCtrl),
                      {io.MousePos.x - m.area.x0, io.MousePos.y - m.area.y0},
                      desplazamiento_rueda(io.MouseWheel, io.MouseWheelH, io.KeyShift));
    }
    // 6. Following the run; after a switch of function nothing more this frame.
    if (seguir_ejecucion_paso(app)) {
        ImGui::EndChild();
        return;
    }
    // 7. Scroll target.
    paso_ir_a(app, m.area);
    encuadrar_caja_entrada(app, m);
    // 8. Pointer editing, first half.
    edicion_puntero_inicio(app, m);
    // 9. Background and dot grid.
    const Tema tema = tema_interfaz();
    fondo_y_reticula(m.dibujo, m.area, app.zoom, app.desplazamiento, app.textura_reticula, tema);
    // 10. Run overlays.
    reunir_superposiciones(app, m);
    // 11. The diagram.
    ContextoPintura ctx;
    if (app.bloque_seleccionado) ctx.seleccionado = *app.bloque_seleccionado;
    if (m.bajo_puntero) ctx.bajo_puntero = *m.bajo_puntero;
    ctx.origen = {m.area.x0 + app.desplazamiento.x, m.area.y0 + app.desplazamiento.y};
    ctx.area = m.area;
    ctx.conteos = m.conteos;
    ctx.insercion_activa = m.insercion_activa ? &*m.insercion_activa : nullptr;
    ctx.superposicion = m.superposicion;
    ctx.errores = m.errores;
    const BloqueActual actual = bloque_actual(app);
    ctx.bloque_actual = actual.id;
    ctx.estado_actual = actual.estado;
    ctx.zoom = app.zoom;
    ctx.tema = tema;
    ctx.puntero_en_lienzo = m.puntero_en_lienzo;
    ctx.arrastrando = app.arrastre.has_value();
    ctx.indice = &indice_de(app);
    ctx.reservado = rect_caja_entrada(app, m.area);
    PintorImGui pintor(m.dibujo);
    pintar_diagrama(pintor, app.cache_diagrama.diagrama, ctx);
    // 12. Pointer editing, second half.
    edicion_puntero_fin(app, m);
    // 13. The input box.
    caja_entrada(app, m);
    ImGui::EndChild();
    // 14. The floating console.
    consola_flotante(app, m.area, consola);
}

void panel_central(Aplicacion& app, DibujoConsola consola) {
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    const ImVec2 tam(std::max(1.0f, disponible.x), std::max(1.0f, disponible.y));
    // 1. The card. Its fill shows only behind the header: the canvas paints
    // the rest, and the software renderer pays for every layer.
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    const bool abierta = ImGui::BeginChild("##tarjeta", tam, false, BANDERAS_FIJAS | ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar(2);
    if (abierta) {
        // 2. The column, without spacing between its items.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.0f, 0.0f});
        const ImVec2 p0 = ImGui::GetCursorScreenPos();
        const float alto_fila = ImGui::GetFrameHeight();
        const float y_lienzo = p0.y + CABECERA_ARRIBA + alto_fila + CABECERA_ABAJO;
        ImGui::GetWindowDrawList()->AddRectFilled(p0, {p0.x + tam.x, y_lienzo}, color_superficie(), RADIO_TARJETA,
                                                  ImDrawFlags_RoundCornersTop);
        // 3. The header row.
        ImGui::SetCursorScreenPos({p0.x + CABECERA_IZQ, p0.y + CABECERA_ARRIBA});
        ImGui::PushID("cabecera");
        ImGui::BeginGroup();
        cabecera_lienzo(app);
        ImGui::EndGroup();
        ImGui::PopID();
        ImGui::SetCursorScreenPos({p0.x, y_lienzo});
        // 4. The separator.
        ImGui::Separator();
        // 5. The canvas.
        lienzo(app, consola);
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
}

}  // namespace tolvani
