// The model list: proves that a key works and tells which models it may use.
#pragma once

#include <string>

#include "app/aplicacion.hpp"

namespace tolvani {

// Starts a fetch of the model list with `llave`; an older pending fetch is
// forgotten.
void pedir_modelos(Aplicacion& app, const std::string& llave);

// Once per frame, before the turn's events: takes a fetch's result.
void aplicar_lista_modelos(Aplicacion& app);

// The key form's submit: the trimmed `texto_llave`, refused when it holds a
// control character, else a fetch with it.
void enviar_formulario_llave(Aplicacion& app);

}  // namespace tolvani
