// One protocol server serving a few hundred lines of every kind, in a mixed
// order: ordinary runs, runs ended by their memory and by their line's
// deadline, validations, test cases, batches, pings and faulty lines. What
// the process holds between two lines comes back where it was: no kind of
// line, however it ended, leaves anything behind.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ejecucion/presupuesto.hpp"
#include "interprete/memoria.hpp"
#include "mcp/bucle.hpp"
#include "memoria/viva.hpp"
#include "modelo/json_lector.hpp"
#include "proyecto_temporal.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {
// Apart: the files of this folder build as one unit.
namespace mixtas {

using nlohmann::json;
using std::chrono::milliseconds;

// Reads 21 and writes twice it, then "fin".
const char* const ECO = R"J({"title":"Eco","functions":[{"id":"f1","name":"Main","body":[
  {"id":"d1","type":"declare","names":"n","varType":"Integer"},
  {"id":"r1","type":"input","target":"n","prompt":"Un número","required":true},
  {"id":"o1","type":"output","expr":"n * 2","newline":true},
  {"id":"o2","type":"output","expr":"\"fin\"","newline":true}]}]})J";
// An output without its expression: one finding.
const char* const HALLAZGO = R"J({"title":"Hallazgo","functions":[{"id":"f1","name":"Main","body":[
  {"id":"o1","type":"output","expr":"","newline":true}]}]})J";
// Double a text without end; the second writes it out at every turn.
const char* const DUPLICA = R"J({"title":"Duplica","functions":[{"id":"f1","name":"Main","body":[
  {"id":"d1","type":"declare","names":"s","varType":"String"},
  {"id":"a1","type":"assign","target":"s","expr":"\"xy\""},
  {"id":"w1","type":"while","cond":"verdadero","body":[
    {"id":"a2","type":"assign","target":"s","expr":"s + s"}]}]}]})J";
const char* const VORAZ = R"J({"title":"Voraz","functions":[{"id":"f1","name":"Main","body":[
  {"id":"d1","type":"declare","names":"s","varType":"String"},
  {"id":"a1","type":"assign","target":"s","expr":"\"xy\""},
  {"id":"w1","type":"while","cond":"verdadero","body":[
    {"id":"a2","type":"assign","target":"s","expr":"s + s"},
    {"id":"o1","type":"output","expr":"s","newline":true}]}]}]})J";
// An array of nine million numbers.
const char* const ARREGLO = R"J({"title":"Arreglo","functions":[{"id":"f1","name":"Main","body":[
  {"id":"d1","type":"declare","names":"v","varType":"Integer","isArray":true,"size":"9000000"},
  {"id":"a1","type":"assign","target":"v[1]","expr":"1"}]}]})J";
constexpr milliseconds HOLGADO{60000};
// The line of a run cut by its deadline (an endless loop whose every turn
// copies 2 MB, so that no step limit ends it first): short, so that a few
// dozen keep the test quick; far longer than reading its program takes.
constexpr milliseconds CORTO{20};

std::string ping(int id) { return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})"; }
std::string respuesta_ping(int id) { return R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","result":{}})"; }

std::string ejecutar(int id, const char* programa, const json& entradas = json::array(),
                     std::uint64_t max_pasos = 1000000000) {
    return prueba::llamada(id, "tolvani_ejecutar",
                           {{"programa", json::parse(programa)}, {"entradas", entradas}, {"max_pasos", max_pasos}});
}

// The tool's outcome in a reply to the request `id`: its result's text
// (read as JSON where it is), and whether the tool failed. Empty `falla`
// when the reply is one.
struct Resultado {
    std::string falla;
    bool es_error = false;
    std::string texto;
    json valor;
};
Resultado resultado(const std::string& linea, int id) {
    Resultado r;
    const auto v = leer_json(linea);
    if (!v || !v->contains("result") || (*v)["id"] != id) {
        r.falla = "no es el resultado de " + std::to_string(id) + ": " + linea.substr(0, 300);
        return r;
    }
    const json& res = (*v)["result"];
    r.es_error = res.value("isError", false);
    r.texto = res["content"][0]["text"].get<std::string>();
    if (auto t = leer_json(r.texto)) r.valor = std::move(*t);
    return r;
}

using Revisar = std::function<std::string(const std::string& respuesta, int id)>;

std::string terminada(const std::string& l, int id) {
    Resultado r = resultado(l, id);
    if (!r.falla.empty()) return r.falla;
    if (r.es_error || r.valor.value("estado", "") != "terminado" ||
        r.valor["salida"] != json::array({"42", "fin"}))
        return "la ejecución no terminó como debía: " + r.texto.substr(0, 300);
    return {};
}

std::string sin_memoria(const std::string& l, int id) {
    Resultado r = resultado(l, id);
    if (!r.falla.empty()) return r.falla;
    if (r.es_error || r.valor.value("estado", "") != "error" ||
        r.valor["error"].value("mensaje", "") != MENSAJE_SIN_MEMORIA)
        return "la ejecución no terminó por su memoria: " + r.valor["error"].dump() + " " + r.texto.substr(0, 100);
    return {};
}

// A run cut by its line's deadline: answered with its report, or, where the
// deadline fell before the run, with the tool's failure.
std::string sin_tiempo(const std::string& l, int id) {
    const std::string agotado = mensaje_tiempo_agotado(CORTO);
    Resultado r = resultado(l, id);
    if (!r.falla.empty()) return r.falla;
    if (r.es_error ? r.texto != agotado
                   : r.valor.value("estado", "") != "error" || r.valor["error"].value("mensaje", "") != agotado)
        return "la ejecución no terminó por su plazo: " + r.valor["error"].dump() + " " + r.texto.substr(0, 100);
    return {};
}

std::string valida(const std::string& l, int id) {
    Resultado r = resultado(l, id);
    if (!r.falla.empty()) return r.falla;
    if (r.es_error || r.valor.value("valido", false) != true) return "no es válido: " + r.texto.substr(0, 300);
    return {};
}

std::string con_hallazgos(const std::string& l, int id) {
    Resultado r = resultado(l, id);
    if (!r.falla.empty()) return r.falla;
    if (r.es_error || r.valor.value("valido", true) != false) return "no tiene hallazgos: " + r.texto.substr(0, 300);
    return {};
}

std::string casos_pasan(const std::string& l, int id) {
    Resultado r = resultado(l, id);
    if (!r.falla.empty()) return r.falla;
    if (r.es_error || r.valor.value("pasan", -1) != 2 || r.valor.value("total", -1) != 2)
        return "los casos no pasan: " + r.texto.substr(0, 300);
    return {};
}

std::string es_ping(const std::string& l, int id) {
    return l == respuesta_ping(id) ? std::string() : "no responde al ping " + std::to_string(id) + ": " + l;
}

// One kind of line: how many times it comes in the mix, its text from its
// first id, the ids it takes, the time its line has, and its replies' check.
struct Clase {
    const char* nombre;
    int veces;  // in the mix
    int ids;
    milliseconds tiempo;
    std::function<std::string(int)> linea;
    // The replies of the line whose first id is `id`; empty when they are right.
    std::function<std::string(const std::vector<std::string>&, int)> revisar;
};

// The replies of a line of one request, checked by `r`.
std::function<std::string(const std::vector<std::string>&, int)> una(Revisar r) {
    return [r](const std::vector<std::string>& respuestas, int id) -> std::string {
        if (respuestas.size() != 1) return std::to_string(respuestas.size()) + " respuestas";
        return r(respuestas[0], id);
    };
}

std::string error_sin_id(int codigo, const std::string& mensaje) {
    return R"({"error":{"code":)" + std::to_string(codigo) + R"(,"message":")" + mensaje +
           R"("},"id":null,"jsonrpc":"2.0"})";
}

// Where a line's deadline falls depends on the machine: while the line is
// read (one error for the whole line), in a batch's run (its report), or
// before a batch's next message (one error after the replies made). The run
// never ends before it.
std::function<std::string(const std::vector<std::string>&, int)> con_plazo(std::vector<Revisar> mensajes) {
    return [mensajes](const std::vector<std::string>& respuestas, int id) -> std::string {
        const std::string agotado = "Solicitud inválida: " + mensaje_tiempo_agotado(CORTO);
        const bool lote = mensajes.size() > 1;
        const std::string leida = lote ? error_sin_id(-32600, agotado)
                                       : R"({"error":{"code":-32600,"message":")" + agotado + R"("},"id":)" +
                                             std::to_string(id) + R"(,"jsonrpc":"2.0"})";
        if (respuestas.size() == 1 && respuestas[0] == leida) return {};
        if (!lote) return una(mensajes[0])(respuestas, id);
        if (respuestas.empty() || respuestas.size() > mensajes.size())
            return std::to_string(respuestas.size()) + " respuestas";
        const std::size_t hechas = respuestas.size() - 1;
        for (std::size_t i = 0; i < hechas; ++i)
            if (std::string f = mensajes[i](respuestas[i], id + static_cast<int>(i)); !f.empty()) return f;
        const std::string alto = error_sin_id(-32600, agotado + "; el lote se detuvo en el mensaje " +
                                                          std::to_string(hechas + 1) + " de " +
                                                          std::to_string(mensajes.size()) +
                                                          " (respuestas dadas antes: " + std::to_string(hechas) + ")");
        return respuestas.back() == alto ? std::string() : "el lote no se detuvo en su plazo: " + respuestas.back();
    };
}

// Every message of a batch answered, in order.
std::function<std::string(const std::vector<std::string>&, int)> todas(std::vector<Revisar> mensajes) {
    return [mensajes](const std::vector<std::string>& respuestas, int id) -> std::string {
        if (respuestas.size() != mensajes.size()) return std::to_string(respuestas.size()) + " respuestas";
        for (std::size_t i = 0; i < mensajes.size(); ++i)
            if (std::string f = mensajes[i](respuestas[i], id + static_cast<int>(i)); !f.empty()) return f;
        return {};
    };
}

std::vector<Clase> clases() {
    const json veintiuno = json::array({"21"});
    const json casos = json::array({{{"entradas", veintiuno}, {"salida_esperada", {"42", "fin"}}},
                                    {{"entradas", {"5"}}, {"salida_esperada", {"10", "fin"}}}});
    return {
        {"ping", 20, 1, HOLGADO, ping, una(es_ping)},
        {"línea en blanco", 10, 0, HOLGADO, [](int) { return std::string(" \t "); }, todas({})},
        {"notificación", 10, 0, HOLGADO,
         [](int) { return std::string(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"); }, todas({})},
        {"JSON inválido", 10, 1, HOLGADO,
         [](int id) { return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":)"; },
         [](const std::vector<std::string>& r, int) -> std::string {
             if (r.size() == 1 && r[0].starts_with(R"({"error":{"code":-32700,)") &&
                 r[0].ends_with(R"("id":null,"jsonrpc":"2.0"})"))
                 return {};
             return "no es un error de JSON: " + (r.empty() ? std::string() : r[0]);
         }},
        {"ejecución", 20, 1, HOLGADO, [=](int id) { return ejecutar(id, ECO, veintiuno); }, una(terminada)},
        {"sin memoria: texto", 12, 1, HOLGADO, [](int id) { return ejecutar(id, DUPLICA); }, una(sin_memoria)},
        {"sin memoria: salida", 12, 1, HOLGADO, [](int id) { return ejecutar(id, VORAZ); }, una(sin_memoria)},
        {"sin memoria: arreglo", 20, 1, HOLGADO, [](int id) { return ejecutar(id, ARREGLO); }, una(sin_memoria)},
        {"plazo", 20, 1, CORTO, [](int id) { return ejecutar(id, prueba::CICLO_LENTO.c_str()); },
         con_plazo({sin_tiempo})},
        {"validación", 20, 1, HOLGADO,
         [](int id) { return prueba::llamada(id, "tolvani_validar", {{"programa", json::parse(ECO)}}); }, una(valida)},
        {"validación con hallazgos", 20, 1, HOLGADO,
         [](int id) { return prueba::llamada(id, "tolvani_validar", {{"programa", json::parse(HALLAZGO)}}); },
         una(con_hallazgos)},
        {"casos", 20, 1, HOLGADO,
         [=](int id) {
             return prueba::llamada(id, "tolvani_probar_casos", {{"programa", json::parse(ECO)}, {"casos", casos}});
         },
         una(casos_pasan)},
        {"lote", 20, 3, HOLGADO,
         [=](int id) {
             return "[" + ping(id) + "," +
                    prueba::llamada(id + 1, "tolvani_validar", {{"programa", json::parse(ECO)}}) + "," +
                    ejecutar(id + 2, ECO, veintiuno) + "]";
         },
         todas({es_ping, valida, terminada})},
        {"lote sin memoria", 12, 3, HOLGADO,
         [](int id) {
             return "[" + ejecutar(id, ARREGLO) + "," + ping(id + 1) + "," + ejecutar(id + 2, DUPLICA) + "]";
         },
         todas({sin_memoria, es_ping, sin_memoria})},
        {"lote con plazo", 12, 2, CORTO,
         [](int id) { return "[" + ejecutar(id, prueba::CICLO_LENTO.c_str()) + "," + ping(id + 1) + "]"; },
         con_plazo({sin_tiempo, es_ping})},
    };
}

// The input of the server, one line at a time: `antes(i)` is called as the
// server asks for line i (after every reply to the line before is written),
// and with the number of lines as it finds the input's end.
class Entrada : public std::streambuf {
public:
    Entrada(std::vector<std::string>& lineas, std::function<void(std::size_t)> antes)
        : lineas_(lineas), antes_(std::move(antes)) {}

protected:
    int_type underflow() override {
        if (gptr() != egptr()) return traits_type::to_int_type(*gptr());
        if (siguiente_ > lineas_.size()) return traits_type::eof();
        antes_(siguiente_);
        if (siguiente_ == lineas_.size()) {
            ++siguiente_;
            return traits_type::eof();
        }
        std::string& l = lineas_[siguiente_++];
        setg(l.data(), l.data(), l.data() + l.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::vector<std::string>& lineas_;
    std::function<void(std::size_t)> antes_;
    std::size_t siguiente_ = 0;
};

TEST(LineasMixtas, UnServidorVuelveALaMemoriaConQueEmpezo) {
    prueba::ProyectoTemporal proyecto;
    ::setenv("TOLVANI_RAIZ", proyecto.raiz().c_str(), 1);
    const std::size_t antes_memoria = presupuesto_memoria();
    const milliseconds antes_tiempo = tiempo_peticion();
    // A small memory keeps the runs that fill it quick; each line still has
    // what a run like these needs, with room to spare.
    fijar_presupuesto_memoria(std::size_t{32} << 20);

    // Every kind once to start (the first use of a path may build what it
    // keeps for good), then a few hundred
    // lines of every kind in an order mixed once and for all: the costly
    // runs, those that fill their memory, a dozen times each.
    const std::vector<Clase> tipos = clases();
    std::vector<std::size_t> orden;
    for (std::size_t t = 0; t < tipos.size(); ++t) orden.push_back(t);
    std::vector<std::size_t> mezcla;
    for (std::size_t t = 0; t < tipos.size(); ++t) mezcla.insert(mezcla.end(), tipos[t].veces, t);
    std::shuffle(mezcla.begin(), mezcla.end(), std::mt19937(20251215));
    const std::size_t PRIMERAS = orden.size();
    orden.insert(orden.end(), mezcla.begin(), mezcla.end());

    // Ids of six digits all: no line of the mix is longer than the same kind
    // at the start by a digit (the server keeps its line's buffer).
    std::vector<std::string> lineas;
    std::vector<int> primer_id;
    std::vector<milliseconds> tiempos;
    int id = 100000;
    for (std::size_t t : orden) {
        lineas.push_back(tipos[t].linea(id) + "\n");
        primer_id.push_back(id);
        tiempos.push_back(tipos[t].tiempo);
        id += std::max(tipos[t].ids, 1);
    }

    const std::filesystem::path archivo = proyecto.base() / "respuestas.txt";
    std::ofstream salida(archivo, std::ios::binary);
    salida << "-\n";  // the stream's buffer is made before anything is measured
    std::vector<std::size_t> vivas;
    vivas.reserve(lineas.size() + 1);

    Entrada entrada(lineas, [&](std::size_t i) {
        // Each line's replies go after a mark that names it.
        salida << '#' << i << '\n';
        vivas.push_back(memoria_viva());
        if (i < tiempos.size()) fijar_tiempo_peticion(tiempos[i]);
    });
    std::istream in(&entrada);
    std::ostringstream errores;
    const auto t0 = std::chrono::steady_clock::now();
    const int codigo = ejecutar_servidor_mcp(in, salida, errores);
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    salida.close();
    fijar_tiempo_peticion(antes_tiempo);
    fijar_presupuesto_memoria(antes_memoria);
    ::unsetenv("TOLVANI_RAIZ");
    EXPECT_EQ(codigo, 0);
    ASSERT_EQ(vivas.size(), lineas.size() + 1);

    // The replies, each line's after its mark.
    std::vector<std::vector<std::string>> respuestas(lineas.size());
    {
        std::ifstream f(archivo, std::ios::binary);
        std::string l;
        std::size_t actual = SIZE_MAX;
        while (std::getline(f, l)) {
            if (l.starts_with('#')) {
                actual = std::stoul(l.substr(1));
                continue;
            }
            if (actual < respuestas.size()) respuestas[actual].push_back(l);
        }
    }
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        const Clase& c = tipos[orden[i]];
        const std::string falla = c.revisar(respuestas[i], primer_id[i]);
        EXPECT_EQ(falla, "") << "línea " << i << " (" << c.nombre << "): " << lineas[i].substr(0, 200);
    }

    // The live heap as the server asks for each line of the mix, and as it
    // finds the input's end. The count is exact there: every thread a line
    // started has ended and folded its own count in, and the caller's is
    // read as it stands; the server's line buffer is as long as the opening
    // lines left it. The slack is for a table built once, the first time the
    // mix takes a path the opening lines did not (where a deadline falls
    // changes with the machine). Every kind comes ten times at least: one
    // that left some 400 bytes each time would pass it.
    constexpr std::size_t HOLGURA = 4 << 10;
    const std::size_t inicio = vivas[PRIMERAS];
    const auto mayor = std::max_element(vivas.begin() + static_cast<std::ptrdiff_t>(PRIMERAS), vivas.end());
    std::printf("[viva] %zu líneas en %.1f s: %zu bytes al empezar la mezcla, %zu al terminarla, %zu a lo más\n",
                lineas.size(), segundos, inicio, vivas.back(), *mayor);
    EXPECT_LE(vivas.back(), inicio + HOLGURA);
    const auto i = static_cast<std::size_t>(mayor - vivas.begin());
    EXPECT_LE(*mayor, inicio + HOLGURA) << "tras la línea " << i - 1 << " (" << tipos[orden[i - 1]].nombre << ")";
}

}  // namespace mixtas
}  // namespace
}  // namespace tolvani
