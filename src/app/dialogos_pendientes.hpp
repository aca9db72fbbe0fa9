// The dialogs the editor's state asks for. A dialog is open exactly while its
// state is present in `Aplicacion`; the dialog host draws the present ones
// every frame and applies what they decide. The state opens them itself (a
// block inserted with its editor, a confirmation before a file action, the
// path dialog where no chooser can be shown), so their requests live here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/accion_archivo.hpp"
#include "app/puertos.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

struct DialogoBloque {
    Bloque bloque;       // the edited copy
    bool nuevo = false;  // inserted just before the editor opened: cancelling takes it out again
};

struct DialogoFuncion {
    Funcion funcion;     // the edited copy, body included
    bool nuevo = false;  // not yet in the program
};

struct DialogoPunto {
    IdBloque bloque;
    bool pausar = true;  // the dialog's switch "Pausar en este bloque"
    std::string condicion;
};

struct Confirmacion {
    std::string titulo;
    std::string pregunta;
    std::string texto;
    std::string boton;
    AccionArchivo accion;
    bool peligro = false;  // the confirming button in the error colour
};

// The editor's own path dialog, for a machine where no file chooser can be
// shown: one field with the whole path, for the file action in `proposito`.
enum class PropositoRuta : std::uint8_t { Abrir, Guardar, Importar, Exportar };
struct DialogoRuta {
    PropositoRuta proposito = PropositoRuta::Abrir;
    std::string titulo;                  // the chooser's title, or "Exportar"
    FiltroArchivo filtro;                // the chooser's filter: its name and extension
    std::filesystem::path carpeta;       // where a relative path starts
    std::string texto;                   // the path field
    std::optional<std::string> rechazo;  // why the last "Aceptar" was refused
    bool enfocar = false;                // the field takes the keyboard back (after a refusal)
    // The file the student was told exists; a second "Aceptar" on the same
    // path replaces it.
    std::optional<std::filesystem::path> reemplazo_avisado;
    std::string contenido;  // an export's text, written once a path is accepted
};

}  // namespace tolvani
