#include "ejecucion/sin_ventana.hpp"

#include <charconv>
#include <memory>
#include <string>
#include <utility>

#include "ejecucion/presupuesto.hpp"
#include "ejecucion/sesion.hpp"
#include "memoria/viva.hpp"
#include "modelo/arbol.hpp"
#include "modelo/cota.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// The line up to the entry's text, with room for `resto` bytes more.
std::string cabeza_traza(std::uint64_t paso, std::string_view funcion, std::size_t resto) {
    char buf[24];
    auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, paso);
    const std::string_view numero(buf, static_cast<std::size_t>(fin - buf));
    const std::string_view punto = " · ";
    const std::size_t ceros = numero.size() < 3 ? 3 - numero.size() : 0;
    std::string linea;
    linea.reserve(ceros + numero.size() + 1 + funcion.size() + punto.size() + resto);
    linea.append(ceros, '0');
    linea += numero;
    linea += ' ';
    linea += funcion;
    linea += punto;
    return linea;
}

}  // namespace

std::string texto_traza(const EntradaTraza& e, CitasPrograma* citas) {
    std::string corto;
    const std::string_view funcion =
        citas ? citas->citar(e.funcion(), corto) : citar_programa_en_traza(e.funcion(), corto);
    std::string linea = cabeza_traza(e.paso, funcion, e.largo_texto(citas));
    e.escribir_texto(linea, citas);
    return linea;
}

const char* texto_tipo_linea(TipoLinea t) {
    switch (t) {
        case TipoLinea::Salida: return "salida";
        case TipoLinea::Entrada: return "entrada";
        case TipoLinea::Nota: return "sistema";
        case TipoLinea::Error: break;
    }
    return "error";
}

namespace {

const char* texto_estado(EstadoSesion e) {
    switch (e) {
        case EstadoSesion::EnPausa: return "limite_de_pasos";
        case EstadoSesion::EsperandoEntrada: return "faltan_entradas";
        case EstadoSesion::Finalizado: return "terminado";
        case EstadoSesion::ConError: break;
    }
    return "error";
}


nlohmann::json texto_o_nulo(const std::optional<std::string>& t) {
    return t ? nlohmann::json(*t) : nlohmann::json(nullptr);
}

}  // namespace

std::optional<IdBloque> inicio_de_funcion(const Programa& programa, const std::optional<std::string>& funcion) {
    if (!funcion) return std::nullopt;
    if (const Funcion* f = buscar_funcion(programa.functions, *funcion)) return f->id;
    return std::nullopt;
}

nlohmann::json ejecutar_sin_ventana(const Programa& programa, const std::vector<std::string>& entradas,
                                    std::uint64_t limite, const std::optional<std::string>& funcion, Cota* cota) {
    // One copy, the interpreter's: with no editor beside the run, the
    // session keeps no second one of its own.
    return ejecutar_sin_ventana(std::make_shared<const Programa>(clonar_programa(programa)), entradas, limite,
                                funcion, cota);
}

nlohmann::json ejecutar_sin_ventana(const std::shared_ptr<const Programa>& programa,
                                    const std::vector<std::string>& entradas, std::uint64_t limite,
                                    const std::optional<std::string>& funcion, Cota* cota) {
    Sesion sesion = iniciar_sesion_compartida(programa, 12345, inicio_de_funcion(*programa, funcion), nullptr,
                                              Vistas::Reporte);
    std::size_t usadas = 0;
    correr_con_plazo(sesion, entradas, usadas, limite, nullptr);
    sesion.cerrar();  // the run's frames go before the report copies its texts
    devolver_lo_libre();
    return reporte_de_sesion(std::move(sesion), usadas, cota);
}

namespace {

// With `Soltar`, each console and trace text leaves the Sesion as the report
// takes it, so that the two never hold it whole at once.
template <bool Soltar, class S>
nlohmann::json reporte(S& sesion, std::size_t usadas, Cota* cota) {
    auto paso = [cota] {
        if (cota) cota->paso();
    };
    nlohmann::json salida = nlohmann::json::array();
    nlohmann::json consola = nlohmann::json::array();
    for (auto& l : sesion.consola) {
        paso();
        std::string texto;
        if constexpr (Soltar)
            texto = tomar_texto_de_linea(l);
        else
            texto = texto_de_linea(l);
        if (l.tipo == TipoLinea::Salida) salida.push_back(texto);
        consola.push_back({{"texto", std::move(texto)}, {"tipo", texto_tipo_linea(l.tipo)}});
    }
    nlohmann::json traza = nlohmann::json::array();
    // The lines quote the texts of the program copy the session keeps: a
    // name of megabytes is counted once, not at every line that quotes it.
    CitasPrograma citas;
    for (auto& e : sesion.traza) {
        // The first line to quote a name of megabytes counts it: each line
        // looks at the clock. There are at most MAX_TRAZA of them.
        if (cota) cota->mirar_reloj();
        traza.push_back(texto_traza(e, &citas));
        if constexpr (Soltar) e.soltar();
    }

    nlohmann::json variables = nlohmann::json::array();
    if (!sesion.pila_actual.empty()) {
        for (const VariableVista& v : sesion.pila_actual.back().variables) {
            nlohmann::json elementos = nlohmann::json::array();
            for (const auto& e : v.elementos) {
                paso();
                elementos.push_back(texto_o_nulo(e));
            }
            variables.push_back({{"elementos", std::move(elementos)},
                                 {"nombre", v.nombre},
                                 {"valor", texto_o_nulo(v.valor)}});
        }
    }
    nlohmann::json error = nullptr;
    if (sesion.error) error = {{"bloque", sesion.error->bloque}, {"mensaje", sesion.error->mensaje}};
    nlohmann::json pide = nullptr;
    if (sesion.estado == EstadoSesion::EsperandoEntrada && sesion.solicitud) {
        pide = {{"mensaje", sesion.solicitud->mensaje},
                {"tipo", nombre_tipo_dato(sesion.solicitud->tipo)},
                {"variable", sesion.solicitud->destino}};
    }
    return {{"consola", std::move(consola)},
            {"entradas_usadas", usadas},
            {"error", std::move(error)},
            {"estado", texto_estado(sesion.estado)},
            {"pasos", sesion.pasos},
            {"pide", std::move(pide)},
            {"salida", std::move(salida)},
            {"traza", std::move(traza)},
            {"variables_finales", std::move(variables)}};
}

}  // namespace

nlohmann::json reporte_de_sesion(const Sesion& sesion, std::size_t usadas) {
    return reporte<false>(sesion, usadas, nullptr);
}

nlohmann::json reporte_de_sesion(Sesion&& sesion, std::size_t usadas, Cota* cota) {
    try {
        return reporte<true>(sesion, usadas, cota);
    } catch (const CotaAgotada& e) {
        // What it had written of the report is gone with the unwinding;
        // what it had not taken yet goes too, before the short one is made.
        const std::string bloque = bloque_donde_termino(sesion);
        std::vector<LineaConsola>().swap(sesion.consola);
        sesion.traza.clear();
        sesion.pila_actual.clear();
        sesion.pila_anterior.clear();
        return reporte_corto(bloque, sesion.pasos, usadas, mensaje_de_corte(e));
    }
}

std::string bloque_donde_termino(const Sesion& sesion) {
    if (sesion.error) return sesion.error->bloque;
    if (sesion.posicion) return sesion.posicion->bloque;
    return sesion.traza.empty() ? std::string() : sesion.traza.back().bloque();
}

std::string mensaje_de_corte(const CotaAgotada& e) {
    // Out of memory, the run says what a step that runs out says.
    return e.motivo() == CotaAgotada::Motivo::Memoria ? std::string(MENSAJE_SIN_MEMORIA) : e.mensaje();
}

nlohmann::json reporte_corto(const std::string& bloque, std::uint64_t pasos, std::size_t usadas,
                             const std::string& mensaje) {
    return {{"consola", nlohmann::json::array()},
            {"entradas_usadas", usadas},
            {"error", {{"bloque", bloque}, {"mensaje", mensaje}}},
            {"estado", "error"},
            {"pasos", pasos},
            {"pide", nullptr},
            {"salida", nlohmann::json::array()},
            {"traza", nlohmann::json::array()},
            {"variables_finales", nlohmann::json::array()}};
}

}  // namespace tolvani
