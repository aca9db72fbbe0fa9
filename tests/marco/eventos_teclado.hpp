// Keyboard events as GLFW reports them on a US layout, and the mouse's, for
// tests that fill the window's input queue by hand.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <GLFW/glfw3.h>

#include "app/plataforma.hpp"

namespace tolvani::prueba {

// GLFW's codes of the keys used below, from GLFW itself: the shortcuts'
// own copies of them are checked against these.
namespace codigo {
inline constexpr int ESPACIO = GLFW_KEY_SPACE;
inline constexpr int IGUAL = GLFW_KEY_EQUAL;
inline constexpr int TAB = GLFW_KEY_TAB;
inline constexpr int F5 = GLFW_KEY_F5;
inline constexpr int F10 = GLFW_KEY_F10;
inline constexpr int SHIFT = GLFW_KEY_LEFT_SHIFT;
inline constexpr int CTRL = GLFW_KEY_LEFT_CONTROL;
inline constexpr int FIN = GLFW_KEY_END;
inline constexpr int IZQUIERDA = GLFW_KEY_LEFT;
}  // namespace codigo

inline constexpr Modificadores SIN_MODS{};
inline constexpr Modificadores MOD_CTRL{.ctrl = true};
inline constexpr Modificadores MOD_SHIFT{.shift = true};

inline EventoTeclado evento_tecla(EventoTeclado::Tipo tipo, int tecla, Modificadores m, bool repeticion = false) {
    EventoTeclado e;
    e.tipo = tipo;
    e.tecla.tecla = tecla;
    e.tecla.repeticion = repeticion;
    e.tecla.ctrl = m.ctrl;
    e.tecla.shift = m.shift;
    e.tecla.alt = m.alt;
    e.tecla.super = m.super;
    // Letters and digits name themselves on the layout, as shortcuts match them.
    if (tipo == EventoTeclado::Tipo::Pulsa && tecla >= '0' && tecla <= 'Z')
        e.tecla.nombre = std::string(1, static_cast<char>(tecla >= 'A' ? tecla - 'A' + 'a' : tecla));
    if (tipo == EventoTeclado::Tipo::Pulsa && tecla == codigo::IGUAL) e.tecla.nombre = "=";
    return e;
}
inline EventoTeclado baja(int tecla, Modificadores m = SIN_MODS) {
    return evento_tecla(EventoTeclado::Tipo::Pulsa, tecla, m);
}
inline EventoTeclado repite(int tecla, Modificadores m = SIN_MODS) {
    return evento_tecla(EventoTeclado::Tipo::Pulsa, tecla, m, true);
}
inline EventoTeclado sube(int tecla, Modificadores m = SIN_MODS) {
    return evento_tecla(EventoTeclado::Tipo::Suelta, tecla, m);
}
inline EventoTeclado tecleado(char32_t c) {
    EventoTeclado e;
    e.tipo = EventoTeclado::Tipo::Caracter;
    e.caracter = c;
    return e;
}

// The primary button going down (or up) with the pointer at (x, y).
inline EventoTeclado raton(bool abajo = true, float x = 0.0f, float y = 0.0f) {
    EventoTeclado e;
    e.tipo = EventoTeclado::Tipo::Raton;
    e.abajo = abajo;
    e.x = x;
    e.y = y;
    return e;
}
// A click of the primary button at (x, y): down and up.
inline std::vector<EventoTeclado> clic(float x, float y) { return {raton(true, x, y), raton(false, x, y)}; }
// The pointer moved to (x, y).
inline EventoTeclado mueve(float x, float y) {
    EventoTeclado e;
    e.tipo = EventoTeclado::Tipo::Puntero;
    e.x = x;
    e.y = y;
    return e;
}
// The pointer gone from the window.
inline EventoTeclado fuera() {
    EventoTeclado e;
    e.tipo = EventoTeclado::Tipo::Puntero;
    e.fuera = true;
    return e;
}
// The wheel turned `muescas` notches.
inline EventoTeclado rueda(float muescas) {
    EventoTeclado e;
    e.tipo = EventoTeclado::Tipo::Rueda;
    e.rueda = muescas;
    return e;
}
// The events stamped as made `tras` after the clock's start.
inline std::vector<EventoTeclado> hechos(std::vector<EventoTeclado> v, std::chrono::milliseconds tras) {
    for (EventoTeclado& e : v) e.instante = Instante{} + tras;
    return v;
}

// A key struck: down and up.
inline std::vector<EventoTeclado> golpe(int tecla, Modificadores m = SIN_MODS) { return {baja(tecla, m), sube(tecla, m)}; }

// A key struck with a modifier key held around it (Ctrl+A, Shift+F10).
inline std::vector<EventoTeclado> con_modificador(int modificador, Modificadores m, int tecla) {
    return {baja(modificador, m), baja(tecla, m), sube(tecla, m), sube(modificador, SIN_MODS)};
}

// The events of `texto` typed key by key (ASCII letters, digits, blanks and
// "+"): each key down, its character, the key up, with Shift around the
// keys that need it.
inline std::vector<EventoTeclado> teclear(std::string_view texto) {
    std::vector<EventoTeclado> v;
    for (const char c : texto) {
        const bool mayuscula = c >= 'A' && c <= 'Z';
        const bool con_shift = mayuscula || c == '+';
        const int tecla = c == ' '                ? codigo::ESPACIO
                          : c == '+'              ? codigo::IGUAL
                          : c >= 'a' && c <= 'z' ? c - 'a' + 'A'
                                                  : c;
        const Modificadores m = con_shift ? MOD_SHIFT : SIN_MODS;
        if (con_shift) v.push_back(baja(codigo::SHIFT, m));
        v.push_back(baja(tecla, m));
        v.push_back(tecleado(static_cast<char32_t>(c)));
        v.push_back(sube(tecla, m));
        if (con_shift) v.push_back(sube(codigo::SHIFT, SIN_MODS));
    }
    return v;
}

// The sequences one after the other.
inline std::vector<EventoTeclado> juntar(std::initializer_list<std::vector<EventoTeclado>> partes) {
    std::vector<EventoTeclado> v;
    for (const auto& p : partes) v.insert(v.end(), p.begin(), p.end());
    return v;
}

}  // namespace tolvani::prueba
