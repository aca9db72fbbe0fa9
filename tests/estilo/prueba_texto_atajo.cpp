/*
 * Checks that texto_atajo turns each modifier glyph into its key name and leaves every other
 * character, and the empty text, as it was.
 */
#include <gtest/gtest.h>

#include "estilo/texto_atajo.hpp"

namespace tolvani {
namespace {

TEST(TextoAtajo, CambiaCadaGlifoPorSuNombre) {
    const struct {
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {"Rehacer (⇧⌘Z)", "Rehacer (Shift+Ctrl+Z)"},
        {"Paso atrás (⇧F10)", "Paso atrás (Shift+F10)"},
        {"⌫", "Supr"},
        {"⌥⌘C ⌘⌘", "Alt+Ctrl+C Ctrl+Ctrl+"},
        {"Sin glifos: ⇒ ñ", "Sin glifos: ⇒ ñ"},
        {"", ""},
    };
    // The input is streamed into the failure message, so a failing check names its case.
    for (const auto& c : casos) EXPECT_EQ(texto_atajo(c.entrada), c.esperado) << c.entrada;
}

}  // namespace
}  // namespace tolvani
