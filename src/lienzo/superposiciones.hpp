// The run overlays of one canvas frame, built without ImGui: validation
// findings (through the validation cache), per-block counts and the value
// texts that "Depurar" shows. The painter borrows all of them for the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/aplicacion.hpp"
#include "app/cache_validacion.hpp"
#include "depuracion/anotaciones.hpp"
#include "lienzo/pintor.hpp"

namespace tolvani {

// Longest texts, in characters: a result pill, a declare block's values, the
// current block's text, and each side of its arrow.
inline constexpr std::size_t LARGO_RESULTADO = 42;
inline constexpr std::size_t LARGO_DECLARADOS = 60;
inline constexpr std::size_t LARGO_ACTUAL = 70;
inline constexpr std::size_t LARGO_LADO_ACTUAL = 50;

// How fresh a result recorded at step `paso` is while the run stands at step
// `pasos`: 1.0 for its step and the next, then fading to 0.35 at 26 steps.
// A result recorded after `pasos` counts as age 0.
float frescura(std::uint64_t pasos, std::uint64_t paso);

// One text per non-empty piece of a declare block's name list: "a: aún no"
// before the declaration ran, "a=3", "a=—" without a value, "v=[—, 5, —]".
// The name shows as written; the look-up ignores case. An array's element
// list stops once its text is certainly longer than `tope` characters (the
// caller cuts it there anyway).
std::vector<std::string> texto_valores(const std::vector<std::string>& piezas, const TablaValores& variables,
                                       std::size_t tope = LARGO_DECLARADOS);

// For a declare block whose id is in `del_visible` (the visible function's
// block ids): its values joined with " · ", cut to 60, fully fresh, in place
// of any result of the same block.
void valores_declarados(const Bloque& b, const std::unordered_set<std::string_view>& del_visible,
                        const TablaValores& variables, std::unordered_map<IdBloque, ValorSuperpuesto>& valores);

// The current block's text with the values put in ("x + 1   →   3 + 1"), or
// the expression alone when nothing was replaced; absent for the kinds that
// show none (plain declare, input, comment) or with nothing to show.
std::optional<std::string> texto_actual(const Bloque& b, const TablaValores& variables);

// The value overlays of a run over `programa`, whose visible function is the
// one with id `funcion_visible` (else the first). `ramas` is borrowed from
// the run.
SuperposicionDepuracion superposicion_depuracion(const Programa& programa, std::string_view funcion_visible,
                                                 const Sesion& sesion);

// What the painter gets from the run overlays for one frame; the pointers
// borrow from the application state and stay valid until it changes. The
// value overlays are built again only when the program, the visible
// function or the run moved on (memoria_lienzo keeps them): a frame that
// only moves the pointer or the view reads the same texts.
struct DatosSuperposicion {
    const ErroresValidacion* errores = nullptr;
    const std::map<std::string, std::uint32_t>* conteos = nullptr;
    const SuperposicionDepuracion* superposicion = nullptr;
};
DatosSuperposicion datos_superposicion(Aplicacion& app);
// The same with the validator given (tests count its calls).
DatosSuperposicion datos_superposicion(Aplicacion& app, const Validador& validar);

}  // namespace tolvani
