// The per-frame cost of a text field whose text holds many different
// characters above U+FFFF: a field not being edited maps its text afresh
// every frame, the one being edited maps it with the table it keeps, and
// hands it back when it changes. Prints milliseconds per frame by count.
#include <chrono>
#include <cstdio>
#include <string>

#include "estilo/campo_unicode.hpp"
#include "texto/texto.hpp"

using namespace tolvani;

namespace {

double ms_por_marco(const std::string& texto, bool editado) {
    using reloj = std::chrono::steady_clock;
    SustitutosCampo activa;
    std::size_t total = 0;
    int marcos = 0;
    const auto inicio = reloj::now();
    do {
        if (editado) {
            total += activa.del_campo(activa.al_campo(texto)).size();
        } else {
            SustitutosCampo fresca;
            total += fresca.al_campo(texto).size();
        }
        ++marcos;
    } while (reloj::now() - inicio < std::chrono::milliseconds(300));
    const double ms = std::chrono::duration<double, std::milli>(reloj::now() - inicio).count();
    if (total == 0) std::printf("?");
    return ms / marcos;
}

}  // namespace

int main() {
    std::printf("%-10s %-16s %-16s\n", "distintos", "sin editar (ms)", "editado (ms)");
    for (int n : {1000, 2000, 4000, 6000}) {
        std::string texto;
        for (int i = 0; i < n; ++i) agregar_utf8(texto, static_cast<char32_t>(0x1F000 + i));
        std::printf("%-10d %-16.3f %-16.3f\n", n, ms_por_marco(texto, false), ms_por_marco(texto, true));
    }
}
