// Runs a call that must never block in a child process with an alarm set, so
// that a regression that blocks (opening a FIFO with no writer, say) fails the
// test instead of hanging the suite. The bound is a watchdog, not a measure:
// the calls checked this way answer at once.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace tolvani::prueba {

inline constexpr const char* SE_BLOQUEO = "(se bloqueó)";

// What `f` returned in the child, or SE_BLOQUEO when the alarm ended it.
inline std::string en_hijo_vigilado(const std::function<std::string()>& f, unsigned segundos = 60) {
    int tubo[2];
    if (::pipe(tubo) != 0) return "(sin tubo)";
    const pid_t pid = ::fork();
    if (pid < 0) return "(sin proceso)";
    if (pid == 0) {
        ::close(tubo[0]);
        ::alarm(segundos);
        const std::string r = f();
        std::size_t hecho = 0;
        while (hecho < r.size()) {
            const ssize_t n = ::write(tubo[1], r.data() + hecho, r.size() - hecho);
            if (n <= 0) break;
            hecho += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(tubo[1]);
    std::string r;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(tubo[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.append(buf, static_cast<std::size_t>(n));
    }
    ::close(tubo[0]);
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(estado) && WTERMSIG(estado) == SIGALRM) return SE_BLOQUEO;
    if (!WIFEXITED(estado)) return "(terminó por la señal " + std::to_string(WTERMSIG(estado)) + ")";
    return r;
}

}  // namespace tolvani::prueba
