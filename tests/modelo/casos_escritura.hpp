// What the writers' tests put where a file is written: names near the
// system's limit, and the nodes a name can lead to that are no file (a FIFO,
// a socket and a device), checked to be still there afterwards.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvani::prueba {

// Name lengths in bytes up to the limit of a name (255): the first save of a
// new file under one is no proof, a temporary file beside it must fit too.
inline constexpr std::size_t LARGOS_AL_LIMITE[] = {240, 250, 255};

// A name of exactly `bytes` bytes ending in `extension`: an 'a', then 'ñ'
// (two bytes each) so that any cut at an even byte splits a character, then
// 'a' to make up the length.
inline std::string nombre_largo(std::size_t bytes, std::string_view extension) {
    std::string n = "a";
    while (n.size() + 2 + extension.size() <= bytes) n += "ñ";
    while (n.size() + extension.size() < bytes) n += 'a';
    return n + std::string(extension);
}

enum class NodoEspecial { Tuberia, Enchufe, Dispositivo };

inline constexpr NodoEspecial NODOS_ESPECIALES[] = {NodoEspecial::Tuberia, NodoEspecial::Enchufe,
                                                    NodoEspecial::Dispositivo};

inline const char* nombre_nodo(NodoEspecial n) {
    switch (n) {
    case NodoEspecial::Tuberia: return "FIFO";
    case NodoEspecial::Enchufe: return "socket";
    case NodoEspecial::Dispositivo: return "device";
    }
    return "?";
}

// Makes the node at `ruta` (the device has /dev/null's numbers; it is never
// opened). Nothing on success, else why not: making a device needs a
// privilege a test may lack, and then the case is skipped.
inline std::optional<std::string> crear_nodo(NodoEspecial n, const std::filesystem::path& ruta) {
    switch (n) {
    case NodoEspecial::Tuberia:
        if (::mkfifo(ruta.c_str(), 0600) != 0) return std::string("mkfifo: ") + std::strerror(errno);
        return std::nullopt;
    case NodoEspecial::Enchufe: {
        sockaddr_un dir{};
        dir.sun_family = AF_UNIX;
        if (ruta.native().size() >= sizeof dir.sun_path) return "socket path too long: " + ruta.string();
        std::strcpy(dir.sun_path, ruta.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return std::string("socket: ") + std::strerror(errno);
        // The node stays once the socket is closed.
        const int r = ::bind(fd, reinterpret_cast<const sockaddr*>(&dir), sizeof dir);
        const int e = errno;
        ::close(fd);
        if (r != 0) return std::string("bind: ") + std::strerror(e);
        return std::nullopt;
    }
    case NodoEspecial::Dispositivo:
        if (::mknod(ruta.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0)
            return std::string("mknod: ") + std::strerror(errno);
        return std::nullopt;
    }
    return "unknown node";
}

// Whether `ruta` is still a node of that kind (not followed if a link).
inline bool es_nodo(NodoEspecial n, const std::filesystem::path& ruta) {
    struct stat st {};
    if (::lstat(ruta.c_str(), &st) != 0) return false;
    switch (n) {
    case NodoEspecial::Tuberia: return S_ISFIFO(st.st_mode);
    case NodoEspecial::Enchufe: return S_ISSOCK(st.st_mode);
    case NodoEspecial::Dispositivo: return S_ISCHR(st.st_mode);
    }
    return false;
}

}  // namespace tolvani::prueba
