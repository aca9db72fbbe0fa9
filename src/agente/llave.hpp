// The service key: which keys are acceptable, the key at start, storing a
// key the service has accepted, and forgetting it.
//
// "ia.key" in the configuration folder holds a nonce followed by the
// secretbox of the trimmed key, under a random key that the keyring port
// (`Puertos::protector`) keeps; only the keyring's owner can open the file.
#pragma once

#include <string>
#include <string_view>

#include "app/aplicacion.hpp"

namespace tolvani {

inline constexpr const char* ARCHIVO_LLAVE = "ia.key";
inline constexpr const char* MENSAJE_LLAVE_NO_GUARDADA = "No se pudo guardar la llave: {}";
inline constexpr const char* MENSAJE_SIN_LLAVERO =
    "La llave funciona, pero no se pudo guardar en este equipo: no hay un llavero de sesión disponible. "
    "Se usará hasta cerrar Tolvani.";

// A key is refused when it holds a control character (U+0000–U+001F or
// U+007F): it would end up inside a request header.
bool llave_valida(std::string_view llave);

// At start: the stored key, else ANTHROPIC_API_KEY; sets `llave` and opens
// the key form exactly when none was found. Touches the keyring only when
// "ia.key" can be read.
void cargar_llave_al_iniciar(Aplicacion& app);

// A model list arrived for `llave`, which differs from the key in use: keep
// it (ia.key) and take it into use. False when the list must be dropped
// because the key could not be kept. Without a usable keyring the key is
// taken into use for this run only: nothing is written, `mensaje_llave`
// says so and the key form stays open (so the message is seen), with its
// field emptied.
bool guardar_llave_recibida(Aplicacion& app, const std::string& llave);

// "Borrar la llave guardada": deletes ia.key (errors ignored), forgets the key,
// empties the model list and drops any model-list fetch still pending, so
// its answer cannot store the key again.
void borrar_llave(Aplicacion& app);

}  // namespace tolvani
