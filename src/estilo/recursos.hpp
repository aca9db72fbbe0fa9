// Files built into the executable: the two Phosphor icon fonts and our logo.
#pragma once

#include <cstddef>
#include <span>

namespace tolvani::recursos {

extern const unsigned char ICONOS_REGULAR[];
extern const std::size_t ICONOS_REGULAR_TAM;
extern const unsigned char ICONOS_RELLENO[];
extern const std::size_t ICONOS_RELLENO_TAM;
extern const unsigned char LOGO_PNG[];
extern const std::size_t LOGO_PNG_TAM;

inline std::span<const unsigned char> iconos_regular() { return {ICONOS_REGULAR, ICONOS_REGULAR_TAM}; }
inline std::span<const unsigned char> iconos_relleno() { return {ICONOS_RELLENO, ICONOS_RELLENO_TAM}; }
inline std::span<const unsigned char> logo_png() { return {LOGO_PNG, LOGO_PNG_TAM}; }

}  // namespace tolvani::recursos
