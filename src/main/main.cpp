// Program entry: the command-line modes, else the editor window.
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/linea_de_comandos.hpp"

#ifdef TOLVANI_CON_VENTANA
#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

#include "agente/cliente.hpp"
#include "app/documento_app.hpp"
#include "marco/ventana.hpp"
#include "mcp/archivo_heredado.hpp"
#endif

namespace {

// The first argument whose extension is exactly "tolvani" (by name only;
// whether it exists is found out when the editor opens it).
std::optional<std::filesystem::path> archivo_inicial(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        const std::filesystem::path p(a);
        if (p.extension() == ".tolvani") return p;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed output (`tolvani --pseudocodigo x | head`) must end us normally.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);

    // The command-line front end goes first: when it takes the arguments,
    // its exit code ends the process and no window opens. Attaching the
    // parent's console is a Windows matter: nothing to do here.
    if (auto codigo = tolvani::ejecutar_linea_de_comandos(args)) {
        std::fflush(stdout);
        return *codigo;
    }

#ifdef TOLVANI_CON_VENTANA
    // Before any thread: neither library's set-up is thread-safe.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (sodium_init() < 0) std::fputs("Error: no se pudo iniciar libsodium\n", stderr);
    tolvani::fijar_config_cliente(tolvani::config_desde_entorno());
    const auto inicial = archivo_inicial(args);
    // Started by tolvani_abrir: the file it checked is already open here.
    if (const char* v = std::getenv(tolvani::VARIABLE_ARCHIVO_HEREDADO)) {
        const int fd = tolvani::FD_ARCHIVO_HEREDADO;
        if (std::string_view(v) == std::to_string(fd) && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0) {
            if (inicial) {
                tolvani::heredar_archivo_inicial(*inicial, fd);
            } else {
                ::close(fd);
            }
        }
        ::unsetenv(tolvani::VARIABLE_ARCHIVO_HEREDADO);
    }
    const int rc = tolvani::ejecutar_ventana(inicial);
    // Requests still in flight are aborted, not waited for; the workers
    // must be gone before curl's statics are.
    tolvani::cerrar_transferencias();
    if (!tolvani::esperar_hilos(std::chrono::seconds(5))) {
        // A worker that outlived the wait would meet the statics (its
        // configuration, curl's state) as exit destroys them: leave without
        // running destructors. Nothing unsaved is left: the window has closed.
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    curl_global_cleanup();
    return rc;
#else
    (void)archivo_inicial;
    std::fputs("Error: esta versión de Tolvani se compiló sin ventana; use tolvani --ayuda\n", stderr);
    return 2;
#endif
}
