/*
 * A per-thread dark-theme flag: tema_oscuro reads it, fijar_tema_oscuro sets it.
 */
#include "diagrama/tema.hpp"

namespace tolvani {

namespace {
thread_local bool g_tema_oscuro = false;
}

bool tema_oscuro() { return g_tema_oscuro; }

void fijar_tema_oscuro(bool oscuro) { g_tema_oscuro = oscuro; }

}  // namespace tolvani
