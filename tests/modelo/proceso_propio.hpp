// Runs the current test again in a process of its own: this test binary,
// started anew with a filter naming the test alone. For the tests that
// measure what the process holds (its heap's count, its resident size, the
// allocator's reuse of freed pages): a command or a server starts in a fresh
// process, and what earlier tests of the same binary left behind (pages the
// allocator keeps, a thread's stack, a grown arena) would change what such a
// test sees. Alone, as a case run by itself, it measures the same.
#pragma once

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace tolvani::prueba {

inline constexpr const char* VARIABLE_PROCESO_PROPIO = "TOLVANI_PRUEBA_EN_PROCESO_PROPIO";

// True in the test that called it when the test ran (and was judged) in a
// child process, which then leaves nothing for the caller to do; false in
// that child, where the test's body goes on.
//     if (prueba::en_proceso_propio()) return;
inline bool en_proceso_propio() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr) return false;
    const std::string nombre = std::string(info->test_suite_name()) + "." + info->name();
    // Already the child for this very test.
    if (const char* v = std::getenv(VARIABLE_PROCESO_PROPIO); v != nullptr && nombre == v) return false;

    std::vector<char> ruta(4096);
    const ssize_t n = ::readlink("/proc/self/exe", ruta.data(), ruta.size() - 1);
    if (n <= 0) {
        ADD_FAILURE() << "no se encontró el ejecutable de la prueba";
        return true;
    }
    ruta[static_cast<std::size_t>(n)] = '\0';
    std::string filtro = "--gtest_filter=" + nombre;
    std::string brief = "--gtest_brief=1";
    std::vector<char*> argv = {ruta.data(), filtro.data(), brief.data(), nullptr};
    std::vector<std::string> entorno_textos;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string t = *e;
        if (t.rfind(std::string(VARIABLE_PROCESO_PROPIO) + "=", 0) == 0) continue;
        // The child writes no report file of its own over the parent's.
        if (t.rfind("GTEST_OUTPUT=", 0) == 0 || t.rfind("XML_OUTPUT_FILE=", 0) == 0) continue;
        entorno_textos.push_back(t);
    }
    entorno_textos.push_back(std::string(VARIABLE_PROCESO_PROPIO) + "=" + nombre);
    std::vector<char*> entorno;
    for (std::string& t : entorno_textos) entorno.push_back(t.data());
    entorno.push_back(nullptr);

    pid_t hijo = 0;
    if (const int rc = ::posix_spawn(&hijo, ruta.data(), nullptr, nullptr, argv.data(), entorno.data()); rc != 0) {
        ADD_FAILURE() << "no se pudo iniciar la prueba en un proceso propio: error " << rc;
        return true;
    }
    int estado = 0;
    while (::waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0)
        << nombre << " falló en su propio proceso (su salida, arriba)";
    return true;
}

}  // namespace tolvani::prueba
