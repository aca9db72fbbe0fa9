// Whole-file replacement that a crash can never leave half-written: the bytes
// go to a new temporary file in the target's folder, which then takes the
// target's name.
#pragma once

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvani {

enum class ModoArchivo {
    Privado,  // 0600: settings, backup, stored key
    Publico,  // 0666 under the umask for a new file; a replaced file keeps its permission bits
};

// The code of a target that is a FIFO, a device or a socket, which is
// refused and left in place: ENXIO, what opening a socket (or a FIFO nobody
// reads) to write gives. The texts below say MENSAJE_NO_REGULAR instead, as
// the readers do.
inline constexpr int CODIGO_NO_REGULAR = ENXIO;

// Replaces the file at `ruta` with exactly `bytes`. Returns nothing on
// success, else the system's description of the failure (MENSAJE_NO_REGULAR
// for a FIFO, device or socket, left in place). The folder must
// exist; a symbolic link at `ruta` is replaced, never followed.
std::optional<std::string> escribir_atomico(const std::filesystem::path& ruta, std::string_view bytes,
                                            ModoArchivo modo);
// Same, giving the errno value of the failure (0 on success;
// CODIGO_NO_REGULAR for a FIFO, device or socket), for messages that show
// the code as well.
int escribir_atomico_codigo(const std::filesystem::path& ruta, std::string_view bytes, ModoArchivo modo);

// Same, for the entry `nombre` of the folder open as `carpeta` (a descriptor,
// O_PATH is enough): every step goes through that descriptor, so nothing
// swapped on the way to the folder can redirect the write. A target the user
// could not open for writing is refused with the system's text, as a plain
// write would be. Where the file system allows it the temporary file has no
// name until it is complete (O_TMPFILE), so a killed process leaves nothing
// behind; elsewhere a hidden named temporary file is used.
std::optional<std::string> escribir_atomico_en(int carpeta, const std::string& nombre, std::string_view bytes,
                                               ModoArchivo modo);

}  // namespace tolvani
