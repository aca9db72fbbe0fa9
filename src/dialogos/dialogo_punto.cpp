// The breakpoint dialog's body: the switch, the stop condition, the footer.
#include <imgui.h>

#include "dialogos/cuerpos.hpp"
#include "dialogos/formulario.hpp"
#include "dialogos/textos.hpp"
#include "estilo/tema.hpp"

namespace tolvani {

namespace {

using namespace textos;

// campo_condicion_paro: faded and not editable while the switch is off.
void campo_condicion_paro(DialogoPunto& punto, const VistaPunto& v) {
    ImGui::BeginDisabled(!punto.pausar);
    fila_formulario(PAUSAR_SOLO_SI, PISTA_PAUSAR_SOLO_SI);
    campo_expresion(CONDICION_PARO, punto.condicion, v.nombres, v.primer_marco);
    texto_envuelto(NOTA_CONDICION, 12.5f, color_pista());
    ImGui::EndDisabled();
}

}  // namespace

void dialogo_punto_interrupcion(float, DialogoPunto& punto, const VistaPunto& v) {
    texto_envuelto(INTRO_PUNTO, 13.5f, color_texto_tenue());
    espacio(6.0f);
    tarjeta(punto.pausar, PAUSAR, punto.pausar ? PAUSAR_SI : PAUSAR_NO);
    espacio(4.0f);
    campo_condicion_paro(punto, v);
    espacio(10.0f);
}

void pie_punto(const DialogoPunto& punto, const VistaPunto& v, Banderas& banderas, const ContextoCuerpo& ctx) {
    const bool aceptable = punto_aceptable(punto.pausar, v.mensaje);
    BotonPie botones[] = {
        {ACEPTAR, BotonPie::Estilo::Primario, ImVec2(96.0f, 36.0f), aceptable, &banderas.aceptar},
        {CANCELAR, BotonPie::Estilo::Plano, ImVec2(96.0f, 36.0f), true, &banderas.cancelar},
        {QUITAR, BotonPie::Estilo::Peligro, ImVec2(84.0f, 36.0f), true, &banderas.quitar},
    };
    // "Quitar" only for a breakpoint the block has.
    pie_dialogo(v.mensaje, std::span<BotonPie>(botones, v.guardado ? 3 : 2));

    if (!v.primer_marco && aceptable && enter_pulsado(ctx.entrada, true, false)) banderas.aceptar = true;
}

}  // namespace tolvani
