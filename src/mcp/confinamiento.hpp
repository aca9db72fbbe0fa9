// File access inside the project through a descriptor of its root. A path is
// never checked by name and then opened again by name: every open, folder
// creation and listing goes from the root descriptor, so a folder swapped for
// a link while a tool runs cannot lead it outside.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tolvani {

// An open descriptor, closed with the object.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Descriptor& operator=(Descriptor&& o) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The project root, open. `ruta` is the canonical root path as handed to the
// tools (for messages and for absolute links that point inside).
struct RaizAbierta {
    Descriptor fd;
    std::filesystem::path ruta;
};

// Opens the root folder; on failure returns an empty descriptor and the
// system's text in `error`.
RaizAbierta abrir_raiz(const std::filesystem::path& raiz, std::string& error);

// Opens `relativa` (components below the root; "" is the root itself) with
// `banderas` for the last component. Links on the way are followed only
// while they stay inside the root (openat2 with RESOLVE_BENEATH, else a walk
// one name at a time with O_NOFOLLOW, reading each link and checking its
// target by hand); O_NOFOLLOW in `banderas` refuses a final link. Returns the
// descriptor, or -errno (EXDEV for a way out of the root).
int abrir_en_raiz(const RaizAbierta& raiz, const std::filesystem::path& relativa, int banderas, mode_t modo = 0);

// A folder made by abrir_carpeta_creando: its parent folder and its name.
struct CarpetaCreada {
    Descriptor padre;
    std::string nombre;
};

// Opens the folder `relativa` (O_PATH), making the missing folders one level
// at a time, each through its parent's descriptor; the ones made are added to
// `creadas`. Returns the descriptor or -errno.
int abrir_carpeta_creando(const RaizAbierta& raiz, const std::filesystem::path& relativa,
                          std::vector<CarpetaCreada>& creadas);

// Removes the folders made for a save that then failed, deepest first; a
// folder that is no longer empty stays.
void quitar_carpetas_creadas(std::vector<CarpetaCreada>& creadas);

// Tests: skip openat2 and always walk by hand.
void forzar_recorrido_manual(bool si);

}  // namespace tolvani
