/*
 * Draws the left panel of the editor: a header with a pin button, the program's editable title,
 * the file caption, the list of functions and the palette of blocks. The pure helpers at the top
 * compute texts, names and row layouts, and the drawing code in the anonymous namespace calls
 * them. Control runs from dibujar_lado_izquierdo to panel_izquierdo, which stacks the parts from
 * top to bottom and gives the function list and the palette their own child windows. Clicks are
 * not applied to the program while a row is being drawn: they are recorded in the app's fields
 * `edicion_funcion`, `confirmacion` and `arrastre`, or passed through `editar` and
 * `insertar_tras_seleccion`.
 */
#include "marco/panel_izquierdo.hpp"

#include "marco/icono_bloque.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "diagrama/colores.hpp"
#include "estilo/campo_unicode.hpp"
#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_acotado.hpp"
#include "estilo/widgets.hpp"
#include "lienzo/pintor_imgui.hpp"
#include "marco/barras.hpp"
#include "marco/laterales.hpp"
#include "marco/panel_derecho_interno.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

// ---- Logic ----

bool es_clic(float distancia_max_cuadrada, float umbral) { return distancia_max_cuadrada < umbral * umbral; }

// The new title goes through `editar` with `Regla::SinDeshacer` rather than being assigned to the
// program directly; `titulo` is moved into the program.
void cambiar_titulo(Aplicacion& app, std::string titulo) {
    editar(app, Regla::SinDeshacer, [&](Programa& p) { p.title = std::move(titulo); });
}

// Gives the shown name of the current path, or "Sin guardar" when there is no path, and adds "  •"
// when `sucio` is set. For example, an unsaved program with changes reads "Sin guardar  •".
std::string leyenda_archivo(const Aplicacion& app) {
    return rellenar("{}{}", {app.ruta_actual ? nombre_mostrado(*app.ruta_actual) : std::string("Sin guardar"),
                             app.sucio ? "  •" : ""});
}

// The index is kept as `posicion` so that row 0 can be told apart as the main function;
// `con_retorno` is true for every return type except `None`.
FilaFuncion fila_funcion(const Programa& p, std::size_t i) {
    const Funcion& f = p.functions[i];
    return {f.id, f.name, i, f.returnType != TipoRetorno::None};
}

// Empty when there is no session or when the session has no current position; otherwise it is the
// function that position lies in.
std::optional<IdBloque> funcion_en_curso(const Aplicacion& app) {
    if (!app.sesion || !app.sesion->posicion) return std::nullopt;
    return app.sesion->posicion->funcion;
}

// Tries "Funcion1", "Funcion2" and so on, and returns the first name the index does not find. If
// Funcion1 and Funcion2 exist, the result is "Funcion3".
std::string nombre_funcion_nueva(const std::vector<Funcion>& funciones) {
    // Each name folded once, however many "Funcion{n}" are taken.
    const IndiceFunciones indice(funciones);
    for (unsigned n = 1;; ++n) {
        std::string nombre = "Funcion" + std::to_string(n);
        if (!indice.buscar(nombre)) return nombre;
    }
}

// Only opens the dialog: the function, with a fresh id and a free name, is not added to
// `functions` here. The flag is true here, while `editar_funcion` passes false.
void abrir_funcion_nueva(Aplicacion& app) {
    Funcion f;
    f.id = nuevo_id();
    f.name = nombre_funcion_nueva(app.programa_actual.functions);
    app.edicion_funcion = DialogoFuncion{std::move(f), true};
}

Confirmacion confirmacion_eliminar_funcion(const FilaFuncion& fila) {
    // The dialog shows "⌘" as "Ctrl+", as every shortcut text.
    return Confirmacion{
        "Funciones",
        rellenar("¿Eliminar {}?", {fila.nombre}),
        "Se borra la función y todos sus bloques. Puede deshacerlo con ⌘Z.",
        "Eliminar",
        accion::EliminarFuncion{fila.id},
        true,
    };
}

// Searches by id. When no function has that id, nothing is opened. The dialog receives a clone
// made by `clonar_funcion`, not the function itself.
void editar_funcion(Aplicacion& app, const IdBloque& id) {
    for (const Funcion& f : app.programa_actual.functions)
        if (f.id == id) {
            app.edicion_funcion = DialogoFuncion{clonar_funcion(f), false};
            return;
        }
}

// `cortado` may be null. When it is not, it is set from whether `elidir` changed the byte length
// of the name.
std::string cortar_nombre(std::string_view nombre, float ancho, const MedidaTexto& medir_texto, bool* cortado) {
    // Two characters off at a time while it has 4 or more.
    std::string s = elidir(nombre, ancho, medir_texto, 2, 3);
    if (cortado != nullptr) *cortado = s.size() != nombre.size();
    return s;
}

// Worked numbers for `ancho` 200: the name may use 130 px. A running function puts its dot at 187
// and moves the right-hand parts 14 px left. A hovered row other than the main one centres its
// delete glyph at 166; every other row right-aligns its label at 176. Row 0 is never offered for
// deletion and is labelled "principal".
DisposicionFila disponer_fila(const FilaFuncion& fila, float ancho, bool sobre, bool en_curso,
                              const MedidaTexto& medir_nombre) {
    DisposicionFila d;
    d.nombre = cortar_nombre(fila.nombre, ancho - 70.0f, medir_nombre, &d.cortado);
    float corrimiento = 0.0f;
    if (en_curso) {
        d.punto = ancho - 13.0f;
        corrimiento = 14.0f;
    }
    if (fila.posicion > 0 && sobre) {
        d.borrar = ancho - 20.0f - corrimiento;
    } else {
        d.etiqueta = fila.posicion == 0 ? "principal" : fila.con_retorno ? "func." : "proc.";
        d.fin_etiqueta = ancho - 10.0f - corrimiento;
    }
    return d;
}

// 30% of the space left, clamped to the range 110 to 220. With 500 px the list gets 150 px, with
// 300 px it gets 110, and with 1000 px it gets 220.
float alto_max_funciones(float disponible) { return std::clamp(0.3f * disponible, 110.0f, 220.0f); }

// ---- Drawing ----

namespace {

// `GetColorU32` with an ImVec4 applies the style's global alpha, which the raw ImU32 value would
// skip.
ImU32 col(ImU32 c) { return ImGui::GetColorU32(a_vec4(c)); }

// A control's accessible name quoting a name of the program: no longer
// than a hover text shows, as it is recorded every frame.
std::string etiqueta_accesible(std::string_view prefijo, std::string_view nombre) {
    std::string r(prefijo);
    agregar_hasta(r, nombre, MAX_BYTES_TRAZO);
    return texto_para_trazo(r);
}

// Vertical space of exactly `alto` between the previous item and the next.
void espacio(float alto) {
    // ImGui adds ItemSpacing.y after the Dummy, so that spacing is taken off the Dummy's height.
    // The height never goes below 0 when the spacing is larger than `alto`.
    ImGui::Dummy(ImVec2(0.0f, std::max(0.0f, alto - ImGui::GetStyle().ItemSpacing.y)));
}

// A 1-pixel line across the whole width.
void separador_horizontal() {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    // The Dummy makes the layout step past the 1 px row; the line is drawn along the top edge of
    // that row.
    ImGui::Dummy(ImVec2(w, 1.0f));
    ImGui::GetWindowDrawList()->AddLine(a, ImVec2(a.x + w, a.y), col(color_borde()), 1.0f);
}

void espacio_separador() {
    espacio(12.0f);
    separador_horizontal();
    espacio(8.0f);
}

// Label on the left, vertically centred in a row as tall as a control; the
// caller then draws at the cursor placed at the right end.
void etiqueta_en_fila(std::string_view texto, float alto, float ancho_derecha) {
    const ImVec2 a = ImGui::GetCursorPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    const ImVec2 t = derecho::medir(Familia::Proporcional, 13.0f, texto);
    ImGui::SetCursorPos(ImVec2(a.x, a.y + std::floor((alto - t.y) / 2.0f)));
    derecho::etiqueta_acento(texto);
    // The cursor goes back to the row's top at the right end. The caller then has to set its own Y
    // and advance past the row, as `cabecera_programa` and `cabecera_funciones` do.
    ImGui::SetCursorPos(ImVec2(a.x + ancho - ancho_derecha, a.y));
}

void cabecera_programa(Aplicacion& app) {
    constexpr float LADO_CHINCHETA = 24.0f;
    const float alto = ImGui::GetFrameHeight();
    const float y0 = ImGui::GetCursorPosY();
    etiqueta_en_fila("Programa", alto, LADO_CHINCHETA);
    // Centres the pin button in the row. The cursor is then reset to y0 and a Dummy as tall as the
    // row follows, so the next item starts below the row whatever the button's own height is.
    ImGui::SetCursorPosY(y0 + std::floor((alto - LADO_CHINCHETA) / 2.0f));
    cabecera_barra(app, false);
    ImGui::SetCursorPosY(y0);
    ImGui::Dummy(ImVec2(0.0f, alto));
}

void campo_titulo(Aplicacion& app) {
    // The field edits a copy; the program changes only through `cambiar_titulo` when
    // `entrada_texto` reports a change.
    std::string titulo = app.programa_actual.title;
    ConFuente cf(Familia::Negrita, 20.0f);
    const ImVec4 fondo = a_vec4(color_superficie());
    ImGui::PushStyleColor(ImGuiCol_FrameBg, fondo);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, fondo);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, fondo);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 4.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::SetNextItemWidth(-FLT_MIN);
    // Out of editing, a title wider than the field shows its beginning and
    // "…" (drawn by us over the field, whose own text is then transparent).
    const char* id = "##Título del programa";
    // While the field is being edited it shows the whole title, so the caret and selection follow
    // the real text.
    const bool editando = ImGui::GetActiveID() == ImGui::GetID(id);
    const float ancho = ImGui::GetContentRegionAvail().x;
    const auto medida = [](std::string_view t) { return derecho::medir(Familia::Negrita, 20.0f, t).x; };
    const std::string mostrado = editando ? titulo : elidir(titulo, ancho, medida);
    const bool cortado = mostrado != titulo;
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // When the title is cut, the field's own text is painted transparent and the shortened text is
    // drawn at y + 4, matching the 4 px vertical FramePadding pushed above. The field stays in
    // place, so clicking still starts editing.
    if (cortado) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    const bool cambiado = entrada_texto(id, titulo);
    if (cortado) {
        ImGui::PopStyleColor();
        derecho::texto_en(ImGui::GetWindowDrawList(), Familia::Negrita, 20.0f, ImVec2(a.x, a.y + 4.0f), col(color_texto()),
                 mostrado);
        ayuda_literal(app.programa_actual.title);
    }
    // These pops match the two style variables and the three frame colours pushed above; the Text
    // colour was popped on its own inside `if (cortado)`.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(3);
    anotar_control(app, "Título del programa", mostrado);
    if (cambiado) cambiar_titulo(app, std::move(titulo));
}

void cabecera_funciones(Aplicacion& app) {
    // The row is as tall as the larger of a frame and an icon button, and the "+" button is
    // centred in it.
    const float alto = std::max(ImGui::GetFrameHeight(), LADO_BOTON_ICONO);
    const float y0 = ImGui::GetCursorPosY();
    etiqueta_en_fila("Funciones", alto, LADO_BOTON_ICONO);
    ImGui::SetCursorPosY(y0 + std::floor((alto - LADO_BOTON_ICONO) / 2.0f));
    if (boton_icono(ICONO_MAS, "Nueva función").pulsado) abrir_funcion_nueva(app);
    anotar_control(app, "Nueva función", ICONO_MAS);
}

void lista_funciones(Aplicacion& app) {
    const std::optional<IdBloque> en_curso = funcion_en_curso(app);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Also while the delete button is held, or its release would find no button.
    const bool ventana_sobre = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    // Only the rows in sight are made and drawn: a frame costs the same for
    // a program of thousands of functions as for a few.
    ImGuiListClipper recorte;
    // The row pitch includes ItemSpacing.y, which `panel_izquierdo` sets to 4 px. That is the same
    // gap it counts when sizing the list's area.
    recorte.Begin(static_cast<int>(app.programa_actual.functions.size()),
                  ALTO_FILA_FUNCION + ImGui::GetStyle().ItemSpacing.y);
    while (recorte.Step()) {
        for (int i = recorte.DisplayStart; i < recorte.DisplayEnd; ++i) {
            const FilaFuncion fila = fila_funcion(app.programa_actual, static_cast<std::size_t>(i));
            const bool visible = fila.id == app.funcion_visible;
            const Familia familia = visible ? Familia::Negrita : Familia::Proporcional;
            const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
            const ImVec2 a = ImGui::GetCursorScreenPos();
            const ImVec2 b(a.x + ancho, a.y + ALTO_FILA_FUNCION);
            ImGui::PushID(fila.id.c_str());
            // Under the pointer, unless something else is held (a palette drag).
            const ImGuiID activo = ImGui::GetCurrentContext()->ActiveId;
            ImGui::PushID("borrar-fn");
            const ImGuiID id_borrar = ImGui::GetID("##x");
            ImGui::PopID();
            const bool libre = activo == 0 || activo == id_borrar || activo == ImGui::GetID("##fila");
            const bool sobre = ventana_sobre && libre && ImGui::IsMouseHoveringRect(a, b);
            const DisposicionFila d =
                disponer_fila(fila, ancho, sobre, en_curso == fila.id,
                              [&](std::string_view t) { return derecho::medir(familia, 14.0f, t).x; });

            // Background first: the delete glyph goes over it.
            if (visible) {
                dl->AddRect(a, b, col(color_texto()), 6.0f, 0, 1.0f);
            } else if (sobre) {
                dl->AddRectFilled(a, b, col(color_fondo()), 6.0f);
            }
            // The delete button goes first: the first item under the pointer takes it.
            bool borrar = false;
            bool sobre_borrar = false;
            if (d.borrar) {
                const ImVec2 centro(a.x + *d.borrar, a.y + ALTO_FILA_FUNCION / 2.0f);
                ImGui::SetCursorScreenPos(ImVec2(centro.x - 11.0f, centro.y - 11.0f));
                ImGui::PushID("borrar-fn");
                borrar = ImGui::InvisibleButton("##x", ImVec2(22.0f, 22.0f));
                ImGui::PopID();
                sobre_borrar = ImGui::IsItemHovered();
                anotar_control(app, etiqueta_accesible("Eliminar función ", fila.nombre), ICONO_BASURA);
                const ImVec2 t = derecho::medir(Familia::Iconos, 14.0f, ICONO_BASURA);
                derecho::texto_en(dl, Familia::Iconos, 14.0f, ImVec2(centro.x - t.x / 2.0f, centro.y - t.y / 2.0f),
                                  col(sobre_borrar ? color_error() : color_texto_tenue()), ICONO_BASURA);
                if (sobre_borrar) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            }
            ImGui::SetCursorScreenPos(a);
            // The row button covers the whole row, including the area under the delete button.
            const bool pulsada = ImGui::InvisibleButton("##fila", ImVec2(ancho, ALTO_FILA_FUNCION));
            const bool sobre_fila = ImGui::IsItemHovered();
            anotar_control(app, etiqueta_accesible("Función ", fila.nombre), d.nombre);
            if (d.cortado) ayuda_literal(fila.nombre);
            ImGui::PopID();

            const ImVec2 tn = derecho::medir(familia, 14.0f, d.nombre);
            derecho::texto_en(dl, familia, 14.0f, ImVec2(a.x + 10.0f, a.y + (ALTO_FILA_FUNCION - tn.y) / 2.0f),
                              col(color_texto()), d.nombre);
            if (d.punto) dl->AddCircleFilled(ImVec2(a.x + *d.punto, a.y + ALTO_FILA_FUNCION / 2.0f), 3.5f, col(ACENTO));
            if (d.etiqueta) {
                const ImVec2 te = derecho::medir(Familia::Proporcional, TAM_PEQUENO, *d.etiqueta);
                derecho::texto_en(dl, Familia::Proporcional, TAM_PEQUENO,
                                  ImVec2(a.x + d.fin_etiqueta - te.x, a.y + (ALTO_FILA_FUNCION - te.y) / 2.0f),
                                  col(color_texto_tenue()), *d.etiqueta);
            }
            if (sobre_fila) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

            // Deleting only opens a confirmation. A click on the row makes its function the
            // visible one, and a double click also opens the edit dialog.
            if (borrar) app.confirmacion = confirmacion_eliminar_funcion(fila);
            if (pulsada) {
                app.funcion_visible = fila.id;
                if (ImGui::GetIO().MouseClickedLastCount[0] >= 2) editar_funcion(app, fila.id);
            }
        }
    }
}

void paleta_bloques(Aplicacion& app) {
    const ImGuiIO& io = ImGui::GetIO();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The cards are 6 px apart; this style variable is popped after the loop.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6.0f));
    for (std::size_t lugar = 0; lugar < ORDEN_PALETA.size(); ++lugar) {
        const FilaTipo& e = fila_tipo(ORDEN_PALETA[lugar]);
        const std::string_view nombre = e.nombre;
        const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
        const ImVec2 a = ImGui::GetCursorScreenPos();
        const ImVec2 b(a.x + ancho, a.y + 48.0f);
        ImGui::PushID(static_cast<int>(lugar));
        const bool soltado = ImGui::InvisibleButton("##paleta", ImVec2(ancho, 48.0f));
        const bool sobre = ImGui::IsItemHovered();
        // A drag past the threshold starts a palette drag. A release counts as an insertion only
        // when the pointer never moved the click distance, so the end of a drag does not also
        // insert a block.
        const bool arrastrando = ImGui::IsItemActive() && ImGui::IsMouseDragPastThreshold(0);
        ImGui::PopID();
        anotar_control(app, rellenar("Bloque {}", {nombre}), nombre);

        dl->AddRectFilled(a, b, col(color_superficie()), 6.0f);
        dl->AddRect(a, b, col(sobre ? color_texto() : color_borde()), 6.0f, 0, 1.0f);
        // Symbol, then the name over the description.
        ImGui::SetCursorScreenPos(ImVec2(a.x + 10.0f, a.y + 14.0f));
        icono_bloque(e.tipo);
        // The text starts after a 10 px inset, a 30 px symbol and a 6 px gap.
        const float x = a.x + 10.0f + 30.0f + 6.0f;
        const ImVec2 tn = derecho::medir(Familia::Negrita, 14.0f, nombre);
        derecho::texto_en(dl, Familia::Negrita, 14.0f, ImVec2(x, a.y + 7.0f), col(color_texto()), nombre);
        derecho::texto_en(dl, Familia::Proporcional, 12.0f, ImVec2(x, a.y + 7.0f + tn.y), col(color_texto_tenue()),
                          e.pista_paleta);
        ImGui::SetCursorScreenPos(a);
        ImGui::Dummy(ImVec2(ancho, 48.0f));

        if (arrastrando) {
            app.arrastre = arrastre::Paleta{e.tipo};
        } else if (soltado && es_clic(io.MouseDragMaxDistanceSqr[0], io.MouseDragThreshold)) {
            insertar_tras_seleccion(app, nuevo_bloque(e.tipo));
        }
        // The open hand (our own: GLFW 3.3 has none) says it can be dragged.
        if (sobre && !app.arrastre) app.forma_puntero = FormaPuntero::ManoAbierta;
    }
    ImGui::PopStyleVar();
    espacio(6.0f);
    const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 t = derecho::medir(Familia::Proporcional, 12.0f, PISTA_PALETA, ancho);
    // Whole or not at all: a hint cut at the panel's bottom reads as a fault.
    if (t.y > ImGui::GetContentRegionAvail().y) return;
    ImGui::Dummy(ImVec2(ancho, t.y));
    anotar_control(app, "pista_paleta", PISTA_PALETA);
    derecho::texto_en(dl, Familia::Proporcional, 12.0f, a, col(color_texto_tenue()), PISTA_PALETA, ancho);
}

constexpr ImGuiWindowFlags AREA = ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;

}  // namespace

void panel_izquierdo(Aplicacion& app) {
    // The 4 px vertical spacing matches the 4 px gaps counted in `contenido` below.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4.0f));
    const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    cabecera_programa(app);
    campo_titulo(app);
    {
        const std::string leyenda = leyenda_archivo(app);
        const ImVec2 a = ImGui::GetCursorScreenPos();
        ImGui::Dummy(derecho::medir(Familia::Proporcional, 12.0f, leyenda));
        anotar_control(app, "leyenda_archivo", leyenda);
        derecho::texto_en(ImGui::GetWindowDrawList(), Familia::Proporcional, 12.0f, a, col(color_texto_tenue()),
                          leyenda);
    }
    espacio_separador();
    cabecera_funciones(app);

    const std::size_t n = app.programa_actual.functions.size();
    // n rows plus n − 1 gaps of 4 px. With no functions this is 0, and the child still gets 1 px
    // through `std::max`.
    const float contenido =
        static_cast<float>(n) * ALTO_FILA_FUNCION + static_cast<float>(n > 0 ? n - 1 : 0) * 4.0f;
    const float alto = std::min(contenido, alto_max_funciones(ImGui::GetContentRegionAvail().y));
    if (ImGui::BeginChild("##funciones", ImVec2(ancho, std::max(1.0f, alto)), false, AREA)) lista_funciones(app);
    ImGui::EndChild();
    anotar_control(app, "area_funciones", "");

    espacio_separador();
    derecho::etiqueta_acento("Bloques");
    espacio(4.0f);
    // A height of 0 makes ImGui give the palette all the remaining height of the card.
    if (ImGui::BeginChild("##paleta", ImVec2(ancho, 0.0f), false, AREA)) paleta_bloques(app);
    ImGui::EndChild();
    anotar_control(app, "area_paleta", "");
    ImGui::PopStyleVar();
}

void dibujar_lado_izquierdo(Aplicacion& app, bool fijo) {
    // When the panel is not fixed, only the side rail is drawn.
    if (!fijo) {
        riel_lateral(app, false);
        return;
    }
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 tam = ImGui::GetContentRegionAvail();
    ImGui::GetWindowDrawList()->AddRectFilled(a, ImVec2(a.x + tam.x, a.y + tam.y), col(color_superficie()), 12.0f);
    const ImVec2 c = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(c.x + 18.0f, c.y + 16.0f));
    // The child is inset 18 px horizontally and 16 px vertically on each side, hence the 36 and 32
    // taken off the size, never going below 1 px.
    const ImVec2 interior(std::max(1.0f, tam.x - 36.0f), std::max(1.0f, tam.y - 32.0f));
    if (ImGui::BeginChild("##tarjeta", interior, false, AREA)) panel_izquierdo(app);
    ImGui::EndChild();
}

}  // namespace tolvani
