// A fake model service: a small HTTP/1.1 server on 127.0.0.1 (port 0), on
// its own threads, that records every request and answers from a script per
// path.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tolvani::prueba {

struct PeticionRecibida {
    std::string metodo;
    std::string destino;  // path and query
    std::vector<std::pair<std::string, std::string>> cabeceras;  // names in lower case, in order
    std::string cuerpo;
    // The value of a header, or nothing when absent.
    std::optional<std::string> cabecera(const std::string& nombre) const;
};

struct RespuestaGuion {
    enum class Modo { Normal, SinRespuesta, Cerrar, Cortado };
    int estado = 200;
    std::string cuerpo;
    std::chrono::milliseconds retraso{0};
    Modo modo = Modo::Normal;
    std::string tipo = "application/json";
};

class ServidorFalso {
public:
    ServidorFalso();
    ~ServidorFalso();
    ServidorFalso(const ServidorFalso&) = delete;
    ServidorFalso& operator=(const ServidorFalso&) = delete;

    int puerto() const { return puerto_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(puerto_); }

    // Answers for requests to `ruta` (the target without its query), in
    // order; once used up the last one repeats.
    void guion(const std::string& ruta, std::vector<RespuestaGuion> respuestas);
    void agregar(const std::string& ruta, RespuestaGuion respuesta);

    std::vector<PeticionRecibida> peticiones() const;
    std::size_t cuantas() const;
    // Waits until `n` requests have arrived; false when the time runs out.
    bool esperar(std::size_t n, std::chrono::milliseconds limite = std::chrono::seconds(10)) const;

    // Ends every connection (a held answer included) and the threads.
    void parar();

private:
    void aceptar();
    void atender(int fd);
    RespuestaGuion siguiente(const std::string& ruta);
    bool dormir(std::chrono::milliseconds d);

    int escucha_ = -1;
    int puerto_ = 0;
    std::atomic<bool> parar_{false};
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::vector<PeticionRecibida> peticiones_;
    std::map<std::string, std::deque<RespuestaGuion>> guiones_;
    std::thread aceptador_;
    std::vector<std::thread> conexiones_;
};

// A loopback port where nothing listens.
int puerto_muerto();

}  // namespace tolvani::prueba
