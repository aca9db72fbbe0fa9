#!/usr/bin/env python3
"""Seeded random programs and requests against the memory and time bound of
a line or a run (1 GiB, answered within 62 s). Each case mixes, wherever
they go, names from 1 byte to 8 MiB (variables, functions, parameters,
titles, case names), big texts (literals, inputs, expected outputs),
recursion to the interpreter's 400 frames (and past them), arrays of big
texts, loops whose trace lines quote long names, inputs and outputs; it is
sent as one protocol line (tolvani_ejecutar, tolvani_probar_casos,
tolvani_validar, tolvani_pseudocodigo, a batch of several calls, a run by
path or of one function) or given to the command line (--ejecutar with
--entradas, --funcion, --max-pasos; --validar; --pseudocodigo). About half
the cases push towards or past the bound; the rest are ordinary programs
that must end as their expected state and output say.

Each case runs on a fresh process held to 4 GiB of address space, J at a
time, ended after 120 s (memoria_real.py measures it). One row per case goes
to the log (id, kind, size, peak MiB, seconds, end), then a summary: the
worst peaks, the slowest answers, how many ended how, and the failures (past
1 GiB or 62 s, a signal, no answer, an ordinary program that ended wrongly).

Usage: generador.py TOLVANI [--semilla S] [--n N] [--trabajos J] [--registro ARCHIVO] [--solo I,J,…]"""
import argparse, collections, concurrent.futures, json, os, random, shutil, sys, tempfile, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from extremos import bloque, documento, llamada, main_con  # noqa: E402
from formas import linea  # noqa: E402
from memoria_real import declarar, funcion, linea_de_comandos, para, servidor, tam  # noqa: E402

MIB = 1 << 20
# What the names, texts and literals of one program may take in all: the
# line (64 MiB) must still hold them with what surrounds them.
PRESUPUESTO = 48 * MIB
# The interpreter's frames: Main and 399 more.
MARCOS = 400
# A command-line argument holds at most 128 KiB.
ARGUMENTO = 100 * 1024
# The loop turns a case may take (the run's steps stay a few seconds' worth).
VUELTAS = 6000


class Programa:
    """One program as it is built: its functions, Main's body, its inputs, the
    output it must print when known, and what its names and texts took."""

    def __init__(self, rng, ordinario, presupuesto):
        self.rng = rng
        self.ordinario = ordinario
        self.resto = presupuesto
        self.sueltas = set()
        self.main = []
        self.funciones = []
        self.entradas = []
        self.salida = []           # None once the output cannot be told
        self.estado = "terminado"  # what an ordinary program must end as
        self.n = 0
        self.k = 0
        self.titulo = self.nombre(1, minusculas=False)

    def id(self):
        self.n += 1
        return self.n

    def largo(self, veces, tope=8 * MIB):
        """A length from 1 byte to 8 MiB (an ordinary program stays small),
        within what is left for `veces` copies."""
        r = self.rng.random()
        if self.ordinario or r < 0.45:
            n = self.rng.randint(1, 12)
        elif r < 0.6:
            n = int(2 ** self.rng.uniform(4, 16))
        elif r < 0.8:
            n = int(2 ** self.rng.uniform(16, 21))
        else:
            n = int(2 ** self.rng.uniform(21, 23))
        return max(1, min(n, tope, self.resto // max(1, veces)))

    def nombre(self, veces, minusculas=True, largo=None):
        """A fresh name of about largo() bytes, used `veces` times: a single
        letter not yet taken, or a letter, a filler ('a', 'ñ', 'Ñ' or '_')
        and a number of its own, so no two clash (names compare without
        case; variables and functions start from different letters)."""
        n = largo or self.largo(veces)
        libres = [c for c in ("abcdefghjklm" if minusculas else "PQRSTUVWXZ") if c not in self.sueltas]
        if n == 1 and libres:
            cuerpo = self.rng.choice(libres)
            self.sueltas.add(cuerpo)
        else:
            self.k += 1
            inicio = self.rng.choice("abcdefghjklm" if minusculas else "PQRSTUVWXZ")
            cola = str(self.k)
            relleno = self.rng.choice(["a", "ñ", "Ñ", "_"])
            cuerpo = inicio + relleno * max(0, (n - 1 - len(cola)) // len(relleno.encode())) + cola
        self.resto -= len(cuerpo.encode()) * veces
        return cuerpo

    def texto(self, veces=1, tope=16 * MIB):
        """A text's length for a literal, an input or an expected output."""
        r = self.rng.random()
        if self.ordinario or r < 0.4:
            n = self.rng.randint(0, 40)
        elif r < 0.7:
            n = int(2 ** self.rng.uniform(6, 20))
        else:
            n = int(2 ** self.rng.uniform(20, 24))
        n = max(0, min(n, tope, self.resto // max(1, veces)))
        self.resto -= n * veces
        return n

    def sin_salida(self):
        self.salida = None

    def escribir(self, expr, valor):
        self.main.append(bloque(self.id(), "output", expr=expr, newline=True))
        if self.salida is not None:
            self.salida.append(valor)

    def documento(self):
        doc = documento([main_con(self.main)] + self.funciones, titulo=self.titulo)
        return doc


def relleno(rng, n):
    return rng.choice("xyzñé") * n if n < 64 else ("xyz" * (n // 3 + 1))[:n]


# --- Pieces of Main, each with its own names ---------------------------------

def traza(p):
    """A loop whose every turn writes a trace line quoting a long name."""
    v = p.nombre(4 + p.rng.randint(0, 1))
    i = p.nombre(3)
    vueltas = p.rng.randint(1, 30) if p.ordinario else int(2 ** p.rng.uniform(5, 12.6))
    vueltas = min(vueltas, VUELTAS)
    cuerpo = [bloque(p.id(), "assign", target=v, expr=f"{v} + 1")]
    if p.rng.random() < 0.3:
        cuerpo.append(bloque(p.id(), "comment", text=relleno(p.rng, p.texto())))
    p.main += [declarar(p.id(), f"{v}, {i}"), bloque(p.id(), "assign", target=v, expr="0"),
               para(p.id(), i, vueltas, cuerpo)]
    if p.rng.random() < 0.5:
        p.escribir(v, str(vueltas))


def doblar(p, s, veces):
    """s ← 'a', then doubled `veces` times (2^veces characters)."""
    i = p.nombre(2, largo=p.rng.randint(1, 6))
    p.main += [declarar(p.id(), s, "String"), declarar(p.id(), i), bloque(p.id(), "assign", target=s, expr="'a'"),
               para(p.id(), i, veces, [bloque(p.id(), "assign", target=s, expr=f"{s} + {s}")])]


def recursion(p):
    """A function that calls itself near (or past) the frame limit with a
    text that grows by one character a call; returns its length or not."""
    f = p.nombre(4, minusculas=False)
    ps, pn = p.nombre(4), p.nombre(3)
    if p.ordinario:
        hondo, dobles = p.rng.randint(0, 40), p.rng.randint(0, 6)
    else:
        hondo = p.rng.choice([p.rng.randint(0, MARCOS - 2), MARCOS - 2, MARCOS - 2, MARCOS - 1, MARCOS + 5])
        dobles = p.rng.randint(0, 23)
    s = p.nombre(3)
    doblar(p, s, dobles)
    devuelve = p.rng.random() < 0.5
    fondo = []
    if not p.ordinario and p.rng.random() < 0.3:
        fondo = [bloque(p.id(), "output", expr="1 / 0", newline=True)]
    llamar_de_nuevo = f"{ps} + 'x', {pn} - 1"
    if devuelve:
        r = p.nombre(3)
        cuerpo = [declarar(p.id(), r),
                  bloque(p.id(), "if", cond=f"{pn} > 0", yes=[bloque(p.id(), "assign", target=r,
                                                                      expr=f"{f}({llamar_de_nuevo})")],
                         no=fondo + [bloque(p.id(), "assign", target=r, expr=f"len({ps})")])]
        fn = funcion(f, [(ps, "String"), (pn, "Integer")], cuerpo, p.id())
        fn.update(returnType="Integer", returnVar=r)
        t = p.nombre(2)
        p.main += [declarar(p.id(), t), bloque(p.id(), "assign", target=t, expr=f"{f}({s}, {hondo})")]
        p.escribir(t, str(2 ** dobles + hondo))
    else:
        cuerpo = [bloque(p.id(), "if", cond=f"{pn} > 0", yes=[bloque(p.id(), "call", name=f,
                                                                      args=llamar_de_nuevo)], no=fondo)]
        fn = funcion(f, [(ps, "String"), (pn, "Integer")], cuerpo, p.id())
        p.main.append(bloque(p.id(), "call", name=f, args=f"{s}, {hondo}"))
    p.funciones.append(fn)
    if fondo or hondo > MARCOS - 2:
        p.sin_salida()
    return fn


def arreglo(p):
    """An array of texts, each a doubled text and the turn."""
    a, i, s = p.nombre(3), p.nombre(4), p.nombre(3)
    if p.ordinario:
        n, dobles = p.rng.randint(1, 50), p.rng.randint(0, 8)
    else:
        n, dobles = int(2 ** p.rng.uniform(1, 12.5)), p.rng.randint(8, 22)
    doblar(p, s, dobles)
    p.main += [bloque(p.id(), "declare", names=a, varType="String", isArray=True, size=str(n)), declarar(p.id(), i),
               bloque(p.id(), "for", variable=i, **{"from": "0"}, to=str(n - 1), step="1",
                      body=[bloque(p.id(), "assign", target=f"{a}[{i}]", expr=f"{s} + {i}")])]
    p.escribir(f"len({a}[{n - 1}])", str(2 ** dobles + len(str(n - 1))))


def entradas(p):
    """Inputs read into texts and an integer, printed back."""
    t, e = p.nombre(3), p.nombre(3)
    n = p.texto(2, tope=8 * MIB)
    valor = relleno(p.rng, n)
    k = p.rng.randint(-99, 99)
    p.main += [declarar(p.id(), t, "String"), declarar(p.id(), e),
               bloque(p.id(), "input", target=t, prompt=relleno(p.rng, p.texto()), required=False),
               bloque(p.id(), "input", target=e, prompt="", required=True)]
    p.entradas += [valor, str(k)]
    p.escribir(t, valor)
    p.escribir(f"{e} * 2", str(2 * k))


def literal(p):
    """A long literal, printed or assigned in a loop."""
    n = p.texto(2, tope=12 * MIB)
    valor = relleno(p.rng, n)
    if p.ordinario or p.rng.random() < 0.5:
        p.escribir("'" + valor + "'", valor)
    else:
        s, i = p.nombre(2), p.nombre(2)
        vueltas = min(VUELTAS, int(2 ** p.rng.uniform(2, 12)))
        p.main += [declarar(p.id(), s, "String"), declarar(p.id(), i),
                   para(p.id(), i, vueltas, [bloque(p.id(), "assign", target=s, expr="'" + valor + "'")])]
        p.escribir(f"len({s})", str(n))


def suma(p):
    """A balanced + of short literals, printed once."""
    hojas = 2 ** p.rng.randint(1, 20)
    p.resto -= hojas * 20
    expr = "'ab'"
    for _ in range(hojas.bit_length() - 1):
        expr = f"({expr})+({expr})"
    p.escribir(expr, "ab" * hojas)


def ordinario(p):
    """A classic exercise: a sum in a while, a factorial, a do loop."""
    c = p.rng.randint(0, 2)
    if c == 0:
        n, acc, i = p.rng.randint(0, 200), p.nombre(3), p.nombre(5)
        p.main += [declarar(p.id(), f"{acc}, {i}"), bloque(p.id(), "assign", target=acc, expr="0"),
                   bloque(p.id(), "assign", target=i, expr="1"),
                   bloque(p.id(), "while", cond=f"{i} <= {n}", body=[
                       bloque(p.id(), "assign", target=acc, expr=f"{acc} + {i}"),
                       bloque(p.id(), "assign", target=i, expr=f"{i} + 1")])]
        p.escribir(acc, str(n * (n + 1) // 2))
    elif c == 1:
        f, x, r = p.nombre(3, minusculas=False), p.nombre(4), p.nombre(3)
        n = p.rng.randint(0, 15)
        p.funciones.append(dict(funcion(f, [(x, "Integer")], [
            declarar(p.id(), r),
            bloque(p.id(), "if", cond=f"{x} <= 1", yes=[bloque(p.id(), "assign", target=r, expr="1")],
                   no=[bloque(p.id(), "assign", target=r, expr=f"{x} * {f}({x} - 1)")])], p.id()),
            returnType="Integer", returnVar=r))
        fact = 1
        for k in range(2, n + 1):
            fact *= k
        p.escribir(f"{f}({n})", str(fact))
    else:
        n, s = p.rng.randint(1, 30), p.nombre(4)
        p.main += [declarar(p.id(), s, "String"), bloque(p.id(), "assign", target=s, expr="''"),
                   bloque(p.id(), "do", cond=f"len({s}) < {n}", body=[
                       bloque(p.id(), "assign", target=s, expr=f"{s} + 'q'")])]
        p.escribir(s, "q" * n)


PESADAS = [traza, traza, recursion, recursion, arreglo, entradas, literal, suma]
LIGERAS = [ordinario, ordinario, traza, recursion, arreglo, entradas, literal]


def programa(rng, ordinario_, presupuesto):
    p = Programa(rng, ordinario_, presupuesto)
    if not ordinario_ and rng.random() < 0.5:
        p.titulo = p.nombre(1, minusculas=False)
    piezas = LIGERAS if ordinario_ else PESADAS
    funciones = []
    for _ in range(rng.randint(1, 3)):
        fn = rng.choice(piezas)(p)
        if fn:
            funciones.append(fn)
    return p, funciones


# --- Requests -------------------------------------------------------------

def casos_de(p, rng):
    """1–4 test cases: the expected output (big texts included), a needle,
    an expected state, or a wrong expectation; each with a name of its own."""
    casos = []
    for _ in range(rng.randint(1, 4)):
        caso = {"nombre": p.nombre(1), "entradas": list(p.entradas)}
        r = rng.random()
        if p.salida is not None and r < 0.5:
            caso["salida_esperada"] = list(p.salida)
        elif r < 0.75:
            caso["contiene"] = [relleno(rng, p.texto(1, tope=8 * MIB))]
        else:
            caso["estado_esperado"] = rng.choice(["terminado", "error", "limite_de_pasos"])
        casos.append(caso)
    return casos


def peticion(p, funciones, rng, clase, raiz, i):
    """(what it is, the message or batch, whether an ordinary program's
    expected state applies to its reply)."""
    doc = p.documento()
    args = {"programa": doc}
    if p.entradas:
        args["entradas"] = p.entradas
    if clase == "ejecutar":
        if rng.random() < 0.3:
            args["max_pasos"] = rng.choice([10, 1000, 200_000, 2_000_000])
        return "tolvani_ejecutar", llamada(1, "tolvani_ejecutar", args), "max_pasos" not in args
    if clase == "casos":
        return ("tolvani_probar_casos",
                llamada(1, "tolvani_probar_casos", {"programa": doc, "casos": casos_de(p, rng)}), False)
    if clase in ("validar", "pseudocodigo"):
        return f"tolvani_{clase}", llamada(1, f"tolvani_{clase}", {"programa": doc}), False
    if clase == "funcion":
        a = {"programa": doc, "funcion": funciones[0]["name"],
             "entradas": [relleno(rng, p.texto(1, tope=8 * MIB)), str(rng.randint(0, MARCOS - 2))]}
        return "tolvani_ejecutar funcion", llamada(1, "tolvani_ejecutar", a), False
    if clase == "ruta":
        ruta = f"r{i}_" + "ñ" * rng.randint(0, 100) + ".tolvani"
        with open(os.path.join(raiz, ruta), "w", encoding="utf-8") as f:
            f.write(linea(doc))
        a = {k: v for k, v in args.items() if k != "programa"}
        a["ruta"] = ruta
        return "tolvani_ejecutar ruta", llamada(1, "tolvani_ejecutar", a), True
    # A batch: the same program under several tools.
    partes = []
    for k in range(rng.randint(2, 5)):
        h = rng.choice(["tolvani_ejecutar", "tolvani_ejecutar", "tolvani_probar_casos", "tolvani_validar",
                        "tolvani_pseudocodigo"])
        a = {"programa": doc}
        if h == "tolvani_ejecutar" and p.entradas:
            a["entradas"] = p.entradas
        if h == "tolvani_probar_casos":
            a["casos"] = [{"nombre": p.nombre(1), "entradas": p.entradas, "estado_esperado": "terminado"}]
        partes.append(llamada(k + 1, h, a))
    return f"lote de {len(partes)}", partes, False


CLASES_PROTOCOLO = ["ejecutar"] * 4 + ["casos"] * 3 + ["lote"] * 2 + ["validar", "pseudocodigo", "ruta"]
CLASES_LINEA = ["--ejecutar"] * 3 + ["--validar", "--pseudocodigo"]
# What a program's names and texts may take, by how often the request repeats it.
PRESUPUESTOS = {"lote": 10 * MIB, "casos": 20 * MIB}
# A line must stay within the protocol's 64 MiB.
LINEA_MAXIMA = 63 * MIB


def armar(semilla, i, raiz):
    """Case i of the seed: (row fields, what to run). A case too big for a
    line is drawn again with half the budget."""
    for intento in range(6):
        rng = random.Random(f"{semilla}:{i}:{intento}")
        ordinario_ = rng.random() < 0.45
        por_linea = rng.random() < 0.3
        clase = rng.choice(CLASES_LINEA if por_linea else CLASES_PROTOCOLO)
        p, funciones = programa(rng, ordinario_, PRESUPUESTOS.get(clase, PRESUPUESTO) >> intento)
        espera = p.estado if ordinario_ else None
        if por_linea:
            if clase == "--ejecutar" and funciones and rng.random() < 0.3:
                clase = "--ejecutar --funcion"
            texto = linea(p.documento())
            if len(texto.encode()) > LINEA_MAXIMA:
                continue
            ruta = os.path.join(raiz, f"c{i}.tolvani")
            with open(ruta, "w", encoding="utf-8") as f:
                f.write(texto)
            argv = [clase.split()[0], ruta]
            if clase == "--ejecutar --funcion":
                argv += ["--funcion", funciones[0]["name"], "--entradas",
                         relleno(rng, min(ARGUMENTO, p.texto(1))) + f",{rng.randint(0, MARCOS - 2)}"]
            elif clase == "--ejecutar" and p.entradas:
                if sum(len(e.encode()) + 1 for e in p.entradas) > ARGUMENTO:
                    espera = None
                else:
                    argv += ["--entradas", ",".join(p.entradas)]
            if clase == "--ejecutar" and rng.random() < 0.2:
                argv += ["--max-pasos", str(rng.choice([10, 200_000]))]
                espera = None
            if clase != "--ejecutar":
                espera = None
            return (clase, len(texto.encode()), ordinario_, espera), ("linea", argv, ruta)
        if clase == "ejecutar" and funciones and rng.random() < 0.15:
            clase = "funcion"
        que, mensaje, vale = peticion(p, funciones, rng, clase, raiz, i)
        texto = linea(mensaje)
        if len(texto.encode()) > LINEA_MAXIMA:
            continue
        return (que, len(texto.encode()), ordinario_, espera if vale else None), ("servidor", texto, f"r{i}_")
    raise RuntimeError(f"caso {i}: no cupo en una línea")


def caso(semilla, i, raiz):
    """Builds case i of the seed and measures it; returns its row."""
    (clase, tamano, ordinario_, espera), (modo, que, rastro) = armar(semilla, i, raiz)
    if modo == "linea":
        r = linea_de_comandos(que, raiz)
        os.remove(rastro)
    else:
        r = servidor(que, raiz)
        for n in os.listdir(raiz):
            if n.startswith(rastro):
                os.remove(os.path.join(raiz, n))
    r.update(id=f"{semilla}-{i:04d}", clase=clase, tamano=tamano, ordinario=ordinario_)
    mal = []
    if r["falla"]:
        mal.append("señal, sin respuesta o vencido")
    if r["pico"] is None or r["pico"] > 1024:
        mal.append("pico > 1 GiB")
    if r["segundos"] > 62:
        mal.append("> 62 s")
    if espera and f"estado={espera}" not in r["fin"]:
        mal.append(f"ordinario sin «{espera}»")
    r["mal"] = mal
    return r


def renglon(r):
    pico = f"{r['pico']:6.0f}" if r["pico"] is not None else "     ?"
    marca = "FALLA" if r["mal"] else "ok   "
    tipo = ("ord " if r["ordinario"] else "peso") + " " + r["clase"]
    if r["respuestas"] > 1:
        tipo += f" ({r['respuestas']} resp.)"
    return (f"{marca} {r['id']:>10} {tipo:32} {tam(r['tamano']):>10} {pico} MiB {r['segundos']:6.1f} s  "
            f"{r['fin'][:150]}" + (f"  [{'; '.join(r['mal'])}]" if r["mal"] else ""))


def fin_corto(r):
    """How a case ended, in a word or two, for the count."""
    f = r["fin"]
    if f.startswith("SEÑAL"):
        return f.split(";")[0]
    for clave in ("Memoria insuficiente", "demasiado grande", "Se agotó el tiempo", "Desbordamiento de pila",
                  "División entre cero", "-32603", "-32600", "-32700"):
        if clave in f:
            return clave
    for estado in ("terminado", "error", "limite_de_pasos", "faltan_entradas"):
        if f"estado={estado}" in f:
            return estado
    if "pasan=" in f:
        return "casos"
    if "valido=" in f:
        return "validado"
    if "Algoritmo" in f[:40]:
        return "pseudocódigo"
    if f.startswith("código"):
        return f.split(":")[0]
    return f.split(";")[0][:40]


def main():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("tolvani")
    a.add_argument("--semilla", type=int, default=1)
    a.add_argument("--n", type=int, default=300)
    a.add_argument("--trabajos", type=int, default=4)
    a.add_argument("--registro", default="generador.log")
    a.add_argument("--solo", default="", help="only these case numbers, e.g. 7,42")
    op = a.parse_args()
    numeros = [int(x) for x in op.solo.split(",")] if op.solo else range(op.n)
    raiz = tempfile.mkdtemp(prefix="generador-")
    filas, cerrojo = [], threading.Lock()
    t0 = time.perf_counter()
    with open(op.registro, "w", encoding="utf-8") as registro:
        print(f"# generador.py semilla {op.semilla}, {len(numeros)} casos, {op.trabajos} a la vez; {op.tolvani}",
              file=registro, flush=True)
        with concurrent.futures.ThreadPoolExecutor(op.trabajos) as hilos:
            for r in hilos.map(lambda i: caso(op.semilla, i, raiz), numeros):
                with cerrojo:
                    filas.append(r)
                    print(renglon(r), file=registro, flush=True)
                    if r["mal"]:
                        print(renglon(r), flush=True)
    shutil.rmtree(raiz, ignore_errors=True)
    total = time.perf_counter() - t0
    con_pico = [r for r in filas if r["pico"] is not None]
    print(f"\n{len(filas)} casos en {total:.0f} s (semilla {op.semilla}, {op.trabajos} a la vez); registro: {op.registro}")
    print("Picos mayores (meta: ≤ 1024 MiB):")
    for r in sorted(con_pico, key=lambda r: -r["pico"])[:8]:
        print("  " + renglon(r))
    print("Respuestas más lentas (meta: ≤ 62 s):")
    for r in sorted(filas, key=lambda r: -r["segundos"])[:5]:
        print("  " + renglon(r))
    cuentas = collections.Counter(fin_corto(r) for r in filas)
    print("Cómo terminaron: " + ", ".join(f"{k} {v}" for k, v in cuentas.most_common()))
    pesados = [r for r in filas if not r["ordinario"]]
    print(f"Pesados: {len(pesados)}, de ellos {sum(1 for r in pesados if (r['pico'] or 0) > 512)} pasaron de 512 MiB "
          f"y {sum(1 for r in pesados if (r['pico'] or 0) > 1024)} de 1 GiB; ordinarios: {len(filas) - len(pesados)}")
    fallas = [r for r in filas if r["mal"]]
    caidas = [r for r in fallas if r["falla"]]
    print(f"Fallas: {len(fallas)} (señal, sin respuesta o vencidos: {len(caidas)})")
    for r in caidas:
        print("  " + renglon(r))
    return 1 if fallas else 0


if __name__ == "__main__":
    sys.exit(main())
