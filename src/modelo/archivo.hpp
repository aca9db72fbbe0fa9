// Whole-file replacement that a crash can never leave half-written: the bytes
// go to a new temporary file in the target's folder, which is then renamed
// over the target.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvani {

enum class ModoArchivo {
    Privado,  // 0600: settings, backup, stored key
    Publico,  // 0666 under the umask: documents and exports
};

// Replaces the file at `ruta` with exactly `bytes`. Returns nothing on
// success, else the system's description of the failure. The folder must
// exist; a symbolic link at `ruta` is replaced, never followed.
std::optional<std::string> escribir_atomico(const std::filesystem::path& ruta, std::string_view bytes,
                                            ModoArchivo modo);

}  // namespace tolvani
