// The icons the interface draws: code points of the Phosphor icon family
// (regular style in the "iconos" fonts, fill style in "iconos-relleno"). Only
// these glyphs are baked into the atlas; a new icon is added here.
#pragma once

#include <array>

namespace tolvani {

// UTF-8 texts of one glyph each, ready for ImGui.
inline constexpr const char* ICONO_REHACER = "\uE036";          // arrow-clockwise
inline constexpr const char* ICONO_DESHACER = "\uE038";         // arrow-counter-clockwise
inline constexpr const char* ICONO_EJECUTAR = "\uE3D0";         // play (the family's play glyph)
inline constexpr const char* ICONO_VISTA_NORMAL = "\uE09E";     // arrows-in-simple
inline constexpr const char* ICONO_VISTA_AMPLIA = "\uE0A6";     // arrows-out-simple
inline constexpr const char* ICONO_EJEMPLOS = "\uE0E6";         // book-open
inline constexpr const char* ICONO_DOBLE_IZQUIERDA = "\uE128";  // caret-double-left
inline constexpr const char* ICONO_DOBLE_DERECHA = "\uE12A";    // caret-double-right
inline constexpr const char* ICONO_ABAJO = "\uE136";            // caret-down
inline constexpr const char* ICONO_ARRIBA = "\uE13C";           // caret-up
inline constexpr const char* ICONO_HECHO = "\uE182";            // check
inline constexpr const char* ICONO_CIRCULO = "\uE18A";          // circle
inline constexpr const char* ICONO_COPIAR = "\uE1CA";           // copy
inline constexpr const char* ICONO_ARCHIVO = "\uE230";          // file
inline constexpr const char* ICONO_GUARDAR = "\uE248";          // floppy-disk
inline constexpr const char* ICONO_ABRIR = "\uE256";            // folder-open
inline constexpr const char* ICONO_UNIR = "\uE280";             // git-merge
inline constexpr const char* ICONO_IMAGEN = "\uE2CA";           // image
inline constexpr const char* ICONO_LLAVE = "\uE2D6";            // key
inline constexpr const char* ICONO_RAYO = "\uE2DE";             // lightning
inline constexpr const char* ICONO_LISTA = "\uE2F0";            // list
inline constexpr const char* ICONO_MENOS = "\uE32A";            // minus
inline constexpr const char* ICONO_LUNA = "\uE330";             // moon
inline constexpr const char* ICONO_PAUSA = "\uE39E";            // pause
inline constexpr const char* ICONO_LAPIZ = "\uE3B4";            // pencil-simple
inline constexpr const char* ICONO_MAS = "\uE3D4";              // plus
inline constexpr const char* ICONO_CHINCHETA = "\uE3E2";        // push-pin
inline constexpr const char* ICONO_AYUDA = "\uE3E8";            // question
inline constexpr const char* ICONO_BLOQUES = "\uE464";          // squares-four
inline constexpr const char* ICONO_DETENER = "\uE46C";          // stop
inline constexpr const char* ICONO_SOL = "\uE472";              // sun
inline constexpr const char* ICONO_BASURA = "\uE4A6";           // trash
inline constexpr const char* ICONO_ADVERTENCIA = "\uE4E2";      // warning-circle
inline constexpr const char* ICONO_CERRAR = "\uE4F6";           // x
inline constexpr const char* ICONO_PASO_ATRAS = "\uE5A4";       // skip-back
inline constexpr const char* ICONO_PASO_ADELANTE = "\uE5A6";    // skip-forward
inline constexpr const char* ICONO_DEPURAR = "\uE5F4";          // bug
inline constexpr const char* ICONO_AJUSTAR = "\uE626";          // frame-corners
inline constexpr const char* ICONO_VELOCIDAD = "\uE628";        // gauge
inline constexpr const char* ICONO_AGENTE = "\uE762";           // robot
inline constexpr const char* ICONO_CORTAR = "\uEAE0";           // scissors
inline constexpr const char* ICONO_CONSOLA = "\uEAE8";          // terminal-window
inline constexpr const char* ICONO_EXPORTAR = "\uEAF0";         // export
inline constexpr const char* ICONO_FUNCIONES = "\uEBE4";        // function
inline constexpr const char* ICONO_LIMPIAR = "\uEC54";          // broom

// Every code point above, for the atlas and its test.
inline constexpr std::array<char16_t, 45> ICONOS_USADOS = {
    0xE036, 0xE038, 0xE3D0, 0xE09E, 0xE0A6, 0xE0E6, 0xE128, 0xE12A, 0xE136, 0xE13C, 0xE182, 0xE18A,
    0xE1CA, 0xE230, 0xE248, 0xE256, 0xE280, 0xE2CA, 0xE2D6, 0xE2DE, 0xE2F0, 0xE32A, 0xE330, 0xE39E,
    0xE3B4, 0xE3D4, 0xE3E2, 0xE3E8, 0xE464, 0xE46C, 0xE472, 0xE4A6, 0xE4E2, 0xE4F6, 0xE5A4, 0xE5A6,
    0xE5F4, 0xE626, 0xE628, 0xE762, 0xEAE0, 0xEAE8, 0xEAF0, 0xEBE4, 0xEC54,
};

}  // namespace tolvani
