#include "agente/modelos.hpp"

#include "agente/bucle.hpp"
#include "agente/cliente.hpp"
#include "agente/llave.hpp"
#include "app/plataforma.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

ResultadoModelos traer_modelos(const std::string& llave) {
    auto hecho = cliente_http();
    if (auto* e = std::get_if<std::string>(&hecho)) return *e;
    ClienteHttp& cliente = std::get<ClienteHttp>(hecho);
    // A key that would break a header line never reaches one.
    if (!llave_valida(llave)) return std::string("La llave contiene caracteres no válidos.");
    auto r = cliente.enviar("/v1/models?limit=100", cabeceras_base(llave), std::nullopt,
                            cliente.config().tiempo_modelos);
    if (std::holds_alternative<std::string>(r)) return error_sin_conexion();
    const RespuestaHttp& resp = std::get<RespuestaHttp>(r);
    const nlohmann::json cuerpo = leer_cuerpo(resp.cuerpo);
    if (resp.estado != 200)
        return mensaje_error_api(static_cast<std::uint16_t>(resp.estado), mensaje_de_cuerpo(cuerpo));
    std::vector<ModeloDisponible> lista;
    if (cuerpo.is_object()) {
        auto d = cuerpo.find("data");
        if (d != cuerpo.end() && d->is_array())
            for (const auto& e : *d)
                if (auto m = leer_lista_modelos(e)) lista.push_back(std::move(*m));
    }
    if (lista.empty()) return std::string("La API key funciona, pero Anthropic no ofrece ningún modelo a su cuenta.");
    return ModelosRecibidos{llave, std::move(lista)};
}

}  // namespace

std::optional<ModeloDisponible> leer_lista_modelos(const nlohmann::json& e) {
    if (!e.is_object()) return std::nullopt;
    auto id = e.find("id");
    if (id == e.end() || !id->is_string()) return std::nullopt;
    ModeloDisponible m{id->get<std::string>(), {}};
    auto nombre = e.find("display_name");
    m.nombre = (nombre != e.end() && nombre->is_string()) ? nombre->get<std::string>() : m.id;
    return m;
}

void hilo_modelos(Emisor<ResultadoModelos> resultado, const std::string& llave) {
    resultado.enviar(traer_modelos(llave));
    despertar_interfaz();
}

void pedir_modelos(Aplicacion& app, const std::string& llave) {
    auto& ea = app.estado_agente;
    auto [emisor, receptor] = crear_canal<ResultadoModelos>();
    ea.receptor_modelos = std::move(receptor);
    ea.mensaje_llave.reset();
    auto datos = std::make_shared<std::pair<Emisor<ResultadoModelos>, std::string>>(std::move(emisor), llave);
    lanzar_hilo([datos] { hilo_modelos(std::move(datos->first), datos->second); });
}

std::string elegir_modelo(const std::string& actual, const std::vector<ModeloDisponible>& lista) {
    const std::string t = recortar(actual);
    bool hay_preferido = false;
    for (const auto& m : lista) {
        if (m.id == t) return t;
        hay_preferido = hay_preferido || m.id == MODELO_PREFERIDO;
    }
    if (hay_preferido || lista.empty()) return MODELO_PREFERIDO;
    return lista.front().id;
}

void aplicar_lista_modelos(Aplicacion& app) {
    auto& ea = app.estado_agente;
    if (!ea.receptor_modelos) return;
    auto r = ea.receptor_modelos->intentar_recibir();
    if (!r) {
        // A worker that could not start leaves a closed, empty channel.
        if (!ea.receptor_modelos->abierto() && !(r = ea.receptor_modelos->intentar_recibir())) {
            ea.receptor_modelos.reset();
            return;
        }
        if (!r) {
            app.puertos.ventana->pedir_repintado(REPINTADO_MODELOS);
            return;
        }
    }
    ea.receptor_modelos.reset();
    if (auto* fallo = std::get_if<std::string>(&*r)) {
        ea.mensaje_llave = *fallo;
        return;
    }
    auto& recibidos = std::get<ModelosRecibidos>(*r);
    if (!ea.llave || *ea.llave != recibidos.llave) {
        if (!guardar_llave_recibida(app, recibidos.llave)) return;
    }
    ea.modelo = elegir_modelo(ea.modelo, recibidos.modelos);
    ea.modelos = std::move(recibidos.modelos);
}

void enviar_formulario_llave(Aplicacion& app) {
    auto& ea = app.estado_agente;
    const std::string llave = recortar(ea.texto_llave);
    if (llave.empty() || ea.receptor_modelos) return;
    if (!llave_valida(llave)) {
        ea.mensaje_llave = "La llave contiene caracteres no válidos.";
        return;
    }
    pedir_modelos(app, llave);
}

}  // namespace tolvani
