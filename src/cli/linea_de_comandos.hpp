// The executable's command line: validate, run, pseudocode, protocol server.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelo/tipos.hpp"

namespace tolvani {

extern const char* const TEXTO_USO;

// Does the work the first argument asks for and returns the exit code, or
// returns nothing when the window should open.
std::optional<int> ejecutar_linea_de_comandos(const std::vector<std::string>& args);

// Same, with the streams given (tests).
std::optional<int> ejecutar_linea_de_comandos(const std::vector<std::string>& args, std::istream& entrada,
                                              std::ostream& salida, std::ostream& errores);

nlohmann::json lista_funciones_cli(const std::vector<Funcion>& funciones);

// "--max-pasos": [+]digits, at most 2^64 - 1.
std::optional<std::uint64_t> leer_max_pasos(const std::string& texto);
// "--entradas": split at top-level commas, trimmed, one pair of matching quotes removed.
std::vector<std::string> leer_entradas(const std::string& texto);

}  // namespace tolvani
