/*
 * Runs the blocks of a function's body in two stages. cuerpo_listo prepares a body once per
 * function and run: it parses every expression text through the run's caches, numbers each
 * variable into a slot of the function's TablaVariables, numbers each pause point and precomputes
 * each Declarar's names and trace line. ejecutar_cuerpo then walks the prepared BloqueListo lists
 * and dispatches on each block's kind. Each kind pauses, evaluates, stores through guardar with
 * memory charged or checked before it is made, and sends its trace line. Failures travel back as
 * ResultadoEjecucion values, and a parse failure kept from preparation only surfaces when its
 * block runs.
 */
#include "interprete/bloques.hpp"
#include "interprete/memoria.hpp"

#include <algorithm>
#include <cmath>

#include "interprete/evaluar.hpp"
#include "interprete/cache.hpp"
#include "interprete/interno.hpp"
#include "interprete/llamadas.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// Shared by guardar and ejecutar_entrada for any target that is neither a plain name nor a name
// followed by an index.
const char* const MSG_DESTINO = "El destino debe ser una variable o una posición de arreglo";

// A for loop's step when its text is blank; a constant, shared by every run.
const std::string PASO_UNO = "1";

// The bytes of a text value (other values are counted with their variable).
std::size_t texto_retenido(const Valor& v) {
    // Only a Cadena counts, so storing an Entero or Real charges 0 bytes.
    const auto* c = std::get_if<Cadena>(&v);
    return c ? c->size() : 0;
}

// reservar_memoria for a store: a number charges nothing, and passes while
// the run is within its budget.
std::optional<FalloEjecucion> reservar_para_guardar(Interprete& it, const Valor& v) {
    // A 10-byte text charges 30 bytes, since the stored text, its quoted copy and the trace line
    // each hold it.
    const std::size_t bytes = 3 * texto_retenido(v);  // the text, its quoted form kept, the trace line
    // The fast path needs all three: a zero charge, a cache already made, and a load not yet over
    // the budget. Anything else, including a number stored while over budget, goes through
    // reservar_memoria.
    if (bytes == 0 && it.cache && it.cache->memoria_cargada <= presupuesto_memoria()) return std::nullopt;
    return reservar_memoria(it, bytes);
}

// Stores `valor` into the target; on success `valor` is the value as stored,
// converted to the target's type.
ResultadoEjecucion<Hecho> guardar(Interprete& it, const Expresion& destino, Valor& valor) {
    // A plain name: the memory check comes before the conversion, and both come before the
    // variable is touched, so a failure leaves it as it was.
    if (const auto* var = destino.como<Expresion::Var>()) {
        Variable* v = variable_del_marco(it, *var);
        if (!v) return fallar(mensaje("La variable '{}' no ha sido declarada", {var->nombre}));
        // Storing to an array name without a position is refused, e.g. "a" where a is an array
        // must be written a[0].
        if (v->es_arreglo) return fallar(mensaje("'{}' es un arreglo: indica la posición, ej. {}[0]", {v->nombre, v->nombre}));
        if (auto f = reservar_para_guardar(it, valor)) return fallar(std::move(*f));
        auto c = convertir_en(valor, v->tipo, [&] { return rellenar("'{}'", {v->nombre}); });
        if (!c.ok()) return c;
        cargar_valor(it, valor);  // a copy of its text
        guardar_valor(*v, valor);
        return Hecho{};
    }
    // name[index]: only a plain variable may be indexed, so a target like f(x)[0] falls through to
    // MSG_DESTINO.
    if (const auto* ind = destino.como<Expresion::Indice>()) {
        const auto* base = ind->base->como<Expresion::Var>();
        if (!base) return fallar(FalloEjecucion(MSG_DESTINO));
        const Variable* b = variable_del_marco(it, *base);
        if (!b) return fallar(mensaje("La variable '{}' no ha sido declarada", {base->nombre}));
        const Variable& var = *b;
        const auto* arreglo_var = std::get_if<Arreglo>(&var.contenido);
        if (!arreglo_var) return fallar(mensaje("'{}' no es un arreglo", {var.nombre}));
        // Evaluating the index may call user functions, but an array
        // variable holds its array, and its frame lives, until the store.
        const Arreglo& arreglo = *arreglo_var;
        const std::string& nombre = var.nombre;
        const TipoDato tipo = var.tipo;
        // The index is evaluated against the current size, after the right-hand side was already
        // evaluated by the caller. In a[i] = f(), f runs before i is read.
        auto pos = evaluar_indice(it, *ind->posicion, arreglo.size(), nombre);
        if (!pos.ok()) return fallar(std::move(pos).error());
        const std::size_t i = pos.valor();
        // Here the conversion comes before the memory check. An out-of-range index or a failed
        // conversion returns before anything is charged or changed.
        auto c = convertir_en(valor, tipo, [&] {
            return rellenar("'{}[{}]'", {nombre, entero_a_texto(static_cast<std::int64_t>(i))});
        });
        if (!c.ok()) return c;
        if (auto f = reservar_para_guardar(it, valor)) return fallar(std::move(*f));
        cargar_valor(it, valor);
        arreglo.fijar(i, valor);
        // Keeps the cached quoted texts of this array, if any, in step with the new element.
        elemento_cambiado(it, arreglo, i, valor);
        return Hecho{};
    }
    return fallar(FalloEjecucion(MSG_DESTINO));
}

// The value of a control variable as a double: an Entero converted, any
// other content 0.
double valor_control(const Variable& var) {
    // A Real is returned as it is; a Cadena, an empty variable or an array gives 0.
    if (const auto* v = std::get_if<Valor>(&var.contenido)) {
        if (const auto* e = std::get_if<Entero>(v)) return static_cast<double>(*e);
        if (const auto* r = std::get_if<Real>(v)) return *r;
    }
    return 0.0;
}

// Builds the value a Para stores into its control variable. An Integer variable goes through
// entero_saturado, and a Real keeps x unchanged.
Valor valor_para_control(const Variable& var, double x) {
    if (var.tipo == TipoDato::Integer) return Valor(Entero{entero_saturado(x)});
    return Valor(Real{x});
}

// The trace line of block `b` of kind K, with the value it quotes (written
// when the line is read); its form and TipoTraza are the kind's.
template <class K>
RegistroTraza registro(const K& origen, const Bloque& b, Valor* dato = nullptr) {
    // Computed at compile time from the kind's index, so a kind with no trace line fails to build
    // at the static_assert below rather than at run time.
    constexpr std::optional<LineaDeTipo> linea = linea_de_tipo(K::INDICE);
    static_assert(linea.has_value(), "a kind that traces has its line");
    RegistroTraza r;
    r.forma = linea->forma;
    r.tipo = linea->tipo;
    r.origen = &origen;
    r.bloque = &b.id;
    if (dato) {
        // The value is moved out of *dato, so callers pass it only after they are done with it;
        // each caller sends the trace as its last use.
        copiar_valor(r.dato, std::move(*dato));
        r.pendiente = true;
    }
    return r;
}

// A trace line for a condition, with rama 1 when the branch or loop continues and 0 when it does
// not.
template <class K>
RegistroTraza decision(const K& origen, const Bloque& b, bool rama) {
    RegistroTraza r = registro(origen, b);
    r.rama = rama ? 1 : 0;
    return r;
}

// Evaluates expr once and, on failure, returns its error from the enclosing function. It is
// #undef'd below, so it stays local to these runners.
#define PROBAR(expr)                                          \
    do {                                                      \
        auto r_ = (expr);                                     \
        if (!r_.ok()) return fallar(std::move(r_).error());   \
    } while (0)

// Each runner's pause goes through this, using the point preparar_lista numbered for the block.
ResultadoEjecucion<Hecho> pausar_en(Interprete& it, const BloqueListo& x) {
    return pausar_en_punto(it, x.bloque->id, x.punto);
}

// Declared ahead because Si and the loops run their child lists through it, and it dispatches back
// to them.
ResultadoEjecucion<Hecho> ejecutar_lista(Interprete& it, const std::vector<BloqueListo>& lista);

// Declares every name of the block in the running frame. The size, memory and name checks all come
// before the first slot is filled.
ResultadoEjecucion<Hecho> ejecutar_declarar(Interprete& it, const BloqueListo& x, const bloque::Declarar& d) {
    const Bloque& b = *x.bloque;
    PROBAR(pausar_en(it, x));
    std::int64_t n = 0;
    // Only an array evaluates a size. It must be an Entero: "0", "-3" or "2.5" are refused, the
    // last because it gives a Real.
    if (d.isArray) {
        const auto& arbol = *x.arboles[0];
        if (!arbol.ok()) return fallar(std::move(arbol).error());
        auto v = evaluar_expresion(it, **arbol);
        if (!v.ok()) return fallar(std::move(v).error());
        const auto* e = std::get_if<Entero>(&v.valor());
        if (!e || *e <= 0)
            return fallar(mensaje("El tamaño del arreglo debe ser un Entero positivo (se obtuvo {})",
                                  {valor_a_texto_citado(v.valor())}));
        if (*e > MAX_ELEMENTOS_ARREGLO)
            return fallar(mensaje("El tamaño del arreglo supera el máximo de {} elementos",
                                  {entero_a_texto(MAX_ELEMENTOS_ARREGLO)}));
        n = *e;
    }
    const NombresDeclarados& declarados = *x.declarados;
    const auto& nombres = declarados.nombres;
    if (d.isArray) {
        // Each name gets its own array of n elements. "a, b" with size 10 charges 20 elements.
        if (auto f = reservar_memoria(it, static_cast<std::size_t>(n) * BYTES_POR_ELEMENTO * nombres->size()))
            return fallar(std::move(*f));
        // The storage itself, which the heap's count sees once it is made.
        antes_de_reservar(it, static_cast<std::size_t>(n) * sizeof(Elemento) * nombres->size());
    }
    Ambito& ambito = it.pila.back();
    // Every name is checked before any is added: a failing block leaves the
    // frame as its pause saw it.
    const auto& ranuras = declarados.ranuras;
    // k == primer_repetido catches a name repeated within this same block, e.g. "x, X" fails at k
    // = 1, because preparation numbers names in lowercase.
    for (std::size_t k = 0; k < ranuras.size(); ++k) {
        const std::string& nombre = (*nombres)[k];
        if (declarados.de_funcion[k]) return fallar(mensaje("'{}' es el nombre de una función", {nombre}));
        if (variable_en(ambito, ranuras[k]) || k == declarados.primer_repetido)
            return fallar(mensaje("La variable '{}' ya fue declarada", {nombre}));
    }
    // What adding the names makes (the frame's order as it grows, the
    // copies of the longer names, the trace line's), refused before it is
    // made: millions of names take hundreds of MiB in this one step.
    auto& orden = ambito.orden;
    // Models a vector's growth. With capacity 4, size 4 and one name added, 8 entries are counted;
    // when the room already suffices, nothing is counted.
    const std::size_t crece = orden.capacity() < orden.size() + ranuras.size()
                                  ? std::max(2 * orden.capacity(), orden.size() + ranuras.size()) * sizeof(orden[0])
                                  : 0;
    antes_de_reservar(it, sumar_tope(crece, sumar_tope(declarados.bytes_nombres,
                                                       (d.isArray ? 2 : 1) * declarados.linea.size())));
    for (std::size_t k = 0; k < ranuras.size(); ++k) {
        // Each name gets its own new array, or SinValor when it is not an array.
        Contenido c = d.isArray ? Contenido(Arreglo::nuevo(static_cast<std::size_t>(n))) : Contenido(SinValor{});
        ambito.ranuras[ranuras[k]].emplace(Variable{(*nombres)[k], std::move(c), d.isArray, d.varType, {}});
        ambito.orden.push_back(ranuras[k]);
    }
    RegistroTraza r = registro(d, b);
    // A non-array reuses the line made at preparation. An array's line is rebuilt because the size
    // suffix, e.g. "[5]" for n = 5, is known only now.
    if (!d.isArray) {
        r.valor = declarados.linea;
        enviar_traza(it, std::move(r));
        return Hecho{};
    }
    std::string lista;
    std::string corto;
    for (std::size_t k = 0; k < nombres->size(); ++k) {
        if (k > 0) lista += ", ";
        lista += citar_programa_en_traza((*nombres)[k], corto);
    }
    std::string sufijo = "[" + entero_a_texto(n) + "]";
    r.valor = rellenar("Declarar {} {}{}", {nombre_tipo_dato(d.varType), lista, sufijo});
    enviar_traza(it, std::move(r));
    return Hecho{};
}

// The target's tree is checked before the expression's, so when both texts failed to parse, the
// target's error is the one reported.
ResultadoEjecucion<Hecho> ejecutar_asignar(Interprete& it, const BloqueListo& x, const bloque::Asignar& a) {
    const Bloque& b = *x.bloque;
    PROBAR(pausar_en(it, x));
    const auto& destino = *x.arboles[0];
    if (!destino.ok()) return fallar(std::move(destino).error());
    const auto& expr = *x.arboles[1];
    if (!expr.ok()) return fallar(std::move(expr).error());
    Valor v;
    FalloEjecucion f;
    // The right-hand side is evaluated fully before guardar reads the target's index.
    if (!evaluar_en_valor(it, **expr, v, f)) return fallar(std::move(f));
    auto g = guardar(it, **destino, v);
    if (!g.ok()) return g;
    // The trace quotes v as guardar left it, converted to the target's type, not as the expression
    // gave it.
    enviar_traza(it, registro(a, b, &v));
    return Hecho{};
}

// Checks the target before asking for input, so a bad target never prompts the user. The index of
// an element target is read only after the input arrives.
ResultadoEjecucion<Hecho> ejecutar_entrada(Interprete& it, const BloqueListo& x, const bloque::Entrada& e) {
    const Bloque& b = *x.bloque;
    PROBAR(pausar_en(it, x));
    const auto& destino = *x.arboles[0];
    if (!destino.ok()) return fallar(std::move(destino).error());
    TipoDato tipo;
    if (const auto* var = (*destino)->como<Expresion::Var>()) {
        auto v = buscar_variable(it, *var);
        if (!v.ok()) return fallar(std::move(v).error());
        if (v.valor()->es_arreglo)
            return fallar(mensaje("'{}' es un arreglo: indica la posición, ej. {}[0]",
                                  {v.valor()->nombre, v.valor()->nombre}));
        // The requested type is the variable's own. For an element it is the array's element type,
        // taken the same way.
        tipo = v.valor()->tipo;
    } else if (const auto* ind = (*destino)->como<Expresion::Indice>();
               ind && ind->base->como<Expresion::Var>()) {
        auto v = buscar_variable(it, *ind->base->como<Expresion::Var>());
        if (!v.ok()) return fallar(std::move(v).error());
        if (!v.valor()->es_arreglo) return fallar(mensaje("'{}' no es un arreglo", {v.valor()->nombre}));
        tipo = v.valor()->tipo;
    } else {
        return fallar(FalloEjecucion(MSG_DESTINO));
    }
    // A failure of the request ends the block before anything is stored.
    auto valor = solicitar_valor(it, b.id, e.target, e.prompt, tipo, e.required);
    if (!valor.ok()) return fallar(std::move(valor).error());
    auto g = guardar(it, **destino, valor.valor());
    if (!g.ok()) return g;
    enviar_traza(it, registro(e, b, &valor.valor()));
    return Hecho{};
}

ResultadoEjecucion<Hecho> ejecutar_salida(Interprete& it, const BloqueListo& x, const bloque::Salida& s) {
    const Bloque& b = *x.bloque;
    PROBAR(pausar_en(it, x));
    const auto& expr = *x.arboles[0];
    if (!expr.ok()) return fallar(std::move(expr).error());
    auto v = evaluar_expresion(it, **expr);
    if (!v.ok()) return fallar(std::move(v).error());
    // Only a text result charges output memory; a number charges 0.
    if (auto f = reservar_salida(it, texto_retenido(v.valor()))) return fallar(std::move(*f));
    // The output event is queued before the trace line, and it takes the values still pending, so
    // both reach the listener in that order.
    it.eventos.enviar_despues(evento::Salida{valor_a_texto(v.valor()), b.id, s.newline, tomar_pendientes(it)});
    enviar_traza(it, registro(s, b, &v.valor()));
    return Hecho{};
}

ResultadoEjecucion<Hecho> ejecutar_si(Interprete& it, const BloqueListo& x, const bloque::Si& s) {
    const Bloque& b = *x.bloque;
    PROBAR(pausar_en(it, x));
    auto c = evaluar_condicion_arbol(it, *x.arboles[0]);
    if (!c.ok()) return fallar(std::move(c).error());
    const bool si = c.valor();
    enviar_traza(it, decision(s, b, si));
    // ramas[0] is the branch taken when the condition is true and ramas[1] the other, in the order
    // listas_hijas gives them.
    return ejecutar_lista(it, x.ramas[si ? 0 : 1]);
}

// The pause comes before each test, and every test is traced, including the final false one. A
// condition false at the start runs the body zero times.
ResultadoEjecucion<Hecho> ejecutar_mientras(Interprete& it, const BloqueListo& x, const bloque::Mientras& m) {
    const Bloque& b = *x.bloque;
    for (;;) {
        PROBAR(pausar_en(it, x));
        auto c = evaluar_condicion_arbol(it, *x.arboles[0]);
        if (!c.ok()) return fallar(std::move(c).error());
        const bool sigue = c.valor();
        enviar_traza(it, decision(m, b, sigue));
        if (!sigue) return Hecho{};
        PROBAR(ejecutar_lista(it, x.ramas[0]));
    }
}

// The body runs first, so it runs at least once. The pause and the trace follow each test.
ResultadoEjecucion<Hecho> ejecutar_hacer(Interprete& it, const BloqueListo& x, const bloque::HacerMientras& h) {
    const Bloque& b = *x.bloque;
    for (;;) {
        PROBAR(ejecutar_lista(it, x.ramas[0]));
        PROBAR(pausar_en(it, x));
        auto c = evaluar_condicion_arbol(it, *x.arboles[0]);
        if (!c.ok()) return fallar(std::move(c).error());
        const bool sigue = c.valor();
        enviar_traza(it, decision(h, b, sigue));
        if (!sigue) return Hecho{};
    }
}

// Counts the control variable from desde towards hasta. The bounds and the step are evaluated
// once, in that order; the body's writes to the variable are seen, because each test reads it
// again.
ResultadoEjecucion<Hecho> ejecutar_para(Interprete& it, const BloqueListo& x, const bloque::Para& p) {
    const Bloque& b = *x.bloque;
    PROBAR(pausar_en(it, x));
    // A frame's slots never move while it lives, so the pointer stays valid
    // across the body.
    Variable* var = variable_en(it.pila.back(), x.ranura);
    if (!var) return fallar(mensaje("La variable '{}' no ha sido declarada", {recortar(p.variable)}));
    // Only a scalar Entero or Real variable may control the loop.
    if ((var->tipo != TipoDato::Integer && var->tipo != TipoDato::Real) || var->es_arreglo)
        return fallar(mensaje("La variable de control '{}' debe ser Entero o Real", {recortar(p.variable)}));
    auto desde = evaluar_numero_arbol(it, *x.arboles[0], p.from);
    if (!desde.ok()) return fallar(std::move(desde).error());
    auto hasta = evaluar_numero_arbol(it, *x.arboles[1], p.to);
    if (!hasta.ok()) return fallar(std::move(hasta).error());
    // A blank step reads as "1", the same text preparation parsed, so the same cached tree is
    // found.
    auto paso_r = evaluar_numero_arbol(it, *x.arboles[2], recortar(p.step).empty() ? PASO_UNO : p.step);
    if (!paso_r.ok()) return fallar(std::move(paso_r).error());
    const double paso = paso_r.valor();
    const double fin = hasta.valor();
    // A zero step is refused before the first store, so the variable keeps its old value.
    if (paso == 0.0) return fallar(FalloEjecucion("El paso del ciclo Para no puede ser 0"));
    guardar_valor(*var, valor_para_control(*var, desde.valor()));
    for (;;) {
        const double v = valor_control(*var);
        // From 1 to 3 with step 1, the values 1, 2 and 3 run the body and 4 stops it: four
        // decisions traced. From 5 to 1 with step -2, the values 5, 3 and 1 run, and -1 stops.
        const bool sigue = paso > 0 ? v <= fin : v >= fin;
        RegistroTraza r = decision(p, b, sigue);
        // The trace quotes the control value tested and the fixed limit.
        r.dato = valor_para_control(*var, v);
        r.pendiente = true;
        r.fin = fin;
        enviar_traza(it, std::move(r));
        if (!sigue) return Hecho{};
        PROBAR(ejecutar_lista(it, x.ramas[0]));
        guardar_valor(*var, valor_para_control(*var, valor_control(*var) + paso));
        // Pauses again between the increment and the next test, so a paused step shows the new
        // value.
        PROBAR(pausar_en(it, x));
    }
}

// Calls a function for its effects only; a value it returns is not used.
ResultadoEjecucion<Hecho> ejecutar_llamar(Interprete& it, const BloqueListo& x, const bloque::Llamar& l) {
    const Bloque& b = *x.bloque;
    PROBAR(pausar_en(it, x));
    const auto& i = x.funcion;
    if (!i) return fallar(mensaje("La función '{}' no existe", {l.name}));
    // Index 0 is Main, and it cannot be called from a block.
    if (*i == 0) return fallar(FalloEjecucion("No se puede llamar a Main"));
    const auto& args = *x.argumentos;
    if (!args.ok()) return fallar(std::move(args).error());
    // Arguments are bound before the trace, so a binding failure leaves no trace line. The trace
    // comes before the call, so the callee's lines follow it.
    auto enlazados = enlazar_argumentos(it, *i, **args);
    if (!enlazados.ok()) return fallar(std::move(enlazados).error());
    enviar_traza(it, registro(l, b));
    auto r = llamar_funcion(it, *i, std::move(enlazados).valor());
    if (!r.ok()) return fallar(std::move(r).error());
    return Hecho{};
}

#undef PROBAR

}  // namespace

// Works on a copy because guardar converts its argument in place. The caller's value stays as it
// was, and the copy is returned as stored.
ResultadoEjecucion<Valor> asignar_destino(Interprete& it, const Expresion& destino, const Valor& valor) {
    Valor guardado = valor;
    auto g = guardar(it, destino, guardado);
    if (!g.ok()) return fallar(std::move(g).error());
    return guardado;
}

namespace {

// The static_assert in the last branch makes any new kind that is not handled here fail to build.
ResultadoEjecucion<Hecho> ejecutar_listo(Interprete& it, const BloqueListo& x) {
    return std::visit(
        [&](const auto& k) -> ResultadoEjecucion<Hecho> {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, bloque::Declarar>) return ejecutar_declarar(it, x, k);
            else if constexpr (std::is_same_v<K, bloque::Asignar>) return ejecutar_asignar(it, x, k);
            else if constexpr (std::is_same_v<K, bloque::Entrada>) return ejecutar_entrada(it, x, k);
            else if constexpr (std::is_same_v<K, bloque::Salida>) return ejecutar_salida(it, x, k);
            else if constexpr (std::is_same_v<K, bloque::Si>) return ejecutar_si(it, x, k);
            else if constexpr (std::is_same_v<K, bloque::Mientras>) return ejecutar_mientras(it, x, k);
            else if constexpr (std::is_same_v<K, bloque::HacerMientras>) return ejecutar_hacer(it, x, k);
            else if constexpr (std::is_same_v<K, bloque::Para>) return ejecutar_para(it, x, k);
            else if constexpr (std::is_same_v<K, bloque::Llamar>) return ejecutar_llamar(it, x, k);
            else {
                static_assert(std::is_same_v<K, bloque::Comentario>, "a kind without its run");
                return Hecho{};  // a comment neither pauses nor traces
            }
        },
        x.bloque->tipo);
}

// Returns the first failing result unchanged, and no later block of the list runs.
ResultadoEjecucion<Hecho> ejecutar_lista(Interprete& it, const std::vector<BloqueListo>& lista) {
    for (const BloqueListo& x : lista) {
        auto r = ejecutar_listo(it, x);
        if (!r.ok()) return r;
    }
    return Hecho{};
}

// Gives every variable node of a tree its slot in `tabla` (numbering the
// names it meets), so that its runs in the function's frames find their
// variables without a lookup.
void numerar_nodos(TablaVariables& tabla, const Expresion& e) {
    // Only Var nodes take a slot. Literals and other leaves are passed over, and a call numbers
    // its arguments, not its own name.
    std::visit(
        [&](const auto& n) {
            using N = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<N, Expresion::Var>) {
                // The link is written through a const node, so a tree shared through the cache
                // takes its slots from the last table that numbered it.
                n.enlace.tabla = &tabla;
                n.enlace.ranura = tabla.numerar(n.clave);
            } else if constexpr (std::is_same_v<N, Expresion::Indice>) {
                numerar_nodos(tabla, *n.base);
                numerar_nodos(tabla, *n.posicion);
            } else if constexpr (std::is_same_v<N, Expresion::Llamada>) {
                for (const Expresion& a : n.argumentos) numerar_nodos(tabla, a);
            } else if constexpr (std::is_same_v<N, Expresion::Unaria>) {
                numerar_nodos(tabla, *n.operando);
            } else if constexpr (std::is_same_v<N, Expresion::Binaria>) {
                numerar_nodos(tabla, *n.izquierda);
                numerar_nodos(tabla, *n.derecha);
            }
        },
        e.nodo);
}

// Resolves a list of blocks of one function: each text that a run of its
// block parses, parsed now (its failure kept for when the block runs) with
// its variables numbered in the function's table, and each pause point
// numbered.
void preparar_lista(Interprete& it, TablaVariables& tabla, const std::vector<Bloque>& bloques,
                    std::vector<BloqueListo>& lista) {
    // One BloqueListo per block, reserved up front so the vector does not reallocate while x is
    // filled.
    lista.reserve(bloques.size());
    for (const Bloque& b : bloques) {
        BloqueListo& x = lista.emplace_back();
        x.bloque = &b;
        x.punto = punto_de_pausa(it, b.id);
        // Returns the cached entry's address, failed or not. Only a tree that parsed has its
        // variables numbered.
        auto arbol = [&](const std::string& texto) {
            const auto* a = &arbol_del_programa(it, texto);
            if (a->ok()) numerar_nodos(tabla, ***a);
            return a;
        };
        std::visit(
            [&](const auto& k) {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, bloque::Declarar>) {
                    if (k.isArray) x.arboles[0] = arbol(k.size);
                    auto nd = std::make_unique<NombresDeclarados>();
                    nd->nombres = nombres_en_cache(it, k.names);
                    const std::size_t n = nd->nombres->size();
                    // Millions of names make, between two steps, their slots,
                    // their entries in the function's table and in the
                    // lookup of function names (which keeps the last
                    // MAXIMO), and their trace line, joined, then copied into
                    // its form: that room is looked at before any is made,
                    // and the heap as each name is numbered.
                    const std::size_t largo_linea = sumar_tope(k.names.size(), 2 * n);
                    // Each name gets one entry in the table, and at most MAXIMO more in the cache
                    // of function-name lookups.
                    const std::size_t entradas = n + std::min(n, CacheInterprete::MAXIMO);
                    antes_de_reservar(
                        it, sumar_tope(n * NombresDeclarados::BYTES_POR_NOMBRE + entradas * TablaVariables::BYTES_ENTRADA,
                                       sumar_tope(2 * k.names.size(), 2 * largo_linea)));
                    nd->ranuras.reserve(n);
                    nd->de_funcion.reserve(n);
                    std::string lista, corto;
                    lista.reserve(largo_linea);
                    for (const std::string& nombre : *nd->nombres) {
                        // A name longer than an empty string's inline capacity has its own heap
                        // copy, counted here with its terminator; shorter ones count nothing
                        // extra.
                        if (nombre.size() > std::string().capacity()) nd->bytes_nombres += nombre.size() + 1;
                        // Lowercased, so "Total" and "total" share a slot, which is what makes the
                        // duplicate test below find them.
                        nd->ranuras.push_back(tabla.numerar(minusculas(nombre)));
                        nd->de_funcion.push_back(indice_funcion(it, nombre) ? 1 : 0);
                        if (!lista.empty()) lista += ", ";
                        // Each name as the other lines quote it.
                        lista += citar_programa_en_traza(nombre, corto);
                        mirar_al_preparar(it);
                    }
                    // The suffix is left empty here; an array's size is added when the block runs.
                    nd->linea = rellenar("Declarar {} {}{}", {nombre_tipo_dato(k.varType), lista, ""});
                    // Marks each slot as it is met and records only the first repeat, its position
                    // in the list, which is all ejecutar_declarar compares against.
                    std::vector<bool> vista;
                    for (std::size_t i = 0; i < nd->ranuras.size(); ++i) {
                        const std::uint32_t r = nd->ranuras[i];
                        if (r >= vista.size()) vista.resize(std::size_t{r} + 1);
                        if (vista[r]) {
                            nd->primer_repetido = i;
                            break;
                        }
                        vista[r] = true;
                    }
                    x.declarados = std::move(nd);
                } else if constexpr (std::is_same_v<K, bloque::Asignar>) {
                    x.arboles[0] = arbol(k.target);
                    x.arboles[1] = arbol(k.expr);
                } else if constexpr (std::is_same_v<K, bloque::Entrada>) {
                    x.arboles[0] = arbol(k.target);
                } else if constexpr (std::is_same_v<K, bloque::Salida>) {
                    x.arboles[0] = arbol(k.expr);
                } else if constexpr (std::is_same_v<K, bloque::Si> || std::is_same_v<K, bloque::Mientras> ||
                                     std::is_same_v<K, bloque::HacerMientras>) {
                    x.arboles[0] = arbol(k.cond);
                } else if constexpr (std::is_same_v<K, bloque::Para>) {
                    x.arboles[0] = arbol(k.from);
                    x.arboles[1] = arbol(k.to);
                    x.arboles[2] = arbol(recortar(k.step).empty() ? PASO_UNO : k.step);
                    // Trimmed, as the validation reads it.
                    x.ranura = tabla.numerar(minusculas(recortar(k.variable)));
                } else if constexpr (std::is_same_v<K, bloque::Llamar>) {
                    // A missing function gives an empty index, reported only when the block runs.
                    x.funcion = indice_funcion(it, k.name);
                    x.argumentos = &argumentos_en_cache(it, k.args);
                    if (x.argumentos->ok())
                        for (const Expresion& a : ***x.argumentos) numerar_nodos(tabla, a);
                } else {
                    static_assert(std::is_same_v<K, bloque::Comentario>, "a kind without its preparation");
                }
            },
            b.tipo);
        std::size_t r = 0;
        // Each child list is prepared into ramas in the order listas_hijas gives them, which
        // matches the indices Si and the loops read.
        for (const auto& [rama_, hijos] : listas_hijas(b)) preparar_lista(it, tabla, *hijos, x.ramas[r++]);
    }
}

}  // namespace

// Builds a function's prepared body on the first call and hands back the same one afterwards.
const CuerpoListo* cuerpo_listo(Interprete& it, std::size_t funcion) {
    auto& cuerpos = cache_de(it).cuerpos;
    // Grown to the program's function count, so any valid function index has a slot.
    if (cuerpos.size() < it.programa.functions.size()) cuerpos.resize(it.programa.functions.size());
    auto& cuerpo = cuerpos[funcion];
    if (!cuerpo) {
        cuerpo = std::make_unique<CuerpoListo>();
        cuerpo->inicio = punto_de_pausa(it, inicio_de(it, funcion));
        cuerpo->fin = punto_de_pausa(it, fin_de(it, funcion));
        const Funcion& f = it.programa.functions[funcion];
        TablaVariables& tabla = tabla_variables(it, funcion);
        cuerpo->variables = &tabla;
        // Names stored with blanks around them bind trimmed, as the
        // expressions that use them are read.
        for (const Param& p : f.params) cuerpo->parametros.push_back(tabla.numerar(minusculas(recortar(p.name))));
        if (f.returnType != TipoRetorno::None)
            cuerpo->resultado = tabla.numerar(minusculas(recortar(f.returnVar)));
        try {
            preparar_lista(it, tabla, f.body, cuerpo->bloques);
        } catch (const MemoriaRehusada&) {
            // A body half made is not kept; the trees already made stay in
            // the run's caches, charged.
            cuerpo.reset();
            return nullptr;
        }
    }
    return cuerpo.get();
}

// The body must come from cuerpo_listo for this same run, since its slots and trees belong to this
// run's caches.
ResultadoEjecucion<Hecho> ejecutar_cuerpo(Interprete& it, const CuerpoListo& cuerpo) {
    return ejecutar_lista(it, cuerpo.bloques);
}

}  // namespace tolvani
