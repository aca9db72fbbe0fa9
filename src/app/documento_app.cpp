/*
 * Reads and writes program documents for the editor through POSIX descriptors. A single
 * handed-over descriptor, stored by heredar_archivo_inicial under a mutex, is used by the first
 * leer_documento of that same path; every other read opens the path itself. leer_documento checks
 * the file's kind and size with fstat before reading UTF-8 text and parsing it through
 * documento_a_programa, and turns each failure into a reason in the student's words. Writes go
 * through escribir_atomico_codigo, and escribir_documento adds the size bound for program
 * documents.
 */
#include "app/documento_app.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "modelo/archivo.hpp"
#include "modelo/documento.hpp"
#include "modelo/lectura.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// The pending handed-over path and descriptor; both setting and taking hold g_m_heredado.
std::mutex g_m_heredado;
std::optional<std::pair<std::filesystem::path, int>> g_heredado;

// The inherited descriptor of `ruta`, taken once; -1 when there is none.
int tomar_heredado(const std::filesystem::path& ruta) {
    std::lock_guard<std::mutex> g(g_m_heredado);
    // Only an exact path match takes the descriptor, and the slot is emptied, so a second read of
    // the same path opens the file anew.
    if (!g_heredado || g_heredado->first != ruta) return -1;
    const int fd = g_heredado->second;
    g_heredado.reset();
    return fd;
}

}  // namespace

void heredar_archivo_inicial(const std::filesystem::path& ruta, int fd) {
    std::lock_guard<std::mutex> g(g_m_heredado);
    // A later call replaces whatever path and descriptor are waiting.
    g_heredado.emplace(ruta, fd);
}

// error is written only when reading fails.
std::optional<Programa> documento_a_programa(std::string_view texto, std::string& error) {
    ProgramaLeido leido = leer_programa(texto);
    if (!leido.programa) error = std::move(leido.error);
    return std::move(leido.programa);
}

std::optional<Programa> leer_documento(const std::filesystem::path& ruta, std::string& motivo) {
    // A refused path is rejected before any file is opened.
    if (auto rechazo = rechazo_ruta_externa(ruta.native(), "la ruta")) {
        motivo = std::move(*rechazo);
        return std::nullopt;
    }
    // Opened and looked at here so that each failure is known by its kind,
    // not by the wording of the shared reader's message.
    int fd = tomar_heredado(ruta);
    // O_NONBLOCK keeps the open from hanging on a FIFO or device, which fstat then refuses as not
    // a regular file; O_CLOEXEC keeps the descriptor out of child processes.
    if (fd < 0) fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        motivo = motivo_error_sistema(errno, OperacionArchivo::Abrir);
        return std::nullopt;
    }
    struct stat st {};
    std::string texto, error;
    bool leido = false;
    // The checks run in order: fstat failure, folder (EISDIR wording), any other non-regular kind,
    // then a size taken from st_size before anything is read.
    if (::fstat(fd, &st) != 0) {
        motivo = motivo_error_sistema(errno, OperacionArchivo::Abrir);
    } else if (S_ISDIR(st.st_mode)) {
        motivo = motivo_error_sistema(EISDIR, OperacionArchivo::Abrir);
    } else if (!S_ISREG(st.st_mode)) {
        motivo = "no es un archivo normal";
    } else if (static_cast<std::uint64_t>(st.st_size) > MAX_BYTES_PROGRAMA) {
        motivo = motivo_demasiado_grande();
    } else {
        // errno is cleared so that a read failure with no system error leaves codigo at 0, and the
        // reader's own message is used instead.
        errno = 0;
        leido = leer_texto_utf8_fd(fd, texto, error);
        if (!leido) {
            const int codigo = errno;
            // The reader's message text is matched against known wordings to choose the
            // student-facing reason.
            if (error == mensaje_archivo_demasiado_grande())
                motivo = motivo_demasiado_grande();
            else if (error == "El archivo no es texto UTF-8 válido")
                motivo = "el archivo no es texto UTF-8 válido";
            else
                motivo = codigo != 0 ? motivo_error_sistema(codigo, OperacionArchivo::Abrir) : error;
        }
    }
    ::close(fd);
    // The descriptor is closed on every path past the open, including fstat failure.
    if (!leido) return std::nullopt;
    auto programa = documento_a_programa(texto, error);
    // A parse failure wraps the reader's message, such as line and column, in the "not a program"
    // wording.
    if (!programa) motivo = motivo_no_es_programa(error);
    return programa;
}

std::string programa_a_documento(const Programa& p) { return programa_a_json(p); }

std::optional<std::string> documento_acotado(const Programa& p) {
    return programa_a_json_acotado(p, MAX_BYTES_PROGRAMA);
}

std::optional<std::string> escribir_texto_archivo(const std::filesystem::path& ruta, std::string_view texto,
                                                  OperacionArchivo op, bool privado) {
    if (auto rechazo = rechazo_ruta_externa(ruta.native(), "la ruta")) return rechazo;
    // 0 means success; any other value is an errno-style code.
    const int codigo = escribir_atomico_codigo(ruta, texto, privado ? ModoArchivo::Privado : ModoArchivo::Publico);
    if (codigo == 0) return std::nullopt;
    // "No such file" from a folder that is there (as in /proc/sys): the
    // folder takes no new files, and only the system's words say why.
    std::error_code ec;
    // A bare file name has no parent path, so its folder is taken as ".".
    const std::filesystem::path carpeta = ruta.has_parent_path() ? ruta.parent_path() : ".";
    if (codigo == ENOENT && std::filesystem::is_directory(carpeta, ec))
        return rellenar("no se pudo crear el archivo en esa carpeta: {} (código {})",
                        {texto_errno(codigo), std::to_string(codigo)});
    return motivo_error_sistema(codigo, op);
}

std::optional<std::string> escribir_documento(const std::filesystem::path& ruta, std::string_view texto,
                                              bool privado) {
    // An oversized document is refused before the file is touched, so the existing file stays as
    // it was.
    if (texto.size() > MAX_BYTES_PROGRAMA) return motivo_demasiado_grande();
    return escribir_texto_archivo(ruta, texto, OperacionArchivo::Guardar, privado);
}

}  // namespace tolvani
