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

bool PulsacionTecla::escribe(std::string_view n) const {
    return !n.empty() && !nombre.empty() && minusculas(nombre) == minusculas(n);
}

int EntradaMarco::veces_nombre(std::string_view nombre, bool con_repeticion) const {
    return static_cast<int>(std::count_if(pulsaciones.begin(), pulsaciones.end(), [&](const PulsacionTecla& p) {
        return (con_repeticion || !p.repeticion) && p.escribe(nombre);
    }));
}

Modificadores modificadores_de(const PulsacionTecla& p) { return {p.ctrl, p.shift, p.alt, p.super}; }

std::vector<EventoTeclado> ColaTeclado::tomar_marco(const std::function<bool(int)>& abajo, Modificadores antes) {
    esperando_ = false;
    std::vector<EventoTeclado> marco;
    // The keys this frame has changed or repeated, with the state it left them in.
    std::vector<std::pair<int, bool>> cambiadas;
    const auto estado = [&](int tecla) {
        for (const auto& [t, a] : cambiadas)
            if (t == tecla) return a;
        return abajo(tecla);
    };
    bool con_texto = false;
    bool con_pulsacion = false;
    bool solo_puntero = true;  // the frame holds nothing but moves of the pointer
    bool con_rueda = false;
    Modificadores mods = antes;
    while (!cola_.empty()) {
        const EventoTeclado& e = cola_.front();
        using T = EventoTeclado::Tipo;
        if (e.tipo == T::Raton) {
            // The press or release acts in a frame of its own, at its place, before the keys after it.
            if (marco.empty()) {
                marco.push_back(std::move(cola_.front()));
                cola_.pop_front();
            }
            break;
        }
        if (e.tipo == T::Puntero) {
            // Keys and turns taken already were made with the pointer where it was before.
            if (!solo_puntero) break;
        } else if (e.tipo == T::Rueda) {
            if (!solo_puntero && !con_rueda) break;
            con_rueda = true;
            solo_puntero = false;
        } else {
            // A key after a turn would change the modifiers the turn acts with (Ctrl zooms).
            if (con_rueda) break;
            if (e.tipo == T::Caracter) {
                // Text goes to the field that holds the keyboard once the keys before it have acted.
                if (!cambiadas.empty()) break;
                con_texto = true;
            } else {
                const bool baja = e.tipo == T::Pulsa;
                const bool estaba = estado(e.tecla.tecla);
                // A held key's repeat acts as its press does, once in a frame:
                // the widgets tell a repeat only by the frame it comes in.
                const bool actua = estaba != baja || (baja && e.tecla.repeticion);
                const Modificadores suyos = modificadores_de(e.tecla);
                if (suyos != mods && con_pulsacion) break;
                if (actua) {
                    const bool ya = std::any_of(cambiadas.begin(), cambiadas.end(),
                                                [&](const auto& c) { return c.first == e.tecla.tecla; });
                    if (ya || con_texto) break;
                    cambiadas.emplace_back(e.tecla.tecla, baja);
                }
                mods = suyos;
                con_pulsacion = con_pulsacion || baja;
            }
            solo_puntero = false;
        }
        marco.push_back(std::move(cola_.front()));
        cola_.pop_front();
    }
    return marco;
}

void PlanRepintado::pedir(Instante cuando) {
    if (!plazo_ || cuando < *plazo_) plazo_ = cuando;
}

void PlanRepintado::pedir_zona(Instante cuando, Zona zona) {
    if (!al_frente_) return;
    if (!plazo_zona_) {
        zona_ = zona;
    } else {
        zona_ = {std::min(zona_.x0, zona.x0), std::min(zona_.y0, zona.y0), std::max(zona_.x1, zona.x1),
                 std::max(zona_.y1, zona.y1)};
    }
    if (!plazo_zona_ || cuando < *plazo_zona_) plazo_zona_ = cuando;
}

void PlanRepintado::fijar_al_frente(bool si) {
    al_frente_ = si;
    if (!si) plazo_zona_.reset();
}

PlanRepintado::Espera PlanRepintado::espera(Instante ahora) const {
    if (toca_marco(ahora)) return {Modo::Ahora, {}};
    std::optional<Instante> p = plazo_;
    if (plazo_zona_ && (!p || *plazo_zona_ < *p)) p = plazo_zona_;
    if (p) return {Modo::Hasta, *p - ahora};
    return {Modo::Dormir, {}};
}

bool PlanRepintado::toca_marco(Instante ahora) const {
    return debidos_ > 0 || (plazo_ && *plazo_ <= ahora) || (plazo_zona_ && *plazo_zona_ <= ahora);
}

void PlanRepintado::empieza_marco(Instante ahora) {
    const bool entero = debidos_ > 0 || (plazo_ && *plazo_ <= ahora);
    if (debidos_ > 0) --debidos_;
    if (plazo_ && *plazo_ <= ahora) plazo_.reset();
    zona_marco_.reset();
    if (plazo_zona_ && *plazo_zona_ <= ahora) {
        // The animation is drawn in this frame; alone, it needs only its zone.
        if (!entero) zona_marco_ = zona_;
        plazo_zona_.reset();
    }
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
