// Types of the application state whose behaviour belongs to the window frame,
// the dialogs and the assistant. They are declared here, with the state, so
// that the state is complete; the modules that own them fill in their use.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/puertos.hpp"
#include "ejecucion/presupuesto.hpp"
#include "herramientas/resultado.hpp"
#include "interprete/canal.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

struct Aplicacion;

// A point in screen pixels.
struct Punto2 {
    float x = 0;
    float y = 0;
    bool operator==(const Punto2&) const = default;
};

// ---- Window frame and panels ----

// Tab of the right side bar.
enum class Pestana : std::uint8_t { Variables = 0, Agente, Traza, Codigo, Referencia };

// The one popup menu of the window.
namespace menu {
struct InsertarBloque {
    Ubicacion ubicacion;
    Punto2 punto;
};
struct Bloque {
    IdBloque id;  // a terminal id offers only the function editor
    Punto2 ancla;
};
struct Archivo {
    Punto2 ancla;
};
struct Ejemplos {
    Punto2 ancla;
};
}  // namespace menu
using MenuAbierto = std::variant<menu::InsertarBloque, menu::Bloque, menu::Archivo, menu::Ejemplos>;

// A one-shot action chosen in a menu, run after the menu is drawn. Each
// carries copies of what it needs, taken when its row was drawn, so a
// later change of the program cannot reach into it.
namespace accion_menu {
struct InsertarBloque {
    Ubicacion ubicacion;
    IndiceTipo tipo = IndiceTipo::Declarar;
    bool operator==(const InsertarBloque&) const = default;
};
struct Pegar {
    Ubicacion ubicacion;
    Bloque bloque;  // the clipboard block as it was in that frame
    bool operator==(const Pegar&) const = default;
};
struct EditarFuncion {
    Funcion funcion;  // the visible function as it was in that frame
    bool operator==(const EditarFuncion&) const = default;
};
struct EditarBloque {
    IdBloque id;
    bool operator==(const EditarBloque&) const = default;
};
struct Duplicar {
    IdBloque id;
    bool operator==(const Duplicar&) const = default;
};
struct Copiar {
    IdBloque id;
    bool operator==(const Copiar&) const = default;
};
struct Cortar {
    IdBloque id;
    bool operator==(const Cortar&) const = default;
};
struct PuntoInterrupcion {
    IdBloque id;
    bool operator==(const PuntoInterrupcion&) const = default;
};
struct Eliminar {
    IdBloque id;
    bool operator==(const Eliminar&) const = default;
};
struct AbrirReciente {
    std::filesystem::path ruta;
    bool operator==(const AbrirReciente&) const = default;
};
struct AbrirEjemplo {
    std::size_t indice = 0;  // into EJEMPLOS
    bool operator==(const AbrirEjemplo&) const = default;
};
struct Nuevo {
    bool operator==(const Nuevo&) const = default;
};
struct Abrir {
    bool operator==(const Abrir&) const = default;
};
struct Guardar {
    bool operator==(const Guardar&) const = default;
};
struct ExportarComo {
    bool operator==(const ExportarComo&) const = default;
};
struct ImportarFunciones {
    bool operator==(const ImportarFunciones&) const = default;
};
struct ExportarSvg {
    bool operator==(const ExportarSvg&) const = default;
};
struct ExportarPseudocodigo {
    bool operator==(const ExportarPseudocodigo&) const = default;
};
struct CambiarTema {
    bool operator==(const CambiarTema&) const = default;
};
}  // namespace accion_menu
using AccionDiferida =
    std::variant<accion_menu::InsertarBloque, accion_menu::Pegar, accion_menu::EditarFuncion,
                 accion_menu::EditarBloque, accion_menu::Duplicar, accion_menu::Copiar, accion_menu::Cortar,
                 accion_menu::PuntoInterrupcion, accion_menu::Eliminar, accion_menu::AbrirReciente,
                 accion_menu::AbrirEjemplo, accion_menu::Nuevo, accion_menu::Abrir, accion_menu::Guardar,
                 accion_menu::ExportarComo, accion_menu::ImportarFunciones, accion_menu::ExportarSvg,
                 accion_menu::ExportarPseudocodigo, accion_menu::CambiarTema>;

// What is being dragged: a palette kind or a block of the program.
namespace arrastre {
struct Paleta {
    IndiceTipo tipo;
};
struct Bloque {
    IdBloque id;
};
}  // namespace arrastre
using Arrastre = std::variant<arrastre::Paleta, arrastre::Bloque>;

// ---- Files ----

// An action that may replace or change the current program; the variant
// index is the action's number.
namespace accion {
struct Nuevo {};
struct Ejemplo {
    std::size_t indice = 0;  // into EJEMPLOS, below 6
};
struct Abrir {};
struct AbrirRuta {
    std::filesystem::path ruta;
};
struct EliminarFuncion {
    IdBloque funcion;  // id, not name
};
}  // namespace accion
using AccionArchivo =
    std::variant<accion::Nuevo, accion::Ejemplo, accion::Abrir, accion::AbrirRuta, accion::EliminarFuncion>;

// ---- Dialogs ----
// A dialog is open exactly while its state is present; the dialog host
// draws the present ones every frame and applies what they decide.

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

// ---- Assistant ----

struct ModeloDisponible {
    std::string id;
    std::string nombre;
};

namespace chat {
struct Usuario {
    std::string texto;  // the message as sent, trimmed
};
struct Sistema {
    std::string texto;
};
struct Respuesta {
    std::string texto;
};
struct Accion {
    std::string resumen;
    bool es_error = false;
};
struct Fallo {
    std::string texto;
};
}  // namespace chat
using EntradaChat = std::variant<chat::Usuario, chat::Sistema, chat::Respuesta, chat::Accion, chat::Fallo>;

// What a turn thread sends to the interface thread; `Fin` is always last.
namespace evento_agente {
struct Texto {
    std::string texto;
};
struct Actividad {
    std::string resumen;
    bool es_error = false;
};
struct Estado {
    std::optional<std::string> texto;  // absent clears the status line
};
struct Error {
    std::string texto;
};
struct LlamadaHerramienta {
    Emisor<ResultadoAccion> respuesta;  // one reply
    std::string nombre;
    nlohmann::json entrada;
};
struct Fin {};
}  // namespace evento_agente
using EventoAgente = std::variant<evento_agente::Texto, evento_agente::Actividad, evento_agente::Estado,
                                  evento_agente::Error, evento_agente::LlamadaHerramienta, evento_agente::Fin>;

// The one result of a model-list fetch: a failure text, or the key it was
// fetched with and the list.
struct ModelosRecibidos {
    std::string llave;
    std::vector<ModeloDisponible> modelos;
};
using ResultadoModelos = std::variant<std::string, ModelosRecibidos>;

// The message history shared with the turn thread.
struct Conversacion {
    std::mutex mutex;
    nlohmann::json mensajes = nlohmann::json::array();
};

// The Agente tab's memory between frames, kept with the state it shows so
// that a new conversation starts it afresh.
struct VistaAgente {
    // What one transcript entry takes at the column width it was measured at.
    struct Medida {
        std::size_t tipo = 0;
        std::size_t bytes = 0;  // with the kind, tells a replaced entry from the measured one
        float ancho = 0.0f, alto = 0.0f;  // the drawn frame (bubble, line, box)
        float x = 0.0f;                   // the frame's left edge from the column's
    };
    // Entry sizes, valid for `ancho` and `fuente` (the font they were measured with).
    float ancho = -1.0f;
    const void* fuente = nullptr;
    std::vector<Medida> medidas;
    // The transcript follows new entries.
    std::size_t entradas = 0;
    // The message box's text as the tab left it, to notice a change made
    // elsewhere (sent, or the stop's text put back) while the field is
    // active; the caret then goes to the end of the text read again.
    std::string caja;
    bool caja_al_final = false;
    // Enter (without Shift) was pressed this frame, from the window's own
    // key events: a quick tap whose release comes in the same batch never
    // reaches ImGui's key state. Set by the frame before the panels.
    bool enter = false;
};

// The assistant's part of the state.
struct EstadoAgente {
    std::optional<Receptor<EventoAgente>> receptor_turno;
    std::optional<Receptor<ResultadoModelos>> receptor_modelos;
    std::vector<EntradaChat> chat;
    std::string texto_mensaje;
    std::vector<ModeloDisponible> modelos;
    std::string modelo;  // the model id used for requests
    std::string texto_llave;
    std::optional<std::string> texto_estado;
    std::optional<std::string> llave;
    std::optional<std::string> mensaje_llave;
    bool mostrar_llave = true;  // the key panel is open
    std::optional<Programa> programa_enviado;
    std::optional<Programa> copia_revertir;
    std::optional<Instante> inicio_turno;
    std::shared_ptr<Conversacion> conversacion = std::make_shared<Conversacion>();
    std::shared_ptr<std::atomic<bool>> cancelar = std::make_shared<std::atomic<bool>>(false);
    bool ocupado = false;
    // What the runs of the current turn share (run_program), new each turn.
    PresupuestoEjecuciones presupuesto_turno;
    VistaAgente vista;
};

}  // namespace tolvani
