/*
 * Draws the window's top toolbar and bottom status bar with Dear ImGui and records every control
 * it draws. barra_superior clears that record, derives a layout from the available width, and
 * takes a snapshot of the state before any click of the frame. It then places pieces from the left
 * and from the right along one Fila. Each widget is noted through anotar_control right after it is
 * drawn, into a RegistroMarco that the Aplicacion holds and that controles_dibujados and
 * control_dibujado read back. barra_estado adds to the same record without clearing it, so
 * anything it notes before barra_superior runs in a frame is dropped.
 */
#include "marco/barras.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui_internal.h>

#include "app/cache_validacion.hpp"
#include "app/constantes_sitio.hpp"
#include "app/control_ejecucion.hpp"
#include "estilo/trazo.hpp"
#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_atajo.hpp"
#include "estilo/texto_acotado.hpp"
#include "marco/registro_marco.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

constexpr float TAM_ESTADO = 12.5f;   // status bar texts
constexpr float TAM_COMBO = 13.0f;    // the combos' closed texts
constexpr float TAM_NOMBRE = 19.0f;   // "Tolvani"
// Added to each glyph's advance, so a negative value pulls the letters together. The name's width
// counts one gap fewer than its letters: "Tolvani" has 7 letters, giving 6 × -0.6 = -3.6 points.
constexpr float ESPACIADO_NOMBRE = -0.6f;
constexpr float LADO_LOGO = 30.0f;

// Draws straight onto the current window's draw list at a whole-point position and creates no
// layout item. Callers reserve the space themselves with a Dummy or a button.
void texto_barra(ImFont* f, float tamano, ImVec2 pos, ImU32 col, std::string_view t) {
    dibujar_texto(ImGui::GetWindowDrawList(), f, tamano, entero(pos), col, t);
}

// One row of items centred vertically in the current window's content
// area: placed from the left with poner_izq, from the right end with
// poner_der (the first placed is the rightmost).
class Fila {
public:
    // Reads the cursor and the free region only here. Build the row before any of its items,
    // because later placements never read them again.
    explicit Fila(float espacio) : espacio_(espacio) {
        const ImVec2 c = ImGui::GetCursorPos();
        const ImVec2 libre = ImGui::GetContentRegionAvail();
        y0_ = c.y;
        alto_ = libre.y;
        izq_ = c.x;
        der_ = c.x + libre.x;
    }
    float ancho_libre() const { return der_ - izq_; }
    void poner_izq(ImVec2 tam) {
        // Whole points, so widths measured from the drawn rectangles are exact.
        izq_ = std::floor(izq_);
        // Centres on the height free at construction, rounded down. A free height of 40 and an
        // item 30 tall put the item at y0_ + 5.
        ImGui::SetCursorPos(ImVec2(izq_, y0_ + std::floor((alto_ - tam.y) / 2.0f)));
        // The gap is added after each item, so the next item starts one espacio_ further right.
        izq_ += tam.x + espacio_;
    }
    void poner_der(ImVec2 tam) {
        // Moves the right edge left by the item's width first, so the item's own left edge lands
        // on a whole point. With der_ 800, width 34 and a gap of 6, the item sits at 766 and the
        // next right edge is 760.
        der_ = std::floor(der_ - tam.x);
        ImGui::SetCursorPos(ImVec2(der_, y0_ + std::floor((alto_ - tam.y) / 2.0f)));
        der_ -= espacio_;
    }
    // Extra gap; it is rounded down only at the next poner_izq.
    void espacio_izq(float e) { izq_ += e; }

private:
    float espacio_, y0_, alto_, izq_, der_;
};

// A hover text for a rectangle measured before its widget was drawn (a
// combo's frame), shown after the same delay as every other hover text.
void ayuda_en_rectangulo(const char* id_texto, ImVec2 a, ImVec2 b, std::string_view ayuda, bool abierto) {
    // Hover text is shown only while the list is closed and this window is the hovered one, so it
    // never covers an open list or shows through another window.
    const bool sobre = !abierto && ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(a, b);
    const ImGuiID id = ImGui::GetID(id_texto);
    const double ahora = ImGui::GetTime();
    // The delay state is shared and keyed by id. actualizar says whether the text is due at this
    // time.
    const bool mostrar = retraso_ayuda().actualizar(id, sobre, ahora);
    if (sobre && !mostrar) {
        // While waiting, a frame is requested for the moment the delay ends, so the text appears
        // even if no further input arrives.
        if (auto f = retraso_ayuda().falta(ahora)) pedir_marco_en(*f);
    }
    if (mostrar) {
        const std::string t = texto_atajo(ayuda);
        // Window padding is read when the tooltip window begins. Popping it straight after
        // BeginTooltip keeps it to that window alone.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, RELLENO_VENTANA);
        ImGui::BeginTooltip();
        ImGui::PopStyleVar();
        texto_sin_formato(t);
        ImGui::EndTooltip();
    }
}

// A selectable row whose text never becomes part of an id.
bool fila_seleccionable(Aplicacion& app, std::string_view texto, bool elegida) {
    ImFont* f = ImGui::GetFont();
    const float tam = ImGui::GetFontSize();
    const ImVec2 t = medir(f, tam, texto);
    // The label is only "##fila", so the row's id comes from the caller's PushID and never from
    // the text. Every caller must push a distinct id per row. A height of 0 gives the default line
    // height.
    const bool pulsada = ImGui::Selectable("##fila", elegida, 0, ImVec2(t.x, 0.0f));
    anotar_control(app, "fila", texto);
    // The text is drawn over the selectable, starting at its top-left corner.
    texto_barra(f, tam, ImGui::GetItemRectMin(), con_alfa(color_texto()), texto);
    return pulsada;
}

// Combo frames as tall as the buttons beside them.
class EstiloCombo {
public:
    EstiloCombo() {
        // Pads the frame so its height reaches the button side. A side of 30 would give 8.5 points
        // above and below a 13-point text. The padding is clamped at zero when the text is taller
        // than the side.
        const float relleno_y = std::max(0.0f, (LADO_BOTON_BARRA - TAM_COMBO) / 2.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, relleno_y));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, a_vec4(color_superficie()));
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, a_vec4(color_realce()));
        ImGui::PushStyleColor(ImGuiCol_Border, a_vec4(color_borde()));
        ImGui::PushFont(fuente(Familia::Proporcional, TAM_COMBO));
    }
    // Pops exactly what the constructor pushed (one font, three colours, three vars) when the
    // scope ends. Copying is deleted so that a copy cannot pop them a second time.
    ~EstiloCombo() {
        ImGui::PopFont();
        ImGui::PopStyleColor(3);
        ImGui::PopStyleVar(3);
    }
    EstiloCombo(const EstiloCombo&) = delete;
    EstiloCombo& operator=(const EstiloCombo&) = delete;
    // Repeats the constructor's padding sum so callers can size a combo's rectangle before it is
    // drawn. Any change to the padding must be made in both places.
    static float alto() { return TAM_COMBO + 2.0f * std::max(0.0f, (LADO_BOTON_BARRA - TAM_COMBO) / 2.0f); }
};

// A combo whose closed face we draw ourselves: the text from the left
// (shortened with "…" when it does not fit) and a small caret at the right;
// without the caret the text is centred. Returns whether its list is open.
bool combo(const char* id, std::string_view cerrado, float ancho, bool con_flecha) {
    constexpr float margen = 7.0f;
    constexpr float tam_flecha = 12.0f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + ancho, a.y + EstiloCombo::alto());
    ImGui::SetNextItemWidth(ancho);
    // The list keeps the theme's margins (the toolbar sets none).
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, RELLENO_VENTANA);
    // The preview is left empty and the face is drawn afterwards on the window's draw list, over
    // the frame, whether or not the list opened. Call this inside an EstiloCombo so the font used
    // for drawing matches the one measured here.
    const bool abierto = ImGui::BeginCombo(id, "", ImGuiComboFlags_NoArrowButton);
    ImGui::PopStyleVar();
    ImFont* f = fuente(Familia::Proporcional, TAM_COMBO);
    const ImVec2 t = medir(f, TAM_COMBO, cerrado);
    const float y = std::floor((a.y + b.y - t.y) / 2.0f);
    float fin_texto = b.x - margen;
    if (con_flecha) {
        ImFont* fi = fuente(Familia::Iconos, tam_flecha);
        const ImVec2 tf = medir(fi, tam_flecha, ICONO_ABAJO);
        // The caret sits margen points in from the right edge, and the text must stop 3 points
        // before the caret.
        const ImVec2 pf(b.x - margen - tf.x, std::floor((a.y + b.y - tf.y) / 2.0f));
        dl->AddText(fi, tam_flecha, pf, con_alfa(color_texto()), ICONO_ABAJO);
        fin_texto = pf.x - 3.0f;
    }
    // Without a caret the text is centred. With a.x = 100, a width of 120 and a text 60 wide, x =
    // floor((100 + 220 - 60) / 2) = 130.
    const float x = con_flecha ? a.x + margen : std::floor((a.x + b.x - t.x) / 2.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, a_vec4(color_texto()));
    // Clips at fin_texto and ends the text with an ellipsis when it overflows. Passing the
    // measured size avoids measuring again, and the pushed text colour is what the function draws
    // with.
    ImGui::RenderTextEllipsis(dl, ImVec2(x, y), ImVec2(fin_texto, b.y), fin_texto, fin_texto, cerrado.data(),
                              cerrado.data() + cerrado.size(), &t);
    ImGui::PopStyleColor();
    return abierto;
}

ImVec2 menu_bajo_boton() {
    // Gives the last item's bottom-left corner, 4 points lower, relative to the main viewport's
    // origin. menu_abierto stores it so the menu can be drawn elsewhere at that spot.
    const ImVec2 vp = ImGui::GetMainViewport()->Pos;
    return ImVec2(ImGui::GetItemRectMin().x - vp.x, ImGui::GetItemRectMax().y + 4.0f - vp.y);
}

// ---- Toolbar pieces ----

void logo_y_nombre(Aplicacion& app, Fila& fila, const DisposicionBarra& d) {
    fila.poner_izq(ImVec2(LADO_LOGO, LADO_LOGO));
    // The logo's slot is always reserved; a Dummy of the same size stands in without a texture, so
    // the layout stays the same.
    if (app.textura_logo != nullptr) {
        ImGui::Image(app.textura_logo, ImVec2(LADO_LOGO, LADO_LOGO));
    } else {
        ImGui::Dummy(ImVec2(LADO_LOGO, LADO_LOGO));
    }
    anotar_control(app, "logo", "");
    if (!d.con_nombre) return;
    // Bold with tighter letters: glyph by glyph, each advance shortened.
    ImFont* f = fuente(Familia::Negrita, TAM_NOMBRE);
    constexpr std::string_view nombre = "Tolvani";
    // The measured width plus one spacing per gap between letters. The loop below also adds the
    // spacing after the last letter, but that final position is never used.
    const float ancho = medir(f, TAM_NOMBRE, nombre).x + ESPACIADO_NOMBRE * static_cast<float>(nombre.size() - 1);
    fila.poner_izq(ImVec2(ancho, TAM_NOMBRE));
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(ancho, TAM_NOMBRE));
    anotar_control(app, "nombre", nombre);
    // Draws one byte at a time, which works because the name is a plain ASCII literal; each
    // advance is measured from the font and then shortened.
    for (char c : nombre) {
        const std::string_view letra(&c, 1);
        texto_barra(f, TAM_NOMBRE, p, con_alfa(color_texto()), letra);
        p.x += f->CalcTextSizeA(TAM_NOMBRE, FLT_MAX, 0.0f, &c, &c + 1).x + ESPACIADO_NOMBRE;
    }
}

void botones_menu(Aplicacion& app, Fila& fila, const DisposicionBarra& d) {
    const BotonTema archivo = boton_tema(std::string("Archivo  ") + ICONO_ABAJO);
    fila.poner_izq(archivo.tamano());
    // A click only records the menu's kind and position in menu_abierto.
    const bool abrir_archivo = archivo.mostrar().pulsado;
    anotar_control(app, "archivo", archivo.texto);
    if (abrir_archivo) {
        const ImVec2 a = menu_bajo_boton();
        app.menu_abierto = menu::Archivo{{a.x, a.y}};
    }
    bool ejemplos = false;
    // In the compact layout, Ejemplos becomes an icon-only button; either way a click opens its
    // menu below the button.
    if (d.compacto) {
        fila.poner_izq(ImVec2(LADO_BOTON_BARRA, LADO_BOTON_BARRA));
        ejemplos = boton_icono_relleno(ICONO_EJEMPLOS, "Ejemplos", false, false).pulsado;
        anotar_control(app, "ejemplos", ICONO_EJEMPLOS);
    } else {
        const BotonTema b = boton_tema(std::string("Ejemplos  ") + ICONO_ABAJO);
        fila.poner_izq(b.tamano());
        ejemplos = b.mostrar().pulsado;
        anotar_control(app, "ejemplos", b.texto);
    }
    if (ejemplos) {
        const ImVec2 a = menu_bajo_boton();
        app.menu_abierto = menu::Ejemplos{{a.x, a.y}};
    }
}

// An icon button inside a disabled scope when `habilitado` is false.
bool icono_en_fila(Aplicacion& app, Fila& fila, const char* nombre, const char* icono, std::string_view ayuda, bool activo,
                   bool relleno, bool habilitado = true) {
    fila.poner_izq(ImVec2(LADO_BOTON_BARRA, LADO_BOTON_BARRA));
    ImGui::BeginDisabled(!habilitado);
    const bool r = boton_icono_relleno(icono, ayuda, activo, relleno).pulsado;
    anotar_control(app, nombre, icono, habilitado);
    ImGui::EndDisabled();
    // A press counts only when the button is enabled. The record still gets the control, marked
    // with whether it was enabled.
    return r && habilitado;
}

void controles_ejecucion(Aplicacion& app, const OperacionesEjecucion& op, Fila& fila, const DisposicionBarra& d,
                         const CarasBarra& c) {
    if (icono_en_fila(app, fila, "paso_atras", ICONO_PASO_ATRAS, c.ayuda_paso_atras, false, true, c.paso_atras))
        clic_paso_atras(app, op);

    // The run button's face (text, icon, width, enabled, whether it pauses) comes from the
    // snapshot taken before any click of the frame. e.pausar decides which action a click
    // performs.
    const CaraEjecutar& e = c.ejecutar;
    fila.poner_izq(ImVec2(e.ancho, LADO_BOTON_BARRA));
    ImGui::BeginDisabled(!e.habilitado);
    const Interaccion r = boton_icono_texto(e.texto, e.icono, e.ancho, e.habilitado);
    anotar_control(app, "ejecutar", e.texto, e.habilitado);
    ayuda_emergente(e.ayuda);
    ImGui::EndDisabled();
    if (r.pulsado && e.habilitado) {
        if (e.pausar) {
            clic_pausar(app);
        } else {
            clic_ejecutar(app, op);
        }
    }

    bool depurar = false;
    // The wide layout shows a text button and the narrow one an icon. In both, a press acts only
    // when c.depurar allows it.
    if (d.depurar_con_texto) {
        BotonTema b = boton_tema(std::string(ICONO_DEPURAR) + "  Depurar", c.depurar_activo);
        b.minimo.y = LADO_BOTON_BARRA;
        fila.poner_izq(b.tamano());
        ImGui::BeginDisabled(!c.depurar);
        depurar = b.mostrar().pulsado;
        anotar_control(app, "depurar", "Depurar", c.depurar);
        ayuda_emergente(c.ayuda_depurar);
        ImGui::EndDisabled();
    } else {
        // depurar_activo sets both the pressed look and the filled icon.
        depurar = icono_en_fila(app, fila, "depurar", ICONO_DEPURAR, c.ayuda_depurar, c.depurar_activo, c.depurar_activo, c.depurar);
    }
    if (depurar && c.depurar) clic_depurar(app, op);

    // The forward step shares its enabled state with the debug button.
    if (icono_en_fila(app, fila, "paso_adelante", ICONO_PASO_ADELANTE, c.ayuda_paso_adelante, c.depurar_activo, true, c.depurar))
        clic_paso_adelante(app, op);
    if (icono_en_fila(app, fila, "detener", ICONO_DETENER, c.ayuda_detener, false, true, c.detener)) clic_detener(app);
}

void combo_correr_desde(Aplicacion& app, Fila& fila, const DisposicionBarra& d) {
    // The closed box shows no more than a draw call takes.
    const std::string cerrado =
        texto_para_trazo(texto_correr_desde(app.programa_actual, app.correr_desde, MAX_BYTES_TRAZO));
    const ImVec2 tam(d.ancho_correr_desde, EstiloCombo::alto());
    fila.poner_izq(tam);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // The outer optional is empty when no row was chosen; an empty inner value means the whole
    // program. The choice is applied only after the combo is closed and recorded.
    std::optional<std::optional<IdBloque>> eleccion;
    bool abierto = false;
    {
        EstiloCombo estilo;
        if (combo("##correr-desde", cerrado, tam.x, true)) {
            abierto = true;
            // An id of -1 keeps the whole-program row apart from the function rows, which use
            // their indices 0, 1, 2 and so on.
            ImGui::PushID(-1);
            if (fila_seleccionable(app, "Todo el programa (Main)", !app.correr_desde)) eleccion.emplace();
            ImGui::PopID();
            // Copied before drawing (the combo holds nothing of the program),
            // and only while open; only the rows in sight are drawn.
            const std::vector<FuncionElegible> lista = funciones_elegibles(app.programa_actual);
            ImGuiListClipper recorte;
            // The clipper visits only the rows in sight, so long lists draw only a screenful of
            // rows.
            recorte.Begin(static_cast<int>(lista.size()));
            while (recorte.Step()) {
                for (int i = recorte.DisplayStart; i < recorte.DisplayEnd; ++i) {
                    const FuncionElegible& f = lista[static_cast<std::size_t>(i)];
                    ImGui::PushID(i);
                    std::string etiqueta = "Sólo la función ";
                    // The function name is appended within MAX_BYTES_TRAZO bytes.
                    agregar_hasta(etiqueta, f.nombre, MAX_BYTES_TRAZO);
                    if (fila_seleccionable(app, texto_para_trazo(etiqueta), app.correr_desde == f.id))
                        eleccion.emplace(f.id);
                    ImGui::PopID();
                }
            }
            // Ends the combo only when BeginCombo returned true, and still inside EstiloCombo's
            // scope so the pops stay balanced.
            ImGui::EndCombo();
        }
    }
    // Recorded by hand with the rectangle measured before drawing, marked enabled and with colour
    // 0.
    registro_marco(app).controles.push_back({"correr_desde", cerrado, a, suma(a, tam), true, 0});
    ayuda_en_rectangulo("##ayuda-correr-desde", a, suma(a, tam),
                        "Qué ejecutar: el programa completo desde Main, o sólo una función (sus parámetros se piden "
                        "al iniciar)",
                        abierto);
    if (eleccion) elegir_correr_desde(app, *eleccion);
}

void combo_velocidad(Aplicacion& app, Fila& fila, const DisposicionBarra& d) {
    // The index of the stored speed picks which row shows as selected.
    const std::size_t actual = indice_velocidad(app.ajustes.velocidad);
    const std::string cerrado = texto_velocidad(app.ajustes.velocidad, d.estrecho);
    const ImVec2 tam(d.ancho_velocidad, EstiloCombo::alto());
    fila.poner_izq(tam);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    std::optional<std::size_t> eleccion;
    bool abierto = false;
    {
        EstiloCombo estilo;
        // The narrow layout drops the caret, so the closed text is centred.
        if (combo("##velocidad", cerrado, tam.x, !d.estrecho)) {
            abierto = true;
            for (std::size_t i = 0; i < VELOCIDADES.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                if (fila_seleccionable(app, fila_velocidad(i), i == actual)) eleccion = i;
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
    }
    registro_marco(app).controles.push_back({"velocidad", cerrado, a, suma(a, tam), true, 0});
    ayuda_en_rectangulo("##ayuda-velocidad", a, suma(a, tam), ayuda_velocidad(app.ajustes.velocidad), abierto);
    if (eleccion) elegir_velocidad(app, *eleccion);
}

// ---- Right end ----

bool icono_der(Aplicacion& app, Fila& fila, const char* nombre, const char* icono, std::string_view ayuda, bool activo = false) {
    // Placed from the right, so the first call is the rightmost. The order is help, theme, wide
    // view, fit, zoom in, percentage, zoom out, separator, then status.
    fila.poner_der(ImVec2(LADO_BOTON_BARRA, LADO_BOTON_BARRA));
    const bool r = boton_icono_relleno(icono, ayuda, activo, false).pulsado;
    anotar_control(app, nombre, icono);
    return r;
}

void estado_ejecucion(Aplicacion& app, Fila& fila, const DisposicionBarra& d, const PalabraEstado& p) {
    const ImU32 color = por_tema(p.oscuro, p.claro);
    ImFont* f = fuente(Familia::Proporcional, 14.0f);
    const ImVec2 t = medir(f, 14.0f, p.texto);
    // In the compact layout the pill is a square showing only the dot, with the word as hover
    // text. Otherwise it is text width + 44: the dot centre at 18, the text at 30, leaving 14
    // points on the right.
    const ImVec2 tam(d.compacto ? LADO_BOTON_BARRA : t.x + 44.0f, LADO_BOTON_BARRA);
    fila.poner_der(tam);
    const ImVec2 a = entero(ImGui::GetCursorScreenPos());
    ImGui::Dummy(tam);
    anotar_control(app, "estado", p.texto, true, color);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 b = suma(a, tam);
    // A rounding of half the height gives the pill its round ends.
    dl->AddRect(a, b, con_alfa(color_texto()), std::floor(tam.y / 2.0f), 0, 1.0f);
    const float cy = a.y + tam.y / 2.0f;
    if (d.compacto) {
        dl->AddCircleFilled(ImVec2(a.x + tam.x / 2.0f, cy), 5.0f, con_alfa(color));
        ayuda_emergente(p.texto);
    } else {
        dl->AddCircleFilled(ImVec2(a.x + 18.0f, cy), 4.0f, con_alfa(color));
        texto_barra(f, 14.0f, ImVec2(a.x + 30.0f, cy - t.y / 2.0f), con_alfa(color_texto()), p.texto);
    }
}

void extremo_derecho_barra(Aplicacion& app, Fila& fila, const DisposicionBarra& d, const EstadoBarra& e) {
    // Every text shows the zoom as it was before this frame's click.
    const float zoom = app.zoom;
    if (icono_der(app, fila, "ayuda", ICONO_AYUDA, "Ayuda", app.ayuda_abierta)) clic_ayuda(app);
    // The narrow layout leaves out the theme switch.
    if (!d.estrecho) {
        const bool oscuro = app.ajustes.oscuro;
        if (icono_der(app, fila, "tema", oscuro ? ICONO_SOL : ICONO_LUNA, oscuro ? "Tema claro" : "Tema oscuro")) clic_tema(app);
    }
    const bool amplia = app.vista_amplia;
    if (icono_der(app, fila, "vista_amplia", amplia ? ICONO_VISTA_NORMAL : ICONO_VISTA_AMPLIA,
                  amplia ? "Salir de la vista amplia (F o Esc)" : "Vista amplia: sólo el diagrama (F)", amplia))
        clic_vista_amplia(app);
    if (icono_der(app, fila, "ajustar", ICONO_AJUSTAR, "Ajustar el diagrama a la pantalla (⇧1)")) clic_ajustar(app);
    // A click changes app.zoom at once, but the hover texts and the percentage keep the value read
    // above. After a zoom-in click, the percentage still shows the old zoom this frame.
    if (icono_der(app, fila, "acercar", ICONO_MAS, ayuda_acercar(zoom))) app.zoom = zoom_acercado(app.zoom);
    if (!d.compacto) {
        BotonTema b = boton_tema(texto_porcentaje(zoom));
        b.minimo = ImVec2(56.0f, LADO_BOTON_BARRA);
        fila.poner_der(b.tamano());
        const bool real = b.mostrar().pulsado;
        anotar_control(app, "tamano_real", b.texto);
        ayuda_emergente("Tamaño real (⌘0)");
        // The percentage button shows only outside the compact layout and resets the zoom to 1.
        if (real) app.zoom = 1.0f;
    }
    if (icono_der(app, fila, "alejar", ICONO_MENOS, ayuda_alejar(zoom))) app.zoom = zoom_alejado(app.zoom);
    // The separator's space is claimed with poner_der before separador draws it.
    fila.poner_der(ImVec2(ANCHO_SEPARADOR, ALTO_SEPARADOR));
    separador();
    estado_ejecucion(app, fila, d, palabra_estado(e));
}

// ---- Status bar pieces ----

// A label of the status bar that reacts to clicks.
bool etiqueta_pulsable(const char* id, std::string_view texto, ImU32 color, bool subrayar_al_pasar) {
    ImFont* f = fuente(Familia::Proporcional, TAM_ESTADO);
    const ImVec2 t = medir(f, TAM_ESTADO, texto);
    const ImVec2 a = entero(ImGui::GetCursorScreenPos());
    // An invisible button the size of the text takes the clicks. The text is drawn over it, with a
    // hand cursor and an optional underline at the text's bottom while hovered.
    const bool pulsada = ImGui::InvisibleButton(id, t);
    const bool sobre = ImGui::IsItemHovered();
    texto_barra(f, TAM_ESTADO, a, con_alfa(color), texto);
    if (sobre) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (subrayar_al_pasar)
            ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, a.y + t.y), ImVec2(a.x + t.x, a.y + t.y),
                                                con_alfa(color), 1.0f);
    }
    return pulsada;
}

void etiqueta_estado(std::string_view texto, ImU32 color) {
    ImFont* f = fuente(Familia::Proporcional, TAM_ESTADO);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // The Dummy reserves the text's measured size so later items flow past it.
    ImGui::Dummy(medir(f, TAM_ESTADO, texto));
    texto_barra(f, TAM_ESTADO, a, con_alfa(color), texto);
}

void linea_autor(ImVec2 a, ImVec2 tam) {
    ImFont* f = fuente(Familia::Proporcional, TAM_ESTADO);
    const std::string linea = linea_fabricante();
    const ImVec2 t = medir(f, TAM_ESTADO, linea);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // ImDrawList::PushClipRect does not intersect by default, so the line may span the whole
    // rectangle passed in, wider than this content area, and is cut at its edges.
    dl->PushClipRect(a, suma(a, tam));
    texto_barra(f, TAM_ESTADO, ImVec2(a.x + (tam.x - t.x) / 2.0f, a.y + (tam.y - t.y) / 2.0f),
             con_alfa(color_texto_tenue()), linea);
    dl->PopClipRect();
}

// Placed from the right: the site link is rightmost and the verdict sits to its left, one row gap
// apart.
void pie_estado(Aplicacion& app, Fila& fila) {
    ImFont* f = fuente(Familia::Proporcional, TAM_ESTADO);
    constexpr std::string_view host = anfitrion(SITIO_WEB);
    fila.poner_der(medir(f, TAM_ESTADO, host));
    const bool sitio = etiqueta_pulsable("##sitio", host, color_texto(), true);
    anotar_control(app, "sitio", host);
    // The link opens only when a link port is present.
    if (sitio && app.puertos.enlaces) app.puertos.enlaces->abrir(std::string(SITIO_WEB));

    const ErroresValidacion& errores = errores_al_dia(app);
    const std::string veredicto = texto_veredicto(errores.size());
    fila.poner_der(medir(f, TAM_ESTADO, veredicto));
    // With no errors, the verdict is a plain accent-coloured label that does not react to clicks.
    if (errores.empty()) {
        etiqueta_estado(veredicto, ACENTO);
        anotar_control(app, "veredicto", veredicto, true, ACENTO);
        return;
    }
    const bool ir = etiqueta_pulsable("##veredicto", veredicto, color_error(), false);
    anotar_control(app, "veredicto", veredicto, true, color_error());
    if (ir) {
        // A click goes to the first error's block when primer_error yields one.
        if (auto id = primer_error(errores)) ir_a_bloque(app, *id);
    }
}

}  // namespace

// ---- What the bars drew ----

RegistroMarco& registro_marco(Aplicacion& app) {
    // Created on first use and kept in the Aplicacion, so every caller shares one record.
    if (!app.registro_marco) app.registro_marco = std::make_shared<RegistroMarco>();
    return *app.registro_marco;
}

const std::vector<ControlDibujado>& controles_dibujados(Aplicacion& app) { return registro_marco(app).controles; }

const ControlDibujado* control_dibujado(Aplicacion& app, std::string_view nombre) {
    // Returns the first control with that name. The pointer is valid until the vector next grows
    // or is cleared.
    for (const ControlDibujado& c : registro_marco(app).controles)
        if (c.nombre == nombre) return &c;
    return nullptr;
}

void anotar_control(Aplicacion& app, std::string_view nombre, std::string_view texto, bool habilitado, ImU32 color) {
    // Takes the last item's rectangle, so call it right after the item it describes.
    registro_marco(app).controles.push_back(
        {std::string(nombre), std::string(texto), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), habilitado, color});
}

// ---- Widgets ----

Interaccion boton_icono_relleno(const char* icono, std::string_view ayuda, bool activo, bool relleno) {
    ImFont* f = fuente(relleno ? Familia::IconosRelleno : Familia::Iconos, TAM_ICONO_BARRA);
    const std::string_view glifo(icono);
    const ImVec2 t = medir(f, TAM_ICONO_BARRA, glifo);
    // At least the button side in each direction, or the glyph plus 8 points when that is larger.
    const ImVec2 tam(std::max(LADO_BOTON_BARRA, t.x + 8.0f), std::max(LADO_BOTON_BARRA, t.y + 8.0f));
    const ImVec2 a = entero(ImGui::GetCursorScreenPos());

    // Interaction and hover text come from zona_boton_icono; the drawing below follows from its
    // result.
    const Interaccion r = zona_boton_icono(icono, ayuda, tam);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 b = suma(a, tam);
    // An active button is inverted (text-coloured fill, surface-coloured glyph). A held button
    // takes the highlight colour, and the border darkens while hovered or active.
    const ImU32 relleno_c = activo ? color_texto() : (r.activo ? color_realce() : color_superficie());
    const ImU32 trazo = (activo || r.sobre) ? color_texto() : color_borde();
    const ImU32 glifo_c = activo ? color_superficie() : color_texto();
    dl->AddRectFilled(a, b, con_alfa(relleno_c), 4.0f);
    dl->AddRect(a, b, con_alfa(trazo), 4.0f, 0, 1.0f);
    texto_barra(f, TAM_ICONO_BARRA, ImVec2(a.x + (tam.x - t.x) / 2.0f, a.y + (tam.y - t.y) / 2.0f), con_alfa(glifo_c),
             glifo);
    if (r.sobre) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return r;
}

Interaccion boton_icono_texto(std::string_view texto, const char* icono, float ancho, bool habilitado) {
    const ImVec2 tam(ancho, LADO_BOTON_BARRA);
    const ImVec2 a = entero(ImGui::GetCursorScreenPos());
    Interaccion r;
    // The id includes the text, so a change of face (run to pause) gives the button a new id.
    ImGui::PushID(texto.data(), texto.data() + texto.size());
    r.pulsado = ImGui::InvisibleButton("##ejecutar", tam);
    r.sobre = ImGui::IsItemHovered();
    r.activo = ImGui::IsItemActive();
    ImGui::PopID();

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 b = suma(a, tam);
    // Fixed per-theme colours: disabled and hovered each replace the base colour instead of fading
    // it.
    ImU32 fondo = por_tema(rgb(0x26302a), rgb(0x000000));
    if (!habilitado) {
        fondo = por_tema(rgb(0x2a322d), rgb(0x9aa19d));
    } else if (r.sobre) {
        fondo = por_tema(rgb(0x333f38), rgb(0x1c221e));
    }
    // Exact colours: the disabled look is given, not faded.
    dl->AddRectFilled(a, b, fondo, 4.0f);
    // A square, the button side wide, at the right end with its right corners rounded, holds the
    // icon in the accent colour or in a lighter green when disabled.
    const ImVec2 c0(b.x - LADO_BOTON_BARRA, a.y);
    dl->AddRectFilled(c0, b, habilitado ? ACENTO : rgb(0x7fb893), 4.0f,
                      ImDrawFlags_RoundCornersTopRight | ImDrawFlags_RoundCornersBottomRight);
    // The play icon uses the outline family; every other icon uses the filled one.
    const bool play = std::string_view(icono) == ICONO_EJECUTAR;
    ImFont* fi = fuente(play ? Familia::Iconos : Familia::IconosRelleno, TAM_ICONO_BARRA);
    const ImVec2 ti = medir(fi, TAM_ICONO_BARRA, icono);
    texto_barra(fi, TAM_ICONO_BARRA,
             ImVec2(c0.x + (LADO_BOTON_BARRA - ti.x) / 2.0f, a.y + (LADO_BOTON_BARRA - ti.y) / 2.0f), BLANCO, icono);
    ImFont* ft = fuente(Familia::Proporcional, 14.5f);
    const ImVec2 tt = medir(ft, 14.5f, texto);
    // The text dims only in the dark theme while disabled.
    const ImU32 color_letra = (!habilitado && tema_interfaz() == Tema::Oscuro) ? rgb(0x9ba7a0) : BLANCO;
    texto_barra(ft, 14.5f, ImVec2(a.x + 14.0f, a.y + (LADO_BOTON_BARRA - tt.y) / 2.0f), color_letra, texto);
    if (r.sobre && habilitado) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return r;
}

void separador() {
    ImGui::Dummy(ImVec2(ANCHO_SEPARADOR, ALTO_SEPARADOR));
    // A 1-point line is drawn 4 points into the reserved space, spanning its full height.
    const ImVec2 a = entero(ImGui::GetItemRectMin());
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(a.x + 4.0f, a.y), ImVec2(a.x + 5.0f, a.y + ALTO_SEPARADOR),
                                              con_alfa(color_borde()));
}

// ---- Toolbar ----

void barra_superior(Aplicacion& app) { barra_superior(app, operaciones_ejecucion()); }

void barra_superior(Aplicacion& app, const OperacionesEjecucion& op) {
    // Clearing comes first, so the record holds only this frame's controls.
    registro_marco(app).controles.clear();
    const float ancho = ImGui::GetContentRegionAvail().x;
    const DisposicionBarra d = disponer_barra(ancho);
    // Faces come from the state as it was before any click of this frame.
    const EstadoBarra e = estado_barra(app);
    const CarasBarra c = caras_barra(e);
    Fila fila(d.espacio);

    logo_y_nombre(app, fila, d);
    fila.espacio_izq(8.0f);
    botones_menu(app, fila, d);
    if (icono_en_fila(app, fila, "deshacer", ICONO_DESHACER, c.ayuda_deshacer, false, false, c.deshacer)) deshacer(app);
    if (icono_en_fila(app, fila, "rehacer", ICONO_REHACER, c.ayuda_rehacer, false, false, c.rehacer)) rehacer(app);
    fila.poner_izq(ImVec2(ANCHO_SEPARADOR, ALTO_SEPARADOR));
    separador();
    controles_ejecucion(app, op, fila, d, c);
    fila.poner_izq(ImVec2(ANCHO_SEPARADOR, ALTO_SEPARADOR));
    separador();
    combo_correr_desde(app, fila, d);
    combo_velocidad(app, fila, d);
    // The right end is placed last and from the right, so the two ends share the row without
    // measuring each other.
    extremo_derecho_barra(app, fila, d, e);
}

// ---- Status bar ----

void barra_estado(Aplicacion& app) {
    // The bar is the window around this content area.
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    // The author line is centred over the enclosing window when this content area is a child of
    // it, otherwise over this window.
    ImGuiWindow* barra = w->ParentWindow != nullptr ? w->ParentWindow : w;
    linea_autor(barra->Pos, barra->Size);

    Fila fila(8.0f);  // also the space between the link and the verdict
    // Step count and position show only during a session, and the position only when the session
    // has one.
    if (app.sesion) {
        const std::string paso = "Paso " + std::to_string(app.sesion->pasos);
        ImFont* f = fuente(Familia::Proporcional, TAM_ESTADO);
        fila.poner_izq(medir(f, TAM_ESTADO, paso));
        etiqueta_estado(paso, color_texto_tenue());
        anotar_control(app, "paso", paso);
        if (app.sesion->posicion) {
            // No more than a draw call takes: the box shows far less.
            const std::string donde =
                texto_para_trazo(texto_posicion(app.programa_actual, app.sesion->posicion->bloque, MAX_BYTES_TRAZO));
            // The box width follows from the whole bar's width and is 16 points tall.
            const ImVec2 caja(ancho_caja_posicion(barra->Size.x), 16.0f);
            fila.poner_izq(caja);
            const ImVec2 a = ImGui::GetCursorScreenPos();
            ImGui::Dummy(caja);
            anotar_control(app, "posicion", donde);
            // The measuring font is pushed so RenderTextEllipsis draws with the same font; it
            // clips at the box's right edge and adds the ellipsis.
            ImGui::PushFont(f);
            ImGui::PushStyleColor(ImGuiCol_Text, a_vec4(color_texto_tenue()));
            const ImVec2 b = suma(a, caja);
            ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), a, b, b.x, b.x, donde.data(),
                                      donde.data() + donde.size(), nullptr);
            ImGui::PopStyleColor();
            ImGui::PopFont();
        }
    }
    // The link and the verdict are placed from the right after the left part, on the same row.
    pie_estado(app, fila);
}

}  // namespace tolvani
