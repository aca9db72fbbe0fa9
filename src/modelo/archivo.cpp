#include "modelo/archivo.hpp"
#include "texto/texto.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace tolvani {

namespace {

// A name that no other writer in this or another process picks at the same
// moment; O_EXCL settles the rare collision.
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
    return "." + base + ".tmp-" + sufijo;
}

}  // namespace

std::optional<std::string> escribir_atomico(const std::filesystem::path& ruta, std::string_view bytes,
                                            ModoArchivo modo) {
    const std::filesystem::path nombre = ruta.filename();
    if (nombre.empty() || nombre == "." || nombre == "..") return texto_errno(EISDIR);
    const std::filesystem::path carpeta = ruta.parent_path();
    const mode_t permisos = modo == ModoArchivo::Privado ? 0600 : 0666;

    std::filesystem::path temporal;
    int fd = -1;
    for (unsigned intento = 0; intento < 100 && fd < 0; ++intento) {
        temporal = carpeta / nombre_temporal(nombre.string(), intento);
        fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permisos);
        if (fd < 0 && errno != EEXIST) return texto_errno(errno);
    }
    if (fd < 0) return texto_errno(EEXIST);

    auto fallar = [&](int e) -> std::optional<std::string> {
        if (fd >= 0) ::close(fd);
        ::unlink(temporal.c_str());
        return texto_errno(e);
    };

    const char* p = bytes.data();
    std::size_t resta = bytes.size();
    while (resta > 0) {
        ssize_t n = ::write(fd, p, resta);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fallar(errno);
        }
        p += n;
        resta -= static_cast<std::size_t>(n);
    }
    // The data must be on disk before the new name points at it.
    if (::fsync(fd) != 0 && errno != EINVAL) return fallar(errno);
    int cerrado = ::close(fd);
    fd = -1;
    if (cerrado != 0) return fallar(errno);
    if (::rename(temporal.c_str(), ruta.c_str()) != 0) return fallar(errno);
    return std::nullopt;
}

}  // namespace tolvani
