#include "app/documento_app.hpp"

#include <unistd.h>

#include <mutex>

#include "modelo/documento.hpp"
#include "modelo/lectura.hpp"

namespace tolvani {

namespace {

std::mutex g_m_heredado;
std::optional<std::pair<std::filesystem::path, int>> g_heredado;

// The inherited descriptor of `ruta`, taken once; -1 when there is none.
int tomar_heredado(const std::filesystem::path& ruta) {
    std::lock_guard<std::mutex> g(g_m_heredado);
    if (!g_heredado || g_heredado->first != ruta) return -1;
    const int fd = g_heredado->second;
    g_heredado.reset();
    return fd;
}

}  // namespace

void heredar_archivo_inicial(const std::filesystem::path& ruta, int fd) {
    std::lock_guard<std::mutex> g(g_m_heredado);
    g_heredado.emplace(ruta, fd);
}

std::optional<Programa> documento_a_programa(std::string_view texto, std::string& error) {
    ProgramaLeido leido = leer_programa(texto);
    if (!leido.programa) error = std::move(leido.error);
    return std::move(leido.programa);
}

std::optional<Programa> leer_documento(const std::filesystem::path& ruta, std::string& error) {
    std::string texto;
    if (const int fd = tomar_heredado(ruta); fd >= 0) {
        const bool leido = leer_texto_utf8_fd(fd, texto, error);
        ::close(fd);
        if (!leido) return std::nullopt;
    } else if (!leer_texto_utf8(ruta, texto, error)) {
        return std::nullopt;
    }
    return documento_a_programa(texto, error);
}

std::string programa_a_documento(const Programa& p) { return programa_a_json(p); }

}  // namespace tolvani
