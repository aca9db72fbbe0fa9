// Lays out (and writes as SVG) one function of 2 000 blocks, nested the way
// real programs are, and prints the median time of several runs, twice:
// "en frío", where freed pages are handed back to the system before each run
// so the run pays the kernel's first-touch page faults (costly in virtual
// machines), and "en caliente", where freed pages stay in the process, as in
// an editor that has been running for a while.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "diagrama/diagrama.hpp"
#include "diagrama/svg.hpp"

using namespace tolvani;

namespace {

int g_siguiente = 0;

Bloque nuevo(TipoBloque t) {
    return Bloque{"b" + std::to_string(g_siguiente++), false, "", std::move(t)};
}

// Ten blocks: a declaration, a do-while around an input, a for around an if
// with both branches, a call, an output and a comment.
void grupo(std::vector<Bloque>& destino) {
    Bloque si = nuevo(bloque::Si{"total mod 2 = 0", {}, {}});
    si.como<bloque::Si>()->yes.push_back(nuevo(bloque::Asignar{"total", "total + i * 2"}));
    si.como<bloque::Si>()->no.push_back(nuevo(bloque::Salida{"\"impar: \" + i", true}));
    Bloque para = nuevo(bloque::Para{"i", "1", "n", "1", {}});
    para.como<bloque::Para>()->body.push_back(std::move(si));
    Bloque hacer = nuevo(bloque::HacerMientras{"n < 0", {}});
    hacer.como<bloque::HacerMientras>()->body.push_back(nuevo(bloque::Entrada{"n", "¿Cuántos?", true}));
    destino.push_back(nuevo(bloque::Declarar{"total, n", TipoDato::Integer, false, ""}));
    destino.push_back(std::move(hacer));
    destino.push_back(std::move(para));
    destino.push_back(nuevo(bloque::Llamar{"mostrar", "total, n"}));
    destino.push_back(nuevo(bloque::Salida{"total", true}));
    destino.push_back(nuevo(bloque::Comentario{"fin del grupo"}));
}

int contar(const std::vector<Bloque>& bs) {
    int n = 0;
    for (const Bloque& b : bs) {
        ++n;
        for (Rama r : {Rama::Cuerpo, Rama::Verdadero, Rama::Falso})
            if (const auto* l = lista_hija(b, r)) n += contar(*l);
    }
    return n;
}

std::string ms(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

bool g_frio = true;

template <class F>
double mediana_ms(int veces, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < veces; ++i) {
#ifdef __GLIBC__
        if (g_frio) malloc_trim(0);
#endif
        auto a = std::chrono::steady_clock::now();
        f();
        auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main() {
    Funcion f;
    f.id = "bench";
    f.name = "Main";
    for (int i = 0; i < 200; ++i) grupo(f.body);
    const int bloques = contar(f.body);
    const MedidorTexto medidor = medidor_estimado();

    const DiagramaFuncion d = diagramar_funcion(f, medidor);
    std::size_t cajas = 0;
    std::size_t bytes = 0;
    std::string salida;
    for (const char* modo : {"en frío", "en caliente"}) {
        if (std::string_view(modo) == "en caliente") {
            g_frio = false;
#ifdef __GLIBC__
            mallopt(M_TRIM_THRESHOLD, 256 << 20);
            mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
        }
        const double t_diagrama = mediana_ms(51, [&] { cajas += diagramar_funcion(f, medidor).cajas.size(); });
        const double t_svg = mediana_ms(21, [&] { bytes += diagrama_a_svg(d, "bench").size(); });
        salida += std::string(modo) + ": diagramar_funcion, " + std::to_string(bloques) + " bloques: " +
                  ms(t_diagrama) + " ms (mediana de 51; objetivo < 5 ms); diagrama_a_svg, " +
                  std::to_string(d.cajas.size()) + " cajas: " + ms(t_svg) + " ms (mediana de 21)\n";
    }
    std::fputs(salida.c_str(), stdout);
    return (cajas > 0 && bytes > 0) ? 0 : 1;
}
