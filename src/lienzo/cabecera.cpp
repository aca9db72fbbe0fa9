/*
 * Draws the canvas header row for the shown function: its kind word, its signature, an edit
 * button, a run-alone button for every function but the first, and the view-option check boxes.
 * medir_cabecera finds the width each part needs, and forma_cabecera picks one of four layouts
 * from the row's width. cabecera_lienzo then places the items left to right, gives the signature
 * whatever width is left, and pins the options to the right edge. The options write straight into
 * the application's flags, and only a change to Depurar is saved.
 */
#include "lienzo/cabecera.hpp"

#include <algorithm>
#include <cfloat>

#include <imgui.h>

#include "app/aplicacion.hpp"
#include "app/control_ejecucion.hpp"
#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"
#include "lienzo/interaccion.hpp"
#include "texto/texto.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

namespace {

// Room the check boxes and the buttons take beyond their texts.
constexpr float EXTRA_OPCIONES = 90.0f;
// Width of the glyph-only run button, used in place of x.r by the CortaConGlifo layout.
constexpr float ANCHO_CORRER_GLIFO = 34.0f;  // the glyph-only run button and its gap
constexpr float EXTRA_CORRER = 34.0f + 8.0f;
constexpr float EXTRA_TITULO = 26.0f + 24.0f;
constexpr float HOLGURA_FORMA = 16.0f;
// The check boxes and the drop-down are this tall: 12.5 + 2 × 4.
const ImVec2 RELLENO_OPCIONES{8.0f, 4.0f};

// The long label is used by the Completa layout and by the compact popup; the short label is used
// by the two narrower row layouts.
struct Opcion {
    const char* largo;
    const char* corto;
    const char* ayuda;
};
constexpr Opcion OPCIONES[3] = {
    {"Seguir ejecución", "Seguir", "El diagrama sigue al bloque que se ejecuta"},
    {"Conteo por bloque", "Conteo", "Cuántas veces se ejecutó cada bloque"},
    {"Depurar", "Depurar",
     "Muestra sobre el diagrama los valores que se comparan, el resultado de cada bloque y la rama tomada"},
};

std::string texto_boton_correr() { return rellenar("{}  {}", {ICONO_EJECUTAR, TEXTO_CORRER_SOLA}); }

float alto_opcion() { return TAM_OPCIONES + 2.0f * RELLENO_OPCIONES.y; }

// Matches how ImGui draws a check box (a square as tall as the option, then inner spacing, then
// the label), so the measured width equals the drawn width.
float ancho_casilla(const char* etiqueta) {
    return alto_opcion() + ImGui::GetStyle().ItemInnerSpacing.x +
           ancho_texto_familia(etiqueta, TAM_OPCIONES, Familia::Proporcional);
}

// One check box of the view options; true when a click changed it.
bool casilla(const char* etiqueta, bool& valor, const char* ayuda) {
    const bool cambio = ImGui::Checkbox(etiqueta, &valor);
    // The row passes a tooltip for every option; the compact popup passes one only for Depurar.
    if (ayuda != nullptr) ayuda_emergente(ayuda);
    return cambio;
}

}  // namespace

std::string_view palabra_tipo_funcion(const Funcion& f) {
    return f.returnType == TipoRetorno::None ? "procedimiento" : "función";
}

// For a function f with a scalar x and an array v this gives "f(x, v[])". Each piece is clipped by
// agregar_hasta, and a result longer than tope is shortened by texto_para_trazo.
std::string firma_funcion(const Funcion& f, std::size_t tope) {
    // Nothing past `tope` + 1 bytes can show, so nothing past it is copied.
    std::string r;
    const auto poner = [&](std::string_view s) { agregar_hasta(r, s, tope); };
    poner(f.name);
    poner("(");
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        if (i > 0) poner(", ");
        poner(f.params[i].name);
        if (f.params[i].isArray) poner("[]");
    }
    poner(")");
    return r.size() > tope ? texto_para_trazo(r, tope) : r;
}

float ancho_texto_familia(std::string_view texto, float tamano, Familia familia) {
    ImFont* f = fuente(familia, tamano);
    // Falls back to the current font when no font is loaded for this family and size, so the
    // measure never reads a null font.
    if (f == nullptr) f = ImGui::GetFont();
    return f->CalcTextSizeA(tamano, FLT_MAX, 0.0f, texto.data(), texto.data() + texto.size()).x;
}

// Widths: a is the kind word plus the signature, r is the run button (0 for the first function,
// which has none), and l and s are the options with long or short labels plus EXTRA_OPCIONES.
AnchosCabecera medir_cabecera(const Funcion& f, bool principal) {
    const auto medir = [](std::string_view t) { return ancho_texto_familia(t, TAM_OPCIONES, Familia::Proporcional); };
    AnchosCabecera x;
    x.a = ancho_texto_familia(palabra_tipo_funcion(f), TAM_TIPO_FUNCION, Familia::Proporcional) +
          ancho_texto_familia(firma_funcion(f, MAX_BYTES_TRAZO), TAM_FIRMA, Familia::Negrita) + EXTRA_TITULO;
    x.r = principal ? 0.0f
                    : ancho_texto_familia(rellenar("  {}", {TEXTO_CORRER_SOLA}), TAM_BOTON, Familia::Proporcional) +
                          EXTRA_CORRER;
    x.l = EXTRA_OPCIONES;
    x.s = EXTRA_OPCIONES;
    for (const Opcion& o : OPCIONES) {
        x.l += medir(o.largo);
        x.s += medir(o.corto);
    }
    return x;
}

// Tries the layouts from widest to narrowest. Example with a=300, r=120, l=400 and s=250: Completa
// needs 836, CortaConTexto 686, and CortaConGlifo 300+34+250+16=600. So W=650 gives CortaConGlifo,
// and W=590 gives Compacta.
FormaCabecera forma_cabecera(float W, const AnchosCabecera& x) {
    if (W >= x.a + x.r + x.l + HOLGURA_FORMA) return FormaCabecera::Completa;
    if (W >= x.a + x.r + x.s + HOLGURA_FORMA) return FormaCabecera::CortaConTexto;
    if (W >= x.a + ANCHO_CORRER_GLIFO + x.s + HOLGURA_FORMA) return FormaCabecera::CortaConGlifo;
    return FormaCabecera::Compacta;
}

float ancho_opciones_vista(FormaCabecera forma) {
    // The compact layout is only the drop-down, so its width is fixed.
    if (forma == FormaCabecera::Compacta) return ANCHO_COMBO_VISTA;
    float w = 2.0f * ESPACIO_CABECERA;
    for (const Opcion& o : OPCIONES) w += ancho_casilla(forma == FormaCabecera::Completa ? o.largo : o.corto);
    return w;
}

void opciones_vista(FormaCabecera forma, bool& seguir, bool& conteo, Ajustes& ajustes) {
    // Same order as OPCIONES, so index i pairs each label with its flag.
    bool* valores[3] = {&seguir, &conteo, &ajustes.depurar};
    // Only depurar is persisted; its old value is kept so the settings are saved only when a click
    // changed it.
    const bool antes = ajustes.depurar;
    ImGui::PushID("opciones-vista");
    ImGui::PushFont(fuente(Familia::Proporcional, TAM_OPCIONES));
    if (forma == FormaCabecera::Compacta) {
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, RELLENO_OPCIONES);
        ImGui::SetNextItemWidth(ANCHO_COMBO_VISTA);
        // The list as tall as its three rows (ImGui would size it from the
        // header's smaller font and scroll), with the theme's margins.
        ImGui::SetNextWindowSizeConstraints({0.0f, 0.0f}, {FLT_MAX, FLT_MAX});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, RELLENO_VENTANA);
        const bool abierto = ImGui::BeginCombo(ID_COMBO_VISTA, "Vista");
        // Pops both the frame padding and the window padding before the popup's own content is
        // drawn.
        ImGui::PopStyleVar(2);
        if (abierto) {
            // The popup in its normal look; only "Depurar" explains itself.
            ImGui::PushFont(fuente(Familia::Proporcional, TAM_CUERPO));
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ESPACIO_CABECERA, ESPACIO_CABECERA});
            for (int i = 0; i < 3; ++i) casilla(OPCIONES[i].largo, *valores[i], i == 2 ? OPCIONES[i].ayuda : nullptr);
            ImGui::PopStyleVar();
            ImGui::PopFont();
            ImGui::EndCombo();
        }
    } else {
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, RELLENO_OPCIONES);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ESPACIO_CABECERA, 0.0f});
        // The row's options are drawn in the dim text colour.
        ImGui::PushStyleColor(ImGuiCol_Text, a_vec4(color_texto_tenue()));
        for (int i = 0; i < 3; ++i) {
            if (i > 0) ImGui::SameLine();
            const char* etiqueta = forma == FormaCabecera::Completa ? OPCIONES[i].largo : OPCIONES[i].corto;
            casilla(etiqueta, *valores[i], OPCIONES[i].ayuda);
        }
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(2);
    }
    ImGui::PopFont();
    ImGui::PopID();
    if (ajustes.depurar != antes) guardar_ajustes(ajustes);
}

void cabecera_lienzo(Aplicacion& app) {
    const Programa& p = app.programa_actual;
    // Without functions nothing is drawn; after this point funcion_mostrada is dereferenced.
    if (p.functions.empty()) return;
    const Funcion& f = *funcion_mostrada(app);
    // The first function is the program's main one; it gets no run-alone button, and its r width
    // is 0.
    const bool principal = f.id == p.functions.front().id;

    const ImVec2 origen = ImGui::GetCursorScreenPos();
    const float alto = ImGui::GetFrameHeight();
    const float W = ImGui::GetContentRegionAvail().x - MARGEN_DER_CABECERA;
    const float derecha = origen.x + W;
    const FormaCabecera forma = forma_cabecera(W, medir_cabecera(f, principal));
    // The two narrower layouts show the run button as a glyph only.
    const bool correr_con_texto = forma == FormaCabecera::Completa || forma == FormaCabecera::CortaConTexto;

    // What the buttons and the options take, so the signature gets the rest.
    BotonTema correr = boton_tema(texto_boton_correr());
    correr.minimo.y = ALTO_BOTON_CORRER;
    const float ancho_correr = principal ? 0.0f : (correr_con_texto ? correr.tamano().x : LADO_BOTON_ICONO);
    const float ancho_opciones = ancho_opciones_vista(forma);

    float x = origen.x;
    // Centres each text vertically in the row, then moves x past it plus one gap, so the next item
    // follows it.
    const auto texto_centrado = [&](std::string_view t, Familia fam, float tam, ImU32 color) {
        ImGui::SetCursorScreenPos({x, origen.y + (alto - tam) / 2.0f});
        ImGui::PushFont(fuente(fam, tam));
        ImGui::PushStyleColor(ImGuiCol_Text, a_vec4(color));
        texto_sin_formato(t);
        ImGui::PopStyleColor();
        ImGui::PopFont();
        x = ImGui::GetItemRectMax().x + ESPACIO_CABECERA;
    };

    // 1. Kind word. 2. Signature, cut to what the row leaves it.
    const std::string_view tipo = palabra_tipo_funcion(f);
    texto_centrado(tipo, Familia::Proporcional, TAM_TIPO_FUNCION, ACENTO);
    const std::string firma = firma_funcion(f, MAX_BYTES_TRAZO);
    // The signature gets what is left after the edit button, the options and a gap, and also the
    // run button when it is shown; the width is clamped at 0 before elision.
    float resto = derecha - x - (LADO_BOTON_ICONO + ESPACIO_CABECERA) - ancho_opciones - ESPACIO_CABECERA;
    if (!principal) resto -= ancho_correr + ESPACIO_CABECERA;
    const std::string corta = elidir(firma, std::max(0.0f, resto),
                                     [](std::string_view t) { return ancho_texto_familia(t, TAM_FIRMA, Familia::Negrita); });
    texto_centrado(corta, Familia::Negrita, TAM_FIRMA, color_texto());
    // The tooltip shows the whole signature even when the row shows it cut.
    ayuda_literal(firma);

    // 3. Edit button: the editor on a copy of the shown function.
    ImGui::SetCursorScreenPos({x, origen.y + (alto - LADO_BOTON_ICONO) / 2.0f});
    if (boton_icono(ICONO_LAPIZ, TEXTO_EDITAR_FUNCION).pulsado) app.edicion_funcion = DialogoFuncion{f, false};
    x += LADO_BOTON_ICONO + ESPACIO_CABECERA;

    // 4. Run alone, in step mode.
    if (!principal) {
        ImGui::SetCursorScreenPos({x, origen.y + (alto - ALTO_BOTON_CORRER) / 2.0f});
        const bool pulsado =
            correr_con_texto ? correr.mostrar().pulsado : boton_icono(ICONO_EJECUTAR, TEXTO_CORRER_SOLA).pulsado;
        ayuda_emergente(AYUDA_CORRER_SOLA);
        // Stops any current run first, then starts from this function; step mode is set only if
        // the start succeeded.
        if (pulsado) {
            detener_ejecucion(app);
            app.correr_desde = f.id;
            if (iniciar_ejecucion(app)) app.paso_a_paso = true;
        }
    }

    // 5. The view options against the row's right edge.
    ImGui::SetCursorScreenPos({derecha - ancho_opciones, origen.y + (alto - alto_opcion()) / 2.0f});
    opciones_vista(forma, app.seguir_ejecucion, app.conteo_por_bloque, app.ajustes);
}

}  // namespace tolvani
