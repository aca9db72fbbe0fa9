#include "interprete/llamadas.hpp"

#include <atomic>
#include <new>
#include <stdexcept>

#include "interprete/evaluar.hpp"
#include "interprete/bloques.hpp"
#include "interprete/cache.hpp"
#include "interprete/interno.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

constexpr std::size_t MAX_MARCOS = 400;

const char* const MSG_DESBORDAMIENTO = "Desbordamiento de pila: más de {} llamadas anidadas (¿recursión infinita?)";
const char* const MSG_SIN_MEMORIA = MENSAJE_SIN_MEMORIA;

FalloEjecucion mensaje(std::string_view plantilla, std::initializer_list<std::string_view> args) {
    return FalloEjecucion(rellenar(plantilla, args));
}

std::string texto_entero(std::uint64_t n) { return entero_a_texto(static_cast<std::int64_t>(n)); }

}  // namespace

std::string id_inicio(const Funcion& f) { return f.id + ":start"; }
std::string id_fin(const Funcion& f) { return f.id + ":end"; }

// ---------------------------------------------------------------------------
// Function lookup

std::optional<std::size_t> indice_funcion(const std::vector<Funcion>& funciones, std::string_view nombre) {
    const Funcion* f = buscar_funcion(funciones, nombre);
    if (f == nullptr) return std::nullopt;
    return static_cast<std::size_t>(f - funciones.data());
}

std::optional<std::size_t> indice_funcion(Interprete& it, std::string_view nombre) {
    auto& c = cache_de(it);
    if (!c.funciones_listas) {
        for (std::size_t i = 0; i < it.programa.functions.size(); ++i)
            c.funciones.try_emplace(minusculas(it.programa.functions[i].name), i);
        c.funciones_listas = true;
    }
    if (auto e = c.funciones_por_texto.find(nombre); e != c.funciones_por_texto.end()) return e->second;
    std::optional<std::size_t> r;
    if (auto e = c.funciones.find(clave_funcion(nombre)); e != c.funciones.end()) r = e->second;
    if (c.funciones_por_texto.size() >= CacheInterprete::MAXIMO) c.funciones_por_texto.clear();
    c.funciones_por_texto.emplace(std::string(nombre), r);
    return r;
}

// ---------------------------------------------------------------------------
// Events

void enviar_traza(Interprete& it, std::string texto, const std::string& bloque, TipoTraza tipo) {
    std::string funcion;
    if (!it.pila.empty()) funcion = it.programa.functions[it.pila.back().funcion].name;
    anotar_traza(it, texto.size());
    // Published with the next pause (or whatever stops the run next), so a
    // step costs the controller one hand-off.
    it.eventos.enviar_despues(evento::Traza{std::move(texto), bloque, std::move(funcion), tipo});
}

namespace {

// Fills `v` with the pause view of `var`, reusing the storage it already has.
void llenar_vista(Interprete& it, const Variable& var, VariableVista& v) {
    v.nombre = var.nombre;
    v.tipo = var.tipo;
    if (const auto* valor = std::get_if<Valor>(&var.contenido)) {
        if (!var.texto) var.texto = valor_a_texto_citado(*valor);
        v.valor = *var.texto;
        v.elementos = TextosElementos();
        v.es_arreglo = false;
    } else if (const auto* arreglo = std::get_if<Arreglo>(&var.contenido)) {
        const TextosElementos& textos = textos_arreglo(it, *arreglo);
        if (!v.elementos.comparte(textos)) v.elementos = textos;
        if (!v.valor) v.valor.emplace();
        v.valor->assign("[");
        *v.valor += entero_a_texto(static_cast<std::int64_t>(arreglo->size()));
        *v.valor += ']';
        v.es_arreglo = true;
    } else {
        v.valor.reset();
        v.elementos = TextosElementos();
        v.es_arreglo = var.es_arreglo;
    }
}

void llenar_variables(Interprete& it, const Ambito& ambito, std::vector<VariableVista>& vista) {
    std::size_t n = 0;
    for (const auto& clave : ambito.orden) {
        auto e = ambito.variables.find(clave);
        if (e == ambito.variables.end()) continue;
        if (n == vista.size()) vista.emplace_back();
        llenar_vista(it, e->second, vista[n]);
        ++n;
    }
    vista.erase(vista.begin() + static_cast<std::ptrdiff_t>(n), vista.end());
}

// More snapshots than the controller keeps (the current and the previous
// pause), so that one is usually free again when the next pause comes.
constexpr std::size_t MAX_INSTANTANEAS = 4;

PilaVista instantanea_pila(Interprete& it) {
    auto& c = cache_de(it);
    auto& reserva = c.instantaneas;
    std::shared_ptr<PilaVista::Niveles>* libre = nullptr;
    for (std::size_t k = 0; k < reserva.size() && !libre; ++k) {
        auto& candidata = reserva[(c.siguiente_instantanea + k) % reserva.size()];
        if (candidata.use_count() == 1) libre = &candidata;
    }
    if (libre) {
        // Pairs with the release of the last other owner (possibly the
        // controller's thread), so the snapshot may be written in place.
        std::atomic_thread_fence(std::memory_order_acquire);
    } else if (reserva.size() < MAX_INSTANTANEAS) {
        libre = &reserva.emplace_back(std::make_shared<PilaVista::Niveles>());
    } else {
        // Someone keeps all of them: the oldest stays theirs.
        libre = &reserva[c.siguiente_instantanea % reserva.size()];
        *libre = std::make_shared<PilaVista::Niveles>();
    }
    c.siguiente_instantanea = static_cast<std::size_t>(libre - reserva.data()) + 1;
    auto& niveles = **libre;
    niveles.resize(it.pila.size());
    std::size_t k = 0;
    for (const auto& a : it.pila) {
        AmbitoVista& vista = niveles[k++];
        vista.funcion = it.programa.functions[a.funcion].name;
        vista.llamada = a.llamada;
        llenar_variables(it, a, vista.variables);
    }
    return PilaVista(std::shared_ptr<const PilaVista::Niveles>(*libre));
}

}  // namespace

std::vector<VariableVista> instantanea_variables(Interprete& it, const Ambito& ambito) {
    std::vector<VariableVista> vista;
    vista.reserve(ambito.orden.size());
    llenar_variables(it, ambito, vista);
    return vista;
}

namespace {

// The answer to a breakpoint condition, evaluated in the running frame
// without disturbing the program's random sequence.
std::variant<bool, std::string> evaluar_en_pausa(Interprete& it, const std::string& texto) {
    auto arbol = analizar_en_cache(it, texto);
    if (!arbol.ok()) return arbol.error().mensaje;
    const std::uint64_t aleatorio = it.estado_aleatorio;
    it.en_condicion = true;
    auto r = evaluar_expresion(it, **arbol);
    it.en_condicion = false;
    it.estado_aleatorio = aleatorio;
    if (!r.ok()) {
        if (r.error().es_detenido()) return std::string("interrumpida");
        return r.error().mensaje;
    }
    if (const auto* b = std::get_if<Logico>(&r.valor())) return *b;
    return rellenar("debe ser Lógica, se obtuvo {}", {nombre_tipo_valor(r.valor())});
}

}  // namespace

ResultadoEjecucion<Hecho> pausar_en_bloque(Interprete& it, const std::string& id) {
    it.bloque_actual = id;
    std::string funcion;
    if (!it.pila.empty()) funcion = it.programa.functions[it.pila.back().funcion].id;
    if (!it.eventos.enviar(evento::Pausa{id, std::move(funcion), instantanea_pila(it)}))
        return fallar(FalloEjecucion::detenido());
    for (;;) {
        auto c = it.comandos.recibir();
        if (!c) return fallar(FalloEjecucion::detenido());
        if (std::holds_alternative<comando::Continuar>(*c)) {
            it.bloque_actual = id;
            return Hecho{};
        }
        if (auto* ev = std::get_if<comando::Evaluar>(&*c)) {
            auto respuesta = evaluar_en_pausa(it, ev->texto);
            if (!it.eventos.enviar(evento::RespuestaEvaluacion{std::move(respuesta)}))
                return fallar(FalloEjecucion::detenido());
        }
        // An Entrada at a pause is dropped.
    }
}

ResultadoEjecucion<Valor> solicitar_valor(Interprete& it, const std::string& bloque, const std::string& destino,
                                          const std::string& mensaje, TipoDato tipo, bool requerido) {
    std::optional<std::string> error;
    for (;;) {
        if (!it.eventos.enviar(evento::PedirDato{SolicitudEntrada{bloque, destino, mensaje, error, requerido, tipo}}))
            return fallar(FalloEjecucion::detenido());
        std::optional<std::string> respuesta;
        while (!respuesta) {
            auto c = it.comandos.recibir();
            if (!c) return fallar(FalloEjecucion::detenido());
            if (auto* e = std::get_if<comando::Entrada>(&*c)) respuesta = std::move(e->texto);
            // Continuar and Evaluar are dropped while an answer is awaited.
        }
        const std::string& texto = *respuesta;
        if (!recortar(texto).empty() || (tipo == TipoDato::String && !texto.empty())) {
            auto v = convertir_entrada(texto, tipo);
            if (v.ok()) return std::move(v).valor();
            error = std::move(v).error();
            continue;
        }
        if (requerido) {
            error = "Este dato es requerido";
            continue;
        }
        switch (tipo) {
            case TipoDato::Integer: return Valor(Entero{0});
            case TipoDato::Real: return Valor(Real{0.0});
            case TipoDato::String: return Valor(Cadena{});
            case TipoDato::Boolean: return Valor(Logico{false});
        }
        return Valor(Entero{0});
    }
}

ResultadoEjecucion<Valor> pedir_dato(Interprete& it, const std::string& bloque, const std::string& destino,
                                     TipoDato tipo, const std::string& mensaje) {
    return solicitar_valor(it, bloque, destino, mensaje, tipo, true);
}

// ---------------------------------------------------------------------------
// Calls

ResultadoEjecucion<std::vector<Contenido>> enlazar_argumentos(Interprete& it, std::size_t funcion,
                                                              const std::vector<Expresion>& argumentos) {
    const Funcion& f = it.programa.functions[funcion];
    if (argumentos.size() != f.params.size())
        return fallar(mensaje("'{}' espera {} argumento(s) pero recibió {}",
                              {f.name, texto_entero(f.params.size()), texto_entero(argumentos.size())}));
    std::vector<Contenido> lista;
    lista.reserve(argumentos.size());
    for (std::size_t k = 0; k < argumentos.size(); ++k) {
        const Param& p = f.params[k];
        const Expresion& e = argumentos[k];
        if (p.isArray) {
            const auto* var = e.como<Expresion::Var>();
            if (!var) return fallar(mensaje("El parámetro '{}' requiere una variable arreglo", {p.name}));
            auto v = buscar_variable(it, var->nombre);
            if (!v.ok()) return fallar(std::move(v).error());
            const Variable& variable = *v.valor();
            const auto* arreglo = std::get_if<Arreglo>(&variable.contenido);
            if (!arreglo) return fallar(mensaje("'{}' no es un arreglo", {var->nombre}));
            if (variable.tipo != p.type)
                return fallar(mensaje("El arreglo '{}' es {} pero '{}' espera {}",
                                      {var->nombre, nombre_tipo_dato(variable.tipo), p.name,
                                       nombre_tipo_dato(p.type)}));
            lista.emplace_back(*arreglo);
        } else {
            auto v = evaluar_expresion(it, e);
            if (!v.ok()) return fallar(std::move(v).error());
            lista.emplace_back(std::move(v).valor());
        }
    }
    return lista;
}

ResultadoEjecucion<Contenido> llamar_funcion(Interprete& it, std::size_t funcion, std::vector<Contenido> argumentos) {
    if (it.pila.size() >= MAX_MARCOS) return fallar(mensaje(MSG_DESBORDAMIENTO, {texto_entero(MAX_MARCOS)}));
    // The program never changes during a run, so the function is used in
    // place rather than copied for every call.
    const Funcion& f = it.programa.functions[funcion];
    it.llamadas += 1;
    Ambito ambito;
    ambito.llamada = it.llamadas;
    ambito.funcion = funcion;
    for (std::size_t k = 0; k < f.params.size(); ++k) {
        const Param& p = f.params[k];
        Contenido arg = k < argumentos.size() ? std::move(argumentos[k]) : Contenido(SinValor{});
        if (auto* valor = std::get_if<Valor>(&arg)) {
            auto c = convertir_para_asignar(*valor, p.type, rellenar("el parámetro '{}'", {p.name}));
            if (!c.ok()) return fallar(FalloEjecucion(std::move(c).error()));
            arg = std::move(c).valor();
            if (const auto* t = std::get_if<Cadena>(&std::get<Valor>(arg)))
                if (auto falla = reservar_memoria(it, 2 * t->size())) return fallar(std::move(*falla));
        }
        std::string clave = minusculas(p.name);
        ambito.orden.push_back(clave);
        ambito.variables.insert_or_assign(std::move(clave), Variable{p.name, std::move(arg), p.isArray, p.type, {}});
    }
    it.pila.push_back(std::move(ambito));
    const std::string llamador = it.bloque_actual;

    if (auto r = pausar_en_bloque(it, id_inicio(f)); !r.ok()) return fallar(std::move(r).error());
    if (auto r = ejecutar_bloques(it, f.body); !r.ok()) return fallar(std::move(r).error());
    const std::string fin = id_fin(f);
    if (auto r = pausar_en_bloque(it, fin); !r.ok()) return fallar(std::move(r).error());

    Contenido resultado = SinValor{};
    if (f.returnType != TipoRetorno::None) {
        auto v = buscar_variable(it, f.returnVar);
        if (!v.ok()) return fallar(std::move(v).error());
        const Variable& var = *v.valor();
        if (std::holds_alternative<SinValor>(var.contenido))
            return fallar(mensaje("La función '{}' termina sin asignar valor a '{}'", {f.name, f.returnVar}));
        resultado = clonar_contenido(var.contenido);
        if (const auto* valor = std::get_if<Valor>(&resultado))
            enviar_traza(it, rellenar("Retornar {} = {}", {f.returnVar, valor_a_texto_citado(*valor)}), fin,
                         TipoTraza::Llamada);
    }
    it.pila.pop_back();
    it.bloque_actual = llamador;
    return resultado;
}

// ---------------------------------------------------------------------------
// Thread body

namespace {

// Runs one function alone: asks its parameters, then calls it and writes
// the result line.
ResultadoEjecucion<Hecho> ejecutar_solo(Interprete& it, std::size_t i) {
    const Funcion& f = it.programa.functions[i];
    const std::string inicio = id_inicio(f);
    std::vector<Contenido> argumentos;
    std::vector<std::string> textos;
    for (const Param& p : f.params) {
        if (!p.isArray) {
            auto v = pedir_dato(it, inicio, p.name, p.type, rellenar("Parámetro {} de {}", {p.name, f.name}));
            if (!v.ok()) return fallar(std::move(v).error());
            textos.push_back(valor_a_texto_citado(v.valor()));
            argumentos.emplace_back(std::move(v).valor());
            continue;
        }
        std::int64_t n = 0;
        while (n < 1 || n > 10000) {
            auto v = pedir_dato(it, inicio, rellenar("tamaño de {}", {p.name}), TipoDato::Integer,
                                rellenar("¿Cuántos elementos tiene el arreglo {}?", {p.name}));
            if (!v.ok()) return fallar(std::move(v).error());
            n = std::get<Entero>(v.valor());
        }
        Arreglo a = Arreglo::nuevo(static_cast<std::size_t>(n));
        std::string texto = "[";
        for (std::int64_t k = 0; k < n; ++k) {
            const std::string kt = entero_a_texto(k);
            auto v = pedir_dato(it, inicio, rellenar("{}[{}]", {p.name, kt}), p.type,
                                rellenar("Parámetro {}[{}] de {}", {p.name, kt, f.name}));
            if (!v.ok()) return fallar(std::move(v).error());
            if (k > 0) texto += ", ";
            texto += valor_a_texto_citado(v.valor());
            a[static_cast<std::size_t>(k)] = std::move(v).valor();
        }
        texto += "]";
        textos.push_back(std::move(texto));
        argumentos.emplace_back(std::move(a));
    }
    std::string llamada = f.name + "(";
    for (std::size_t k = 0; k < textos.size(); ++k) {
        if (k > 0) llamada += ", ";
        llamada += textos[k];
    }
    llamada += ")";
    it.eventos.enviar(evento::Traza{rellenar("Ejecutar sólo {}", {llamada}), inicio, f.name, TipoTraza::Llamada});
    auto r = llamar_funcion(it, i, std::move(argumentos));
    if (!r.ok()) return fallar(std::move(r).error());
    std::string linea;
    if (const auto* v = std::get_if<Valor>(&r.valor()))
        linea = rellenar("{} = {}", {llamada, valor_a_texto(*v)});
    else
        linea = rellenar("{} terminó", {llamada});
    it.eventos.enviar(evento::Salida{std::move(linea), id_fin(f), true});
    return Hecho{};
}

ResultadoEjecucion<Hecho> correr(Interprete& it, const std::optional<std::string>& funcion) {
    if (it.programa.functions.empty()) return fallar(FalloEjecucion("El programa no tiene funciones"));
    std::optional<std::size_t> elegida;
    if (funcion)
        for (std::size_t i = 0; i < it.programa.functions.size(); ++i)
            if (it.programa.functions[i].id == *funcion) {
                elegida = i;
                break;
            }
    if (!elegida || *elegida == 0) {
        auto r = llamar_funcion(it, 0, {});
        if (!r.ok()) return fallar(std::move(r).error());
        return Hecho{};
    }
    return ejecutar_solo(it, *elegida);
}

}  // namespace

void hilo_ejecucion(Emisor<Evento> eventos, Receptor<Comando> comandos, Programa programa,
                    std::optional<std::string> funcion, std::uint64_t semilla) {
    Interprete it;
    it.eventos = std::move(eventos);
    it.comandos = std::move(comandos);
    it.programa = std::move(programa);
    it.estado_aleatorio = semilla | 1u;
    std::optional<FalloEjecucion> fallo;
    try {
        auto r = correr(it, funcion);
        if (!r.ok()) fallo = std::move(r).error();
    } catch (const std::bad_alloc&) {
        fallo = FalloEjecucion(MSG_SIN_MEMORIA);
    } catch (const std::length_error&) {
        fallo = FalloEjecucion(MSG_SIN_MEMORIA);
    }
    if (!fallo)
        it.eventos.enviar(evento::Fin{});
    else if (!fallo->es_detenido())
        it.eventos.enviar(evento::Error{fallo->mensaje, it.bloque_actual});
    // Frames, the program copy and the channel ends go with `it`.
}

}  // namespace tolvani
