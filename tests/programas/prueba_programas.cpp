// Whole programs as files: each NAME.CASE.args beside NAME.tolvani holds the
// command-line arguments of one case (one per line, "{programa}" standing for
// the program's path), and NAME.CASE.esperado what the command prints: a
// first line "código: N" with the exit code, then its standard output.
// TOLVANI_ACTUALIZAR=1 rewrites the expected files instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/linea_de_comandos.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path CARPETA = fs::path(TOLVANI_DIR_PRUEBAS) / "programas";

struct Caso {
    std::string nombre;  // NAME.CASE
    fs::path args, esperado, programa;
};

std::vector<Caso> casos() {
    std::vector<Caso> r;
    for (const auto& e : fs::directory_iterator(CARPETA)) {
        if (e.path().extension() != ".args") continue;
        Caso c;
        c.nombre = e.path().stem().string();
        c.args = e.path();
        c.esperado = fs::path(e.path()).replace_extension(".esperado");
        c.programa = CARPETA / (c.nombre.substr(0, c.nombre.find('.')) + ".tolvani");
        r.push_back(std::move(c));
    }
    std::sort(r.begin(), r.end(), [](const Caso& a, const Caso& b) { return a.nombre < b.nombre; });
    return r;
}

std::string leer(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> lineas(const std::string& t) {
    std::vector<std::string> r;
    std::istringstream s(t);
    for (std::string l; std::getline(s, l);) r.push_back(l);
    return r;
}

std::string correr(const Caso& c) {
    std::vector<std::string> args;
    for (std::string l : lineas(leer(c.args))) {
        for (std::size_t p; (p = l.find("{programa}")) != std::string::npos;)
            l.replace(p, 10, c.programa.string());
        args.push_back(l);
    }
    std::istringstream in;
    std::ostringstream out, err;
    const auto codigo = tolvani::ejecutar_linea_de_comandos(args, in, out, err);
    // No code: the arguments would open the window instead.
    return "código: " + (codigo ? std::to_string(*codigo) : std::string("ventana")) + "\n" + out.str();
}

// The first differing line with three lines of context on each side.
std::string diferencia(const std::string& esperado, const std::string& obtenido) {
    const auto e = lineas(esperado), o = lineas(obtenido);
    std::size_t i = 0;
    while (i < e.size() && i < o.size() && e[i] == o[i]) ++i;
    std::ostringstream s;
    s << "primera diferencia en la línea " << (i + 1) << "\n";
    const std::size_t desde = i >= 3 ? i - 3 : 0;
    for (std::size_t k = desde; k < i; ++k) s << "  " << e[k] << "\n";
    for (std::size_t k = i; k < std::min(e.size(), i + 4); ++k) s << "- " << e[k] << "\n";
    for (std::size_t k = i; k < std::min(o.size(), i + 4); ++k) s << "+ " << o[k] << "\n";
    if (e.size() == o.size() && i == e.size()) s << "(sólo difiere el final de línea)\n";
    return s.str();
}

TEST(Programas, CadaCasoImprimeLoEsperado) {
    const auto todos = casos();
    ASSERT_FALSE(todos.empty());
    const char* actualizar = std::getenv("TOLVANI_ACTUALIZAR");
    for (const Caso& c : todos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(fs::exists(c.programa)) << c.programa;
        const std::string obtenido = correr(c);
        if (actualizar != nullptr && std::string(actualizar) == "1") {
            std::ofstream(c.esperado, std::ios::binary) << obtenido;
            continue;
        }
        ASSERT_TRUE(fs::exists(c.esperado)) << "falta " << c.esperado << " (TOLVANI_ACTUALIZAR=1 lo escribe)";
        const std::string esperado = leer(c.esperado);
        EXPECT_TRUE(esperado == obtenido) << c.nombre << ": " << diferencia(esperado, obtenido);
    }
}

}  // namespace
