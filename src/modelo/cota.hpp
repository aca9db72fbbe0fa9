// What one request of the protocol server may still spend while it reads,
// checks, lays out or writes out a program: a deadline and bytes of memory.
// Each stage charges what it keeps and looks at the clock as it goes; the
// first bound passed ends the stage with CotaAgotada, whose text names it.
// A default Cota bounds nothing (the editor and the command line).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "memoria/viva.hpp"

namespace tolvani {

// "Se agotó el tiempo de {} s de esta solicitud".
std::string mensaje_tiempo_agotado(std::chrono::milliseconds t);
// "El programa es demasiado grande: pasaría de los {} bytes de memoria de esta solicitud".
std::string mensaje_memoria_agotada(std::size_t bytes);

class CotaAgotada : public std::exception {
public:
    enum class Motivo { Tiempo, Memoria };
    CotaAgotada(Motivo motivo, std::string mensaje) : motivo_(motivo), mensaje_(std::move(mensaje)) {}
    const char* what() const noexcept override { return mensaje_.c_str(); }
    Motivo motivo() const { return motivo_; }
    const std::string& mensaje() const { return mensaje_; }

private:
    Motivo motivo_;
    std::string mensaje_;
};

class Cota {
public:
    using Reloj = std::chrono::steady_clock;

    Cota() = default;
    // Until `fin` (`tiempo` is what the request had in all, for the message)
    // and at most `memoria` bytes charged at once; and, whatever was
    // charged, until the process holds more than `limite_vivo` bytes
    // (memoria_viva), looked at with the clock.
    Cota(Reloj::time_point fin, std::chrono::milliseconds tiempo, std::size_t memoria,
         std::size_t limite_vivo = SIZE_MAX)
        : fin_(fin), tiempo_(tiempo), memoria_(memoria), limite_vivo_(limite_vivo) {}

    // Takes `bytes` more; throws once the total would pass the memory.
    void cargar(std::size_t bytes);
    // Gives back bytes no longer held.
    void soltar(std::size_t bytes) { usada_ = bytes < usada_ ? usada_ - bytes : 0; }
    // Throws once the deadline has passed or the process holds more than
    // its bound. The clock is read on every PASOS_RELOJ-th call, so a loop
    // may call it for each element; the memory's count on every call.
    void paso();
    // Reads the clock and the memory's count now (the process's resident
    // size as mirar_memoria reads it).
    void mirar_reloj() const;
    // Throws once the process holds more than the bound.
    void mirar_memoria() const;

    std::size_t usada() const { return usada_; }
    std::size_t memoria() const { return memoria_; }
    std::size_t limite_vivo() const { return limite_vivo_; }
    bool acotada() const { return fin_.has_value(); }

    static constexpr std::uint32_t PASOS_RELOJ = 256;

private:
    std::optional<Reloj::time_point> fin_;
    std::chrono::milliseconds tiempo_{0};
    std::size_t memoria_ = SIZE_MAX;
    std::size_t limite_vivo_ = SIZE_MAX;
    std::size_t usada_ = 0;
    std::uint32_t pasos_ = 0;
};

// Heap bytes a text holds beyond its own object (none while it fits inline),
// its block's header and rounding included: one of `capacidad` bytes, or `s`.
std::size_t bytes_fuera(std::size_t capacidad);
inline std::size_t bytes_fuera(const std::string& s) { return bytes_fuera(s.capacity()); }

// What the allocator takes for a block of `n` bytes: its 8-byte header, the
// whole rounded up to 16, at least 32. A short text or a list of one small
// element costs that much more than its bytes, and millions of them add up.
constexpr std::size_t bytes_bloque(std::size_t n) {
    const std::size_t b = (n + 8 + 15) & ~std::size_t{15};
    return b < 32 ? 32 : b;
}

// Room in `v` for one element more: when it is full, `c` (a Cota, or anything
// with cargar and soltar) is charged for the larger array, with its block's
// header, while both arrays are held, and the array grows by doubling, as it
// would anyway. A large old array goes back to the system at once: the
// allocator may have made it of free room in its heap rather than from the
// system, and freed there its pages would stay resident, uncounted, while
// the new one fills.
template <class T, class C>
void crecer_con_cargo(std::vector<T>& v, C& c) {
    if (v.size() != v.capacity()) return;
    const std::size_t antes = v.capacity();
    const std::size_t nueva = antes == 0 ? 1 : 2 * antes;
    c.cargar(bytes_bloque(nueva * sizeof(T)));
    v.reserve(nueva);
    c.soltar(antes == 0 ? 0 : bytes_bloque(antes * sizeof(T)));
    if (antes * sizeof(T) >= UMBRAL_BLOQUE_APARTE) devolver_lo_libre();
}

// Appends `x` to `v`; with a cota, charges it for the larger array
// (crecer_con_cargo) and for the `extra` bytes `x` holds itself, and looks
// at its clock.
template <class T>
void agregar_con_cota(std::vector<T>& v, T&& x, Cota* c, std::size_t extra) {
    if (c != nullptr) {
        c->paso();
        crecer_con_cargo(v, *c);
        c->cargar(extra);
    }
    v.push_back(std::move(x));
}

}  // namespace tolvani
