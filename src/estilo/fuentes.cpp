#include "estilo/fuentes.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "estilo/iconos.hpp"
#include "estilo/recursos.hpp"

namespace tolvani {

namespace {

// Symbols the interface writes beyond Latin-1, besides the icons: general
// punctuation (— … • · “ ”), arrows (← → ⇒ ↵ ⇧), the minus sign, ⌘ ⌥ ⌫,
// ⚙, ✓, π and the replacement character.
constexpr const char* SIMBOLOS =
    "–—‘’‚“”„†•…‰‹›←↑→↓↵⇐⇒⇧−≠≤≥⌘⌥⌫⚙✓✔✕✗�π";

// The font files' bytes while the atlas is made; every font added at any
// size points at the one copy here (see configuracion), and they go once
// the atlas is built.
struct Caras {
    std::vector<char> regular, negrita, simbolos, simbolos_negrita, cursiva, mono;
};

// What the atlas reads from while it lives: the glyph ranges (ImGui keeps
// pointers to them) and the fonts made.
struct Registro {
    ImVector<ImWchar> rangos_texto;
    ImVector<ImWchar> rangos_iconos;
    std::map<std::pair<int, int>, ImFont*> fuentes;  // (family, size * 4)
    std::vector<std::pair<FuenteEspaciada, ImFont*>> espaciadas;
};

Registro& registro() {
    static Registro r;
    return r;
}

int clave_tamano(float t) { return static_cast<int>(std::lround(t * 4.0f)); }

std::vector<char> leer_todo(const std::optional<std::filesystem::path>& ruta) {
    if (!ruta) return {};
    std::ifstream f(*ruta, std::ios::binary);
    if (!f) return {};
    std::vector<char> datos((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!f.good() && !f.eof()) return {};
    return datos;
}

std::optional<std::filesystem::path> primero_existente(std::initializer_list<const char*> rutas) {
    for (const char* r : rutas) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(r, ec)) return std::filesystem::path(r);
    }
    return std::nullopt;
}

ImFontConfig configuracion(float tamano, bool mezclar, float espaciado = 0.0f) {
    ImFontConfig c;
    c.GlyphExtraSpacing.x = espaciado;
    // ImGui 1.86 copies a face's bytes for every font added that the atlas
    // does not own: dozens of copies of each face, much of start-up on a
    // fresh process. Marked as the atlas's, the font points at the bytes
    // as given; instalar_fuentes takes them back as soon as the atlas is
    // built, before anything could free them (they are not the atlas's:
    // the faces read here, the static embedded icons).
    c.FontDataOwnedByAtlas = true;
    c.SizePixels = tamano;
    c.MergeMode = mezclar;
    c.OversampleH = 2;
    c.OversampleV = 1;
    return c;
}

ImFont* agregar(ImFontAtlas& atlas, const std::vector<char>& datos, float tamano, bool mezclar,
                const ImWchar* rangos, float espaciado = 0.0f) {
    ImFontConfig c = configuracion(tamano, mezclar, espaciado);
    return atlas.AddFontFromMemoryTTF(const_cast<char*>(datos.data()), static_cast<int>(datos.size()), tamano,
                                      &c, rangos);
}

ImFont* agregar_iconos(ImFontAtlas& atlas, bool relleno, float tamano, bool mezclar, const ImWchar* rangos,
                       float espaciado = 0.0f) {
    auto datos = relleno ? recursos::iconos_relleno() : recursos::iconos_regular();
    ImFontConfig c = configuracion(tamano, mezclar, espaciado);
    // Icons sit on the text's line: no advance tweaks, just the glyphs.
    return atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(datos.data()), static_cast<int>(datos.size()),
                                      tamano, &c, rangos);
}

}  // namespace

ArchivosFuentes buscar_fuentes_sistema() {
    ArchivosFuentes a;
    a.regular = primero_existente({"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                   "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"});
    a.negrita = primero_existente({"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                                   "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"});
    a.simbolos = primero_existente({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    a.simbolos_negrita = primero_existente({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    a.cursiva = primero_existente({"/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
                                   "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf"});
    a.mono = primero_existente({"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
                                "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"});
    return a;
}

InformeFuentes instalar_fuentes(ImGuiIO& io) { return instalar_fuentes(io, buscar_fuentes_sistema()); }

InformeFuentes instalar_fuentes(ImGuiIO& io, const ArchivosFuentes& archivos) {
    ImFontAtlas& atlas = *io.Fonts;
    atlas.Clear();
    io.FontDefault = nullptr;

    Registro& r = registro();
    r.fuentes.clear();
    Caras caras;
    caras.regular = leer_todo(archivos.regular);
    caras.negrita = leer_todo(archivos.negrita);
    // A regular face is never paired with another bold one: both or neither.
    InformeFuentes informe;
    informe.texto_liberation = !caras.regular.empty() && !caras.negrita.empty();
    if (!informe.texto_liberation) {
        caras.regular.clear();
        caras.negrita.clear();
    }
    caras.simbolos = leer_todo(archivos.simbolos);
    caras.simbolos_negrita = leer_todo(archivos.simbolos_negrita);
    if (caras.simbolos_negrita.empty()) caras.simbolos_negrita = caras.simbolos;
    // The italic and mono faces only join a Liberation text pair.
    caras.cursiva = informe.texto_liberation ? leer_todo(archivos.cursiva) : std::vector<char>{};
    caras.mono = informe.texto_liberation ? leer_todo(archivos.mono) : std::vector<char>{};
    informe.simbolos = !caras.simbolos.empty();

    r.rangos_texto.clear();
    r.rangos_iconos.clear();
    {
        ImFontGlyphRangesBuilder b;
        b.AddRanges(atlas.GetGlyphRangesDefault());
        static const ImWchar latino_extendido[] = {0x0100, 0x017F, 0};
        b.AddRanges(latino_extendido);
        b.AddText(SIMBOLOS);
        b.BuildRanges(&r.rangos_texto);
    }
    {
        ImFontGlyphRangesBuilder b;
        for (char16_t c : ICONOS_USADOS) b.AddChar(static_cast<ImWchar>(c));
        b.BuildRanges(&r.rangos_iconos);
    }

    auto cadena_cara = [&](const std::vector<char>& cara, bool negrita, float t, float espaciado = 0.0f) -> ImFont* {
        ImFont* f = nullptr;
        if (informe.texto_liberation) {
            f = agregar(atlas, cara, t, false, r.rangos_texto.Data, espaciado);
        } else {
            ImFontConfig c;
            c.SizePixels = t;
            c.GlyphExtraSpacing.x = espaciado;
            f = atlas.AddFontDefault(&c);
        }
        if (informe.simbolos) {
            agregar(atlas, negrita ? caras.simbolos_negrita : caras.simbolos, t, true, r.rangos_texto.Data, espaciado);
        }
        agregar_iconos(atlas, false, t, true, r.rangos_iconos.Data, espaciado);
        return f;
    };
    auto cadena_texto = [&](bool negrita, float t, float espaciado = 0.0f) -> ImFont* {
        return cadena_cara(negrita ? caras.negrita : caras.regular, negrita, t, espaciado);
    };

    for (float t : TAMANOS_TEXTO) {
        r.fuentes[{static_cast<int>(Familia::Proporcional), clave_tamano(t)}] = cadena_texto(false, t);
    }
    for (float t : TAMANOS_TEXTO) {
        r.fuentes[{static_cast<int>(Familia::Negrita), clave_tamano(t)}] = cadena_texto(true, t);
    }
    r.espaciadas.clear();
    for (const FuenteEspaciada& e : FUENTES_ESPACIADAS) {
        r.espaciadas.push_back({e, cadena_texto(e.familia == Familia::Negrita, e.tamano, e.espaciado)});
    }
    // A missing italic or mono face: the regular chain at that size, which
    // every size of these two lists also has.
    auto regular_o = [&](const std::vector<char>& cara, float t) -> ImFont* {
        if (!cara.empty()) return cadena_cara(cara, false, t);
        auto it = r.fuentes.find({static_cast<int>(Familia::Proporcional), clave_tamano(t)});
        return it != r.fuentes.end() ? it->second : cadena_texto(false, t);
    };
    for (float t : TAMANOS_CURSIVA) {
        r.fuentes[{static_cast<int>(Familia::Cursiva), clave_tamano(t)}] = regular_o(caras.cursiva, t);
    }
    for (float t : TAMANOS_MONO) {
        r.fuentes[{static_cast<int>(Familia::Mono), clave_tamano(t)}] = regular_o(caras.mono, t);
    }
    for (float t : TAMANOS_ICONOS) {
        r.fuentes[{static_cast<int>(Familia::Iconos), clave_tamano(t)}] =
            agregar_iconos(atlas, false, t, false, r.rangos_iconos.Data);
        r.fuentes[{static_cast<int>(Familia::IconosRelleno), clave_tamano(t)}] =
            agregar_iconos(atlas, true, t, false, r.rangos_iconos.Data);
    }

    atlas.TexDesiredWidth = 4096;
    // As tall as the glyphs need, not rounded up to a power of two (up to
    // half the texture would be empty).
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    atlas.Build();
    // The glyphs are baked: the faces' bytes are read no more, and they are
    // ours to free, not the atlas's. (ImGui's own default face, when the
    // system has none, is the atlas's and stays so.)
    const void* propias[] = {caras.regular.data(),  caras.negrita.data(),
                             caras.simbolos.data(), caras.simbolos_negrita.data(),
                             caras.cursiva.data(),  caras.mono.data(),
                             recursos::iconos_regular().data(), recursos::iconos_relleno().data()};
    for (ImFontConfig& c : atlas.ConfigData) {
        if (c.FontData != nullptr && std::find(std::begin(propias), std::end(propias), c.FontData) != std::end(propias)) {
            c.FontData = nullptr;
            c.FontDataOwnedByAtlas = false;
        }
    }
    io.FontDefault = fuente(Familia::Proporcional, TAM_CUERPO);
    return informe;
}

ImFont* fuente(Familia familia, float tamano) {
    const auto& mapa = registro().fuentes;
    const int f = static_cast<int>(familia);
    auto it = mapa.find({f, clave_tamano(tamano)});
    if (it != mapa.end()) return it->second;
    IM_ASSERT(mapa.empty() && "tamaño de fuente no horneado");
    // Nearest baked size of the family.
    ImFont* mejor = nullptr;
    int distancia = 0;
    for (const auto& [clave, ptr] : mapa) {
        if (clave.first != f) continue;
        const int d = std::abs(clave.second - clave_tamano(tamano));
        if (mejor == nullptr || d < distancia) {
            mejor = ptr;
            distancia = d;
        }
    }
    return mejor;
}

ImFont* fuente_espaciada(Familia familia, float tamano, float espaciado) {
    for (const auto& [e, f] : registro().espaciadas)
        if (e.familia == familia && e.tamano == tamano && e.espaciado == espaciado) return f;
    IM_ASSERT(registro().fuentes.empty() && "fuente espaciada no horneada");
    return fuente(familia, tamano);
}

}  // namespace tolvani
