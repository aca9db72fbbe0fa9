// What the toolbar, the status bar and the side rails show and do, worked
// out from the application state without drawing anything: the drawing in
// barras.cpp and laterales.cpp only reads these results, and tests check
// them as tables.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "app/aplicacion.hpp"
#include "lienzo/vista.hpp"
#include "marco/ventana_marco.hpp"

namespace tolvani {

// ---- Toolbar widths ----

// The layout of the toolbar's row for the width W it has.
struct DisposicionBarra {
    float espacio = 6.0f;        // between items
    bool estrecho = false;       // W < 1200
    bool compacto = false;       // W < 1300
    bool depurar_con_texto = false;  // W ≥ 1500
    bool con_nombre = false;     // W ≥ 1560: "Tolvani" after the logo
    float ancho_correr_desde = 126.0f;
    float ancho_velocidad = 108.0f;
};
DisposicionBarra disponer_barra(float ancho);

// ---- Toolbar faces ----

// The run state as the toolbar reads it.
struct EstadoBarra {
    bool corriendo = false;
    bool paso_a_paso = false;
    std::optional<EstadoSesion> sesion;  // absent: no run
    std::uint64_t pasos = 0;
    bool puede_deshacer = false;
    bool puede_rehacer = false;
};
EstadoBarra estado_barra(const Aplicacion& app);

// The wide run button (run / continue / pause).
struct CaraEjecutar {
    std::string texto;
    const char* icono = nullptr;
    float ancho = 128.0f;
    std::string ayuda;
    bool habilitado = true;
    bool pausar = false;  // a click pauses instead of starting
};

struct CarasBarra {
    CaraEjecutar ejecutar;
    bool deshacer = false, rehacer = false;  // enabled
    bool paso_atras = false;
    bool depurar = false;          // enabled (step forward too)
    bool depurar_activo = false;   // a run exists and paso_a_paso is on
    std::string ayuda_depurar;
    bool detener = false;
    // Hover texts; a disabled button's says why it is disabled.
    std::string ayuda_deshacer, ayuda_rehacer, ayuda_paso_atras, ayuda_paso_adelante, ayuda_detener;
};
CarasBarra caras_barra(const EstadoBarra& e);

// The run-state word at the right end, with its colour pair.
struct PalabraEstado {
    std::string texto;
    ImU32 oscuro = 0, claro = 0;
};
PalabraEstado palabra_estado(const EstadoBarra& e);

// ---- Right end ----

// "{}%" with the zoom × 100 to the nearest whole number.
std::string texto_porcentaje(float zoom);
std::string ayuda_acercar(float zoom);  // "Acercar (⌘+)\nZoom {}%"
std::string ayuda_alejar(float zoom);   // "Alejar (⌘−)\nZoom {}%"

// ---- Run-target combo ----

struct FuncionElegible {
    IdBloque id;
    std::string nombre;
};
// Every function but the first, in program order, copied.
std::vector<FuncionElegible> funciones_elegibles(const Programa& p);
// "Sólo {}" for the chosen function, else "Todo (Main)"; of a name longer
// than `tope` bytes only its beginning (agregar_hasta).
std::string texto_correr_desde(const Programa& p, const std::optional<IdBloque>& correr_desde,
                               std::size_t tope = SIZE_MAX);
// A row of the list was chosen (absent id: the whole program). The same
// choice changes nothing; another one stops the run first.
void elegir_correr_desde(Aplicacion& app, const std::optional<IdBloque>& eleccion);

// ---- Speed combo ----

// "{}  ·  {} ms por paso" or "{}  ·  sin pausa".
std::string fila_velocidad(std::size_t indice);
// The closed combo's text: the gauge glyph alone when narrow, else "{} {}".
std::string texto_velocidad(std::uint64_t velocidad, bool estrecho);
std::string ayuda_velocidad(std::uint64_t velocidad);  // "Velocidad de ejecución: {}"
// A row was chosen: stored and saved at once; the run goes on.
void elegir_velocidad(Aplicacion& app, std::size_t indice);

// ---- Clicks of the run controls ----

// The run-in-editor operations the toolbar calls, given as functions so that
// tests can stand in for them. operaciones_ejecucion() gives the real ones.
struct OperacionesEjecucion {
    std::function<bool(Aplicacion&)> iniciar;  // iniciar_ejecucion
    std::function<void(Aplicacion&)> paso_atras;
};
const OperacionesEjecucion& operaciones_ejecucion();

void clic_ejecutar(Aplicacion& app, const OperacionesEjecucion& op);
void clic_pausar(Aplicacion& app);
void clic_depurar(Aplicacion& app, const OperacionesEjecucion& op);
void clic_paso_adelante(Aplicacion& app, const OperacionesEjecucion& op);
void clic_paso_atras(Aplicacion& app, const OperacionesEjecucion& op);
void clic_detener(Aplicacion& app);

// ---- Right end clicks ----

void clic_ayuda(Aplicacion& app);
void clic_tema(Aplicacion& app);
void clic_vista_amplia(Aplicacion& app);
void clic_ajustar(Aplicacion& app);

// ---- Status bar ----

// Where the run stands: "{kind} · {caption}", or "Inicio" / "Fin" for a
// terminal id; of a caption longer than `tope` bytes only its beginning
// (texto_bloque).
std::string texto_posicion(const Programa& p, const std::string& bloque, std::size_t tope = SIZE_MAX);
// The run-position box's width on a bar `ancho_barra` wide.
float ancho_caja_posicion(float ancho_barra);
// The verdict: "{} bloque(s) con error" or "Diagrama válido".
std::string texto_veredicto(std::size_t errores);

// ---- Floating side panels ----

inline constexpr float ANCHO_FLOTANTE_IZQ = 246.0f;
inline constexpr float ANCHO_FLOTANTE_DER = 378.0f;
// Between a rail and the panel that floats out of it.
inline constexpr float SEPARACION_FLOTANTE = 6.0f;
inline constexpr double RETRASO_CIERRE = 0.28;

// The floating panel's rectangle beside the side panel `riel`.
Rectangulo rectangulo_flotante(const Rectangulo& riel, bool derecho);

struct EntradaFlotante {
    std::optional<ImVec2> puntero;  // absent: outside the window
    Rectangulo riel;
    Rectangulo panel;
    bool derecho = false;
    bool foco_dentro = false;  // a widget inside the panel has the keyboard
    bool abierto = false;
    std::optional<double> cierre;
    double ahora = 0.0;
};
struct PasoFlotante {
    bool dibujar = false;
    bool abierto = false;
    std::optional<double> cierre;
    std::optional<double> repintar;  // seconds from now
};
PasoFlotante paso_flotante(const EntradaFlotante& e);

// The pin toggle of a panel header: flips the side's pin, closes its
// floating panel and saves. The rail's pin button only pins.
void alternar_fijo(Aplicacion& app, bool derecho);
void fijar_lado(Aplicacion& app, bool derecho);

}  // namespace tolvani
