// The validation of the whole program, kept with the revision it belongs to.
// The status bar and the canvas read it through here, so each revision is
// validated at most once.
#pragma once

#include <functional>

#include "app/aplicacion.hpp"
#include "validacion/validacion.hpp"

namespace tolvani {

using Validador = std::function<ErroresValidacion(const Programa&)>;

// The findings for `app.revision`, of every function (reachable or not),
// found again only when the cache belongs to another revision, and then by
// validador_incremental: an edit costs the functions it changed.
const ErroresValidacion& errores_al_dia(Aplicacion& app);
// The same with the validator given (tests count its calls).
const ErroresValidacion& errores_al_dia(Aplicacion& app, const Validador& validar);
// The editor's validator: the program through app's ValidacionIncremental.
Validador validador_incremental(Aplicacion& app);

// The block a click on the error count shows: the smallest id in byte order,
// a choice that stays the same while the program does. Absent when valid.
std::optional<IdBloque> primer_error(const ErroresValidacion& errores);

}  // namespace tolvani
