// The window scripts' screenshots and pixel probes in one small program:
// each ImageMagick call (import, convert, compare) costs a few tenths of a
// second of start-up, and the scripts make hundreds of them.
//
//   foto_ventana tomar VENTANA ARCHIVO        the window (an id, or "root") to
//                                             ARCHIVO, .ppm or .png
//   foto_ventana pixeles VENTANA X Y [X Y]... the colours of pixels of the window
//   foto_ventana pixel ARCHIVO X Y [X Y]...   the colours of pixels of a picture
//   foto_ventana medidas ARCHIVO              "ancho alto"
//   foto_ventana diferencia A B [ZONA]        how many pixels differ (in ZONA)
//   foto_ventana convertir A B [ZONA]         A again as B (cut to ZONA)
//
// Colours print as lower-case hex, "f2f3f2", separated by spaces; ZONA is
// ANCHOxALTO+X+Y. A picture is .ppm (P6) or .png. Exit 1 on any failure.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Imagen {
    int ancho = 0, alto = 0;
    std::vector<unsigned char> rgb;  // 3 bytes a pixel, row after row
    const unsigned char* en(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * ancho + x) * 3]; }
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
        XWindowAttributes a{};
        if (XGetWindowAttributes(d_, w_, &a) == 0 || xerror_visto != 0) fallar("no hay tal ventana");
        ancho_ = a.width;
        alto_ = a.height;
    }
    ~Pantalla() { XCloseDisplay(d_); }
    Pantalla(const Pantalla&) = delete;
    Pantalla& operator=(const Pantalla&) = delete;

    int ancho() const { return ancho_; }
    int alto() const { return alto_; }

    // The rectangle at (x, y) of the given size.
    Imagen leer(int x, int y, int ancho, int alto) {
        XImage* im = XGetImage(d_, w_, x, y, static_cast<unsigned>(ancho), static_cast<unsigned>(alto), AllPlanes,
                               ZPixmap);
        if (im == nullptr || xerror_visto != 0) fallar("la ventana no se pudo leer");
        const Canal r(im->red_mask), g(im->green_mask), b(im->blue_mask);
        Imagen res;
        res.ancho = ancho;
        res.alto = alto;
        res.rgb.resize(static_cast<std::size_t>(ancho) * alto * 3);
        unsigned char* o = res.rgb.data();
        for (int j = 0; j < alto; ++j) {
            for (int i = 0; i < ancho; ++i) {
                const unsigned long p = XGetPixel(im, i, j);
                *o++ = r(p);
                *o++ = g(p);
                *o++ = b(p);
            }
        }
        XDestroyImage(im);
        return res;
    }

private:
    Display* d_ = nullptr;
    Window w_ = 0;
    int ancho_ = 0, alto_ = 0;
};

Imagen leer(const std::string& ruta) {
    int ancho = 0, alto = 0, canales = 0;
    unsigned char* p = stbi_load(ruta.c_str(), &ancho, &alto, &canales, 3);
    if (p == nullptr) fallar("no se pudo leer " + ruta);
    Imagen r;
    r.ancho = ancho;
    r.alto = alto;
    r.rgb.assign(p, p + static_cast<std::size_t>(ancho) * alto * 3);
    stbi_image_free(p);
    return r;
}

void escribir(const Imagen& im, const std::string& ruta) {
    if (termina_en(ruta, ".png")) {
        // Pictures for people to look at: quick beats small.
        stbi_write_png_compression_level = 2;
        if (stbi_write_png(ruta.c_str(), im.ancho, im.alto, 3, im.rgb.data(), im.ancho * 3) == 0)
            fallar("no se pudo escribir " + ruta);
        return;
    }
    if (!termina_en(ruta, ".ppm")) fallar("formato desconocido: " + ruta);
    // Written aside and renamed: a script comparing files never reads half of one.
    const std::string aparte = ruta + ".parcial";
    FILE* f = std::fopen(aparte.c_str(), "wb");
    if (f == nullptr) fallar("no se pudo escribir " + ruta);
    std::fprintf(f, "P6\n%d %d\n255\n", im.ancho, im.alto);
    const bool bien = std::fwrite(im.rgb.data(), 1, im.rgb.size(), f) == im.rgb.size();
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

// The part of `im` inside `z` (clipped to the picture, as ImageMagick does).
Imagen recortar(const Imagen& im, const Zona& z) {
    Imagen r;
    const int x1 = std::min(im.ancho, z.x + z.ancho), y1 = std::min(im.alto, z.y + z.alto);
    r.ancho = std::max(0, x1 - z.x);
    r.alto = std::max(0, y1 - z.y);
    r.rgb.reserve(static_cast<std::size_t>(r.ancho) * r.alto * 3);
    for (int y = z.y; y < y1; ++y) r.rgb.insert(r.rgb.end(), im.en(z.x, y), im.en(z.x, y) + r.ancho * 3);
    return r;
}

void imprimir_pixeles(const Imagen& im, int argc, char** argv, int desde) {
    if (argc <= desde || (argc - desde) % 2 != 0) fallar("se esperan pares X Y");
    for (int i = desde; i < argc; i += 2) {
        const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
        if (x < 0 || y < 0 || x >= im.ancho || y >= im.alto) fallar("pixel fuera de la imagen");
        const unsigned char* p = im.en(x, y);
        std::printf("%s%02x%02x%02x", i == desde ? "" : " ", p[0], p[1], p[2]);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string orden = argc > 1 ? argv[1] : "";
    if (orden == "tomar" && argc == 4) {
        Pantalla p(argv[2]);
        escribir(p.leer(0, 0, p.ancho(), p.alto()), argv[3]);
    } else if (orden == "pixeles" && argc >= 5) {
        // Only the pixels asked for are read: probing the screen is quick.
        if ((argc - 3) % 2 != 0) fallar("se esperan pares X Y");
        Pantalla p(argv[2]);
        for (int i = 3; i < argc; i += 2) {
            const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
            if (x < 0 || y < 0 || x >= p.ancho() || y >= p.alto()) fallar("pixel fuera de la ventana");
            const Imagen im = p.leer(x, y, 1, 1);
            std::printf("%s%02x%02x%02x", i == 3 ? "" : " ", im.rgb[0], im.rgb[1], im.rgb[2]);
        }
        std::printf("\n");
    } else if (orden == "pixel" && argc >= 5) {
        imprimir_pixeles(leer(argv[2]), argc, argv, 3);
    } else if (orden == "medidas" && argc == 3) {
        const Imagen im = leer(argv[2]);
        std::printf("%d %d\n", im.ancho, im.alto);
    } else if (orden == "diferencia" && (argc == 4 || argc == 5)) {
        Imagen a = leer(argv[2]), b = leer(argv[3]);
        if (const auto z = zona(argc == 5 ? argv[4] : nullptr)) {
            a = recortar(a, *z);
            b = recortar(b, *z);
        }
        // Pictures of different sizes differ everywhere.
        if (a.ancho != b.ancho || a.alto != b.alto) {
            std::printf("%d\n", std::max(a.ancho * a.alto, b.ancho * b.alto));
            return 0;
        }
        long n = 0;
        for (std::size_t i = 0; i < a.rgb.size(); i += 3)
            n += std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0 ? 1 : 0;
        std::printf("%ld\n", n);
    } else if (orden == "convertir" && (argc == 4 || argc == 5)) {
        Imagen a = leer(argv[2]);
        if (const auto z = zona(argc == 5 ? argv[4] : nullptr)) a = recortar(a, *z);
        escribir(a, argv[3]);
    } else {
        std::fprintf(stderr,
                     "uso: foto_ventana tomar VENTANA ARCHIVO | pixeles VENTANA X Y... | pixel ARCHIVO X Y... |\n"
                     "     medidas ARCHIVO | diferencia A B [ZONA] | convertir A B [ZONA]\n");
        return 2;
    }
    return 0;
}
