/*
 * Turns a laid-out function diagram into standalone SVG text. diagrama_a_svg writes the XML
 * header, an svg root sized from the diagram, a title and a background, then every trace through
 * escribir_trazo and every box through escribir_caja. Boxes come after traces, so under SVG's
 * painting order they cover the lines that meet them. Each element is one line made by filling a
 * "{}" template, with numbers from the numero_svg family and captions passed through
 * limpiar_para_xml, then escapar_xml. The bounded overload checks the running size after each
 * element and calls cota.paso() once per trace and per box.
 */
#include "diagrama/svg.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>

#include "diagrama/colores.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// A negative precision selects the shortest-round-trip overload; otherwise exactly that many
// decimals. r.ptr marks the end of the written characters. 128 bytes holds any fixed float, since
// even FLT_MAX has only 39 integer digits.
std::string a_texto(float v, std::chars_format forma, int precision) {
    char buf[128];
    auto r = precision < 0 ? std::to_chars(buf, buf + sizeof buf, v, forma)
                           : std::to_chars(buf, buf + sizeof buf, v, forma, precision);
    return std::string(buf, r.ptr);
}

// The fill of a non-terminal box: its colour tinted toward white, independent
// of the editor's theme.
Color tinte_claro(Color c) {
    auto canal = [](std::uint8_t v) -> std::uint8_t {
        // Keeps 6% of the channel's distance from white. For example, v=0 gives 255-15.3=239.7,
        // which rounds to 240, and v=200 gives 251.7, which rounds to 252. Every input therefore
        // lands in 240..255.
        float r = std::round(255.0f - (255.0f - static_cast<float>(v)) * 0.06f);
        if (!(r > 0.0f)) return 0;
        if (r > 255.0f) return 255;
        return static_cast<std::uint8_t>(r);
    };
    // Alpha is forced opaque whatever the input's.
    return {canal(c.r), canal(c.g), canal(c.b), 255};
}

// Any caption text goes through both steps: characters XML cannot carry are dropped, then markup
// characters are escaped.
std::string texto_xml(std::string_view s) { return escapar_xml(limpiar_para_xml(s)); }

std::string n(float v) { return numero_svg(v); }

// Fills the template's {} slots from args and ends with a newline, so each element sits on its own
// line.
void linea(std::string& out, std::string_view plantilla, std::initializer_list<std::string_view> args) {
    out += rellenar(plantilla, args);
    out += '\n';
}

// A filled triangle shared by both arrowheads; its last point is the tip.
const char* const PUNTA =
    R"(<path d="M{} {} L{} {} L{} {} Z" fill="#6b7570"/>)";

void escribir_trazo(std::string& out, const Trazo& t) {
    // Only one alternative matches; a Trazo of any other kind writes nothing.
    if (const auto* l = std::get_if<trazo::Linea>(&t)) {
        std::string puntos;
        for (std::size_t i = 0; i < l->puntos.size(); ++i) {
            if (i > 0) puntos += ' ';
            // Polyline points always carry one decimal, e.g. 125 → "125.0", with x and y joined by
            // a comma and pairs separated by spaces.
            puntos += numero_svg_punto(l->puntos[i].x);
            puntos += ',';
            puntos += numero_svg_punto(l->puntos[i].y);
        }
        linea(out,
              R"(<polyline points="{}" fill="none" stroke="#8d9792" stroke-width="1.4" stroke-linejoin="round"/>)",
              {puntos});
    } else if (const auto* a = std::get_if<trazo::FlechaAbajo>(&t)) {
        const float x = a->p.x, y = a->p.y;
        // The base sits 8 above the tip and is 10 wide. For p=(100,50) the points are (95,42),
        // (105,42) and (100,50).
        linea(out, PUNTA, {n(x - 5.0f), n(y - 8.0f), n(x + 5.0f), n(y - 8.0f), n(x), n(y)});
    } else if (const auto* a = std::get_if<trazo::FlechaDerecha>(&t)) {
        const float x = a->p.x, y = a->p.y;
        // Same triangle turned right: the base is 8 to the left of the tip and spans y±5.
        linea(out, PUNTA, {n(x - 8.0f), n(y - 5.0f), n(x - 8.0f), n(y + 5.0f), n(x), n(y)});
    } else if (const auto* u = std::get_if<trazo::Union>(&t)) {
        linea(out, R"(<circle cx="{}" cy="{}" r="3.5" fill="#6b7570"/>)", {n(u->p.x), n(u->p.y)});
    } else if (const auto* e = std::get_if<trazo::Etiqueta>(&t)) {
        // SVG places text by its baseline; ancla_v 0 moves it 10 down, and any other value keeps
        // y.
        const float y = e->ancla_v == 0 ? e->y + 10.0f : e->y;
        linea(out,
              R"(<text x="{}" y="{}" font-size="11" fill="#5c6660" text-anchor="{}">{}</text>)",
              {n(e->x), n(y), e->ancla_h == 2 ? "end" : "start", e->texto});
    }
}

void escribir_caja(std::string& out, const Caja& c) {
    std::string relleno, borde, letra;
    // Terminal-group boxes ignore color_bloque: black fill and border with white text.
    if (c.grupo == GRUPO_TERMINAL) {
        relleno = borde = "#000000";
        letra = "#ffffff";
    } else {
        const Color base = color_bloque(c.grupo);
        borde = color_hex(base);
        // Annotations stay white; other boxes get their group colour nearly washed to white.
        relleno = c.forma == FormaCaja::Anotacion ? "#ffffff" : color_hex(tinte_claro(base));
        // Empty boxes and annotations get the muted grey caption.
        letra = (c.vacio || c.forma == FormaCaja::Anotacion) ? "#5c6660" : "#0a0d0b";
    }
    // The centre feeds the diamond and hexagon vertices and the caption position.
    const float ym = (c.y0 + c.y1) / 2.0f;
    const float cx = (c.x0 + c.x1) / 2.0f;
    switch (c.forma) {
        case FormaCaja::Datos:
            // A parallelogram with a 14-unit slant. For x0=0, x1=100, y0=0, y1=40 the points are
            // (14,0), (100,0), (86,40) and (0,40).
            linea(out, R"(<path d="M{} {} H{} L{} {} H{} Z" fill="{}" stroke="{}" stroke-width="1.5"/>)",
                  {n(c.x0 + 14.0f), n(c.y0), n(c.x1), n(c.x1 - 14.0f), n(c.y1), n(c.x0), relleno, borde});
            break;
        case FormaCaja::Decision:
            linea(out,
                  R"(<path d="M{} {} L{} {} L{} {} L{} {} Z" fill="{}" stroke="{}" stroke-width="1.5"/>)",
                  {n(cx), n(c.y0), n(c.x1), n(ym), n(cx), n(c.y1), n(c.x0), n(ym), relleno, borde});
            break;
        case FormaCaja::Preparacion:
            linea(out,
                  R"(<path d="M{} {} H{} L{} {} L{} {} H{} L{} {} Z" fill="{}" stroke="{}" stroke-width="1.5"/>)",
                  {n(c.x0 + 18.0f), n(c.y0), n(c.x1 - 18.0f), n(c.x1), n(ym), n(c.x1 - 18.0f), n(c.y1),
                   n(c.x0 + 18.0f), n(c.x0), n(ym), relleno, borde});
            break;
        // Terminal, Anotacion and any other shape draw as a rounded rect. Terminal uses half its
        // height as the radius, a pill (height 40 → rx 20); the rest use 8.
        default: {
            const float alto = c.y1 - c.y0;
            const float radio = c.forma == FormaCaja::Terminal ? alto / 2.0f : 8.0f;
            linea(out,
                  R"(<rect x="{}" y="{}" width="{}" height="{}" rx="{}" fill="{}" stroke="{}" stroke-width="1.5"{}/>)",
                  {n(c.x0), n(c.y0), n(c.x1 - c.x0), n(alto), n(radio), relleno, borde,
                   c.forma == FormaCaja::Anotacion ? R"( stroke-dasharray="4 3")" : ""});
            break;
        }
    }
    linea(out,
          R"(<text x="{}" y="{}" font-size="14" fill="{}" text-anchor="middle" dominant-baseline="middle">{}</text>)",
          {n(cx), n(ym + 1.0f), letra, texto_xml(c.texto)});
    if (c.requerido) {
        // A 32×15 REQ badge straddling the top edge: x runs from x1-36 to x1-4 and y from y0-8 to
        // y0+7, so its label centre (x1-20, y0) is the badge's middle.
        linea(out,
              R"(<rect x="{}" y="{}" width="32" height="15" rx="3" fill="#0a0d0b"/><text x="{}" y="{}" font-size="9" font-weight="bold" fill="#fff" text-anchor="middle" dominant-baseline="middle">REQ</text>)",
              {n(c.x1 - 36.0f), n(c.y0 - 8.0f), n(c.x1 - 20.0f), n(c.y0)});
    }
}

}  // namespace

std::string numero_svg(float v) { return a_texto(v, std::chars_format::fixed, -1); }
std::string numero_svg_punto(float v) { return a_texto(v, std::chars_format::fixed, 1); }
// nearbyint follows the current rounding mode; under the default, 284.5 becomes 284 before
// formatting.
std::string numero_svg_entero(float v) { return a_texto(std::nearbyint(v), std::chars_format::fixed, -1); }

std::string escapar_xml(std::string_view texto) {
    std::string r;
    // Input size is only a lower bound; each escape grows the result.
    r.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            default: r += c;
        }
    }
    return r;
}

std::string limpiar_para_xml(std::string_view texto) {
    // Fast path: text made only of printable ASCII comes back unchanged. One byte below 0x20 or at
    // 0x7F and above, such as a UTF-8 "é", sends it to the decoding loop.
    bool limpio = true;
    for (char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) {
            limpio = false;
            break;
        }
    }
    if (limpio) return std::string(texto);
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        // The loop has no increment of its own; siguiente_escalar must advance i past the scalar
        // it reads.
        const char32_t c = siguiente_escalar(texto, i);
        // Tab and newline fall below 0x20, so they are dropped too.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF) continue;
        agregar_utf8(r, c);
    }
    return r;
}

std::string diagrama_a_svg(const DiagramaFuncion& d, std::string_view titulo) {
    Cota sin_cota;
    // SIZE_MAX is never exceeded, so the optional always holds a value and the dereference is
    // reached only with one.
    return *diagrama_a_svg(d, titulo, SIZE_MAX, sin_cota);
}

std::optional<std::string> diagrama_a_svg(const DiagramaFuncion& d, std::string_view titulo, std::size_t maximo,
                                          Cota& cota) {
    std::string out;
    // Estimate of 256 bytes plus 110 per trace and 260 per box, capped at maximo. For example, 10
    // traces and 5 boxes reserve 2656.
    out.reserve(std::min(256 + d.trazos.size() * 110 + d.cajas.size() * 260, maximo));
    // Whole-number width and height are used for both the size and the viewBox, so one diagram
    // unit is one image unit.
    const std::string W = numero_svg_entero(d.ancho);
    const std::string H = numero_svg_entero(d.alto);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    linea(out,
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" viewBox="0 0 {} {}" font-family="Arial, 'Liberation Sans', sans-serif">)",
          {W, H, W, H});
    linea(out, "<title>{}</title>", {texto_xml(titulo)});
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fafbfa\"/>\n";
    // A maximo smaller than the header refuses before any element is written.
    if (out.size() > maximo) return std::nullopt;
    for (const Trazo& t : d.trazos) {
        escribir_trazo(out, t);
        cota.paso();
        if (out.size() > maximo) return std::nullopt;
    }
    for (const Caja& c : d.cajas) {
        escribir_caja(out, c);
        cota.paso();
        if (out.size() > maximo) return std::nullopt;
    }
    out += "</svg>\n";
    // The closing tag counts toward the limit too.
    if (out.size() > maximo) return std::nullopt;
    return out;
}

}  // namespace tolvani
