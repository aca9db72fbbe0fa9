/*
 * Builds and draws the popup menus. elementos_menu flattens the open menu's variant into
 * ElementoMenu headers, separators, rows and insert-grid cells, each clickable one carrying a
 * deferred action. construir_menus draws that list with ImGui, hands back the clicked item's
 * action in `accion` instead of running it, and records every drawn item in `dibujados`. The
 * menu's size is learned across frames: each frame stores the width the rows needed and the height
 * used in ImGui's state storage, keyed per menu kind, and tamano_menu reads them back. Labels
 * wider than ANCHO_MAX_ETIQUETA are shortened in the middle by acortar_en_medio.
 */
#include "marco/menus.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <variant>

#include <imgui.h>
#include <imgui_internal.h>

#include "dialogos/memoria.hpp"
#include "estilo/fuentes.hpp"
#include "estilo/iconos.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_atajo.hpp"
#include "estilo/widgets.hpp"
#include "marco/icono_bloque.hpp"
#include "marco/registro_marco.hpp"
#include "modelo/arbol.hpp"
#include "modelo/ejemplos.hpp"
#include "texto/texto.hpp"
#include "estilo/texto_acotado.hpp"

namespace tolvani {

namespace {

using Tipo = ElementoMenu::Tipo;

// These are font sizes in pixels for the row icon, label and shortcut, the header text and the
// grid-cell name.
constexpr float TAM_ICONO_FILA = 15.0f;
constexpr float TAM_ETIQUETA_FILA = 14.0f;
constexpr float TAM_ATAJO_FILA = 12.0f;
constexpr float TAM_ENCABEZADO = 12.5f;
constexpr float TAM_CELDA = 13.5f;
constexpr float SEPARACION_CELDAS = 4.0f;

// This is the hover fill of destructive rows, with a dark-theme and a light-theme value.
ImU32 relleno_peligro() { return por_tema(rgb(0x3b1313), rgb(0xfee2e2)); }

// Builds a clickable row. A destructive row draws in the error colour and gets the danger hover
// fill.
ElementoMenu fila(const char* icono, std::string texto, std::string atajo, AccionDiferida accion,
                  bool destructivo = false) {
    ElementoMenu e;
    e.tipo = Tipo::Fila;
    e.texto = std::move(texto);
    e.icono = icono;
    e.atajo = std::move(atajo);
    e.destructivo = destructivo;
    e.accion = std::move(accion);
    return e;
}

ElementoMenu encabezado(std::string texto) {
    ElementoMenu e;
    e.tipo = Tipo::Encabezado;
    e.texto = std::move(texto);
    return e;
}

ElementoMenu separador_menu() {
    ElementoMenu e;
    e.tipo = Tipo::Separador;
    return e;
}

// The insert menu is a header, then one cell per kind in ORDEN_PALETA order. The paste row appears
// only while the clipboard holds a block. Its action is given clonar_bloque's result, taken when
// the list is built.
void menu_insertar(const menu::InsertarBloque& m, const Aplicacion& app, std::vector<ElementoMenu>& r) {
    r.push_back(encabezado("  Insertar bloque"));
    for (const IndiceTipo tipo : ORDEN_PALETA) {
        ElementoMenu e;
        e.tipo = Tipo::Celda;
        e.texto = nombre_tipo_bloque(tipo);
        e.tipo_paleta = tipo;
        e.accion = accion_menu::InsertarBloque{m.ubicacion, tipo};
        r.push_back(std::move(e));
    }
    if (app.portapapeles) {
        r.push_back(separador_menu());
        r.push_back(fila(ICONO_COPIAR, rellenar("Pegar {}", {nombre_tipo_bloque(app.portapapeles->indice())}),
                         "⌘V", accion_menu::Pegar{m.ubicacion, clonar_bloque(*app.portapapeles)}));
    }
}

void menu_bloque(const menu::Bloque& m, const Aplicacion& app, std::vector<ElementoMenu>& r) {
    const Funcion* f = funcion_mostrada(app);
    // The shown function's terminal blocks have ids "<function id>:start" and ":end". They get
    // only the "Editar función" row, then return early.
    if (f != nullptr && (m.id == f->id + ":start" || m.id == f->id + ":end")) {
        r.push_back(fila(ICONO_LAPIZ, "Editar función", "", accion_menu::EditarFuncion{clonar_funcion(*f)}));
        return;
    }
    // b is null when the id is not found; the breakpoint row then reads as setting a new one.
    const Bloque* b = buscar_bloque_en_programa(app.programa_actual.functions, m.id);
    const bool punto = b != nullptr && b->breakpoint;
    r.push_back(fila(ICONO_LAPIZ, "Editar", "↵", accion_menu::EditarBloque{m.id}));
    r.push_back(fila(ICONO_COPIAR, "Duplicar", "⌘D", accion_menu::Duplicar{m.id}));
    r.push_back(fila(ICONO_COPIAR, "Copiar", "⌘C", accion_menu::Copiar{m.id}));
    r.push_back(fila(ICONO_CORTAR, "Cortar", "⌘X", accion_menu::Cortar{m.id}));
    r.push_back(fila(ICONO_CIRCULO, punto ? "Punto de interrupción…" : "Poner punto de interrupción…", "F9",
                     accion_menu::PuntoInterrupcion{m.id}));
    r.push_back(separador_menu());
    r.push_back(fila(ICONO_BASURA, "Eliminar", "⌫", accion_menu::Eliminar{m.id}, true));
}

void menu_archivo(const Aplicacion& app, std::vector<ElementoMenu>& r) {
    r.push_back(fila(ICONO_ARCHIVO, "Nuevo", "⌘N", accion_menu::Nuevo{}));
    r.push_back(fila(ICONO_ABRIR, "Importar / abrir .tolvani…", "⌘O", accion_menu::Abrir{}));
    r.push_back(fila(ICONO_GUARDAR, "Guardar", "⌘S", accion_menu::Guardar{}));
    r.push_back(fila(ICONO_EXPORTAR, "Exportar como .tolvani…", "⇧⌘S", accion_menu::ExportarComo{}));
    r.push_back(separador_menu());
    r.push_back(fila(ICONO_UNIR, "Importar funciones de otro .tolvani…", "", accion_menu::ImportarFunciones{}));
    r.push_back(separador_menu());
    r.push_back(fila(ICONO_IMAGEN, "Exportar diagrama como imagen (SVG)", "", accion_menu::ExportarSvg{}));
    r.push_back(fila(ICONO_EXPORTAR, "Exportar pseudocódigo (.txt)", "", accion_menu::ExportarPseudocodigo{}));
    r.push_back(separador_menu());
    if (app.ajustes.oscuro) {
        r.push_back(fila(ICONO_SOL, "Tema claro", "", accion_menu::CambiarTema{}));
    } else {
        r.push_back(fila(ICONO_LUNA, "Tema oscuro", "", accion_menu::CambiarTema{}));
    }
    // Recent files end the menu. With none, no separator or header is added.
    if (app.ajustes.recientes.empty()) return;
    r.push_back(separador_menu());
    r.push_back(encabezado("  Recientes"));
    for (const std::string& ruta : app.ajustes.recientes) {
        const std::filesystem::path p(ruta);
        // The row shows nombre_mostrado of the path, while the action keeps the full path.
        r.push_back(fila(ICONO_ARCHIVO, nombre_mostrado(p), "", accion_menu::AbrirReciente{p}));
    }
}

void menu_ejemplos(std::vector<ElementoMenu>& r) {
    r.push_back(encabezado("  Programas de ejemplo"));
    // The action stores the example's index into EJEMPLOS, not the example itself.
    for (std::size_t i = 0; i < EJEMPLOS.size(); ++i) {
        r.push_back(fila(ICONO_RAYO, std::string(EJEMPLOS[i].titulo), "", accion_menu::AbrirEjemplo{i}));
    }
}

void anotar(DibujoMenu& d, Tipo tipo, std::string texto, std::string atajo, ImVec2 min, ImVec2 max, ImU32 color) {
    d.dibujados.push_back({tipo, std::move(texto), std::move(atajo), min, max, color});
}

void texto_menu(Familia familia, float tamano, ImVec2 pos, ImU32 color, std::string_view t) {
    dibujar_texto(ImGui::GetWindowDrawList(), fuente(familia, tamano), tamano, pos, color, t);
}

// One cell of the insert grid: the kind's icon and name.
bool celda_insertar(DibujoMenu& d, const ElementoMenu& e) {
    // The running d.fila counter gives each cell and row its own ImGui ID, so equal labels don't
    // collide. The ID scope only wraps the button.
    ImGui::PushID(d.fila++);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + CELDA_INSERTAR.x, a.y + CELDA_INSERTAR.y);
    const bool pulsado = ImGui::InvisibleButton("##celda", CELDA_INSERTAR);
    ImGui::PopID();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) dl->AddRect(a, b, color_texto(), 4.0f, 0, 1.0f);
    const float medio = (a.y + b.y) / 2.0f;
    // The icon sits 6 pixels in and is centred vertically. The name starts one ItemSpacing.x after
    // the icon.
    const ImVec2 icono(a.x + 6.0f, medio - TAM_ICONO_BLOQUE.y / 2.0f);
    dibujar_icono_bloque(dl, icono, e.tipo_paleta);
    const float x = icono.x + TAM_ICONO_BLOQUE.x + ImGui::GetStyle().ItemSpacing.x;
    texto_menu(Familia::Proporcional, TAM_CELDA, ImVec2(x, medio - TAM_CELDA / 2.0f), color_texto(), e.texto);
    anotar(d, Tipo::Celda, "Insertar " + e.texto, "", a, b, color_texto());
    return pulsado;
}

}  // namespace

// The final else takes whichever alternative is left. palabra_ancho's static_assert holds the
// variant at four alternatives.
std::vector<ElementoMenu> elementos_menu(const MenuAbierto& menu, const Aplicacion& app) {
    std::vector<ElementoMenu> r;
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, menu::InsertarBloque>) {
                menu_insertar(m, app, r);
            } else if constexpr (std::is_same_v<T, menu::Bloque>) {
                menu_bloque(m, app, r);
            } else if constexpr (std::is_same_v<T, menu::Archivo>) {
                menu_archivo(app, r);
            } else {
                menu_ejemplos(r);
            }
        },
        menu);
    return r;
}

std::string_view palabra_ancho(const MenuAbierto& menu) {
    // Indexed by the variant's alternative, so this order must match MenuAbierto's. The word keys
    // each menu kind's stored width and height.
    static constexpr std::string_view PALABRAS[] = {"insertar", "bloque", "archivo", "ejemplos"};
    static_assert(std::variant_size_v<MenuAbierto> == 4);
    return PALABRAS[menu.index()];
}

float ancho_texto(std::string_view texto, float tamano) {
    ImFont* f = fuente(Familia::Proporcional, tamano);
    // ImGui's current font is used when no proportional font is found at this size.
    if (f == nullptr) f = ImGui::GetFont();
    return f->CalcTextSizeA(tamano, FLT_MAX, 0.0f, texto.data(), texto.data() + texto.size()).x;
}

float ancho_texto_hasta(std::string_view texto, float tamano, float tope) {
    ImFont* f = fuente(Familia::Proporcional, tamano);
    if (f == nullptr) f = ImGui::GetFont();
    // ImGui stops measuring before the character that reaches `limite`.
    const float limite = std::nextafter(tope, FLT_MAX);
    const char* fin = texto.data() + texto.size();
    const char* resto = fin;
    const float w = f->CalcTextSizeA(tamano, limite, 0.0f, texto.data(), fin, &resto).x;
    return resto != fin ? limite : w;
}

std::string acortar_en_medio(std::string_view etiqueta, float maximo,
                             const std::function<float(std::string_view)>& medir) {
    // Taking the middle character out again and again keeps, of m
    // characters, the first ⌈m/2⌉ and the last ⌊m/2⌋; the largest m whose
    // cut fits is found by halving, measuring only what can fit. Characters
    // are written anew, so invalid bytes come out as U+FFFD.
    InicioTexto inicio(etiqueta);
    const auto agregar = [](std::string& d, std::string_view s) {
        for (std::size_t i = 0; i < s.size();) agregar_utf8(d, siguiente_escalar(s, i));
    };
    // Labels under five characters are returned whole, since the search below assumes a
    // 4-character cut always fits.
    if (!inicio.tiene(5)) {
        std::string s;
        agregar(s, etiqueta);
        return s;
    }
    // The beginning of every cut is the label's: one too wide bounds them.
    std::size_t mayor = 0;  // the most characters a cut may keep
    // Probes k = 64, 128 and so on. If the label has at most k characters, mayor is its length. If
    // its first k characters are too wide, no cut keeping ⌈m/2⌉ ≥ k leading characters can fit,
    // which bounds m at 2k − 2; k = 64 gives 126. The negated test also treats a NaN width as too
    // wide.
    for (std::size_t k = 64;; k *= 2) {
        if (!inicio.tiene(k + 1)) {
            mayor = inicio.leidos();
            break;
        }
        std::string s;
        agregar(s, inicio.primeros(k));
        if (!(medir(s) <= maximo)) {
            mayor = inicio.tiene(2 * k - 2) ? 2 * k - 2 : inicio.leidos();
            break;
        }
    }
    // As used below, finales holds byte offsets where the trailing characters start. finales[size
    // − detras] starts the last `detras`, and detras never exceeds mayor / 2.
    const std::vector<std::size_t> finales = inicios_finales(etiqueta, mayor / 2);
    // The m characters kept, "…" at ⌊m/2⌋ (`medio`) or at their end.
    const auto corte = [&](std::size_t m, bool medio) {
        const std::size_t delante = (m + 1) / 2, detras = m / 2;
        std::string s;
        (void)inicio.tiene(delante);
        const std::string_view primeros = inicio.primeros(delante);
        // Worked for "abcdefghij" with m = 7: delante = 4, detras = 3. The measured form is
        // "abcdhij…", and the shown form "abc…dhij" has the same characters and the same single
        // ellipsis.
        const std::size_t partir = inicio.primeros(m / 2).size();
        agregar(s, primeros.substr(0, medio ? partir : primeros.size()));
        if (medio) {
            s += ELIPSIS;
            agregar(s, primeros.substr(partir));
        }
        if (detras > 0) agregar(s, etiqueta.substr(finales[finales.size() - detras]));
        if (!medio) s += ELIPSIS;
        return s;
    };
    // cabe always fits (4 by assumption) and no_cabe never does (mayor + 1). Halving ends with
    // cabe as the largest m that fits, or 4 if nothing larger does.
    std::size_t cabe = 4, no_cabe = mayor + 1;
    while (cabe + 1 < no_cabe) {
        const std::size_t m = (cabe + no_cabe) / 2;
        (medir(corte(m, false)) <= maximo ? cabe : no_cabe) = m;
    }
    return corte(cabe, true);
}

float necesidad_fila(float ancho_etiqueta, float ancho_atajo) {
    // 34 is the label's offset past the icon column, 14 the right padding, and the label counts at
    // most ANCHO_MAX_ETIQUETA. A 120-pixel label with a 44-pixel shortcut needs 120 + 34 + 44 + 14
    // = 212.
    return std::min(ancho_etiqueta, ANCHO_MAX_ETIQUETA) + 34.0f + ancho_atajo + 14.0f;
}

bool fila_menu(DibujoMenu& d, float& maximo, float ancho, const char* icono, std::string_view etiqueta,
               std::string_view atajo, bool destructivo) {
    const std::string texto_corto = texto_atajo(atajo);
    // Past the most a label may take, its width only needs to say so.
    const float l = ancho_texto_hasta(etiqueta, TAM_ETIQUETA_FILA, ANCHO_MAX_ETIQUETA);
    // The shortcut's width includes a 24-pixel gap before it; with no shortcut it is 0.
    const float s = texto_corto.empty() ? 0.0f : ancho_texto(texto_corto, TAM_ATAJO_FILA) + 24.0f;
    const std::string mostrada =
        l > ANCHO_MAX_ETIQUETA ? acortar_en_medio(etiqueta, ANCHO_MAX_ETIQUETA,
                                                  [](std::string_view t) { return ancho_texto(t, TAM_ETIQUETA_FILA); })
                               : std::string(etiqueta);
    const float necesita = necesidad_fila(l, s);
    if (necesita > maximo) maximo = necesita;  // NaN leaves it

    ImGui::PushID(d.fila++);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // Every row is drawn at last frame's width `ancho`. What this row needs only takes effect
    // through `maximo` next frame.
    const ImVec2 tam(ancho, ALTO_FILA_MENU);
    const ImVec2 b(a.x + tam.x, a.y + tam.y);
    const bool pulsado = ImGui::InvisibleButton("##fila", tam);
    ImGui::PopID();

    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) dl->AddRectFilled(a, b, destructivo ? relleno_peligro() : color_realce(), 4.0f);
    const ImU32 color = destructivo ? color_error() : color_texto();
    const float medio = (a.y + b.y) / 2.0f;
    if (icono != nullptr) {
        texto_menu(Familia::Iconos, TAM_ICONO_FILA, ImVec2(a.x + 10.0f, medio - TAM_ICONO_FILA / 2.0f), color, icono);
    }
    // Label and shortcut are clipped to the row, while the icon is drawn before the clip.
    dl->PushClipRect(a, b, true);
    texto_menu(Familia::Proporcional, TAM_ETIQUETA_FILA, ImVec2(a.x + 34.0f, medio - TAM_ETIQUETA_FILA / 2.0f), color,
             mostrada);
    if (!texto_corto.empty()) {
        const float w = ancho_texto(texto_corto, TAM_ATAJO_FILA);
        // The shortcut is right-aligned 10 pixels from the row's right edge.
        texto_menu(Familia::Proporcional, TAM_ATAJO_FILA, ImVec2(b.x - 10.0f - w, medio - TAM_ATAJO_FILA / 2.0f),
                 color_texto_tenue(), texto_corto);
    }
    dl->PopClipRect();
    // The annotation uses the shown, possibly shortened label.
    anotar(d, Tipo::Fila, "Menú " + mostrada, texto_corto, a, b, color);
    return pulsado;
}

void construir_menus(const MenuAbierto& menu, const Aplicacion& app, std::optional<AccionDiferida>& accion,
                     std::vector<ElementoDibujado>& dibujados) {
    // Clearing first leaves only this frame's items in the list.
    dibujados.clear();
    DibujoMenu d{dibujados};
    // Rows are 2 pixels apart vertically; the style is popped at the end.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2.0f));

    // The width the rows had last time; this frame learns what they need.
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    const float ancho = tamano_menu(menu, memoria).ancho;
    // Starting at ANCHO_MENU_INICIAL keeps the learned width from dropping below it.
    float maximo = ANCHO_MENU_INICIAL;

    const std::vector<ElementoMenu> elementos = elementos_menu(menu, app);
    int celda = 0;
    for (const ElementoMenu& e : elementos) {
        switch (e.tipo) {
            case Tipo::Encabezado: {
                ConFuente f(Familia::Proporcional, TAM_ENCABEZADO);
                ImGui::PushStyleColor(ImGuiCol_Text, ACENTO);
                texto_sin_formato(e.texto);
                ImGui::PopStyleColor();
                anotar(d, Tipo::Encabezado, e.texto, "", ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), ACENTO);
                break;
            }
            case Tipo::Separador:
                ImGui::Separator();
                anotar(d, Tipo::Separador, "", "", ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), 0);
                break;
            case Tipo::Celda: {
                // Two cells a row, 4 apart both ways.
                if (celda % 2 == 1) {
                    ImGui::SameLine(0.0f, SEPARACION_CELDAS);
                } else if (celda > 0) {
                    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + SEPARACION_CELDAS - 2.0f);
                }
                ++celda;
                // Only items with an action set `accion`; the action is copied out, not run here.
                if (celda_insertar(d, e) && e.accion) accion = e.accion;
                break;
            }
            case Tipo::Fila:
                if (fila_menu(d, maximo, ancho, e.icono, e.texto, e.atajo, e.destructivo) && e.accion) accion = e.accion;
                break;
        }
    }

    // The box is sized by both next frame; either moving redraws at once.
    recordar_medida(*memoria, clave_memoria("menu-ancho", palabra_ancho(menu)), maximo, ANCHO_MENU_INICIAL);
    const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
    // The height is the content's extent from the cursor start to its furthest point. The default
    // −1 means "unknown" to tamano_menu.
    recordar_medida(*memoria, clave_memoria("menu-alto", palabra_ancho(menu)),
                    w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y, -1.0f);
    ImGui::PopStyleVar();
}

TamanoMenu tamano_menu(const MenuAbierto& menu, const ImGuiStorage* memoria) {
    TamanoMenu t;
    // Without storage, the defaults are returned: the initial width and no height.
    if (memoria == nullptr) return t;
    t.ancho = memoria->GetFloat(clave_memoria("menu-ancho", palabra_ancho(menu)), ANCHO_MENU_INICIAL);
    const float alto = memoria->GetFloat(clave_memoria("menu-alto", palabra_ancho(menu)), -1.0f);
    // A negative stored height leaves alto unset, so the box sizes itself.
    if (alto >= 0.0f) t.alto = alto;
    return t;
}

float ancho_contenido_menu(const MenuAbierto& menu, float ancho_filas) {
    const bool rejilla = std::holds_alternative<menu::InsertarBloque>(menu);
    // The insert grid needs room for two cells and the gap between them, however narrow the rows
    // are.
    return std::max(ancho_filas, rejilla ? 2.0f * CELDA_INSERTAR.x + SEPARACION_CELDAS : 0.0f);
}

// Returns the menu items recorded in this frame's registry for `app`.
const std::vector<ElementoDibujado>& elementos_dibujados(Aplicacion& app) { return registro_marco(app).menu; }

}  // namespace tolvani
