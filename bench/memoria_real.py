#!/usr/bin/env python3
"""Small programs whose runs take far more memory than their size says: long
names quoted by every trace line and call frame, texts carried down a
recursion, a 1 MiB literal assigned in a loop, a balanced sum of short
literals, big texts written until the output fills the run's memory,
programs of non-ASCII names. Each case is one line on a fresh
`tolvani --mcp` and, where it makes sense, `tolvani --ejecutar` on a file;
each process is held to 4 GiB of address space and ended after 120 s.
Prints the process's peak (VmHWM, MiB), the seconds from writing the line
(or starting the command) to its reply, the bytes it wrote, and how it
ended. The target: at most 1 GiB and 62 s, ending by a reply, not a signal.

Then files of empty comment blocks, in Main, in one Mientras, in a Si's two
branches, at the bottom of 2 and of 60 Mientras each inside the last: 3.5 M
of them (a 63 MiB file) and 2 M (about the most that a request takes), each through every tool that loads it by its path
(`tolvani_validar`, `tolvani_pseudocodigo`, `tolvani_ejecutar`,
`tolvani_probar_casos`), `tolvani_listar` of its folder, a batch of those
five, and `--ejecutar`, `--validar` and `--pseudocodigo`.

Usage: memoria_real.py TOLVANI [FILTRO]   (FILTRO: run only cases whose name holds it)"""
import itertools, json, os, re, shutil, signal, subprocess, sys, tempfile, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "plazo"))
from extremos import bloque, documento, llamada, main_con  # noqa: E402
from formas import linea  # noqa: E402
from sondeo import resumir  # noqa: E402
from programas import equilibrada  # noqa: E402

MIB = 1 << 20
# Each process's address space: a runaway ends instead of taking the machine.
ESPACIO = 4 << 30
# Seconds after which a process still running is ended.
LIMITE = 120
# What a row says of a reply or a run's end, at most.
CORTO = 110


def _hijo_de(pid):
    """The process /usr/bin/time started (the one to end at the limit, so
    time still reports its peak)."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            hijos = f.read().split()
        return int(hijos[0]) if hijos else None
    except OSError:
        return None


def _arrancar(argv, raiz, entrada):
    # prlimit sets the limit and becomes time, which starts the measured
    # process from its own small image: a child forked from this script would
    # count the script's memory in its peak.
    medida = tempfile.mktemp(prefix=".pico-", dir=raiz)
    entorno = dict(os.environ, TOLVANI_RAIZ=raiz)
    entorno.pop("DISPLAY", None)
    p = subprocess.Popen(["prlimit", f"--as={ESPACIO}", "--", "/usr/bin/time", "-f", "%M", "-o", medida] + argv,
                         stdin=subprocess.PIPE if entrada else subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env=entorno, cwd=raiz, start_new_session=True)
    return p, medida


def _vigilar(p, limite):
    """Ends the measured process at the limit; returns the timer and a flag
    set when it fired."""
    vencido = threading.Event()

    def fin():
        vencido.set()
        hijo = _hijo_de(p.pid)
        try:
            if hijo:
                os.kill(hijo, signal.SIGKILL)
            else:
                os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    reloj = threading.Timer(limite, fin)
    reloj.start()
    return reloj, vencido


def _terminar(p, medida, reloj, limite):
    """Waits for the process and reads what time said: (peak MiB, signal or
    None, exit code or None)."""
    errores = []
    hilo = threading.Thread(target=lambda: errores.append(p.stderr.read()))
    hilo.start()
    try:
        p.wait(timeout=limite + 30)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
    reloj.cancel()
    hilo.join()
    pico, senal, codigo = None, None, 0
    try:
        with open(medida) as f:
            texto = f.read()
        os.remove(medida)
        pico = int(texto.split()[-1]) / 1024
        m = re.search(r"terminated by signal (\d+)", texto)
        senal = int(m.group(1)) if m else None
        m = re.search(r"non-zero status (\d+)", texto)
        codigo = int(m.group(1)) if m else 0
    except (OSError, ValueError, IndexError):
        codigo = p.returncode
    cola = (errores[0] if errores else b"")[-200:].decode(errors="replace").strip().replace("\n", " ")
    return pico, senal, codigo, cola


def servidor(texto, raiz, limite=LIMITE):
    """One line to a fresh `tolvani --mcp`, stdin closed behind it. Returns a
    dict: pico (MiB), segundos (from writing the line to its last reply),
    respuestas, bytes (of the replies), fin (the first reply, shortened, or
    what became of the process), falla (True when it ended by a signal,
    without a reply, or past the limit)."""
    datos = (texto if isinstance(texto, bytes) else texto.encode()) + b"\n"
    p, medida = _arrancar([TOLVANI, "--mcp"], raiz, True)
    reloj, vencido = _vigilar(p, limite)
    t0 = time.perf_counter()

    def escribir():
        try:
            p.stdin.write(datos)
            p.stdin.close()
        except (BrokenPipeError, OSError):
            pass
    escritor = threading.Thread(target=escribir)
    escritor.start()
    primera, respuestas, total, t_ultima = None, 0, 0, None
    for l in p.stdout:
        t_ultima = time.perf_counter() - t0
        respuestas += 1
        total += len(l)
        if primera is None:
            primera = l
    escritor.join()
    pico, senal, codigo, cola = _terminar(p, medida, reloj, limite)
    fin = resumir(primera.rstrip(b"\n")) if primera else "(sin respuesta)"
    falla = senal is not None or primera is None or vencido.is_set()
    if senal is not None:
        fin = f"SEÑAL {senal}{' (vencido)' if vencido.is_set() else ''}; " + fin + (f"; stderr «{cola}»" if cola else "")
    return {"pico": pico, "segundos": t_ultima if t_ultima is not None else time.perf_counter() - t0,
            "respuestas": respuestas, "bytes": total, "fin": fin[:CORTO * 2], "falla": falla}


# The command line's run report: two-blank indentation, members in order.
_ESTADO = re.compile(rb'\n  "estado": "([a-z_]+)"')
_MENSAJE = re.compile(rb'\n  "error": \{\n    "bloque": "[^"]*",\n    "mensaje": "((?:[^"\\]|\\.){0,200})')


def linea_de_comandos(argumentos, raiz, limite=LIMITE):
    """`tolvani ARGUMENTOS` (e.g. --ejecutar F). Returns the dict servidor()
    returns; bytes are what it wrote to stdout (read as it comes, not kept),
    fin its exit code, the run's estado and error message."""
    p, medida = _arrancar([TOLVANI] + argumentos, raiz, False)
    reloj, vencido = _vigilar(p, limite)
    t0 = time.perf_counter()
    total, estado, mensaje, cabeza, previo = 0, None, None, b"", b""
    while True:
        trozo = p.stdout.read(1 << 20)
        if not trozo:
            break
        total += len(trozo)
        if len(cabeza) < 300:
            cabeza += trozo[:300]
        ventana = previo + trozo
        estado = estado or (lambda m: m and m.group(1).decode())(_ESTADO.search(ventana))
        if mensaje is None:
            m = _MENSAJE.search(ventana)
            mensaje = m.group(1).decode(errors="replace") if m else None
        previo = trozo[-4096:]
    segundos = time.perf_counter() - t0
    pico, senal, codigo, cola = _terminar(p, medida, reloj, limite)
    if estado:
        fin = f"código {codigo}, estado={estado}" + (f"; error: {mensaje[:80]}" if mensaje else "")
    else:
        fin = f"código {codigo}: " + (cabeza[:120].decode(errors="replace").replace("\n", " ") or "(nada)")
    falla = senal is not None or vencido.is_set() or total == 0
    if senal is not None:
        fin = f"SEÑAL {senal}{' (vencido)' if vencido.is_set() else ''}; " + fin + (f"; stderr «{cola}»" if cola else "")
    return {"pico": pico, "segundos": segundos, "respuestas": 1 if total else 0, "bytes": total,
            "fin": fin[:CORTO * 2], "falla": falla}


def tam(n):
    return f"{n / MIB:.1f} MiB" if n >= MIB else f"{n} B"


def fila(nombre, r, tamano):
    pico = f"{r['pico']:6.0f}" if r["pico"] is not None else "     ?"
    bien = not r["falla"] and r["pico"] is not None and r["pico"] <= 1024 and r["segundos"] <= 62
    print(f"{'ok   ' if bien else 'FALLA'} {nombre:66} {tamano:>10} {pico} MiB {r['segundos']:6.1f} s "
          f"{tam(r['bytes']):>10} escritos  {r['fin'][:CORTO]}", flush=True)


# --- The programs -----------------------------------------------------------

def declarar(i, nombres, tipo="Integer"):
    return bloque(i, "declare", names=nombres, varType=tipo, isArray=False, size="")


def para(i, variable, hasta, cuerpo):
    return bloque(i, "for", variable=variable, **{"from": "1"}, to=str(hasta), step="1", body=cuerpo)


def funcion(nombre, params, cuerpo, n=1):
    return {"id": f"f{n:07d}", "name": nombre, "params": [{"name": p, "type": t, "isArray": False}
                                                          for p, t in params],
            "returnType": "None", "returnVar": "", "body": cuerpo}


def texto_cargado_en_recursion(profundidad=398, dobles=22):
    """Main doubles 'a' to 2^dobles characters and calls P(s, profundidad);
    P calls itself with s + 'x', n - 1: every frame holds its own text."""
    return documento([
        main_con([declarar(1, "s", "String"), declarar(2, "i"), bloque(3, "assign", target="s", expr="'a'"),
                  para(4, "i", dobles, [bloque(5, "assign", target="s", expr="s + s")]),
                  bloque(6, "call", name="P", args=f"s, {profundidad}")]),
        funcion("P", [("s", "String"), ("n", "Integer")], [
            bloque(7, "if", cond="n > 0", yes=[bloque(8, "call", name="P", args="s + 'x', n - 1")], no=[])])])


def variable_larga_en_para(largo, vueltas):
    """v ← v + 1 `vueltas` times, v's name `largo` bytes: each trace line
    quotes it."""
    v = "v" * largo
    return documento([main_con([declarar(1, v), declarar(2, "i"), bloque(3, "assign", target=v, expr="0"),
                                para(4, "i", vueltas, [bloque(5, "assign", target=v, expr=v + " + 1")])])])


def literal_en_para(largo, vueltas):
    """s ← '<largo bytes>' `vueltas` times."""
    return documento([main_con([declarar(1, "s", "String"), declarar(2, "i"),
                                para(3, "i", vueltas, [bloque(4, "assign", target="s",
                                                              expr="'" + "L" * largo + "'")])])])


def funcion_larga_recursiva(largo, profundidad=398):
    """A function of a `largo`-byte name calls itself `profundidad` deep and
    divides by zero at the bottom."""
    f = "F" * largo
    return documento([
        main_con([bloque(1, "call", name=f, args=str(profundidad))]),
        funcion(f, [("n", "Integer")], [
            bloque(2, "if", cond="n > 0", yes=[bloque(3, "call", name=f, args="n - 1")],
                   no=[bloque(4, "output", expr="1 / 0", newline=True)])])])


def suma_equilibrada(bytes_expr):
    """One output of a balanced + of 16-character literals, about
    `bytes_expr` bytes of expression."""
    literal = "'" + "0123456789abcdef" + "'"
    # A leaf, its operator and its share of the parentheses (two pairs a node).
    n = bytes_expr // (len(literal) + 1 + 4)
    expr = equilibrada(literal, n).replace(") and (", ")+(")
    return documento([main_con([bloque(1, "output", expr=expr, newline=True)])])


def texto_escrito_veces(veces, dobles, base="'é'"):
    """Main doubles `base` `dobles` times and writes it `veces` times: the
    output fills the run's memory, and the report copies it once more."""
    return documento([main_con([declarar(1, "s", "String"), declarar(2, "k"),
                                bloque(3, "assign", target="s", expr=base),
                                para(4, "k", dobles, [bloque(5, "assign", target="s", expr="s + s")])]
                               + [bloque(10 + i, "output", expr="s", newline=True) for i in range(veces)])])


def nombres_de_bytes(primera, bytes_programa):
    """One Declarar of as many distinct 8-byte names as fill the program:
    `primera` then letters ('ñ' and six, or 'a' and seven)."""
    resto = 8 - len(primera.encode())
    n = bytes_programa // 9
    letras = itertools.product("abcdefghijklmnopqrstuvwxyz", repeat=resto)
    nombres = ",".join(primera + "".join(t) for t in itertools.islice(letras, n))
    return documento([main_con([declarar(1, nombres), bloque(2, "output", expr="1", newline=True)])])


def declarar_cada_nombre(primera, bytes_programa):
    """As many Declarar blocks as fill the program, each of one 8-byte name."""
    resto = 8 - len(primera.encode())
    n = bytes_programa // len(linea(declarar(0, primera * 8)))
    letras = itertools.product("abcdefghijklmnopqrstuvwxyz", repeat=resto)
    return documento([main_con([declarar(k, primera + "".join(t))
                                for k, t in enumerate(itertools.islice(letras, n))])])


# One empty comment block, the smallest a reader takes.
COMENTARIO = b'{"type":"comment"}'


def comentarios_en(forma, n):
    """The text of a program of `n` empty comment blocks: in Main ("Main"),
    in one Mientras ("un Mientras"), half in each branch of a Si ("las dos
    ramas de un Si"), or at the bottom of k Mientras, each inside the last
    ("k Mientras anidados")."""
    def lista(k):
        return b"[" + b",".join([COMENTARIO] * k) + b"]"

    def mientras(cuerpo):
        return b'[{"type":"while","cond":"falso","body":' + cuerpo + b"}]"
    if forma == "Main":
        cuerpo = lista(n)
    elif forma == "un Mientras":
        cuerpo = mientras(lista(n))
    elif forma == "las dos ramas de un Si":
        cuerpo = b'[{"type":"if","cond":"falso","yes":' + lista(n // 2) + b',"no":' + lista(n - n // 2) + b"}]"
    else:
        cuerpo = lista(n)
        for _ in range(int(forma.split()[0])):
            cuerpo = mientras(cuerpo)
    return b'{"format":"tolvani","title":"Notas","functions":[{"name":"Main","body":' + cuerpo + b"}]}"


def bloques_anidados(raiz):
    """Each shape of comment blocks by its path: the tools that load it, a
    listing of its folder, a batch of those five and the command line."""
    carpeta = os.path.join(raiz, "anidados")
    ruta = os.path.join(carpeta, "p.tolvani")
    pedidos = [("tolvani_validar", {"ruta": "anidados/p.tolvani"}),
               ("tolvani_pseudocodigo", {"ruta": "anidados/p.tolvani"}),
               ("tolvani_ejecutar", {"ruta": "anidados/p.tolvani"}),
               ("tolvani_probar_casos", {"ruta": "anidados/p.tolvani", "casos": [{"nombre": "uno", "entradas": []}]}),
               ("tolvani_listar", {"carpeta": "anidados"})]
    for n in (3_500_000, 2_000_000):
        for forma in ("Main", "un Mientras", "las dos ramas de un Si", "2 Mientras anidados", "60 Mientras anidados"):
            nombre = f"{n:,} comentarios en {forma}".replace(",", " ")
            if FILTRO and FILTRO not in nombre:
                continue
            texto = comentarios_en(forma, n)
            os.makedirs(carpeta, exist_ok=True)
            with open(ruta, "wb") as f:
                f.write(texto)
            for h, args in pedidos:
                fila(f"{nombre}: {h}", servidor(linea(llamada(1, h, args)), raiz), tam(len(texto)))
            lote = "[" + ",".join(linea(llamada(i, h, args)) for i, (h, args) in enumerate(pedidos)) + "]"
            fila(f"{nombre}: un lote de los cinco", servidor(lote, raiz), tam(len(texto)))
            for modo in ("--ejecutar", "--validar", "--pseudocodigo"):
                fila(f"{nombre}: {modo}", linea_de_comandos([modo, ruta], raiz), tam(len(texto)))
            os.remove(ruta)


def correr(raiz):
    def archivo(doc):
        ruta = os.path.join(raiz, "p.tolvani")
        with open(ruta, "w", encoding="utf-8") as f:
            f.write(linea(doc))
        return ruta

    def caso(nombre, doc, protocolo=("tolvani_ejecutar",), cli=True, max_pasos=None, cli_solo=False):
        if FILTRO and FILTRO not in nombre:
            return
        texto = linea(doc)
        if not cli_solo:
            for h in protocolo:
                args = {"programa": doc}
                if h == "tolvani_probar_casos":
                    args["casos"] = [{"nombre": "uno", "entradas": []}]
                elif max_pasos:
                    args["max_pasos"] = max_pasos
                l = linea(llamada(1, h, args))
                fila(f"{nombre}: {h}", servidor(l, raiz), tam(len(l.encode())))
        if cli:
            ruta = archivo(doc)
            extra = ["--max-pasos", str(max_pasos)] if max_pasos else []
            fila(f"{nombre}: --ejecutar", linea_de_comandos(["--ejecutar", ruta] + extra, raiz),
                 tam(len(texto.encode())))
            os.remove(ruta)

    print(f"{'':5} {'caso':66} {'tamaño':>10} {'pico':>10} {'tiempo':>8} {'salida':>19}  fin", flush=True)
    caso("P(s + 'x', n - 1) 398 veces con s de 4 MiB", texto_cargado_en_recursion())
    caso("Para de 1 000: v ← v + 1, v de 1 MiB", variable_larga_en_para(MIB, 1000))
    caso("Para de 20 000: s ← literal de 1 MiB", literal_en_para(MIB - 200, 20_000), cli_solo=True)
    ambos = ("tolvani_ejecutar", "tolvani_probar_casos")
    caso("función de nombre de 4 MiB, 398 llamadas, 1/0", funcion_larga_recursiva(4 * MIB), ambos)
    caso("función de nombre de 1 MiB, 398 llamadas, 1/0", funcion_larga_recursiva(MIB), ambos)
    caso("Para de 3 000: v ← v + 1, v de 8 MiB", variable_larga_en_para(8 * MIB, 3000), ambos)
    for m in (24, 25, 26):
        caso(f"Escribir una suma equilibrada de {m} MiB", suma_equilibrada(m * MIB))
    caso("Escribir 20 veces un texto de 64 MiB ('é' doblado 25)", texto_escrito_veces(20, 25))
    caso("Escribir 40 veces un texto de 32 MiB ('é' doblado 24)", texto_escrito_veces(40, 24), ambos)
    for primera in ("ñ", "a"):
        caso(f"Declarar de nombres de 8 bytes, '{primera}' y letras, 63 MB", nombres_de_bytes(primera, 63_000_000))
    for primera in ("ñ", "a"):
        caso(f"un Declarar por nombre de 8 bytes, '{primera}' y letras, 63 MB",
             declarar_cada_nombre(primera, 63_000_000))
    bloques_anidados(raiz)


def main():
    global TOLVANI, FILTRO
    TOLVANI = os.path.abspath(sys.argv[1])
    FILTRO = sys.argv[2] if len(sys.argv) > 2 else ""
    raiz = tempfile.mkdtemp(prefix="memoria-real-")
    try:
        correr(raiz)
    finally:
        shutil.rmtree(raiz, ignore_errors=True)


TOLVANI = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
FILTRO = ""

if __name__ == "__main__":
    main()
