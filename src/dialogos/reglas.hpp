// What the dialogs decide, apart from their drawing: outcomes, the opening
// guard, the checks and the acceptances. No ImGui here; the host and the
// bodies call these, and the tests drive them directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/aplicacion.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// ---- Identities and window sizes ----

// In the order the host handles (and stacks) them: the last one drawn is on top.
// The path dialog stands in for a file chooser, so it sits above all.
enum class Dialogo : std::uint8_t { Bloque = 0, Funcion, Confirmar, Punto, Ayuda, Ruta };
inline constexpr std::array<Dialogo, 6> ORDEN_DIALOGOS = {Dialogo::Bloque, Dialogo::Funcion, Dialogo::Confirmar,
                                                          Dialogo::Punto,  Dialogo::Ayuda,   Dialogo::Ruta};

// "dialogo-bloque", "dialogo-funcion", "dialogo-confirmar", "dialogo-punto", "ayuda", "dialogo-ruta".
const char* id_dialogo(Dialogo d);
// The content width W: 520, 640, 420, 500, 540, 560.
float ancho_dialogo(Dialogo d);

// ---- Window geometry ----

struct GeometriaDialogo {
    float ancho_contenido = 0;  // min(w − 96, W)
    float alto_maximo = 0;      // h − 88
    float alto_cuerpo = 0;      // the scrolling body: max(h − 88 − 80, 120)
    float ancho_cuerpo = 0;     // what a body lays out in: the content width − 12
};
GeometriaDialogo geometria_dialogo(float ancho_ventana, float alto_ventana, float ancho_dialogo);

// How far a centred row of `ancho_fila` is shifted right in `disponible`;
// never below 0.
float desplazamiento_centrado(float disponible, float ancho_fila);

// ---- Outcomes ----

enum class Desenlace : std::uint8_t { Abierto, Aceptado, Cerrado };

// What a dialog's buttons and keys raised during its frame.
struct Banderas {
    bool aceptar = false;   // accept or confirm ("Aceptar", "Crear", the confirm button, Enter)
    bool cancelar = false;  // "Cancelar" (the block editor's comes through the per-id memory)
    bool cerrar = false;    // the title row's close button
    bool quitar = false;    // the breakpoint dialog's "Quitar"
};

// The frames a dialog has been shown in a row: the frame it opened and the
// last frame it was drawn.
struct MarcaVisto {
    std::uint64_t primero = 0;
    std::uint64_t ultimo = 0;
    bool operator==(const MarcaVisto&) const = default;
};
// The record after drawing in frame `marco`: a dialog not drawn in the
// previous frame starts again at `marco`.
MarcaVisto marcar_visto(std::optional<MarcaVisto> previa, std::uint64_t marco);
// Backdrop presses and Esc wait this many frames after the opening.
inline constexpr std::uint64_t MARCOS_GUARDA = 3;
bool cierre_admitido(const MarcaVisto& marca, std::uint64_t marco);

// The modal's close request: a press on the backdrop, or Esc while this
// dialog is the topmost and no popup list is open.
bool pedido_cierre(bool fondo_pulsado, bool escape, bool superior, bool lista_abierta);

// Acceptance comes first; an accepted dialog closes too. `bloqueado`: the
// function editor's error text or the breakpoint dialog's unparseable
// condition, which make an accept flag count for nothing.
Desenlace decidir(Dialogo d, const Banderas& b, bool cierre_honrado, bool bloqueado = false);

// ---- Kinds in the block editor ----

// Read from the kind's row of TIPOS_BLOQUE.
std::string_view encabezado_tipo(IndiceTipo t);   // "Declarar" … "Comentario"
std::string_view descripcion_tipo(IndiceTipo t);

// ---- Name buttons ----

// Expression fields offer at most this many names.
inline constexpr std::size_t MAX_NOMBRES_EXPRESION = 14;
std::span<const std::string> nombres_de_expresion(const std::vector<std::string>& nombres);
// An expression field's name button: one space first unless the text is
// empty or already ends in a space, then the name.
void agregar_nombre(std::string& texto, std::string_view nombre);

// ---- Block editor ----

// The function the editor's names come from: the first that holds the
// block, else the visible one, else the first.
const Funcion& funcion_del_bloque(const Programa& p, const IdBloque& bloque, const IdBloque& visible);
// Every function but Main, in program order: a view of the program, not a
// copy, so a frame of the dialog costs the same whatever their number.
std::span<const Funcion> funciones_llamables(const Programa& p);

// Moves `editado` over the first block with its id (functions in program
// order, depth first). False, and nothing changed, when none has it.
bool reemplazar_bloque(const IdBloque& id, Bloque editado, std::vector<Funcion>& funciones);

// "Aceptar": an existing block stops the run and takes an undo snapshot;
// a new one already has its snapshot from the insertion. Only the fields the
// dialog edits are written: id, breakpoint and child lists stay as they are
// in the program now, so changes made meanwhile are never reverted.
void aceptar_bloque(Aplicacion& app, Bloque copia, bool nuevo);

// Closing without accepting. A new block is taken out again: by `deshacer`
// when the insertion is still the last change, else by an edit of its own
// that removes only that block (another change made meanwhile stays).
void cancelar_bloque(Aplicacion& app, const Bloque& copia, bool nuevo);

// ---- Function editor ----

// The first failing check, in order: name, repeated name (another function,
// lower-cased), a parameter's name, the return variable.
std::optional<std::string> error_funcion(const Funcion& copia, const std::vector<Funcion>& funciones);
// "Agregar parámetro": "p{n + 1}", Entero, not an array.
void agregar_parametro(std::vector<Param>& params);
// Appends the function, or rewrites the signature of the one with its id
// keeping that one's current body and renaming the calls of its old name.
void aceptar_funcion(Aplicacion& app, Funcion copia);

// ---- Breakpoint dialog ----

// The parser's message for a condition that is not blank.
std::optional<std::string> mensaje_condicion(std::string_view condicion);
// "Aceptar" and Enter work without a message, or with the switch off.
bool punto_aceptable(bool pausar, const std::optional<std::string>& mensaje);
// Writes the breakpoint: on when switched on and not removed, with the
// trimmed condition (else none). Counts as a change but takes no snapshot,
// sets no backup and leaves a run going. False when the block is gone.
bool aplicar_punto(Aplicacion& app, const DialogoPunto& punto, bool quitar);

}  // namespace tolvani
