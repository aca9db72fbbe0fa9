// The function editor's body: name, parameters, return type and variable,
// footer. Enter never accepts it and no field takes the keyboard on opening.
#include <optional>

#include <imgui.h>

#include "dialogos/cuerpos.hpp"
#include "dialogos/formulario.hpp"
#include "dialogos/textos.hpp"
#include "expr/valor.hpp"
#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/widgets.hpp"

namespace tolvani {

namespace {

using namespace textos;

void campo_nombre_funcion(std::string& nombre, bool es_main) {
    ImGui::BeginDisabled(es_main);
    campo_dialogo(NOMBRE_FUNCION, nombre, false);
    ImGui::EndDisabled();
}

// One parameter row; true when its remove button was clicked.
bool fila_parametro(Param& p, std::size_t i) {
    ImGui::PushID(static_cast<int>(i));
    const std::string sufijo = "#" + entero_a_texto(static_cast<std::int64_t>(i));
    // campo_nombre_parametro: 130 wide, in the body's own window so Tab walks
    // from row to row.
    campo_texto(p.name, NOMBRE_PARAMETRO, PISTA_PARAMETRO, 14.0f, 130.0f);
    anotar_item(std::string(NOMBRE_PARAMETRO) + sufijo);
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::PushID("tipo");
    selector_tipo(p.type);
    ImGui::PopID();
    ImGui::EndGroup();
    ImGui::SameLine();
    casilla(CASILLA_ARREGLO, p.isArray);
    ImGui::SameLine();
    const bool quitar = boton_icono(ICONO_CERRAR, QUITAR).pulsado;
    anotar_item(std::string(QUITAR) + sufijo);
    ImGui::PopID();
    return quitar;
}

}  // namespace

void dialogo_funcion(float, Funcion& copia, const VistaFuncion& v) {
    texto_envuelto(INTRO_FUNCION, 13.5f, color_texto_tenue());
    espacio(6.0f);
    fila_formulario(NOMBRE, "");
    campo_nombre_funcion(copia.name, v.es_main);

    if (!v.es_main) {
        fila_formulario(PARAMETROS, "");
        std::optional<std::size_t> quitar;
        for (std::size_t i = 0; i < copia.params.size(); ++i)
            if (fila_parametro(copia.params[i], i)) quitar = i;
        // Removed only after every row is drawn, so each row drew its own parameter.
        if (quitar && *quitar < copia.params.size())
            copia.params.erase(copia.params.begin() + static_cast<std::ptrdiff_t>(*quitar));

        const std::string agregar = std::string(ICONO_MAS) + "  " + std::string(AGREGAR_PARAMETRO);
        if (boton_tema(agregar).mostrar().pulsado) agregar_parametro(copia.params);
        anotar_item(AGREGAR_PARAMETRO);

        fila_formulario(TIPO_RETORNO, "");
        botones_tipo_retorno(copia.returnType);
        if (copia.returnType != TipoRetorno::None) {
            fila_formulario(VARIABLE_RETORNO, PISTA_VARIABLE_RETORNO);
            campo_dialogo(VARIABLE_RETORNO, copia.returnVar, false);
            // botones_variable_retorno: every visible name; a click replaces.
            botones_nombres(v.nombres, [&](const std::string& n) { copia.returnVar = n; });
        }
    }
    espacio(10.0f);
}

void pie_funcion(const VistaFuncion& v, Banderas& banderas) {
    BotonPie botones[] = {
        {v.nuevo ? CREAR : ACEPTAR, BotonPie::Estilo::Primario, ImVec2(96.0f, 36.0f), !v.error, &banderas.aceptar},
        {CANCELAR, BotonPie::Estilo::Plano, ImVec2(96.0f, 36.0f), true, &banderas.cancelar},
    };
    pie_dialogo(v.error, botones);
}

}  // namespace tolvani
