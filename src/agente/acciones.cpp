/*
 * Implements the Agente tab's non-drawing decisions: state operations that reset the conversation,
 * restore the program from the revert copy or store a picked model, plus texts and predicates the
 * tab reads each frame. Every state operation works on app.estado_agente. The revert goes through
 * editar, so it joins the undo history like any other edit. The texts fill templates with
 * rellenar, taking the console host and the key prefix from the shared client configuration.
 */
#include "agente/acciones.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "agente/cliente.hpp"
#include "app/ajustes.hpp"
#include "agente/llave.hpp"
#include "agente/detener_agente.hpp"
#include "expr/valor.hpp"
#include "texto/texto.hpp"

namespace tolvani {

// ---- State operations ----

void nueva_conversacion(Aplicacion& app) {
    EstadoAgente& e = app.estado_agente;
    // The old turn stops at its next check and, its flag set, stores nothing.
    terminar_turno(e);
    // The pointer is replaced rather than the object cleared, so any other holder of the old
    // history keeps it intact.
    e.conversacion = std::make_shared<Conversacion>();
    e.chat.clear();
    e.copia_revertir.reset();
    e.vista.reset();
}

void revertir_cambios_agente(Aplicacion& app) {
    EstadoAgente& e = app.estado_agente;
    if (!e.copia_revertir) return;
    // The copy is moved into the program inside editar with Regla::Completa, which makes the
    // change undoable. The copy is left moved-from and is reset right after, so a second revert
    // does nothing.
    editar(app, Regla::Completa, [&](Programa& p) { p = std::move(*e.copia_revertir); });
    e.copia_revertir.reset();
    // The transcript gets an action entry whose summary is TEXTO_REVERTIDO.
    e.chat.emplace_back(chat::Accion{TEXTO_REVERTIDO, false});
}

void elegir_modelo(Aplicacion& app, const std::string& id) {
    app.estado_agente.modelo = id;
    // Both the live state and the persisted settings take the id, and the settings are written at
    // once.
    app.ajustes.modelo = id;
    guardar_ajustes(app.ajustes);
}

// ---- Texts ----

std::string explicacion_llave(bool hay_llavero) {
    return rellenar(hay_llavero ? "Se guarda sólo en este equipo, cifrada con el llavero de su sesión. Al guardarla "
                                  "se trae la lista oficial de modelos de su cuenta. Consígala en {}."
                                : "En este equipo no hay un llavero de sesión disponible: la llave no se guardará y "
                                  "se usará sólo hasta cerrar Tolvani. Al enviarla se trae la lista oficial de "
                                  "modelos de su cuenta. Consígala en {}.",
                    {config_cliente()->host_consola});
}

bool llavero_para_la_llave(const Aplicacion& app) {
    // False when no keyring can exist, or when an earlier attempt set mensaje_llave to
    // MENSAJE_SIN_LLAVERO. An empty mensaje_llave compares unequal to the optional holding that
    // constant, so no message counts as a keyring possibly being there.
    return app.puertos.protector->puede_haber_llavero() &&
           app.estado_agente.mensaje_llave != std::optional<std::string>(MENSAJE_SIN_LLAVERO);
}

std::string pista_llave() { return rellenar("{}…", {config_cliente()->prefijo_llave}); }

std::string linea_llave_guardada(std::string_view llave) {
    // The last four characters, whole ones (a key is meant to be ASCII, but
    // a character is never cut in half).
    std::size_t n = contar_escalares(llave);
    std::size_t pos = 0;
    // Skips n−4 scalars from the front, so pos lands on the fourth scalar from the end. With n ≤ 4
    // the loop never runs and the whole key is shown. Example: a 10-scalar key advances 6 times
    // and keeps the last 4.
    for (std::size_t i = 0; i + 4 < n; ++i) siguiente_escalar(llave, pos);
    return rellenar("Llave guardada …{}", {llave.substr(pos)});
}

bool muestra_llave_guardada(const EstadoAgente& e) {
    return e.llave.has_value() && e.mensaje_llave != std::optional<std::string>(MENSAJE_SIN_LLAVERO);
}

std::string texto_modelo_elegido(const EstadoAgente& e) {
    // Linear search of the known list; an id not in it is shown raw.
    for (const ModeloDisponible& m : e.modelos)
        if (m.id == e.modelo) return m.nombre;
    return e.modelo;
}

bool selector_modelo_habilitado(const EstadoAgente& e) { return !e.ocupado && !e.modelos.empty(); }

// A set receptor_modelos means a model-list fetch is still pending.
bool puede_enviar_llave(const EstadoAgente& e) { return !recortar(e.texto_llave).empty() && !e.receptor_modelos; }

bool puede_enviar_mensaje(const EstadoAgente& e) { return !recortar(e.texto_mensaje).empty(); }

std::string_view pista_mensaje(bool ocupado) { return ocupado ? PISTA_OCUPADO : PISTA_LIBRE; }

std::string texto_estado_ocupado(const EstadoAgente& e) { return e.texto_estado.value_or("Pensando…"); }

std::int64_t segundos_turno(const EstadoAgente& e, Instante ahora) {
    // With no start, or a clock reading at or before the start, the result is 0 rather than a
    // negative count.
    if (!e.inicio_turno || ahora <= *e.inicio_turno) return 0;
    // duration_cast truncates, so 1.9 s reads as 1.
    return std::chrono::duration_cast<std::chrono::seconds>(ahora - *e.inicio_turno).count();
}

std::string texto_segundos(std::int64_t segundos) {
    // Zero or negative gives an empty text, so the row shows no counter during its first second.
    if (segundos <= 0) return {};
    return rellenar("{} s", {entero_a_texto(segundos)});
}

std::string etiqueta_ocupado(const EstadoAgente& e) { return rellenar("Claude: {}", {texto_estado_ocupado(e)}); }

const std::string& texto_de_entrada(const EntradaChat& entrada) {
    // std::visit selects by type: an Accion copies its resumen, and every other alternative is
    // read through a field named texto.
    return std::visit(
        [](const auto& v) -> const std::string& {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, chat::Accion>) {
                return v.resumen;
            } else {
                return v.texto;
            }
        },
        entrada);
}

// ---- The busy dots ----

ColorPremultiplicado color_punto(double t, int k) {
    static constexpr double FASES[3] = {0.0, 0.55, 1.1};
    // k outside 0–2 is clamped to the nearest dot. Each dot's wave is shifted by its own phase, so
    // the three pulse in sequence.
    const double p = FASES[std::clamp(k, 0, 2)];
    // The sine term maps to [0, 1] and is scaled by 0.82, so intensity runs from 0.18 to 1.0.
    // Example: t = 0, k = 0 gives 0.18 + 0.82·0.5 = 0.59.
    const double i = 0.18 + 0.82 * (0.5 + 0.5 * std::sin(2.4 * t - p));
    // Every channel, alpha included, is multiplied by i, which premultiplies an opaque colour at
    // opacity i. Example: alpha 255·0.59 = 150.45 rounds to 150.
    auto c = [i](int v) { return std::clamp(static_cast<int>(std::lround(v * i)), 0, 255); };
    // The accent #16a34a, opaque, at opacity i.
    return {c(0x16), c(0xa3), c(0x4a), c(0xff)};
}

}  // namespace tolvani
