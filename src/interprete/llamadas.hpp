// Calls of user functions, pause points, input requests and traces: the
// services that evaluation and block execution share on the interpreter thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interprete/estado.hpp"

namespace tolvani {

struct Expresion;

// Index of the first function whose key (clave_funcion: trimmed, lower-cased)
// equals the name's.
std::optional<std::size_t> indice_funcion(const std::vector<Funcion>& funciones, std::string_view nombre);
// The same, through the run's index (built once per run).
std::optional<std::size_t> indice_funcion(Interprete& it, std::string_view nombre);

// Checks the number of arguments and binds them in the caller's frame:
// scalar arguments are evaluated, array arguments are taken by reference.
ResultadoEjecucion<std::vector<Contenido>> enlazar_argumentos(Interprete& it, std::size_t funcion,
                                                              const std::vector<Expresion>& argumentos);

// Runs function `funcion` with its arguments (one Valor or Arreglo per
// parameter): start pause, body, end pause. The result is SinValor for a
// function without result type.
ResultadoEjecucion<Contenido> llamar_funcion(Interprete& it, std::size_t funcion, std::vector<Contenido> argumentos);

// Pause point `punto` (punto_de_pausa of `id`): sends Pausa and answers
// commands until Continuar, or inside a batch passes it without waiting.
ResultadoEjecucion<Hecho> pausar_en_punto(Interprete& it, const std::string& id, std::uint32_t punto);
// The number of a pause point of the program copy (numbering them all the
// first time).
std::uint32_t punto_de_pausa(Interprete& it, const std::string& id);

// Asks the controller for a required value of type `tipo` until a valid answer.
ResultadoEjecucion<Valor> pedir_dato(Interprete& it, const std::string& bloque, const std::string& destino,
                                     TipoDato tipo, const std::string& mensaje);

// Records a trace line for the running frame's function: sent with the next
// event, or inside a batch kept among the last lines until the batch ends.
void enviar_traza(Interprete& it, RegistroTraza&& r);

// Snapshot of one frame's variables, in creation order.
std::vector<VariableVista> instantanea_variables(Interprete& it, const Ambito& ambito);

// Runs a whole program (or one function alone, by id) on the calling thread;
// the body of the interpreter thread.
// With `plazo`, the run fails with its message once it is passed.
void hilo_ejecucion(Emisor<Evento> eventos, Receptor<Comando> comandos, Programa programa,
                    std::optional<std::string> funcion, std::uint64_t semilla,
                    std::shared_ptr<PlazoEjecucion> plazo = nullptr, Vistas vistas = Vistas::Ventana);
// The same on a program copy that the controller keeps as well: the trace
// records it is sent quote the copy's texts, read when the trace is.
void hilo_ejecucion(Emisor<Evento> eventos, Receptor<Comando> comandos, std::shared_ptr<const Programa> programa,
                    std::optional<std::string> funcion, std::uint64_t semilla,
                    std::shared_ptr<PlazoEjecucion> plazo = nullptr, Vistas vistas = Vistas::Ventana);

}  // namespace tolvani
