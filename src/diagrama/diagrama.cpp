/*
 * Lays out a function's flowchart in two passes. diagramar_lista and medir_bloque first build a
 * tree of NodoDiagrama holding each box's size, its extents left and right of the vertical axis
 * and its total height, recursing into child lists. colocar_lista then walks that tree with
 * absolute coordinates. For each element it appends a connector with its insertion point, then the
 * element's lines, labels and arrows, then its box. diagramar_funcion frames the body with start
 * and end terminals and reserves the output vectors from contar's counts; nodes point at the
 * function's blocks, so the function must outlive the measured tree.
 */
#include "diagrama/diagrama.hpp"

#include <algorithm>

#include "diagrama/colores.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// Every block is preceded by a connector of this length; a list ends with one more.
constexpr float CONECTOR = 44.0f;

float mayor(float a, float b) { return std::max(a, b); }
float mayor(float a, float b, float c) { return std::max(std::max(a, b), c); }

struct Medidas {
    float ancho;
    float alto;
};

// Box size by kind from the measured caption width L.
Medidas medidas_caja(IndiceTipo t, float L) {
    // The caller raises L to at least 48, so the minimums still apply; a decision with L = 80 is
    // 1.25 * 80 + 56 = 156 wide, above its 130 floor.
    switch (t) {
        case IndiceTipo::Entrada:
        case IndiceTipo::Salida: return {mayor(L + 52.0f, 140.0f), 42.0f};
        case IndiceTipo::Si:
        case IndiceTipo::Mientras:
        case IndiceTipo::HacerMientras: return {mayor(1.25f * L + 56.0f, 130.0f), 58.0f};
        case IndiceTipo::Para: return {mayor(L + 56.0f, 150.0f), 46.0f};
        case IndiceTipo::Declarar:
        case IndiceTipo::Asignar:
        case IndiceTipo::Llamar:
        case IndiceTipo::Comentario: break;
    }
    // Declarar, Asignar, Llamar and Comentario share the plain box: L + 36 wide, at least 130, and
    // 42 tall.
    return {mayor(L + 36.0f, 130.0f), 42.0f};
}

std::string_view marcador_vacio(const Bloque& b) {
    return b.indice() == IndiceTipo::Comentario ? VACIO_COMENTARIO : VACIO_BLOQUE;
}

NodoDiagrama medir_bloque(const Bloque& b, const MedidorTexto& medidor) {
    NodoDiagrama n;
    n.bloque = &b;
    n.texto = recortar_texto(texto_bloque(b));
    // An empty caption is measured by its placeholder, and any width below 48 is raised to 48.
    const float L = mayor(n.texto.empty() ? medidor.ancho(marcador_vacio(b)) : medidor.ancho(n.texto), 48.0f);
    const Medidas m = medidas_caja(b.indice(), L);
    const float F = m.ancho;
    const float h = m.alto;
    n.ancho = F;
    n.alto_caja = h;

    // Every kind is named here, so a kind added later stops the build until it
    // says whether it has children to lay out.
    switch (b.indice()) {
        case IndiceTipo::Si: {
            const auto& s = *b.como<bloque::Si>();
            estructura::Bifurcacion e;
            e.no = diagramar_lista(s.no, b.id, Rama::Falso, medidor);
            e.si = diagramar_lista(s.yes, b.id, Rama::Verdadero, medidor);
            // The false branch hangs at dx_no left of the axis and the true branch at dx_si right
            // of it. Each offset clears half the box plus 24 and keeps at least 22 between the
            // branch's inner side and the axis.
            e.dx_no = mayor(F / 2.0f + 24.0f, e.no.derecha + 22.0f);
            e.dx_si = mayor(F / 2.0f + 24.0f, e.si.izquierda + 22.0f);
            e.alto_ramas = mayor(e.si.alto, e.no.alto);
            n.izquierda = mayor(e.no.izquierda + e.dx_no, F / 2.0f);
            n.derecha = mayor(e.si.derecha + e.dx_si, F / 2.0f);
            // Both branches start at the box's middle line, so the height is half the box, plus
            // the taller branch, plus 16 for the join.
            n.alto = h / 2.0f + e.alto_ramas + 16.0f;
            n.estructura = std::move(e);
            break;
        }
        case IndiceTipo::Mientras:
        case IndiceTipo::Para: {
            estructura::RepeticionPrevia e;
            e.cuerpo = diagramar_lista(*lista_hija(b, Rama::Cuerpo), b.id, Rama::Cuerpo, medidor);
            // The loop-back line runs at dx_vuelta left of the axis and the exit at dx_salida
            // right of it; the extra 4 on each extent leaves room past those lines.
            e.dx_vuelta = mayor(F / 2.0f + 6.0f, e.cuerpo.izquierda) + 26.0f;
            e.dx_salida = mayor(F / 2.0f + 52.0f, e.cuerpo.derecha + 26.0f);
            n.izquierda = e.dx_vuelta + 4.0f;
            n.derecha = e.dx_salida + 4.0f;
            // Height: a 28 entry connector (the loop rejoins at +14), the box, the body, 16 down
            // to the loop turn, then 18 more to the exit join.
            n.alto = h + 28.0f + e.cuerpo.alto + 16.0f + 18.0f;
            n.estructura = std::move(e);
            break;
        }
        case IndiceTipo::HacerMientras: {
            estructura::RepeticionPosterior e;
            e.cuerpo = diagramar_lista(b.como<bloque::HacerMientras>()->body, b.id, Rama::Cuerpo, medidor);
            // The body comes first with the condition box below it; the loop returns up the left
            // side at dx_vuelta, at least 82 past the box's half-width.
            e.dx_vuelta = mayor(F / 2.0f + 82.0f, e.cuerpo.izquierda + 26.0f);
            n.izquierda = e.dx_vuelta + 4.0f;
            n.derecha = mayor(e.cuerpo.derecha, F / 2.0f) + 4.0f;
            n.alto = e.cuerpo.alto + 28.0f + h + 18.0f;
            n.estructura = std::move(e);
            break;
        }
        case IndiceTipo::Declarar:
        case IndiceTipo::Asignar:
        case IndiceTipo::Entrada:
        case IndiceTipo::Salida:
        case IndiceTipo::Llamar:
        case IndiceTipo::Comentario:
            n.izquierda = F / 2.0f;
            if (b.breakpoint) n.izquierda = n.izquierda + 22.0f;  // room for the breakpoint dot
            n.derecha = F / 2.0f + 34.0f;
            n.alto = h;
            n.estructura = estructura::Simple{};
            break;
    }
    return n;
}

void agregar_linea(DiagramaFuncion& d, std::initializer_list<Punto> puntos) {
    d.trazos.emplace_back(trazo::Linea{std::vector<Punto>(puntos)});
}

void agregar_etiqueta(DiagramaFuncion& d, const Bloque& b, bool verdadero, float x, float y,
                      std::uint8_t ancla_h, std::uint8_t ancla_v) {
    d.trazos.emplace_back(trazo::Etiqueta{b.id, verdadero ? "Verdadero" : "Falso", x, y, ancla_h,
                                          ancla_v, verdadero});
}

constexpr std::uint8_t IZQUIERDA = 0, DERECHA = 2;
constexpr std::uint8_t ARRIBA = 0, ABAJO = 2;

// Appends one node's connectors, child lists and labels; returns its box top.
float colocar_elementos(DiagramaFuncion& d, const IdBloque& funcion, const NodoDiagrama& n, float x,
                        float y) {
    const float F = n.ancho;
    const float h = n.alto_caja;
    const Bloque& b = *n.bloque;
    if (const auto* e = std::get_if<estructura::RepeticionPrevia>(&n.estructura)) {
        const float caja = y + 28.0f;
        const float ym = caja + h / 2.0f;
        const float yb = caja + h + e->cuerpo.alto;
        const float yf = y + n.alto;
        const float H = e->dx_vuelta;
        const float I = e->dx_salida;
        agregar_linea(d, {{x, y}, {x, y + 28.0f}});
        colocar_lista(d, funcion, e->cuerpo, x, caja + h);
        agregar_linea(d, {{x, yb}, {x, yb + 16.0f}, {x - H, yb + 16.0f}, {x - H, y + 14.0f}, {x, y + 14.0f}});
        d.trazos.emplace_back(trazo::FlechaDerecha{{x, y + 14.0f}});
        agregar_linea(d, {{x + F / 2.0f, ym}, {x + I, ym}, {x + I, yf - 2.0f}, {x, yf - 2.0f}, {x, yf}});
        d.trazos.emplace_back(trazo::Union{{x, yf - 2.0f}});
        // "Verdadero" sits below the box beside the axis (the body path), and "Falso" sits above
        // the exit line on the right.
        agregar_etiqueta(d, b, true, x + 10.0f, caja + h + 3.0f, IZQUIERDA, ARRIBA);
        agregar_etiqueta(d, b, false, x + F / 2.0f + 8.0f, ym - 7.0f, IZQUIERDA, ABAJO);
        d.trazos.emplace_back(trazo::FlechaAbajo{{x, caja}});
        return caja;
    }
    if (const auto* e = std::get_if<estructura::RepeticionPosterior>(&n.estructura)) {
        // Post-test loop: the body is placed from y + 28 and the box sits under it; the loop
        // leaves the box's left side and climbs back to y + 14.
        const float caja = y + 28.0f + e->cuerpo.alto;
        const float ym = caja + h / 2.0f;
        const float H = e->dx_vuelta;
        agregar_linea(d, {{x, y}, {x, y + 28.0f}});
        colocar_lista(d, funcion, e->cuerpo, x, y + 28.0f);
        agregar_linea(d, {{x - F / 2.0f, ym}, {x - H, ym}, {x - H, y + 14.0f}, {x, y + 14.0f}});
        d.trazos.emplace_back(trazo::FlechaDerecha{{x, y + 14.0f}});
        agregar_linea(d, {{x, caja + h}, {x, y + n.alto}});
        // Here the loop is the true path, so its label is left of the box; the false exit
        // continues 18 down below the box.
        agregar_etiqueta(d, b, true, x - F / 2.0f - 8.0f, ym - 7.0f, DERECHA, ABAJO);
        agregar_etiqueta(d, b, false, x + 10.0f, caja + h + 3.0f, IZQUIERDA, ARRIBA);
        d.trazos.emplace_back(trazo::FlechaAbajo{{x, caja}});
        return caja;
    }
    if (const auto* e = std::get_if<estructura::Bifurcacion>(&n.estructura)) {
        // A decision has no entry connector, so its box top is y itself; the branches are joined
        // 16 below the taller one, at yj.
        const float ym = y + h / 2.0f;
        const float yj = ym + e->alto_ramas + 16.0f;
        const float K = e->dx_no;
        const float J = e->dx_si;
        agregar_linea(d, {{x - F / 2.0f, ym}, {x - K, ym}});
        agregar_linea(d, {{x + F / 2.0f, ym}, {x + J, ym}});
        agregar_etiqueta(d, b, false, x - F / 2.0f - 6.0f, ym - 8.0f, DERECHA, ABAJO);
        agregar_etiqueta(d, b, true, x + F / 2.0f + 6.0f, ym - 8.0f, IZQUIERDA, ABAJO);
        colocar_lista(d, funcion, e->no, x - K, ym);
        colocar_lista(d, funcion, e->si, x + J, ym);
        agregar_linea(d, {{x - K, ym + e->no.alto}, {x - K, yj}, {x + J, yj}, {x + J, ym + e->si.alto}});
        d.trazos.emplace_back(trazo::Union{{x, yj}});
        d.trazos.emplace_back(trazo::FlechaAbajo{{x, y}});
        return y;
    }
    // A simple block only gets the arrow whose tip touches its box top.
    d.trazos.emplace_back(trazo::FlechaAbajo{{x, y}});
    return y;
}

Caja caja_de(const NodoDiagrama& n, float x, float arriba) {
    const Bloque& b = *n.bloque;
    Caja c;
    c.id = b.id;
    // vacio is set before the placeholder replaces the caption, so a placeholder box can be told
    // apart from one holding that same text.
    c.vacio = n.texto.empty();
    c.texto = c.vacio ? std::string(marcador_vacio(b)) : n.texto;
    // A condition left on a block whose breakpoint is off is not shown.
    if (b.breakpoint) c.condicion = b.breakpointCondition;
    c.x0 = x - n.ancho / 2.0f;
    c.y0 = arriba;
    c.x1 = x + n.ancho / 2.0f;
    c.y1 = arriba + n.alto_caja;
    const auto* e = b.como<bloque::Entrada>();
    // Only input blocks can be required; every other kind gives false.
    c.requerido = e != nullptr && e->required;
    c.punto = b.breakpoint;
    c.grupo = grupo_color(b.indice());
    c.forma = forma_de(b.indice());
    return c;
}

std::string encabezado(const Funcion& f) {
    // A parameterless "Main" is shown bare; any other function lists its parameters, with arrays
    // suffixed by "[]", as in "Sumar(a, v[])".
    if (f.name == "Main" && f.params.empty()) return "Main";
    std::string r = f.name + "(";
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        if (i > 0) r += ", ";
        r += f.params[i].name;
        if (f.params[i].isArray) r += "[]";
    }
    r += ")";
    return recortar_texto(std::move(r));
}

std::string pie(const Funcion& f) {
    if (f.returnType == TipoRetorno::None) return "Fin";
    // A function that returns a value but names no variable shows "Retornar ?".
    return "Retornar " + (f.returnVar.empty() ? std::string("?") : f.returnVar);
}

Caja terminal(std::string id, std::string texto, float x, float ancho, float y0) {
    Caja c;
    c.id = std::move(id);
    c.texto = std::move(texto);
    c.x0 = x - ancho / 2.0f;
    c.y0 = y0;
    c.x1 = x + ancho / 2.0f;
    // Terminals are 42 tall, like a plain box, and always take the terminal group and shape.
    c.y1 = y0 + 42.0f;
    c.grupo = GRUPO_TERMINAL;
    c.forma = FormaCaja::Terminal;
    return c;
}

struct Cuenta {
    std::size_t cajas = 0, huecos = 0, trazos = 0;
};

// How many elements placing the list will append, so the result's vectors
// are allocated once (a long function otherwise spends most of its time
// moving trazos while they grow).
void contar(const ListaDiagrama& l, Cuenta& c) {
    // A list adds one hueco and one connector line per node plus one closing pair, and one box per
    // node. The per-kind counts match colocar_elementos: 8 for a pre-test loop, 7 for a post-test
    // loop or decision, and 1 arrow for a simple block.
    c.huecos += l.nodos.size() + 1;
    c.trazos += l.nodos.size() + 1;
    c.cajas += l.nodos.size();
    for (const NodoDiagrama& n : l.nodos) {
        if (const auto* e = std::get_if<estructura::RepeticionPrevia>(&n.estructura)) {
            c.trazos += 8;
            contar(e->cuerpo, c);
        } else if (const auto* e = std::get_if<estructura::RepeticionPosterior>(&n.estructura)) {
            c.trazos += 7;
            contar(e->cuerpo, c);
        } else if (const auto* e = std::get_if<estructura::Bifurcacion>(&n.estructura)) {
            c.trazos += 7;
            contar(e->no, c);
            contar(e->si, c);
        } else {
            c.trazos += 1;
        }
    }
}

}  // namespace

float ancho_texto_estimado(std::string_view texto) {
    // "x ← 1" has 5 scalars and measures 38.5.
    return static_cast<float>(contar_escalares(texto)) * 7.7f;
}

MedidorTexto medidor_estimado() { return MedidorTexto(ancho_texto_estimado); }

FormaCaja forma_de(IndiceTipo t) {
    switch (t) {
        case IndiceTipo::Declarar: return FormaCaja::Declaracion;
        case IndiceTipo::Asignar: return FormaCaja::Proceso;
        case IndiceTipo::Entrada:
        case IndiceTipo::Salida: return FormaCaja::Datos;
        case IndiceTipo::Si:
        case IndiceTipo::Mientras:
        case IndiceTipo::HacerMientras: return FormaCaja::Decision;
        case IndiceTipo::Para: return FormaCaja::Preparacion;
        case IndiceTipo::Llamar: return FormaCaja::Subproceso;
        case IndiceTipo::Comentario: return FormaCaja::Anotacion;
    }
    // Reached only for a value outside the named kinds.
    return FormaCaja::Proceso;
}

std::string id_inicio(const IdBloque& funcion) { return funcion + ":start"; }
std::string id_fin(const IdBloque& funcion) { return funcion + ":end"; }

namespace {
std::string leyenda_entera(const Programa& p, std::string_view id) {
    // Block ids are searched first; only when none matches are the terminal ids of each function
    // compared.
    if (const Bloque* b = buscar_bloque_en_programa(p.functions, id)) return texto_bloque(*b);
    for (const Funcion& f : p.functions) {
        if (id == id_inicio(f.id)) return encabezado(f);
        if (id == id_fin(f.id)) return pie(f);
    }
    return std::string();
}
}  // namespace

std::string leyenda_punto(const Programa& p, std::string_view id) { return acortar_caracteres(leyenda_entera(p, id), 34); }

ListaDiagrama diagramar_lista(const std::vector<Bloque>& bloques, const std::optional<IdBloque>& padre,
                              Rama rama, const MedidorTexto& medidor) {
    ListaDiagrama l;
    l.padre = padre;
    l.rama = rama;
    l.nodos.reserve(bloques.size());
    float suma = 0.0f;
    for (const Bloque& b : bloques) {
        l.nodos.push_back(medir_bloque(b, medidor));
        const NodoDiagrama& n = l.nodos.back();
        // Extents start from the list defaults of 20, so an empty list is 20 wide on each side and
        // 44 tall.
        l.izquierda = mayor(l.izquierda, n.izquierda);
        l.derecha = mayor(l.derecha, n.derecha);
        suma = suma + n.alto;
    }
    // n nodes get n + 1 connectors; two simple blocks 42 tall give 3 * 44 + 84 = 216.
    l.alto = static_cast<float>(bloques.size() + 1) * CONECTOR + suma;
    return l;
}

void colocar_hueco(DiagramaFuncion& d, const IdBloque& funcion, const ListaDiagrama& lista, float x,
                   float y, std::size_t indice) {
    agregar_linea(d, {{x, y}, {x, y + CONECTOR}});
    // The point sits at the connector's midpoint, and indice is the position a dropped block would
    // take in the list.
    d.huecos.push_back(Hueco{funcion, lista.padre, indice, lista.rama, x, y + CONECTOR / 2.0f});
}

void colocar_lista(DiagramaFuncion& d, const IdBloque& funcion, const ListaDiagrama& lista, float x,
                   float y) {
    for (std::size_t i = 0; i < lista.nodos.size(); ++i) {
        const NodoDiagrama& n = lista.nodos[i];
        // Hueco i precedes node i, and one more follows the last node, so the indices run from 0
        // to n.
        colocar_hueco(d, funcion, lista, x, y, i);
        y = y + CONECTOR;
        const float arriba = colocar_elementos(d, funcion, n, x, y);
        // The box is appended after its node's child lists and lines, so a compound block's box
        // follows its children's boxes in cajas.
        d.cajas.push_back(caja_de(n, x, arriba));
        y = y + n.alto;
    }
    colocar_hueco(d, funcion, lista, x, y, lista.nodos.size());
}

DiagramaFuncion diagramar_funcion(const Funcion& f, const MedidorTexto& medidor) {
    DiagramaFuncion d;
    const std::string cabeza = encabezado(f);
    std::string final_ = pie(f);
    const float wS = mayor(medidor.ancho(cabeza) + 40.0f, 120.0f);
    const float wE = mayor(medidor.ancho(final_) + 40.0f, 120.0f);
    const ListaDiagrama cuerpo = diagramar_lista(f.body, std::nullopt, Rama::Cuerpo, medidor);
    // The axis sits 60 past whichever reaches furthest left: the body, or half of either terminal.
    const float x = mayor(cuerpo.izquierda, wS / 2.0f, wE / 2.0f) + 60.0f;

    Cuenta cuenta;
    contar(cuerpo, cuenta);
    d.cajas.reserve(cuenta.cajas + 2);
    d.huecos.reserve(cuenta.huecos);
    d.trazos.reserve(cuenta.trazos + 1);

    // The start terminal spans y 60 to 102, so the body's first connector begins at its bottom.
    d.cajas.push_back(terminal(id_inicio(f.id), cabeza, x, wS, 60.0f));
    colocar_lista(d, f.id, cuerpo, x, 102.0f);
    const float yE = 102.0f + cuerpo.alto;
    // The end terminal's top is where the body's last connector ends, marked by a single down
    // arrow.
    d.trazos.emplace_back(trazo::FlechaAbajo{{x, yE}});
    d.cajas.push_back(terminal(id_fin(f.id), std::move(final_), x, wE, yE));
    // The right and bottom edges get the same 60 margin as the left and top.
    d.ancho = x + mayor(cuerpo.derecha, wS / 2.0f, wE / 2.0f) + 60.0f;
    d.alto = yE + 42.0f + 60.0f;
    return d;
}

}  // namespace tolvani
