// The editor's own path dialog: the rules behind it, with no drawing. It
// stands in for the system's file chooser wherever none can be shown, for
// open, save as, import and both exports, so no file action ends silently.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/aplicacion.hpp"

namespace tolvani {

// The longest name of one path component and of a whole path the system takes.
inline constexpr std::size_t MAX_BYTES_NOMBRE = 255;
inline constexpr std::size_t MAX_BYTES_RUTA = 4095;

// Asks the system's chooser for a path. When it cannot be shown, opens the
// editor's path dialog for `proposito` instead (the field filled with the
// starting folder and `nombre_propuesto`) and answers nothing; the dialog
// finishes the action once a path is accepted. `contenido`: an export's text.
std::optional<std::filesystem::path> elegir_ruta(Aplicacion& app, PropositoRuta proposito,
                                                 const std::optional<std::string>& titulo,
                                                 const FiltroArchivo& filtro, const std::string& nombre_propuesto,
                                                 std::string contenido = {});

// Where the dialog starts: the open file's folder, else the most recent
// file's, else the working folder, else the home folder.
std::filesystem::path carpeta_inicial(const Aplicacion& app);

// The path the field names (blanks around it dropped, "~" for the home
// folder, a relative path taken from the dialog's folder, ".tolvani" added
// for a save as "Guardar" adds it) or why it is refused: empty, too long, a
// folder, a folder that does not exist, a file to read that does not exist.
struct RevisionRuta {
    std::optional<std::filesystem::path> ruta;
    std::string rechazo;  // set when `ruta` is absent
};
RevisionRuta revisar_ruta(const DialogoRuta& d);

// "Aceptar" or Enter. A refused path keeps the dialog open with the reason;
// a file a save or export would replace is named first and replaced on a
// second "Aceptar" of the same path. An accepted path closes the dialog and
// carries out the action, which gives its own notice.
void aceptar_dialogo_ruta(Aplicacion& app);

// The folder the field points into: itself when it ends in "/", else the
// part before its last component; the dialog's folder when that is no folder.
std::filesystem::path carpeta_del_campo(const DialogoRuta& d);

// The names of the files with the dialog's extension in the folder the field
// points into, sorted, at most `maximo`, so a student can pick one.
std::vector<std::string> archivos_en_carpeta(const DialogoRuta& d, std::size_t maximo);
// The field with its last component replaced by `nombre` (a row picked).
void elegir_de_lista(DialogoRuta& d, const std::string& nombre);

}  // namespace tolvani
