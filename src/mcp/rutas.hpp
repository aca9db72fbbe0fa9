// Paths of the project and the program arguments of the protocol tools.
// Every path argument passes through mcp_ruta_en_proyecto before the file
// system is touched, so no tool reads or writes outside the project root.
#pragma once

#include <filesystem>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/confinamiento.hpp"
#include "modelo/documento.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// A value, or the Spanish failure text.
template <class T>
struct ResultadoMcp {
    std::optional<T> valor;
    std::string error;  // set when `valor` is empty
    explicit operator bool() const { return valor.has_value(); }
};

// The path argument resolved inside the canonical project root, or
// "La ruta '{}' está fuera del proyecto ({})." Symbolic links are followed
// as far as the path exists; a path below a link whose folders do not exist
// yet is refused like any other way out. An argument holding a control
// character is refused first, naming the argument `nombre`, before the file
// system is asked anything.
ResultadoMcp<std::filesystem::path> mcp_ruta_en_proyecto(const std::filesystem::path& raiz,
                                                         std::string_view argumento);
// Same, for a file to be written: the extension (".tolvani", ".svg") is set
// on the lexical path first, then the result is checked. The root itself
// ("", ".") then names a file beside the project and is refused. No
// extension: any path, as above.
ResultadoMcp<std::filesystem::path> mcp_ruta_en_proyecto(const std::filesystem::path& raiz,
                                                         std::string_view argumento,
                                                         std::string_view extension,
                                                         std::string_view nombre = "ruta");

// The program from "programa" (an object, or a text holding one) or else the
// file named by "ruta", read within `cota`: its text and tree are charged to
// it while they are read (the text is let go afterwards; the tree stays
// charged), and a bound passed fails the load with the cota's text.
ProgramaLeido mcp_cargar_programa(const std::filesystem::path& raiz, const nlohmann::json& argumentos, Cota& cota);
ProgramaLeido mcp_cargar_programa(const std::filesystem::path& raiz, const nlohmann::json& argumentos);

// The "funcion" argument: nothing (run from Main), the stored name of the
// function it names, or "No existe la función '{}'".
ResultadoMcp<std::optional<std::string>> mcp_argumento_funcion(const std::vector<Funcion>& funciones,
                                                               const nlohmann::json& argumentos);

// Most entries a listing looks at; past it the listing stops, incomplete.
inline constexpr std::size_t MAX_ENTRADAS_LISTADO = 100000;

// Appends the ".tolvani" files of `carpeta` and its folders down to six
// levels below, sorted by path component by component. Never fails. A folder
// already entered on the way down (a link back to it) is not entered again.
// Returns false when it stopped at MAX_ENTRADAS_LISTADO.
bool listar_programas(const std::filesystem::path& carpeta, std::vector<std::filesystem::path>& rutas,
                      unsigned profundidad);
// Same, inside the project: every folder is opened from the root's
// descriptor and a link is followed only while it stays inside `raiz`.
bool listar_programas(const std::filesystem::path& carpeta, std::vector<std::filesystem::path>& rutas,
                      unsigned profundidad, const std::filesystem::path& raiz);

// The elements of a JSON array as texts (other values: compact JSON); any
// other value gives an empty list.
std::vector<std::string> lista_de_textos(const nlohmann::json& valor);

// The whole file (a path already resolved inside `raiz`) as UTF-8 text,
// opened from the root's descriptor, refusing anything but a regular file (a
// FIFO never blocks) and, unless `seguir_enlace_final`, a symbolic link as the
// last component. On failure returns false with the system's text in `error`.
bool leer_archivo_proyecto(const std::filesystem::path& raiz, const std::filesystem::path& ruta, std::string& texto,
                           std::string& error, bool seguir_enlace_final = false);
// The file itself, open for reading without blocking, or an empty descriptor
// and the system's text in `error`.
Descriptor abrir_archivo_proyecto(const std::filesystem::path& raiz, const std::filesystem::path& ruta,
                                  std::string& error, bool seguir_enlace_final = false);

// "El nombre es demasiado largo": a component longer than the system allows,
// or a path longer than PATH_MAX.
inline constexpr const char* MENSAJE_NOMBRE_LARGO = "El nombre es demasiado largo";

// The reason a file of the project could not be opened for reading, from
// the open's errno: a socket (or a device without a driver) gives ENXIO,
// which is no missing address but a file that is not regular.
std::string motivo_apertura(int error);

// `ruta` without the root's components in front, joined with "/" (the whole
// path when it does not start with the root).
std::filesystem::path ruta_relativa(const std::filesystem::path& raiz, const std::filesystem::path& ruta);

}  // namespace tolvani
