#include "servidor_falso.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace tolvani::prueba {

namespace {

std::string minus(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string recortar_ascii(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

bool escribir_todo(int fd, const std::string& s) {
    std::size_t hecho = 0;
    while (hecho < s.size()) {
        const ssize_t n = ::send(fd, s.data() + hecho, s.size() - hecho, MSG_NOSIGNAL);
        if (n <= 0) return false;
        hecho += static_cast<std::size_t>(n);
    }
    return true;
}

int socket_escucha(int& puerto) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    int uno = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
    socklen_t l = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
    puerto = ntohs(a.sin_port);
    return fd;
}

const char* razon(int estado) {
    switch (estado) {
        case 200: return "OK";
        case 204: return "No Content";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 503: return "Service Unavailable";
        default: return "Estado";
    }
}

}  // namespace

std::optional<std::string> PeticionRecibida::cabecera(const std::string& nombre) const {
    for (const auto& [n, v] : cabeceras)
        if (n == minus(nombre)) return v;
    return std::nullopt;
}

int puerto_muerto() {
    int puerto = 0;
    const int fd = socket_escucha(puerto);
    ::close(fd);
    return puerto;
}

ServidorFalso::ServidorFalso() {
    escucha_ = socket_escucha(puerto_);
    ::listen(escucha_, 16);
    aceptador_ = std::thread([this] { aceptar(); });
}

ServidorFalso::~ServidorFalso() { parar(); }

void ServidorFalso::parar() {
    if (parar_.exchange(true)) return;
    { std::lock_guard<std::mutex> g(m_); }  // a sleeper sees the flag or the notice
    cv_.notify_all();
    if (aceptador_.joinable()) aceptador_.join();
    std::vector<std::thread> hilos;
    {
        std::lock_guard<std::mutex> g(m_);
        hilos.swap(conexiones_);
    }
    for (auto& h : hilos) h.join();
    ::close(escucha_);
}

void ServidorFalso::guion(const std::string& ruta, std::vector<RespuestaGuion> respuestas) {
    std::lock_guard<std::mutex> g(m_);
    guiones_[ruta] = std::deque<RespuestaGuion>(respuestas.begin(), respuestas.end());
}

void ServidorFalso::agregar(const std::string& ruta, RespuestaGuion respuesta) {
    std::lock_guard<std::mutex> g(m_);
    guiones_[ruta].push_back(std::move(respuesta));
}

std::vector<PeticionRecibida> ServidorFalso::peticiones() const {
    std::lock_guard<std::mutex> g(m_);
    return peticiones_;
}

std::size_t ServidorFalso::cuantas() const {
    std::lock_guard<std::mutex> g(m_);
    return peticiones_.size();
}

bool ServidorFalso::esperar(std::size_t n, std::chrono::milliseconds limite) const {
    std::unique_lock<std::mutex> g(m_);
    return cv_.wait_for(g, limite, [&] { return peticiones_.size() >= n; });
}

RespuestaGuion ServidorFalso::siguiente(const std::string& ruta) {
    std::lock_guard<std::mutex> g(m_);
    auto it = guiones_.find(ruta);
    if (it == guiones_.end() || it->second.empty()) return RespuestaGuion{404, R"({"error":{"message":"sin guion"}})"};
    RespuestaGuion r = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
    return r;
}

bool ServidorFalso::dormir(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> g(m_);
    return !cv_.wait_for(g, d, [&] { return parar_.load(); });
}

void ServidorFalso::aceptar() {
    while (!parar_.load()) {
        pollfd p{escucha_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> g(m_);
        conexiones_.emplace_back([this, fd] { atender(fd); });
    }
}

void ServidorFalso::atender(int fd) {
    std::string buf;
    // Reads until `buf` holds at least `n` bytes; false on closure or stop.
    auto leer_hasta = [&](auto&& listo) {
        while (!listo()) {
            if (parar_.load()) return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char tmp[65536];
            const ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
            if (n <= 0) return false;
            buf.append(tmp, static_cast<std::size_t>(n));
        }
        return true;
    };
    for (;;) {
        if (!leer_hasta([&] { return buf.find("\r\n\r\n") != std::string::npos; })) break;
        const std::size_t fin_cab = buf.find("\r\n\r\n");
        const std::string cabeza = buf.substr(0, fin_cab);
        buf.erase(0, fin_cab + 4);

        PeticionRecibida pet;
        std::size_t linea_fin = cabeza.find("\r\n");
        const std::string primera = cabeza.substr(0, linea_fin);
        const std::size_t e1 = primera.find(' '), e2 = primera.rfind(' ');
        pet.metodo = primera.substr(0, e1);
        pet.destino = primera.substr(e1 + 1, e2 - e1 - 1);
        std::size_t pos = linea_fin == std::string::npos ? cabeza.size() : linea_fin + 2;
        while (pos < cabeza.size()) {
            std::size_t f = cabeza.find("\r\n", pos);
            if (f == std::string::npos) f = cabeza.size();
            const std::string l = cabeza.substr(pos, f - pos);
            const std::size_t dp = l.find(':');
            if (dp != std::string::npos) pet.cabeceras.emplace_back(minus(l.substr(0, dp)), recortar_ascii(l.substr(dp + 1)));
            pos = f + 2;
        }
        if (auto ex = pet.cabecera("expect"); ex && minus(*ex) == "100-continue")
            escribir_todo(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        std::size_t largo = 0;
        if (auto cl = pet.cabecera("content-length")) largo = std::stoul(*cl);
        if (!leer_hasta([&] { return buf.size() >= largo; })) break;
        pet.cuerpo = buf.substr(0, largo);
        buf.erase(0, largo);

        const std::string ruta = pet.destino.substr(0, pet.destino.find('?'));
        {
            std::lock_guard<std::mutex> g(m_);
            peticiones_.push_back(pet);
        }
        cv_.notify_all();

        const RespuestaGuion r = siguiente(ruta);
        if (r.retraso.count() > 0 && !dormir(r.retraso)) break;
        if (r.modo == RespuestaGuion::Modo::SinRespuesta) {
            while (dormir(std::chrono::milliseconds(50))) {
            }
            break;
        }
        if (r.modo == RespuestaGuion::Modo::Cerrar) break;
        const std::size_t anunciado = r.cuerpo.size() + (r.modo == RespuestaGuion::Modo::Cortado ? 100 : 0);
        std::string salida = "HTTP/1.1 " + std::to_string(r.estado) + " " + razon(r.estado) + "\r\n";
        if (r.estado != 204) {
            salida += "Content-Type: " + r.tipo + "\r\n";
            salida += "Content-Length: " + std::to_string(anunciado) + "\r\n";
        }
        salida += "\r\n" + r.cuerpo;
        if (!escribir_todo(fd, salida) || r.modo == RespuestaGuion::Modo::Cortado) break;
    }
    ::close(fd);
}

}  // namespace tolvani::prueba
