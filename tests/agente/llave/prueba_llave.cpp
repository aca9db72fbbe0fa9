// The stored key: ia.key written and read back through the keyring port,
// the key at start, forgetting it. The "Llavero" tests run only from
// tests/agente/llave/llavero.sh, against a real gnome-keyring in a private bus.
#include <gtest/gtest.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "agente/llave.hpp"
#include "agente/llavero.hpp"
#include "agente/modelos.hpp"
#include "app/ajustes.hpp"
#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"

namespace tolvani {
namespace {

namespace fs = std::filesystem;

// Seen nowhere but in memory: not in any file, message or output.
const std::string CENTINELA = "sk-prueba-1234-CENTINELA-7Qz";

std::string leer(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void escribir(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

fs::path carpeta_temporal(const char* nombre) {
    std::string plantilla = (fs::temp_directory_path() / (std::string(nombre) + "-XXXXXX")).string();
    if (::mkdtemp(plantilla.data()) == nullptr) return {};
    return plantilla;
}

// Sets an environment variable for one test and puts back what was there.
class VariableTemporal {
public:
    VariableTemporal(const char* nombre, std::optional<std::string> valor) : nombre_(nombre) {
        if (const char* v = std::getenv(nombre)) antes_ = v;
        poner(valor);
    }
    ~VariableTemporal() { poner(antes_); }

private:
    void poner(const std::optional<std::string>& v) {
        if (v)
            ::setenv(nombre_, v->c_str(), 1);
        else
            ::unsetenv(nombre_);
    }
    const char* nombre_;
    std::optional<std::string> antes_;
};

class Llave : public ::testing::Test {
protected:
    void SetUp() override {
        raiz_ = carpeta_temporal("tolvani-llave");
        ASSERT_FALSE(raiz_.empty());
        xdg_.emplace("XDG_CONFIG_HOME", (raiz_ / "config").string());
        entorno_.emplace("ANTHROPIC_API_KEY", std::nullopt);
    }
    void TearDown() override {
        app_.reset();
        entorno_.reset();
        xdg_.reset();
        std::error_code ec;
        fs::remove_all(raiz_, ec);
    }

    Aplicacion& crear() {
        app_ = Aplicacion::crear(falsos_.puertos(), std::nullopt);
        return *app_;
    }
    // A new start: a fresh state with the same keyring, then the key step.
    Aplicacion& iniciar() {
        Aplicacion& app = crear();
        cargar_llave_al_iniciar(app);
        return app;
    }
    EstadoAgente& agente() { return app_->estado_agente; }

    fs::path carpeta() const { return raiz_ / "config" / "tolvani"; }
    fs::path archivo() const { return carpeta() / "ia.key"; }

    // An ia.key whose plain content is `claro`, under the fake keyring's
    // secret (made when it has none).
    void escribir_cifrado(const std::string& claro) {
        std::array<unsigned char, crypto_secretbox_KEYBYTES> clave{};
        if (!falsos_.protector->secreto) {
            randombytes_buf(clave.data(), clave.size());
            std::string hex(clave.size() * 2 + 1, '\0');
            sodium_bin2hex(hex.data(), hex.size(), clave.data(), clave.size());
            hex.pop_back();
            falsos_.protector->secreto = hex;
        } else {
            const std::string& hex = *falsos_.protector->secreto;
            ASSERT_EQ(sodium_hex2bin(clave.data(), clave.size(), hex.data(), hex.size(), nullptr, nullptr, nullptr),
                      0);
        }
        std::string bytes(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + claro.size(), '\0');
        auto* nonce = reinterpret_cast<unsigned char*>(bytes.data());
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(claro.data()),
                              claro.size(), nonce, clave.data());
        escribir(archivo(), bytes);
    }

    fs::path raiz_;
    PuertosFalsos falsos_;
    std::unique_ptr<Aplicacion> app_;
    std::optional<VariableTemporal> xdg_;
    std::optional<VariableTemporal> entorno_;
};

mode_t permisos(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

TEST_F(Llave, UnaLlaveNuevaSeGuardaRecortadaYCierraElFormulario) {
    crear();
    agente().texto_llave = "  sk-prueba-1234\u3000";
    agente().mostrar_llave = true;
    // Unicode blanks around it (no-break and ideographic spaces) are trimmed too.
    const std::string recibida = "\u00a0 sk-prueba-1234\u3000";
    ASSERT_TRUE(guardar_llave_recibida(*app_, recibida));
    EXPECT_EQ(agente().llave, recibida);
    EXPECT_FALSE(agente().mostrar_llave);
    EXPECT_TRUE(agente().texto_llave.empty());
    EXPECT_FALSE(agente().mensaje_llave);

    const std::string bytes = leer(archivo());
    EXPECT_EQ(bytes.size(), crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + std::string("sk-prueba-1234").size());
    EXPECT_EQ(bytes.find("sk-prueba"), std::string::npos);
    EXPECT_EQ(permisos(archivo()), 0600u);
    EXPECT_EQ(permisos(carpeta()), 0700u);
    // No temporary file is left beside it.
    std::vector<std::string> nombres;
    for (const auto& e : fs::directory_iterator(carpeta())) nombres.push_back(e.path().filename().string());
    EXPECT_EQ(std::count(nombres.begin(), nombres.end(), "ia.key"), 1);
    for (const auto& n : nombres) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;

    iniciar();
    EXPECT_EQ(agente().llave, "sk-prueba-1234");
    EXPECT_FALSE(agente().mostrar_llave);
}

TEST_F(Llave, LaMismaLlaveNoSeEscribeNiTocaElFormulario) {
    crear();
    agente().llave = "sk-prueba-1234";
    agente().mostrar_llave = true;
    agente().texto_llave = "sk-prueba-1234";
    ASSERT_TRUE(guardar_llave_recibida(*app_, "sk-prueba-1234"));
    EXPECT_FALSE(fs::exists(archivo()));
    EXPECT_FALSE(fs::exists(carpeta() / "ia.key"));
    EXPECT_TRUE(agente().mostrar_llave);
    EXPECT_EQ(agente().texto_llave, "sk-prueba-1234");
    EXPECT_FALSE(falsos_.protector->secreto) << "the keyring is not touched either";
}

TEST_F(Llave, OtraLlaveReemplazaElArchivoYEsLaDelSiguienteInicio) {
    crear();
    ASSERT_TRUE(guardar_llave_recibida(*app_, "sk-prueba-1234"));
    const auto secreto = falsos_.protector->secreto;
    const std::string primero = leer(archivo());
    ASSERT_TRUE(guardar_llave_recibida(*app_, "sk-prueba-5678"));
    EXPECT_EQ(agente().llave, "sk-prueba-5678");
    EXPECT_NE(leer(archivo()), primero);
    EXPECT_EQ(falsos_.protector->secreto, secreto) << "the keyring's secret is reused";
    iniciar();
    EXPECT_EQ(agente().llave, "sk-prueba-5678");
}

TEST_F(Llave, LaLlaveDelEntornoConservaSusBlancosYNuncaSeEscribe) {
    VariableTemporal env("ANTHROPIC_API_KEY", "  sk-prueba-entorno-1234 ");
    iniciar();
    EXPECT_EQ(agente().llave, "  sk-prueba-entorno-1234 ");
    EXPECT_FALSE(agente().mostrar_llave);
    // Its model list arrives with the same key.
    ASSERT_TRUE(guardar_llave_recibida(*app_, "  sk-prueba-entorno-1234 "));
    EXPECT_FALSE(fs::exists(archivo()));
    EXPECT_FALSE(falsos_.protector->secreto);
}

TEST_F(Llave, UnaCarpetaQueNoSePuedeCrearDejaTodoComoEstaba) {
    crear();
    agente().llave = "sk-prueba-vieja";
    agente().modelos = {{"claude-opus-5", "Claude Opus 5"}};
    agente().modelo = "claude-opus-5";
    agente().mostrar_llave = true;
    agente().texto_llave = "sk-prueba-nueva";
    // XDG_CONFIG_HOME is a regular file: its "tolvani" folder cannot exist.
    escribir(raiz_ / "archivo", "x");
    VariableTemporal xdg("XDG_CONFIG_HOME", (raiz_ / "archivo").string());

    EXPECT_FALSE(guardar_llave_recibida(*app_, "sk-prueba-nueva"));
    ASSERT_TRUE(agente().mensaje_llave);
    EXPECT_EQ(agente().mensaje_llave->rfind("No se pudo guardar la llave: ", 0), 0u) << *agente().mensaje_llave;
    EXPECT_TRUE(agente().mensaje_llave->ends_with("(os error 20)")) << *agente().mensaje_llave;
    EXPECT_EQ(agente().llave, "sk-prueba-vieja");
    ASSERT_EQ(agente().modelos.size(), 1u);
    EXPECT_EQ(agente().modelo, "claude-opus-5");
    EXPECT_TRUE(agente().mostrar_llave);
    EXPECT_EQ(agente().texto_llave, "sk-prueba-nueva");
}

TEST_F(Llave, UnArchivoQueNoSePuedeEscribirDaElErrorDelSistema) {
    crear();
    // ia.key is a folder: the write fails after the folder was made.
    fs::create_directories(archivo());
    EXPECT_FALSE(guardar_llave_recibida(*app_, "sk-prueba-1234"));
    ASSERT_TRUE(agente().mensaje_llave);
    EXPECT_TRUE(agente().mensaje_llave->ends_with("(os error 21)")) << *agente().mensaje_llave;
    EXPECT_FALSE(agente().llave);
}

TEST_F(Llave, SinLlaveroLaLlaveSirveSoloEstaVezYNadaSeEscribe) {
    falsos_.protector->disponible = false;
    crear();
    agente().mostrar_llave = true;
    agente().texto_llave = "sk-prueba-1234";
    ASSERT_TRUE(guardar_llave_recibida(*app_, "sk-prueba-1234"));
    EXPECT_EQ(agente().llave, "sk-prueba-1234");
    EXPECT_EQ(agente().mensaje_llave, MENSAJE_SIN_LLAVERO);
    EXPECT_EQ(*agente().mensaje_llave,
              "La llave funciona, pero no se pudo guardar en este equipo: no hay un llavero de sesión disponible. "
              "Se usará hasta cerrar Tolvani.");
    EXPECT_TRUE(agente().mostrar_llave) << "the form stays open so the message is seen";
    EXPECT_TRUE(agente().texto_llave.empty());
    EXPECT_FALSE(fs::exists(carpeta() / "ia.key"));
    // The next start has no key.
    iniciar();
    EXPECT_FALSE(agente().llave);
    EXPECT_TRUE(agente().mostrar_llave);
}

// What start-up makes of ia.key and the environment variable.
struct CasoInicio {
    const char* nombre;
    std::optional<std::string> claro;    // ia.key's plain content; nothing: no file
    std::optional<std::string> basura;   // ia.key's raw bytes instead
    bool llavero = true;                 // the keyring still holds the secret
    std::optional<std::string> entorno;  // ANTHROPIC_API_KEY
    std::optional<std::string> esperada;
};

class Inicio : public Llave, public ::testing::WithParamInterface<CasoInicio> {};

TEST_P(Inicio, LaLlaveAlIniciar) {
    const CasoInicio& c = GetParam();
    if (c.claro) escribir_cifrado(*c.claro);
    if (c.basura) escribir(archivo(), *c.basura);
    if (!c.llavero) falsos_.protector->disponible = false;
    VariableTemporal env("ANTHROPIC_API_KEY", c.entorno);
    iniciar();
    EXPECT_EQ(agente().llave, c.esperada);
    EXPECT_EQ(agente().mostrar_llave, !c.esperada.has_value());
    EXPECT_FALSE(agente().mensaje_llave);
    // Start-up never rewrites or deletes the file.
    if (c.basura) {
        EXPECT_EQ(leer(archivo()), *c.basura);
    }
    if (c.claro) {
        EXPECT_TRUE(fs::exists(archivo()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Inicio,
    ::testing::Values(
        CasoInicio{"nada", {}, {}, true, {}, {}},
        CasoInicio{"archivo", "sk-prueba-1234", {}, true, " sk-prueba-env ", "sk-prueba-1234"},
        CasoInicio{"archivo_con_blancos", "\t sk-prueba-1234 \n", {}, true, {}, "sk-prueba-1234"},
        CasoInicio{"archivo_en_blanco", " \u3000\t", {}, true, " sk-prueba-env ", " sk-prueba-env "},
        CasoInicio{"archivo_vacio_sin_entorno", "", {}, true, {}, {}},
        CasoInicio{"archivo_con_control", "sk-prueba\r1234", {}, true, "sk-prueba-env", "sk-prueba-env"},
        CasoInicio{"archivo_no_utf8", "sk-prueba-\xff", {}, true, "sk-prueba-env", "sk-prueba-env"},
        CasoInicio{"archivo_ilegible", {}, std::string(60, 'x'), true, "sk-prueba-env", "sk-prueba-env"},
        CasoInicio{"archivo_corto", {}, std::string("abc"), true, "sk-prueba-env", "sk-prueba-env"},
        CasoInicio{"otro_llavero", "sk-prueba-1234", {}, false, "sk-prueba-env", "sk-prueba-env"},
        CasoInicio{"entorno_con_retorno", {}, {}, true, "sk-prueba\r-env", {}},
        CasoInicio{"entorno_con_tab", {}, {}, true, "\tsk-prueba-env", {}},
        CasoInicio{"entorno_en_blanco", {}, {}, true, " \u3000 ", {}},
        CasoInicio{"entorno_vacio", {}, {}, true, "", {}},
        CasoInicio{"entorno_no_utf8", {}, {}, true, "sk-\xc3", {}}),
    [](const ::testing::TestParamInfo<CasoInicio>& i) { return std::string(i.param.nombre); });

TEST_F(Llave, BorrarQuitaElArchivoLaLlaveYLaLista) {
    crear();
    ASSERT_TRUE(guardar_llave_recibida(*app_, "sk-prueba-1234"));
    agente().modelos = {{"claude-opus-5", "Claude Opus 5"}};
    agente().modelo = "claude-opus-5";
    agente().mensaje_llave = "un mensaje";
    agente().texto_llave = "sk-escrita";
    agente().mostrar_llave = true;
    borrar_llave(*app_);
    EXPECT_FALSE(fs::exists(archivo()));
    EXPECT_FALSE(agente().llave);
    EXPECT_TRUE(agente().modelos.empty());
    EXPECT_EQ(agente().modelo, "claude-opus-5");
    EXPECT_EQ(agente().mensaje_llave, "un mensaje");
    EXPECT_EQ(agente().texto_llave, "sk-escrita");
    EXPECT_TRUE(agente().mostrar_llave);
    // Again, with no file left: the key is forgotten all the same.
    agente().llave = "sk-prueba-1234";
    borrar_llave(*app_);
    EXPECT_FALSE(agente().llave);
    iniciar();
    EXPECT_FALSE(agente().llave);
}

// A model list still on its way when the key is deleted (not yet sent, or
// sent but not yet taken by the frame) never stores the key again.
TEST_F(Llave, BorrarConUnaListaPendienteNoLaDejaVolver) {
    for (const bool ya_enviada : {false, true}) {
        crear();
        ASSERT_TRUE(guardar_llave_recibida(*app_, "sk-prueba-1234"));
        auto [emisor, receptor] = crear_canal<ResultadoModelos>();
        agente().receptor_modelos = std::move(receptor);
        const ModelosRecibidos lista{"sk-prueba-1234", {{"claude-opus-5", "Claude Opus 5"}}};
        if (ya_enviada) {
            ASSERT_TRUE(emisor.enviar(lista));
        }
        borrar_llave(*app_);
        EXPECT_FALSE(agente().receptor_modelos) << ya_enviada;
        if (!ya_enviada) {
            EXPECT_FALSE(emisor.enviar(lista));  // nobody listens any more
        }
        aplicar_lista_modelos(*app_);
        EXPECT_FALSE(agente().llave) << ya_enviada;
        EXPECT_TRUE(agente().modelos.empty()) << ya_enviada;
        EXPECT_FALSE(fs::exists(archivo())) << ya_enviada;
        iniciar();
        EXPECT_FALSE(agente().llave) << ya_enviada;
    }
}

// The sentinel key goes through every path that keeps or reports a key and
// shows up in none of the files or texts.
TEST_F(Llave, LaLlaveNoApareceEnArchivosNiMensajes) {
    crear();
    ASSERT_TRUE(guardar_llave_recibida(*app_, "  " + CENTINELA + " "));
    guardar_ajustes(app_->ajustes);
    app_->respaldo_pendiente = app_->ahora();
    paso_respaldo(*app_);
    ASSERT_TRUE(fs::exists(carpeta() / "ajustes.json"));
    ASSERT_TRUE(fs::exists(carpeta() / "respaldo.tolvani"));

    std::vector<std::string> mensajes;
    // A failed write and the no-keyring path report without the key.
    {
        fs::create_directories(raiz_ / "otra");
        escribir(raiz_ / "otra" / "archivo", "x");
        VariableTemporal xdg("XDG_CONFIG_HOME", (raiz_ / "otra" / "archivo").string());
        EXPECT_FALSE(guardar_llave_recibida(*app_, CENTINELA + "-2"));
        mensajes.push_back(agente().mensaje_llave.value_or(""));
    }
    falsos_.protector->disponible = false;
    agente().llave.reset();
    EXPECT_TRUE(guardar_llave_recibida(*app_, CENTINELA + "-3"));
    mensajes.push_back(agente().mensaje_llave.value_or(""));

    for (const auto& e : fs::recursive_directory_iterator(raiz_)) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(leer(e.path()).find("CENTINELA"), std::string::npos) << e.path();
    }
    for (const auto& m : mensajes) EXPECT_EQ(m.find("CENTINELA"), std::string::npos) << m;
    EXPECT_TRUE(app_->estado_agente.chat.empty());
}

// The real keyring protector with no session bus: nothing is tried and the
// environment key is used.
TEST(LlaveroSinBus, SinBusDeSesionNoHayLlavero) {
    const fs::path raiz = carpeta_temporal("tolvani-sinbus");
    ASSERT_FALSE(raiz.empty());
    VariableTemporal bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    VariableTemporal run("XDG_RUNTIME_DIR", raiz.string());
    EXPECT_FALSE(hay_bus_de_sesion());
    ProtectorLlavero p;
    EXPECT_FALSE(p.leer_secreto());
    EXPECT_FALSE(p.guardar_secreto("00"));
    {
        VariableTemporal sin_run("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_FALSE(hay_bus_de_sesion());
    }
    // A bus address where nothing listens fails at once.
    {
        VariableTemporal roto("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (raiz / "nadie").string());
        EXPECT_TRUE(hay_bus_de_sesion());
        EXPECT_FALSE(p.leer_secreto());
        EXPECT_FALSE(p.guardar_secreto("00"));
    }
    std::error_code ec;
    fs::remove_all(raiz, ec);
}

// A bus that takes the connection and never answers: both calls give up on
// their own time-out instead of waiting for D-Bus's (ctest's time-out would
// catch a hang).
TEST(LlaveroSinBus, UnBusMudoNoDetieneNada) {
    const fs::path raiz = carpeta_temporal("tolvani-busmudo");
    ASSERT_FALSE(raiz.empty());
    const fs::path enchufe = raiz / "bus";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    std::snprintf(dir.sun_path, sizeof dir.sun_path, "%s", enchufe.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    {
        VariableTemporal bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + enchufe.string());
        ProtectorLlavero p;
        EXPECT_FALSE(p.leer_secreto());
        EXPECT_FALSE(p.guardar_secreto("00"));
    }
    ::close(fd);
    std::error_code ec;
    fs::remove_all(raiz, ec);
}

// ---- Against a real gnome-keyring (tests/agente/llave/llavero.sh) ----
//
// The script gives the configuration folder shared by its steps in
// TOLVANI_LLAVERO_CONFIG and runs one step per bus session.

class Llavero : public ::testing::Test {
protected:
    void SetUp() override {
        const char* c = std::getenv("TOLVANI_LLAVERO_CONFIG");
        if (c == nullptr || *c == '\0') GTEST_SKIP() << "only from tests/agente/llave/llavero.sh";
        xdg_.emplace("XDG_CONFIG_HOME", c);
        entorno_.emplace("ANTHROPIC_API_KEY", std::nullopt);
        Puertos p = falsos_.puertos();
        p.protector = std::make_shared<ProtectorLlavero>();
        app_ = Aplicacion::crear(std::move(p), std::nullopt);
    }
    fs::path archivo() const { return *carpeta_ajustes() / "ia.key"; }

    PuertosFalsos falsos_;
    std::unique_ptr<Aplicacion> app_;
    std::optional<VariableTemporal> xdg_;
    std::optional<VariableTemporal> entorno_;
};

const std::string LLAVE_LLAVERO = "sk-prueba-1234-llavero";

TEST_F(Llavero, Guardar) {
    ASSERT_TRUE(guardar_llave_recibida(*app_, " " + LLAVE_LLAVERO + " "));
    EXPECT_FALSE(app_->estado_agente.mensaje_llave) << *app_->estado_agente.mensaje_llave;
    EXPECT_FALSE(app_->estado_agente.mostrar_llave);
    const std::string bytes = leer(archivo());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("sk-prueba"), std::string::npos);
    EXPECT_EQ(bytes.find("llavero"), std::string::npos);
}

TEST_F(Llavero, Leer) {
    cargar_llave_al_iniciar(*app_);
    EXPECT_EQ(app_->estado_agente.llave, LLAVE_LLAVERO);
    EXPECT_FALSE(app_->estado_agente.mostrar_llave);
}

// Another user's keyring, a locked keyring or no bus at all: the file
// cannot be opened and the environment key is used.
TEST_F(Llavero, UsaElEntorno) {
    ASSERT_TRUE(fs::exists(archivo()));
    const std::string antes = leer(archivo());
    VariableTemporal env("ANTHROPIC_API_KEY", "sk-prueba-entorno-5678");
    cargar_llave_al_iniciar(*app_);
    EXPECT_EQ(app_->estado_agente.llave, "sk-prueba-entorno-5678");
    EXPECT_FALSE(app_->estado_agente.mostrar_llave);
    EXPECT_EQ(leer(archivo()), antes);
}

// A locked keyring: the key counts as absent and a new key is kept for this
// run only, without asking for a password.
TEST_F(Llavero, Bloqueado) {
    ASSERT_TRUE(fs::exists(archivo()));
    const std::string antes = leer(archivo());
    cargar_llave_al_iniciar(*app_);
    EXPECT_FALSE(app_->estado_agente.llave);
    EXPECT_TRUE(app_->estado_agente.mostrar_llave);
    ASSERT_TRUE(guardar_llave_recibida(*app_, "sk-prueba-1234-otra"));
    EXPECT_EQ(app_->estado_agente.mensaje_llave, MENSAJE_SIN_LLAVERO);
    EXPECT_EQ(leer(archivo()), antes);
}

}  // namespace
}  // namespace tolvani

// The tests never see a real key nor the user's own folders.
int main(int argc, char** argv) {
    ::unsetenv("ANTHROPIC_API_KEY");
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    const auto raiz = tolvani::carpeta_temporal("tolvani-prueba-llave");
    if (raiz.empty()) return 1;
    ::setenv("HOME", (raiz / "casa").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (raiz / "config").c_str(), 1);
    if (sodium_init() < 0) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(raiz, ec);
    return rc;
}
