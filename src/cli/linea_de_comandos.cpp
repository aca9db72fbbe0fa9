#include "cli/linea_de_comandos.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iostream>
#include <memory>

#include "mcp/bucle.hpp"
#include "ejecucion/presupuesto.hpp"
#include "ejecucion/sin_ventana.hpp"
#include "interprete/memoria.hpp"
#include "memoria/viva.hpp"
#include "modelo/cota.hpp"
#include "texto/lista.hpp"
#include "modelo/arbol.hpp"
#include "modelo/documento.hpp"
#include "modelo/json_escritor.hpp"
#include "modelo/lectura.hpp"
#include "texto/texto.hpp"
#include "validacion/validacion.hpp"
#include "exportar/pseudocodigo.hpp"

namespace tolvani {

const char* const TEXTO_USO =
    "tolvani [archivo.tolvani]                abre la aplicación\n"
    "  --validar ARCHIVO                      revisa el diagrama (JSON)\n"
    "  --ejecutar ARCHIVO [--entradas \"a,b\"] [--funcion NOMBRE] [--max-pasos N]   lo ejecuta sin ventana (JSON);\n"
    "                                         con --funcion corre sólo esa función (sus parámetros van primero en --entradas)\n"
    "  --pseudocodigo ARCHIVO                 imprime el pseudocódigo\n"
    "  --mcp                                  servidor MCP por stdio (para IAs)\n";

namespace {

constexpr std::uint64_t MAX_PASOS_POR_OMISION = 20000;

// Written by the one-pass writer, which gives the same bytes as the library's
// dump (a run's report holds thousands of trace lines), a piece at a time.
void imprimir(std::ostream& salida, const nlohmann::json& valor, bool bonito) {
    volcar_json_a(salida, valor, bonito);
    salida << '\n';
    salida.flush();
}

nlohmann::json reporte_de_falla(const std::string& mensaje) {
    return {{"errores", nlohmann::json::array({{{"error", mensaje}}})}, {"valido", false}};
}

// A cota without a deadline, of `memoria` bytes charged, within what the
// process may hold.
Cota cota_de_memoria(std::size_t memoria) {
    return Cota(Cota::Reloj::time_point::max(), std::chrono::milliseconds(0), memoria, limite_proceso());
}

// The command's memory budget less the process's own and `retenido` (none
// left when they take it all).
std::size_t memoria_sin(std::size_t retenido) {
    const std::size_t total = presupuesto_memoria();
    return total - std::min(total, RESERVA_PROCESO + retenido);
}

// Findings as JSON objects; errores_a_json already lists them by block id in
// byte order, the order every report shows. What validating holds (each
// expression's tree among it) is bounded by `memoria`; past it the
// validation throws CotaAgotada.
nlohmann::json errores_ordenados(const Programa& programa, std::size_t memoria) {
    Cota cota = cota_de_memoria(memoria);
    return errores_a_json(validar_programa(programa, cota), programa);
}

// `retenido`: what the program read holds, which the run's memory budget
// leaves to it beside the process's own. The run shares the program, as a
// protocol request's run by path does, so both give it the same memory.
int modo_ejecutar(const std::shared_ptr<const Programa>& compartido, const nlohmann::json& errores,
                  std::size_t retenido, const std::vector<std::string>& args, std::ostream& salida) {
    const Programa& programa = *compartido;
    if (!errores.empty()) {
        imprimir(salida, {{"errores", errores}, {"valido", false}}, true);
        return 1;
    }
    std::vector<std::string> entradas;
    std::optional<std::string> funcion;
    std::uint64_t limite = MAX_PASOS_POR_OMISION;
    for (std::size_t i = 2; i < args.size();) {
        const std::string& a = args[i];
        bool hay_valor = i + 1 < args.size();
        if (a == "--funcion") {
            funcion = hay_valor ? std::optional<std::string>(args[i + 1]) : std::nullopt;
            i += 2;
        } else if (a == "--max-pasos") {
            if (hay_valor) {
                if (auto n = leer_max_pasos(args[i + 1])) limite = *n;
            }
            i += 2;
        } else if (a == "--entradas") {
            entradas = hay_valor ? leer_entradas(args[i + 1]) : std::vector<std::string>{};
            i += 2;
        } else {
            i += 1;
        }
    }
    if (funcion && !buscar_funcion(programa.functions, *funcion)) {
        imprimir(salida, reporte_de_falla(rellenar("No existe la función '{}'", {*funcion})), false);
        return 1;
    }
    const MemoriaAcotada memoria(memoria_sin(retenido));
    // The report is written within what the process may hold, as the run ran.
    Cota cota = cota_de_memoria(SIZE_MAX);
    nlohmann::json reporte = ejecutar_sin_ventana(compartido, entradas, limite, funcion, &cota);
    bool terminado = reporte["estado"] == "terminado";
    imprimir(salida, reporte, true);
    return terminado ? 0 : 1;
}

}  // namespace

std::optional<std::uint64_t> leer_max_pasos(const std::string& texto) {
    std::string_view s = texto;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return n;
}

std::vector<std::string> leer_entradas(const std::string& texto) {
    std::vector<std::string> r;
    for (const std::string& pieza : dividir_lista(texto)) {
        std::string t = recortar(pieza);
        if (contar_escalares(t) >= 2 && (t.front() == '\'' || t.front() == '"') && t.back() == t.front())
            t = t.substr(1, t.size() - 2);
        r.push_back(std::move(t));
    }
    return r;
}

nlohmann::json lista_funciones_cli(const std::vector<Funcion>& funciones) {
    nlohmann::json r = nlohmann::json::array();
    for (const Funcion& f : funciones) {
        r.push_back({{"bloques", contar_bloques(f.body)},
                     {"nombre", f.name},
                     {"parametros", f.params.size()}});
    }
    return r;
}

namespace {

int modo_de_archivo(const std::string& modo, const std::vector<std::string>& args, std::ostream& salida) {
    const std::string& ruta = args[1];
    std::string texto, error;
    // A path with a control character is not even looked up.
    const std::optional<std::string> rechazo = rechazo_ruta_externa(ruta, "La ruta");
    if (rechazo || !leer_texto_utf8(ruta, texto, error, {.tuberias = true})) {
        imprimir(salida, reporte_de_falla(rellenar("No se pudo leer {}: {}", {ruta, rechazo.value_or(error)})), false);
        return 1;
    }
    // What the program holds is measured, so that validating and running it
    // get the command's memory less that; reading it is bounded only by the
    // command's whole memory, as the process really holds it. The text goes
    // once read.
    Cota lectura = cota_de_memoria(presupuesto_memoria());
    auto leido = leer_programa(texto, lectura);
    std::string().swap(texto);
    if (!leido.programa) {
        imprimir(salida, reporte_de_falla(leido.error), false);
        return 1;
    }
    const auto compartido = std::make_shared<const Programa>(std::move(*leido.programa));
    const Programa& programa = *compartido;
    const std::size_t retenido = lectura.usada();
    if (modo == "--pseudocodigo") {
        // Its lines and its text within the command's memory beside the
        // program: a program nested deep writes each of its blocks' lines
        // behind hundreds of blanks.
        Cota cota = cota_de_memoria(memoria_sin(retenido));
        salida << pseudocodigo_programa(programa, SIZE_MAX, cota) << '\n';
        salida.flush();
        return 0;
    }
    nlohmann::json hallazgos = errores_ordenados(programa, memoria_sin(retenido));
    if (modo == "--validar") {
        bool valido = hallazgos.empty();
        imprimir(salida,
                 {{"errores", hallazgos},
                  {"funciones", lista_funciones_cli(programa.functions)},
                  {"valido", valido}},
                 true);
        return valido ? 0 : 1;
    }
    return modo_ejecutar(compartido, hallazgos, retenido, args, salida);
}

}  // namespace

std::optional<int> ejecutar_linea_de_comandos(const std::vector<std::string>& args, std::istream& entrada,
                                              std::ostream& salida, std::ostream& errores) {
    if (args.empty()) return std::nullopt;
    const std::string& modo = args[0];
    if (modo == "--mcp") return ejecutar_servidor_mcp(entrada, salida, errores);
    if (modo == "--help" || modo == "--ayuda") {
        salida << TEXTO_USO;
        salida.flush();
        return 0;
    }
    if (modo != "--validar" && modo != "--ejecutar" && modo != "--pseudocodigo") return std::nullopt;

    if (args.size() < 2) {
        errores << "Falta el archivo .tolvani (tolvani --ayuda)\n";
        errores.flush();
        return 2;
    }
    // Running out of memory ends the command with its report, never the process.
    // Whatever structure its work builds, the process holds no more than its
    // memory.
    const LimiteProceso limite(limite_de_servicio(), residente_de_servicio());
    asignador_de_servicio();
    try {
        return modo_de_archivo(modo, args, salida);
    } catch (const std::bad_alloc&) {
        imprimir(salida, reporte_de_falla(MENSAJE_SIN_MEMORIA), false);
        return 1;
    } catch (const CotaAgotada& e) {
        // Validation or pseudocode past the command's memory: --validar and
        // --pseudocodigo say the program is too big, as the protocol server
        // does; --ejecutar keeps a run's words.
        imprimir(salida, reporte_de_falla(modo == "--ejecutar" ? MENSAJE_SIN_MEMORIA : e.mensaje()), false);
        return 1;
    }
}

std::optional<int> ejecutar_linea_de_comandos(const std::vector<std::string>& args) {
    return ejecutar_linea_de_comandos(args, std::cin, std::cout, std::cerr);
}

}  // namespace tolvani
