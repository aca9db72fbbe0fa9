// The confirmation's body: the explanation and the two buttons.
#include <imgui.h>

#include "dialogos/cuerpos.hpp"
#include "dialogos/formulario.hpp"
#include "dialogos/textos.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_atajo.hpp"

namespace tolvani {

void dialogo_confirmar(float, const Confirmacion& c) {
    // Key glyphs in the text ("⌘Z") are named as this platform names them.
    const std::string texto = texto_atajo(c.texto);
    texto_envuelto(texto, 13.5f, color_texto_tenue());
    anotar_texto("texto", texto, color_texto_tenue());
    espacio(12.0f);
}

void pie_confirmar(const Confirmacion& c, bool primer_marco, Banderas& banderas, const ContextoCuerpo& ctx) {
    // botones_dialogo
    BotonPie botones[] = {
        {c.boton, c.peligro ? BotonPie::Estilo::Peligro : BotonPie::Estilo::Primario, ImVec2(100.0f, 36.0f), true,
         &banderas.aceptar},
        {textos::CANCELAR, BotonPie::Estilo::Plano, ImVec2(100.0f, 36.0f), true, &banderas.cancelar},
    };
    botones_dialogo(botones);
    if (!primer_marco && enter_pulsado(ctx.entrada, false, false)) banderas.aceptar = true;
}

}  // namespace tolvani
