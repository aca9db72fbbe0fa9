#!/usr/bin/env python3
"""The protocol server and the command line must agree: every program that
ends within the server's 60 s gives the same result through
`tolvani_ejecutar` (or `tolvani_probar_casos`) by path as through
`--ejecutar`, at a peak within 1.5 times the command line's plus 64 MiB.

Each case is a seeded random program (texts of 1 byte to 64 MiB passed down a
recursion, copied among variables or kept in arrays; deep recursion under
long names; nested Para, Mientras, Hacer-Mientras and Si writing output;
Leer with inputs of every type, some missing or wrong; functions taking
arrays; errors at various depths; endless loops under --max-pasos; runs of
one function), plus the four programs that disagreed when this bench was
written and two found since (arrays never written; one Declarar of 7
million names). The program is written to a file of a temporary project and run
twice: `tolvani --ejecutar FILE [--entradas …] [--max-pasos N] [--funcion F]`,
then a fresh `tolvani --mcp` (TOLVANI_RAIZ the project) given one line that
calls `tolvani_ejecutar` by path with the same inputs, steps and function,
or, for about a quarter of them, `tolvani_probar_casos` by path with the same
inputs (one case expecting what the command line gave, one expecting nothing).
Each process is measured as memoria_real.py does (its peak VmHWM, 4 GiB of
address space, ended after 120 s).

Compared: the state, the error's message and block, the output, the console,
the trace, the steps, the inputs used, what is asked for, the final
variables; or the failure's text when there is no report. What differs only
by the reports' shapes is set aside: the server cuts a report past its 16 MiB
of results (a text ending " … [truncado]" matches the text it begins; an
array ending "[truncado: N elementos más]" matches one N - 1 longer whose
first elements match), and a case of tolvani_probar_casos carries state,
steps and output only. A run the server stopped at its 60 s is no mismatch;
it is counted apart.

Prints one row per case to the log, then the mismatches (seed and case, to
rerun with --solo), the cases the deadline ended, the worst ratios of peaks
(server / (1.5 × command line + 64 MiB), the target being at most 1, and
server / command line), the cases either path took past 1 GiB, how the cases
ended, and the time taken.

Usage: pares.py TOLVANI [--semilla S] [--n N] [--trabajos J] [--registro ARCHIVO] [--solo I,J,f1,…]"""
import argparse, collections, concurrent.futures, json, os, random, re, shutil, subprocess, sys, tempfile
import threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from extremos import bloque, documento, llamada, main_con  # noqa: E402
from formas import linea  # noqa: E402
from memoria_real import ESPACIO, _terminar, _vigilar, declarar, funcion, funcion_larga_recursiva, para  # noqa: E402

MIB = 1 << 20
# Seconds after which a process still running is ended (the server answers
# within its 60 s and a grace).
LIMITE = 120
# The server's deadline, and its failure text.
PLAZO = "Se agotó el tiempo"
# The interpreter's frames: Main and 399 more.
MARCOS = 400
# What --entradas may hold (an argument holds at most 128 KiB).
ARGUMENTO = 96 * 1024
# Where the server's cut of a report shows.
MARCA = " … [truncado]"
QUITADOS = re.compile(r"^\[truncado: (\d+) elementos más\]$")
# Reports larger than this are read one at a time: a run's report may hold
# hundreds of MiB of texts.
GRANDE = 48 * MIB
# The peak's target: the server within 1.5 times the command line and 64 MiB.
FACTOR, HOLGURA = 1.5, 64


class Programa:
    """One program as it is built: Main's body, its functions, its inputs,
    and what the run asks for besides (steps, a function)."""

    def __init__(self, rng):
        self.rng = rng
        self.n = 0
        self.k = 0
        self.main = []
        self.funciones = []
        self.entradas = []
        self.formas = []
        # Functions of scalar parameters that --funcion may run: (name, inputs for them).
        self.sueltas = []
        self.max_pasos = None

    def id(self):
        self.n += 1
        return self.n

    def nombre(self, inicial="v", largo=0):
        """A fresh name: the initial and a number of its own, filled up to
        about `largo` bytes when asked (names compare without case)."""
        self.k += 1
        cola = str(self.k)
        if largo <= len(inicial) + len(cola):
            return inicial + cola
        relleno = self.rng.choice(["a", "ñ", "_"])
        return inicial + relleno * ((largo - len(inicial) - len(cola)) // len(relleno.encode())) + cola

    def decl(self, nombres, tipo="Integer"):
        self.main.append(declarar(self.id(), nombres, tipo))

    def asignar(self, destino, expr, donde=None):
        (self.main if donde is None else donde).append(bloque(self.id(), "assign", target=destino, expr=expr))

    def escribir(self, expr, donde=None, salto=True):
        (self.main if donde is None else donde).append(bloque(self.id(), "output", expr=expr, newline=salto))

    def documento(self):
        return documento([main_con(self.main)] + self.funciones, titulo=f"Pares {'+'.join(self.formas)}")


def param(nombre, tipo, arreglo=False):
    return {"name": nombre, "type": tipo, "isArray": arreglo}


def con_retorno(f, tipo, variable):
    f.update(returnType=tipo, returnVar=variable)
    return f


def potencia(rng, pesos):
    """An exponent drawn from ranges [(lo, hi, weight), …]."""
    lo, hi, _ = rng.choices(pesos, weights=[w for _, _, w in pesos])[0]
    return rng.randint(lo, hi)


def doblar(p, s, veces, base="'a'"):
    """s ← base, then doubled `veces` times (len(base) · 2^veces characters)."""
    i = p.nombre("i")
    p.decl(s, "String")
    p.decl(i)
    p.asignar(s, base)
    p.main.append(para(p.id(), i, veces, [bloque(p.id(), "assign", target=s, expr=f"{s} & {s}")]))


# --- Pieces of Main, each with names of its own -------------------------------

def texto_en_recursion(p):
    """A text of 2^k characters passed down `hondo` calls, each adding one
    (or nothing, or its depth); the deepest writes its length or returns it."""
    rng = p.rng
    k = potencia(rng, [(0, 8, 4), (9, 16, 3), (17, 20, 3)])
    hondo = rng.choice([rng.randint(0, 30), rng.randint(0, MARCOS - 2), 250, MARCOS - 2, MARCOS - 1, MARCOS + 3])
    # What the frames hold together stays within a few hundred MiB.
    hondo = min(hondo, max(1, (320 * MIB) >> k)) if k > 12 else hondo
    f, ps, pn = p.nombre("P"), p.nombre("s"), p.nombre("n")
    crece = rng.choice([f"{ps} & 'x'", f"{ps} & 'x'", ps, f"{ps} & {pn}"])
    s = p.nombre("s")
    doblar(p, s, k)
    if rng.random() < 0.5:
        cuerpo = [bloque(p.id(), "if", cond=f"{pn} > 0", yes=[bloque(p.id(), "call", name=f, args=f"{crece}, {pn} - 1")],
                         no=[bloque(p.id(), "output", expr=f"len({ps})", newline=True)])]
        p.funciones.append(funcion(f, [(ps, "String"), (pn, "Integer")], cuerpo, p.id()))
        p.main.append(bloque(p.id(), "call", name=f, args=f"{s}, {hondo}"))
    else:
        r = p.nombre("r")
        cuerpo = [declarar(p.id(), r),
                  bloque(p.id(), "if", cond=f"{pn} > 0", yes=[bloque(p.id(), "assign", target=r, expr=f"{f}({crece}, {pn} - 1)")],
                         no=[bloque(p.id(), "assign", target=r, expr=f"len({ps})")])]
        p.funciones.append(con_retorno(funcion(f, [(ps, "String"), (pn, "Integer")], cuerpo, p.id()), "Integer", r))
        t = p.nombre("t")
        p.decl(t)
        p.asignar(t, f"{f}({s}, {hondo})")
        p.escribir(t)
    p.sueltas.append((f, ["abc" * rng.randint(0, 5), str(rng.randint(0, 60))]))
    return f"recursión 2^{k}×{hondo}"


def copias(p):
    """A text of up to 64 MiB copied into one to three more variables, then a
    loop of up to 100 turns that counts, swaps, grows or measures them."""
    rng = p.rng
    k = potencia(rng, [(0, 10, 3), (11, 20, 3), (21, 24, 2), (25, 26, 2)])
    s = p.nombre("s")
    doblar(p, s, k)
    nombres = [s]
    for _ in range(rng.randint(1, 3)):
        c = p.nombre("c")
        p.decl(c, "String")
        p.asignar(c, nombres[-1])
        nombres.append(c)
    i, cuenta = p.nombre("i"), p.nombre("k")
    p.decl(f"{i}, {cuenta}")
    p.asignar(cuenta, "0")
    vueltas = rng.choice([1, rng.randint(1, 100), 100])
    a, b = rng.sample(nombres, 2)
    cuerpos = [[bloque(p.id(), "assign", target=cuenta, expr=f"{cuenta} + 1")],
               [bloque(p.id(), "assign", target=a, expr=b), bloque(p.id(), "assign", target=b, expr=nombres[0])],
               [bloque(p.id(), "assign", target=cuenta, expr=f"{cuenta} + len({a})")]]
    if k <= 22:
        cuerpos.append([bloque(p.id(), "assign", target=a, expr=f"{a} & 'y'")])
    p.main.append(para(p.id(), i, vueltas, rng.choice(cuerpos)))
    p.escribir(cuenta)
    p.escribir(f"len({rng.choice(nombres)})")
    return f"copias 2^{k}×{len(nombres)}, {vueltas} vueltas"


def arreglo_de_textos(p):
    """An array of up to 600 texts of up to 1 MiB, each the same text or the
    text and its index."""
    rng = p.rng
    k = potencia(rng, [(0, 10, 3), (11, 18, 3), (19, 20, 3)])
    n = rng.choice([rng.randint(1, 20), rng.randint(1, 600), 550])
    n = max(1, min(n, (600 * MIB) >> k))
    s, a, i = p.nombre("s"), p.nombre("a"), p.nombre("i")
    doblar(p, s, k)
    p.main.append(bloque(p.id(), "declare", names=a, varType="String", isArray=True, size=str(n)))
    p.decl(i)
    valor = rng.choice([s, f"{s} & {i}", f"{i} & {s}"])
    p.main.append(bloque(p.id(), "for", variable=i, **{"from": "0"}, to=str(n - 1), step="1",
                         body=[bloque(p.id(), "assign", target=f"{a}[{i}]", expr=valor)]))
    p.escribir(f"len({a}[{rng.randint(0, n - 1)}])")
    if rng.random() < 0.3:
        p.escribir(f"size({a})")
    return f"arreglo {n}×2^{k}"


FONDOS = ["1 / 0", "7 div 0", "5 mod 0", "{a}[{m}]", "{a}[-1]", "char('ab', 9)", "tointeger('x')", "sqrt(-1)",
          "zz_no_declarada + 1", "'a' * 2", "random(0)", "{n}"]


def fondo(p, n, donde):
    """Declares a small array and returns an expression that fails (or, the
    last one, does not) when evaluated."""
    a = p.nombre("a")
    m = p.rng.randint(1, 5)
    donde.append(bloque(p.id(), "declare", names=a, varType="Integer", isArray=True, size=str(m)))
    return p.rng.choice(FONDOS).format(a=a, m=m + p.rng.randint(0, 3), n=n)


def nombre_largo(p):
    """A function of a name of up to 1 MiB calls itself up to 398 deep and
    evaluates, at the bottom, an expression that fails or not."""
    rng = p.rng
    largo = int(2 ** rng.uniform(0, 20)) if rng.random() < 0.7 else MIB
    f, pn = p.nombre("F", largo), p.nombre("n")
    hondo = rng.choice([rng.randint(0, MARCOS - 2), MARCOS - 2, rng.randint(0, 40)])
    no = []
    expr = fondo(p, pn, no)
    no.append(bloque(p.id(), "output", expr=expr, newline=True))
    cuerpo = [bloque(p.id(), "if", cond=f"{pn} > 0", yes=[bloque(p.id(), "call", name=f, args=f"{pn} - 1")], no=no)]
    p.funciones.append(funcion(f, [(pn, "Integer")], cuerpo, p.id()))
    p.main.append(bloque(p.id(), "call", name=f, args=str(hondo)))
    if len(f.encode()) < 16 * 1024:
        p.sueltas.append((f, [str(rng.randint(0, 50))]))
    return f"nombre de {len(f.encode())} B, {hondo} hondo, fondo «{expr[:20]}»"


def cuerpo_aleatorio(p, nivel, variables, contador):
    """A few statements: assignments, outputs (with or without line break),
    and Si, Para, Mientras, Hacer-Mientras nested down to `nivel`."""
    rng = p.rng
    acc = variables[0]
    cuerpo = []
    for _ in range(rng.randint(1, 3)):
        r = rng.random()
        if nivel <= 0 or r < 0.35:
            e = rng.choice([f"({acc} * 3 + {rng.randint(1, 9)}) mod 1000", f"{acc} + {rng.choice(variables)}",
                            f"{acc} - {rng.randint(0, 5)}", f"abs({acc}) div 2"])
            cuerpo.append(bloque(p.id(), "assign", target=acc, expr=e))
            if rng.random() < 0.5:
                e = rng.choice([acc, f"'v=' & {acc}", f"{acc} / 4", f"{acc} > 10", f"tostring({acc}) & '·'"])
                cuerpo.append(bloque(p.id(), "output", expr=e, newline=rng.random() < 0.8))
        elif r < 0.55:
            cond = rng.choice([f"{acc} mod {rng.randint(2, 5)} = 0", f"{acc} > {rng.randint(0, 50)}",
                               f"not ({acc} < 3) and {acc} <> 7", "verdadero", "falso"])
            cuerpo.append(bloque(p.id(), "if", cond=cond, yes=cuerpo_aleatorio(p, nivel - 1, variables, contador),
                                 no=cuerpo_aleatorio(p, nivel - 1, variables, contador) if rng.random() < 0.6 else []))
        elif r < 0.75:
            v = contador()
            desde, hasta = rng.randint(-3, 6), rng.randint(-3, 12)
            paso = rng.choice(["1", "1", "2", "-1", "3", ""])
            cuerpo.append(bloque(p.id(), "for", variable=v, **{"from": str(desde)}, to=str(hasta), step=paso,
                                 body=cuerpo_aleatorio(p, nivel - 1, variables + [v], contador)))
        else:
            v = contador()
            tope = rng.randint(0, 10)
            interior = cuerpo_aleatorio(p, nivel - 1, variables + [v], contador)
            interior.append(bloque(p.id(), "assign", target=v, expr=f"{v} + 1"))
            cuerpo.append(bloque(p.id(), "assign", target=v, expr="0"))
            tipo = rng.choice(["while", "do"])
            cuerpo.append(bloque(p.id(), tipo, cond=f"{v} < {tope}", body=interior))
    return cuerpo


def bucles(p):
    """Nested loops and decisions writing what they compute."""
    rng = p.rng
    acc = p.nombre("acc")
    contadores = []

    def contador():
        v = p.nombre("j")
        contadores.append(v)
        return v
    cuerpo = []
    while not contadores:
        cuerpo += cuerpo_aleatorio(p, rng.randint(1, 4), [acc], contador)
    p.decl(", ".join([acc] + contadores))
    p.asignar(acc, str(rng.randint(0, 9)))
    p.main += cuerpo
    p.escribir(acc)
    return f"bucles ({len(contadores)} contadores)"


def valor_de_entrada(rng, tipo):
    """An answer for an input of `tipo`: mostly right, sometimes not."""
    malo = rng.random() < 0.12
    if tipo == "Integer":
        return rng.choice(["abc", "4.5", "", "99999999999999999999"]) if malo else str(rng.randint(-1000, 1000))
    if tipo == "Real":
        return rng.choice(["x", "2,5", "1e999", ""]) if malo else rng.choice([str(rng.randint(-50, 50)), f"{rng.uniform(-9, 9):.3f}"])
    if tipo == "Boolean":
        return rng.choice(["quizá", "2", ""]) if malo else rng.choice(["verdadero", "Falso", "true", "FALSE"])
    n = rng.choice([0, rng.randint(1, 12), rng.randint(12, 400), rng.randint(400, 8000)])
    return "".join(rng.choice("abcxyzñéü ÁZ09-_.:;!¿?") for _ in range(n)).strip()


def leer(p):
    """Inputs of every type, some inside a loop into an array, written back."""
    rng = p.rng
    variables = []
    for _ in range(rng.randint(1, 4)):
        tipo = rng.choice(["Integer", "Real", "String", "Boolean"])
        v = p.nombre("e")
        p.decl(v, tipo)
        p.main.append(bloque(p.id(), "input", target=v, prompt=rng.choice(["", "Dato:", "¿Cuánto? " * rng.randint(1, 3)]),
                             required=rng.random() < 0.7))
        p.entradas.append(valor_de_entrada(rng, tipo))
        variables.append(v)
    if rng.random() < 0.4:
        a, i, suma = p.nombre("a"), p.nombre("i"), p.nombre("suma")
        n = rng.randint(1, 12)
        tipo = rng.choice(["Integer", "Real"])
        p.main.append(bloque(p.id(), "declare", names=a, varType=tipo, isArray=True, size=str(n)))
        p.decl(i)
        p.decl(suma, tipo)
        p.asignar(suma, "0")
        p.main.append(bloque(p.id(), "for", variable=i, **{"from": "0"}, to=str(n - 1), step="1", body=[
            bloque(p.id(), "input", target=f"{a}[{i}]", prompt="", required=rng.random() < 0.5),
            bloque(p.id(), "assign", target=suma, expr=f"{suma} + {a}[{i}]")]))
        p.entradas += [valor_de_entrada(rng, tipo) for _ in range(n)]
        variables.append(suma)
    for v in variables:
        p.escribir(rng.choice([v, f"'«' & {v} & '»'", f"tostring({v})"]))
    return f"leer {len(p.entradas)}"


def arreglo_en_parametro(p):
    """Functions taking an array: one sums it (returning), one changes it;
    some read past its end."""
    rng = p.rng
    n = rng.randint(1, 40)
    tipo = rng.choice(["Integer", "Integer", "Real", "String"])
    a, i = p.nombre("a"), p.nombre("i")
    p.main.append(bloque(p.id(), "declare", names=a, varType=tipo, isArray=True, size=str(n)))
    p.decl(i)
    valor = {"Integer": f"({i} * {i}) mod 17", "Real": f"{i} / 3", "String": f"'t' & {i}"}[tipo]
    p.main.append(bloque(p.id(), "for", variable=i, **{"from": "0"}, to=str(n - 1), step="1",
                         body=[bloque(p.id(), "assign", target=f"{a}[{i}]", expr=valor)]))
    pa, pn, pk, r = p.nombre("arr"), p.nombre("n"), p.nombre("k"), p.nombre("r")
    hasta = f"{pn} - 1" if rng.random() < 0.8 else pn
    vacio = {"Integer": "0", "Real": "0.0", "String": "''"}[tipo]
    suma = funcion(p.nombre("Suma"), [], [
        declarar(p.id(), r, tipo), declarar(p.id(), pk), bloque(p.id(), "assign", target=r, expr=vacio),
        bloque(p.id(), "for", variable=pk, **{"from": "0"}, to=hasta, step="1",
               body=[bloque(p.id(), "assign", target=r, expr=f"{r} + {pa}[{pk}]" if tipo != "String" else f"{r} & {pa}[{pk}]")])],
        p.id())
    suma["params"] = [param(pa, tipo, True), param(pn, "Integer")]
    con_retorno(suma, tipo, r)
    pb, pm, pj = p.nombre("arr"), p.nombre("n"), p.nombre("k")
    cambia = funcion(p.nombre("Cambia"), [], [
        declarar(p.id(), pj),
        bloque(p.id(), "for", variable=pj, **{"from": "0"}, to=f"{pm} - 1", step="1",
               body=[bloque(p.id(), "assign", target=f"{pb}[{pj}]", expr=f"{pb}[{pj}] + {pb}[0]" if tipo != "String" else f"{pb}[{pj}] & '!'")])],
        p.id())
    cambia["params"] = [param(pb, tipo, True), param(pm, "Integer")]
    p.funciones += [suma, cambia]
    largo = str(n) if rng.random() < 0.85 else str(n + rng.randint(1, 3))
    p.escribir(f"{suma['name']}({a}, {largo})")
    p.main.append(bloque(p.id(), "call", name=cambia["name"], args=f"{a}, {largo}"))
    p.escribir(f"{a}[0]")
    p.escribir(f"{suma['name']}({a}, {n})")
    return f"arreglo en parámetro {tipo} {n}"


def error_a_fondo(p):
    """A failing expression at a depth of recursion or at a turn of a loop."""
    rng = p.rng
    if rng.random() < 0.5:
        f, pn = p.nombre("R"), p.nombre("n")
        hondo = rng.choice([0, 1, rng.randint(2, 60), rng.randint(60, MARCOS - 2), MARCOS - 2, MARCOS + 10])
        no = []
        expr = fondo(p, pn, no)
        destino = p.nombre("x")
        no = [declarar(p.id(), destino)] + no + [bloque(p.id(), "assign", target=destino, expr=expr)]
        cuerpo = [bloque(p.id(), "if", cond=f"{pn} > 0", yes=[bloque(p.id(), "call", name=f, args=f"{pn} - 1")], no=no)]
        p.funciones.append(funcion(f, [(pn, "Integer")], cuerpo, p.id()))
        p.main.append(bloque(p.id(), "call", name=f, args=str(hondo)))
        p.sueltas.append((f, [str(rng.randint(0, 30))]))
        return f"error a {hondo} llamadas «{expr[:20]}»"
    i = p.nombre("i")
    vuelta, total = rng.randint(1, 50), rng.randint(1, 60)
    p.decl(i)
    cuerpo = []
    expr = fondo(p, i, cuerpo)
    p.main += cuerpo
    p.main.append(para(p.id(), i, total, [
        bloque(p.id(), "output", expr=i, newline=rng.random() < 0.5),
        bloque(p.id(), "if", cond=f"{i} = {vuelta}", yes=[bloque(p.id(), "output", expr=expr, newline=True)], no=[])]))
    return f"error en la vuelta {vuelta} de {total} «{expr[:20]}»"


def sin_fin(p):
    """An endless Mientras, stopped by the steps: --max-pasos / max_pasos."""
    rng = p.rng
    c = p.nombre("c")
    p.decl(c)
    p.asignar(c, "0")
    cuerpo = [bloque(p.id(), "assign", target=c, expr=f"{c} + 1")]
    if rng.random() < 0.5:
        cuerpo.append(bloque(p.id(), "output", expr=rng.choice([c, f"'vuelta ' & {c}"]), newline=rng.random() < 0.7))
    p.main.append(bloque(p.id(), "while", cond=rng.choice(["verdadero", f"{c} >= 0"]), body=cuerpo))
    p.max_pasos = rng.choice([0, 1, 7, 100, 5000, 20000, 100_000, 400_000, 1_000_000])
    return f"sin fin, {p.max_pasos} pasos"


def salida_larga(p):
    """A loop writing a text of up to 128 KiB and its turn, up to 32 MiB in all."""
    rng = p.rng
    k = potencia(rng, [(0, 6, 2), (7, 16, 2)])
    vueltas = min(rng.choice([rng.randint(1, 50), rng.randint(50, 3000)]), max(1, (32 * MIB) >> (k + 1)))
    s, i = p.nombre("s"), p.nombre("i")
    doblar(p, s, k, base="'é'")
    p.decl(i)
    p.main.append(para(p.id(), i, vueltas, [bloque(p.id(), "output", expr=rng.choice([f"{s} & {i}", s, f"{i}"]),
                                                    newline=rng.random() < 0.8)]))
    return f"salida de {vueltas}×2^{k}"


PIEZAS = [(texto_en_recursion, 3), (copias, 2), (arreglo_de_textos, 2), (nombre_largo, 2), (bucles, 4), (leer, 3),
          (arreglo_en_parametro, 2), (error_a_fondo, 3), (sin_fin, 1), (salida_larga, 1)]
# Pieces that often end the run, and their order at the end of Main.
FINALES = {nombre_largo: 1, arreglo_en_parametro: 1, error_a_fondo: 2, sin_fin: 3}
# At most one of these in a program: each may take hundreds of MiB.
PESADAS = {texto_en_recursion, copias, arreglo_de_textos, nombre_largo, salida_larga}


def entradas_cli(entradas):
    """--entradas for these inputs as the command line splits them (at commas
    outside quotes and brackets, each piece trimmed and unquoted), or None
    when one cannot be written so."""
    piezas = []
    for e in entradas:
        if any(c in e for c in ",'\"()[]") or e != e.strip():
            if "'" not in e:
                e = f"'{e}'"
            elif '"' not in e:
                e = f'"{e}"'
            else:
                return None
        elif len(e) == 1 and e in "'\"":
            return None
        piezas.append(e)
    texto = ",".join(piezas)
    return texto if len(texto.encode()) <= ARGUMENTO else None


# --- Cases ---------------------------------------------------------------------

class Caso:
    """One program and how both sides are asked to run it."""

    def __init__(self, id_, forma, doc, entradas, max_pasos=None, funcion_=None, herramienta="tolvani_ejecutar"):
        self.id = id_
        self.forma = forma
        self.doc = doc
        self.entradas = entradas
        self.max_pasos = max_pasos
        self.funcion = funcion_
        self.herramienta = herramienta


def aleatorio(semilla, i):
    """Case i of the seed: one to three pieces, the inputs they read (some
    left out), and now and then a step limit, one function, or the cases'
    tool."""
    rng = random.Random(f"pares:{semilla}:{i}")
    for _ in range(20):
        p = Programa(rng)
        elegidas = []
        for _ in range(rng.choice([1, 1, 2, 2, 3])):
            pieza = rng.choices([f for f, _ in PIEZAS], weights=[w for _, w in PIEZAS])[0]
            if pieza in PESADAS and any(e in PESADAS for e in elegidas):
                continue
            elegidas.append(pieza)
        # What ends the run by an error or by the steps goes last, so that
        # the pieces before it run whole.
        elegidas.sort(key=lambda f: FINALES.get(f, 0))
        p.formas = [pieza(p) for pieza in elegidas]
        entradas = list(p.entradas)
        # Fewer inputs than the program reads, now and then.
        if entradas and rng.random() < 0.15:
            entradas = entradas[:rng.randint(0, len(entradas) - 1)]
        funcion_ = None
        if p.sueltas and rng.random() < 0.12:
            funcion_, entradas = rng.choice(p.sueltas)
            p.formas.append(f"--funcion {funcion_[:12]}{'…' if len(funcion_) > 12 else ''}")
        if entradas_cli(entradas) is None:
            continue
        max_pasos = p.max_pasos
        if max_pasos is None and rng.random() < 0.12:
            max_pasos = rng.choice([1, 10, 250, 3000, 50_000, 1_000_000])
        herramienta = "tolvani_ejecutar"
        if max_pasos is None and rng.random() < 0.25:
            herramienta = "tolvani_probar_casos"
        return Caso(str(i), "; ".join(p.formas), p.documento(), entradas, max_pasos, funcion_, herramienta)
    raise RuntimeError(f"caso {i}: sin entradas que quepan en --entradas")


def fijos():
    """The four programs that disagreed when this bench was written, and
    two found since."""
    casos = []

    p = Programa(random.Random(0))
    s, f, ps, pn = "s", "P", "t", "n"
    doblar(p, s, 20)
    p.funciones.append(funcion(f, [(ps, "String"), (pn, "Integer")], [
        bloque(p.id(), "if", cond=f"{pn} > 0", yes=[bloque(p.id(), "call", name=f, args=f"{ps} & 'x', {pn} - 1")],
               no=[bloque(p.id(), "output", expr=f"len({ps})", newline=True)])], p.id()))
    p.main.append(bloque(p.id(), "call", name=f, args=f"{s}, 250"))
    p.formas = ["texto de 1 MiB por 250 llamadas"]
    casos.append(Caso("f1", p.formas[0], p.documento(), []))

    p = Programa(random.Random(0))
    doblar(p, "s", 26)
    p.decl("t, u", "String")
    p.asignar("t", "s")
    p.asignar("u", "t")
    p.decl("k, j")
    p.asignar("k", "0")
    p.main.append(para(p.id(), "j", 100, [bloque(p.id(), "assign", target="k", expr="k + len(u)")]))
    p.escribir("k")
    p.formas = ["texto de 64 MiB copiado a dos variables, Para de 100"]
    casos.append(Caso("f2", p.formas[0], p.documento(), []))

    p = Programa(random.Random(0))
    doblar(p, "s", 20)
    p.main.append(bloque(p.id(), "declare", names="a", varType="String", isArray=True, size="550"))
    p.decl("j")
    p.main.append(bloque(p.id(), "for", variable="j", **{"from": "0"}, to="549", step="1",
                         body=[bloque(p.id(), "assign", target="a[j]", expr="s")]))
    p.escribir("len(a[549])")
    p.formas = ["arreglo de 550 textos de 1 MiB"]
    casos.append(Caso("f3", p.formas[0], p.documento(), []))

    casos.append(Caso("f4", "función de nombre de 1 MiB, 398 llamadas, 1 / 0", funcion_larga_recursiva(MIB), []))

    # Two found since by random programs of declarations: arrays never
    # written (the server's single arena cleared their pages, 140 MiB
    # against 31), and one Declarar of millions of names (its preparation
    # passed the GiB before the run's check).
    p = Programa(random.Random(0))
    nombres = [f"a{k}" for k in range(3000)]
    p.decl(",".join(nombres))
    p.main[-1].update(isArray=True, size="1000")
    p.escribir(f"size({nombres[-1]})")
    p.formas = ["3 000 arreglos de 1 000 sin valores"]
    casos.append(Caso("f5", p.formas[0], p.documento(), []))

    p = Programa(random.Random(0))
    p.decl(",".join(f"v{k}" for k in range(7_000_000)))
    p.escribir("1")
    p.formas = ["un Declarar de 7 000 000 nombres"]
    casos.append(Caso("f6", p.formas[0], p.documento(), []))
    return casos


# --- Running both ------------------------------------------------------------

def correr(argv, raiz, entrada, salida):
    """`argv` held and measured as memoria_real.py does, its stdout to the
    file `salida`: (peak MiB, seconds, signal, ended at the limit)."""
    medida = tempfile.mktemp(prefix=".pico-", dir=raiz)
    entorno = dict(os.environ, TOLVANI_RAIZ=raiz)
    entorno.pop("DISPLAY", None)
    t0 = time.perf_counter()
    with open(salida, "wb") as f:
        p = subprocess.Popen(["prlimit", f"--as={ESPACIO}", "--", "/usr/bin/time", "-f", "%M", "-o", medida] + argv,
                             stdin=subprocess.PIPE if entrada is not None else subprocess.DEVNULL, stdout=f,
                             stderr=subprocess.PIPE, env=entorno, cwd=raiz, start_new_session=True)
    reloj, vencido = _vigilar(p, LIMITE)
    if entrada is not None:
        def escribir():
            try:
                p.stdin.write(entrada)
                p.stdin.close()
            except (BrokenPipeError, OSError):
                pass
        threading.Thread(target=escribir, daemon=True).start()
    pico, senal, _codigo, _cola = _terminar(p, medida, reloj, LIMITE)
    return pico, time.perf_counter() - t0, senal, vencido.is_set()


# Reports of hundreds of MiB are read one at a time.
CERROJO_GRANDE = threading.Lock()


def leer_json(ruta, primera_linea=False):
    grande = os.path.getsize(ruta) > GRANDE
    if grande:
        CERROJO_GRANDE.acquire()
    try:
        with open(ruta, "rb") as f:
            datos = f.readline() if primera_linea else f.read()
        try:
            return json.loads(datos), grande
        except ValueError:
            return None, grande
    finally:
        if grande:
            CERROJO_GRANDE.release()


def resultado_cli(v):
    """What the command line said: ("reporte", report), ("falla", text),
    ("invalido", findings) or ("ilegible", None)."""
    if not isinstance(v, dict):
        return ("ilegible", None)
    if "estado" in v:
        return ("reporte", v)
    errores = v.get("errores")
    if v.get("valido") is False and isinstance(errores, list):
        if len(errores) == 1 and set(errores[0]) == {"error"}:
            return ("falla", errores[0]["error"])
        return ("invalido", sorted((e.get("bloque"), e.get("error")) for e in errores))
    return ("ilegible", None)


def resultado_servidor(v):
    """The same for the server's reply: its text parsed, or the failure's text."""
    if not isinstance(v, dict):
        return ("ilegible", None)
    if "error" in v:
        return ("protocolo", str(v["error"].get("message")))
    res = v.get("result") or {}
    try:
        texto = res["content"][0]["text"]
    except (KeyError, IndexError, TypeError):
        return ("ilegible", None)
    if res.get("isError"):
        try:
            r = json.loads(texto)
            if isinstance(r, dict) and isinstance(r.get("errores"), list):
                return ("invalido", sorted((e.get("bloque"), e.get("error")) for e in r["errores"]))
        except ValueError:
            pass
        return ("falla", texto)
    try:
        return ("reporte", json.loads(texto))
    except ValueError:
        return ("ilegible", None)


def corto(v, n=70):
    if isinstance(v, str):
        t = json.dumps(v, ensure_ascii=False)
        return t if len(t) <= n else f"{t[:n]}…\" ({len(v)} car.)"
    t = json.dumps(v, ensure_ascii=False)
    return t if len(t) <= n else t[:n] + "…"


def comparar(c, s, ruta, difs, cortes):
    """Appends to `difs` where the server's `s` differs from the command line's
    `c`, beyond the server's cut (counted in `cortes`)."""
    if len(difs) >= 6:
        return
    if isinstance(c, str) and isinstance(s, str):
        if c == s:
            return
        if s.endswith(MARCA) and len(c) > len(s) - len(MARCA) and c.startswith(s[:-len(MARCA)]):
            cortes[0] += 1
            return
        difs.append(f"{ruta}: {corto(c)} ≠ {corto(s)}")
    elif isinstance(c, list) and isinstance(s, list):
        m = QUITADOS.match(s[-1]) if s and isinstance(s[-1], str) else None
        if m and len(s) - 1 + int(m.group(1)) == len(c) and not (len(s) == len(c) and s[-1] == c[-1]):
            cortes[0] += 1
            s = s[:-1]
            c = c[:len(s)]
        elif len(c) != len(s):
            difs.append(f"{ruta}: {len(c)} elementos ≠ {len(s)}")
        for k, (x, y) in enumerate(zip(c, s)):
            comparar(x, y, f"{ruta}[{k}]", difs, cortes)
            if len(difs) >= 6:
                return
    elif isinstance(c, dict) and isinstance(s, dict):
        for k in sorted(set(c) | set(s)):
            donde = f"{ruta}.{k}" if ruta else k
            if k not in s or k not in c:
                difs.append(f"{donde}: {'falta en el servidor' if k not in s else 'sólo en el servidor'}")
            else:
                comparar(c[k], s[k], donde, difs, cortes)
    elif type(c) is not type(s) or c != s:
        difs.append(f"{ruta}: {corto(c)} ≠ {corto(s)}")


def vencio(r):
    """True when the server's result is its 60 s deadline."""
    clase, v = r
    if clase == "falla":
        return v.startswith(PLAZO)
    if clase == "reporte":
        error = v.get("error")
        if isinstance(error, dict) and str(error.get("mensaje", "")).startswith(PLAZO):
            return True
        nota = v.get("nota")
        if isinstance(nota, str) and "se agotó el tiempo" in nota:
            return True
        for caso in v.get("resultados", []) if isinstance(v.get("resultados"), list) else []:
            if any(PLAZO in str(f) for f in caso.get("fallas", [])):
                return True
    return False


def fin_de(r):
    """How a result ended, in a few words."""
    clase, v = r
    if clase == "reporte":
        if "resultados" in v:
            rs = v["resultados"]
            if not rs:
                return "casos sin resultado" + (f": {v.get('nota', '')[:60]}" if v.get("nota") else "")
            return f"{rs[0].get('estado', '?')}, pasan {v.get('pasan')} de {v.get('total')}"
        e = v.get("error")
        fin = v.get("estado", "?")
        if isinstance(e, dict):
            fin += f" «{str(e.get('mensaje'))[:50]}»"
        return fin
    if clase == "falla":
        return f"falla «{v[:60]}»"
    if clase == "invalido":
        return f"inválido ({len(v)})"
    return clase + (f" «{str(v)[:60]}»" if v else "")


def casos_de(caso, cli):
    """The cases sent to tolvani_probar_casos: one expecting the command line's
    state (and its output when short), one expecting nothing."""
    uno = {"nombre": "como la línea de comandos", "entradas": caso.entradas}
    if cli[0] == "reporte":
        uno["estado_esperado"] = cli[1].get("estado")
        salida = cli[1].get("salida")
        if isinstance(salida, list) and sum(len(t) for t in salida) < 256 * 1024:
            uno["salida_esperada"] = salida
    return [uno, {"nombre": "sin expectativas", "entradas": caso.entradas}]


def comparar_casos(cli, srv, casos):
    """The cases' results beside the command line's report."""
    difs, cortes = [], [0]
    v = srv[1]
    rs = v.get("resultados") if isinstance(v, dict) else None
    if not isinstance(rs, list) or len(rs) != len(casos):
        return [f"{len(rs) if isinstance(rs, list) else 'sin'} resultados de {len(casos)}"
                + (f"; nota: {corto(v.get('nota'), 120)}" if isinstance(v, dict) and v.get("nota") else "")], 0
    c = cli[1]
    for k, (r, dado) in enumerate(zip(rs, casos)):
        for clave in ("estado", "pasos", "salida"):
            comparar(c.get(clave), r.get(clave), f"caso {k + 1}.{clave}", difs, cortes)
        esperado = dado.get("estado_esperado", "terminado")
        pasa = esperado == c.get("estado") and ("salida_esperada" not in dado or dado["salida_esperada"] == c.get("salida"))
        if r.get("pasa") is not pasa:
            difs.append(f"caso {k + 1}.pasa: {pasa} ≠ {r.get('pasa')} {corto(r.get('fallas'), 120)}")
    if v.get("pasan") != sum(1 for r in rs if r.get("pasa")):
        difs.append(f"pasan: {v.get('pasan')}")
    return difs, cortes[0]


def medir(caso, raiz):
    """Runs the case both ways; returns its row."""
    nombre = f"c{caso.id}.tolvani"
    ruta = os.path.join(raiz, nombre)
    with open(ruta, "w", encoding="utf-8") as f:
        f.write(linea(caso.doc))
    tamano = os.path.getsize(ruta)
    salida_cli, salida_srv = os.path.join(raiz, f"c{caso.id}.cli"), os.path.join(raiz, f"c{caso.id}.mcp")
    fila = {"id": caso.id, "forma": caso.forma, "tamano": tamano, "herramienta": caso.herramienta}
    try:
        argv = [TOLVANI, "--ejecutar", ruta]
        if caso.entradas:
            argv += ["--entradas", entradas_cli(caso.entradas)]
        if caso.max_pasos is not None:
            argv += ["--max-pasos", str(caso.max_pasos)]
        if caso.funcion:
            argv += ["--funcion", caso.funcion]
        pico_c, seg_c, senal_c, venc_c = correr(argv, raiz, None, salida_cli)
        v, _ = leer_json(salida_cli)
        cli = resultado_cli(v)
        if senal_c is not None or venc_c:
            cli = ("señal", f"{senal_c}{' (vencido)' if venc_c else ''}")
        os.remove(salida_cli)

        args = {"ruta": nombre}
        if caso.entradas:
            args["entradas"] = caso.entradas
        if caso.funcion:
            args["funcion"] = caso.funcion
        casos = None
        if caso.herramienta == "tolvani_probar_casos":
            casos = casos_de(caso, cli)
            args["casos"] = casos
        elif caso.max_pasos is not None:
            args["max_pasos"] = caso.max_pasos
        linea_mcp = (linea(llamada(1, caso.herramienta, args)) + "\n").encode()
        pico_s, seg_s, senal_s, venc_s = correr([TOLVANI, "--mcp"], raiz, linea_mcp, salida_srv)
        v, _ = leer_json(salida_srv, primera_linea=True)
        srv = resultado_servidor(v)
        if senal_s is not None or venc_s:
            srv = ("señal", f"{senal_s}{' (vencido)' if venc_s else ''}")
        del v
    finally:
        for r in (ruta, salida_cli, salida_srv):
            if os.path.exists(r):
                os.remove(r)

    fila.update(pico_c=pico_c, pico_s=pico_s, seg_c=seg_c, seg_s=seg_s, fin_c=fin_de(cli), fin_s=fin_de(srv))
    difs, cortes = [], 0
    if vencio(srv):
        veredicto = "plazo"
    elif cli[0] == "señal" or srv[0] == "señal":
        veredicto = "señal"
        difs = [f"línea de comandos {cli[1] if cli[0] == 'señal' else 'bien'}, servidor {srv[1] if srv[0] == 'señal' else 'bien'}"]
    elif casos is not None and cli[0] == "reporte" and srv[0] == "reporte":
        difs, cortes = comparar_casos(cli, srv, casos)
        veredicto = "distinto" if difs else "igual"
    elif cli[0] != srv[0]:
        difs = [f"{fin_de(cli)} ≠ {fin_de(srv)}"]
        veredicto = "distinto"
    else:
        k = [0]
        comparar(cli[1], srv[1], "", difs, k)
        cortes = k[0]
        veredicto = "distinto" if difs else "igual"
    fila.update(veredicto=veredicto, difs=difs, cortes=cortes)
    if pico_c and pico_s:
        fila["cociente"] = pico_s / (FACTOR * pico_c + HOLGURA)
        fila["crudo"] = pico_s / pico_c
    # Dropped before the next case: a report may hold hundreds of MiB.
    del cli, srv
    return fila


def renglon(f):
    marca = {"igual": "ok     ", "distinto": "DISTINTO", "plazo": "plazo  ", "señal": "SEÑAL  "}[f["veredicto"]]
    picos = f"{f['pico_c'] or 0:6.0f} / {f['pico_s'] or 0:6.0f} MiB"
    cociente = f"{f['cociente']:5.2f}" if "cociente" in f else "    ?"
    herr = "casos" if f["herramienta"] == "tolvani_probar_casos" else "ejec."
    t = (f"{marca} {f['id']:>5} {herr} {picos} ({cociente}) {f['seg_c']:5.1f} / {f['seg_s']:5.1f} s  "
         f"{f['forma'][:70]}  | cli: {f['fin_c'][:70]} | mcp: {f['fin_s'][:70]}")
    if f["cortes"]:
        t += f"  [{f['cortes']} cortes]"
    return t


def main():
    global TOLVANI
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("tolvani")
    a.add_argument("--semilla", type=int, default=1)
    a.add_argument("--n", type=int, default=300)
    a.add_argument("--trabajos", type=int, default=4)
    a.add_argument("--registro", default="pares.log")
    a.add_argument("--solo", default="", help="only these cases, e.g. 7,42,f1")
    op = a.parse_args()
    TOLVANI = os.path.abspath(op.tolvani)
    if op.solo:
        quiero = op.solo.split(",")
        todos = [c for c in fijos() if c.id in quiero] + [aleatorio(op.semilla, int(x)) for x in quiero if x.isdigit()]
    else:
        todos = fijos() + [aleatorio(op.semilla, i) for i in range(op.n)]
    raiz = tempfile.mkdtemp(prefix="pares-")
    filas = []
    t0 = time.perf_counter()
    try:
        with open(op.registro, "w", encoding="utf-8") as registro:
            print(f"# pares.py semilla {op.semilla}, {len(todos)} casos, {op.trabajos} a la vez; {TOLVANI}",
                  file=registro, flush=True)
            print(f"# {'':7} {'caso':>5} herr. {'picos cli / mcp':>19} (cociente) {'segundos':>13}  forma | fines",
                  file=registro, flush=True)
            with concurrent.futures.ThreadPoolExecutor(op.trabajos) as hilos:
                for f in hilos.map(lambda c: medir(c, raiz), todos):
                    filas.append(f)
                    print(renglon(f), file=registro, flush=True)
                    if f["veredicto"] in ("distinto", "señal"):
                        print(renglon(f), flush=True)
    finally:
        shutil.rmtree(raiz, ignore_errors=True)
    total = time.perf_counter() - t0

    distintos = [f for f in filas if f["veredicto"] in ("distinto", "señal")]
    plazo = [f for f in filas if f["veredicto"] == "plazo"]
    print(f"\n{len(filas)} casos en {total:.0f} s (semilla {op.semilla}, {op.trabajos} a la vez); registro: {op.registro}")
    print(f"Diferencias: {len(distintos)}")
    for f in distintos:
        print(f"  caso {f['id']} (semilla {op.semilla}; --solo {f['id']}), {f['herramienta']}, {f['forma']}")
        print(f"    línea de comandos: {f['fin_c']}; {f['pico_c'] or 0:.0f} MiB, {f['seg_c']:.1f} s")
        print(f"    servidor:          {f['fin_s']}; {f['pico_s'] or 0:.0f} MiB, {f['seg_s']:.1f} s")
        for d in f["difs"]:
            print(f"    {d}")
    print(f"Terminados por el plazo de 60 s del servidor (aparte): {len(plazo)}")
    for f in plazo:
        print("  " + renglon(f))
    medidos = [f for f in filas if "cociente" in f and f["veredicto"] != "plazo"]
    if medidos:
        peor = max(medidos, key=lambda f: f["cociente"])
        print(f"Peor cociente pico servidor / ({FACTOR} × pico línea de comandos + {HOLGURA} MiB): {peor['cociente']:.2f} "
              f"(caso {peor['id']}: {peor['pico_s']:.0f} MiB / {peor['pico_c']:.0f} MiB; meta ≤ 1)")
        for f in sorted(medidos, key=lambda f: -f["cociente"])[:6]:
            print("  " + renglon(f))
        crudo = max(medidos, key=lambda f: f["crudo"])
        print(f"Peor cociente crudo pico servidor / pico línea de comandos: {crudo['crudo']:.2f} "
              f"(caso {crudo['id']}: {crudo['pico_s']:.0f} / {crudo['pico_c']:.0f} MiB)")
        fuera = [f for f in medidos if f["cociente"] > 1]
        print(f"Casos sobre la meta de memoria: {len(fuera)}")
    # Each path alone is held to its GiB, whatever the other did.
    sobre = [f for f in filas if max(f.get("pico_c") or 0, f.get("pico_s") or 0) > 1024]
    print(f"Casos sobre 1 GiB (cualquiera de los dos): {len(sobre)}")
    for f in sobre:
        print("  " + renglon(f))
    cuentas = collections.Counter(" ".join(f["fin_c"].split()[:3]).rstrip("»") for f in filas)
    print("Cómo terminaron (línea de comandos): " + ", ".join(f"{k} {v}" for k, v in cuentas.most_common()))
    print(f"Cortados por el servidor (16 MiB de resultados): {sum(1 for f in filas if f['cortes'])}")
    return 1 if distintos or sobre or any(f["cociente"] > 1 for f in medidos) else 0


TOLVANI = ""

if __name__ == "__main__":
    sys.exit(main())
