/*
 * Tests for escribir_atomico, which writes a file's content through a temporary file placed over
 * the target. Each test gets a new folder under /tmp from mkdtemp, removed in TearDown. leer reads
 * a file back as raw bytes, and entradas counts the folder's entries so that any temporary file
 * left behind shows up. The tests cover content with NUL bytes, modes by ModoArchivo and by the
 * file being replaced, links replaced rather than followed, system error texts, names near the
 * length limit, special nodes refused, and writes cut short by a file size limit or SIGKILL, which
 * must leave the old content whole.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>

#include "modelo/archivo.hpp"
#include "modelo/casos_escritura.hpp"

namespace tolvani {
namespace {

namespace fs = std::filesystem;

class EscrituraAtomica : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array, not a
        // literal.
        char plantilla[] = "/tmp/tolvani-archivo-XXXXXX";
        ASSERT_NE(::mkdtemp(plantilla), nullptr);
        dir_ = plantilla;
    }
    void TearDown() override {
        // The error_code form keeps TearDown from throwing when the removal fails.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string leer(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::size_t entradas() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++n;
        return n;
    }
    fs::path dir_;
};

TEST_F(EscrituraAtomica, CreaYReemplazaSinDejarTemporales) {
    const fs::path p = dir_ / "a.tolvani";
    // An empty optional means success; on failure it holds the error text.
    EXPECT_FALSE(escribir_atomico(p, "uno", ModoArchivo::Publico));
    EXPECT_EQ(leer(p), "uno");
    // The length 8 is given explicitly so the embedded NUL and "tres" are part of the content.
    EXPECT_FALSE(escribir_atomico(p, std::string("dos\0tres", 8), ModoArchivo::Publico));
    EXPECT_EQ(leer(p), std::string("dos\0tres", 8));
    EXPECT_FALSE(escribir_atomico(p, "", ModoArchivo::Publico));
    EXPECT_EQ(leer(p), "");
    // Only the target is left after three writes: no temporary file stays beside it.
    EXPECT_EQ(entradas(), 1u);
}

TEST_F(EscrituraAtomica, PermisosSegunElModo) {
    // The umask is fixed at 022 so the expected modes do not depend on the environment: 0600 for
    // Privado and 0644 for Publico.
    const mode_t anterior = ::umask(022);
    EXPECT_FALSE(escribir_atomico(dir_ / "privado", "x", ModoArchivo::Privado));
    EXPECT_FALSE(escribir_atomico(dir_ / "publico", "x", ModoArchivo::Publico));
    ::umask(anterior);
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "privado").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir_ / "publico").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(EscrituraAtomica, ReemplazaUnEnlaceSinSeguirlo) {
    const fs::path destino = dir_ / "destino";
    { std::ofstream(destino) << "intacto"; }
    fs::create_symlink(destino, dir_ / "enlace");
    // The link itself is swapped for a regular file, and the file it pointed to keeps "intacto".
    EXPECT_FALSE(escribir_atomico(dir_ / "enlace", "nuevo", ModoArchivo::Publico));
    EXPECT_EQ(leer(destino), "intacto");
    EXPECT_FALSE(fs::is_symlink(dir_ / "enlace"));
    EXPECT_EQ(leer(dir_ / "enlace"), "nuevo");
}

TEST_F(EscrituraAtomica, FallasDevuelvenElTextoDelSistema) {
    // A regular file where the folder should be: ENOTDIR even as root.
    { std::ofstream(dir_ / "archivo") << "x"; }
    auto e = escribir_atomico(dir_ / "archivo" / "hijo", "x", ModoArchivo::Publico);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, "Not a directory");
    EXPECT_TRUE(escribir_atomico(dir_ / "no-existe" / "hijo", "x", ModoArchivo::Publico));
    // A folder at the target: the rename fails and the temporary file goes away.
    fs::create_directory(dir_ / "carpeta");
    // Renaming onto a folder fails; 2 entries ("archivo" and "carpeta") show that no temporary
    // file was left and that "no-existe" was never created.
    EXPECT_TRUE(escribir_atomico(dir_ / "carpeta", "x", ModoArchivo::Publico));
    EXPECT_EQ(entradas(), 2u);
}

TEST_F(EscrituraAtomica, UnNombreAlLimiteSeReemplazaUnaYOtraVez) {
    // The temporary file beside the target must fit as well: with a name
    // near 255 bytes only the first save (a new file) used to work.
    for (const std::size_t largo : prueba::LARGOS_AL_LIMITE) {
        const fs::path p = dir_ / prueba::nombre_largo(largo, ".tolvani");
        ASSERT_EQ(p.filename().native().size(), largo);
        for (const ModoArchivo modo : {ModoArchivo::Publico, ModoArchivo::Privado}) {
            for (const char* contenido : {"uno", "dos"}) {
                // value_or turns success into "escrito", so a failure prints its own message in
                // the comparison.
                EXPECT_EQ(escribir_atomico(p, contenido, modo).value_or("escrito"), "escrito") << largo;
                EXPECT_EQ(leer(p), contenido) << largo;
            }
        }
        EXPECT_EQ(entradas(), 1u) << "a temporary file left beside a name of " << largo << " bytes";
        fs::remove(p);
    }
}

TEST_F(EscrituraAtomica, UnNodoQueNoEsArchivoSeRechazaYSeQueda) {
    // A FIFO, socket or device is refused as the readers refuse it, never
    // swapped for a regular file.
    std::optional<std::string> sin_nodo;
    for (const prueba::NodoEspecial n : prueba::NODOS_ESPECIALES) {
        const fs::path p = dir_ / "nodo.tolvani";
        // crear_nodo returns an error text when the node cannot be made, which only the device
        // case may do; that case is reported as a skip after the others have run.
        if (auto e = prueba::crear_nodo(n, p)) {
            ASSERT_EQ(n, prueba::NodoEspecial::Dispositivo) << *e;
            sin_nodo = std::move(e);
            continue;
        }
        for (const ModoArchivo modo : {ModoArchivo::Publico, ModoArchivo::Privado}) {
            EXPECT_EQ(escribir_atomico(p, "x", modo).value_or("escrito"), "No es un archivo regular")
                << prueba::nombre_nodo(n);
            // The coded form reports CODIGO_NO_REGULAR for the same refusal.
            EXPECT_EQ(escribir_atomico_codigo(p, "x", modo), CODIGO_NO_REGULAR) << prueba::nombre_nodo(n);
        }
        EXPECT_TRUE(prueba::es_nodo(n, p)) << prueba::nombre_nodo(n);
        // A link to the node is still replaced, not followed; the node stays.
        fs::create_symlink(p, dir_ / "enlace");
        EXPECT_FALSE(escribir_atomico(dir_ / "enlace", "x", ModoArchivo::Publico)) << prueba::nombre_nodo(n);
        EXPECT_EQ(leer(dir_ / "enlace"), "x");
        EXPECT_TRUE(prueba::es_nodo(n, p)) << prueba::nombre_nodo(n);
        // Two entries: the node, untouched, and "enlace", now a regular file.
        EXPECT_EQ(entradas(), 2u) << prueba::nombre_nodo(n);
        fs::remove(p);
        fs::remove(dir_ / "enlace");
    }
    if (sin_nodo) GTEST_SKIP() << "device case not run (needs the privilege to make one): " << *sin_nodo;
}

// Runs a write in a child process whose file size limit stops it half-way.
// With SIGXFSZ at its default the child dies in the middle of the write,
// like a crash; ignored, the write fails with EFBIG.
int escribir_con_limite(const fs::path& p, const std::string& bytes, bool morir) {
    // The child sets RLIMIT_FSIZE to 1000 bytes, soft and hard, so a larger write stops part way.
    // It exits with 3 on a reported error and 0 on success, and the raw wait status is returned.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, morir ? SIG_DFL : SIG_IGN);
        struct rlimit lim {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        auto e = escribir_atomico(p, bytes, ModoArchivo::Publico);
        ::_exit(e ? 3 : 0);
    }
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return estado;
}

TEST_F(EscrituraAtomica, UnCorteAMitadDejaElArchivoAnteriorEntero) {
    const fs::path p = dir_ / "doc.tolvani";
    ASSERT_FALSE(escribir_atomico(p, "versión anterior", ModoArchivo::Publico));
    const std::string grande(5000, 'x');

    // A 5000-byte write with SIGXFSZ at its default kills the child by that signal; then, with the
    // signal ignored, the write reports an error. Either way the earlier content must survive.
    int estado = escribir_con_limite(p, grande, /*morir=*/true);
    ASSERT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(WTERMSIG(estado), SIGXFSZ);
    EXPECT_EQ(leer(p), "versión anterior");

    estado = escribir_con_limite(p, grande, /*morir=*/false);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 3);
    EXPECT_EQ(leer(p), "versión anterior");
}

TEST_F(EscrituraAtomica, ElArchivoNuevoTomaLosPermisosDelQueReemplaza) {
    const mode_t mascara = ::umask(022);
    // A replaced file keeps its own mode, not Publico's 0644. Without root, a mode lacking the
    // owner's write bit (0444) is refused with "Permission denied" and the file is left alone.
    for (mode_t antes : {mode_t{0600}, mode_t{0640}, mode_t{0444}, mode_t{0755}}) {
        const fs::path p = dir_ / "doc";
        { std::ofstream(p) << "antes"; }
        ASSERT_EQ(::chmod(p.c_str(), antes), 0);
        auto e = escribir_atomico(p, "después", ModoArchivo::Publico);
        if (::geteuid() != 0 && !(antes & 0200)) {
            // Refused as a plain write would be; the file stays.
            EXPECT_EQ(e.value_or(""), "Permission denied");
            EXPECT_EQ(leer(p), "antes");
        } else {
            EXPECT_FALSE(e) << *e;
            EXPECT_EQ(leer(p), "después");
        }
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, antes);
        fs::remove(p);
    }
    // Private files stay private whatever they replace.
    { std::ofstream(dir_ / "ajustes") << "x"; }
    ::chmod((dir_ / "ajustes").c_str(), 0644);
    // Privado gives 0600 even when the file it replaces was 0644.
    EXPECT_FALSE(escribir_atomico(dir_ / "ajustes", "y", ModoArchivo::Privado));
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "ajustes").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::umask(mascara);
}

TEST_F(EscrituraAtomica, UnaMuerteDuranteElGuardadoNoDejaNombresTemporales) {
    // The probe makes an unnamed file in the folder; where O_TMPFILE is refused the test is
    // skipped.
    const int prueba = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (prueba < 0) GTEST_SKIP() << "este sistema de archivos no crea archivos sin nombre";
    ::close(prueba);
    const fs::path p = dir_ / "doc.tolvani";
    ASSERT_FALSE(escribir_atomico(p, "versión anterior", ModoArchivo::Publico));
    // 32 MiB makes each write last long enough that a SIGKILL after 5, 40 or 120 ms can land in
    // the middle of one.
    const std::string grande(32u << 20, 'x');
    for (int retraso_ms : {5, 40, 120}) {
        pid_t pid = ::fork();
        if (pid == 0) {
            // The child writes in a loop until it is killed and never returns into the test.
            for (;;) (void)escribir_atomico(p, grande, ModoArchivo::Publico);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(retraso_ms));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The target is whole (old or new) and nothing else has a name.
        const std::string ahora = leer(p);
        EXPECT_TRUE(ahora == "versión anterior" || ahora == grande) << ahora.size();
        // One entry means the killed write left no named temporary file behind.
        EXPECT_EQ(entradas(), 1u) << retraso_ms;
    }
}

}  // namespace
}  // namespace tolvani
