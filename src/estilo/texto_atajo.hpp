// Key glyphs written in the program's texts, turned into this platform's names.
#pragma once

#include <string>
#include <string_view>

namespace tolvani {

// Replaces ⌘ with "Ctrl+", ⇧ with "Shift+", ⌥ with "Alt+" and ⌫ with "Supr",
// one glyph after the other in that order; other characters stay.
std::string texto_atajo(std::string_view texto);

}  // namespace tolvani
