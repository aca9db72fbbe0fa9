// The client: allowed base addresses, error texts, the wire form of both
// requests, transport failures and TLS.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "agente/bucle.hpp"
#include "agente/cliente.hpp"
#include "agente/modelos.hpp"
#include "arnes.hpp"
#include "herramientas/definiciones.hpp"
#include "modelo/json_lector.hpp"
#include "modelo/tipos_bloque.hpp"

extern char** environ;

namespace tolvani::prueba {
namespace {

using json = nlohmann::json;

TEST(DireccionBase, SoloHttpsOLoopbackSinRutaNiUsuario) {
    const struct {
        const char* url;
        const char* base;  // null: refused
    } casos[] = {
        {"https://api.example.com", "https://api.example.com"},
        {"https://api.example.com/", "https://api.example.com"},
        {"https://api.example.com:8443", "https://api.example.com:8443"},
        {"HTTPS://api.example.com", "https://api.example.com"},
        {"http://localhost:8080", "http://localhost:8080"},
        {"http://127.0.0.1:9/", "http://127.0.0.1:9"},
        {"http://127.5.6.7", "http://127.5.6.7"},
        {"http://[::1]:80", "http://[::1]:80"},
        {"http://example.com", nullptr},
        {"http://127.0.0.1.example.com", nullptr},
        {"http://128.0.0.1", nullptr},
        {"http://localhost.example.com", nullptr},
        {"ftp://127.0.0.1:21", nullptr},
        {"file:///etc/passwd", nullptr},
        {"https://usuario:clave@api.example.com", nullptr},
        {"https://usuario@api.example.com", nullptr},
        {"https://api.example.com/v1", nullptr},
        {"https://api.example.com?x=1", nullptr},
        {"https://api.example.com/#f", nullptr},
        {"api.example.com", nullptr},
        {" https://api.example.com", nullptr},
        {"", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.url);
        const auto r = direccion_permitida(c.url);
        if (c.base) {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(*r, c.base);
        } else {
            EXPECT_FALSE(r.has_value());
        }
    }
}

TEST(DireccionBase, DelEntorno) {
    const std::string anterior = std::getenv("TOLVANI_API_URL");
    ::setenv("TOLVANI_API_URL", "", 1);
    EXPECT_EQ(config_desde_entorno().base, ConfigCliente{}.base);  // empty counts as unset
    ::setenv("TOLVANI_API_URL", "http://example.com", 1);
    EXPECT_EQ(config_desde_entorno().base, "");  // refused: never the public address
    ::setenv("TOLVANI_API_URL", anterior.c_str(), 1);
    EXPECT_EQ(config_desde_entorno().base, anterior);
}

TEST(Textos, MensajeErrorApi) {
    const std::string clave = "La API key de Anthropic no es válida o no tiene permiso. Revísela en ⚙ del agente.";
    const std::string saturado = "Anthropic está saturado o falló. Intente de nuevo en un momento.";
    const struct {
        std::uint16_t estado;
        const char* mensaje;
        std::string texto;
    } casos[] = {
        {401, "x", clave},
        {403, "", clave},
        {402, "x", "Su cuenta de Anthropic no tiene saldo. Recárguela en " + config_cliente()->host_consola + "."},
        {404, "sin acceso", "Ese modelo no existe o su cuenta no tiene acceso: sin acceso"},
        {404, "", "Ese modelo no existe o su cuenta no tiene acceso: "},
        {429, "x", "Límite de uso de Anthropic alcanzado. Espere un momento o revise su saldo."},
        {500, "x", saturado},
        {503, "", saturado},
        {529, "", saturado},
        {599, "", saturado},
        {409, "conflicto", "Error de Anthropic (409): conflicto"},
        {409, "", "Error de Anthropic (409): "},
        {400, "malo", "Error de Anthropic (400): malo"},
        {204, "", "Error de Anthropic (204): "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estado);
        EXPECT_EQ(mensaje_error_api(c.estado, c.mensaje), c.texto);
    }
    EXPECT_EQ(error_sin_conexion(), "No se pudo contactar a Anthropic. Revise su conexión a internet.");
    EXPECT_EQ(error_ventana_cerrada(), "Se cerró la ventana");
    EXPECT_EQ(error_contactar("x"), "No se pudo contactar a Anthropic: x");
    EXPECT_EQ(agente_usuario(), "Tolvani/0.2.0");
}

TEST(Textos, MensajeDelCuerpo) {
    EXPECT_EQ(mensaje_de_cuerpo(leer_cuerpo(R"({"type":"error","error":{"message":"m"}})")), "m");
    EXPECT_EQ(mensaje_de_cuerpo(leer_cuerpo(R"({"error":{"message":5}})")), "");
    EXPECT_EQ(mensaje_de_cuerpo(leer_cuerpo("<html>")), "");
    EXPECT_TRUE(leer_cuerpo("{\"a\":\"\xff\"}").is_null());  // not UTF-8
    EXPECT_TRUE(leer_cuerpo(std::string(200, '[') + std::string(200, ']')).is_null());  // too deep
}

TEST(Prompt, VeinticincoLineas) {
    const std::string p(PROMPT_SISTEMA);
    ASSERT_FALSE(p.empty());
    EXPECT_NE(p.back(), '\n');
    std::vector<std::string> lineas;
    std::istringstream s(p);
    for (std::string l; std::getline(s, l);) lineas.push_back(l);
    ASSERT_EQ(lineas.size(), 25u);
    for (int i : {2, 4, 18, 23}) EXPECT_TRUE(lineas[i - 1].empty()) << i;
    for (int i = 1; i <= 25; ++i)
        if (i != 2 && i != 4 && i != 18 && i != 23) {
            EXPECT_FALSE(lineas[i - 1].empty()) << i;
        }
    EXPECT_NE(lineas[6].find("\"10\"}  → declara"), std::string::npos);
    EXPECT_EQ(lineas[0].rfind("Eres el asistente integrado de Tolvani, un editor de diagramas de flujo educativo de "
                              "CORVANEL-TEC.", 0),
              0u);
    EXPECT_TRUE(lineas[24].ends_with("Sin markdown pesado."));
}

// The prompt's block list gives one line per kind, in the kinds' order, each
// starting with its document word: a kind added, removed or renamed shows here.
TEST(Prompt, SuListaDeBloquesEsLaDeLosTipos) {
    const std::string p(PROMPT_SISTEMA);
    const std::string inicio = "- {\"type\":\"";
    std::vector<std::string> tipos;
    std::istringstream s(p);
    for (std::string l; std::getline(s, l);)
        if (l.starts_with(inicio)) tipos.push_back(l.substr(inicio.size(), l.find('"', inicio.size()) - inicio.size()));
    EXPECT_EQ(tipos, std::vector<std::string>(ETIQUETAS_TIPO_BLOQUE.begin(), ETIQUETAS_TIPO_BLOQUE.end()));
}

// One turn of `bucle_agente` on the calling thread.
struct TurnoDelCliente {
    std::optional<std::string> error;
    std::vector<EventoAgente> eventos;
    json conversacion;
};

TurnoDelCliente correr(const std::string& modelo, const std::string& llave = LLAVE) {
    TurnoDelCliente t;
    t.conversacion = json::array({{{"role", "user"}, {"content", json::array({{{"type", "text"}, {"text", "hola"}}})}}});
    auto [emisor, receptor] = crear_canal<EventoAgente>();
    std::atomic<bool> cancelar{false};
    t.error = bucle_agente(t.conversacion, llave, modelo, emisor, cancelar);
    emisor.cerrar();
    while (auto e = receptor.intentar_recibir()) t.eventos.push_back(std::move(*e));
    return t;
}

class Cable : public Arnes {};

TEST_F(Cable, PeticionDeMensajesPorModelo) {
    servidor.guion("/v1/messages", {{200, respuesta_texto("listo")}});
    const struct {
        const char* modelo;
        bool beta, thinking;
    } casos[] = {
        {"claude-opus-50", true, true},      {"claude-fable-5-mini", true, true}, {"claude-opus-5", true, true},
        {"claude-haiku", false, false},      {"claude-opus-4-1-x", false, false}, {"claude-3-7-sonnet", false, false},
        {"claude-sonnet-4-5-20250101", false, false},
        {"claude-sonnet-4-6", false, true},  {"claude-fable-4", false, true},     {"Claude-Opus-5", false, true},
        {"", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        const std::size_t antes = servidor.cuantas();
        const TurnoDelCliente t = correr(c.modelo);
        EXPECT_FALSE(t.error) << *t.error;
        ASSERT_EQ(servidor.cuantas(), antes + 1);
        const PeticionRecibida p = servidor.peticiones().back();
        EXPECT_EQ(p.metodo, "POST");
        EXPECT_EQ(p.destino, "/v1/messages");
        EXPECT_EQ(p.cabecera("x-api-key"), LLAVE);
        EXPECT_EQ(p.cabecera("anthropic-version"), "2023-06-01");
        EXPECT_EQ(p.cabecera("content-type"), "application/json");
        EXPECT_EQ(p.cabecera("user-agent"), "Tolvani/0.2.0");
        EXPECT_EQ(p.cabecera("anthropic-beta").has_value(), c.beta);
        if (c.beta) {
            EXPECT_EQ(p.cabecera("anthropic-beta"), "server-side-fallback-2026-07-01");
        }

        const auto cuerpo = leer_json(p.cuerpo);
        ASSERT_TRUE(cuerpo);
        std::vector<std::string> claves;
        for (auto it = cuerpo->begin(); it != cuerpo->end(); ++it) claves.push_back(it.key());
        std::vector<std::string> esperadas = {"cache_control", "max_tokens", "messages", "model", "system", "tools"};
        if (c.beta) esperadas.insert(esperadas.begin() + 1, "fallbacks");
        if (c.thinking) esperadas.insert(esperadas.end() - 1, "thinking");
        EXPECT_EQ(claves, esperadas);
        // On the wire, in that order too.
        std::size_t pos = 0;
        for (const auto& k : esperadas) {
            const std::size_t en = p.cuerpo.find("\"" + k + "\":", pos);
            ASSERT_NE(en, std::string::npos) << k;
            pos = en;
        }
        EXPECT_EQ(p.cuerpo.rfind("{\"cache_control\":{\"type\":\"ephemeral\"}", 0), 0u);
        EXPECT_EQ((*cuerpo)["max_tokens"], 16000);
        EXPECT_EQ((*cuerpo)["model"], c.modelo);
        EXPECT_EQ((*cuerpo)["tools"], definiciones_herramientas());
        const json sistema = json::array(
            {{{"type", "text"}, {"text", std::string(PROMPT_SISTEMA)}, {"cache_control", {{"type", "ephemeral"}}}}});
        EXPECT_EQ((*cuerpo)["system"], sistema);
        if (c.beta) {
            EXPECT_EQ((*cuerpo)["fallbacks"], "default");
        }
        if (c.thinking) {
            EXPECT_EQ((*cuerpo)["thinking"], json({{"type", "adaptive"}}));
        }
    }
}

TEST_F(Cable, PeticionDeModelos) {
    servidor.guion("/v1/models", {{200, R"({"data":[{"id":"claude-opus-5","display_name":"Opus 5"}]})"}});
    pedir_modelos(*app, LLAVE);
    ASSERT_TRUE(bombear([&] { return !app->estado_agente.receptor_modelos; }));
    ASSERT_EQ(servidor.cuantas(), 1u);
    const PeticionRecibida p = servidor.peticiones()[0];
    EXPECT_EQ(p.metodo, "GET");
    EXPECT_EQ(p.destino, "/v1/models?limit=100");
    EXPECT_EQ(p.cabecera("x-api-key"), LLAVE);
    EXPECT_EQ(p.cabecera("anthropic-version"), "2023-06-01");
    EXPECT_EQ(p.cabecera("user-agent"), "Tolvani/0.2.0");
    EXPECT_FALSE(p.cabecera("anthropic-beta"));
    EXPECT_TRUE(p.cuerpo.empty());
    EXPECT_FALSE(p.cabecera("content-length").has_value() && *p.cabecera("content-length") != "0");
}

TEST_F(Cable, ExpectContinueDeUnCuerpoGrande) {
    // A long conversation: the client asks for no "100 Continue" wait.
    servidor.guion("/v1/messages", {{200, respuesta_texto("ok")}});
    TurnoDelCliente t;
    t.conversacion = json::array(
        {{{"role", "user"}, {"content", json::array({{{"type", "text"}, {"text", std::string(2 << 20, 'a')}}})}}});
    auto [emisor, receptor] = crear_canal<EventoAgente>();
    std::atomic<bool> cancelar{false};
    EXPECT_FALSE(bucle_agente(t.conversacion, LLAVE, "claude-opus-5", emisor, cancelar));
    ASSERT_EQ(servidor.cuantas(), 1u);
    EXPECT_FALSE(servidor.peticiones()[0].cabecera("expect"));
    EXPECT_GT(servidor.peticiones()[0].cuerpo.size(), std::size_t(2 << 20));
}

// Transport failures: the turn shows curl's description, the list its fixed text.
class Transporte : public Arnes {
protected:
    void con_tiempo_corto(std::string base) {
        ConfigCliente c;
        c.base = std::move(base);
        c.tiempo_mensajes = std::chrono::seconds(1);
        c.tiempo_modelos = std::chrono::seconds(1);
        fijar_config_cliente(c);
    }
    void esperar_fallos() {
        const TurnoDelCliente t = correr("claude-opus-5");
        ASSERT_TRUE(t.error);
        const std::string prefijo = "No se pudo contactar a Anthropic: ";
        EXPECT_EQ(t.error->rfind(prefijo, 0), 0u) << *t.error;
        EXPECT_GT(t.error->size(), prefijo.size());
        pedir_modelos(*app, LLAVE);
        ASSERT_TRUE(bombear([&] { return !app->estado_agente.receptor_modelos; }));
        EXPECT_EQ(app->estado_agente.mensaje_llave, error_sin_conexion());
    }
};

TEST_F(Transporte, ConexionRechazada) {
    con_tiempo_corto("http://127.0.0.1:" + std::to_string(puerto_muerto()));
    esperar_fallos();
}

TEST_F(Transporte, ServidorQueNoContesta) {
    con_tiempo_corto(servidor.base());
    servidor.guion("/v1/messages", {{200, "", {}, RespuestaGuion::Modo::SinRespuesta}});
    servidor.guion("/v1/models", {{200, "", {}, RespuestaGuion::Modo::SinRespuesta}});
    esperar_fallos();
}

TEST_F(Transporte, CuerpoCortadoYCierreSinRespuesta) {
    con_tiempo_corto(servidor.base());
    for (auto modo : {RespuestaGuion::Modo::Cortado, RespuestaGuion::Modo::Cerrar}) {
        servidor.guion("/v1/messages", {{200, respuesta_texto("a medias"), {}, modo}});
        servidor.guion("/v1/models", {{200, R"({"data":[{"id":"claude-opus-5"}]})", {}, modo}});
        esperar_fallos();
    }
}

TEST_F(Transporte, DireccionRechazadaNoEnviaNada) {
    const std::string anterior = std::getenv("TOLVANI_API_URL");
    for (const std::string& url : {"ftp://127.0.0.1:" + std::to_string(servidor.puerto()),
                                  servidor.base() + "/v1", "http://x@127.0.0.1:" + std::to_string(servidor.puerto())}) {
        SCOPED_TRACE(url);
        ::setenv("TOLVANI_API_URL", url.c_str(), 1);
        fijar_config_cliente(config_desde_entorno());
        const TurnoDelCliente t = correr("claude-opus-5");
        EXPECT_EQ(t.error, "No se pudo contactar a Anthropic: TOLVANI_API_URL no es una dirección permitida");
        pedir_modelos(*app, LLAVE);
        ASSERT_TRUE(bombear([&] { return !app->estado_agente.receptor_modelos; }));
        EXPECT_EQ(app->estado_agente.mensaje_llave, error_sin_conexion());
    }
    EXPECT_EQ(servidor.cuantas(), 0u);
    ::setenv("TOLVANI_API_URL", anterior.c_str(), 1);
}

TEST_F(Transporte, UnaLlaveConControlNoLlegaANingunaCabecera) {
    const TurnoDelCliente t = correr("claude-opus-5", "sk-prueba\r\nx-inyectada: 1");
    EXPECT_TRUE(t.error);
    EXPECT_EQ(servidor.cuantas(), 0u);
}

TEST_F(Transporte, FueraDeLoopbackNadaSeEnvia) {
    ConfigCliente c;
    c.base = "https://api.example.com";
    fijar_config_cliente(c);
    auto cliente = cliente_http();
    ASSERT_TRUE(std::holds_alternative<ClienteHttp>(cliente));
    auto r = std::get<ClienteHttp>(cliente).enviar("/v1/models", {}, std::nullopt, std::chrono::seconds(1));
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find("locales"), std::string::npos);
}

// TLS against openssl s_server on loopback, with a certificate made now.
class Tls : public Arnes {
protected:
    void SetUp() override {
        Arnes::SetUp();
        char plantilla[] = "/tmp/tolvani-tls-XXXXXX";
        ASSERT_NE(::mkdtemp(plantilla), nullptr);
        dir_ = plantilla;
        const std::string cert = (dir_ / "cert.pem").string(), llave = (dir_ / "llave.pem").string();
        ASSERT_EQ(correr_y_esperar({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", llave,
                                    "-out", cert, "-days", "1", "-subj", "/CN=localhost", "-addext",
                                    "subjectAltName=IP:127.0.0.1,DNS:localhost"}),
                  0);
        puerto_ = puerto_muerto();
        pid_ = lanzar({"openssl", "s_server", "-quiet", "-www", "-accept", "127.0.0.1:" + std::to_string(puerto_),
                       "-cert", cert, "-key", llave});
        ASSERT_GT(pid_, 0);
        // Ready once it accepts connections.
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < fin && !acepta()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(acepta());
        cert_ = cert;
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            ::waitpid(pid_, &st, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        Arnes::TearDown();
    }
    static pid_t lanzar(const std::vector<std::string>& args) {
        std::vector<char*> v;
        for (const auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
        v.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, v[0], &fa, nullptr, v.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        return pid;
    }
    static int correr_y_esperar(const std::vector<std::string>& args) {
        const pid_t pid = lanzar(args);
        if (pid <= 0) return -1;
        int st = 0;
        ::waitpid(pid, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    bool acepta() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(puerto_));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(puerto_); }

    std::filesystem::path dir_;
    std::string cert_;
    int puerto_ = 0;
    pid_t pid_ = -1;
};

TEST_F(Tls, CertificadoPropioFallaYConLaCaDeLaPruebaPasa) {
    ConfigCliente c;
    c.base = base();
    fijar_config_cliente(c);
    pedir_modelos(*app, LLAVE);
    ASSERT_TRUE(bombear([&] { return !app->estado_agente.receptor_modelos; }));
    EXPECT_EQ(app->estado_agente.mensaje_llave, error_sin_conexion());

    c.archivo_ca = cert_;
    fijar_config_cliente(c);
    pedir_modelos(*app, LLAVE);
    ASSERT_TRUE(bombear([&] { return !app->estado_agente.receptor_modelos; }));
    EXPECT_EQ(app->estado_agente.mensaje_llave,
              "La API key funciona, pero Anthropic no ofrece ningún modelo a su cuenta.");
}

}  // namespace
}  // namespace tolvani::prueba
