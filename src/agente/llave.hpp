// The service key: which keys are acceptable, the key at start, storing a
// key the service has accepted, and forgetting it.
#pragma once

#include <string>
#include <string_view>

#include "app/aplicacion.hpp"

namespace tolvani {

// A key is refused when it holds a control character (U+0000–U+001F or
// U+007F): it would end up inside a request header.
bool llave_valida(std::string_view llave);

// At start: the stored key, else ANTHROPIC_API_KEY; sets `llave` and opens
// the key form exactly when none was found.
void cargar_llave_al_iniciar(Aplicacion& app);

// A model list arrived for `llave`, which differs from the key in use: keep
// it (ia.key) and take it into use. False when the list must be dropped
// because the key could not be kept.
bool guardar_llave_recibida(Aplicacion& app, const std::string& llave);

// "Borrar la llave guardada": deletes ia.key (errors ignored), forgets the key
// and empties the model list.
void borrar_llave(Aplicacion& app);

}  // namespace tolvani
