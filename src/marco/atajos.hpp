// Steps 4 and 5 of the frame: the keyboard shortcuts and the program files
// dropped on the window. Both read only the frame's input snapshot, so they
// run in tests without a window.
#pragma once

#include <cstdint>

#include "app/aplicacion.hpp"
#include "app/plataforma.hpp"

namespace tolvani {

// GLFW's key codes for the keys the shortcuts name by position. Printable
// keys (letters, digits, "+", "=", "-") are matched by the character the
// user's layout gives them instead.
namespace tecla {
inline constexpr int ENTER = 257;
inline constexpr int BACKSPACE = 259;
inline constexpr int SUPRIMIR = 261;
inline constexpr int ESC = 256;
inline constexpr int F5 = 294;
inline constexpr int F6 = 295;
inline constexpr int F9 = 298;
inline constexpr int F10 = 299;
inline constexpr int ENTER_NUMERICO = 335;
}  // namespace tecla

// What the shortcuts did that later steps of the frame must know.
struct ResultadoAtajos {
    // Esc was spent closing the help window or an open list: nothing else
    // reacts to it.
    bool esc_tomado = false;
    // Esc closes the open list. The frame closes it once everything is
    // drawn, so a dialog beneath still finds a list open and keeps that Esc
    // from itself.
    bool cerrar_lista = false;
};

// Who holds the keyboard. The input box's field leaves the keys that type
// nothing to the window: a student may zoom, fit, leave the wide view or
// undo (while the field is empty) as the run waits. An open list (a
// combo's) takes Esc, which closes it and does nothing else; every other
// key acts as with the keyboard free.
enum class Teclado : std::uint8_t { Libre, CajaEntrada, Texto, Lista };

// The shortcut table, in its order. With a text field holding the keyboard
// only the run keys act. Does nothing while an editing dialog is open.
ResultadoAtajos atajos_teclado(Aplicacion& app, const EntradaMarco& entrada, Teclado teclado);

// The first dropped path whose extension is exactly "tolvani" is opened
// through pedir_accion; the others are ignored without a word.
void archivos_soltados(Aplicacion& app, const EntradaMarco& entrada);

}  // namespace tolvani
