// The project's confinement under attack: a folder swapped for a link to the
// outside while the tools run, links back up the tree, huge files, long
// names, saves that keep permissions and clean up after a failure. Each path
// case runs with openat2 and with the walk by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "mcp/confinamiento.hpp"
#include "mcp/herramientas.hpp"
#include "mcp/rutas.hpp"
#include "modelo/lectura.hpp"
#include "proyecto_temporal.hpp"

namespace tolvani {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using prueba::ProyectoTemporal;

// The two programs differ only in title and output, so any result titled "FUERA" shows that a file
// outside the project was reached.
const char* const DENTRO = R"J({"title": "Dentro", "functions": [
  {"id": "f1", "name": "Main", "body": [{"id": "b1", "type": "output", "expr": "1", "newline": true}]}]})J";
const char* const FUERA = R"J({"title": "FUERA", "functions": [
  {"id": "f1", "name": "Main", "body": [{"id": "b1", "type": "output", "expr": "2", "newline": true}]}]})J";

// Every file and folder below `carpeta`, with the contents of the files.
std::map<std::string, std::string> contenido(const fs::path& carpeta) {
    // Folders map to "<carpeta>"; default options do not descend into linked folders, so a link's
    // target is counted only through its own real path.
    std::map<std::string, std::string> r;
    for (auto it = fs::recursive_directory_iterator(carpeta); it != fs::recursive_directory_iterator(); ++it)
        r[fs::relative(it->path(), carpeta).string()] =
            it->is_regular_file() ? ProyectoTemporal::leer(it->path()) : std::string("<carpeta>");
    return r;
}

class Confinamiento : public ::testing::TestWithParam<bool> {
protected:
    // A true parameter forces the manual walk; TearDown resets it so later tests are not left on
    // that path.
    void SetUp() override { forzar_recorrido_manual(GetParam()); }
    void TearDown() override { forzar_recorrido_manual(false); }

    ProyectoTemporal p;
    const fs::path& raiz() { return p.raiz(); }
    SalidaHerramienta llamar(std::string_view nombre, const json& args) {
        return mcp_herramienta(nombre, args, raiz());
    }
};

INSTANTIATE_TEST_SUITE_P(ConYSinOpenat2, Confinamiento, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "a_mano" : "openat2"; });

TEST_P(Confinamiento, UnaCarpetaCambiadaPorUnEnlaceDuranteLasHerramientasNoLlevaAfuera) {
    p.escribir("d/a.tolvani", DENTRO);
    // "fuera" mirrors the layout of "d" (a.tolvani plus sub), and "l" points to it, so once d and
    // l are swapped every path under "d" resolves outside.
    fs::create_directories(raiz() / "d" / "sub");
    std::ofstream(p.fuera() / "a.tolvani") << FUERA;
    fs::create_directories(p.fuera() / "sub");
    fs::create_symlink("../fuera", raiz() / "l");
    // A stand-in for the editor that copies the file it was handed (its
    // descriptor 3) into the project's "marcas" folder.
    const fs::path editor = p.base() / "editor.sh";
    fs::create_directories(raiz() / "marcas");
    // The script copies descriptor 3 to a file named by its PID and then renames it, so a mark
    // without ".tmp" is always complete.
    std::ofstream(editor) << "#!/bin/sh\ncat <&3 > \"" << (raiz() / "marcas").string() << "/$$.tmp\" && mv \""
                          << (raiz() / "marcas").string() << "/$$.tmp\" \"" << (raiz() / "marcas").string()
                          << "/$$\"\n";
    fs::permissions(editor, fs::perms::owner_all);
    // Snapshot of everything under the base, outside copy included, used to check afterwards that
    // nothing outside changed.
    const auto antes = contenido(p.base());

    const fs::path d = raiz() / "d", l = raiz() / "l";
    // This first exchange both probes support and starts the swapping; the thread then keeps
    // flipping the two names until told to stop.
    if (::renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, l.c_str(), RENAME_EXCHANGE) != 0)
        GTEST_SKIP() << "este sistema de archivos no intercambia nombres";
    std::atomic<bool> parar{false};
    std::thread cambiador([&] {
        while (!parar.load()) ::renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, l.c_str(), RENAME_EXCHANGE);
    });

    const json programa = json::parse(DENTRO);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int leidos = 0, rechazados = 0, llamadas = 0;
    // Bounded by 4000 calls and by 4 seconds, whichever comes first.
    for (int i = 0; i < 4000 && std::chrono::steady_clock::now() < limite; ++i, ++llamadas) {
        const std::string n = std::to_string(i);
        // The cases rotate over reading, listing the root and "d", saving a new nested file,
        // overwriting one, and writing an SVG, so every tool runs while the names flip.
        switch (i % 6) {
            case 0: {
                SalidaHerramienta s = llamar("tolvani_leer", {{"ruta", "d/a.tolvani"}});
                // A refused read is expected when the link sits in place of "d"; only a successful
                // read must show the inside title.
                if (!s.fallo()) {
                    ASSERT_EQ(s.valor["programa"]["title"], "Dentro");
                    ++leidos;
                } else {
                    ++rechazados;
                }
                break;
            }
            case 1:
            case 2: {
                SalidaHerramienta s = llamar("tolvani_listar", i % 6 == 1 ? json::object() : json{{"carpeta", "d"}});
                if (!s.fallo()) {
                    for (const json& e : s.valor["diagramas"]) {
                        ASSERT_NE(e.value("titulo", ""), "FUERA") << e.dump();
                    }
                }
                break;
            }
            case 3:
                llamar("tolvani_guardar", {{"programa", programa}, {"ruta", "d/sub/n" + n}});
                break;
            case 4:
                llamar("tolvani_guardar", {{"programa", programa}, {"ruta", "d/a"}});
                break;
            case 5:
                llamar("tolvani_svg", {{"programa", programa}, {"salida", "d/sub/img" + n}});
                break;
        }
    }
    // tolvani_abrir: the editor gets the file that was checked, never the
    // outside one a swap after the check would lead to.
    fijar_ejecutable_abrir(editor);
    // Attempts spread over time: a refused one takes microseconds, and on a
    // busy machine hundreds of them fit in one time slice where the
    // swapping thread waits with the link in place.
    int abiertos = 0;
    const auto hasta_abrir = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // At least 30 attempts, then more until three opens succeed or 20 seconds pass.
    for (int i = 0; i < 30 || (abiertos < 3 && std::chrono::steady_clock::now() < hasta_abrir); ++i) {
        if (!llamar("tolvani_abrir", {{"ruta", "d/a.tolvani"}}).fallo()) ++abiertos;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fijar_ejecutable_abrir(std::nullopt);
    parar = true;
    // Joining stops the swapping before marks are counted.
    cambiador.join();
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto marcas = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(raiz() / "marcas"))
            if (e.path().extension() != ".tmp") ++n;
        return n;
    };
    // Marks can appear after the call returns, so this waits up to 10 seconds for one per
    // successful open.
    while (marcas() < abiertos && std::chrono::steady_clock::now() < hasta)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(marcas(), abiertos);
    EXPECT_GT(abiertos, 0);
    for (const auto& e : fs::directory_iterator(raiz() / "marcas")) {
        const std::string t = ProyectoTemporal::leer(e.path());
        EXPECT_EQ(t.find("FUERA"), std::string::npos) << t;
        EXPECT_NE(t.find("Dentro"), std::string::npos) << t;
    }
    // If every read was refused, the swap was never observed with the real folder in place.
    EXPECT_GT(leidos, 0) << "the real folder was never read: the test proves nothing";
    EXPECT_GT(llamadas, 100);
    RecordProperty("leidos", leidos);
    RecordProperty("rechazados", rechazados);
    // Nothing outside was created, changed or removed.
    const auto despues = contenido(p.base());
    // Paths outside "proj/" are checked both ways: nothing new or changed here, and nothing
    // missing in the loop below.
    for (const auto& [ruta, texto] : despues) {
        if (!ruta.starts_with("proj/")) {
            EXPECT_TRUE(antes.count(ruta) && antes.at(ruta) == texto) << ruta;
        }
    }
    for (const auto& [ruta, texto] : antes) {
        if (!ruta.starts_with("proj/")) {
            EXPECT_TRUE(despues.count(ruta)) << ruta;
        }
    }
}

TEST_P(Confinamiento, EnlacesQueQuedanDentroSiguenFuncionando) {
    p.escribir("d/a.tolvani", DENTRO);
    std::ofstream(p.fuera() / "x.tolvani") << FUERA;
    // Two links resolve inside the root and three lead outside it, by absolute path, by a relative
    // path, and by climbing above the root.
    fs::create_symlink(raiz() / "d", raiz() / "absoluto");    // absolute, inside
    fs::create_symlink("d/../d", raiz() / "relativo");        // relative, inside
    fs::create_symlink(p.fuera(), raiz() / "afuera");         // absolute, outside
    fs::create_symlink("../fuera", raiz() / "afuera_rel");    // relative, outside
    fs::create_symlink(raiz() / ".." / "fuera", raiz() / "afuera_sube");
    SalidaHerramienta s = llamar("tolvani_listar", json::object());
    ASSERT_FALSE(s.fallo());
    std::vector<std::string> vistos;
    for (const json& e : s.valor["diagramas"]) {
        EXPECT_EQ(e.value("titulo", ""), "Dentro") << e.dump();
        vistos.push_back(e["ruta"]);
    }
    // Links that stay inside are listed like real folders, in sorted order; links leading outside
    // are skipped without an error row, since every row above has the inside title.
    EXPECT_EQ(vistos, (std::vector<std::string>{"absoluto/a.tolvani", "d/a.tolvani", "relativo/a.tolvani"}));

    // The walk itself, below the root descriptor.
    std::string error;
    RaizAbierta r = abrir_raiz(raiz(), error);
    ASSERT_TRUE(r.fd) << error;
    for (const char* dentro : {"absoluto/a.tolvani", "relativo/a.tolvani", "d/./a.tolvani", "d/../d/a.tolvani"}) {
        int fd = abrir_en_raiz(r, dentro, O_RDONLY);
        EXPECT_GE(fd, 0) << dentro;
        if (fd >= 0) ::close(fd);
    }
    for (const char* fuera : {"afuera/x.tolvani", "afuera_rel/x.tolvani", "afuera_sube/x.tolvani", "../fuera/x.tolvani"})
        EXPECT_EQ(abrir_en_raiz(r, fuera, O_RDONLY), -EXDEV) << fuera;
    // With O_NOFOLLOW a link in the last component is refused, even though it stays inside.
    EXPECT_EQ(abrir_en_raiz(r, "absoluto", O_RDONLY | O_NOFOLLOW | O_DIRECTORY) < 0, true)
        << "a final link is refused when asked";
}

TEST_P(Confinamiento, ListarNoVuelveAEntrarPorEnlacesAlPunto) {
    p.escribir("a.tolvani", DENTRO);
    p.escribir("sub/b.tolvani", DENTRO);
    // Eight links to "." plus links back up to the root would make a walk that followed them
    // revisit the tree over and over; the expected result has only the two real files and no note,
    // and the whole listing must take under 20 seconds.
    for (int i = 0; i < 8; ++i) fs::create_symlink(".", raiz() / ("punto" + std::to_string(i)));
    fs::create_symlink("..", raiz() / "sub" / "arriba");
    fs::create_symlink(raiz(), raiz() / "sub" / "raiz");
    const auto inicio = std::chrono::steady_clock::now();
    SalidaHerramienta s = llamar("tolvani_listar", json::object());
    ASSERT_FALSE(s.fallo());
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(20));
    std::vector<std::string> vistos;
    for (const json& e : s.valor["diagramas"]) vistos.push_back(e["ruta"]);
    EXPECT_EQ(vistos, (std::vector<std::string>{"a.tolvani", "sub/b.tolvani"}));
    EXPECT_FALSE(s.valor.contains("nota"));
}

TEST_P(Confinamiento, ListarSeDetieneEnElMaximoDeEntradasConUnaNota) {
    fs::create_directories(raiz() / "muchos");
    p.escribir("a.tolvani", DENTRO);
    const int carpeta = ::open((raiz() / "muchos").c_str(), O_PATH | O_DIRECTORY);
    ASSERT_GE(carpeta, 0);
    // With <= this creates MAX_ENTRADAS_LISTADO + 1 files, so this folder alone exceeds the bound.
    for (std::size_t i = 0; i <= MAX_ENTRADAS_LISTADO; ++i) {
        int fd = ::openat(carpeta, ("f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ::close(carpeta);
    SalidaHerramienta s = llamar("tolvani_listar", json::object());
    ASSERT_FALSE(s.fallo());
    EXPECT_EQ(s.valor["nota"], "Listado incompleto: se revisaron " + std::to_string(MAX_ENTRADAS_LISTADO) +
                                   " entradas, el máximo");
    // Below the bound the listing is whole and says nothing.
    s = llamar("tolvani_listar", {{"carpeta", "muchos"}});
    // Listing only "muchos" still sees one file over the bound; after two removals it holds one
    // fewer than the maximum and the note goes away.
    EXPECT_TRUE(s.valor.contains("nota"));
    fs::remove(raiz() / "muchos" / "f0");
    fs::remove(raiz() / "muchos" / "f1");
    s = llamar("tolvani_listar", {{"carpeta", "muchos"}});
    EXPECT_FALSE(s.valor.contains("nota")) << s.valor.dump();
}

TEST_P(Confinamiento, UnArchivoEnormeSeListaConErrorSinLeerse) {
    p.escribir("a.tolvani", DENTRO);
    std::ofstream(raiz() / "grande.tolvani").close();
    // The file is 2 GiB but sparse, so it costs no disk space; the listing reports it as an error
    // row, sorted after a.tolvani, instead of reading it.
    fs::resize_file(raiz() / "grande.tolvani", std::uintmax_t{2} << 30);
    SalidaHerramienta s = llamar("tolvani_listar", json::object());
    ASSERT_FALSE(s.fallo());
    ASSERT_EQ(s.valor["diagramas"].size(), 2u);
    EXPECT_EQ(s.valor["diagramas"][1], json({{"error", mensaje_archivo_demasiado_grande()}, {"ruta", "grande.tolvani"}}));
    s = llamar("tolvani_leer", {{"ruta", "grande.tolvani"}});
    ASSERT_TRUE(s.fallo());
    // The read error names the absolute path inside the root.
    EXPECT_EQ(*s.error, "No se pudo leer " + (raiz() / "grande.tolvani").string() + ": " +
                            mensaje_archivo_demasiado_grande());
}

TEST_P(Confinamiento, NombresDemasiadoLargos) {
    // Three cases: a single 256-byte name, the same name as a middle component, and a path of more
    // than 5000 bytes made of short components.
    const std::string largo(256, 'n');
    std::string ruta_larga;
    while (ruta_larga.size() < 5000) ruta_larga += "carpeta/";
    const json programa = json::parse(DENTRO);
    for (const std::string& ruta : {largo, "d/" + largo + "/a", ruta_larga + "a"}) {
        for (const char* herramienta : {"tolvani_leer", "tolvani_guardar", "tolvani_abrir"}) {
            SalidaHerramienta s = llamar(herramienta, {{"programa", programa}, {"ruta", ruta}});
            // tolvani_leer is called again with only the path, replacing the result of the first
            // call.
            if (std::string_view(herramienta) == "tolvani_leer") s = llamar(herramienta, {{"ruta", ruta}});
            ASSERT_TRUE(s.fallo()) << herramienta;
            EXPECT_EQ(*s.error, "El nombre es demasiado largo") << herramienta << " " << ruta.size();
        }
        SalidaHerramienta s = llamar("tolvani_svg", {{"programa", programa}, {"salida", ruta}});
        EXPECT_EQ(s.error.value_or(""), "El nombre es demasiado largo");
    }
    // 255 bytes is still a name.
    const std::string justo(255 - std::string(".tolvani").size(), 'n');
    EXPECT_FALSE(llamar("tolvani_guardar", {{"programa", programa}, {"ruta", justo}}).fallo());
}

TEST_P(Confinamiento, GuardarConservaLosPermisosDelArchivoQueReemplaza) {
    const json programa = json::parse(DENTRO);
    // A known umask makes the mode of a new file predictable; the old mask is restored at the end.
    const mode_t mascara = ::umask(022);
    struct Caso {
        const char* nombre;
        mode_t antes;
    };
    for (const Caso c : {Caso{"privado", 0600}, Caso{"grupo", 0640}, Caso{"solo_lectura", 0444}}) {
        SCOPED_TRACE(c.nombre);
        const fs::path f = raiz() / (std::string(c.nombre) + ".tolvani");
        std::ofstream(f) << "antes";
        ASSERT_EQ(::chmod(f.c_str(), c.antes), 0);
        SalidaHerramienta s = llamar("tolvani_guardar", {{"programa", programa}, {"ruta", c.nombre}});
        // Root writes regardless of mode bits; otherwise only the owner-write bit decides, so the
        // 0444 case is refused.
        const bool escribible = ::geteuid() == 0 || (c.antes & 0200);
        if (escribible) {
            EXPECT_FALSE(s.fallo()) << s.error.value_or("");
            EXPECT_NE(ProyectoTemporal::leer(f), "antes");
        } else {
            // Refused like a plain write: the old file stays as it was.
            EXPECT_EQ(s.error.value_or(""), "No se pudo escribir: Permission denied");
            EXPECT_EQ(ProyectoTemporal::leer(f), "antes");
        }
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        // Whether the save succeeded or was refused, the file keeps its previous mode.
        EXPECT_EQ(st.st_mode & 0777, c.antes);
    }
    // A new file: what the umask leaves of 0666.
    ASSERT_FALSE(llamar("tolvani_guardar", {{"programa", programa}, {"ruta", "nuevo"}}).fallo());
    struct stat st {};
    ASSERT_EQ(::stat((raiz() / "nuevo.tolvani").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ::umask(mascara);
}

// A save in a child process whose file size limit makes the write fail (EFBIG).
std::string guardar_con_limite(const fs::path& raiz, const std::string& ruta, const std::string& herramienta) {
    // The child ignores SIGXFSZ so that writing past the 10-byte limit fails with EFBIG instead of
    // killing it; both "ruta" and "salida" are passed so that one set of arguments serves both
    // tools.
    int tubo[2];
    if (::pipe(tubo) != 0) return "pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tubo[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {10, 10};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        const json programa = json::parse(DENTRO);
        SalidaHerramienta s = mcp_herramienta(herramienta, {{"programa", programa}, {"ruta", ruta}, {"salida", ruta}}, raiz);
        const std::string r = s.error.value_or("sin error");
        (void)!::write(tubo[1], r.data(), r.size());
        ::_exit(0);
    }
    ::close(tubo[1]);
    std::string r;
    char buf[512];
    // Reads until end of file, which comes when the child exits and its end of the pipe closes.
    for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;) r.append(buf, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    ::waitpid(pid, nullptr, 0);
    return r;
}

TEST_P(Confinamiento, UnGuardadoQueFallaQuitaLasCarpetasQueCreo) {
    fs::create_directories(raiz() / "hay");
    for (const char* herramienta : {"tolvani_guardar", "tolvani_svg"}) {
        SCOPED_TRACE(herramienta);
        // Both folders the failed save created are removed, down to "n1".
        EXPECT_EQ(guardar_con_limite(raiz(), "n1/n2/a", herramienta), "No se pudo escribir: File too large");
        EXPECT_FALSE(fs::exists(raiz() / "n1"));
        EXPECT_EQ(guardar_con_limite(raiz(), "hay/n3/a", herramienta), "No se pudo escribir: File too large");
        EXPECT_TRUE(fs::exists(raiz() / "hay")) << "a folder that was there stays";
        EXPECT_FALSE(fs::exists(raiz() / "hay" / "n3"));
    }
    // After every failed save, only the folder that existed beforehand remains.
    EXPECT_EQ(contenido(raiz()), (std::map<std::string, std::string>{{"hay", "<carpeta>"}}));
}

}  // namespace
}  // namespace tolvani
