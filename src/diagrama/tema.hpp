// The theme flag the block colours read: one per thread, so the windowless
// callers (protocol tools, command line) always draw in the light theme while
// the editor's interface thread follows the user's choice.
#pragma once

namespace tolvani {

// True for the dark theme; false on a thread that never set it.
bool tema_oscuro();
// Sets the calling thread's flag (the editor's aplicar_tema calls this).
void fijar_tema_oscuro(bool oscuro);

}  // namespace tolvani
