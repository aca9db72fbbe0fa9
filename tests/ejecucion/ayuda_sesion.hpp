#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ejecucion/sesion.hpp"

namespace tolvani::prueba {

// Steps the run to its end, answering input requests from `entradas` in
// order; stops early when it waits for input and none is left.
inline void correr(Sesion& s, const std::vector<std::string>& entradas = {}) {
    std::size_t k = 0;
    for (;;) {
        if (s.estado == EstadoSesion::EnPausa) avanzar_sesion(s);
        else if (s.estado == EstadoSesion::EsperandoEntrada && k < entradas.size()) enviar_entrada(s, entradas[k++]);
        else return;
    }
}

// The same with batched advances, for runs that only need to get far.
inline void correr_en_lotes(Sesion& s, const std::vector<std::string>& entradas = {}) {
    std::size_t k = 0;
    for (;;) {
        if (s.estado == EstadoSesion::EnPausa) avanzar_sesion_hasta(s, LIMITE_PASOS);
        else if (s.estado == EstadoSesion::EsperandoEntrada && k < entradas.size()) enviar_entrada(s, entradas[k++]);
        else return;
    }
}

// Asks the paused run to evaluate `texto` as a breakpoint condition: its
// value, or the error text.
inline std::variant<bool, std::string> responder_en_pausa(Sesion& s, const std::string& texto) {
    // Made apart: a temporary here trips GCC 12's -Wmaybe-uninitialized.
    const Comando evaluar{comando::Evaluar{texto}};
    s.comandos.enviar(evaluar);
    for (;;) {
        auto e = s.eventos.recibir();
        if (!e) return std::string("(sin respuesta)");
        if (auto* r = std::get_if<evento::RespuestaEvaluacion>(&*e)) return r->resultado;
    }
}

inline std::vector<std::string> lineas(const Sesion& s, TipoLinea tipo) {
    std::vector<std::string> r;
    for (const auto& l : s.consola)
        if (l.tipo == tipo) r.push_back(l.texto);
    return r;
}

inline std::vector<std::string> trazas(const Sesion& s) {
    std::vector<std::string> r;
    for (const auto& t : s.traza) r.push_back(t.texto());
    return r;
}

}  // namespace tolvani::prueba
