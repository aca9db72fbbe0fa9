// Whole-file reading of program files, shared by the command line, the
// protocol tools and the editor's open, drop and import.
#pragma once

#include <filesystem>
#include <string>

namespace tolvani {

struct OpcionesLectura {
    // Read whatever the system opens (FIFOs, devices). The command line sets
    // it, so `tolvani --validar /dev/stdin` works; elsewhere only regular
    // files are read: a FIFO opened by the editor or the protocol server
    // would otherwise block it.
    bool cualquier_archivo = false;
    // Refuse a final symbolic link (paths already confined by the caller).
    bool sin_enlaces = false;
};

// Reads the whole file as UTF-8 text. On failure returns false and puts the
// system's description of the failure, "No es un archivo regular" or "El
// archivo no es texto UTF-8 válido" in `error`.
bool leer_texto_utf8(const std::filesystem::path& ruta, std::string& texto, std::string& error,
                     OpcionesLectura opciones = {});

}  // namespace tolvani
