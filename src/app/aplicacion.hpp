// The editor's whole state and the operations on it that need no window:
// edits with undo and redo, files, the backup, the notice and the title.
// Only the interface thread touches it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/accion_archivo.hpp"
#include "app/ajustes.hpp"
#include "app/aviso.hpp"
#include "app/dialogos_pendientes.hpp"
#include "app/estado_agente.hpp"
#include "app/estado_ventana.hpp"
#include "app/puertos.hpp"
#include "diagrama/diagrama.hpp"
#include "ejecucion/sesion.hpp"
#include "modelo/tipos.hpp"

namespace tolvani {

// Panels' memory between frames: each type belongs to its panel, which
// makes it on first use; a new program drops them all.
struct MemoriaVariables;  // the Variables tab's (chip texts, folds)
struct MemoriaFilas;      // the row heights of the console and the Traza tab
struct MemoriaLienzo;     // the canvas's (the run index of its layout, the last frame's drag)
// What the frame drew, for tests and probes (marco/registro_marco.hpp); the
// frame empties it as it draws, so a new program leaves it alone.
struct RegistroMarco;
// The validation kept from one revision to the next (validacion/validacion.hpp).
class ValidacionIncremental;

inline constexpr std::size_t MAX_DESHACER = 200;
// The backup falls due this long after the last edit.
inline constexpr std::chrono::milliseconds RETRASO_RESPALDO{800};

struct Aplicacion {
    Puertos puertos;

    // Document and history.
    Programa programa_actual;
    std::vector<Programa> pila_deshacer;  // oldest first
    std::vector<Programa> pila_rehacer;   // newest last
    std::optional<std::filesystem::path> ruta_actual;
    bool sucio = false;
    std::uint64_t revision = 1;
    std::optional<Instante> respaldo_pendiente;
    std::string titulo_ventana;

    // Canvas view.
    IdBloque funcion_visible;
    float zoom = 1.0f;
    Punto2 desplazamiento;
    bool ajustar_pendiente = false;
    bool centrar_pendiente = true;
    bool vista_amplia = false;
    bool seguir_ejecucion = true;
    bool conteo_por_bloque = true;
    // How the canvas last placed the view, so that it places it again when
    // its area changes size or another function is shown: as a fresh view
    // (untouched), fitted, or left where the user zoomed or panned it.
    // `ancho`, `alto`: the area it last drew in; `zoom`: the zoom it left, to
    // notice zooms from keys and buttons; `diagrama`: the size of the layout
    // it placed, to notice an edit that changes it.
    enum class ModoVista : std::uint8_t { Centrada, Ajustada, Libre };
    struct MemoriaVista {
        ModoVista modo = ModoVista::Centrada;
        float ancho = 0.0f, alto = 0.0f;
        float zoom = 1.0f;
        float ancho_diagrama = 0.0f, alto_diagrama = 0.0f;
    } memoria_vista;
    struct CacheDiagrama {
        DiagramaFuncion diagrama;
        IdBloque funcion;
        std::uint64_t revision = 0;
    } cache_diagrama;
    struct CacheValidacion {
        std::unordered_map<IdBloque, std::string> errores;
        std::uint64_t revision = 0;
        std::shared_ptr<ValidacionIncremental> incremental;  // made on first use
    } cache_validacion;
    std::optional<IdBloque> bloque_seleccionado;
    std::optional<IdBloque> ir_a;
    std::optional<IdBloque> ultimo_seguido;
    std::optional<Arrastre> arrastre;
    std::optional<Bloque> portapapeles;

    // Run. Dropping `sesion` is the only way a run stops.
    std::optional<Sesion> sesion;
    bool corriendo = false;
    bool paso_a_paso = false;
    std::optional<IdBloque> correr_desde;
    Instante ultimo_paso{};
    // The pause (its `pasos`) of the current run whose breakpoint was last
    // tested or passed: automatic stepping tests every other pause before it
    // moves on, so a run that came there by an input still stops.
    std::optional<std::uint64_t> pausa_probada;
    // Set as a run starts; cleared once it has ended and what it freed has
    // gone back to the system (devolver_memoria_al_terminar).
    bool memoria_por_devolver = false;
    std::string texto_entrada;
    bool enfocar_entrada = false;
    // The input box's field asked for the keyboard in the last frame: ImGui
    // hands it over as this frame draws the field (caja_entrada).
    bool entrada_pidio_teclado = false;
    std::shared_ptr<MemoriaVariables> memoria_variables;
    std::shared_ptr<MemoriaFilas> memoria_filas;
    std::shared_ptr<MemoriaLienzo> memoria_lienzo;
    std::shared_ptr<RegistroMarco> registro_marco;

    // Window, panels, dialogs and notice.
    Pestana pestana = Pestana::Variables;
    std::optional<MenuAbierto> menu_abierto;
    bool panel_abierto_izq = false;
    bool panel_abierto_der = false;
    std::optional<double> cierre_izq;
    std::optional<double> cierre_der;
    bool ayuda_abierta = false;
    std::optional<DialogoBloque> edicion_bloque;
    std::optional<DialogoFuncion> edicion_funcion;
    std::optional<DialogoPunto> edicion_punto;
    std::optional<Confirmacion> confirmacion;
    std::optional<DialogoRuta> dialogo_ruta;
    std::optional<Aviso> aviso;
    // The pointer's shape asked for during this frame (the canvas, the drag
    // label); the frame sends it through the window port and clears it.
    std::optional<FormaPuntero> forma_puntero;
    void* textura_logo = nullptr;    // set by the window layer
    // The canvas's background and dot grid as one repeating texture: `subir`
    // (set by the window layer, absent without GL) uploads a square RGBA tile,
    // frees the `anterior` one and returns the new id; the canvas keeps the
    // current one with the side and colours it was made for.
    struct TexturaReticula {
        std::function<void*(int lado, const std::vector<std::uint8_t>& rgba, void* anterior)> subir;
        void* id = nullptr;
        int lado = 0;
        std::uint64_t colores = 0;  // the background's and the dots' RGBA
    } textura_reticula;
    void* textura_claude = nullptr;  // set by the window layer

    // Settings and assistant.
    Ajustes ajustes;
    EstadoAgente estado_agente;

    // The parts of creation that need no window: settings, the program
    // restored from the backup (else "Mayor de tres"), the assistant's model,
    // then the start file, if any, through abrir_archivo. The window layer
    // adds fonts, theme, textures and the stored key.
    static std::unique_ptr<Aplicacion> crear(Puertos puertos,
                                             std::optional<std::filesystem::path> archivo_inicial = {});

    Instante ahora() const { return puertos.reloj->ahora(); }
};

// ---- Notice ----
void mostrar_aviso(Aplicacion& app, std::string_view texto, TipoAviso tipo);
// Removes an expired notice; while one shows, asks for a frame within 300 ms.
void vencer_aviso(Aplicacion& app);

// ---- Window title ----
// "{title} — {file name or "sin guardar"}{" •" when dirty} · Tolvani".
std::string titulo_de_ventana(const Aplicacion& app);
// Sends the title to the window when it differs from the last one sent.
void actualizar_titulo(Aplicacion& app);

// ---- Edits (every change follows the edit rule) ----
void detener_ejecucion(Aplicacion& app);

// Which steps of the edit rule a change of the program takes.
enum class Regla : std::uint8_t {
    // Stop the run, one new undo step (redo emptied), the change, then marked
    // changed: revision + 1, unsaved, backup due.
    Completa,
    // As Completa, but the change joins the undo step an earlier change took:
    // an assistant turn's later changes, the fields of a block that was
    // inserted with its dialog open.
    MismoPaso,
    // The program's title: no undo step, the run goes on; marked changed.
    SinDeshacer,
    // A breakpoint: revision + 1 and unsaved only; no undo step, the run goes
    // on (a breakpoint is set while debugging), no backup deadline.
    Punto,
};
// The one road from any part of the editor to `programa_actual`: applies
// `cambio` under `regla`; afterwards `funcion_visible` names an existing
// function.
void editar(Aplicacion& app, Regla regla, const std::function<void(Programa&)>& cambio);

// Reverses the breakpoint flag of the first block with `id` (functions in
// program order); false when no function holds it.
bool alternar_punto(Aplicacion& app, const IdBloque& id);
// Keeps `funcion_visible` naming an existing function (a program always has one).
void reparar_funcion_visible(Aplicacion& app);
// The function the canvas shows: the one with `id` (the visible one), else
// the program's first; null only for a program without functions.
const Funcion* funcion_mostrada(const Programa& p, std::string_view id);
const Funcion* funcion_mostrada(const Aplicacion& app);
void insertar_bloque(Aplicacion& app, Ubicacion donde, Bloque bloque, bool abrir_editor);
void insertar_tras_seleccion(Aplicacion& app, Bloque bloque);
void eliminar_bloque(Aplicacion& app, const IdBloque& id);
void duplicar_bloque(Aplicacion& app, const IdBloque& id);
void deshacer(Aplicacion& app);
void rehacer(Aplicacion& app);
void ir_a_bloque(Aplicacion& app, const IdBloque& id);

// ---- Files ----
void pedir_accion(Aplicacion& app, AccionArchivo accion);
void ejecutar_accion_pendiente(Aplicacion& app, AccionArchivo accion);
void reemplazar_programa(Aplicacion& app, Programa programa, std::optional<std::filesystem::path> ruta);
void abrir_archivo(Aplicacion& app, const std::filesystem::path& ruta);
void guardar_programa(Aplicacion& app, bool guardar_como);
void exportar_archivo(Aplicacion& app, std::string texto, const std::string& extension,
                      const std::string& nombre_filtro);
// The ends of "Guardar" and of an export once the target is known: the
// write and its notice.
void guardar_en(Aplicacion& app, std::filesystem::path destino);
void exportar_a(Aplicacion& app, const std::filesystem::path& ruta, std::string_view texto);
// `ruta` with ".tolvani" added when its last component has no extension (a
// "." after its first character), as a chosen save target gets it.
std::filesystem::path con_extension_tolvani(std::filesystem::path ruta);
// The two exports of the file menu. SVG: the visible function's diagram,
// titled "{program} — {function}", from the layout cache (refreshed with
// `medidor`, which must be the canvas's width function, medidor_lienzo, so
// the canvas and the export share one cache); "svg", "Imagen SVG".
// Pseudocode: the whole program; "txt", "Texto".
void exportar_svg(Aplicacion& app, const MedidorTexto& medidor);
void exportar_pseudocodigo(Aplicacion& app);

// ---- Layout cache of the visible function ----
// When the cache's key differs from (funcion_visible, revision), lays out the
// function with that id (else the program's first; funcion_visible keeps its
// value) with `medidor`; centring falls due when the cached id differed.
// Returns the function shown (null only for a program without functions).
const Funcion* refrescar_cache_diagrama(Aplicacion& app, const MedidorTexto& medidor);

// The file name shown for a path: its last component, invalid UTF-8 replaced.
std::string nombre_mostrado(const std::filesystem::path& ruta);

// ---- Backup ("respaldo.tolvani" in the configuration folder) ----
// Writes the backup when it is due; otherwise asks for a frame when it falls due.
void paso_respaldo(Aplicacion& app);
// The window is closing: a pending backup is written now, whatever its
// deadline, so an edit made just before the close is not lost. With nothing
// pending it writes nothing.
void respaldo_al_cerrar(Aplicacion& app);

}  // namespace tolvani
