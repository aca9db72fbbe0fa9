#include "modelo/lectura.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <system_error>

#include "texto/texto.hpp"

namespace tolvani {

std::string mensaje_archivo_demasiado_grande() {
    return rellenar("El archivo supera el tamaño máximo de {} bytes", {std::to_string(MAX_BYTES_PROGRAMA)});
}

std::optional<std::string> rechazo_ruta_externa(std::string_view ruta, std::string_view quien) {
    for (const char c : ruta) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20) continue;
        static constexpr char HEX[] = "0123456789ABCDEF";
        const char codigo[] = {'U', '+', '0', '0', HEX[u >> 4], HEX[u & 0xF], '\0'};
        return rellenar("{} contiene un carácter de control ({}), que no se acepta en una ruta", {quien, codigo});
    }
    return std::nullopt;
}

bool leer_texto_utf8_fd(int fd, std::string& texto, std::string& error, OpcionesLectura opciones) {
    texto.clear();
    auto fallar = [&](std::string mensaje) {
        error = std::move(mensaje);
        texto.clear();
        texto.shrink_to_fit();
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fallar(texto_errno(errno));
    if (S_ISDIR(st.st_mode)) return fallar(texto_errno(EISDIR));
    if (!S_ISREG(st.st_mode) && !(opciones.tuberias && S_ISFIFO(st.st_mode))) return fallar(MENSAJE_NO_REGULAR);
    // A regular file's size is known before reading (a sparse file of
    // gigabytes is refused without a read).
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > MAX_BYTES_PROGRAMA)
        return fallar(mensaje_archivo_demasiado_grande());
    const int estado = ::fcntl(fd, F_GETFL);
    const bool sin_espera = estado >= 0 && (estado & O_NONBLOCK);
    try {
        if (S_ISREG(st.st_mode)) texto.reserve(static_cast<std::size_t>(st.st_size));
        char buf[65536];
        if (sin_espera && S_ISFIFO(st.st_mode)) {
            // Opened without waiting for a writer: an end of file on the
            // first read means there is none, and none will be waited for.
            ssize_t n;
            while ((n = ::read(fd, buf, sizeof buf)) < 0 && errno == EINTR) {
            }
            if (n == 0) return fallar(MENSAJE_NO_REGULAR);
            if (n < 0 && errno != EAGAIN) return fallar(texto_errno(errno));
            if (n > 0) texto.append(buf, static_cast<std::size_t>(n));
        }
        if (sin_espera) ::fcntl(fd, F_SETFL, estado & ~O_NONBLOCK);
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fallar(texto_errno(errno));
            }
            if (n == 0) break;
            // The file may grow while it is read, and a device never ends.
            if (texto.size() + static_cast<std::size_t>(n) > MAX_BYTES_PROGRAMA)
                return fallar(mensaje_archivo_demasiado_grande());
            texto.append(buf, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        return fallar(texto_errno(ENOMEM));
    }
    if (!es_utf8_valido(texto)) return fallar("El archivo no es texto UTF-8 válido");
    return true;
}

bool leer_texto_utf8(const std::filesystem::path& ruta, std::string& texto, std::string& error,
                     OpcionesLectura opciones) {
    texto.clear();
    // A device is not even opened: opening one can have effects of its own.
    // The descriptor's own type, checked once it is open, is what counts.
    // A folder is refused here too, in the same words.
    struct stat st {};
    const int visto = opciones.sin_enlaces ? ::lstat(ruta.c_str(), &st) : ::stat(ruta.c_str(), &st);
    if (visto == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISDIR(st.st_mode) ||
                       (S_ISFIFO(st.st_mode) && !opciones.tuberias))) {
        error = MENSAJE_NO_REGULAR;
        return false;
    }
    // Non-blocking open: opening a FIFO with no writer must not wait.
    int banderas = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    if (opciones.sin_enlaces) banderas |= O_NOFOLLOW;
    int fd = ::open(ruta.c_str(), banderas);
    if (fd < 0) {
        error = texto_errno(errno);
        return false;
    }
    bool ok = leer_texto_utf8_fd(fd, texto, error, opciones);
    ::close(fd);
    return ok;
}

}  // namespace tolvani
