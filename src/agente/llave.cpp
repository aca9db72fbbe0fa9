#include "agente/llave.hpp"

#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/ajustes.hpp"
#include "modelo/archivo.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

namespace fs = std::filesystem;

using Clave = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// A real ia.key is a few dozen bytes; anything much larger is not ours.
constexpr std::uintmax_t TAMANO_MAXIMO_ARCHIVO = 64 * 1024;

// Wipes the clave when it goes out of scope.
struct ClaveSegura {
    Clave bytes{};
    ~ClaveSegura() { sodium_memzero(bytes.data(), bytes.size()); }
};

// The keyring holds the clave as hex text.
std::string clave_a_texto(const Clave& c) {
    std::string hex(c.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), c.data(), c.size());
    hex.pop_back();
    return hex;
}

bool clave_de_texto(const std::string& texto, Clave& c) {
    std::size_t n = 0;
    const char* fin = nullptr;
    if (sodium_hex2bin(c.data(), c.size(), texto.data(), texto.size(), nullptr, &n, &fin) != 0) return false;
    return n == c.size() && fin == texto.data() + texto.size();
}

// The clave already in the keyring, or a new one kept there; false when no
// keyring is usable.
bool clave_para_guardar(ProtectorLlave& protector, Clave& c) {
    if (auto s = protector.leer_secreto()) {
        const bool ok = clave_de_texto(*s, c);
        sodium_memzero(s->data(), s->size());
        if (ok) return true;
    }
    randombytes_buf(c.data(), c.size());
    std::string texto = clave_a_texto(c);
    const bool guardada = protector.guardar_secreto(texto);
    sodium_memzero(texto.data(), texto.size());
    return guardada;
}

std::string cifrar(std::string_view llave, const Clave& c) {
    std::string salida(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + llave.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(salida.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(llave.data()),
                          llave.size(), nonce, c.data());
    return salida;
}

std::optional<std::string> descifrar(std::string_view bytes, const Clave& c) {
    if (bytes.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* caja = nonce + crypto_secretbox_NONCEBYTES;
    const std::size_t largo_caja = bytes.size() - crypto_secretbox_NONCEBYTES;
    std::string claro(largo_caja - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(claro.data()), caja, largo_caja, nonce,
                                   c.data()) != 0)
        return std::nullopt;
    return claro;
}

std::optional<std::string> leer_archivo_llave() {
    auto carpeta = carpeta_ajustes();
    if (!carpeta) return std::nullopt;
    const fs::path ruta = *carpeta / ARCHIVO_LLAVE;
    std::error_code ec;
    if (!fs::is_regular_file(ruta, ec) || fs::file_size(ruta, ec) > TAMANO_MAXIMO_ARCHIVO || ec) return std::nullopt;
    std::ifstream f(ruta, std::ios::binary);
    if (!f) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return std::nullopt;
    return bytes;
}

// The key in ia.key, when the file opens with the keyring's clave and holds
// an acceptable, non-blank UTF-8 text.
std::optional<std::string> llave_guardada(ProtectorLlave& protector) {
    auto bytes = leer_archivo_llave();
    if (!bytes) return std::nullopt;
    auto secreto = protector.leer_secreto();
    if (!secreto) return std::nullopt;
    ClaveSegura clave;
    const bool ok = clave_de_texto(*secreto, clave.bytes);
    sodium_memzero(secreto->data(), secreto->size());
    if (!ok) return std::nullopt;
    auto claro = descifrar(*bytes, clave.bytes);
    if (!claro) return std::nullopt;
    std::optional<std::string> llave;
    if (es_utf8_valido(*claro)) {
        std::string recortada = recortar(*claro);
        if (!recortada.empty() && llave_valida(recortada)) llave = std::move(recortada);
    }
    sodium_memzero(claro->data(), claro->size());
    return llave;
}

// ANTHROPIC_API_KEY as it is, surrounding blanks included, when it holds
// something besides blanks and nothing that could break a header.
std::optional<std::string> llave_del_entorno() {
    const char* v = std::getenv("ANTHROPIC_API_KEY");
    if (v == nullptr) return std::nullopt;
    std::string llave = v;
    if (!es_utf8_valido(llave) || recortar(llave).empty() || !llave_valida(llave)) return std::nullopt;
    return llave;
}

// "Not a directory (os error 20)".
std::string descripcion_error(int codigo) {
    return rellenar("{} (os error {})", {texto_errno(codigo), std::to_string(codigo)});
}

bool fallo_al_guardar(EstadoAgente& a, int codigo) {
    a.mensaje_llave = rellenar(MENSAJE_LLAVE_NO_GUARDADA, {descripcion_error(codigo)});
    return false;
}

}  // namespace

bool llave_valida(std::string_view llave) {
    for (unsigned char c : llave) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

void cargar_llave_al_iniciar(Aplicacion& app) {
    if (sodium_init() < 0) return;
    auto& a = app.estado_agente;
    std::optional<std::string> llave = llave_guardada(*app.puertos.protector);
    if (!llave) llave = llave_del_entorno();
    a.llave = std::move(llave);
    a.mostrar_llave = !a.llave.has_value();
}

bool guardar_llave_recibida(Aplicacion& app, const std::string& llave) {
    auto& a = app.estado_agente;
    // The key in use (typed earlier or from the environment) is never
    // written again.
    if (a.llave == llave) return true;
    if (sodium_init() < 0) return fallo_al_guardar(a, EIO);
    const std::string recortada = recortar(llave);

    ClaveSegura clave;
    if (!clave_para_guardar(*app.puertos.protector, clave.bytes)) {
        a.llave = llave;
        a.texto_llave.clear();
        a.mensaje_llave = MENSAJE_SIN_LLAVERO;
        return true;
    }
    int codigo = 0;
    auto carpeta = crear_carpeta_ajustes(codigo);
    if (!carpeta) return fallo_al_guardar(a, codigo);
    std::string bytes = cifrar(recortada, clave.bytes);
    codigo = escribir_atomico_codigo(*carpeta / ARCHIVO_LLAVE, bytes, ModoArchivo::Privado);
    if (codigo != 0) return fallo_al_guardar(a, codigo);

    a.llave = llave;
    a.mostrar_llave = false;
    a.texto_llave.clear();
    return true;
}

void borrar_llave(Aplicacion& app) {
    if (auto carpeta = carpeta_ajustes()) ::unlink((*carpeta / ARCHIVO_LLAVE).c_str());
    auto& a = app.estado_agente;
    a.llave.reset();
    a.modelos.clear();
    // A model list still on its way would bring the key back and store it
    // again: its answer is no longer wanted.
    a.receptor_modelos.reset();
}

}  // namespace tolvani
