#include "modelo/archivo.hpp"
#include "modelo/lectura.hpp"
#include "texto/texto.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

namespace tolvani {

namespace {

// At most this much of the target's name goes into the temporary file's
// name (which adds 16 bytes of its own): a target whose name is near the
// system's limit must still have a temporary that fits beside it.
constexpr std::size_t MAX_PREFIJO_TEMPORAL = 32;

// The target's name cut to MAX_PREFIJO_TEMPORAL bytes, between characters
// (a byte that is no UTF-8 counts as one).
std::string_view prefijo_temporal(std::string_view base) {
    std::size_t corte = 0;
    for (std::size_t i = 0; i < base.size();) {
        (void)siguiente_escalar(base, i);
        if (i > MAX_PREFIJO_TEMPORAL) break;
        corte = i;
    }
    return base.substr(0, corte);
}

// A hidden name that no other writer in this or another process picks at
// the same moment; O_EXCL (or the link's EEXIST) settles the rare collision.
std::string nombre_temporal(const std::string& base, unsigned intento) {
    static std::atomic<std::uint64_t> contador{0};
    std::uint64_t x = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull;
    x ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    x ^= (contador.fetch_add(1) + intento) * 0xBF58476D1CE4E5B9ull;
    static const char digitos[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string sufijo;
    for (int i = 0; i < 10; ++i) {
        sufijo.push_back(digitos[x % 36]);
        x /= 36;
    }
    return "." + std::string(prefijo_temporal(base)) + ".tmp-" + sufijo;
}

// The text of a failure's code: the system's, or the readers' own for a
// target that is no regular file.
std::string texto_falla(int e) { return e == CODIGO_NO_REGULAR ? MENSAJE_NO_REGULAR : texto_errno(e); }

int escribir_todo(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t resta = bytes.size();
    while (resta > 0) {
        ssize_t n = ::write(fd, p, resta);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        resta -= static_cast<std::size_t>(n);
    }
    // The data must be on disk before a name points at it.
    if (::fsync(fd) != 0 && errno != EINVAL) return errno;
    return 0;
}

// Gives the unnamed file `fd` the name `nombre` in `carpeta` (fails with
// EEXIST when the name is taken).
int enlazar_sin_nombre(int fd, int carpeta, const std::string& nombre) {
    const std::string propio = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, propio.c_str(), carpeta, nombre.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    int e = errno;
    if (e == EEXIST) return e;
    // Without /proc: the descriptor itself (needs a privilege most users lack).
    if (::linkat(fd, "", carpeta, nombre.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno == EEXIST ? EEXIST : e;
}

}  // namespace

static int escribir_atomico_en_codigo(int carpeta, const std::string& nombre, std::string_view bytes, ModoArchivo modo) {
    if (nombre.empty() || nombre == "." || nombre == ".." || nombre.find('/') != std::string::npos)
        return EISDIR;

    // What the new file replaces decides its permission bits; a target the
    // user may not write is refused as a plain write would refuse it.
    struct stat anterior {};
    const bool existe = ::fstatat(carpeta, nombre.c_str(), &anterior, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existe && errno != ENOENT) return errno;
    if (existe && S_ISDIR(anterior.st_mode)) return EISDIR;
    // A FIFO, device or socket is no file of ours to replace: it stays, as
    // the readers refuse it. A link is replaced, never followed.
    if (existe && !S_ISREG(anterior.st_mode) && !S_ISLNK(anterior.st_mode)) return CODIGO_NO_REGULAR;
    std::optional<mode_t> permisos_fijos;
    if (modo == ModoArchivo::Privado) permisos_fijos = 0600;
    if (existe && S_ISREG(anterior.st_mode)) {
        int prueba = ::openat(carpeta, nombre.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (prueba < 0) return errno;
        ::close(prueba);
        if (modo == ModoArchivo::Publico) permisos_fijos = anterior.st_mode & 0777;
    }
    const mode_t permisos = modo == ModoArchivo::Privado ? 0600 : 0666;

    // First choice: a file without a name, linked in only once complete.
    int fd = ::openat(carpeta, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permisos);
    if (fd >= 0) {
        int e = escribir_todo(fd, bytes);
        if (e == 0 && permisos_fijos && ::fchmod(fd, *permisos_fijos) != 0) e = errno;
        if (e != 0) {
            ::close(fd);
            return e;
        }
        // A new file takes its name directly; a replaced one goes through a
        // temporary name and a rename, which swaps the two in one step.
        if (!existe) {
            e = enlazar_sin_nombre(fd, carpeta, nombre);
            if (e == 0) {
                ::close(fd);
                return 0;
            }
        }
        if (existe || e == EEXIST) {
            for (unsigned intento = 0; intento < 100; ++intento) {
                const std::string temporal = nombre_temporal(nombre, intento);
                e = enlazar_sin_nombre(fd, carpeta, temporal);
                if (e == EEXIST) continue;
                if (e != 0) break;
                ::close(fd);
                if (::renameat(carpeta, temporal.c_str(), carpeta, nombre.c_str()) != 0) {
                    e = errno;
                    ::unlinkat(carpeta, temporal.c_str(), 0);
                    return e;
                }
                return 0;
            }
        }
        ::close(fd);
        // The file could not be linked (no /proc, no privilege): write it
        // again the named way below.
    }

    std::string temporal;
    fd = -1;
    for (unsigned intento = 0; intento < 100 && fd < 0; ++intento) {
        temporal = nombre_temporal(nombre, intento);
        fd = ::openat(carpeta, temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permisos);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;

    auto fallar = [&](int e) -> int {
        if (fd >= 0) ::close(fd);
        ::unlinkat(carpeta, temporal.c_str(), 0);
        return e;
    };
    if (int e = escribir_todo(fd, bytes)) return fallar(e);
    if (permisos_fijos && ::fchmod(fd, *permisos_fijos) != 0) return fallar(errno);
    int cerrado = ::close(fd);
    fd = -1;
    if (cerrado != 0) return fallar(errno);
    if (::renameat(carpeta, temporal.c_str(), carpeta, nombre.c_str()) != 0) return fallar(errno);
    return 0;
}

int escribir_atomico_codigo(const std::filesystem::path& ruta, std::string_view bytes, ModoArchivo modo) {
    const std::filesystem::path nombre = ruta.filename();
    if (nombre.empty() || nombre == "." || nombre == "..") return EISDIR;
    std::filesystem::path carpeta = ruta.parent_path();
    if (carpeta.empty()) carpeta = ".";
    int fd = ::open(carpeta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int r = escribir_atomico_en_codigo(fd, nombre.string(), bytes, modo);
    ::close(fd);
    return r;
}

std::optional<std::string> escribir_atomico_en(int carpeta, const std::string& nombre, std::string_view bytes,
                                               ModoArchivo modo) {
    if (int e = escribir_atomico_en_codigo(carpeta, nombre, bytes, modo)) return texto_falla(e);
    return std::nullopt;
}

std::optional<std::string> escribir_atomico(const std::filesystem::path& ruta, std::string_view bytes,
                                            ModoArchivo modo) {
    if (int e = escribir_atomico_codigo(ruta, bytes, modo)) return texto_falla(e);
    return std::nullopt;
}

}  // namespace tolvani
