#include "interprete/llamadas.hpp"

#include "modelo/texto.hpp"

namespace tolvani {

std::optional<std::size_t> indice_funcion(const std::vector<Funcion>& funciones, std::string_view nombre) {
    const std::string buscado = minusculas(nombre);
    for (std::size_t i = 0; i < funciones.size(); ++i)
        if (minusculas(funciones[i].name) == buscado) return i;
    return std::nullopt;
}

std::optional<std::size_t> indice_funcion(Interprete& it, std::string_view nombre) {
    return indice_funcion(it.programa.functions, nombre);
}

ResultadoEjecucion<std::vector<Contenido>> enlazar_argumentos(Interprete&, std::size_t,
                                                              const std::vector<Expresion>&) {
    return fallar(FalloEjecucion("sin implementar"));
}

ResultadoEjecucion<Contenido> llamar_funcion(Interprete&, std::size_t, std::vector<Contenido>) {
    return fallar(FalloEjecucion("sin implementar"));
}

ResultadoEjecucion<Hecho> pausar_en_bloque(Interprete&, const std::string&) { return Hecho{}; }

ResultadoEjecucion<Valor> pedir_dato(Interprete&, const std::string&, const std::string&, TipoDato,
                                     const std::string&) {
    return fallar(FalloEjecucion::detenido());
}

void enviar_traza(Interprete&, std::string, const std::string&, TipoTraza) {}

std::vector<VariableVista> instantanea_variables(Interprete&, const Ambito&) { return {}; }

void hilo_ejecucion(Emisor<Evento>, Receptor<Comando>, Programa, std::optional<std::string>, std::uint64_t) {}

void BorrarCacheInterprete::operator()(CacheInterprete*) const {}

std::string id_inicio(const Funcion& f) { return f.id + ":start"; }
std::string id_fin(const Funcion& f) { return f.id + ":end"; }

}  // namespace tolvani
