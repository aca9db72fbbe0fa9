/*
 * Holds the value-only helpers behind the right panel: the height split and tab geometry, the busy
 * pulse, the console's counts, copy texts and headers, the animated dot grid, change detection for
 * variables, trace row geometry, the reference card's rows and the lookup of visible rows. Each
 * function takes plain values and returns texts, sizes, colours or indices without drawing, so the
 * drawing files call them with what they measured. The time-based helpers, the busy mark, the
 * grid's tick, the marker and espera_brillo, all compute from a time in seconds that is passed in.
 * AltosFilas keeps its rows in order of y so that visibles can binary-search them.
 */
#include "marco/panel_derecho_logica.hpp"

#include <algorithm>
#include <cmath>

#include "diagrama/colores.hpp"
#include "diagrama/diagrama.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_acotado.hpp"
#include "estilo/texto_atajo.hpp"
#include "expr/valor.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

// ---- Texts ----

std::string texto_numero(std::uint64_t n) {
    // Steps stay far below 2^63 (a run stops at a million).
    return entero_a_texto(static_cast<std::int64_t>(std::min<std::uint64_t>(n, INT64_MAX)));
}

// The return after the switch covers values outside the enumeration.
const char* palabra_tipo(TipoDato t) {
    switch (t) {
        case TipoDato::Integer: return "Entero";
        case TipoDato::Real: return "Real";
        case TipoDato::String: return "Cadena";
        case TipoDato::Boolean: return "Lógico";
    }
    return "Entero";
}

// ---- Split and tab bar ----

RepartoPanel repartir_panel(float alto, bool consola_min, Pestana pestana) {
    // Example for a height of 600 with the console open: on the Variables tab, the console gets
    // max(240, 210) = 240; on the Agente tab, max(156, 150) = 156. The card gets the rest minus
    // the gap, and never less than 0.
    RepartoPanel r;
    if (consola_min) {
        r.consola = ALTO_CONSOLA_MINIMIZADA;
    } else if (pestana == Pestana::Agente) {
        r.consola = std::max(0.26f * alto, 150.0f);
    } else {
        r.consola = std::max(0.4f * alto, 210.0f);
    }
    r.tarjeta = std::max(0.0f, alto - r.consola - SEPARACION_TARJETA_CONSOLA);
    return r;
}

bool muestra_marca_ocupado(bool ocupado, Pestana actual) { return ocupado && actual != Pestana::Agente; }

float ancho_pestana(Pestana p, float ancho_etiqueta, bool con_marca) {
    // The 12 points are 6 on each side of the label. The assistant's tab adds 20 for its icon and
    // 12 more for the busy mark. Example: a label 60 wide gives 72, or 92 for the assistant, or
    // 104 with the mark.
    float w = ancho_etiqueta + 12.0f;
    if (p == Pestana::Agente) {
        w += 20.0f;
        if (con_marca) w += 12.0f;
    }
    return w;
}

// 26 is the usual 6 plus the assistant icon's 20.
float sangria_etiqueta(Pestana p) { return p == Pestana::Agente ? 26.0f : 6.0f; }

MarcaOcupado marca_ocupado(double t) {
    // `s` swings between 0 and 1 with a period of about 2.1 seconds, so the radius goes from 3 to
    // 4 and the opacity from 0.45 to 1.
    const double s = 0.5 + 0.5 * std::sin(3.0 * t);
    return {static_cast<float>(3.0 + s), con_opacidad(ACENTO, static_cast<float>(0.45 + 0.55 * s))};
}

// ---- Console ----

ConteoConsola contar_consola(const std::vector<LineaConsola>& lineas) {
    ConteoConsola c;
    // Note lines are in no count.
    for (const auto& l : lineas) {
        if (l.tipo == TipoLinea::Salida) ++c.salidas;
        if (l.tipo == TipoLinea::Entrada) ++c.entradas;
        if (l.tipo == TipoLinea::Error) ++c.errores;
    }
    return c;
}

std::string texto_conteo(std::size_t n, std::string_view singular, std::string_view plural) {
    // Only exactly one takes the singular; zero reads as plural.
    return rellenar("{} {}", {texto_numero(n), n == 1 ? singular : plural});
}

// A zero count is drawn in faint white, whatever colour is asked.
ImU32 color_conteo(std::size_t n, ImU32 color) { return n == 0 ? IM_COL32(255, 255, 255, 90) : color; }

std::string texto_copia_linea(const LineaConsola& l) {
    switch (l.tipo) {
        case TipoLinea::Salida:
            return l.texto;
        case TipoLinea::Entrada: {
            std::string prefijo;
            // Example: with the message "Edad", the target "x" and the text "12", the line is ">
            // Edad · x = 12".
            if (l.entrada && !l.entrada->mensaje.empty()) prefijo = rellenar("{} · ", {l.entrada->mensaje});
            return rellenar("> {}{} = {}", {prefijo, l.entrada ? l.entrada->destino : "", l.texto});
        }
        case TipoLinea::Nota:
            return rellenar("-- {}", {l.texto});
        case TipoLinea::Error:
            return rellenar("[error] {}", {l.texto});
    }
    // Reached only for a type outside the enumeration; the text is copied bare.
    return l.texto;
}

std::string texto_copia_consola(const std::vector<LineaConsola>& lineas) {
    std::string r;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        // Lines are joined by newlines, with none after the last.
        if (i > 0) r += '\n';
        r += texto_copia_linea(lineas[i]);
    }
    return r;
}

VistaPrevia vista_previa_consola(const Sesion* sesion) {
    if (sesion != nullptr) {
        // Waiting for input takes precedence over every line. Otherwise the newest line that is
        // not a note is shown, and errors get their own colour.
        if (sesion->estado == EstadoSesion::EsperandoEntrada) return {"esperando un dato…", rgb(0xfde68a)};
        for (auto it = sesion->consola.rbegin(); it != sesion->consola.rend(); ++it) {
            if (it->tipo == TipoLinea::Nota) continue;
            return {it->texto, it->tipo == TipoLinea::Error ? rgb(0xfecaca) : IM_COL32(255, 255, 255, 200)};
        }
    }
    // Reached with no session, or when every console line is a note.
    return {"sin salida", IM_COL32(255, 255, 255, 110)};
}

std::string cabecera_salida(const LineaConsola& l) { return rellenar("salida · paso {}", {texto_numero(l.paso)}); }

std::string cabecera_entrada(const LineaConsola& l) {
    // A line without its request reads as an unnamed Entero.
    return rellenar("entrada · {} · {}", {l.entrada ? l.entrada->destino : "",
                                          palabra_tipo(l.entrada ? l.entrada->tipo : TipoDato::Integer)});
}

std::string cabecera_pendiente(const SolicitudEntrada& s) {
    return rellenar("esperando · {} · {}{}",
                    {s.destino, palabra_tipo(s.tipo), s.requerido ? " · requerido" : " · opcional"});
}

std::string texto_pendiente(const SolicitudEntrada& s) {
    return s.mensaje.empty() ? rellenar("Valor para {}", {s.destino}) : s.mensaje;
}

std::optional<std::string> origen_linea(const Programa& programa, const LineaConsola& l) {
    // A line with no block, or whose block has no legend, has no origin.
    if (!l.bloque) return std::nullopt;
    const std::string leyenda = leyenda_punto(programa, *l.bloque);
    if (leyenda.empty()) return std::nullopt;
    return rellenar("en «{}» · paso {}", {leyenda, texto_numero(l.paso)});
}

namespace {

std::uint32_t a_u32(double v) {
    // The negated test also sends NaN to 0, along with zero and negatives; values at or above the
    // 32-bit maximum are clamped to it.
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return 0xffffffffu;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

// The grid is anchored 10 points in from the bottom-right corner and reaches toward the centre
// horizontally and toward 42% of the height, in steps of 11. Example: a=(0,0) and b=(200,100) give
// cx=100, cy=42, right edge 190, bottom 90, 8 columns and 4 rows, ancho 84, alto 40, and a start
// at (106,50).
std::optional<RejillaBrillo> rejilla_brillo(ImVec2 a, ImVec2 b) {
    RejillaBrillo r;
    const float cx = (a.x + b.x) / 2.0f;
    const float cy = a.y + 0.42f * (b.y - a.y);
    r.derecha = b.x - 10.0f;
    r.abajo = b.y - 10.0f;
    r.columnas = a_u32(std::trunc((r.derecha - cx + 4.0f) / 11.0f));
    r.filas = a_u32(std::trunc((r.abajo - cy + 4.0f) / 11.0f));
    // A box too small for one column or one row gets no grid.
    if (r.columnas == 0 || r.filas == 0) return std::nullopt;
    r.ancho = 11.0f * static_cast<float>(r.columnas) - 4.0f;
    r.alto = 11.0f * static_cast<float>(r.filas) - 4.0f;
    r.xs = r.derecha - r.ancho;
    r.ys = r.abajo - r.alto;
    return r;
}

// The tick goes up by one every 0.9 seconds.
std::uint32_t tic_brillo(double t) { return a_u32(std::trunc(t / 0.9)); }

std::optional<ImU32> color_punto(const RejillaBrillo& r, std::uint32_t i, std::uint32_t j, std::uint32_t tic) {
    const float y = r.ys + 11.0f * static_cast<float>(i);
    const float x = r.xs + 11.0f * static_cast<float>(j);
    const float dy = (r.abajo - y) / r.alto;
    const float dx = (r.derecha - x) / r.ancho;
    // `v` is near 1 for dots close to the bottom-right corner and falls with the normalised
    // distance from it; dots under 0.05 are not drawn.
    const float v = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
    if (v < 0.05f) return std::nullopt;
    // The hash depends only on the dot's row and column, so the same dots stay eligible to be
    // bright from frame to frame. About 34·v² percent of them pass, and the tick then dims about
    // one in nine of those, a different set each tick.
    const std::uint32_t h = ((19349663u * j) ^ (73856093u * i)) * 2654435761u;
    const bool brillante = ((h >> 8) % 100u) < static_cast<std::uint32_t>(std::trunc(34.0f * v * v)) &&
                           (h + tic) % 9u != 0;
    if (brillante) {
        const float s = 0.35f + 0.65f * v;
        auto c = [s](float k) { return static_cast<int>(std::trunc(k * s + 0.5f)); };
        // Bright dots take a tint scaled by `s`, from 0.35 to 1. They are given premultiplied and
        // converted to straight colour.
        return recto_de_premultiplicado(c(22), c(163), c(74), c(255));
    }
    // Other dots are faint premultiplied greys whose level and alpha run from 5 to 19 as `v`
    // grows.
    const int g = static_cast<int>(std::trunc(5.0f + 14.0f * v));
    return recto_de_premultiplicado(g, g, g, g);
}

bool marcador_encendido(double t) {
    // The marker is on for the first 0.625 seconds of every 1.25-second cycle: `k` is even there.
    const double k = std::trunc(1.6 * t);
    return std::fmod(k, 2.0) == 0.0;
}

double espera_brillo(double t) {
    t = std::max(t, 0.0);
    // The time left until the next tick or the next marker change, whichever comes first. Example:
    // at t=1.0 the tick is at 1.8 and the marker at 1.25, so the wait is 0.251.
    const double tic = 0.9 * (std::trunc(t / 0.9) + 1.0);
    const double marcador = (std::trunc(1.6 * t) + 1.0) / 1.6;
    // A hair past the change, so that the frame lands after it.
    return std::min(tic, marcador) - t + 0.001;
}

// ---- Variables ----

ValoresPrevios valores_previos(const PilaVista& anterior) {
    ValoresPrevios m;
    for (const AmbitoVista& a : anterior) {
        // Keyed by call and name; the map holds pointers into `anterior`, which must outlive it.
        for (const VariableVista& v : a.variables) m[{a.llamada, v.nombre}] = &v;
    }
    return m;
}

bool variable_cambiada(const ValoresPrevios& previos, std::uint64_t llamada, const VariableVista& v,
                       bool hay_previa) {
    auto it = previos.find({llamada, v.nombre});
    // A variable missing before counts as changed only when there was an earlier stack, so nothing
    // lights up on the first view.
    if (it == previos.end()) return hay_previa;
    const VariableVista& p = *it->second;
    if (p.valor != v.valor) return true;
    if (p.elementos.size() != v.elementos.size()) return true;
    // When both share their elements' storage they are equal, so the loop over the elements is
    // skipped.
    if (p.elementos.comparte(v.elementos)) return false;
    for (std::size_t i = 0; i < v.elementos.size(); ++i) {
        if (p.elementos[i] != v.elementos[i]) return true;
    }
    return false;
}

std::string etiqueta_tipo(const VariableVista& v) {
    std::string r = palabra_tipo(v.tipo);
    if (v.es_arreglo) r += "[]";
    return r;
}

std::string texto_nivel(std::size_t nivel, std::size_t cuenta) {
    if (nivel == 0) return "ámbito actual";
    // Levels are numbered from the outermost scope: with a count of 3, level 1 reads "nivel 1" and
    // level 2 reads "nivel 0". `nivel` must be below `cuenta`, or the unsigned subtraction wraps.
    return rellenar("nivel {}", {texto_numero(cuenta - 1 - nivel)});
}

std::string texto_chip(std::size_t indice, const std::optional<std::string>& elemento) {
    // A missing element is shown as a dash after its index.
    return rellenar("{}  {}", {texto_numero(indice), elemento ? std::string_view(*elemento) : "—"});
}

// ---- Trace ----

std::string texto_paso_traza(std::uint64_t paso) {
    std::string s = texto_numero(paso);
    // Pads to three digits: 7 becomes "007", and 1234 stays as it is.
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

std::string nombre_funcion_traza(std::string_view nombre) { return acortar_caracteres(nombre, 9); }

// Leaves the text at least 80 points, however narrow the row.
float envoltura_traza(float ancho) { return std::max(ancho - 122.0f, 80.0f); }

// Adds 14 points of padding to the text's height, and keeps the height at least
// ALTO_MINIMO_FILA_TRAZA.
float alto_fila_traza(float alto_texto) { return std::max(alto_texto + 14.0f, ALTO_MINIMO_FILA_TRAZA); }

float corrimiento_traza(float ancho_paso) {
    constexpr float COLUMNA_PASO = 48.0f - 14.0f;
    constexpr float HUECO = 4.0f;
    // The shift applies only when the step's text plus a 4-point gap overflows the 34-point
    // column. Example: a step 40 wide shifts by 10, and one 20 wide does not shift.
    return std::max(0.0f, std::ceil(ancho_paso + HUECO - COLUMNA_PASO));
}

ImU32 color_barra_traza(TipoTraza t) {
    switch (t) {
        case TipoTraza::Declaracion:
        case TipoTraza::Asignacion: return rgb(0x0284c7);
        case TipoTraza::Lectura:
        case TipoTraza::Escritura: return rgb(0x16a34a);
        case TipoTraza::Decision: return rgb(0xca8a04);
        case TipoTraza::Llamada: return rgb(0xdb2777);
    }
    // Reached only for a kind outside the enumeration.
    return rgb(0x0284c7);
}

// ---- Reference card ----

std::string clave_funcion(const FuncionIncorporada& f) {
    static constexpr const char* PARAMETROS[] = {"", "x", "a, b", "s, i, n"};
    // Arity picks the parameter list; three or more use the three-name list. Aliases follow after
    // " · ", separated by commas.
    const char* params = PARAMETROS[std::min<std::size_t>(f.aridad, 3)];
    std::string clave = rellenar("{}({})", {f.nombre, params});
    if (!f.alias.empty()) {
        std::string alias;
        for (std::size_t i = 0; i < f.alias.size(); ++i) {
            if (i > 0) alias += ", ";
            alias += f.alias[i];
        }
        clave = rellenar("{}{}", {clave, rellenar(" · {}", {alias})});
    }
    return clave;
}

namespace {

struct FilaFija {
    const char* clave;
    const char* explicacion;
};

constexpr FilaFija OPERADORES[] = {
    {"+ - * /", "Aritméticos ( / siempre da Real)"},
    {"div  mod  %", "División entera y residuo"},
    {"^", "Potencia"},
    {"&", "Unir texto"},
    {"= == != <>", "Igual / distinto"},
    {"< <= > >=", "Comparación"},
    {"and or not", "Lógicos (también && || !)"},
    {"true false", "También verdadero / falso"},
    {"a[i]", "Arreglos (índice desde 0)"},
};

// Keys as written, with the key glyphs spelled out when shown.
constexpr FilaFija ATAJOS[] = {
    {"F5 / ⇧F5", "Ejecutar o continuar / detener"},
    {"F6", "Depurar paso a paso"},
    {"Esc", "Detener al agente de IA"},
    {"F10 / ⇧F10", "Paso adelante / atrás"},
    {"F9", "Punto de interrupción (clic derecho: con condición)"},
    {"F · ⇧1", "Vista amplia · ajustar a pantalla"},
    {"⌘Z / ⇧⌘Z", "Deshacer / rehacer"},
    {"⌘C ⌘X ⌘V ⌘D", "Copiar, cortar, pegar, duplicar"},
    {"⌫", "Eliminar bloque"},
    {"⌥ + arrastrar", "Copiar bloque al soltar"},
    {"Pellizco / ⌘ rueda", "Zoom; dos dedos o arrastrar el fondo desplazan"},
};

}  // namespace

LugarExplicacion lugar_explicacion(float ancho_fila, float ancho_clave) {
    constexpr float ALTO_FILA = 18.0f;
    const float x = ANCHO_CLAVE_REFERENCIA + HUECO_CLAVE_REFERENCIA;
    const float resto = ancho_fila - x;
    // With fewer than 60 points beside the key column, the explanation goes under the key at the
    // row's full width.
    if (resto < 60.0f) return {0.0f, ALTO_FILA, ancho_fila};
    // A key running into the column would read as one text with its explanation.
    return {x, ancho_clave > ANCHO_CLAVE_REFERENCIA + HUECO_CLAVE_REFERENCIA / 2 ? ALTO_FILA : 0.0f, resto};
}

const std::vector<SeccionReferencia>& secciones_referencia() {
    // A function-local static is built once, on the first call, and C++ makes that start
    // thread-safe. The sections come in this order: operators, built-in functions, shortcuts.
    static const std::vector<SeccionReferencia> secciones = [] {
        std::vector<SeccionReferencia> s;
        SeccionReferencia op{"Operadores", {}};
        for (const auto& f : OPERADORES) op.filas.push_back({texto_atajo(f.clave), f.explicacion});
        SeccionReferencia fn{"Funciones integradas", {}};
        for (const auto& f : FUNCIONES_INCORPORADAS) {
            fn.filas.push_back({clave_funcion(f), std::string(f.descripcion)});
        }
        SeccionReferencia at{"Atajos", {}};
        for (const auto& f : ATAJOS) at.filas.push_back({texto_atajo(f.clave), f.explicacion});
        s.push_back(std::move(op));
        s.push_back(std::move(fn));
        s.push_back(std::move(at));
        return s;
    }();
    return secciones;
}

// ---- Row heights ----

float AltosFilas::total() const {
    if (filas_.empty()) return 0.0f;
    // The rows must be in order of y, so the last row's bottom is the total height.
    return filas_.back().y + filas_.back().alto;
}

std::pair<std::size_t, std::size_t> AltosFilas::visibles(float y0, float y1) const {
    // First row whose bottom is below y0, up to the first whose top is at or past y1.
    auto desde = std::lower_bound(filas_.begin(), filas_.end(), y0,
                                  [](const Fila& f, float y) { return f.y + f.alto <= y; });
    auto hasta = std::lower_bound(desde, filas_.end(), y1, [](const Fila& f, float y) { return f.y < y; });
    return {static_cast<std::size_t>(desde - filas_.begin()), static_cast<std::size_t>(hasta - filas_.begin())};
}

std::string codigo_mostrado(std::string_view texto) {
    std::string r;
    bool cortado = false;
    // While no line is longer than MAX_BYTES_TRAZO the result stays empty. From the first long
    // line on, the text before it is copied, then every line is appended, with the long ones
    // passed through texto_para_trazo.
    for (std::size_t i = 0;;) {
        const std::size_t fin = std::min(texto.find('\n', i), texto.size());
        const std::string_view linea = texto.substr(i, fin - i);
        if (linea.size() > MAX_BYTES_TRAZO) {
            // `i` is just past a newline, so the copied prefix already ends with one.
            if (!cortado) r.assign(texto.substr(0, i));  // the lines before, as they are
            cortado = true;
            r += texto_para_trazo(linea);
        } else if (cortado) {
            r += linea;
        }
        if (fin == texto.size()) break;
        // Newlines are added only after the first long line; before it, the copy of the prefix
        // brought them.
        if (cortado) r += '\n';
        i = fin + 1;
    }
    return r;
}

}  // namespace tolvani
