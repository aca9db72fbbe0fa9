// What the right panel and the console decide without drawing: the split of
// the panel, the tabs' sizes, the console's texts and counts, the glow's dots,
// the Variables tab's change rule, the trace rows' measures and the reference
// card's rows. The drawing files read these; tests check them directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>

#include "app/estado_ventana.hpp"
#include "estilo/tema.hpp"
#include "ejecucion/sesion.hpp"
#include "expr/incorporadas.hpp"
#include "modelo/tipos.hpp"
#include "texto/texto.hpp"

namespace tolvani {

// The colour conversions (recto_de_premultiplicado, con_opacidad) live in
// estilo/tema.hpp, shared with the Agente tab.

// ---- Texts ----
// A step number in decimal.
std::string texto_numero(std::uint64_t n);
// "Entero", "Real", "Cadena", "Lógico".
const char* palabra_tipo(TipoDato t);

// ---- Split and tab bar ----

inline constexpr float ALTO_CONSOLA_MINIMIZADA = 46.0f;
inline constexpr float SEPARACION_TARJETA_CONSOLA = 12.0f;
inline constexpr float ALTO_PESTANA = 36.0f;
inline constexpr float LADO_ICONO_AGENTE = 14.0f;

struct RepartoPanel {
    float consola = 0;
    float tarjeta = 0;  // never negative
};
// The console's height and the card's for a panel `alto` high.
RepartoPanel repartir_panel(float alto, bool consola_min, Pestana pestana);

struct DatosPestana {
    Pestana pestana;
    const char* etiqueta;
};
inline constexpr std::array<DatosPestana, 5> PESTANAS = {{
    {Pestana::Variables, "Variables"},
    {Pestana::Agente, "Agente"},
    {Pestana::Traza, "Traza"},
    {Pestana::Codigo, "Código"},
    {Pestana::Referencia, "Referencia"},
}};

// The busy mark shows on the Agente tab while the assistant works and
// another tab is current.
bool muestra_marca_ocupado(bool ocupado, Pestana actual);
// A tab's width for a label `ancho_etiqueta` wide.
float ancho_pestana(Pestana p, float ancho_etiqueta, bool con_marca);
// Where the label starts from the tab's left edge.
float sangria_etiqueta(Pestana p);

struct MarcaOcupado {
    float radio = 0;
    ImU32 color = 0;
};
// The pulsing dot at `t` seconds of the interface clock.
MarcaOcupado marca_ocupado(double t);

// ---- Console ----

struct ConteoConsola {
    std::size_t salidas = 0;
    std::size_t entradas = 0;
    std::size_t errores = 0;
};
ConteoConsola contar_consola(const std::vector<LineaConsola>& lineas);
// "{} {}" with the singular word only for exactly 1.
std::string texto_conteo(std::size_t n, std::string_view singular, std::string_view plural);
// The count's colour, grey (#ffffff α90) for 0.
ImU32 color_conteo(std::size_t n, ImU32 color);

// The copied text of one line, and of the whole console.
std::string texto_copia_linea(const LineaConsola& l);
std::string texto_copia_consola(const std::vector<LineaConsola>& lineas);

// The minimised console's one line.
struct VistaPrevia {
    std::string_view texto;  // the session's own line, or a literal: not copied every frame
    ImU32 color = 0;
};
VistaPrevia vista_previa_consola(const Sesion* sesion);

std::string cabecera_salida(const LineaConsola& l);
std::string cabecera_entrada(const LineaConsola& l);
std::string cabecera_pendiente(const SolicitudEntrada& s);
std::string texto_pendiente(const SolicitudEntrada& s);
// "en «{}» · paso {}" for an error line whose block or terminal is in the
// program and has a caption (leyenda_punto); else nothing.
std::optional<std::string> origen_linea(const Programa& programa, const LineaConsola& l);

// The glow's dot grid inside the console box (x0, y0)–(x1, y1).
struct RejillaBrillo {
    std::uint32_t columnas = 0;
    std::uint32_t filas = 0;
    float xs = 0, ys = 0;            // first dot's top-left corner
    float ancho = 0, alto = 0;       // W and H of the grid
    float derecha = 0, abajo = 0;
};
// None when the box has room for no row or no column.
std::optional<RejillaBrillo> rejilla_brillo(ImVec2 a, ImVec2 b);
std::uint32_t tic_brillo(double t);
// The colour of dot (fila, columna); none when it is too faint to paint.
std::optional<ImU32> color_punto(const RejillaBrillo& r, std::uint32_t fila, std::uint32_t columna,
                                 std::uint32_t tic);
bool marcador_encendido(double t);
// Seconds from `t` until the glow looks different (the next twinkle tick or
// marker blink): between those instants a repaint would draw the same dots.
double espera_brillo(double t);

// ---- Variables ----

// The previous pause's variables by (call, name); a key met twice keeps the
// later frame's entry. Points into `anterior`, which must outlive it.
using ValoresPrevios = std::map<std::pair<std::uint64_t, std::string_view>, const VariableVista*>;
ValoresPrevios valores_previos(const PilaVista& anterior);
bool variable_cambiada(const ValoresPrevios& previos, std::uint64_t llamada, const VariableVista& v,
                       bool hay_previa);
// "Entero", "Entero[]"…
std::string etiqueta_tipo(const VariableVista& v);
// "ámbito actual" for level 0, else "nivel {}" counted from Main.
std::string texto_nivel(std::size_t nivel, std::size_t cuenta);
// "{}  {}": index and element text, "—" when absent.
std::string texto_chip(std::size_t indice, const std::optional<std::string>& elemento);

// ---- Trace ----

inline constexpr float ALTO_MINIMO_FILA_TRAZA = 30.0f;
// At least three digits: 7 → "007", 1234 → "1234".
std::string texto_paso_traza(std::uint64_t paso);
// Names of more than 9 characters are cut to 8 and "…".
std::string nombre_funcion_traza(std::string_view nombre);
float envoltura_traza(float ancho);
float alto_fila_traza(float alto_texto);
// How far the name and text columns move right so that a step number
// `ancho_paso` wide keeps a gap before the name: 0 while it fits the step
// column (five digits), more for the six and seven digits of a long run.
float corrimiento_traza(float ancho_paso);
ImU32 color_barra_traza(TipoTraza t);

// ---- Reference card ----

inline constexpr float ANCHO_CLAVE_REFERENCIA = 124.0f;
// Room between a key and its explanation, which all start in one column.
inline constexpr float HUECO_CLAVE_REFERENCIA = 12.0f;
// Where a Referencia row puts its explanation, relative to the row's
// top-left corner, and how wide it may wrap: in the column after the key
// cell; on the next line of that column when the key is wider than its
// cell; below the key at the left edge when the column leaves under 60 px.
struct LugarExplicacion {
    float x = 0, y = 0, ancho = 0;
};
LugarExplicacion lugar_explicacion(float ancho_fila, float ancho_clave);
struct FilaReferencia {
    std::string clave;  // as shown (shortcut glyphs already spelled out)
    std::string explicacion;
};
struct SeccionReferencia {
    const char* titulo;
    std::vector<FilaReferencia> filas;
};
// "{}({})" with the parameters by arity, then " · " and the aliases.
std::string clave_funcion(const FuncionIncorporada& f);
// The three sections, built from the interpreter's table on first use.
const std::vector<SeccionReferencia>& secciones_referencia();

// ---- Row heights of long lists ----

// Heights of the rows of a list that only grows at its end or loses rows at
// its start (the console, the trace), for one width: a row's height never
// changes once it exists, so each is measured once. Rows are recognised by
// a small signature; a key (run, program revision, width) that changes
// forgets them all.
class AltosFilas {
public:
    struct Firma {
        std::uint64_t paso = 0;
        std::size_t tam = 0;
        std::uint8_t tipo = 0;
        bool operator==(const Firma&) const = default;
    };
    struct Clave {
        std::uint64_t corrida = 0;
        std::uint64_t revision = 0;
        float ancho = 0;
        bool operator==(const Clave&) const = default;
    };

    // Brings the heights in step with `n` rows whose signatures `firma(i)`
    // gives, measuring new rows with `medir(i)`; `separacion` is added
    // between rows. Returns how many rows were measured now.
    template <class FirmaDe, class Medir>
    std::size_t sincronizar(Clave clave, std::size_t n, float separacion, FirmaDe&& firma, Medir&& medir);

    std::size_t size() const { return filas_.size(); }
    float alto(std::size_t i) const { return filas_[i].alto; }
    float arriba(std::size_t i) const { return filas_[i].y; }
    float total() const;
    // The rows that meet the band [y0, y1) (relative to the list's top).
    std::pair<std::size_t, std::size_t> visibles(float y0, float y1) const;

private:
    struct Fila {
        Firma firma;
        float alto = 0;
        float y = 0;
    };
    Clave clave_;
    float separacion_ = 0;
    std::vector<Fila> filas_;
};

template <class FirmaDe, class Medir>
std::size_t AltosFilas::sincronizar(Clave clave, std::size_t n, float separacion, FirmaDe&& firma,
                                    Medir&& medir) {
    if (!(clave == clave_) || separacion != separacion_) {
        filas_.clear();
        clave_ = clave;
        separacion_ = separacion;
    }
    bool mover = false;
    if (!filas_.empty() && n > 0 && !(filas_.front().firma == firma(0))) {
        // Rows dropped at the start: find where the first one went.
        std::size_t d = 1;
        while (d < filas_.size() && !(filas_[d].firma == firma(0))) ++d;
        filas_.erase(filas_.begin(), filas_.begin() + static_cast<std::ptrdiff_t>(d));
        mover = true;
    }
    std::size_t k = 0;
    const std::size_t comunes = std::min(n, filas_.size());
    while (k < comunes && filas_[k].firma == firma(k)) ++k;
    filas_.resize(k);
    if (mover) {
        float y = 0;
        for (Fila& f : filas_) {
            f.y = y;
            y += f.alto + separacion_;
        }
    }
    std::size_t medidas = 0;
    filas_.reserve(n);
    for (std::size_t i = filas_.size(); i < n; ++i) {
        const float y = filas_.empty() ? 0.0f : filas_.back().y + filas_.back().alto + separacion_;
        filas_.push_back({firma(i), medir(i), y});
        ++medidas;
    }
    return medidas;
}

// The pseudocode of the Código tab and its size in the tab's font, made
// again only when the program changes; `mostrado`, when not empty, is what
// its area shows instead (codigo_mostrado).
struct TextoCodigo {
    std::uint64_t revision = 0;
    std::string texto;
    std::string mostrado;
    float ancho = 0, alto = 0;
};

// The pseudocode as its text area shows it: a line longer than one draw
// call takes keeps its start and "…" (the area lays out and walks every
// line it holds, every frame; "Copiar" still takes the whole text). Empty
// when no line is that long.
std::string codigo_mostrado(std::string_view texto);

// Where the rows of the long trace texts drawn lately begin, each text
// wrapped once: one longer than a draw call takes would otherwise be
// wrapped from its start every frame to reach the rows in view.
struct RenglonesTraza {
    struct Texto {
        AltosFilas::Firma firma;
        std::vector<std::uint32_t> inicios;
        bool usado = false;
    };
    AltosFilas::Clave clave;
    std::unordered_map<std::size_t, Texto> textos;
    std::size_t envueltos = 0;  // texts wrapped so far

    // The rows of entry `i`, wrapped by `envolver` unless kept with the same signature.
    template <class Envolver>
    const std::vector<std::uint32_t>& de(std::size_t i, const AltosFilas::Firma& firma, Envolver&& envolver) {
        Texto& t = textos[i];
        if (!(t.firma == firma) || t.inicios.empty()) {
            t.firma = firma;
            t.inicios = envolver();
            ++envueltos;
        }
        t.usado = true;
        return t.inicios;
    }
    // After a frame: texts not drawn in it are let go.
    void podar() {
        std::erase_if(textos, [](const auto& e) { return !e.second.usado; });
        for (auto& [i, t] : textos) t.usado = false;
    }
};

namespace derecho {
struct FilasDispuestas;  // the console's rows laid out lately (consola.cpp)
}

// What the right panel keeps between frames, held by the editor's state: the
// row heights of the console and the Traza tab, the console rows last
// drawn, laid out and wrapped, the Código tab's text.
struct MemoriaFilas {
    AltosFilas consola;
    AltosFilas traza;
    std::shared_ptr<derecho::FilasDispuestas> consola_dispuesta;
    std::size_t consola_disposiciones = 0;  // console rows laid out so far
    TextoCodigo codigo;
    RenglonesTraza traza_renglones;
};

}  // namespace tolvani
