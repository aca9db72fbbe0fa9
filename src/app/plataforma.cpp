#include "app/plataforma.hpp"

#include <algorithm>
#include <atomic>

#include "texto/texto.hpp"

namespace tolvani {

int EntradaMarco::veces(int tecla, bool con_repeticion) const {
    return static_cast<int>(std::count_if(pulsaciones.begin(), pulsaciones.end(), [&](const PulsacionTecla& p) {
        return p.tecla == tecla && (con_repeticion || !p.repeticion);
    }));
}

int EntradaMarco::veces_nombre(std::string_view nombre, bool con_repeticion) const {
    if (nombre.empty()) return 0;
    const std::string buscado = minusculas(nombre);
    return static_cast<int>(std::count_if(pulsaciones.begin(), pulsaciones.end(), [&](const PulsacionTecla& p) {
        return !p.nombre.empty() && (con_repeticion || !p.repeticion) && minusculas(p.nombre) == buscado;
    }));
}

void PlanRepintado::pedir(Instante cuando) {
    if (!plazo_ || cuando < *plazo_) plazo_ = cuando;
}

PlanRepintado::Espera PlanRepintado::espera(Instante ahora) const {
    if (toca_marco(ahora)) return {Modo::Ahora, {}};
    if (plazo_) return {Modo::Hasta, *plazo_ - ahora};
    return {Modo::Dormir, {}};
}

bool PlanRepintado::toca_marco(Instante ahora) const { return debidos_ > 0 || (plazo_ && *plazo_ <= ahora); }

void PlanRepintado::empieza_marco(Instante ahora) {
    if (debidos_ > 0) --debidos_;
    if (plazo_ && *plazo_ <= ahora) plazo_.reset();
}

namespace {
std::atomic<bool> g_despertar{false};
std::atomic<void (*)()> g_despertador{nullptr};
}  // namespace

void despertar_interfaz() {
    g_despertar.store(true);
    if (auto f = g_despertador.load()) f();
}

bool tomar_despertar() { return g_despertar.exchange(false); }

void fijar_despertador(void (*despertador)()) { g_despertador.store(despertador); }

}  // namespace tolvani
