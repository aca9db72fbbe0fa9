/*
 * Evaluates the interpreter's expression trees to values, within the current function's frame. The
 * core walk writes each result into a caller's Valor and any failure into a FalloEjecucion,
 * answering false on failure. The public entry points wrap that walk into ResultadoEjecucion.
 * Integer leaves and small integer operations take a direct path that gives what the general path
 * through doubles would. Text reads, joins and builtin calls are charged through cargar_trabajo,
 * cargar_lectura and antes_de_reservar_texto before they walk or make bytes. Call names are bound
 * once per tree and interpreter.
 */
#include "interprete/evaluar.hpp"

#include <cmath>
#include <string>

#include "expr/incorporadas.hpp"
#include "interprete/cache.hpp"
#include "interprete/interno.hpp"
#include "interprete/llamadas.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

using R = ResultadoEjecucion<Valor>;

// Declared ahead because indexing, calls and short-circuit logic recurse into the walk, and
// evaluar_indice uses indice_en, before these are defined.
bool evaluar_en(Interprete& it, const Expresion& e, Valor& v, FalloEjecucion& f);
bool indice_en(Interprete& it, const Expresion& posicion, std::size_t tamano, std::string_view nombre,
               std::size_t& p, FalloEjecucion& f);

// Reported when a whole array stands where one value is expected: a bare array variable, or a
// function whose result is an array.
constexpr const char* ARREGLO_COMPLETO = "Se esperaba un valor, no un arreglo completo";

// Builds the failure from a message template and its arguments through mensaje, so callers can
// return it directly as a result.
Falla<FalloEjecucion> falla_con(std::string_view plantilla, std::initializer_list<std::string_view> args) {
    return {mensaje(plantilla, args)};
}

// Three-way order of two values of comparable kinds: -1, 0 or 1. Numbers
// compare as doubles, and an unordered pair (a NaN) counts as equal.
int comparar(const Valor& a, const Valor& b) {
    // Only a's kind is checked, so callers must first pass comparables(a, b). If a is a number, b
    // is one too. Example: Entero 2 against Real 2.5 gives -1.
    if (es_numero(a)) {
        double x = como_double(a), y = como_double(b);
        return x < y ? -1 : y < x ? 1 : 0;
    }
    if (es_cadena(a)) {
        // std::string::compare orders byte by byte, so texts sort by their encoded bytes rather
        // than by any locale.
        int c = std::get<Cadena>(a).compare(std::get<Cadena>(b));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Only Logico is left once numbers and texts are excluded; false orders before true.
    bool x = std::get<Logico>(a), y = std::get<Logico>(b);
    return x == y ? 0 : x ? 1 : -1;
}

// 2^53: every integer strictly inside ±2^53 is exact as a double.
constexpr std::int64_t ENTERO_EXACTO = std::int64_t{1} << 53;

// The bytes of a text, or about those of a number written out.
std::size_t largo_texto(const Valor& v) {
    // 24 is a size allowance for a non-text operand of a join, used only to charge work before the
    // text is built.
    const auto* t = std::get_if<Cadena>(&v);
    return t ? t->size() : 24;
}

// Entero and Real compare with each other; any other pair must hold the same kind. Two Logico
// values are comparable, but a text and a number are not.
bool comparables(const Valor& a, const Valor& b) {
    return (es_numero(a) && es_numero(b)) || a.index() == b.index();
}

R aplicar_binaria(Operador op, Valor&& a, Valor&& b) {
    // A join happens for the join operator, or for '+' with a text on either side; the other side
    // is turned into text by valor_a_texto. Example: "a" + 3 joins "a" with the text of 3.
    if (op == Operador::Concatenar || (op == Operador::Suma && (es_cadena(a) || es_cadena(b)))) {
        std::string x = es_cadena(a) ? std::move(std::get<Cadena>(a)) : valor_a_texto(a);
        std::string y = es_cadena(b) ? std::move(std::get<Cadena>(b)) : valor_a_texto(b);
        // Checked before any bytes are copied, so an oversized join fails without building the
        // result.
        if (x.size() + y.size() > MAX_BYTES_CADENA)
            return falla_con(MSG_CADENA_DEMASIADO_LARGA, {entero_a_texto(static_cast<std::int64_t>(MAX_BYTES_CADENA))});
        if (x.capacity() < x.size() + y.size()) {
            // Exactly as long as the result: appending would double the
            // block, and the run's charge is for the result's bytes.
            std::string r;
            r.reserve(x.size() + y.size());
            r += x;
            x = std::move(r);
        }
        x += y;
        return Valor(std::move(x));
    }
    switch (op) {
        case Operador::Igual: case Operador::Distinto: case Operador::Menor:
        case Operador::MenorIgual: case Operador::Mayor: case Operador::MayorIgual: {
            // Comparisons never reach the numeric checks below, so texts and Logicos can use all
            // six comparison operators.
            if (!comparables(a, b))
                return falla_con("No se puede comparar {} con {}", {nombre_tipo_valor(a), nombre_tipo_valor(b)});
            int c = comparar(a, b);
            switch (op) {
                case Operador::Igual: return Valor(c == 0);
                case Operador::Distinto: return Valor(c != 0);
                case Operador::Menor: return Valor(c < 0);
                case Operador::MenorIgual: return Valor(c <= 0);
                case Operador::Mayor: return Valor(c > 0);
                default: return Valor(c >= 0);
            }
        }
        default: break;
    }
    // Every operator still left needs two numbers; the join and comparison cases have already
    // returned.
    if (!es_numero(a) || !es_numero(b))
        return falla_con("El operador '{}' requiere números (se obtuvo {} y {})",
                       {simbolo_operador(op), nombre_tipo_valor(a), nombre_tipo_valor(b)});
    // Entero arithmetic passes through doubles and saturates back.
    const bool enteros = es_entero(a) && es_entero(b);
    const double x = como_double(a), y = como_double(b);
    // With an Entero result, the double goes back through entero_saturado, so overflow clamps
    // instead of wrapping.
    auto numero = [&](double r, bool entero) { return entero ? Valor(entero_saturado(r)) : Valor(r); };
    switch (op) {
        case Operador::Suma: return numero(x + y, enteros);
        case Operador::Resta: return numero(x - y, enteros);
        case Operador::Producto: return numero(x * y, enteros);
        // Division always gives a Real, even for two Enteros: 7 / 2 gives 3.5. A -0.0 divisor also
        // equals 0.0 and fails here.
        case Operador::Division:
            if (y == 0.0) return falla_con("División entre cero", {});
            return Valor(x / y);
        // Integer division gives an Entero through entero_saturado, even when either operand is
        // Real.
        case Operador::DivEntera:
            if (y == 0.0) return falla_con("División entre cero", {});
            return Valor(entero_saturado(x / y));
        case Operador::Modulo:
            if (y == 0.0) return falla_con("Módulo entre cero", {});
            // Integers below 2^53 are exact as doubles, where fmod is exact
            // too: the integer remainder is the same number, sign included.
            if (enteros && std::get<Entero>(a) > -ENTERO_EXACTO && std::get<Entero>(a) < ENTERO_EXACTO &&
                std::get<Entero>(b) > -ENTERO_EXACTO && std::get<Entero>(b) < ENTERO_EXACTO)
                return Valor(std::get<Entero>(a) % std::get<Entero>(b));
            // Outside the exact range, or with a Real operand, the remainder comes from fmod and
            // goes back to Entero only when both inputs were Enteros.
            return numero(std::fmod(x, y), enteros);
        // A negative exponent keeps the result Real: 2 ^ 3 gives Entero 8, but 2 ^ -1 gives Real
        // 0.5.
        case Operador::Potencia: return numero(std::pow(x, y), enteros && y >= 0);
        default: return falla_con("El operador '{}' requiere números (se obtuvo {} y {})",
                                {simbolo_operador(op), nombre_tipo_valor(a), nombre_tipo_valor(b)});
    }
}

// General indexing path, returning a result wrapper. Only a named variable can be indexed. An
// array yields a copy of its element; a text yields its p-th scalar as a new one-scalar text.
R evaluar_indexado(Interprete& it, const Expresion::Indice& ix) {
    const auto* var = ix.base->como<Expresion::Var>();
    if (!var) return falla_con("Sólo se pueden indexar variables", {});
    auto v = buscar_variable(it, *var);
    if (!v) return Falla<FalloEjecucion>{std::move(v).error()};
    Variable* variable = *v;
    if (const auto* arreglo = std::get_if<Arreglo>(&variable->contenido)) {
        Arreglo a = *arreglo;  // keeps the vector alive whatever the position does
        // Evaluating the position can run code, which is why the array handle was copied first.
        auto p = evaluar_indice(it, *ix.posicion, a.size(), variable->nombre);
        if (!p) return Falla<FalloEjecucion>{std::move(p).error()};
        const Elemento& e = a[*p];
        // Elements that were never assigned fail here instead of yielding a default value.
        if (!e) return falla_con("{}[{}] no tiene valor asignado",
                               {variable->nombre, entero_a_texto(static_cast<std::int64_t>(*p))});
        // The element is passed to cargar_valor before it is cloned, so the read is charged even
        // though the array is left unchanged.
        cargar_valor(it, *e);
        return clonar_valor(*e);
    }
    if (const auto* valor = std::get_if<Valor>(&variable->contenido); valor && es_cadena(*valor)) {
        // Copied because the variable may move or be replaced while the position is evaluated.
        std::string nombre = variable->nombre;
        // The text is walked from its start: counting, then finding the position.
        cargar_trabajo(it, 2 * std::get<Cadena>(*valor).size());
        // n counts scalars, not bytes. It is the size reported in range errors and the bound given
        // to evaluar_indice.
        std::size_t n = contar_escalares(std::get<Cadena>(*valor));
        auto p = evaluar_indice(it, *ix.posicion, n, nombre);
        if (!p) return Falla<FalloEjecucion>{std::move(p).error()};
        // A called function cannot reach this frame, so the text is unchanged;
        // look it up again rather than hold a pointer across the call.
        auto otra = buscar_variable(it, *var);
        if (!otra) return Falla<FalloEjecucion>{std::move(otra).error()};
        const auto* s = std::get_if<Valor>(&(*otra)->contenido);
        if (!s || !es_cadena(*s)) return falla_con("'{}' no es un arreglo", {nombre});
        const std::string& t = std::get<Cadena>(*s);
        std::size_t b = 0;
        // Steps p scalars from the start, stopping early if the bytes run out, so b ends at the
        // first byte of scalar p.
        for (std::size_t k = 0; k < *p && b < t.size(); ++k) siguiente_escalar(t, b);
        // With p already below n this rarely triggers. It still guards against the text ending
        // before scalar p, using the same range message as arrays.
        if (b >= t.size()) return falla_con("Índice fuera de rango: {}[{}] (tamaño {}, válidos 0..{})",
                                          {nombre, entero_a_texto(static_cast<std::int64_t>(*p)),
                                           entero_a_texto(static_cast<std::int64_t>(n)),
                                           entero_a_texto(static_cast<std::int64_t>(n) - 1)});
        // The scalar spans from b to wherever siguiente_escalar moves the end, so a multi-byte
        // scalar is returned whole.
        std::size_t fin = b;
        siguiente_escalar(t, fin);
        return Valor(t.substr(b, fin - b));
    }
    // Reached by unassigned variables and by variables holding a non-text value.
    return falla_con("'{}' no es un arreglo", {variable->nombre});
}

// Calls either a program function, which must return a value, or a builtin. A program function of
// the same name shadows the builtin, since builtins are looked up only when indice_funcion finds
// nothing.
R evaluar_llamada(Interprete& it, const Expresion::Llamada& ll) {
    // The name is resolved once per tree and run: the program's functions
    // and the builtins do not change while it runs.
    EnlaceLlamada& enlace = ll.enlace;
    // The binding is redone whenever the tree is evaluated by a different interpreter. funcion
    // stores index + 1 so that 0 means none: a function at index 3 is stored as 4.
    if (enlace.evaluador != &it) {
        const auto i = indice_funcion(it, ll.nombre);
        enlace.funcion = i ? *i + 1 : 0;
        // Builtin names are matched in lower case, so callers may write them in any case.
        enlace.incorporada = i ? nullptr : buscar_incorporada(minusculas(ll.nombre));
        enlace.evaluador = &it;
    }
    if (enlace.funcion != 0) {
        const std::size_t idx = enlace.funcion - 1;
        // Stop conditions may use builtins but not the program's own functions.
        if (it.en_condicion) return falla_con("En una condición de paro no se pueden llamar funciones propias", {});
        // Slot 0 of the program's functions is Main, which cannot be called from an expression.
        if (idx == 0) return falla_con("No se puede llamar a Main", {});
        const Funcion& f = it.programa.functions[idx];
        // Functions declared without a return type are refused here; the message points to the
        // call block instead.
        if (f.returnType == TipoRetorno::None)
            return falla_con("'{}' no retorna valor; usa un bloque Llamar", {f.name});
        auto args = enlazar_argumentos(it, idx, ll.argumentos);
        if (!args) return Falla<FalloEjecucion>{std::move(args).error()};
        auto r = llamar_funcion(it, idx, std::move(args).valor());
        if (!r) return Falla<FalloEjecucion>{std::move(r).error()};
        // The callee may return a whole array, which cannot stand as a single value.
        if (auto* v = std::get_if<Valor>(&*r)) return std::move(*v);
        return falla_con(ARREGLO_COMPLETO, {});
    }
    // The binding holds the builtin row as an untyped pointer; it is cast back to the table's row
    // type here.
    const auto* fila = static_cast<const FuncionIncorporada*>(enlace.incorporada);
    if (!fila) return falla_con("La función '{}' no existe", {ll.nombre});
    // Arity must match exactly; there are no optional arguments.
    if (ll.argumentos.size() != fila->aridad)
        return falla_con("'{}' espera {} argumento(s)",
                       {ll.nombre, entero_a_texto(static_cast<std::int64_t>(fila->aridad))});
    // 'size' does not evaluate its argument. It needs a bare array variable and returns its
    // element count as an Entero, so a whole array never has to become a value.
    if (fila->nombre == "size") {
        const auto* var = ll.argumentos[0].como<Expresion::Var>();
        if (!var) return falla_con("'size' requiere un arreglo", {});
        auto v = buscar_variable(it, *var);
        if (!v) return Falla<FalloEjecucion>{std::move(v).error()};
        if (const auto* a = std::get_if<Arreglo>(&(*v)->contenido))
            return Valor(static_cast<std::int64_t>(a->size()));
        return falla_con("'{}' no es un arreglo", {var->nombre});
    }
    // Other builtins receive their arguments evaluated left to right; the first failure is
    // returned before the builtin runs.
    std::vector<Valor> valores;
    valores.reserve(ll.argumentos.size());
    for (const Expresion& e : ll.argumentos) {
        R v = evaluar_expresion(it, e);
        if (!v) return v;
        valores.push_back(std::move(v).valor());
    }
    // A builtin walks its texts once at most (and no result is longer than
    // MAX_BYTES_CADENA): charged before and after, never inside. One that
    // makes a text has room for the longest it may make first.
    cargar_trabajo(it, 1);
    // textos totals the bytes of all text arguments. It bounds how much a text-making builtin can
    // produce.
    std::size_t textos = 0;
    for (const Valor& v : valores) {
        cargar_lectura(it, v);
        if (const auto* t = std::get_if<Cadena>(&v)) textos += t->size();
    }
    // Charges room for veces_texto times the input text bytes. Example: veces_texto 2 with 10
    // input bytes reserves 20. The cap at MAX_BYTES_CADENA + 1 keeps the charge bounded while
    // still exceeding the limit.
    if (fila->veces_texto > 0)
        antes_de_reservar_texto(it, std::min(fila->veces_texto * textos, MAX_BYTES_CADENA + 1));
    // One random draw happens on every builtin call, used or not, so the generator state moves
    // forward on each call.
    double r = siguiente_aleatorio(it.estado_aleatorio);
    auto res = fila->funcion(valores, r);
    if (!res) return Falla<FalloEjecucion>{FalloEjecucion(std::move(res).error())};
    // The builtin's result is charged as a read once it exists, covering texts it produced.
    cargar_lectura(it, res.valor());
    return std::move(res).valor();
}


// The tree walk proper: the value goes into the caller's `v` and a failure
// into `f` (answering false), so that no node builds or moves a result
// wrapper around its value.

bool fallo(FalloEjecucion& f, Falla<FalloEjecucion> x) {
    // Always answers false, so a caller can write 'return fallo(...)'.
    f = std::move(x.error);
    return false;
}

// Unwraps a result wrapper into the walk's out-parameters, linking the wrapper-returning helpers
// to the bool-returning walk.
bool tomar(R&& r, Valor& v, FalloEjecucion& f) {
    if (!r) {
        f = std::move(r).error();
        return false;
    }
    v = std::move(r).valor();
    return true;
}

// Assigns in place when v already holds a Logico, which avoids switching the variant's
// alternative.
inline void poner_logico(Valor& v, bool x) {
    if (auto* p = std::get_if<Logico>(&v)) *p = x;
    else v.emplace<Logico>(x);
}

// Integers this small are exact as doubles, and so are their sums and
// differences; products are exact below LIMITE_PRODUCTO on both sides.
constexpr Entero LIMITE_SUMA = Entero{1} << 51;
// Both factors below 2^25 give a product below 2^50, exact as a double, so the direct product
// matches the general path.
constexpr Entero LIMITE_PRODUCTO = Entero{1} << 25;

// Open interval: the bound itself, on either sign, counts as too large.
bool pequeno(Entero x, Entero limite) { return x > -limite && x < limite; }

// The operations on two Enteros whose result the general path (through
// doubles) gives exactly, computed on the integers themselves.
bool aritmetica_directa(Operador op, Entero x, Entero y, Entero& r) {
    // Sums and differences of two values below 2^51 stay below 2^52, inside the exact double
    // range.
    if (!pequeno(x, LIMITE_SUMA) || !pequeno(y, LIMITE_SUMA)) return false;
    switch (op) {
        case Operador::Suma: r = x + y; return true;
        case Operador::Resta: r = x - y; return true;
        case Operador::Producto:
            if (!pequeno(x, LIMITE_PRODUCTO) || !pequeno(y, LIMITE_PRODUCTO)) return false;
            r = x * y;
            return true;
        case Operador::Modulo:
            // A zero divisor is left to the general path, which reports the failure.
            if (y == 0) return false;
            // C++ % truncates toward zero and takes the dividend's sign, as fmod does: -7 % 3
            // gives -1 on both paths.
            r = x % y;
            return true;
        // Division, integer division and powers always take the general path.
        default: return false;
    }
}

// Comparisons and the direct operations of two Enteros, written into v. The operands are passed by
// value, so v may also hold the left operand. False leaves v untouched, and the caller then falls
// back to the general path.
bool entera_directa(Operador op, Entero x, Entero y, Valor& v) {
    if (!pequeno(x, LIMITE_SUMA) || !pequeno(y, LIMITE_SUMA)) return false;
    switch (op) {
        case Operador::Igual: poner_logico(v, x == y); return true;
        case Operador::Distinto: poner_logico(v, x != y); return true;
        case Operador::Menor: poner_logico(v, x < y); return true;
        case Operador::MenorIgual: poner_logico(v, x <= y); return true;
        case Operador::Mayor: poner_logico(v, x > y); return true;
        case Operador::MayorIgual: poner_logico(v, x >= y); return true;
        default: {
            Entero r = 0;
            if (!aritmetica_directa(op, x, y, r)) return false;
            poner_entero(v, r);
            return true;
        }
    }
}

// An integer literal's value, as entero_saturado gives it.
inline Entero entero_literal(double x) {
    // Values within ±9e18 fit in int64 and are cast directly; anything beyond goes through
    // entero_saturado.
    if (x > -9.0e18 && x < 9.0e18) return static_cast<Entero>(x);
    return entero_saturado(x);
}

// The Entero that `e` gives when no failure is possible on the way: an
// integer literal, a variable holding an Entero, or an operation of two such
// leaves with an exact integer result. False for anything else, which the
// general walk then evaluates (these reads have no effects to repeat).
bool entero_hoja(Interprete& it, const Expresion& e, Entero& x) {
    // Real literals do not qualify, even when their value is whole.
    if (const auto* n = std::get_if<Expresion::Numero>(&e.nodo)) {
        if (!n->entero) return false;
        x = entero_literal(n->valor);
        return true;
    }
    if (const auto* nodo = std::get_if<Expresion::Var>(&e.nodo)) {
        // An undeclared variable answers false, so the general walk reports the error with its own
        // message.
        const Variable* var = variable_del_marco(it, *nodo);
        if (!var) return false;
        const auto* valor = std::get_if<Valor>(&var->contenido);
        // Alternative 0 of Valor is Entero, as the std::get below requires.
        if (!valor || valor->index() != 0) return false;
        x = std::get<Entero>(*valor);
        return true;
    }
    return false;
}

// Goes only one level deep: a leaf, or a binary node whose two children are leaves. Deeper trees
// take the general walk.
bool entero_directo(Interprete& it, const Expresion& e, Entero& x) {
    if (const auto* b = std::get_if<Expresion::Binaria>(&e.nodo)) {
        Entero a = 0, c = 0;
        // On false, no side effect has happened, so the general walk can safely evaluate the same
        // subtree from scratch.
        return entero_hoja(it, *b->izquierda, a) && entero_hoja(it, *b->derecha, c) &&
               aritmetica_directa(b->op, a, c, x);
    }
    return entero_hoja(it, e, x);
}

// Short-circuit 'and'/'or'. The right side is evaluated only when the left does not settle the
// answer, and its value becomes the result. Example: false and X yields false without evaluating
// X.
bool logica_en(Interprete& it, const Expresion::Binaria& b, Valor& v, FalloEjecucion& f) {
    const char* nombre = b.op == Operador::Y ? "'and' requiere valores Lógicos" : "'or' requiere valores Lógicos";
    if (!evaluar_en(it, *b.izquierda, v, f)) return false;
    if (!es_logico(v)) return fallo(f, falla_con(nombre, {}));
    const bool x = std::get<Logico>(v);
    // 'and' stops on false and 'or' on true; v already holds that Logico.
    if (b.op == Operador::Y ? !x : x) return true;
    if (!evaluar_en(it, *b.derecha, v, f)) return false;
    if (!es_logico(v)) return fallo(f, falla_con(nombre, {}));
    return true;
}

// Turns a position expression into a checked index below tamano. It tries the direct integer path
// before the general walk, and a non-Entero position fails.
bool indice_en(Interprete& it, const Expresion& posicion, std::size_t tamano, std::string_view nombre,
               std::size_t& p, FalloEjecucion& f) {
    Entero x = 0;
    if (!entero_directo(it, posicion, x)) {
        Valor v;
        if (!evaluar_en(it, posicion, v, f)) return false;
        if (!es_entero(v)) return fallo(f, falla_con("El índice de '{}' debe ser Entero", {nombre}));
        x = std::get<Entero>(v);
    }
    // Negative values are excluded before the unsigned cast. Example: with size 3 the valid
    // indexes are 0..2, and 3 or -1 fails with "válidos 0..2".
    if (x >= 0 && static_cast<std::uint64_t>(x) < tamano) {
        p = static_cast<std::size_t>(x);
        return true;
    }
    const auto n = static_cast<std::int64_t>(tamano);
    return fallo(f, falla_con("Índice fuera de rango: {}[{}] (tamaño {}, válidos 0..{})",
                              {nombre, entero_a_texto(x), entero_a_texto(n), entero_a_texto(n - 1)}));
}

// Fast path for an array variable found in the current frame. Anything else, including texts and
// undeclared names, goes through evaluar_indexado, which produces the matching errors.
bool indexado_en(Interprete& it, const Expresion::Indice& ix, Valor& v, FalloEjecucion& f) {
    const auto* var = ix.base->como<Expresion::Var>();
    Variable* variable = var ? variable_del_marco(it, *var) : nullptr;
    const auto* arreglo = variable ? std::get_if<Arreglo>(&variable->contenido) : nullptr;
    if (!arreglo) return tomar(evaluar_indexado(it, ix), v, f);
    // An array variable holds its array for as long as its frame lives, and
    // the frame outlives any call the position makes.
    const AlmacenArreglo* elementos = arreglo->elementos.get();
    std::size_t p = 0;
    // A missing store counts as size 0, so every index fails the range check before any
    // dereference.
    if (!indice_en(it, *ix.posicion, elementos ? elementos->size() : 0, variable->nombre, p, f)) return false;
    const Elemento& e = (*elementos)[p];
    if (!e)
        return fallo(f, falla_con("{}[{}] no tiene valor asignado",
                                  {variable->nombre, entero_a_texto(static_cast<std::int64_t>(p))}));
    cargar_valor(it, *e);
    // copiar_valor writes into the caller's Valor, after cargar_valor has been called on the
    // element.
    copiar_valor(v, *e);
    return true;
}

bool evaluar_en(Interprete& it, const Expresion& e, Valor& v, FalloEjecucion& f) {
    // The cases follow the order of the alternatives in Expresion's node variant: number, text,
    // logical literal, variable, index, call, unary, and binary as the default.
    switch (e.nodo.index()) {
        case 0: {
            const auto& n = std::get<Expresion::Numero>(e.nodo);
            // An integer literal is converted with the same saturation as entero_saturado.
            if (n.entero) poner_entero(v, entero_literal(n.valor));
            else v = n.valor;
            return true;
        }
        case 1: {
            const std::string& t = std::get<Expresion::Texto>(e.nodo).texto;
            // A text literal is charged by its length before it is copied into v.
            cargar_texto(it, t.size());
            v = t;
            return true;
        }
        case 2: poner_logico(v, std::get<Expresion::LogicoLit>(e.nodo).valor); return true;
        case 3: {
            const auto& nodo = std::get<Expresion::Var>(e.nodo);
            const Variable* var = variable_del_marco(it, nodo);
            if (!var) return fallo(f, falla_con("La variable '{}' no ha sido declarada", {nodo.nombre}));
            if (const auto* valor = std::get_if<Valor>(&var->contenido)) {
                // Entero values are copied without charge; other values go through cargar_valor
                // before they are copied.
                if (const auto* n = std::get_if<Entero>(valor)) {
                    poner_entero(v, *n);
                } else {
                    cargar_valor(it, *valor);
                    v = *valor;
                }
                return true;
            }
            // A declared variable that holds neither a value nor an array is unassigned; otherwise
            // it holds an array, which cannot be used whole.
            if (std::holds_alternative<SinValor>(var->contenido))
                return fallo(f, falla_con("La variable '{}' no tiene valor asignado", {var->nombre}));
            return fallo(f, falla_con(ARREGLO_COMPLETO, {}));
        }
        case 4: return indexado_en(it, std::get<Expresion::Indice>(e.nodo), v, f);
        case 5: return tomar(evaluar_llamada(it, std::get<Expresion::Llamada>(e.nodo)), v, f);
        case 6: {
            const auto& u = std::get<Expresion::Unaria>(e.nodo);
            if (!evaluar_en(it, *u.operando, v, f)) return false;
            // 'not' accepts only Logico; unary minus accepts Entero or Real and nothing else.
            if (u.op == Operador::No) {
                if (!es_logico(v)) return fallo(f, falla_con("'not' requiere un valor Lógico", {}));
                poner_logico(v, !std::get<Logico>(v));
                return true;
            }
            if (auto* n = std::get_if<Entero>(&v)) {  // wraps: -MIN is MIN
                *n = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(*n));
                return true;
            }
            if (auto* x = std::get_if<Real>(&v)) {
                *x = -*x;
                return true;
            }
            return fallo(f, falla_con("'-' requiere un número", {}));
        }
        default: {
            const auto& b = std::get<Expresion::Binaria>(e.nodo);
            if (b.op == Operador::Y || b.op == Operador::O) return logica_en(it, b, v, f);
            Entero x = 0;
            // The left side goes straight into v when it is a simple integer form, skipping the
            // general walk.
            if (entero_directo(it, *b.izquierda, x)) poner_entero(v, x);
            else if (!evaluar_en(it, *b.izquierda, v, f)) return false;
            Valor d;
            if (entero_directo(it, *b.derecha, x)) {
                // When both sides are direct Enteros and the operation has a direct form, the
                // result replaces v and no charge is made.
                if (v.index() == 0 && entera_directa(b.op, std::get<Entero>(v), x, v)) return true;
                poner_entero(d, x);
            } else if (!evaluar_en(it, *b.derecha, d, f)) {
                return false;
            }
            // This covers an Entero that reached v or d through the general walk, such as a call
            // result.
            if (v.index() == 0 && d.index() == 0 && entera_directa(b.op, std::get<Entero>(v), std::get<Entero>(d), v))
                return true;
            // Comparing or joining texts walks their bytes; a join makes a
            // text of both, charged before it is made.
            cargar_trabajo(it, 1);
            cargar_lectura(it, v);
            cargar_lectura(it, d);
            // Only joins of at least one text reserve bytes. Numbers add 24 each to the estimate
            // from largo_texto.
            if ((es_cadena(v) || es_cadena(d)) && (b.op == Operador::Concatenar || b.op == Operador::Suma))
                antes_de_reservar_texto(it, largo_texto(v) + largo_texto(d));
            return tomar(aplicar_binaria(b.op, std::move(v), std::move(d)), v, f);
        }
    }
}

}  // namespace

// Advances the 64-bit state with three shift-xor steps and stores it. It then multiplies, keeps
// the top 53 bits, and scales them by 2^-53, giving a double in [0, 1).
double siguiente_aleatorio(std::uint64_t& estado) {
    std::uint64_t x = estado;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    estado = x;
    return static_cast<double>((x * 2685821657736338717ULL) >> 11) * 0x1p-53;
}

// Looks only in the innermost frame; outer frames are not searched. A hit records the frame's
// table and slot in the node's binding, which is why the binding must be writable through a const
// node.
Variable* buscar_en_marco(Interprete& it, const Expresion::Var& v) {
    if (it.pila.empty()) return nullptr;
    Ambito& marco = it.pila.back();
    if (!marco.tabla) return nullptr;
    // A name the function never uses has no slot: it cannot be declared here.
    const std::uint32_t ranura = marco.tabla->ranura(v.clave);
    if (ranura == TablaVariables::NINGUNA) return nullptr;
    v.enlace.tabla = marco.tabla;
    v.enlace.ranura = ranura;
    return variable_en(marco, ranura);
}

ResultadoEjecucion<Variable*> buscar_variable(Interprete& it, const Expresion::Var& v) {
    if (Variable* var = variable_del_marco(it, v)) return var;
    return falla_con("La variable '{}' no ha sido declarada", {v.nombre});
}

ResultadoEjecucion<Variable*> buscar_variable(Interprete& it, std::string_view nombre) {
    if (!it.pila.empty() && it.pila.back().tabla) {
        Ambito& marco = it.pila.back();
        // Names are lowered first, so lookups by name ignore case, as declarar_en_marco numbers
        // lowered names.
        if (Variable* var = variable_en(marco, marco.tabla->ranura(minusculas(nombre)))) return var;
    }
    return falla_con("La variable '{}' no ha sido declarada", {nombre});
}

// Numbers the lowered name in the function's variable table and grows the frame's slots to match
// the table. A first declaration appends its slot to orden. Declaring the name again replaces the
// Variable but adds no second entry to orden.
Variable& declarar_en_marco(Interprete& it, Variable var) {
    Ambito& marco = it.pila.back();
    TablaVariables& tabla = tabla_variables(it, marco.funcion);
    marco.tabla = &tabla;
    const std::uint32_t ranura = tabla.numerar(minusculas(var.nombre));
    if (marco.ranuras.size() < tabla.size()) marco.ranuras.resize(tabla.size());
    if (!marco.ranuras[ranura]) marco.orden.push_back(ranura);
    return marco.ranuras[ranura].emplace(std::move(var));
}

// Wrapper-returning form of indice_en, for code outside the walk such as evaluar_indexado.
ResultadoEjecucion<std::size_t> evaluar_indice(Interprete& it, const Expresion& posicion, std::size_t tamano,
                                               std::string_view nombre) {
    std::size_t p = 0;
    FalloEjecucion f;
    if (!indice_en(it, posicion, tamano, nombre, p, f)) return Falla<FalloEjecucion>{std::move(f)};
    return p;
}

// Wraps the walk for callers that want a single result object.
ResultadoEjecucion<Valor> evaluar_expresion(Interprete& it, const Expresion& e) {
    Valor v;
    FalloEjecucion f;
    if (!evaluar_en(it, e, v, f)) return Falla<FalloEjecucion>{std::move(f)};
    return v;
}

bool evaluar_en_valor(Interprete& it, const Expresion& e, Valor& v, FalloEjecucion& f) {
    return evaluar_en(it, e, v, f);
}

namespace {

// The trees are held by the caller's result (kept by the run's cache, or a
// temporary) for the whole evaluation.
ResultadoEjecucion<bool> condicion(Interprete& it, const ResultadoEjecucion<std::shared_ptr<const Expresion>>& arbol) {
    if (!arbol) return Falla<FalloEjecucion>{arbol.error()};
    Valor v;
    FalloEjecucion f;
    if (!evaluar_en(it, **arbol, v, f)) return Falla<FalloEjecucion>{std::move(f)};
    if (const auto* b = std::get_if<Logico>(&v)) return *b;
    return falla_con("La condición debe ser Lógica, se obtuvo {} ({})",
                   {nombre_tipo_valor(v), valor_a_texto_citado(v)});
}

ResultadoEjecucion<double> numero(Interprete& it, const ResultadoEjecucion<std::shared_ptr<const Expresion>>& arbol,
                                  std::string_view texto) {
    if (!arbol) return Falla<FalloEjecucion>{arbol.error()};
    Valor v;
    FalloEjecucion f;
    if (!evaluar_en(it, **arbol, v, f)) return Falla<FalloEjecucion>{std::move(f)};
    // Either numeric kind is accepted and returned as a double; texto is used only to name the
    // expression in the error.
    if (!es_numero(v)) return falla_con("Se esperaba un número en '{}'", {texto});
    return como_double(v);
}

}  // namespace

// Through the run's caches: loop conditions are evaluated again on every turn.
ResultadoEjecucion<bool> evaluar_condicion(Interprete& it, std::string_view texto) {
    return condicion(it, analizar_en_cache(it, texto));
}
ResultadoEjecucion<bool> evaluar_condicion_arbol(Interprete& it,
                                                 const ResultadoEjecucion<std::shared_ptr<const Expresion>>& arbol) {
    return condicion(it, arbol);
}
ResultadoEjecucion<double> evaluar_numero_arbol(Interprete& it,
                                                const ResultadoEjecucion<std::shared_ptr<const Expresion>>& arbol,
                                                std::string_view texto) {
    return numero(it, arbol, texto);
}
ResultadoEjecucion<double> evaluar_numero(Interprete& it, std::string_view texto) {
    return numero(it, analizar_en_cache(it, texto), texto);
}

}  // namespace tolvani
