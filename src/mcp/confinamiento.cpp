#include "mcp/confinamiento.hpp"

#include "texto/texto.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>

namespace tolvani {

namespace fs = std::filesystem;

namespace {

// More links than this on one path is a loop (the kernel's own bound).
constexpr int MAX_ENLACES = 40;

std::atomic<bool> solo_manual{false};

// -1: openat2 is missing here (old kernel, or a filter refuses it).
int con_openat2(int dirfd, const fs::path& relativa, int banderas, mode_t modo) {
    if (solo_manual.load(std::memory_order_relaxed)) return -ENOSYS;
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(banderas | O_CLOEXEC);
    how.mode = (banderas & (O_CREAT | O_TMPFILE)) ? modo : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const std::string r = relativa.empty() ? std::string(".") : relativa.string();
    long fd = ::syscall(SYS_openat2, dirfd, r.c_str(), &how, sizeof how);
    if (fd < 0) return -errno;
    return static_cast<int>(fd);
}

// The components of `p`, without empty ones.
void agregar_componentes(std::deque<std::string>& destino, const fs::path& p, bool al_frente) {
    std::vector<std::string> c;
    for (const fs::path& parte : p.relative_path())
        if (!parte.empty()) c.push_back(parte.string());
    if (al_frente)
        destino.insert(destino.begin(), c.begin(), c.end());
    else
        destino.insert(destino.end(), c.begin(), c.end());
}

// The walk by hand. Each name is opened with O_NOFOLLOW relative to the
// folder reached so far; a link is read and its target walked in its place:
// a relative target from the link's folder, an absolute one only when it lies
// inside the root (from the root). ".." never climbs above the root.
int recorrer(const RaizAbierta& raiz, const fs::path& relativa, int banderas, mode_t modo,
             std::vector<CarpetaCreada>* creadas) {
    std::vector<Descriptor> pila;
    {
        int d = ::openat(raiz.fd.get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (d < 0) return -errno;
        pila.emplace_back(d);
    }
    std::deque<std::string> pendientes;
    agregar_componentes(pendientes, relativa, false);
    const bool seguir_final = !(banderas & O_NOFOLLOW);
    int enlaces = 0;

    auto abrir_final = [&](int carpeta, const char* nombre) -> int {
        int fd = ::openat(carpeta, nombre, banderas | O_NOFOLLOW | O_CLOEXEC, modo);
        return fd < 0 ? -errno : fd;
    };

    if (pendientes.empty()) return abrir_final(pila.back().get(), ".");
    while (!pendientes.empty()) {
        const std::string c = pendientes.front();
        pendientes.pop_front();
        const bool ultimo = pendientes.empty();
        const int carpeta = pila.back().get();
        if (c == "." || c == "..") {
            if (c == "..") {
                if (pila.size() == 1) return -EXDEV;
                pila.pop_back();
            }
            if (ultimo) return abrir_final(pila.back().get(), ".");
            continue;
        }
        struct stat st {};
        bool existe = ::fstatat(carpeta, c.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!existe && errno != ENOENT) return -errno;
        if (existe && S_ISLNK(st.st_mode) && (!ultimo || seguir_final)) {
            if (++enlaces > MAX_ENLACES) return -ELOOP;
            std::string destino(4096, '\0');
            ssize_t n = ::readlinkat(carpeta, c.c_str(), destino.data(), destino.size());
            if (n < 0) return -errno;
            if (static_cast<std::size_t>(n) >= destino.size()) return -ENAMETOOLONG;
            destino.resize(static_cast<std::size_t>(n));
            const fs::path d(destino);
            if (d.is_absolute()) {
                // Inside the root, component by component, or refused.
                auto r = raiz.ruta.begin();
                auto x = d.begin();
                for (; r != raiz.ruta.end(); ++r, ++x) {
                    if (r->empty()) continue;
                    if (x == d.end() || *x != *r) return -EXDEV;
                }
                fs::path resto;
                for (; x != d.end(); ++x) resto /= *x;
                pila.resize(1);
                agregar_componentes(pendientes, resto, true);
            } else {
                agregar_componentes(pendientes, d, true);
            }
            if (pendientes.empty()) return abrir_final(pila.back().get(), ".");
            continue;
        }
        if (ultimo) return abrir_final(carpeta, c.c_str());
        if (!existe) {
            if (!creadas) return -ENOENT;
            if (::mkdirat(carpeta, c.c_str(), 0777) != 0 && errno != EEXIST) return -errno;
            int padre = ::openat(carpeta, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (padre >= 0) creadas->push_back({Descriptor(padre), c});
        }
        int d = ::openat(carpeta, c.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (d < 0) return -errno;
        pila.emplace_back(d);
    }
    return -ENOENT;  // not reached: the last name returns above
}

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

void forzar_recorrido_manual(bool si) { solo_manual.store(si); }

RaizAbierta abrir_raiz(const fs::path& raiz, std::string& error) {
    RaizAbierta r;
    r.ruta = raiz;
    int fd = ::open(raiz.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        error = texto_errno(errno);
    else
        r.fd = Descriptor(fd);
    return r;
}

int abrir_en_raiz(const RaizAbierta& raiz, const fs::path& relativa, int banderas, mode_t modo) {
    if (!raiz.fd) return -EBADF;
    int fd = con_openat2(raiz.fd.get(), relativa, banderas, modo);
    if (fd >= 0) return fd;
    // EXDEV: a way out, or an absolute link that points inside, which the
    // walk accepts; the rest are the answer.
    if (fd != -ENOSYS && fd != -EXDEV && fd != -EPERM && fd != -E2BIG && fd != -EAGAIN) return fd;
    return recorrer(raiz, relativa, banderas, modo, nullptr);
}

int abrir_carpeta_creando(const RaizAbierta& raiz, const fs::path& relativa, std::vector<CarpetaCreada>& creadas) {
    if (!raiz.fd) return -EBADF;
    const int banderas = O_PATH | O_DIRECTORY;
    int fd = con_openat2(raiz.fd.get(), relativa, banderas, 0);
    if (fd >= 0) return fd;
    if (fd != -ENOSYS && fd != -EXDEV && fd != -EPERM && fd != -E2BIG && fd != -EAGAIN && fd != -ENOENT)
        return fd;
    // The last folder too may be missing: walk to a name below it.
    int r = recorrer(raiz, relativa / ".", banderas, 0, &creadas);
    return r;
}

void quitar_carpetas_creadas(std::vector<CarpetaCreada>& creadas) {
    for (auto it = creadas.rbegin(); it != creadas.rend(); ++it)
        ::unlinkat(it->padre.get(), it->nombre.c_str(), AT_REMOVEDIR);
    creadas.clear();
}

}  // namespace tolvani
