// The block editor's body: the kind's description, its fields, the footer.
#include <algorithm>
#include <variant>

#include <imgui.h>

#include "dialogos/cuerpos.hpp"
#include "dialogos/formulario.hpp"
#include "dialogos/textos.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

namespace {

// The size row appears only while isArray is set; unticking hides it without clearing d.size.
void campos_declarar(bloque::Declarar& d, const VistaBloque& v) {
    using namespace textos;
    fila_formulario(NOMBRES, PISTA_NOMBRES);
    // Across every kind, only the first field is handed v.primer_marco; every later field receives
    // false.
    campo_dialogo(NOMBRES, d.names, v.primer_marco);
    fila_formulario(TIPO, "");
    selector_tipo(d.varType);
    casilla(ARREGLO, d.isArray);
    if (d.isArray) {
        fila_formulario(TAMANO, PISTA_TAMANO);
        // Expressions are given the holding function's visible names.
        campo_expresion(TAMANO, d.size, v.nombres, false);
    }
}

void campos_asignar(bloque::Asignar& a, const VistaBloque& v) {
    using namespace textos;
    fila_formulario(VARIABLE, PISTA_VARIABLE);
    campo_dialogo(VARIABLE, a.target, v.primer_marco);
    fila_formulario(EXPRESION, PISTA_EXPRESION_ASIGNAR);
    campo_expresion(EXPRESION, a.expr, v.nombres, false);
}

void campos_entrada(bloque::Entrada& e, const VistaBloque& v) {
    using namespace textos;
    fila_formulario(VARIABLE_DESTINO, PISTA_DESTINO);
    campo_dialogo(VARIABLE_DESTINO, e.target, v.primer_marco);
    // botones_nombre_destino: every name, and a click replaces the target.
    botones_nombres(v.nombres, [&](const std::string& n) { e.target = n; });
    fila_formulario(MENSAJE_USUARIO, PISTA_MENSAJE);
    campo_dialogo(MENSAJE_USUARIO, e.prompt, false);
    espacio(4.0f);
    // The card toggles e.required; its caption follows the current value.
    tarjeta(e.required, DATO_REQUERIDO, e.required ? REQUERIDO_SI : REQUERIDO_NO);
}

void campos_salida(bloque::Salida& s, const VistaBloque& v) {
    using namespace textos;
    fila_formulario(EXPRESION, PISTA_EXPRESION_SALIDA);
    campo_expresion(EXPRESION, s.expr, v.nombres, v.primer_marco);
    casilla(SALTO_LINEA, s.newline);
}

void campo_condicion(std::string& cond, const VistaBloque& v) {
    using namespace textos;
    fila_formulario(CONDICION, PISTA_CONDICION);
    campo_expresion(CONDICION, cond, v.nombres, v.primer_marco);
}

void campos_para(bloque::Para& p, const VistaBloque& v) {
    using namespace textos;
    fila_formulario(VARIABLE_CONTROL, PISTA_VARIABLE_CONTROL);
    campo_dialogo(VARIABLE_CONTROL, p.variable, v.primer_marco);
    // Three equal columns; a blank step means 1.
    const float sep = ImGui::GetStyle().ItemSpacing.x;
    // Width of each column is the free width less two gaps, split in three, and at least 1. For
    // 400 free and sep 8, each is 128.
    const float columna = std::max(1.0f, (ImGui::GetContentRegionAvail().x - 2.0f * sep) / 3.0f);
    // From, To and Step receive this empty list rather than v.nombres.
    const std::vector<std::string> sin_nombres;
    struct Columna {
        std::string_view etiqueta;
        std::string* texto;
    };
    // Pointers into p, so each column edits its field in place.
    const Columna columnas[] = {{DESDE, &p.from}, {HASTA, &p.to}, {PASO, &p.step}};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) ImGui::SameLine(0.0f, sep);
        // Columns in the body's own window, so Tab walks into them.
        en_columna(columna, [&] {
            fila_formulario(columnas[i].etiqueta, "");
            campo_expresion(columnas[i].etiqueta, *columnas[i].texto, sin_nombres, false);
        });
    }
}

void campos_llamar(bloque::Llamar& c, const VistaBloque& v, const ContextoCuerpo& ctx) {
    using namespace textos;
    fila_formulario(FUNCION, "");
    // With nothing callable, a muted note replaces the combo; the arguments row still follows.
    if (!v.llamables.empty()) {
        // filas_funcion_llamar: the names are drawn by us, never as labels.
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 a = ImGui::GetCursorScreenPos();
        const float alto = ImGui::GetFrameHeight();
        ImGui::SetNextItemWidth(300.0f);
        // Empty preview: the chosen name is painted by hand below.
        const bool abierto = ImGui::BeginCombo("##llamar", "");
        {
            // An empty name shows the ELEGIR prompt.
            const std::string_view vista = c.name.empty() ? ELEGIR : std::string_view(c.name);
            const ImVec2 m = ImGui::GetStyle().FramePadding;
            // The clip stops one frame height before the 300-wide combo's right edge, leaving the
            // arrow square clear of long names.
            dl->PushClipRect(a, ImVec2(a.x + 300.0f - alto, a.y + alto), true);
            dibujar_texto(dl, nullptr, ImGui::GetFontSize(), ImVec2(a.x + m.x, a.y + m.y),
                          ImGui::GetColorU32(ImGuiCol_Text), vista);
            dl->PopClipRect();
            anotar_rectangulo("llamar", a, ImVec2(a.x + 300.0f, a.y + alto));
            anotar_texto("llamar", vista, ImGui::GetColorU32(ImGuiCol_Text));
        }
        if (abierto) {
            // Only the rows in sight: thousands of functions open it as fast as a few.
            ImGuiListClipper recorte;
            // The clipper reports the visible index range each Step; only those rows are built.
            recorte.Begin(static_cast<int>(v.llamables.size()));
            while (recorte.Step()) {
                for (int i = recorte.DisplayStart; i < recorte.DisplayEnd; ++i) {
                    const std::string& f = v.llamables[static_cast<std::size_t>(i)].name;
                    // The row index keeps the hidden "##fila" IDs distinct.
                    ImGui::PushID(i);
                    // Rows whose name equals c.name show as selected, so duplicate names both
                    // light up; a click copies the name.
                    if (ImGui::Selectable("##fila", f == c.name)) c.name = f;
                    const ImVec2 r = ImGui::GetItemRectMin();
                    // The label is hidden, so the name is drawn at the row's top-left corner.
                    dibujar_texto(ImGui::GetWindowDrawList(), nullptr, ImGui::GetFontSize(), r,
                                  ImGui::GetColorU32(ImGuiCol_Text), f);
                    ImGui::PopID();
                    anotar_item("llamar:" + f);
                }
            }
            // The open list takes Esc; the dialog stays.
            if (escape_pulsado(ctx.entrada)) ImGui::CloseCurrentPopup();
            ImGui::EndCombo();
        }
    } else {
        texto_envuelto(SIN_FUNCIONES, 13.0f, color_texto_tenue());
        anotar_texto("sin-funciones", SIN_FUNCIONES, color_texto_tenue());
    }
    fila_formulario(ARGUMENTOS, PISTA_ARGUMENTOS);
    campo_expresion(ARGUMENTOS, c.args, v.nombres, false);
}

// The fields of each kind: one overload per kind, so a kind without its
// rows does not compile.
struct CamposDelTipo {
    // Both are references, so the visitor lives only for the std::visit call that builds it.
    const VistaBloque& v;
    const ContextoCuerpo& ctx;
    void operator()(bloque::Declarar& k) const { campos_declarar(k, v); }
    void operator()(bloque::Asignar& k) const { campos_asignar(k, v); }
    void operator()(bloque::Entrada& k) const { campos_entrada(k, v); }
    void operator()(bloque::Salida& k) const { campos_salida(k, v); }
    void operator()(bloque::Si& k) const { campo_condicion(k.cond, v); }
    void operator()(bloque::Mientras& k) const { campo_condicion(k.cond, v); }
    void operator()(bloque::HacerMientras& k) const { campo_condicion(k.cond, v); }
    void operator()(bloque::Para& k) const { campos_para(k, v); }
    void operator()(bloque::Llamar& k) const { campos_llamar(k, v, ctx); }
    // Comment blocks edit only their text.
    void operator()(bloque::Comentario& k) const {
        fila_formulario(textos::TEXTO, "");
        campo_dialogo(textos::TEXTO, k.text, v.primer_marco);
    }
};

}  // namespace

void dialogo_bloque(float, Bloque& copia, const VistaBloque& v, const ContextoCuerpo& ctx) {
    using namespace textos;
    texto_envuelto(descripcion_tipo(v.tipo), 13.5f, color_texto_tenue());
    anotar_texto("descripcion", descripcion_tipo(v.tipo), color_texto_tenue());
    espacio(6.0f);
    // Dispatches on the copy's kind; every edit lands in copia, never in the stored block.
    std::visit(CamposDelTipo{v, ctx}, copia.tipo);
    espacio(10.0f);
}

void pie_bloque(const VistaBloque& v, bool& aceptar, const ContextoCuerpo& ctx) {
    using namespace textos;
    // pie_dialogo_bloque: "Cancelar" goes through the per-id memory.
    bool cancelar = false;
    // Both buttons are always enabled, even while v.mensaje holds a validation message, unlike the
    // function footer, which disables its accept button on error. aceptar writes straight to the
    // caller's flag.
    BotonPie botones[] = {
        {ACEPTAR, BotonPie::Estilo::Primario, ImVec2(96.0f, 36.0f), true, &aceptar},
        {CANCELAR, BotonPie::Estilo::Plano, ImVec2(96.0f, 36.0f), true, &cancelar},
    };
    pie_dialogo(v.mensaje, botones);
    // The footer has no cancel flag of its own, so a cancel click is raised in the per-id memory.
    if (cancelar) ctx.memoria.levantar(PETICION_CANCELAR_BLOQUE);

    // Enter accepts, also from inside a field, but not on the first frame
    // (the key that opened the dialog) nor with Shift.
    if (!v.primer_marco && enter_pulsado(ctx.entrada, true, true)) aceptar = true;
}

}  // namespace tolvani
