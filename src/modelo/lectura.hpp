// Whole-file reading of program files, shared by the command line, the
// protocol tools and the editor's open, drop and import.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvani {

// The largest program file read anywhere: a device or an endless file stops
// here at once instead of filling the memory.
inline constexpr std::size_t MAX_BYTES_PROGRAMA = std::size_t{64} << 20;

// The reason given for a FIFO, device or socket where a file is read, and
// for a folder given by its path (the command line's).
inline constexpr const char* MENSAJE_NO_REGULAR = "No es un archivo regular";

// "El archivo supera el tamaño máximo de {} bytes" with the bound.
std::string mensaje_archivo_demasiado_grande();

// Why a path given from outside (a protocol argument, the command line, the
// editor's dialogs, drops and settings) is refused before any use: it holds a
// character below U+0020. The system calls stop at a NUL, so the name checked
// would not be the name used. "{quien} contiene un carácter de control
// (U+0000), que no se acepta en una ruta", naming the first such character;
// nothing for a path without one.
std::optional<std::string> rechazo_ruta_externa(std::string_view ruta, std::string_view quien);

struct OpcionesLectura {
    // Read pipes and FIFOs too. The command line sets it, so `tolvani
    // --validar /dev/stdin` and `<(…)` work; elsewhere only regular files
    // are read: a FIFO opened by the editor or the protocol server would
    // otherwise block it. Even so a FIFO is read only while it has a writer:
    // one nobody writes to is refused at once instead of waited on. A device
    // or socket is refused at once either way (one never ends, another
    // blocks).
    bool tuberias = false;
    // Refuse a final symbolic link (paths already confined by the caller).
    bool sin_enlaces = false;
};

// Reads the whole file as UTF-8 text, at most MAX_BYTES_PROGRAMA bytes. On
// failure returns false and puts the system's description of the failure,
// "No es un archivo regular" (a folder too), the size message or "El archivo
// no es texto UTF-8 válido" in `error`.
bool leer_texto_utf8(const std::filesystem::path& ruta, std::string& texto, std::string& error,
                     OpcionesLectura opciones = {});

// Same, from a descriptor already open for reading (left open). Without
// `tuberias` only a regular file is read; a descriptor opened with
// O_NONBLOCK is switched back to blocking reads (a FIFO's first, so that
// one without a writer is found out).
bool leer_texto_utf8_fd(int fd, std::string& texto, std::string& error, OpcionesLectura opciones = {});

}  // namespace tolvani
