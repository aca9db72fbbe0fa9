#!/usr/bin/env python3
"""The protocol server (and the command line's paths) against what the other
benches of extremes do not send: every path argument with a NUL or another
control character; lists of a million entries or as many as a line holds
(cases, inputs, batch messages, functions calling one another, call blocks,
blocks); names of a million characters (parameters, tools, keys, methods,
ids, block ids, types) and texts of a whole line (ids, methods, a needle that
quotes six times its size); expressions as deep as the parser takes, alone
and side by side, in every place a block holds one; batches of slow calls.

Each case is one line on a fresh `tolvani --mcp` with a ping written right
behind it (both in the line's own 60 s and 1 GiB, as in extremos.py), and
prints its bytes, time, peak memory, how many replies came of how many
expected and what the first reply said. A case fails when it passes 62 s
or 1 GiB, loses a reply or the ping, touches a file it must not, or takes a
path with a control character. The slow batches print when their last reply
and the ping came.

Usage: sondeo.py TOLVANI [FILTRO]   (FILTRO: run only cases whose name holds it;
SONDEO_SECCIONES="2 4" runs only those sections: 1 paths, 2 lists, 3 names, 4
expressions, 5 slow lines)"""
import json, os, shutil, signal, subprocess, sys, tempfile, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "nodos"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "plazo"))
from extremos import FILTRO, LIMITE, MILLON, TOLVANI, bloque, documento, llamada, main_con, medir  # noqa: E402
from formas import LINEA, MARGEN, linea  # noqa: E402
import generar  # noqa: E402
import programas  # noqa: E402

PING = '{"jsonrpc":"2.0","id":"ping","method":"ping"}'
# What a line may hold of repeated units, leaving room for what surrounds them.
CABE = LINEA - MARGEN
LARGO = "N" * MILLON


def tam(texto):
    n = len(texto.encode() if isinstance(texto, str) else texto)
    return f"{n / (1 << 20):.1f} MiB" if n >= 1 << 20 else f"{n} B"


def cuantos(unidad, fijo=0, separador=1):
    """How many units of `unidad` bytes (plus a separator each) fit a line
    beside `fijo` bytes."""
    return (CABE - fijo) // (unidad + separador)


def resumir(l):
    """What one reply line says, in about 150 characters."""
    try:
        r = json.loads(l)
    except ValueError:
        return "ilegible: " + l[:120].decode(errors="replace")
    if not isinstance(r, dict):
        return "no es objeto"
    if "error" in r:
        return f"error {r['error'].get('code')}: {r['error'].get('message', '')[:130]}"
    res = r.get("result")
    if not (isinstance(res, dict) and "content" in res):
        return "resultado " + json.dumps(res, ensure_ascii=False)[:130]
    texto = res["content"][0]["text"]
    marca = "FALLA-HERR " if res.get("isError") else "éxito "
    try:
        v = json.loads(texto)
    except ValueError:
        return marca + texto[:140].replace("\n", " ")
    if not isinstance(v, dict):
        return marca + json.dumps(v, ensure_ascii=False)[:140]
    partes = []
    for k in ("estado", "valido", "pasan", "total", "guardado", "abierto"):
        if k in v:
            partes.append(f"{k}={v[k]}")
    if isinstance(v.get("programa"), dict):
        partes.append(f"programa de {len(json.dumps(v['programa'])) >> 10} KiB")
    if isinstance(v.get("diagramas"), list):
        partes.append(f"{len(v['diagramas'])} diagramas")
    if isinstance(v.get("error"), dict):
        partes.append("error: " + str(v["error"].get("mensaje", ""))[:80])
    if isinstance(v.get("errores"), list):
        primero = v["errores"][0].get("error", "") if v["errores"] and isinstance(v["errores"][0], dict) else ""
        partes.append(f"{len(v['errores'])} hallazgos «{str(primero)[:60]}»")
    if isinstance(v.get("resultados"), list):
        partes.append(f"{len(v['resultados'])} resultados")
        fallas = [f for c in v["resultados"][:1] for f in c.get("fallas", [])[:1]]
        if fallas:
            partes.append("«" + fallas[0][:60] + "»")
    if isinstance(v.get("salida"), list):
        partes.append(f"{len(v['salida'])} líneas de salida")
    if "nota" in v:
        partes.append("nota: " + str(v["nota"])[:90])
    return (marca + "; ".join(partes))[:220]


def es_ping(l):
    try:
        r = json.loads(l)
    except ValueError:
        return False
    return isinstance(r, dict) and r.get("id") == "ping" and r.get("result") == {}


def resultados_de_lote(lineas):
    """The bytes of the tool results a batch's replies carry: past the 16 MiB
    a line's replies may hold, the batch should have stopped, saying where."""
    total = 0
    for l in lineas:
        try:
            r = json.loads(l)
        except ValueError:
            continue
        res = r.get("result") if isinstance(r, dict) else None
        if isinstance(res, dict) and isinstance(res.get("content"), list):
            total += sum(len(c.get("text", "").encode()) for c in res["content"])
    texto = f"({total / (1 << 20):.1f} MiB de resultados de herramientas)"
    return ("FALLA: pasa de 16 MiB " + texto) if total > 16 << 20 else texto


def sondear(nombre, hacer, raiz, respuestas=1, revisar=None):
    """Measures the line hacer() makes, with a ping behind it: `respuestas`
    replies before the ping (None: any number, a batch). revisar(lineas)
    adds its own verdict ("FALLA…" fails the case)."""
    if FILTRO and FILTRO not in nombre:
        return
    texto = hacer()
    if not isinstance(texto, (str, bytes)):
        texto = linea(texto)
    datos = texto.encode() if isinstance(texto, str) else texto

    def comprobar(lineas):
        veredictos = []
        if not lineas or not es_ping(lineas[-1]):
            veredictos.append("FALLA: el ping no tuvo respuesta al final")
        cuerpo = lineas[:-1] if lineas and es_ping(lineas[-1]) else lineas
        if revisar:
            veredictos.append(revisar(cuerpo))
        fallas = [v for v in veredictos if v.startswith("FALLA")]
        resumen = resumir(cuerpo[0]) if cuerpo else "(sin respuesta)"
        if respuestas is None and cuerpo:
            resumen = f"{len(cuerpo)} respuestas; la última: {resumir(cuerpo[-1])}"
        return " ".join(fallas + [v for v in veredictos if not v.startswith("FALLA")] + ["|", resumen])

    medir(f"{nombre} [{tam(datos)}]", datos + b"\n" + PING.encode(), None if respuestas is None else respuestas + 1,
          raiz, comprobar)


def sondear_cli(nombre, argumentos, raiz, revisar=None):
    """`tolvani ARGUMENTOS…` in the project folder: time, peak memory, exit
    code and the first words it printed."""
    if FILTRO and FILTRO not in nombre:
        return
    medida = os.path.join(raiz, ".pico")
    t0 = time.perf_counter()
    p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", medida, TOLVANI] + argumentos, cwd=raiz,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env={k: v for k, v in os.environ.items() if k != "DISPLAY"}, start_new_session=True)
    vigia = threading.Timer(LIMITE, lambda: os.killpg(p.pid, signal.SIGKILL))
    vigia.start()
    salida, errores = p.communicate()
    vigia.cancel()
    t = time.perf_counter() - t0
    with open(medida) as f:
        pico = int(f.read().split()[-1]) / 1024
    os.remove(medida)
    extra = revisar(salida + errores) if revisar else ""
    bien = t <= 62 and pico <= 1024 and p.returncode in (0, 1, 2) and not extra.startswith("FALLA")
    dicho = (salida or errores)[:150].decode(errors="replace").replace("\n", " ")
    largo = sum(len(a.encode()) for a in argumentos)
    print(f"{'ok   ' if bien else 'FALLA'} cli {nombre} [{largo} B de argumentos]: {t:6.1f} s, pico {pico:7.0f} MiB, "
          f"código {p.returncode} {extra}\n      {dicho}", flush=True)


def sondear_lento(nombre, hacer, raiz, minimo=1):
    """A slow line with a ping behind it: when the server had read it all,
    when its first and last replies came, how many, the last one's error,
    when the ping came, the peak. Times count from the process's start;
    `minimo` replies are expected before the ping."""
    if FILTRO and FILTRO not in nombre:
        return
    texto = hacer()
    if not isinstance(texto, str):
        texto = linea(texto)
    medida = os.path.join(raiz, ".pico")
    p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", medida, TOLVANI, "--mcp"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         env={**os.environ, "TOLVANI_RAIZ": raiz}, start_new_session=True)
    vigia = threading.Timer(LIMITE, lambda: os.killpg(p.pid, signal.SIGKILL))
    vigia.start()
    t0 = time.perf_counter()

    escrita = []

    def escribir():
        try:
            p.stdin.write(texto.encode() + b"\n" + PING.encode() + b"\n")
            p.stdin.flush()
            escrita.append(time.perf_counter() - t0)
        except BrokenPipeError:
            pass
    hilo = threading.Thread(target=escribir)
    hilo.start()
    n, primera, ultima, t_ping, ultima_linea = 0, None, None, None, b""
    for l in p.stdout:
        if es_ping(l):
            t_ping = time.perf_counter() - t0
            break
        n += 1
        ultima = time.perf_counter() - t0
        primera = primera or ultima
        ultima_linea = l
    hilo.join()
    p.stdin.close()
    p.wait()
    vigia.cancel()
    if t_ping is None:
        print(f"FALLA {nombre} [{tam(texto)}]: sin ping en {LIMITE} s ({n} respuestas)", flush=True)
        return
    with open(medida) as f:
        pico = int(f.read().split()[-1]) / 1024
    os.remove(medida)
    bien = (ultima or 0) <= 62 and t_ping <= 62 and pico <= 1024 and n >= minimo
    print(f"{'ok   ' if bien else 'FALLA'} {nombre} [{tam(texto)}]: escrita {escrita[0] if escrita else 0:5.1f} s, "
          f"primera {primera or 0:6.1f} s, última "
          f"{ultima or 0:6.1f} s ({n} respuestas), ping {t_ping:6.1f} s, pico {pico:7.0f} MiB\n"
          f"      {resumir(ultima_linea) if ultima_linea else '(nada)'}", flush=True)


# ---- texts of programs and calls, built as text where a million dicts would cost --


def doc_texto(funciones, titulo="Sondeo"):
    return ('{"format":"tolvani","version":1,"title":' + json.dumps(titulo) + ',"functions":['
            + ",".join(funciones) + "]}")


def funcion_texto(nombre, cuerpo, params=""):
    return '{"name":' + json.dumps(nombre) + ',"params":[' + params + '],"body":[' + ",".join(cuerpo) + "]}"


def llamada_texto(herramienta, **argumentos):
    """A tools/call line whose arguments are JSON texts already."""
    args = ",".join(json.dumps(k) + ":" + v for k, v in argumentos.items())
    return ('{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":' + json.dumps(herramienta)
            + ',"arguments":{' + args + "}}}")


def t(valor):
    return json.dumps(valor, ensure_ascii=False, separators=(",", ":"))


VACIO = documento([main_con([])])
IMPRIME_UNO = documento([main_con([bloque(1, "output", expr="1", newline=True)])])
# Reads lines until there are none left.
ECO = documento([main_con([bloque(1, "declare", names="s", varType="String", isArray=False, size=""),
                           bloque(2, "while", cond="verdadero", body=[
                               bloque(3, "input", target="s", prompt="", required=False)])])])


# ---- 1. paths with control characters -------------------------------------------------

RUTAS = [("tolvani_validar", "ruta", {}), ("tolvani_ejecutar", "ruta", {}),
         ("tolvani_probar_casos", "ruta", {"casos": [{"nombre": "c", "entradas": []}]}),
         ("tolvani_guardar", "ruta", {"programa": VACIO, "forzar": True}), ("tolvani_leer", "ruta", {}),
         ("tolvani_listar", "carpeta", {}), ("tolvani_pseudocodigo", "ruta", {}),
         ("tolvani_svg", "ruta", {"salida": "x.svg"}), ("tolvani_svg", "salida", {"programa": VACIO}),
         ("tolvani_abrir", "ruta", {})]


def valores_con_control(argumento):
    """A NUL inside, a NUL after a name that exists, another control
    character inside and one at the end."""
    existe = "sub" if argumento == "carpeta" else "a.tolvani"
    return ["a.c\0.tolvani", existe + "\0", "a.c\x01.tolvani", existe + "\x1b"]


def victimas(raiz):
    """Files a path cut at its control character would reach, and a check
    that none changed and nothing new appeared."""
    contenido = {"a.c": "int main;\n", "a.tolvani": linea(VACIO), "sub/b.tolvani": linea(IMPRIME_UNO),
                 "x.svg": "<svg/>"}
    os.makedirs(os.path.join(raiz, "sub"), exist_ok=True)
    for n, c in contenido.items():
        with open(os.path.join(raiz, n), "w") as f:
            f.write(c)

    def todos():
        r = set()
        for d, _, archivos in os.walk(raiz):
            r |= {os.path.relpath(os.path.join(d, a), raiz) for a in archivos}
        return r - {".pico"}

    antes = todos()

    def intactos(lineas=None):
        cambiados = [n for n, c in contenido.items() if open(os.path.join(raiz, n)).read() != c]
        nuevos = sorted(todos() - antes)
        for n in cambiados:
            with open(os.path.join(raiz, n), "w") as f:
                f.write(contenido[n])
        for n in nuevos:
            os.remove(os.path.join(raiz, n))
        if cambiados or nuevos:
            return f"FALLA: cambiados {cambiados}, nuevos {[repr(n) for n in nuevos]}"
        return "(archivos intactos)"
    return intactos


def rechazada(l):
    """The reply refuses the path for its control character."""
    try:
        r = json.loads(l)
    except ValueError:
        return False
    if "error" in r:
        return "control" in r["error"].get("message", "")
    res = r.get("result") or {}
    return bool(res.get("isError")) and "carácter de control" in res["content"][0]["text"]


def rutas_con_control(raiz):
    intactos = victimas(raiz)

    def revisar(lineas):
        v = intactos()
        if v.startswith("FALLA"):
            return v
        malas = [i for i, l in enumerate(lineas) if not rechazada(l)]
        return f"FALLA: no rechazadas {malas}" if malas else v + ", todas rechazadas"

    todas = []
    for herramienta, argumento, otros in RUTAS:
        for valor in valores_con_control(argumento):
            m = llamada(len(todas) + 1, herramienta, dict(otros, **{argumento: valor}))
            todas.append(m)
            sondear(f"control en {herramienta}.{argumento} {json.dumps(valor)}", lambda m=m: m, raiz, 1, revisar)
    sondear(f"control: lote de las {len(todas)} anteriores", lambda: todas, raiz, len(todas), revisar)

    def refusa_cli(salida):
        v = intactos()
        if v.startswith("FALLA"):
            return v
        return v if "carácter de control" in salida.decode(errors="replace") else "FALLA: no la rechazó"

    # A NUL cannot reach a program's arguments (exec stops each at its first NUL).
    for modo in ("--validar", "--ejecutar", "--pseudocodigo"):
        for valor in ("a.c\x01.tolvani", "a.tolvani\x1b", "a.tolvani\n", "\x1fa.tolvani"):
            sondear_cli(f"control en {modo} {json.dumps(valor)}", [modo, valor], raiz, refusa_cli)
    sondear_cli("control en --ejecutar con --entradas y --funcion", [
        "--ejecutar", "sub\x01/b.tolvani", "--entradas", "a\x01,b", "--funcion", "M\x02"], raiz, refusa_cli)

    # Long paths on the command line: an argument holds at most 128 KiB.
    sondear_cli("--validar ruta de 131 071 caracteres", ["--validar", "N" * 131071], raiz, lambda s: intactos())
    sondear_cli("--ejecutar ruta a/a/…/a de 131 071 caracteres", ["--ejecutar", "a/" * 65535 + "a"], raiz,
                lambda s: intactos())
    sondear_cli("--ejecutar --funcion de 131 071 caracteres", ["--ejecutar", "a.tolvani", "--funcion", "N" * 131071],
                raiz, lambda s: intactos())
    sondear_cli("--ejecutar --entradas de 65 536 vacías", ["--ejecutar", "sub/b.tolvani", "--entradas",
                                                            "," * 65535], raiz, lambda s: intactos())
    sondear_cli("--pseudocodigo ruta ./…/a.tolvani de 131 071 caracteres", ["--pseudocodigo",
                                                                           "./" * 65531 + "a.tolvani"], raiz,
                lambda s: intactos())
    shutil.rmtree(os.path.join(raiz, "sub"))
    for n in ("a.c", "a.tolvani", "x.svg"):
        os.remove(os.path.join(raiz, n))


# ---- 2. lists of a million, or as many as a line holds ---------------------------------


def listas(raiz):
    # Cases.
    caso = t({"nombre": "c", "entradas": [], "salida_esperada": ["2"]})
    sondear("probar_casos: 1 000 000 casos que fallan", lambda: llamada_texto(
        "tolvani_probar_casos", programa=t(IMPRIME_UNO), casos="[" + ",".join([caso] * MILLON) + "]"), raiz)
    n = cuantos(2, 200)
    sondear(f"probar_casos: {n} casos {{}} (los que caben)", lambda: llamada_texto(
        "tolvani_probar_casos", programa=t(VACIO), casos="[" + ",".join(["{}"] * n) + "]"), raiz)
    n = cuantos(2, 200)
    sondear(f"probar_casos: {n} casos [] (no son objetos)", lambda: llamada_texto(
        "tolvani_probar_casos", programa=t(VACIO), casos="[" + ",".join(["[]"] * n) + "]"), raiz)
    sondear("probar_casos: un caso de 1 000 000 entradas", lambda: llamada(1, "tolvani_probar_casos", {
        "programa": ECO, "casos": [{"nombre": "c", "entradas": ["1"] * MILLON, "estado_esperado": "terminado"}]}),
        raiz)
    n = cuantos(2, 500)
    sondear(f"ejecutar: {n} entradas vacías (las que caben)", lambda: llamada_texto(
        "tolvani_ejecutar", programa=t(ECO), max_pasos=str(MILLON), entradas="[" + ",".join(['""'] * n) + "]"), raiz)

    # A value of the most elements a line holds, freed once answered.
    n = cuantos(1, 200)
    sondear(f"ping: params con {n} ceros (los que caben)", lambda: (
        '{"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":[' + ",".join(["0"] * n) + "]}}"), raiz)

    # Batches.
    sondear("lote de 1 000 000 tolvani_listar", lambda: "[" + ",".join(
        t(llamada(i, "tolvani_listar", {})) for i in range(MILLON)) + "]", raiz, 1)
    sondear("lote de 10 000 tolvani_guia", lambda: [llamada(i, "tolvani_guia", {}) for i in range(10000)], raiz,
            None, resultados_de_lote)
    for que, mensaje in (("resources/read de la guía", {"method": "resources/read", "params": {"uri": "tolvani://guia"}}),
                         ("tools/list", {"method": "tools/list"}),
                         ("prompts/get con un argumento de 6 KiB", {"method": "prompts/get", "params": {
                             "name": "auditar", "arguments": {"objetivo": "N" * 6000}}})):
        sondear(f"lote de 10 000 {que}", lambda: [dict(mensaje, jsonrpc="2.0", id=i) for i in range(10000)], raiz,
                None, lambda l: f"({sum(len(x) for x in l) / (1 << 20):.1f} MiB de respuestas)")
    intactos = victimas(raiz)
    sondear("lote de 10 000 notificaciones tolvani_guardar", lambda: [
        {"jsonrpc": "2.0", "method": "tools/call", "params": {"name": "tolvani_guardar", "arguments": {
            "programa": VACIO, "ruta": f"n{i}.tolvani"}}} for i in range(10000)], raiz, 0, lambda l: intactos())
    sondear("lote de 10 000 herramientas desconocidas", lambda: [
        llamada(i, f"tolvani_{i}", {}) for i in range(10000)], raiz, 10000)
    sondear("lote de 10 000 con 10 000 ids iguales", lambda: [
        llamada(7, "tolvani_validar", {"ruta": "a.tolvani"}) for _ in range(10000)], raiz, 10000)

    # Functions: each calling the next, as many as a line holds; a million of one name.
    def cadena():
        uno = len(funcion_texto("F0000000", ['{"type":"call","name":"F0000000","args":""}']))
        n = cuantos(uno, 300)
        fs = [funcion_texto("Main", ['{"type":"call","name":"F0","args":""}'])]
        fs += [funcion_texto(f"F{i}", ['{"type":"call","name":"F%d","args":""}' % (i + 1)]) for i in range(n - 1)]
        fs.append(funcion_texto(f"F{n - 1}", []))
        return doc_texto(fs), n
    texto_cadena = None
    for h, extra in (("tolvani_validar", {}), ("tolvani_ejecutar", {"max_pasos": str(MILLON)}),
                     ("tolvani_pseudocodigo", {}), ("tolvani_svg", {"salida": t("c.svg")})):
        nombre = f"{h}: funciones que se llaman en cadena (las que caben)"
        if FILTRO in nombre:
            texto_cadena = texto_cadena or cadena()
            sondear(nombre + f" {texto_cadena[1]}", lambda: llamada_texto(h, programa=texto_cadena[0], **extra), raiz)
    texto_cadena = None
    iguales = lambda: doc_texto([funcion_texto("Main", [])] + [funcion_texto("F", [])] * MILLON)  # noqa: E731
    for h in ("tolvani_validar", "tolvani_ejecutar"):
        sondear(f"{h}: 1 000 000 funciones llamadas F", lambda: llamada_texto(h, programa=iguales()), raiz)

    # Call blocks.
    a_f = lambda nombre: doc_texto([funcion_texto("Main", ['{"type":"call","name":"%s","args":""}' % nombre] * MILLON),  # noqa: E731
                                    funcion_texto("F", [])])
    for h, extra in (("tolvani_validar", {}), ("tolvani_ejecutar", {"max_pasos": str(MILLON)}),
                     ("tolvani_svg", {"salida": t("l.svg")})):
        sondear(f"{h}: 1 000 000 bloques Llamar a F", lambda: llamada_texto(h, programa=a_f("F"), **extra), raiz)
    sondear("tolvani_validar: 1 000 000 bloques Llamar a una función que no existe", lambda: llamada_texto(
        "tolvani_validar", programa=a_f("G")), raiz)
    # A call block of as many arguments as a line holds, in the tools the run bench leaves out.
    for h, extra in (("tolvani_validar", {}), ("tolvani_pseudocodigo", {}), ("tolvani_svg", {"salida": "a.svg"}),
                     ("tolvani_guardar", {"ruta": "a.tolvani", "forzar": True}),
                     ("tolvani_probar_casos", {"casos": [{"nombre": "c", "entradas": []}]})):
        sondear(f"{h}: un Llamar con los argumentos que caben", lambda: llamada(1, h, dict(
            extra, programa=generar.programa("llamar"))), raiz)

    # Blocks of one body.
    for que, b in (("Escribir 1", '{"type":"output","expr":"1","newline":true}'),
                   ("Asignar x ← x + 1", '{"type":"assign","target":"x","expr":"x + 1"}'),
                   ("Leer x", '{"type":"input","target":"x","prompt":""}')):
        cuerpo = lambda b=b: ['{"type":"declare","names":"x","varType":"Integer","isArray":false,"size":""}',  # noqa: E731
                              '{"type":"assign","target":"x","expr":"0"}'] + [b] * MILLON
        sondear(f"tolvani_ejecutar: 1 000 000 bloques {que}", lambda: llamada_texto(
            "tolvani_ejecutar", programa=doc_texto([funcion_texto("Main", cuerpo())]), max_pasos=str(MILLON)), raiz)
    declarar = '{"type":"declare","names":"x","varType":"Integer","isArray":false,"size":""}'
    n = cuantos(len(declarar), 200)
    sondear(f"tolvani_validar: {n} Declarar x (los que caben)", lambda: llamada_texto(
        "tolvani_validar", programa=doc_texto([funcion_texto("Main", [declarar] * n)])), raiz)
    for x in ("a.c", "a.tolvani", "x.svg", "c.svg", "l.svg", "a.svg"):
        if os.path.exists(os.path.join(raiz, x)):
            os.remove(os.path.join(raiz, x))
    shutil.rmtree(os.path.join(raiz, "sub"), ignore_errors=True)


# ---- 3. names of a million characters, texts of a line ---------------------------------


def nombres(raiz):
    intactos = victimas(raiz)
    param = documento([main_con([bloque(1, "call", name="F", args="1")]),
                       {"id": "ff", "name": "F", "params": [{"name": LARGO, "type": "Integer", "isArray": False}],
                        "body": [bloque(2, "output", expr=LARGO, newline=True)]}])
    for h, extra in (("tolvani_validar", {}), ("tolvani_ejecutar", {}), ("tolvani_pseudocodigo", {}),
                     ("tolvani_svg", {"salida": "p.svg", "funcion": "F"})):
        sondear(f"{h}: nombre de parámetro de 1 000 000", lambda: llamada(1, h, dict(extra, programa=param)), raiz,
                1, lambda l: intactos() and "")
    sondear("tolvani_ejecutar --funcion F con parámetro de 1 000 000", lambda: llamada(1, "tolvani_ejecutar", {
        "programa": param, "funcion": "F", "entradas": ["5"]}), raiz)
    for que, doc in (
            ("id de bloque", documento([main_con([dict(bloque(1, "output", expr="(", newline=True), id=LARGO)])])),
            ("tipo de variable", documento([main_con([bloque(1, "declare", names="x", varType=LARGO, isArray=False,
                                                             size="")])])),
            ("tipo de bloque", documento([main_con([bloque(1, LARGO, expr="1")])])),
            ("returnVar", documento([main_con([]), {"name": "F", "returnType": "Integer", "returnVar": LARGO,
                                                    "body": []}])),
            ("format", dict(VACIO, format=LARGO))):
        for h in ("tolvani_validar", "tolvani_ejecutar"):
            sondear(f"{h}: {que} de 1 000 000", lambda: llamada(1, h, {"programa": doc}), raiz)
    # Sixty block ids of a million characters, each quoted in its finding.
    sesenta = documento([main_con([dict(bloque(i, "output", expr="(", newline=True), id=f"{i:02d}" + LARGO)
                                   for i in range(60)])])
    for h in ("tolvani_validar", "tolvani_guardar"):
        sondear(f"{h}: 60 bloques con error e id de 1 000 000", lambda: llamada(1, h, {
            "programa": sesenta, "ruta": "s.tolvani"}), raiz)
    sondear("tolvani_probar_casos: 60 casos de nombre de 1 000 000", lambda: llamada(1, "tolvani_probar_casos", {
        "programa": IMPRIME_UNO, "casos": [{"nombre": LARGO, "entradas": [], "salida_esperada": ["2"]}] * 60}),
        raiz)

    # The protocol's own names.
    sondear("tools/call: nombre de herramienta de 1 000 000", lambda: llamada(1, LARGO, {}), raiz)
    sondear("tolvani_guia: clave de argumento de 1 000 000", lambda: llamada(1, "tolvani_guia", {LARGO: 1}), raiz)
    sondear("método de 1 000 000", lambda: {"jsonrpc": "2.0", "id": 1, "method": LARGO}, raiz)
    sondear("ping: id de 1 000 000", lambda: {"jsonrpc": "2.0", "id": LARGO, "method": "ping"}, raiz)
    sondear("tolvani_validar que falla: id de 1 000 000", lambda: dict(llamada(LARGO, "tolvani_validar", {}),
                                                                       id=LARGO), raiz)
    sondear("lote de 60 pings de id de 1 000 000", lambda: [{"jsonrpc": "2.0", "id": f"{i}{LARGO}", "method": "ping"}
                                                           for i in range(60)], raiz, 60)
    sondear("prompts/get: nombre de 1 000 000", lambda: {"jsonrpc": "2.0", "id": 1, "method": "prompts/get",
                                                         "params": {"name": LARGO}}, raiz)
    sondear("resources/read: uri de 1 000 000", lambda: {"jsonrpc": "2.0", "id": 1, "method": "resources/read",
                                                         "params": {"uri": LARGO}}, raiz)
    sondear("initialize: protocolVersion de 1 000 000", lambda: {"jsonrpc": "2.0", "id": 1, "method": "initialize",
                                                                 "params": {"protocolVersion": LARGO}}, raiz)
    lleno = "N" * (CABE - 200)
    sondear("ping: id de una línea", lambda: {"jsonrpc": "2.0", "id": lleno, "method": "ping"}, raiz)
    sondear("método de una línea", lambda: {"jsonrpc": "2.0", "id": 1, "method": lleno}, raiz)
    sondear("tools/call: herramienta de una línea", lambda: llamada(1, lleno, {}), raiz)
    sondear("método de una línea de \\u0001 (10 M caracteres)", lambda: '{"jsonrpc":"2.0","id":1,"method":"'
            + "\\u0001" * ((CABE - 200) // 6) + '"}', raiz)
    sondear("tolvani_svg: funcion de 1 000 000", lambda: llamada(1, "tolvani_svg", {
        "programa": VACIO, "funcion": LARGO, "salida": "f.svg"}), raiz, 1, lambda l: intactos())
    sondear("tolvani_probar_casos: funcion de 1 000 000", lambda: llamada(1, "tolvani_probar_casos", {
        "programa": VACIO, "funcion": LARGO, "casos": [{"nombre": "c", "entradas": []}]}), raiz)

    # Texts a case compares, each a whole line.
    lleno = CABE - 1000
    sondear("probar_casos: estado_esperado de una línea", lambda: llamada(1, "tolvani_probar_casos", {
        "programa": VACIO, "casos": [{"nombre": "c", "entradas": [], "estado_esperado": "x" * lleno}]}), raiz)
    # U+007F travels as one byte and is quoted as \u{7f}: six times its size.
    sondear("probar_casos: contiene una línea de U+007F", lambda: llamada(1, "tolvani_probar_casos", {
        "programa": IMPRIME_UNO, "casos": [{"nombre": "c", "entradas": [], "contiene": ["\x7f" * lleno]}]}), raiz)
    sondear("probar_casos: contiene 10 M de U+0001", lambda: llamada(1, "tolvani_probar_casos", {
        "programa": IMPRIME_UNO, "casos": [{"nombre": "c", "entradas": [], "contiene": ["\x01" * (lleno // 6)]}]}),
        raiz)
    sondear("probar_casos: 1 000 agujas de 64 KiB de U+007F", lambda: llamada(1, "tolvani_probar_casos", {
        "programa": IMPRIME_UNO, "casos": [{"nombre": "c", "entradas": [], "contiene": ["\x7f" * 65536] * 1000}]}),
        raiz)
    sondear("probar_casos: salida_esperada de 1 000 000 líneas U+007F", lambda: llamada(1, "tolvani_probar_casos", {
        "programa": IMPRIME_UNO, "casos": [{"nombre": "c", "entradas": [], "salida_esperada": ["\x7f" * 60] * MILLON}]}),
        raiz)

    # Paths of a million characters in the tools extremos.py leaves out.
    for h, arg, otros in (("tolvani_validar", "ruta", {}), ("tolvani_ejecutar", "ruta", {}),
                          ("tolvani_probar_casos", "ruta", {"casos": [{"nombre": "c", "entradas": []}]}),
                          ("tolvani_guardar", "ruta", {"programa": VACIO}), ("tolvani_pseudocodigo", "ruta", {}),
                          ("tolvani_svg", "ruta", {"salida": "x.svg"}), ("tolvani_svg", "salida", {"programa": VACIO})):
        for que, ruta in (("N…", LARGO), ("a/a/…/a", "a/" * (MILLON // 2)), ("../…/a", "../" * (MILLON // 3) + "a"),
                          ("./…/a.tolvani", "./" * (MILLON // 2) + "a.tolvani")):
            # "./…/a.tolvani" is a.tolvani itself: reading or writing it is right.
            revisar = intactos if que != "./…/a.tolvani" else lambda l: intactos() and "(es a.tolvani mismo)"
            sondear(f"{h}.{arg} {que} de 1 000 000", lambda: llamada(1, h, dict(otros, **{arg: ruta})), raiz, 1,
                    revisar)
    # A title of a million, saved, read back and listed; a title of a line, drawn.
    titulado = documento([main_con([])], titulo=LARGO)
    sondear("tolvani_guardar: título de 1 000 000", lambda: llamada(1, "tolvani_guardar", {
        "programa": titulado, "ruta": "t.tolvani"}), raiz)
    sondear("tolvani_leer: título de 1 000 000", lambda: llamada(1, "tolvani_leer", {"ruta": "t.tolvani"}), raiz)
    sondear("tolvani_listar: título de 1 000 000", lambda: llamada(1, "tolvani_listar", {}), raiz)
    sondear("tolvani_svg: título de una línea", lambda: llamada(1, "tolvani_svg", {
        "programa": documento([main_con([])], titulo="T" * lleno), "salida": "t.svg"}), raiz)
    for x in ("t.tolvani", "t.svg", "s.tolvani"):
        if os.path.exists(os.path.join(raiz, x)):
            os.remove(os.path.join(raiz, x))


# ---- 4. expressions as deep and as wide as the parser takes -----------------------------

FORMAS = {
    "menos": lambda d: "-" * d + "1",
    "paréntesis": lambda d: "(" * d + "1" + ")" * d,
    "binaria": lambda d: "1" + "+1" * d,
    "índices": lambda d: "a" + "[1]" * d,
    "llamadas abs": lambda d: "abs(" * d + "1" + ")" * d,
    "llamadas propias": lambda d: "G(" * d + "1" + ")" * d,
    "concatenación": lambda d: '"a"' + ' & "a"' * d,
    "concatenación anidada": lambda d: '("a" & ' * d + '"a"' + ")" * d,
    "negación": lambda d: "!" * d + "verdadero",
    "menos y paréntesis": lambda d: "-(" * d + "1" + ")" * d,
}
# A function G(x) = x, for the shape that calls one of the program's own.
FUNCION_G = {"name": "G", "params": [{"name": "x", "type": "Integer", "isArray": False}], "returnType": "Integer",
             "returnVar": "r", "body": [bloque(9, "declare", names="r", varType="Integer", isArray=False, size=""),
                                        bloque(8, "assign", target="r", expr="x")]}


def con_g(doc):
    doc["functions"].append(FUNCION_G)
    return doc


def aceptada(expr):
    """Whether the parser takes `expr` (a quick validation)."""
    m = llamada(1, "tolvani_validar", {"programa": con_g(documento([main_con([bloque(1, "output", expr=expr)])]))})
    p = subprocess.run([TOLVANI, "--mcp"], input=linea(m) + "\n", capture_output=True, text=True)
    return "demasiado anidada" not in p.stdout


def mas_hondo(hacer):
    """The deepest d the parser takes for hacer(d), or 1 000 000 when it
    takes that many."""
    if aceptada(hacer(MILLON)):
        return MILLON
    bajo, alto = 1, 4096
    while alto - bajo > 1:
        medio = (bajo + alto) // 2
        if aceptada(hacer(medio)):
            bajo = medio
        else:
            alto = medio
    return bajo


def lugares(e):
    """Every place a block holds an expression, with e there, as one block
    (its own variables declared by `declaraciones`)."""
    return {
        "Escribir": bloque(1, "output", expr=e, newline=True),
        "Asignar": bloque(1, "assign", target="x", expr=e),
        "destino de Asignar": bloque(1, "assign", target="v[" + e + "]", expr="1"),
        "destino de Leer": bloque(1, "input", target="v[" + e + "]", prompt=""),
        "tamaño de Declarar": bloque(1, "declare", names="w", varType="Integer", isArray=True, size=e),
        "Si": bloque(1, "if", cond=e, yes=[], no=[]),
        "Mientras": bloque(1, "while", cond=e, body=[]),
        "Hacer-Mientras": bloque(1, "do", cond=e, body=[]),
        "límites de Para": bloque(1, "for", variable="i", **{"from": e}, to=e, step=e, body=[]),
        "argumento de Llamar": bloque(1, "call", name="G", args=e),
        "condición de paro": dict(bloque(1, "comment", text="c"), breakpoint=True, breakpointCondition=e),
    }


def declaraciones():
    return [bloque(90, "declare", names="x, i", varType="Integer", isArray=False, size=""),
            bloque(91, "declare", names="v, a", varType="Integer", isArray=True, size="10")]


def llenar(bloque_, unidad_extra=0):
    """As many copies of a block as fill a line (ids set apart)."""
    uno = len(linea(bloque_)) + unidad_extra
    n = cuantos(uno, 2000)
    bloques = []
    for i in range(n):
        b = dict(bloque_)
        b["id"] = f"z{i:07d}"
        bloques.append(b)
    return bloques


def quiere(*nombres):
    return not FILTRO or any(FILTRO in n for n in nombres)


HERRAMIENTAS_LLENAS = (("tolvani_validar", {}), ("tolvani_ejecutar", {"max_pasos": 10}),
                       ("tolvani_pseudocodigo", {}), ("tolvani_svg", {"salida": "e.svg"}),
                       ("tolvani_guardar", {"ruta": "e.tolvani", "forzar": True}),
                       ("tolvani_probar_casos", {"casos": [{"nombre": "c", "entradas": []}] * 3}))


def expresiones(raiz):
    hondos = {}

    def hondo(forma):
        if forma not in hondos:
            hondos[forma] = mas_hondo(FORMAS[forma])
            print(f"      {forma}: el analizador toma {hondos[forma]} niveles", flush=True)
        return hondos[forma]

    for forma, hacer in FORMAS.items():
        solas = [f"{h}: expresión {forma} más honda sola" for h in ("tolvani_validar", "tolvani_ejecutar")]
        mas = f"tolvani_ejecutar: expresión {forma}, un nivel más"
        llenas = [f"{h}: expresión {forma} más honda, Escribir lado a lado" for h, _ in HERRAMIENTAS_LLENAS]
        if not quiere(*solas, mas, *llenas):
            continue
        d = hondo(forma)
        sola = con_g(documento([main_con(declaraciones() + [bloque(1, "output", expr=hacer(d), newline=True)])]))
        for nombre, h in zip(solas, ("tolvani_validar", "tolvani_ejecutar")):
            sondear(nombre, lambda: llamada(1, h, {"programa": sola, "max_pasos": 10}), raiz)
        if d < MILLON:
            uno_mas = con_g(documento([main_con([bloque(1, "output", expr=hacer(d + 1), newline=True)])]))
            sondear(mas, lambda: llamada(1, "tolvani_ejecutar", {"programa": uno_mas}), raiz)
        if not quiere(*llenas):
            continue
        # Side by side to fill a line, in output blocks; a shape the parser
        # takes at any width is one expression as wide as the line.
        e = hacer(d) if d < MILLON else hacer((CABE - 2000) // len(hacer(1)))
        lleno = con_g(documento([main_con(declaraciones() + llenar(bloque(1, "output", expr=e, newline=True)))]))
        for nombre, (h, extra) in zip(llenas, HERRAMIENTAS_LLENAS):
            sondear(nombre, lambda: llamada(1, h, dict(extra, programa=lleno)), raiz)
        lleno = None

    # Every place, with the deepest mixed shape (two levels a pair) side by side.
    lugar_nombres = [f"{h}: {lugar} lado a lado, expresiones hondas" for lugar in lugares("1")
                     for h in ("tolvani_validar", "tolvani_ejecutar")]
    finales = ["tolvani_validar: un Llamar con los argumentos hondos que caben",
               "probar_casos: salida_esperada de expresiones hondas que llenan la línea"]
    if not quiere(*lugar_nombres, *finales):
        return
    e = FORMAS["menos y paréntesis"](hondo("menos y paréntesis"))
    negada = FORMAS["negación"](hondo("negación"))
    for lugar, b in lugares(e).items():
        if lugar in ("Si", "Mientras", "Hacer-Mientras", "condición de paro"):
            b = lugares(negada)[lugar]
        for h in ("tolvani_validar", "tolvani_ejecutar"):
            nombre = f"{h}: {lugar} lado a lado, expresiones hondas"
            if not quiere(nombre):
                continue
            prog = con_g(documento([main_con(declaraciones() + llenar(b))]))
            sondear(nombre, lambda: llamada(1, h, {"programa": prog, "max_pasos": 10}), raiz)
            prog = None
    # One call block whose arguments are deep expressions, as many as fit.
    k = cuantos(len(e) + 2, 2000)
    sondear(finales[0], lambda: llamada(1, "tolvani_validar", {
        "programa": con_g(documento([main_con([bloque(1, "call", name="G", args=",".join([e] * k))])]))}), raiz)
    # Expected outputs the shape of expressions: texts, compared as texts.
    sondear(finales[1], lambda: llamada(
        1, "tolvani_probar_casos", {"programa": IMPRIME_UNO, "casos": [
            {"nombre": "c", "entradas": [], "salida_esperada": [e] * k}]}), raiz)
    for x in ("e.svg", "e.tolvani"):
        if os.path.exists(os.path.join(raiz, x)):
            os.remove(os.path.join(raiz, x))


# ---- 5. slow calls in one line, a ping behind -----------------------------------------


def lentos(raiz):
    # Reading alone: a whole line of blanks (no reply), then the ping.
    sondear_lento("una línea de 64 MiB de espacios", lambda: " " * CABE, raiz, 0)
    # Expressions one level too deep, side by side: each refused, all of them
    # the slowest line the parser is given.
    for nombre, e in (("-(…) de 129 pares", FORMAS["menos y paréntesis"](129)),
                      ("257 menos", FORMAS["menos"](257)),
                      ("v[-(…)] de 128 pares", "v[" + FORMAS["menos y paréntesis"](128) + "]")):
        sondear_lento(f"tolvani_validar: Escribir lado a lado, {nombre} (un nivel de más)", lambda: llamada(
            1, "tolvani_validar", {"programa": documento([main_con(declaraciones() + llenar(
                bloque(1, "output", expr=e, newline=True)))])}), raiz)
    lento = programas.programa(programas.duplicar(22) + [
        programas.asignar(7, "t", "s"),
        programas.bloque(8, "while", cond="1 = 1", body=[programas.asignar(9, "ok", programas.equilibrada(
            "s = t", 500))])], "Pasos lentos")
    with open(os.path.join(raiz, "lento.tolvani"), "w") as f:
        json.dump(lento, f)
    ciclo = documento([main_con([bloque(1, "while", cond="verdadero", body=[bloque(2, "comment", text="x")])])])
    # About 64 MiB of comments.
    cabeza = '{"format":"tolvani","version":1,"title":"Grande","functions":[{"name":"Main","body":['
    b = '{"type":"comment","text":"' + "x" * 1000 + '"}'
    n = (LINEA - len(cabeza) - 4) // (len(b) + 1)
    with open(os.path.join(raiz, "grande.tolvani"), "w") as f:
        f.write(cabeza + ",".join([b] * n) + "]}]}")

    caso = {"nombre": "c", "entradas": []}
    sondear_lento("probar_casos: 10 000 casos de pasos de 0.3 s", lambda: llamada(1, "tolvani_probar_casos", {
        "ruta": "lento.tolvani", "casos": [caso] * 10000}), raiz)
    sondear_lento("probar_casos: 1 000 000 casos de un ciclo sin fin", lambda: llamada(1, "tolvani_probar_casos", {
        "programa": ciclo, "casos": [caso] * MILLON}), raiz)
    sondear_lento("lote de 9 999 probar_casos de pasos de 0.3 s", lambda: [llamada(i, "tolvani_probar_casos", {
        "ruta": "lento.tolvani", "casos": [caso]}) for i in range(9999)], raiz)
    for h, extra in (("tolvani_svg", lambda i: {"salida": "g.svg"}), ("tolvani_pseudocodigo", lambda i: {}),
                     ("tolvani_leer", lambda i: {}), ("tolvani_ejecutar", lambda i: {"max_pasos": MILLON}),
                     ("tolvani_probar_casos", lambda i: {"casos": [caso] * 3})):
        sondear_lento(f"lote de 10 000 {h} de un programa de 64 MiB", lambda: [llamada(
            i, h, dict(extra(i), ruta="grande.tolvani")) for i in range(10000)], raiz)
    sondear_lento("lote de 10 000 tolvani_listar de una carpeta de 64 MiB", lambda: [llamada(
        i, "tolvani_listar", {}) for i in range(10000)], raiz)
    n = min(10000, CABE // (len(linea(llamada(9999, "tolvani_guardar", {"programa": lento, "ruta": "g/99.tolvani"})))
                            + 1))
    sondear_lento(f"lote de {n} tolvani_guardar de un programa de {len(linea(lento)) >> 10} KiB", lambda: [llamada(
        i, "tolvani_guardar", {"programa": lento, "ruta": f"g/{i % 100}.tolvani"}) for i in range(n)], raiz)
    sondear_lento("lote: 5 000 ejecutar de pasos lentos y 5 000 pings", lambda: [
        llamada(i, "tolvani_ejecutar", {"ruta": "lento.tolvani", "max_pasos": MILLON}) if i % 2 == 0 else
        {"jsonrpc": "2.0", "id": i, "method": "ping"} for i in range(10000)], raiz)
    shutil.rmtree(os.path.join(raiz, "g"), ignore_errors=True)
    for x in ("lento.tolvani", "grande.tolvani", "g.svg"):
        if os.path.exists(os.path.join(raiz, x)):
            os.remove(os.path.join(raiz, x))


def main():
    raiz = tempfile.mkdtemp(prefix="sondeo-")
    try:
        secciones = os.environ.get("SONDEO_SECCIONES", "1 2 3 4 5").split()
        for numero, seccion in enumerate((rutas_con_control, listas, nombres, expresiones, lentos), 1):
            if str(numero) in secciones:
                seccion(raiz)
    finally:
        shutil.rmtree(raiz, ignore_errors=True)


if __name__ == "__main__":
    main()
