#include "modelo/lectura.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "modelo/texto.hpp"

namespace tolvani {

bool leer_texto_utf8(const std::filesystem::path& ruta, std::string& texto, std::string& error,
                     bool cualquier_archivo) {
    texto.clear();
    // Non-blocking open: opening a FIFO with no writer must not wait.
    int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | (cualquier_archivo ? 0 : O_NONBLOCK));
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = std::strerror(EISDIR);
        return false;
    }
    if (!cualquier_archivo && !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "no es un archivo regular";
        return false;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        texto.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!es_utf8_valido(texto)) {
        texto.clear();
        error = "El archivo no es texto UTF-8 válido";
        return false;
    }
    return true;
}

}  // namespace tolvani
