// In-memory stand-ins for the ports, for tests and headless runs.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/puertos.hpp"

namespace tolvani {

// A clock that moves only when told to, or by a set amount after every
// reading (`por_lectura`), like time passing while the caller works.
class RelojFalso final : public Reloj {
public:
    Instante ahora() const override {
        const Instante t = t_;
        t_ += por_lectura;
        return t;
    }
    void avanzar(Duracion d) { t_ += d; }
    void poner(Instante t) { t_ = t; }
    Duracion por_lectura{};

private:
    // Far from zero so that "now minus something" never underflows.
    mutable Instante t_ = Instante{} + std::chrono::hours(1000);
};

// The wall clock, fixed unless moved, and likewise able to move at every reading.
class RelojParedFalso final : public RelojPared {
public:
    InstantePared ahora() const override {
        const InstantePared t = t_;
        t_ += por_lectura;
        return t;
    }
    void avanzar(std::chrono::system_clock::duration d) { t_ += d; }
    void poner(InstantePared t) { t_ = t; }
    std::chrono::system_clock::duration por_lectura{};

private:
    // 2026-01-01 00:00:00 UTC.
    mutable InstantePared t_ = InstantePared{} + std::chrono::seconds(1767225600);
};

// Answers each dialog with the next queued reply (absent = cancelled) and
// records what was asked.
class DialogosFalsos final : public DialogosArchivo {
public:
    struct Llamada {
        bool guardar = false;
        std::optional<std::string> titulo;
        FiltroArchivo filtro;
        std::string nombre_propuesto;
    };
    std::deque<std::optional<std::filesystem::path>> respuestas;
    std::vector<Llamada> llamadas;
    // A machine with no chooser: every call answers nothing and says so.
    bool sin_programa = false;
    bool sin_selector() const override { return sin_programa; }

    std::optional<std::filesystem::path> abrir(const std::string& titulo,
                                               const FiltroArchivo& filtro) override {
        llamadas.push_back({false, titulo, filtro, {}});
        return siguiente();
    }
    std::optional<std::filesystem::path> guardar(const std::optional<std::string>& titulo,
                                                 const FiltroArchivo& filtro,
                                                 const std::string& nombre_propuesto) override {
        llamadas.push_back({true, titulo, filtro, nombre_propuesto});
        return siguiente();
    }

private:
    std::optional<std::filesystem::path> siguiente() {
        if (sin_programa || respuestas.empty()) return std::nullopt;
        auto r = std::move(respuestas.front());
        respuestas.pop_front();
        return r;
    }
};

class PortapapelesFalso final : public Portapapeles {
public:
    std::string texto;
    std::string leer() override { return texto; }
    void escribir(const std::string& t) override { texto = t; }
};

class VentanaFalsa final : public Ventana {
public:
    std::vector<std::string> titulos;      // every title sent, in order
    std::vector<Duracion> repintados;      // every repaint request, in order
    std::vector<FormaPuntero> cursores;    // every pointer shape sent, in order
    void poner_titulo(const std::string& t) override { titulos.push_back(t); }
    void pedir_repintado(Duracion tras) override { repintados.push_back(tras); }
    void poner_cursor(FormaPuntero f) override { cursores.push_back(f); }
};

// Records every address it is asked to open.
class EnlacesFalsos final : public AbridorEnlaces {
public:
    std::vector<std::string> abiertos;
    void abrir(const std::string& direccion) override { abiertos.push_back(direccion); }
};

// A keyring in memory; `disponible` false stands for a missing or locked one.
class ProtectorFalso final : public ProtectorLlave {
public:
    bool disponible = true;
    std::optional<std::string> secreto;
    std::optional<std::string> leer_secreto() override { return disponible ? secreto : std::nullopt; }
    bool guardar_secreto(const std::string& s) override {
        if (!disponible) return false;
        secreto = s;
        return true;
    }
    bool puede_haber_llavero() const override { return disponible; }
};

// Counts what it is asked to give back; `al_devolver`, when set, runs at
// each request (a test looks at the run as it was then).
class AsignadorFalso final : public Asignador {
public:
    int devoluciones = 0;
    std::function<void()> al_devolver;
    void devolver() override {
        ++devoluciones;
        if (al_devolver) al_devolver();
    }
};

// Ports made of fakes, with typed handles for the test to drive them.
struct PuertosFalsos {
    std::shared_ptr<RelojFalso> reloj = std::make_shared<RelojFalso>();
    std::shared_ptr<DialogosFalsos> dialogos = std::make_shared<DialogosFalsos>();
    std::shared_ptr<PortapapelesFalso> portapapeles = std::make_shared<PortapapelesFalso>();
    std::shared_ptr<VentanaFalsa> ventana = std::make_shared<VentanaFalsa>();
    std::shared_ptr<RelojParedFalso> reloj_pared = std::make_shared<RelojParedFalso>();
    std::shared_ptr<EnlacesFalsos> enlaces = std::make_shared<EnlacesFalsos>();
    std::shared_ptr<ProtectorFalso> protector = std::make_shared<ProtectorFalso>();
    std::shared_ptr<AsignadorFalso> asignador = std::make_shared<AsignadorFalso>();
    Puertos puertos() const {
        return {reloj, dialogos, portapapeles, ventana, reloj_pared, enlaces, protector, asignador};
    }
};

}  // namespace tolvani
