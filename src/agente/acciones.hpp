// What the Agente tab decides without drawing: its state operations (a new
// conversation, the revert, a model pick), its texts and its measures. The
// tab draws with these; tests call them directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/aplicacion.hpp"

namespace tolvani {

// ---- State operations ----

// "Nueva conversación": the running turn is told to stop and is no longer
// read (its events never show, its history is never stored); a new empty
// history, an empty transcript, no revert copy, not busy. The message box,
// the model and the key stay.
void nueva_conversacion(Aplicacion& app);

// "Revertir cambios del agente": an ordinary undoable edit back to the
// program as it was sent. Does nothing without a revert copy.
void revertir_cambios_agente(Aplicacion& app);

// A row of the model combo was picked: the model of the next message, and
// the settings written at once.
void elegir_modelo(Aplicacion& app, const std::string& id);

// ---- Texts ----

inline constexpr std::array<const char*, 4> SUGERENCIAS = {
    "Explícame qué hace este diagrama",
    "Revisa si hay errores y corrígelos",
    "Valida que los números ingresados sean positivos",
    "Crea un programa que calcule el promedio de N calificaciones",
};

inline constexpr const char* TITULO_VACIO = "Pida cambios en lenguaje natural";
// Written with the key glyph; shown through texto_atajo.
inline constexpr const char* EXPLICACION_VACIO =
    "El agente ve el diagrama actual, lo modifica por usted y prueba el resultado. "
    "Todo cambio se puede deshacer (⌘Z).";
inline constexpr const char* TEXTO_REVERTIDO = "Cambios del agente revertidos";
inline constexpr const char* PISTA_OCUPADO = "El agente está trabajando… (Esc para detener)";
inline constexpr const char* PISTA_LIBRE = "Ej. «agrega un ciclo que repita hasta que el usuario escriba 0»";
inline constexpr const char* AYUDA_DETENER =
    "Detener la petición (Esc). Su mensaje vuelve al cuadro para corregirlo.";

// The key form's explanation, with how the key is kept and the service's
// console (from the client's configuration): in the session's keyring, or,
// where none can keep it (`hay_llavero` false), for this run only.
std::string explicacion_llave(bool hay_llavero);
// Whether the form may say the key is kept: a keyring may be there and no
// attempt found it missing.
bool llavero_para_la_llave(const Aplicacion& app);
// The empty key field's hint: the configured key prefix and "…".
std::string pista_llave();
// "Llave guardada …" and the key's last four characters (all of a shorter key).
std::string linea_llave_guardada(std::string_view llave);
// Whether the key in use is a stored one the form may show and offer to
// delete: not one kept for this session only because no keyring took it.
bool muestra_llave_guardada(const EstadoAgente& e);

// The model combo's text: the `nombre` of the chosen id, else the id itself.
std::string texto_modelo_elegido(const EstadoAgente& e);
// The combo opens only when idle and a list is known.
bool selector_modelo_habilitado(const EstadoAgente& e);
// "Guardar" is enabled (and Enter submits) when the trimmed field is not
// blank and no fetch is pending.
bool puede_enviar_llave(const EstadoAgente& e);
// "Enviar" is enabled when the trimmed message is not blank.
bool puede_enviar_mensaje(const EstadoAgente& e);
std::string_view pista_mensaje(bool ocupado);

// The busy row: its status text, the whole seconds since the turn was sent
// (0 without a start), the seconds text (empty at 0) and the row's
// accessible label.
std::string texto_estado_ocupado(const EstadoAgente& e);
std::int64_t segundos_turno(const EstadoAgente& e, Instante ahora);
std::string texto_segundos(std::int64_t segundos);
std::string etiqueta_ocupado(const EstadoAgente& e);

// The text an entry copies (its text, or its summary).
const std::string& texto_de_entrada(const EntradaChat& entrada);

// ---- The busy dots ----

struct ColorPremultiplicado {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ColorPremultiplicado&) const = default;
};
// Dot k (0, 1, 2) at `t` seconds of the interface clock: the accent at a
// pulsing opacity, premultiplied, each channel rounded and clamped.
ColorPremultiplicado color_punto(double t, int k);

}  // namespace tolvani
