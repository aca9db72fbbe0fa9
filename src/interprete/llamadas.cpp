#include "interprete/llamadas.hpp"

#include <atomic>
#include <new>
#include <stdexcept>

#include "interprete/evaluar.hpp"
#include "interprete/bloques.hpp"
#include "interprete/cache.hpp"
#include "interprete/interno.hpp"
#include "interprete/memoria.hpp"
#include "memoria/viva.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

constexpr std::size_t MAX_MARCOS = 400;

const char* const MSG_DESBORDAMIENTO = "Desbordamiento de pila: más de {} llamadas anidadas (¿recursión infinita?)";
const char* const MSG_SIN_MEMORIA = MENSAJE_SIN_MEMORIA;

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
    if (!c.funciones) c.funciones.emplace(it.programa.functions);
    if (auto e = c.funciones_por_texto.find(nombre); e != c.funciones_por_texto.end()) return e->second;
    const std::optional<std::size_t> r = c.funciones->buscar(nombre);
    if (c.funciones_por_texto.size() >= CacheInterprete::MAXIMO) c.funciones_por_texto.clear();
    c.funciones_por_texto.emplace(std::string(nombre), r);
    return r;
}

// ---------------------------------------------------------------------------
// Trace lines

namespace {

const char* const SEPARADOR = "  ⇒  ";

// The pieces a line is made of, in order.
struct Partes {
    std::string_view p[9];
    std::size_t n = 0;
    Partes& operator<<(std::string_view t) {
        p[n++] = t;
        return *this;
    }
};

// The text of a pending record's value.
std::string texto_dato(const RegistroTraza& r) {
    return r.forma == RegistroTraza::Forma::Para ? valor_a_texto(r.dato) : citar_en_traza(r.dato);
}

// Room for the shortened program texts of one line (two at most), their
// lengths counted once when `citas` is given.
struct Cortos {
    CitasPrograma* citas = nullptr;
    std::string t[2];
    std::size_t n = 0;
    std::string_view operator()(const std::string& texto) {
        std::string& corto = t[n++];
        return citas ? citas->citar(texto, corto) : citar_programa_en_traza(texto, corto);
    }
};

// `hasta` holds the end value's text of a Para line while its pieces are
// read, and `propio` the value's text of a record still pending (unless
// `sin_dato`: then its place is left empty).
Partes partes_de(const RegistroTraza& r, std::string& hasta, std::string& propio, Cortos& c,
                 bool sin_dato = false) {
    using F = RegistroTraza::Forma;
    Partes x;
    const std::string_view res = r.forma == F::Asignar || r.forma == F::Leer || r.forma == F::Escribir
                                     ? std::string_view()
                                     : resultado_registro(r).value_or(std::string_view());
    std::string_view valor = r.valor;
    if (r.pendiente && !sin_dato) valor = propio = texto_dato(r);
    else if (r.pendiente) valor = std::string_view();
    switch (r.forma) {
        case F::Texto: x << valor; break;
        case F::Asignar: {
            const auto& a = origen_de<F::Asignar, bloque::Asignar>(r);
            x << c(a.target) << " ← " << c(a.expr) << SEPARADOR << valor;
            break;
        }
        case F::Leer: x << "Leer " << c(origen_de<F::Leer, bloque::Entrada>(r).target) << SEPARADOR << valor; break;
        case F::Escribir:
            x << "Escribir " << c(origen_de<F::Escribir, bloque::Salida>(r).expr) << SEPARADOR << valor;
            break;
        case F::Si: x << "¿" << c(origen_de<F::Si, bloque::Si>(r).cond) << "?" << SEPARADOR << res; break;
        case F::Mientras:
            x << "Mientras " << c(origen_de<F::Mientras, bloque::Mientras>(r).cond) << SEPARADOR << res;
            break;
        case F::Hacer:
            x << "Hacer-Mientras " << c(origen_de<F::Hacer, bloque::HacerMientras>(r).cond) << SEPARADOR << res;
            break;
        case F::Para:
            hasta = real_a_texto_compacto(r.fin);
            x << "Para " << c(origen_de<F::Para, bloque::Para>(r).variable) << " = " << valor << " (hasta "
              << hasta << ")" << SEPARADOR << res;
            break;
        case F::Llamar: {
            const auto& l = origen_de<F::Llamar, bloque::Llamar>(r);
            x << "Llamar " << c(l.name) << "(" << c(l.args) << ")";
            break;
        }
        case F::Retornar:
            x << "Retornar " << c(static_cast<const Funcion*>(r.origen)->returnVar) << " = " << valor;
            break;
    }
    return x;
}

}  // namespace

namespace {

// Where a quote of `t` is cut: the end of its first `largo` characters, or
// nothing when it has no more.
std::optional<std::size_t> corte_de_cita(std::string_view t, std::size_t largo) {
    // A text of no more bytes than the bound has no more characters.
    if (t.size() <= largo) return std::nullopt;
    std::size_t corte = 0;
    for (std::size_t n = 0; n < largo && corte < t.size(); ++n) (void)siguiente_escalar(t, corte);
    if (corte >= t.size()) return std::nullopt;
    return corte;
}

// The characters of `t`, of which the first `corte` bytes hold `antes`.
std::size_t caracteres_de(std::string_view t, std::size_t corte, std::size_t antes) {
    return antes + contar_escalares(t.substr(corte));
}

// `comilla`, the first `corte` bytes of `t`, "…", `comilla`, then its
// length, `largo` characters.
std::string cita_corta(std::string_view t, std::size_t corte, std::size_t largo, std::string_view comilla) {
    std::string r;
    r.reserve(corte + 32);
    r += comilla;
    r += t.substr(0, corte);
    r += ELIPSIS;
    r += comilla;
    r += " (";
    r += entero_a_texto(static_cast<std::int64_t>(largo));
    r += " caracteres)";
    return r;
}

}  // namespace

std::string citar_en_traza(const Valor& v) {
    const auto* c = std::get_if<Cadena>(&v);
    const auto corte = c ? corte_de_cita(*c, LARGO_CITA_TRAZA) : std::nullopt;
    if (!corte) return valor_a_texto_citado(v);
    return cita_corta(*c, *corte, caracteres_de(*c, *corte, LARGO_CITA_TRAZA), "\"");
}

std::string_view citar_programa_en_traza(std::string_view t, std::string& corto) {
    const auto corte = corte_de_cita(t, LARGO_CITA_PROGRAMA);
    if (!corte) return t;
    corto = cita_corta(t, *corte, caracteres_de(t, *corte, LARGO_CITA_PROGRAMA), "");
    return corto;
}

std::string_view CitasPrograma::citar(std::string_view t, std::string& corto) {
    const auto corte = corte_de_cita(t, LARGO_CITA_PROGRAMA);
    if (!corte) return t;
    Largo& l = largos_[t.data()];
    if (l.bytes != t.size()) {
        l.bytes = t.size();
        l.caracteres = caracteres_de(t, *corte, LARGO_CITA_PROGRAMA);
    }
    corto = cita_corta(t, *corte, l.caracteres, "");
    return corto;
}

namespace {
bool tiene_resultado(const RegistroTraza& r) {
    using F = RegistroTraza::Forma;
    return r.forma != F::Texto && r.forma != F::Llamar && r.forma != F::Retornar;
}
}  // namespace

std::optional<std::string_view> resultado_registro(const RegistroTraza& r) {
    using F = RegistroTraza::Forma;
    const bool si = r.rama == 1;
    switch (r.forma) {
        case F::Asignar:
        case F::Leer:
        case F::Escribir: return std::string_view(r.valor);
        case F::Si: return si ? "Verdadero" : "Falso";
        case F::Mientras:
        case F::Hacer: return si ? "Verdadero (repite)" : "Falso (sale)";
        case F::Para: return si ? "continúa" : "termina";
        case F::Texto:
        case F::Llamar:
        case F::Retornar: break;
    }
    return std::nullopt;
}

namespace {
// The length of valor_a_texto_citado(v) (or valor_a_texto), without the text
// where it can be counted.
std::size_t largo_valor(const Valor& v, bool citado) {
    switch (v.index()) {
        case 0: {
            const Entero e = std::get<Entero>(v);
            std::uint64_t m = e < 0 ? 0 - static_cast<std::uint64_t>(e) : static_cast<std::uint64_t>(e);
            std::size_t n = e < 0 ? 2 : 1;
            while (m >= 10) {
                m /= 10;
                ++n;
            }
            return n;
        }
        case 2:
            if (std::get<Cadena>(v).size() > LARGO_CITA_TRAZA) return citar_en_traza(v).size();
            return std::get<Cadena>(v).size() + (citado ? 2 : 0);
        case 3: return std::get<Logico>(v) ? 9 : 5;
        default: return valor_a_texto(v).size();
    }
}
}  // namespace

void preparar_registro(RegistroTraza& r) {
    if (!r.pendiente) return;
    r.valor = texto_dato(r);
    r.pendiente = false;
}

std::size_t largo_registro(const RegistroTraza& r, CitasPrograma* citas) {
    std::string hasta, propio;
    Cortos cortos;
    cortos.citas = citas;
    const Partes x = partes_de(r, hasta, propio, cortos, true);
    std::size_t n = 0;
    for (std::size_t k = 0; k < x.n; ++k) n += x.p[k].size();
    // A pending value is not among the pieces (its place is empty).
    if (r.pendiente) n += largo_valor(r.dato, r.forma != RegistroTraza::Forma::Para);
    return n;
}

void escribir_registro(const RegistroTraza& r, std::string& destino, CitasPrograma* citas) {
    std::string hasta, propio;
    Cortos cortos;
    cortos.citas = citas;
    const Partes x = partes_de(r, hasta, propio, cortos);
    std::size_t n = destino.size();
    for (std::size_t k = 0; k < x.n; ++k) n += x.p[k].size();
    destino.reserve(n);
    for (std::size_t k = 0; k < x.n; ++k) destino += x.p[k];
}

std::string id_registro(const RegistroTraza& r) {
    if (!r.bloque) return std::string();
    if (r.terminal == 0) return *r.bloque;
    return *r.bloque + (r.terminal == 1 ? ":start" : ":end");
}

std::string texto_registro(const RegistroTraza& r) {
    std::string t;
    escribir_registro(r, t);
    return t;
}

namespace {

// Fills `v` with the pause view of `var`, reusing the storage it already has.
void llenar_vista(Interprete& it, const Variable& var, VariableVista& v) {
    v.nombre = var.nombre;
    v.tipo = var.tipo;
    if (const auto* valor = std::get_if<Valor>(&var.contenido)) {
        if (!var.texto && it.vistas == Vistas::Reporte) {
            // Read once, where the run stopped: the quoted text is not kept
            // beside the value.
            cargar_texto(it, largo_citado(*valor));
            v.valor = valor_a_texto_citado(*valor);
        } else {
            if (!var.texto) {
                cargar_texto(it, largo_citado(*valor));
                var.texto = valor_a_texto_citado(*valor);
            }
            cargar_texto(it, var.texto->size());
            v.valor = *var.texto;
        }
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
    for (const std::uint32_t ranura : ambito.orden) {
        const auto& var = ambito.ranuras[ranura];
        if (!var) continue;
        if (n == vista.size()) vista.emplace_back();
        llenar_vista(it, *var, vista[n]);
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

// The answer to comando::Variables: the running function's frame alone,
// which is all a report reads.
evento::Variables variables_del_marco(Interprete& it) {
    PilaVista::Niveles niveles;
    if (!it.pila.empty()) {
        const Ambito& a = it.pila.back();
        AmbitoVista& vista = niveles.emplace_back();
        vista.funcion = it.programa.functions[a.funcion].name;
        vista.llamada = a.llamada;
        llenar_variables(it, a, vista.variables);
    }
    return evento::Variables{PilaVista(std::move(niveles))};
}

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

namespace {

// What numbering takes for each pause point: its entries in the two maps
// and in the lists by point, a batch's count of it.
constexpr std::size_t BYTES_POR_PUNTO = 128;

// Numbers every pause point of the program copy (block ids and terminal ids).
void numerar_puntos(Interprete& it, CacheInterprete& c) {
    auto& p = c.puntos;
    if (p.listos) return;
    // Every block of every function at once, called or not: refused before
    // it is made when the run's memory cannot hold it.
    std::size_t puntos = 2 * it.programa.functions.size();
    for (const Funcion& f : it.programa.functions) puntos += contar_bloques(f.body);
    antes_de_reservar(it, puntos * BYTES_POR_PUNTO);
    p.listos = true;
    auto agregar = [&](const std::string& id, bool fin) {
        const auto n = static_cast<std::uint32_t>(p.ids.size());
        p.por_direccion.emplace(&id, n);
        p.por_texto.try_emplace(id, n);
        p.ids.push_back(&id);
        p.es_fin.push_back(fin);
    };
    auto recorrer = [&](auto& self, const std::vector<Bloque>& bloques) -> void {
        for (const Bloque& b : bloques) {
            agregar(b.id, false);
            for (const auto& [rama, hijos] : listas_hijas(b)) self(self, *hijos);
        }
    };
    for (std::size_t i = 0; i < it.programa.functions.size(); ++i) {
        agregar(inicio_de(it, i), false);
        agregar(fin_de(it, i), true);
        recorrer(recorrer, it.programa.functions[i].body);
    }
}

std::uint32_t punto_de(CacheInterprete& c, const std::string& id) {
    auto& p = c.puntos;
    if (auto e = p.por_direccion.find(&id); e != p.por_direccion.end()) return e->second;
    // An id that is not part of the program copy: numbered by its text.
    if (auto e = p.por_texto.find(id); e != p.por_texto.end()) return e->second;
    const auto n = static_cast<std::uint32_t>(p.ids.size());
    const std::string& propio = p.propios.emplace_back(id);
    p.por_texto.emplace(propio, n);
    p.ids.push_back(&propio);
    p.es_fin.push_back(false);
    return n;
}

// Frees what a record holds of its value (sent already).
void soltar_textos(RegistroTraza& r) {
    std::string().swap(r.valor);
    r.dato = Valor();
}

// Sends the trace lines kept by the batch that ends now (see enviar_traza).
void enviar_trazas_lote(Interprete& it, CacheInterprete& c) {
    auto& t = c.traza_lote;
    if (!t.activa) return;
    t.activa = false;
    if (t.total > 0 || !t.tocados.empty()) {
        // The steps the controller has been told of so far: the lines' steps
        // are given from there.
        const std::uint64_t contadas = t.pasadas - c.lote.pendientes;
        evento::Trazas e;
        e.total = t.total;
        // The ring goes whole, each record with its value: the controller
        // writes a line's text when someone reads it.
        t.anillo.resize(t.cuantas);  // it holds no other places (see below)
        for (std::size_t k = 0; k < t.cuantas; ++k) {
            auto& linea = t.anillo[(t.inicio + k) % t.cuantas];
            anotar_traza(it, largo_registro(linea.registro, &c.citas));
            linea.tipo = linea.registro.tipo;
            linea.paso -= contadas;  // modulo 2^64, as the event says
        }
        e.lineas = std::move(t.anillo);
        e.inicio = t.inicio;
        t.anillo = {};
        e.resultados.reserve(t.tocados.size());
        for (std::uint32_t n : t.tocados) {
            auto& u = t.ultimos[n];
            preparar_registro(u.registro);
            const std::string_view texto = resultado_registro(u.registro).value_or(std::string_view());
            e.resultados.push_back(evento::Trazas::Ultimo{
                *c.puntos.ids[n], std::string(texto),
                u.registro.rama < 0 ? std::nullopt : std::optional<bool>(u.registro.rama == 1),
                static_cast<std::int64_t>(u.paso - contadas)});
            soltar_textos(u.registro);
            t.con_resultado[n] = false;
        }
        it.eventos.enviar_despues(std::move(e));
    }
    t.total = 0;
    t.cuantas = 0;
    t.inicio = 0;
    t.pasadas = 0;
    t.tocados.clear();
}

void empezar_lote(Interprete& it, CacheInterprete& c, const comando::Avanzar& a) {
    auto& l = c.lote;
    l.credito = a.pasos == 0 ? 1 : a.pasos;
    l.hay_paradas = false;
    l.paradas.clear();
    l.sin_vistas = a.sin_vistas;
    if (l.credito <= 1) return;
    numerar_puntos(it, c);
    // The ring takes all its places at once when its first few are full,
    // rather than moving every kept record each time it grows. Not before:
    // a batch ends at each input, and a block that large, made and given
    // back to the system for every batch, cost each input's step eight
    // times more.
    auto& t = c.traza_lote;
    t.plazas = static_cast<std::size_t>(std::min<std::uint64_t>(l.credito, TRAZAS_RETENIDAS));
    t.anillo.reserve(std::min(t.plazas, CacheInterprete::TrazaLote::PRIMERAS_PLAZAS));
    t.activa = true;
    t.pasadas = 0;
    if (l.conteo.size() < c.puntos.ids.size()) l.conteo.resize(c.puntos.ids.size(), 0);
    if (a.paradas && !a.paradas->empty()) {
        l.paradas.assign(c.puntos.ids.size(), false);
        for (const auto& id : *a.paradas)
            if (auto e = c.puntos.por_texto.find(id); e != c.puntos.por_texto.end()) {
                l.paradas[e->second] = true;
                l.hay_paradas = true;
            }
    }
}

enum class Paso { Pasada, Esperar, Detenido };

// A pause inside a batch: counted and passed, unless it is a stop or the
// controller is gone. The variables are kept only where a caller can see
// them: before the pause where the batch waits, at a function's end (the
// pause before Fin, and the last one before the caller's frame goes on),
// and wherever a stop may come next.
Paso pasar_pausa(Interprete& it, CacheInterprete& c, std::uint32_t n) {
    auto& l = c.lote;
    if (n >= l.conteo.size()) l.conteo.resize(c.puntos.ids.size(), 0);
    if (l.hay_paradas && n < l.paradas.size() && l.paradas[n]) return Paso::Esperar;
    if (!it.eventos.abierto()) return Paso::Detenido;
    l.credito -= 1;
    if (l.conteo[n]++ == 0) l.tocados.push_back(n);
    l.ultima = n;
    l.ultima_funcion = it.pila.empty() ? 0 : it.pila.back().funcion;
    l.hay_pasadas = true;
    l.pendientes += 1;
    c.traza_lote.pasadas += 1;
    if (it.vistas == Vistas::Ventana && !l.sin_vistas && (l.credito == 1 || l.hay_paradas || c.puntos.es_fin[n]))
        l.pila = instantanea_pila(it);
    else
        l.pila.reset();
    return Paso::Pasada;
}

}  // namespace

namespace {
// What resultado_registro reads of `r` once prepared, without the texts it
// does not need.
void copiar_resultado(RegistroTraza& u, const RegistroTraza& r) {
    using F = RegistroTraza::Forma;
    u.forma = r.forma;
    u.rama = r.rama;
    u.pendiente = r.pendiente;
    if (r.forma == F::Asignar || r.forma == F::Leer || r.forma == F::Escribir) {
        if (!r.pendiente) u.valor = r.valor;
        else copiar_valor(u.dato, r.dato);
    }
}
}  // namespace

std::size_t bytes_trazas_retenidas(Interprete& it) {
    CacheInterprete& c = cache_de(it);
    const auto& t = c.traza_lote;
    if (!t.activa || t.cuantas == 0) return c.bytes_trazas;
    // The batch's lines are counted when it ends; until then, its kept
    // lines and as many of the older ones as the trace still keeps.
    std::size_t total = 0;
    for (std::size_t k = 0; k < t.cuantas; ++k)
        total += largo_registro(t.anillo[(t.inicio + k) % t.anillo.size()].registro, &c.citas);
    const std::size_t viejas = std::min(c.trazas.size(), TRAZAS_RETENIDAS - std::min(TRAZAS_RETENIDAS, t.cuantas));
    for (std::size_t k = 0; k < viejas; ++k) total += c.trazas[c.trazas.size() - 1 - k];
    return total;
}

namespace {
// Puts `r` into a ring slot, moving only what the slot's old record does not
// already match (most steps quote a number and carry no text yet). A
// record's `dato` is read only while pending.
void poner_registro(RegistroTraza& d, RegistroTraza& r) {
    d.forma = r.forma;
    d.tipo = r.tipo;
    d.rama = r.rama;
    d.origen = r.origen;
    d.bloque = r.bloque;
    d.pendiente = r.pendiente;
    d.terminal = r.terminal;
    if (!r.valor.empty() || !d.valor.empty()) d.valor.swap(r.valor);
    d.fin = r.fin;
    if (!r.pendiente) return;
    copiar_valor(d.dato, std::move(r.dato));
}
}  // namespace

namespace {
// A long text is written into its line at once: the record keeps the line's
// few hundred bytes rather than the text.
void acotar_registro(RegistroTraza& r) {
    if (!r.pendiente || r.forma == RegistroTraza::Forma::Para) return;
    const auto* c = std::get_if<Cadena>(&r.dato);
    if (!c || c->size() <= LARGO_CITA_TRAZA) return;
    r.valor = citar_en_traza(r.dato);
    r.dato = Valor();
    r.pendiente = false;
}
}  // namespace

void enviar_traza(Interprete& it, RegistroTraza&& r) {
    CacheInterprete& c = cache_de(it);
    acotar_registro(r);
    if (r.forma == RegistroTraza::Forma::Retornar) {
        // The end terminal's id is the run's own text: the line names the
        // function's id instead, which the program copy holds.
        r.bloque = &static_cast<const Funcion*>(r.origen)->id;
        r.terminal = 2;
    }
    auto& t = c.traza_lote;
    if (!t.activa) {
        anotar_traza(it, largo_registro(r, &c.citas));
        // Published with the next pause (or whatever stops the run next), so a
        // step costs the controller one hand-off.
        evento::Traza e;
        if (!it.pila.empty()) e.funcion = &it.programa.functions[it.pila.back().funcion].name;
        e.pasadas = tomar_pendientes(it);
        e.registro = std::move(r);
        it.eventos.enviar_despues(std::move(e));
        return;
    }
    // Inside a batch: the line joins the last ones kept, and a result
    // becomes its block's last.
    t.total += 1;
    constexpr std::size_t CAPACIDAD = TRAZAS_RETENIDAS;
    CacheInterprete::TrazaLote::Ranura* ranura;
    if (t.cuantas < CAPACIDAD) {
        const std::size_t i = t.inicio + t.cuantas;  // the ring starts at 0 in every batch
        if (i == t.anillo.size()) {
            if (i == t.anillo.capacity()) t.anillo.reserve(std::max(t.plazas, 2 * i));
            t.anillo.emplace_back();
        }
        ranura = &t.anillo[i];
        ++t.cuantas;
    } else {
        ranura = &t.anillo[t.inicio];
        if (++t.inicio == CAPACIDAD) t.inicio = 0;
    }
    ranura->paso = t.pasadas;
    ranura->nombre = it.pila.empty() ? nullptr : &it.programa.functions[it.pila.back().funcion].name;
    if (tiene_resultado(r)) {
        // Usually the step's own pause is the last one passed.
        const std::uint32_t n = c.lote.ultima < c.puntos.ids.size() && c.puntos.ids[c.lote.ultima] == r.bloque
                                    ? c.lote.ultima
                                    : punto_de(c, *r.bloque);
        if (n >= t.ultimos.size()) {
            antes_de_reservar(it, (c.puntos.ids.size() - t.ultimos.size()) * sizeof(CacheInterprete::TrazaLote::Ultimo));
            t.ultimos.resize(c.puntos.ids.size());
            t.con_resultado.resize(c.puntos.ids.size(), false);
        }
        auto& u = t.ultimos[n];
        copiar_resultado(u.registro, r);
        u.paso = t.pasadas;
        if (!t.con_resultado[n]) {
            t.con_resultado[n] = true;
            t.tocados.push_back(n);
        }
    }
    poner_registro(ranura->registro, r);
}

void enviar_resumen(Interprete& it, bool para_dato) {
    if (!it.cache) return;
    auto& c = *it.cache;
    enviar_trazas_lote(it, c);
    auto& l = c.lote;
    if (!l.hay_pasadas) return;
    evento::Resumen r;
    r.pasadas = l.pendientes;
    r.conteo.reserve(l.tocados.size());
    for (std::uint32_t n : l.tocados) {
        r.conteo.emplace_back(*c.puntos.ids[n], l.conteo[n]);
        l.conteo[n] = 0;
    }
    r.bloque = *c.puntos.ids[l.ultima];
    r.funcion = it.programa.functions[l.ultima_funcion].id;
    // Without a kept snapshot nothing has changed the frames since that
    // pause (see pasar_pausa), so the present state is its state.
    // A caller that reads no passed pause's variables reads them only at
    // an input request (the state is still the one of the Leer's pause).
    if (l.pila) r.pila = std::move(*l.pila);
    else if (it.vistas == Vistas::Ventana && (!l.sin_vistas || para_dato)) r.pila = instantanea_pila(it);
    l.pila.reset();
    l.tocados.clear();
    l.pendientes = 0;
    l.hay_pasadas = false;
    it.eventos.enviar_despues(std::move(r));
}

std::uint32_t tomar_pendientes(Interprete& it) {
    if (!it.cache) return 0;
    return std::exchange(it.cache->lote.pendientes, 0);
}

std::uint32_t punto_de_pausa(Interprete& it, const std::string& id) {
    CacheInterprete& c = cache_de(it);
    numerar_puntos(it, c);
    return punto_de(c, id);
}

ResultadoEjecucion<Hecho> pausar_en_punto(Interprete& it, const std::string& id, std::uint32_t punto) {
    // Charged before the pause is taken: a bound passed in the step just
    // run names that step's block.
    cargar_trabajo(it, TRABAJO_PAUSA);
    mirar_memoria(it);
    it.bloque_actual = &id;
    it.tras_entrada = false;
    CacheInterprete& c = cache_de(it);
    if (c.lote.credito > 1) {
        switch (pasar_pausa(it, c, punto)) {
            case Paso::Pasada: return Hecho{};
            case Paso::Detenido: return fallar(FalloEjecucion::detenido());
            case Paso::Esperar: break;
        }
    }
    enviar_resumen(it);
    c.lote.credito = 1;
    std::string funcion;
    if (!it.pila.empty()) funcion = it.programa.functions[it.pila.back().funcion].id;
    // A report reads the variables only where the run stops, and asks.
    PilaVista pila = it.vistas == Vistas::Ventana ? instantanea_pila(it) : PilaVista();
    if (!it.eventos.enviar(evento::Pausa{id, std::move(funcion), std::move(pila)}))
        return fallar(FalloEjecucion::detenido());
    for (;;) {
        auto cmd = it.comandos.recibir();
        if (!cmd) return fallar(FalloEjecucion::detenido());
        nueva_entrega(it);
        if (std::holds_alternative<comando::Continuar>(*cmd)) {
            it.bloque_actual = &id;
            return Hecho{};
        }
        if (auto* a = std::get_if<comando::Avanzar>(&*cmd)) {
            empezar_lote(it, c, *a);
            it.bloque_actual = &id;
            return Hecho{};
        }
        if (auto* ev = std::get_if<comando::Evaluar>(&*cmd)) {
            auto respuesta = evaluar_en_pausa(it, ev->texto);
            if (!it.eventos.enviar(evento::RespuestaEvaluacion{std::move(respuesta)}))
                return fallar(FalloEjecucion::detenido());
        }
        if (std::holds_alternative<comando::Variables>(*cmd) && !it.eventos.enviar(variables_del_marco(it)))
            return fallar(FalloEjecucion::detenido());
        // An Entrada at a pause is dropped.
    }
}

ResultadoEjecucion<Valor> solicitar_valor(Interprete& it, const std::string& bloque, const std::string& destino,
                                          const std::string& mensaje, TipoDato tipo, bool requerido) {
    std::optional<std::string> error;
    // An input request ends a batch: after the answer the next pause waits.
    enviar_resumen(it, true);
    if (it.cache) it.cache->lote.credito = 1;
    for (;;) {
        if (!it.eventos.enviar(evento::PedirDato{SolicitudEntrada{bloque, destino, mensaje, error, requerido, tipo}}))
            return fallar(FalloEjecucion::detenido());
        std::optional<std::string> respuesta;
        while (!respuesta) {
            auto c = it.comandos.recibir();
            if (!c) return fallar(FalloEjecucion::detenido());
            nueva_entrega(it);
            if (auto* e = std::get_if<comando::Entrada>(&*c)) respuesta = std::move(e->texto);
            else if (std::holds_alternative<comando::Variables>(*c) && !it.eventos.enviar(variables_del_marco(it)))
                return fallar(FalloEjecucion::detenido());
            // Continuar and Evaluar are dropped while an answer is awaited.
        }
        it.tras_entrada = true;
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
            auto v = buscar_variable(it, *var);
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
    // A body is prepared once, on its first call, and kept for the run: what
    // that takes is charged first, and each node of its expressions' trees
    // as it is made, so a huge body fails the run instead of passing its
    // memory.
    std::size_t preparacion = 0;
    if (CacheInterprete& c = cache_de(it); funcion >= c.cuerpos.size() || !c.cuerpos[funcion]) {
        preparacion = (contar_bloques(f.body) + 2) * BYTES_PREPARACION_POR_BLOQUE;
        if (auto falla = reservar_memoria(it, preparacion)) return fallar(std::move(*falla));
        c.memoria_cuerpos += preparacion;
    }
    const CuerpoListo* listo = cuerpo_listo(it, funcion);
    if (listo == nullptr) {
        cache_de(it).memoria_cuerpos -= preparacion;
        soltar_memoria(it, preparacion);
        return fallar(FalloEjecucion(MSG_SIN_MEMORIA));
    }
    const CuerpoListo& cuerpo = *listo;
    it.llamadas += 1;
    Ambito ambito;
    ambito.llamada = it.llamadas;
    ambito.funcion = funcion;
    ambito.tabla = cuerpo.variables;
    // A slot for every name the function uses, in one block per call.
    antes_de_reservar(it, cuerpo.variables->size() * sizeof(std::optional<Variable>));
    ambito.ranuras.resize(cuerpo.variables->size());
    for (std::size_t k = 0; k < f.params.size(); ++k) {
        const Param& p = f.params[k];
        Contenido arg = k < argumentos.size() ? std::move(argumentos[k]) : Contenido(SinValor{});
        if (auto* valor = std::get_if<Valor>(&arg)) {
            // The argument is the call's own value, charged as it was made:
            // the frame takes it as it is.
            auto c = convertir_en(*valor, p.type, [&] { return rellenar("el parámetro '{}'", {p.name}); });
            if (!c.ok()) return fallar(std::move(c).error());
            if (const auto* t = std::get_if<Cadena>(valor))
                if (auto falla = reservar_memoria(it, 2 * t->size())) return fallar(std::move(*falla));
        }
        // A repeated parameter name replaces the earlier variable.
        const std::uint32_t ranura = cuerpo.parametros[k];
        ambito.orden.push_back(ranura);
        ambito.ranuras[ranura] = Variable{recortar(p.name), std::move(arg), p.isArray, p.type, {}};
    }
    it.pila.push_back(std::move(ambito));
    const std::string* llamador = it.bloque_actual;

    if (auto r = pausar_en_punto(it, inicio_de(it, funcion), cuerpo.inicio); !r.ok()) return fallar(std::move(r).error());
    if (auto r = ejecutar_cuerpo(it, cuerpo); !r.ok()) return fallar(std::move(r).error());
    const std::string& fin = fin_de(it, funcion);
    if (auto r = pausar_en_punto(it, fin, cuerpo.fin); !r.ok()) return fallar(std::move(r).error());

    Contenido resultado = SinValor{};
    if (f.returnType != TipoRetorno::None) {
        Variable* v = variable_en(it.pila.back(), cuerpo.resultado);
        if (!v) return fallar(mensaje("La variable '{}' no ha sido declarada", {recortar(f.returnVar)}));
        Variable& var = *v;
        if (std::holds_alternative<SinValor>(var.contenido))
            return fallar(
                mensaje("La función '{}' termina sin asignar valor a '{}'", {f.name, recortar(f.returnVar)}));
        if (const auto* valor = std::get_if<Valor>(&var.contenido)) {
            RegistroTraza r;
            r.forma = RegistroTraza::Forma::Retornar;
            r.tipo = TipoTraza::Llamada;
            r.origen = &f;
            r.bloque = &fin;
            r.valor = citar_en_traza(*valor);
            enviar_traza(it, std::move(r));
        }
        // Its frame goes now: the value leaves it rather than being copied
        // (an array stays shared either way).
        resultado = std::move(var.contenido);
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
    // The arguments as the result line writes them (whole) and as the trace
    // line quotes them.
    std::vector<std::string> textos, citas;
    for (const Param& p : f.params) {
        if (!p.isArray) {
            auto v = pedir_dato(it, inicio, p.name, p.type, rellenar("Parámetro {} de {}", {p.name, f.name}));
            if (!v.ok()) return fallar(std::move(v).error());
            cargar_texto(it, largo_citado(v.valor()));
            textos.push_back(valor_a_texto_citado(v.valor()));
            citas.push_back(citar_en_traza(v.valor()));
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
        std::string texto = "[", cita = "[";
        for (std::int64_t k = 0; k < n; ++k) {
            const std::string kt = entero_a_texto(k);
            auto v = pedir_dato(it, inicio, rellenar("{}[{}]", {p.name, kt}), p.type,
                                rellenar("Parámetro {}[{}] de {}", {p.name, kt, f.name}));
            if (!v.ok()) return fallar(std::move(v).error());
            if (k > 0) {
                texto += ", ";
                cita += ", ";
            }
            cargar_texto(it, largo_citado(v.valor()));
            texto += valor_a_texto_citado(v.valor());
            cita += citar_en_traza(v.valor());
            a.fijar(static_cast<std::size_t>(k), std::move(v).valor());
        }
        texto += "]";
        cita += "]";
        textos.push_back(std::move(texto));
        citas.push_back(std::move(cita));
        argumentos.emplace_back(std::move(a));
    }
    auto llamada_con = [&](const std::vector<std::string>& args) {
        std::size_t largo = f.name.size() + 2;
        for (const std::string& a : args) largo += a.size() + 2;
        cargar_texto(it, largo);
        std::string t = f.name + "(";
        for (std::size_t k = 0; k < args.size(); ++k) {
            if (k > 0) t += ", ";
            t += args[k];
        }
        return t + ")";
    };
    const std::string llamada = llamada_con(textos);
    evento::Traza solo;
    solo.registro.tipo = TipoTraza::Llamada;
    solo.registro.valor = rellenar("Ejecutar sólo {}", {llamada_con(citas)});
    solo.registro.bloque = &f.id;
    solo.registro.terminal = 1;
    solo.funcion = &f.name;
    it.eventos.enviar(std::move(solo));
    auto r = llamar_funcion(it, i, std::move(argumentos));
    if (!r.ok()) return fallar(std::move(r).error());
    std::string linea;
    if (const auto* v = std::get_if<Valor>(&r.valor()))
        linea = rellenar("{} = {}", {llamada, valor_a_texto(*v)});
    else
        linea = rellenar("{} terminó", {llamada});
    it.eventos.enviar(evento::Salida{std::move(linea), id_fin(f), true, tomar_pendientes(it)});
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

void revisar_plazo(Interprete& it) {
    it.trabajo += static_cast<std::uint64_t>(TRAMO_TRABAJO - it.credito_trabajo);
    it.credito_trabajo = TRAMO_TRABAJO;
    // Once the run has ended, its last events go whatever the bounds say.
    if (it.terminado) return;
    mirar_memoria(it);
    if (residente_excedida(it.salida_por_copiar)) throw MemoriaRehusada{};
    if (!it.plazo) return;
    it.plazo->anotar_trabajo(it.trabajo);
    if (it.plazo->cancelado()) throw PlazoVencido{};
    const auto ahora = PlazoEjecucion::Reloj::now();
    if (ahora >= it.plazo->fin() || ahora >= it.fin_entrega) throw PlazoVencido{};
}

void nueva_entrega(Interprete& it) {
    if (it.plazo && it.plazo->por_entrega().count() > 0)
        it.fin_entrega = PlazoEjecucion::Reloj::now() + it.plazo->por_entrega();
}

void hilo_ejecucion(Emisor<Evento> eventos, Receptor<Comando> comandos, Programa programa,
                    std::optional<std::string> funcion, std::uint64_t semilla, std::shared_ptr<PlazoEjecucion> plazo,
                    Vistas vistas) {
    hilo_ejecucion(std::move(eventos), std::move(comandos), std::make_shared<const Programa>(std::move(programa)),
                   std::move(funcion), semilla, std::move(plazo), vistas);
}

void hilo_ejecucion(Emisor<Evento> eventos, Receptor<Comando> comandos, std::shared_ptr<const Programa> programa,
                    std::optional<std::string> funcion, std::uint64_t semilla, std::shared_ptr<PlazoEjecucion> plazo,
                    Vistas vistas) {
    // Whatever a step builds that its charges did not foresee, an
    // allocation past the run's memory and this margin is noted, and the
    // run ends at its next check (mirar_memoria) as any other that runs out.
    const std::size_t limite = plazo ? plazo->limite_memoria() : SIZE_MAX;
    const TechoMemoria techo(sumar_tope(limite, margen_techo()));
    Interprete it(std::move(programa));
    it.limite_memoria = limite;
    it.vistas = vistas;
    it.eventos = std::move(eventos);
    it.comandos = std::move(comandos);
    it.estado_aleatorio = semilla | 1u;
    it.plazo = std::move(plazo);
    nueva_entrega(it);
    std::optional<FalloEjecucion> fallo;
    try {
        auto r = correr(it, funcion);
        if (!r.ok()) fallo = std::move(r).error();
    } catch (const PlazoVencido&) {
        // Whatever the step was doing is dropped as after any failure; the
        // controller learns why from the bound.
        it.plazo->anotar_trabajo(it.trabajo);
        it.plazo->marcar_agotado();
        fallo = FalloEjecucion(it.plazo->mensaje());
    } catch (const std::bad_alloc&) {
        fallo = FalloEjecucion(MSG_SIN_MEMORIA);
    } catch (const MemoriaRehusada&) {
        fallo = FalloEjecucion(MSG_SIN_MEMORIA);
    } catch (const std::length_error&) {
        fallo = FalloEjecucion(MSG_SIN_MEMORIA);
    }
    // Read while the bounds still hold: variables that do not fit what is
    // left are not shown, and the error goes all the same.
    PilaVista marco_fallido;
    if (fallo && !fallo->es_detenido() && it.vistas == Vistas::Reporte && it.tras_entrada) {
        try {
            marco_fallido = std::move(variables_del_marco(it).pila);
        } catch (...) {
            marco_fallido = PilaVista();
        }
    }
    // The bounds stop nothing more: the summary of a run they ended must
    // still reach the controller, ahead of the error that names the block.
    it.terminado = true;
    if (!fallo || !fallo->es_detenido()) {
        try {
            enviar_resumen(it);
        } catch (...) {
            // Nothing left to build it with: the error still goes.
        }
    }
    if (!fallo)
        it.eventos.enviar(evento::Fin{});
    else if (!fallo->es_detenido())
        it.eventos.enviar(evento::Error{fallo->mensaje, *it.bloque_actual, std::move(marco_fallido)});
    // Frames, the program copy and the channel ends go with `it`.
}

}  // namespace tolvani
