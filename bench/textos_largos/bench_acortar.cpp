// The functions that shorten a text to a width, alone, on texts of 100,
// 10 000 and 1 000 000 characters (letters with "ñ" and "é" among them)
// measured with the editor's own fonts: time per call and bytes measured
// per call, for each place that uses them. Each case runs in a child
// process given 20 s: a slower one shows as such instead of holding the
// bench for hours.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <imgui.h>

#include "estilo/fuentes.hpp"
#include "marco/menus.hpp"
#include "texto/texto.hpp"

using namespace tolvani;
using Reloj_ = std::chrono::steady_clock;

namespace {

// When the alarm fires, SIGALRM's default action kills the child; the parent sees this as
// WIFSIGNALED and prints "más de 20 s" in place of a time.
constexpr unsigned SEGUNDOS_POR_CASO = 20;

// Cycles through twelve letters, so "ñ" and "é", two bytes each in UTF-8, make the byte length
// exceed n. For n = 100 that is eight full cycles of 14 bytes plus four one-byte letters, so 116
// bytes.
std::string texto_de(std::size_t n) {
    static constexpr const char* LETRAS[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "ñ", "é"};
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += LETRAS[i % 12];
    return s;
}

// One place in the editor: `cortar` shortens a text using the measuring function it is given, and
// `familia` picks the font that measuring uses.
struct Caso {
    const char* lugar;
    std::function<std::string(std::string_view, const std::function<float(std::string_view)>&)> cortar;
    Familia familia;
};

// Width at 14 px with no wrapping, since the wrap limit is FLT_MAX.
float medir_con(Familia f, std::string_view t) {
    ImFont* fu = fuente(f, 14.0f);
    return fu->CalcTextSizeA(14.0f, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x;
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    instalar_fuentes(io);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    // Builds the font atlas, so the fonts have their glyphs before any text is measured; the
    // pixels themselves go unused.
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);

    const std::vector<Caso> casos = {
        {"panel izquierdo: nombre de función (elidir, paso 2)",
         [](std::string_view t, const auto& m) { return elidir(t, 240.0f, m, 2, 3); }, Familia::Proporcional},
        {"cabecera: firma (elidir, paso 1)", [](std::string_view t, const auto& m) { return elidir(t, 600.0f, m); },
         Familia::Negrita},
        {"píldora de valor (elidir, paso 4)",
         [](std::string_view t, const auto& m) { return elidir(t, 200.0f, m, 4, 6); }, Familia::Proporcional},
        {"menú: archivo reciente (acortar_en_medio)",
         [](std::string_view t, const auto& m) { return acortar_en_medio(t, 420.0f, m); }, Familia::Proporcional},
    };
    std::printf("%-52s %11s %14s %16s\n", "función y lugar", "caracteres", "por llamada", "bytes medidos");
    for (const Caso& c : casos) {
        for (const std::size_t n : {std::size_t{100}, std::size_t{10000}, std::size_t{1000000}}) {
            // Each case runs in its own child, which inherits the context and fonts already built,
            // so a stuck case cannot hold up the next one.
            const pid_t hijo = ::fork();
            if (hijo == 0) {
                ::alarm(SEGUNDOS_POR_CASO);
                const std::string t = texto_de(n);
                std::size_t bytes = 0;
                // Adds up every byte handed to measuring, so `bytes / llamadas` is the average
                // number of bytes measured per call.
                const std::function<float(std::string_view)> medir = [&](std::string_view s) {
                    bytes += s.size();
                    return medir_con(c.familia, s);
                };
                std::vector<double> ms;
                const auto t0 = Reloj_::now();
                std::size_t llamadas = 0;
                // Makes at most 200 calls and at least 3, and stops at 2 s once 3 are done. A 1 s
                // call therefore gives 3 samples in about 3 s.
                while (ms.size() < 200 && (ms.size() < 3 || Reloj_::now() - t0 < std::chrono::seconds(2))) {
                    const auto a = Reloj_::now();
                    const std::string r = c.cortar(t, medir);
                    ms.push_back(std::chrono::duration<double, std::milli>(Reloj_::now() - a).count());
                    ++llamadas;
                    // An empty result ends the child with status 1 and prints no line for the
                    // case.
                    if (r.empty()) return 1;
                }
                std::sort(ms.begin(), ms.end());
                std::printf("%-52s %11zu %11.4f ms %16zu\n", c.lugar, n, ms[ms.size() / 2], bytes / llamadas);
                // `_exit` does not flush stdio, so the line is flushed here first.
                std::fflush(stdout);
                ::_exit(0);
            }
            int estado = 0;
            ::waitpid(hijo, &estado, 0);
            // Only a death by signal, the alarm, prints here; a child that exits normally has
            // already printed its own line.
            if (WIFSIGNALED(estado))
                std::printf("%-52s %11zu   más de %u s (una llamada)\n", c.lugar, n, SEGUNDOS_POR_CASO);
        }
    }
    ImGui::DestroyContext(ctx);
    return 0;
}
