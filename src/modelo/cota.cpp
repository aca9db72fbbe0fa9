/*
 * Words the two ways a request runs out and keeps a Cota's account. cargar weighs the bytes
 * charged against the bound; paso and mirar_reloj look at the deadline, and each check also looks
 * at the process's live memory.
 */
#include "modelo/cota.hpp"

#include <algorithm>

#include "memoria/viva.hpp"
#include "texto/texto.hpp"

namespace tolvani {

std::string mensaje_tiempo_agotado(std::chrono::milliseconds t) {
    // Rounds up to whole seconds, at least one: 1500 ms gives 2 s, 0 ms gives 1 s.
    const auto s = std::max<std::int64_t>(1, (t.count() + 999) / 1000);
    return rellenar("Se agotó el tiempo de {} s de esta solicitud", {std::to_string(s)});
}

std::string mensaje_memoria_agotada(std::size_t bytes) {
    return rellenar("El programa es demasiado grande: pasaría de los {} bytes de memoria de esta solicitud",
                    {std::to_string(bytes)});
}

void Cota::cargar(std::size_t bytes) {
    // min keeps the room left from wrapping when usada_ already passes memoria_; a refused charge
    // leaves usada_ as it was.
    if (bytes > memoria_ - std::min(usada_, memoria_)) throw CotaAgotada(CotaAgotada::Motivo::Memoria, mensaje_memoria_agotada(memoria_));
    mirar_memoria();
    usada_ += bytes;
}

void Cota::paso() {
    // Without a deadline, paso checks neither clock nor memory.
    if (!fin_) return;
    mirar_memoria();
    if (++pasos_ % PASOS_RELOJ != 0) return;
    mirar_reloj();
}

void Cota::mirar_reloj() const {
    if (fin_ && Reloj::now() >= *fin_) throw CotaAgotada(CotaAgotada::Motivo::Tiempo, mensaje_tiempo_agotado(tiempo_));
    mirar_memoria();
}

void Cota::mirar_memoria() const {
    if (memoria_viva() > limite_vivo_ || (limite_vivo_ != SIZE_MAX && residente_excedida_si_crecio()))
        throw CotaAgotada(CotaAgotada::Motivo::Memoria, mensaje_memoria_agotada(memoria_));
}

std::size_t bytes_fuera(std::size_t capacidad) {
    // libstdc++ keeps up to 15 bytes inside the object.
    return capacidad > 15 ? bytes_bloque(capacidad + 1) : 0;
}

}  // namespace tolvani
