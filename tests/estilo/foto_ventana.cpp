// The window scripts' screenshots and pixel probes in one small program:
// each ImageMagick call (import, convert, compare) costs a few tenths of a
// second of start-up, and the scripts make hundreds of them.
//
//   foto_ventana tomar VENTANA ARCHIVO        the window (an id, or "root") to
//                                             ARCHIVO, .ppm or .png
//   foto_ventana quieta VENTANA ARCHIVO [ZONA]
//                                             shots a moment apart until two
//                                             in a row are the same (in ZONA);
//                                             the last to ARCHIVO. Exit 3 if
//                                             the window never settled
//   foto_ventana pixeles VENTANA X Y [X Y]... the colours of pixels of the window
//   foto_ventana pixel ARCHIVO X Y [X Y]...   the colours of pixels of a picture
//   foto_ventana fila ARCHIVO Y               the colours of row Y, one a line
//   foto_ventana medidas ARCHIVO              "ancho alto"
//   foto_ventana diferencia A B [ZONA]        how many pixels differ (in ZONA)
//   foto_ventana convertir A B [ZONA]         A again as B (cut to ZONA)
//   foto_ventana pegado_perdido               asks the clipboard's owner for
//                                             its text into a window it
//                                             destroys at once, as a paste
//                                             given up does; prints the
//                                             owner's id (0: none)
//
// Colours print as lower-case hex, "f2f3f2", separated by spaces; ZONA is
// ANCHOxALTO+X+Y. A picture is .ppm (P6) or .png. Exit 1 on any failure.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Pixels as 3 bytes each, row after row. The buffer is left uninitialised:
// on this kind of machine touching fresh pages twice is much of a shot's cost.
struct Imagen {
    int ancho = 0, alto = 0;
    std::unique_ptr<unsigned char[]> rgb;

    Imagen() = default;
    Imagen(int a, int h) : ancho(a), alto(h), rgb(new unsigned char[tamano_de(a, h)]) {}
    static std::size_t tamano_de(int a, int h) { return static_cast<std::size_t>(a) * static_cast<std::size_t>(h) * 3; }
    std::size_t tamano() const { return tamano_de(ancho, alto); }
    unsigned char* fila(int y) { return rgb.get() + static_cast<std::size_t>(y) * ancho * 3; }
    const unsigned char* en(int x, int y) const {
        return rgb.get() + (static_cast<std::size_t>(y) * ancho + static_cast<std::size_t>(x)) * 3;
    }
};

struct Zona {
    int ancho, alto, x, y;
};

[[noreturn]] void fallar(const std::string& que) {
    std::fprintf(stderr, "foto_ventana: %s\n", que.c_str());
    std::exit(1);
}

bool termina_en(const std::string& s, const char* fin) {
    const std::size_t n = std::strlen(fin);
    return s.size() >= n && s.compare(s.size() - n, n, fin) == 0;
}

int xerror_visto = 0;
int anotar_error(Display*, XErrorEvent* e) {
    xerror_visto = e->error_code;
    return 0;
}

// Each channel of a pixel by its mask, whatever the visual's layout.
struct Canal {
    int corrimiento = 0;
    unsigned long mascara = 0;  // after the shift
    explicit Canal(unsigned long m) {
        if (m == 0) return;
        while (((m >> corrimiento) & 1u) == 0) ++corrimiento;
        mascara = m >> corrimiento;
    }
    unsigned char operator()(unsigned long p) const {
        return mascara == 0 ? 0 : static_cast<unsigned char>(((p >> corrimiento) & mascara) * 255 / mascara);
    }
};

class Pantalla {
public:
    explicit Pantalla(const char* cual) {
        d_ = XOpenDisplay(nullptr);
        if (d_ == nullptr) fallar("sin pantalla");
        XSetErrorHandler(anotar_error);
        w_ = DefaultRootWindow(d_);
        if (std::strcmp(cual, "root") != 0) {
            char* fin = nullptr;
            w_ = static_cast<Window>(std::strtoul(cual, &fin, 0));
            if (fin == cual || *fin != '\0') fallar(std::string("ventana no válida: ") + cual);
        }
    }
    ~Pantalla() {
        if (franja_ != nullptr) XDestroyImage(franja_);
        XCloseDisplay(d_);
    }
    Pantalla(const Pantalla&) = delete;
    Pantalla& operator=(const Pantalla&) = delete;

    // The window's size now; nothing if it cannot be read.
    std::optional<std::pair<int, int>> medidas() {
        XWindowAttributes a{};
        xerror_visto = 0;
        if (XGetWindowAttributes(d_, w_, &a) == 0 || xerror_visto != 0) return std::nullopt;
        return std::pair{a.width, a.height};
    }

    // The rectangle at (x, y) of the given size into `im` (reused when it
    // already has that size); false if the window could not be read. Read
    // in strips through one small image, so that a shot touches little
    // fresh memory.
    bool leer(int x, int y, int ancho, int alto, Imagen& im) {
        if (im.ancho != ancho || im.alto != alto || !im.rgb) im = Imagen(ancho, alto);
        constexpr int FRANJA = 64;
        for (int j = 0; j < alto; j += FRANJA) {
            const int h = std::min(FRANJA, alto - j);
            xerror_visto = 0;
            if (franja_ == nullptr || franja_->width < ancho || franja_->height < h) {
                if (franja_ != nullptr) XDestroyImage(franja_);
                franja_ = XGetImage(d_, w_, x, y + j, static_cast<unsigned>(ancho), static_cast<unsigned>(FRANJA),
                                    AllPlanes, ZPixmap);
                // The last strip of a short window: an image of its own size.
                if (franja_ == nullptr && h < FRANJA) {
                    xerror_visto = 0;
                    franja_ = XGetImage(d_, w_, x, y + j, static_cast<unsigned>(ancho), static_cast<unsigned>(h),
                                        AllPlanes, ZPixmap);
                }
                if (franja_ == nullptr || xerror_visto != 0) return false;
            } else if (XGetSubImage(d_, w_, x, y + j, static_cast<unsigned>(ancho), static_cast<unsigned>(h),
                                    AllPlanes, ZPixmap, franja_, 0, 0) == nullptr ||
                       xerror_visto != 0) {
                return false;
            }
            for (int k = 0; k < h; ++k) copiar_fila(k, ancho, im.fila(j + k));
        }
        return true;
    }

private:
    void copiar_fila(int k, int ancho, unsigned char* o) const {
        const XImage* f = franja_;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(f->data) + static_cast<long>(k) * f->bytes_per_line;
        // The usual 24-bit visual, stored as 32 bits B G R x.
        if (f->bits_per_pixel == 32 && f->byte_order == LSBFirst && f->red_mask == 0xff0000 &&
            f->green_mask == 0xff00 && f->blue_mask == 0xff) {
            for (int i = 0; i < ancho; ++i, p += 4) {
                *o++ = p[2];
                *o++ = p[1];
                *o++ = p[0];
            }
            return;
        }
        const Canal r(f->red_mask), g(f->green_mask), b(f->blue_mask);
        for (int i = 0; i < ancho; ++i) {
            const unsigned long v = XGetPixel(const_cast<XImage*>(f), i, k);
            *o++ = r(v);
            *o++ = g(v);
            *o++ = b(v);
        }
    }

    Display* d_ = nullptr;
    Window w_ = 0;
    XImage* franja_ = nullptr;
};

// The whole window; fails when it cannot be read.
Imagen tomar(Pantalla& p) {
    Imagen im;
    const auto m = p.medidas();
    if (!m || !p.leer(0, 0, m->first, m->second, im)) fallar("la ventana no se pudo leer");
    return im;
}

Imagen leer_ppm(const std::string& ruta) {
    FILE* f = std::fopen(ruta.c_str(), "rb");
    if (f == nullptr) fallar("no se pudo leer " + ruta);
    int ancho = 0, alto = 0, maximo = 0;
    if (std::fscanf(f, "P6 %d %d %d", &ancho, &alto, &maximo) != 3 || std::fgetc(f) == EOF || maximo != 255 ||
        ancho <= 0 || alto <= 0) {
        std::fclose(f);
        fallar("no es un PPM de 8 bits: " + ruta);
    }
    Imagen im(ancho, alto);
    const bool bien = std::fread(im.rgb.get(), 1, im.tamano(), f) == im.tamano();
    std::fclose(f);
    if (!bien) fallar("PPM incompleto: " + ruta);
    return im;
}

Imagen leer(const std::string& ruta) {
    if (termina_en(ruta, ".ppm")) return leer_ppm(ruta);
    int ancho = 0, alto = 0, canales = 0;
    unsigned char* p = stbi_load(ruta.c_str(), &ancho, &alto, &canales, 3);
    if (p == nullptr) fallar("no se pudo leer " + ruta);
    Imagen im(ancho, alto);
    std::memcpy(im.rgb.get(), p, im.tamano());
    stbi_image_free(p);
    return im;
}

// A PNG of 8-bit RGB rows, unfiltered, compressed lightly: pictures for
// people to look at, where quick beats small.
void escribir_png(const Imagen& im, const std::string& ruta) {
    const std::size_t fila = static_cast<std::size_t>(im.ancho) * 3;
    std::vector<unsigned char> crudo((fila + 1) * static_cast<std::size_t>(im.alto));
    for (int y = 0; y < im.alto; ++y) {
        unsigned char* o = &crudo[(fila + 1) * static_cast<std::size_t>(y)];
        o[0] = 0;  // filter: none
        std::memcpy(o + 1, im.en(0, y), fila);
    }
    uLongf n = compressBound(static_cast<uLong>(crudo.size()));
    std::vector<unsigned char> comprimido(n);
    if (compress2(comprimido.data(), &n, crudo.data(), static_cast<uLong>(crudo.size()), 1) != Z_OK)
        fallar("no se pudo comprimir " + ruta);
    FILE* f = std::fopen(ruta.c_str(), "wb");
    if (f == nullptr) fallar("no se pudo escribir " + ruta);
    bool bien = std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, f) == 8;
    auto trozo = [&](const char* tipo, const unsigned char* datos, std::size_t largo) {
        const unsigned char cabeza[8] = {static_cast<unsigned char>(largo >> 24), static_cast<unsigned char>(largo >> 16),
                                         static_cast<unsigned char>(largo >> 8),  static_cast<unsigned char>(largo),
                                         static_cast<unsigned char>(tipo[0]),     static_cast<unsigned char>(tipo[1]),
                                         static_cast<unsigned char>(tipo[2]),     static_cast<unsigned char>(tipo[3])};
        uLong crc = crc32(0, cabeza + 4, 4);
        if (largo > 0) crc = crc32(crc, datos, static_cast<uInt>(largo));
        const unsigned char cola[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                       static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
        bien = bien && std::fwrite(cabeza, 1, 8, f) == 8 && (largo == 0 || std::fwrite(datos, 1, largo, f) == largo) &&
               std::fwrite(cola, 1, 4, f) == 4;
    };
    const auto a = static_cast<unsigned>(im.ancho), h = static_cast<unsigned>(im.alto);
    const unsigned char ihdr[13] = {static_cast<unsigned char>(a >> 24), static_cast<unsigned char>(a >> 16),
                                    static_cast<unsigned char>(a >> 8),  static_cast<unsigned char>(a),
                                    static_cast<unsigned char>(h >> 24), static_cast<unsigned char>(h >> 16),
                                    static_cast<unsigned char>(h >> 8),  static_cast<unsigned char>(h),
                                    8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, no filter set, no interlace
    trozo("IHDR", ihdr, sizeof ihdr);
    trozo("IDAT", comprimido.data(), n);
    trozo("IEND", nullptr, 0);
    if (std::fclose(f) != 0 || !bien) fallar("no se pudo escribir " + ruta);
}

void escribir(const Imagen& im, const std::string& ruta) {
    if (termina_en(ruta, ".png")) {
        escribir_png(im, ruta);
        return;
    }
    if (!termina_en(ruta, ".ppm")) fallar("formato desconocido: " + ruta);
    // Written aside and renamed: a script comparing files never reads half of one.
    const std::string aparte = ruta + ".parcial";
    FILE* f = std::fopen(aparte.c_str(), "wb");
    if (f == nullptr) fallar("no se pudo escribir " + ruta);
    std::fprintf(f, "P6\n%d %d\n255\n", im.ancho, im.alto);
    const bool bien = std::fwrite(im.rgb.get(), 1, im.tamano(), f) == im.tamano();
    if (std::fclose(f) != 0 || !bien || std::rename(aparte.c_str(), ruta.c_str()) != 0)
        fallar("no se pudo escribir " + ruta);
}

std::optional<Zona> zona(const char* texto) {
    if (texto == nullptr) return std::nullopt;
    Zona z{};
    char resto = 0;
    if (std::sscanf(texto, "%dx%d+%d+%d%c", &z.ancho, &z.alto, &z.x, &z.y, &resto) != 4 || z.ancho < 0 ||
        z.alto < 0 || z.x < 0 || z.y < 0)
        fallar(std::string("zona no válida: ") + texto);
    return z;
}

// `z` clipped to a picture of the given size, as ImageMagick does.
Zona dentro(Zona z, int ancho, int alto) {
    const int x1 = std::min(ancho, z.x + z.ancho), y1 = std::min(alto, z.y + z.alto);
    z.x = std::min(z.x, ancho);
    z.y = std::min(z.y, alto);
    z.ancho = std::max(0, x1 - z.x);
    z.alto = std::max(0, y1 - z.y);
    return z;
}

Imagen recortar(const Imagen& im, Zona z) {
    z = dentro(z, im.ancho, im.alto);
    Imagen r(z.ancho, z.alto);
    for (int y = 0; y < z.alto; ++y) std::memcpy(r.fila(y), im.en(z.x, z.y + y), static_cast<std::size_t>(z.ancho) * 3);
    return r;
}

// How many pixels differ inside `z` (the whole picture without one).
// Pictures of different sizes differ everywhere.
long diferencia(const Imagen& a, const Imagen& b, std::optional<Zona> z) {
    if (a.ancho != b.ancho || a.alto != b.alto) {
        const Zona za = dentro(z.value_or(Zona{a.ancho, a.alto, 0, 0}), a.ancho, a.alto);
        const Zona zb = dentro(z.value_or(Zona{b.ancho, b.alto, 0, 0}), b.ancho, b.alto);
        return std::max(static_cast<long>(za.ancho) * za.alto, static_cast<long>(zb.ancho) * zb.alto);
    }
    const Zona d = dentro(z.value_or(Zona{a.ancho, a.alto, 0, 0}), a.ancho, a.alto);
    long n = 0;
    for (int y = d.y; y < d.y + d.alto; ++y) {
        const unsigned char* p = a.en(d.x, y);
        const unsigned char* q = b.en(d.x, y);
        if (std::memcmp(p, q, static_cast<std::size_t>(d.ancho) * 3) == 0) continue;
        for (int i = 0; i < d.ancho; ++i, p += 3, q += 3) n += std::memcmp(p, q, 3) != 0 ? 1 : 0;
    }
    return n;
}

void imprimir(const unsigned char* p, bool primero) {
    std::printf("%s%02x%02x%02x", primero ? "" : " ", p[0], p[1], p[2]);
}

void imprimir_pixeles(const Imagen& im, int argc, char** argv, int desde) {
    if (argc <= desde || (argc - desde) % 2 != 0) fallar("se esperan pares X Y");
    for (int i = desde; i < argc; i += 2) {
        const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
        if (x < 0 || y < 0 || x >= im.ancho || y >= im.alto) fallar("pixel fuera de la imagen");
        imprimir(im.en(x, y), i == desde);
    }
    std::printf("\n");
}

// Shots 0.3 s apart, up to 100 of them, until two in a row are the same in
// `z`; the last one to `ruta`. A shot that fails (the window not mapped yet)
// counts as a change.
int quieta(Pantalla& p, const std::string& ruta, std::optional<Zona> z) {
    Imagen previa, actual;
    auto sacar = [&](Imagen& im) {
        const auto m = p.medidas();
        return m && p.leer(0, 0, m->first, m->second, im);
    };
    bool hay_previa = sacar(previa);
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const bool hay = sacar(actual);
        if (hay && hay_previa && diferencia(previa, actual, z) == 0) {
            escribir(actual, ruta);
            return 0;
        }
        std::swap(previa, actual);
        hay_previa = hay;
    }
    if (!hay_previa) fallar("la ventana no se pudo leer");
    escribir(previa, ruta);
    return 3;
}

}  // namespace

// A paste given up: the owner's reply finds the window gone.
int pegado_perdido() {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) fallar("sin pantalla");
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom portapapeles = XInternAtom(d, "CLIPBOARD", False);
    std::printf("%lx\n", static_cast<unsigned long>(XGetSelectionOwner(d, portapapeles)));
    XConvertSelection(d, portapapeles, XInternAtom(d, "UTF8_STRING", False), XInternAtom(d, "PEGADO", False), w,
                      CurrentTime);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return 0;
}

int main(int argc, char** argv) {
    const std::string orden = argc > 1 ? argv[1] : "";
    if (orden == "tomar" && argc == 4) {
        Pantalla p(argv[2]);
        escribir(tomar(p), argv[3]);
    } else if (orden == "quieta" && (argc == 4 || argc == 5)) {
        Pantalla p(argv[2]);
        return quieta(p, argv[3], zona(argc == 5 ? argv[4] : nullptr));
    } else if (orden == "pixeles" && argc >= 5) {
        // Only the pixels asked for are read: probing the screen is quick.
        if ((argc - 3) % 2 != 0) fallar("se esperan pares X Y");
        Pantalla p(argv[2]);
        const auto m = p.medidas();
        if (!m) fallar("la ventana no se pudo leer");
        Imagen im;
        for (int i = 3; i < argc; i += 2) {
            const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
            if (x < 0 || y < 0 || x >= m->first || y >= m->second) fallar("pixel fuera de la ventana");
            if (!p.leer(x, y, 1, 1, im)) fallar("la ventana no se pudo leer");
            imprimir(im.en(0, 0), i == 3);
        }
        std::printf("\n");
    } else if (orden == "pixel" && argc >= 5) {
        imprimir_pixeles(leer(argv[2]), argc, argv, 3);
    } else if (orden == "fila" && argc == 4) {
        const Imagen im = leer(argv[2]);
        const int y = std::atoi(argv[3]);
        if (y < 0 || y >= im.alto) fallar("fila fuera de la imagen");
        for (int x = 0; x < im.ancho; ++x) {
            imprimir(im.en(x, y), true);
            std::printf("\n");
        }
    } else if (orden == "medidas" && argc == 3) {
        const Imagen im = leer(argv[2]);
        std::printf("%d %d\n", im.ancho, im.alto);
    } else if (orden == "diferencia" && (argc == 4 || argc == 5)) {
        std::printf("%ld\n", diferencia(leer(argv[2]), leer(argv[3]), zona(argc == 5 ? argv[4] : nullptr)));
    } else if (orden == "convertir" && (argc == 4 || argc == 5)) {
        Imagen a = leer(argv[2]);
        if (const auto z = zona(argc == 5 ? argv[4] : nullptr)) a = recortar(a, *z);
        escribir(a, argv[3]);
    } else if (orden == "pegado_perdido" && argc == 2) {
        return pegado_perdido();
    } else {
        std::fprintf(stderr,
                     "uso: foto_ventana tomar VENTANA ARCHIVO | quieta VENTANA ARCHIVO [ZONA] |\n"
                     "     pixeles VENTANA X Y... | pixel ARCHIVO X Y... | fila ARCHIVO Y | medidas ARCHIVO |\n"
                     "     diferencia A B [ZONA] | convertir A B [ZONA] | pegado_perdido\n");
        return 2;
    }
    return 0;
}
