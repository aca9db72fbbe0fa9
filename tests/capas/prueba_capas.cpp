// Every #include "modulo/…" of src/ names a module below the including one in
// cmake/capas.txt, so the modules never call each other in circles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each line that is not empty and does not start with '#' names a module, ranked by its place
// among such lines from 0. For example, lines "#x", "texto", "modelo" give texto 0 and modelo 1. A
// file that cannot be opened yields an empty map.
std::map<std::string, int> leer_capas(const fs::path& archivo) {
    std::map<std::string, int> capas;
    std::ifstream f(archivo);
    std::string linea;
    int n = 0;
    while (std::getline(f, linea)) {
        if (linea.empty() || linea[0] == '#') continue;
        capas.emplace(linea, n++);
    }
    return capas;
}

// "file:line: module a includes b (not below it)" for every faulty include.
std::vector<std::string> inclusiones_fuera_de_orden(const fs::path& src, const std::map<std::string, int>& capas) {
    std::vector<std::string> faltas;
    // Captures the text between the opening quote and the first slash. Angle-bracket includes and
    // quoted ones without a slash never match. For example, `  #include "app/aplicacion.hpp"`
    // captures "app".
    const std::regex inclusion(R"re(^\s*#\s*include\s*"([^"/]+)/[^"]*")re");
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".inc") continue;
        // The module is the first path component under src, so src/modelo/x/a.cpp belongs to
        // "modelo".
        const std::string modulo = fs::relative(e.path(), src).begin()->string();
        const auto propia = capas.find(modulo);
        std::ifstream f(e.path());
        std::string linea;
        int numero = 0;
        while (std::getline(f, linea)) {
            ++numero;
            std::smatch m;
            if (!std::regex_search(linea, m, inclusion)) continue;
            const std::string otro = m[1];
            // Includes within a file's own module are never reported.
            if (otro == modulo) continue;
            // The path is taken relative to src's parent, so each message starts with "src/".
            const std::string lugar = fs::relative(e.path(), src.parent_path()).string() + ":" +
                                      std::to_string(numero) + ": ";
            const auto suya = capas.find(otro);
            // An unknown including module is reported first, then an unknown included one, then
            // rank. For example, modelo (0) including app (1) is a fault because 1 >= 0.
            if (propia == capas.end()) {
                faltas.push_back(lugar + "el módulo " + modulo + " no está en cmake/capas.txt");
            } else if (suya == capas.end()) {
                faltas.push_back(lugar + modulo + " incluye " + otro + ", que no está en cmake/capas.txt");
            } else if (suya->second >= propia->second) {
                faltas.push_back(lugar + modulo + " incluye " + otro + ", que no está debajo de él");
            }
        }
    }
    return faltas;
}

TEST(Capas, CadaModuloIncluyeSoloModulosDeAbajo) {
    const fs::path raiz = TOLVANI_DIR_FUENTE;
    const auto capas = leer_capas(raiz / "cmake" / "capas.txt");
    // More than ten modules guards against a missing or cut-short list passing with a meaningless
    // map.
    ASSERT_GT(capas.size(), 10u);
    const auto faltas = inclusiones_fuera_de_orden(raiz / "src", capas);
    std::string todas;
    for (const auto& f : faltas) todas += f + "\n";
    EXPECT_TRUE(faltas.empty()) << todas;
}

// The check itself: a scratch tree in which a low module includes a high one.
TEST(Capas, UnaInclusionHaciaArribaSeNombraConArchivoYLinea) {
    // The process id keeps parallel runs apart, and remove_all clears a leftover tree.
    const fs::path tmp = fs::temp_directory_path() / ("capas_" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "src" / "modelo");
    fs::create_directories(tmp / "src" / "app");
    std::ofstream(tmp / "src" / "modelo" / "a.cpp") << "#include <vector>\n#include \"modelo/b.hpp\"\n"
                                                       "  #include \"app/aplicacion.hpp\"\n";
    std::ofstream(tmp / "src" / "app" / "c.cpp") << "#include \"modelo/b.hpp\"\n";
    const std::map<std::string, int> capas{{"modelo", 0}, {"app", 1}};
    const auto faltas = inclusiones_fuera_de_orden(tmp / "src", capas);
    // The tree is removed before asserting, since a failed ASSERT returns early.
    fs::remove_all(tmp);
    ASSERT_EQ(faltas.size(), 1u);
    EXPECT_EQ(faltas[0], "src/modelo/a.cpp:3: modelo incluye app, que no está debajo de él");
}

}  // namespace
