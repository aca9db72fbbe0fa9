// Build-time helper: writes a C++ source that holds a file's bytes as an
// array, so fonts and images travel inside the executable.
// Usage: incrustar <archivo> <nombre> <salida.cpp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("uso: incrustar <archivo> <nombre> <salida.cpp>\n", stderr);
        return 2;
    }
    std::ifstream entrada(argv[1], std::ios::binary);
    if (!entrada) {
        std::fprintf(stderr, "incrustar: no se puede leer %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> datos((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    std::string nombre = argv[2];
    std::string texto;
    texto.reserve(datos.size() * 5 + 512);
    texto += "// Generated at build time from " + std::string(argv[1]) + "; do not edit.\n";
    texto += "#include <cstddef>\nnamespace tolvani::recursos {\n";
    texto += "extern const unsigned char " + nombre + "[];\n";
    texto += "extern const std::size_t " + nombre + "_TAM;\n";
    // alignas: ImGui reads the TrueType tables in place.
    texto += "alignas(16) const unsigned char " + nombre + "[] = {\n";
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < datos.size(); ++i) {
        texto += "0x";
        texto += hex[datos[i] >> 4];
        texto += hex[datos[i] & 15];
        texto += (i % 24 == 23) ? ",\n" : ",";
    }
    if (datos.empty()) texto += "0";
    texto += "\n};\nconst std::size_t " + nombre + "_TAM = " + std::to_string(datos.size()) + ";\n}\n";
    std::ofstream salida(argv[3], std::ios::binary | std::ios::trunc);
    salida << texto;
    return salida.good() ? 0 : 1;
}
