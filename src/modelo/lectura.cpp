#include "modelo/lectura.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "texto/texto.hpp"

namespace tolvani {

bool leer_texto_utf8(const std::filesystem::path& ruta, std::string& texto, std::string& error,
                     OpcionesLectura opciones) {
    texto.clear();
    int banderas = O_RDONLY | O_CLOEXEC;
    // Non-blocking open: opening a FIFO with no writer must not wait.
    if (!opciones.cualquier_archivo) banderas |= O_NONBLOCK;
    if (opciones.sin_enlaces) banderas |= O_NOFOLLOW;
    int fd = ::open(ruta.c_str(), banderas);
    if (fd < 0) {
        error = texto_errno(errno);
        return false;
    }
    auto fallar = [&](std::string mensaje) {
        error = std::move(mensaje);
        texto.clear();
        ::close(fd);
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fallar(texto_errno(errno));
    if (S_ISDIR(st.st_mode)) return fallar(texto_errno(EISDIR));
    if (!opciones.cualquier_archivo) {
        if (!S_ISREG(st.st_mode)) return fallar("No es un archivo regular");
        int estado = ::fcntl(fd, F_GETFL);
        if (estado >= 0) ::fcntl(fd, F_SETFL, estado & ~O_NONBLOCK);
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fallar(texto_errno(errno));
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
