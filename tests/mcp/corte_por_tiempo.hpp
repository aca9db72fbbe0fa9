// The replies of a protocol line whose time runs out while it is served, for
// the tests that give a line less time than its runs take. Where the
// deadline falls depends on how busy the machine is: while the line is read,
// while a tool reads or checks its program, inside a run, or between a
// batch's messages. Each place has its own answer; these accept any of
// them, each checked whole.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ejecucion/presupuesto.hpp"
#include "modelo/cota.hpp"
#include "modelo/json_lector.hpp"

namespace tolvani::prueba {

// The replies that answer messages of a line of `mensajes` messages (a
// batch when `lote`, else one request with the id `id` as written), the
// error that ends the line left out. Cut while it is read, the line gets
// one error, under the request's id (null for a batch); a batch stops at
// the first message that starts past the deadline, with one error saying
// where after the replies made. Every batch here holds a run that cannot
// end in time, so it always stops.
inline std::vector<std::string> respuestas_antes_del_plazo(std::vector<std::string> lineas, std::size_t mensajes,
                                                           bool lote, const std::string& id = "null") {
    const std::string agotado = "Solicitud inválida: " + mensaje_tiempo_agotado(tiempo_peticion());
    const auto error = [](const std::string& id_error, const std::string& mensaje) {
        return R"({"error":{"code":-32600,"message":")" + mensaje + R"("},"id":)" + id_error + R"(,"jsonrpc":"2.0"})";
    };
    if (lineas.size() == 1 && lineas[0] == error(lote ? "null" : id, agotado)) return {};
    if (!lote) {
        EXPECT_EQ(lineas.size(), 1u);
        return lineas;
    }
    if (lineas.empty() || lineas.size() > mensajes) {
        ADD_FAILURE() << lineas.size() << " respuestas a " << mensajes << " mensajes";
        return {};
    }
    const std::size_t hechas = lineas.size() - 1;
    EXPECT_EQ(lineas.back(), error("null", agotado + "; el lote se detuvo en el mensaje " + std::to_string(hechas + 1) +
                                               " de " + std::to_string(mensajes) +
                                               " (respuestas dadas antes: " + std::to_string(hechas) + ")"));
    lineas.pop_back();
    return lineas;
}

// The result of a tool call its line's deadline cut, from the reply: none
// when the tool failed with the deadline's text (cut while it read or
// checked its program), else the result, where the caller finds the run
// or the cases it cut.
inline std::optional<nlohmann::json> resultado_cortado(const std::string& linea) {
    const auto r = leer_json(linea);
    if (!r || !r->contains("result")) {
        ADD_FAILURE() << linea.substr(0, 300);
        return nlohmann::json::object();
    }
    const nlohmann::json& res = (*r)["result"];
    const std::string texto = res["content"][0]["text"].get<std::string>();
    if (res.value("isError", false)) {
        EXPECT_EQ(texto, mensaje_tiempo_agotado(tiempo_peticion()));
        return std::nullopt;
    }
    auto v = leer_json(texto);
    EXPECT_TRUE(v.has_value()) << texto.substr(0, 300);
    return v ? *v : nlohmann::json::object();
}

}  // namespace tolvani::prueba
