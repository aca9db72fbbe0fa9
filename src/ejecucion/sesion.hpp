// The controller's side of a run: starts the interpreter thread, steps it and
// answers its input requests, recording console, trace, counts and variables.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interprete/canal.hpp"
#include "interprete/estado.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

enum class EstadoSesion : std::uint8_t { EnPausa = 0, EsperandoEntrada = 1, Finalizado = 2, ConError = 3 };

enum class TipoLinea : std::uint8_t { Salida = 0, Entrada = 1, Nota = 2, Error = 3 };

// The request that an Entrada console line answered.
struct DatosEntrada {
    std::string destino;
    std::string mensaje;
    TipoDato tipo = TipoDato::Integer;
    bool operator==(const DatosEntrada&) const = default;
};

struct LineaConsola {
    std::string texto;
    std::optional<std::string> bloque;  // none for notes
    std::optional<DatosEntrada> entrada;
    std::uint64_t paso = 0;
    TipoLinea tipo = TipoLinea::Salida;
    bool operator==(const LineaConsola&) const = default;
};

struct EntradaTraza {
    std::string funcion;  // name of the function that ran the step
    std::string texto;
    std::string bloque;
    std::uint64_t paso = 0;
    TipoTraza tipo = TipoTraza::Declaracion;
    bool operator==(const EntradaTraza&) const = default;
};

struct PosicionSesion {
    std::string bloque;
    std::string funcion;  // id of the function
    bool operator==(const PosicionSesion&) const = default;
};

struct ErrorSesion {
    std::string mensaje;
    std::string bloque;
    bool operator==(const ErrorSesion&) const = default;
};

struct ResultadoBloque {
    std::uint64_t paso = 0;
    std::string texto;
    bool operator==(const ResultadoBloque&) const = default;
};

// Joins the interpreter thread when destroyed (after the channels closed).
class HiloInterprete {
public:
    HiloInterprete() = default;
    HiloInterprete(const HiloInterprete&) = delete;
    HiloInterprete& operator=(const HiloInterprete&) = delete;
    HiloInterprete(HiloInterprete&& o) noexcept;
    HiloInterprete& operator=(HiloInterprete&& o) noexcept;
    ~HiloInterprete() { unir(); }

    // Starts hilo_ejecucion on a thread named "interprete" with a 256 MiB
    // stack into `h`. Returns 0, or the system's error number when the thread
    // cannot be created (the channel ends are then closed).
    static int iniciar(HiloInterprete& h, Emisor<Evento> eventos, Receptor<Comando> comandos, Programa programa,
                       std::optional<std::string> funcion, std::uint64_t semilla);
    void unir();
    bool activo() const { return activo_; }

private:
    unsigned long hilo_ = 0;  // pthread_t
    bool activo_ = false;
};

// One run. Callers read the fields between operations; only the three
// operations below change them. Dropping it stops the run and joins its thread.
struct Sesion {
    Emisor<Comando> comandos;
    Receptor<Evento> eventos;
    Programa programa;
    std::vector<std::string> entradas;
    std::vector<LineaConsola> consola;
    std::vector<EntradaTraza> traza;  // at most MAX_TRAZA entries
    PilaVista pila_actual;    // variables at the current pause
    PilaVista pila_anterior;  // and at the one before
    std::optional<std::string> funcion_inicial;
    std::optional<PosicionSesion> posicion;
    std::optional<SolicitudEntrada> solicitud;
    std::optional<ErrorSesion> error;
    std::map<std::string, std::uint32_t> conteo;
    std::map<std::string, ResultadoBloque> resultados;
    std::map<std::string, bool> ramas;
    std::uint64_t semilla = 0;
    std::uint64_t pasos = 0;
    bool linea_abierta = false;
    EstadoSesion estado = EstadoSesion::EnPausa;

    HiloInterprete hilo;

    Sesion() = default;
    Sesion(Sesion&&) noexcept = default;
    Sesion& operator=(Sesion&& o) noexcept;
    ~Sesion();
    // Closes both channel ends and waits for the interpreter thread to end.
    void cerrar();
};

inline constexpr std::uint64_t LIMITE_PASOS = 1000000;
inline constexpr std::size_t MAX_TRAZA = 5000;

Sesion iniciar_sesion(Programa programa, std::uint64_t semilla, std::optional<std::string> funcion = std::nullopt);
void avanzar_sesion(Sesion& s);
// Up to `pasos` steps with one hand-over: leaves the Sesion exactly as that
// many avanzar_sesion calls would, stopping where single steps would stop (an
// input request, the end, an error, the step limit) or, with `paradas` (block
// ids), at the first pause before one of them.
void avanzar_sesion_hasta(Sesion& s, std::uint64_t pasos,
                          std::shared_ptr<const std::vector<std::string>> paradas = nullptr);
// The same for a caller that reads the variables only where the run waits
// (pila_actual at a pause or an input request): pila_anterior may be left
// empty, and the variables of the pauses passed are never taken.
void avanzar_sesion_sin_vistas(Sesion& s, std::uint64_t pasos);
void enviar_entrada(Sesion& s, std::string texto);
void procesar_eventos(Sesion& s);
void terminar_con_error(Sesion& s, const std::string& mensaje, const std::string& bloque);

}  // namespace tolvani
