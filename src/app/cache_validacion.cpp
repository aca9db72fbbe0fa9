/*
 * Keeps one validation result per program revision in app.cache_validacion. A shared
 * ValidacionIncremental, created on first use, does the work. The validator lambda copies its
 * shared pointer, so it stays usable on its own.
 */
#include "app/cache_validacion.hpp"

namespace tolvani {

const ErroresValidacion& errores_al_dia(Aplicacion& app) {
    return errores_al_dia(app, validador_incremental(app));
}

Validador validador_incremental(Aplicacion& app) {
    auto& c = app.cache_validacion;
    if (!c.incremental) c.incremental = std::make_shared<ValidacionIncremental>();
    return [v = c.incremental](const Programa& p) { return v->validar(p); };
}

const ErroresValidacion& errores_al_dia(Aplicacion& app, const Validador& validar) {
    auto& c = app.cache_validacion;
    // Validation runs only when the stored revision differs from the current one.
    if (c.revision != app.revision) {
        c.errores = validar(app.programa_actual);
        c.revision = app.revision;
    }
    return c.errores;
}

std::optional<IdBloque> primer_error(const ErroresValidacion& errores) {
    const IdBloque* menor = nullptr;
    // A linear scan keeps a pointer to the least id. An empty map leaves it null, giving no value.
    for (const auto& [id, _] : errores)
        if (menor == nullptr || id < *menor) menor = &id;
    if (menor == nullptr) return std::nullopt;
    return *menor;
}

}  // namespace tolvani
