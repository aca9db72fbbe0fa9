// The path dialog's body: the folder, the path field, the files of that
// folder that fit, and the footer with the refusal, if any.
#include <imgui.h>
#include <imgui_internal.h>

#include "app/dialogo_ruta.hpp"
#include "dialogos/cuerpos.hpp"
#include "dialogos/formulario.hpp"
#include "dialogos/textos.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"

namespace tolvani {

namespace {

using namespace textos;

// Rows of the list: enough for a student's folder, few enough to draw at once.
constexpr std::size_t MAX_FILAS = 200;
constexpr float ALTO_LISTA = 150.0f;
// Raised when the dialog opens, taken when its field takes the keyboard.
constexpr std::string_view PETICION_CURSOR = "cursor-dialogo-ruta";

// The caret of a field that just took the keyboard goes to the end (ImGui
// keeps the last edit's when the same field was edited before); with
// `nombre`, the last part of the path is selected, so typing replaces it.
void cursor_al_final(ImGuiID campo, bool nombre) {
    ImGuiInputTextState* e = ImGui::GetInputTextState(campo);
    if (e == nullptr) return;
    const int largo = e->CurLenW;
    int inicio = largo;
    if (nombre) {
        inicio = 0;
        for (int i = 0; i < largo; ++i)
            if (e->TextW[i] == '/') inicio = i + 1;
    }
    e->Stb.cursor = largo;
    e->Stb.select_start = inicio;
    e->Stb.select_end = largo;
    e->Stb.has_preferred_x = 0;
    e->CursorFollow = true;
}

}  // namespace

void dialogo_ruta(float ancho, DialogoRuta& d, bool primer_marco, Banderas& banderas, const ContextoCuerpo& ctx) {
    texto_envuelto(INTRO_RUTA, 13.5f, color_texto_tenue());
    espacio(6.0f);
    fila_formulario(CARPETA, "");
    const std::string carpeta = carpeta_del_campo(d).string();
    texto_envuelto(carpeta, 13.5f, color_texto());
    anotar_texto("carpeta", carpeta, color_texto());
    espacio(6.0f);
    fila_formulario(RUTA, PISTA_RUTA);
    // Enter leaves a one-line field; after a refusal the keyboard comes back
    // to it so the path can be mended at once.
    if (primer_marco) ctx.memoria.levantar(PETICION_CURSOR);
    const Interaccion campo = campo_dialogo(RUTA, d.texto, primer_marco || d.enfocar);
    if (campo.cambiado) d.rechazo.reset();
    if (campo.foco_ganado && ctx.memoria.tomar(PETICION_CURSOR))
        cursor_al_final(ImGui::GetItemID(), d.proposito == PropositoRuta::Guardar ||
                                                 d.proposito == PropositoRuta::Exportar);
    d.enfocar = false;
    espacio(6.0f);

    const std::vector<std::string> archivos = archivos_en_carpeta(d, MAX_FILAS);
    ImGui::BeginChild("##archivos", ImVec2(ancho, ALTO_LISTA), true, ImGuiWindowFlags_NoSavedSettings);
    if (archivos.empty()) {
        texto_envuelto(SIN_ARCHIVOS, 13.0f, color_texto_tenue());
    }
    for (const std::string& nombre : archivos) {
        ConFuente cf(Familia::Proporcional, 14.0f);
        if (ImGui::Selectable(nombre.c_str(), false, ImGuiSelectableFlags_AllowDoubleClick)) {
            elegir_de_lista(d, nombre);
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) banderas.aceptar = true;
        }
        anotar_item(nombre);
    }
    ImGui::EndChild();
    espacio(8.0f);
}

void pie_ruta(const DialogoRuta& d, bool primer_marco, Banderas& banderas, const ContextoCuerpo& ctx) {
    BotonPie botones[] = {
        {ACEPTAR, BotonPie::Estilo::Primario, ImVec2(100.0f, 36.0f), true, &banderas.aceptar},
        {CANCELAR, BotonPie::Estilo::Plano, ImVec2(100.0f, 36.0f), true, &banderas.cancelar},
    };
    pie_dialogo(d.rechazo, botones);
    if (!primer_marco && enter_pulsado(ctx.entrada, false, false)) banderas.aceptar = true;
}

}  // namespace tolvani
