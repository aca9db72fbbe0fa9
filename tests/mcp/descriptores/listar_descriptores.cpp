// A stand-in for the editor that tolvani_abrir starts: it writes the
// descriptors it was given, one "número destino" line each, to the file named
// by its argument with ".fds" added (written aside and renamed, so that a
// reader never sees half of it).
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string lista;
    DIR* d = ::opendir("/proc/self/fd");
    if (d == nullptr) return 1;
    const int propio = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const int fd = std::atoi(e->d_name);
        if (fd == propio) continue;
        char destino[4096];
        const std::string enlace = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = ::readlink(enlace.c_str(), destino, sizeof destino - 1);
        lista += std::string(e->d_name) + " " + (n < 0 ? std::string("?") : std::string(destino, n)) + "\n";
    }
    ::closedir(d);
    const std::string salida = std::string(argv[1]) + ".fds";
    const std::string aparte = salida + ".tmp";
    std::FILE* f = std::fopen(aparte.c_str(), "w");
    if (f == nullptr) return 1;
    std::fputs(lista.c_str(), f);
    std::fclose(f);
    return std::rename(aparte.c_str(), salida.c_str()) == 0 ? 0 : 1;
}
