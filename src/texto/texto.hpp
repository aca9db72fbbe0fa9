// Unicode text services shared by the whole system. Texts are UTF-8
// std::strings; lengths and positions count Unicode scalar values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvani {

// Decodes the scalar at `pos` and advances `pos`. Invalid bytes decode as
// U+FFFD one byte at a time, so a walk always ends.
char32_t siguiente_escalar(std::string_view s, std::size_t& pos);
std::vector<char32_t> a_escalares(std::string_view s);
void agregar_utf8(std::string& destino, char32_t c);
std::string escalar_a_utf8(char32_t c);
std::size_t contar_escalares(std::string_view s);

// What ends a shortened text.
inline constexpr std::string_view ELIPSIS = "\u2026";
// `t` when it has at most `maximo` characters, else its first `maximo` − 1
// and ELIPSIS (empty for 0). Reads no further than the cut, so a huge text
// costs no more than a short one.
std::string acortar_caracteres(std::string_view t, std::size_t maximo);
// Appends `s` to `destino` only as far as one byte past `tope` bytes in
// all: a text built piece by piece this way reads as the whole text up to
// `tope`, and shows by its length whether it goes on, without the rest of a
// huge piece copied.
void agregar_hasta(std::string& destino, std::string_view s, std::size_t tope);
// `texto` shortened to `ancho` as `medir` measures it, cut between
// characters and ended with ELIPSIS; whole when it fits or has at most
// `minimo` characters. With `paso` 1: its longest beginning that fits with
// ELIPSIS, never fewer than `minimo` characters in all (ELIPSIS alone for
// 1). With a larger `paso`, cut after cut while still too wide and longer
// than `minimo`: the first n − `paso` of its n characters (an ELIPSIS
// already added counts as one), any ELIPSIS left at their end dropped, and
// ELIPSIS appended.
// `medir` must never give a beginning more than the whole: only beginnings
// up to about twice what fits are measured, by halving, so a huge text
// costs what a short one does (with `paso` above 2 its characters are also
// counted once, without measuring).
std::string elidir(std::string_view texto, float ancho, const std::function<float(std::string_view)>& medir,
                   std::size_t paso = 1, std::size_t minimo = 1);

// The ends of a text's first characters, read only as far as asked.
class InicioTexto {
public:
    explicit InicioTexto(std::string_view t) : t_(t) {}
    // Whether the text has at least `n` characters (reads that far).
    bool tiene(std::size_t n);
    // Its first `n` characters; `tiene(n)` must have held.
    std::string_view primeros(std::size_t n) const { return t_.substr(0, n == 0 ? 0 : fines_[n - 1]); }
    // The characters read so far: all of them once `tiene` said no.
    std::size_t leidos() const { return fines_.size(); }

private:
    std::string_view t_;
    std::size_t pos_ = 0;
    std::vector<std::size_t> fines_;
};
// Where each of the last `n` characters of `t` begins (all of them when it
// has fewer), as a walk from its start finds them; reads only its end.
std::vector<std::size_t> inicios_finales(std::string_view t, std::size_t n);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool es_utf8_valido(std::string_view s);

// Exactly Unicode White_Space (not U+FEFF, U+200B, U+180E).
bool es_blanco(char32_t c);
std::string recortar(std::string_view s);
std::string recortar_inicio(std::string_view s);
std::string recortar_fin(std::string_view s);

// Identifier classes of the expression language.
bool es_inicio_identificador(char32_t c);  // ASCII letter, '_', Alphabetic
bool es_resto_identificador(char32_t c);   // also ASCII digits and Nd, Nl, No

// Full Unicode case mapping in the root locale, whatever the process locale.
std::string minusculas(std::string_view s);
std::string mayusculas(std::string_view s);
// The same, or none when the result would pass `maximo` bytes: then no more
// than maximo + 1 bytes were ever taken for it.
std::optional<std::string> minusculas_hasta(std::string_view s, std::size_t maximo);
std::optional<std::string> mayusculas_hasta(std::string_view s, std::size_t maximo);
// How many times minusculas ran on this thread: tests check that lookups
// by name fold each name once, not once per lookup.
std::uint64_t minusculas_hechas();

// Message templates: each "{}" takes the next argument in order. The
// template is always one of our literals; received texts are arguments.
std::string rellenar(std::string_view plantilla, std::initializer_list<std::string_view> args);

// The system's text for an errno value ("Permission denied").
std::string texto_errno(int e);

// What a run, a command or a protocol request ends with when memory runs out
// (or the run's memory budget would be passed).
inline constexpr const char* MENSAJE_SIN_MEMORIA = "Memoria insuficiente para continuar la ejecución";

}  // namespace tolvani
