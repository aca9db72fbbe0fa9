#!/usr/bin/env python3
"""Every input a protocol client controls, at its largest and strangest: each
path argument with a NUL or another control character, each list at a
million entries (batch entries, cases, inputs, functions, calls, blocks,
names, parameters, arguments), each name or text at a million characters.
Each case is one line on a fresh `tolvani --mcp` (the line's own budget:
60 s and 1 GiB); prints its time, the process's peak memory, how many
replies came of how many expected, and the first words of the first reply.

Usage: extremos.py TOLVANI [FILTRO]   (FILTRO: run only cases whose name holds it)"""
import json, os, shutil, signal, subprocess, sys, tempfile, threading, time

TOLVANI = os.path.abspath(sys.argv[1])
FILTRO = sys.argv[2] if len(sys.argv) > 2 else ""
MILLON = 1_000_000
# Seconds after which a server still running is ended.
LIMITE = 150


def documento(funciones, titulo="Extremos"):
    return {"format": "tolvani", "version": 1, "title": titulo, "functions": funciones}


def main_con(cuerpo, **otros):
    f = {"id": "fmain001", "name": "Main", "body": cuerpo}
    f.update(otros)
    return f


def bloque(i, tipo, **campos):
    b = {"id": f"b{i:07d}", "type": tipo}
    b.update(campos)
    return b


def llamada(id_, herramienta, argumentos):
    return {"jsonrpc": "2.0", "id": id_, "method": "tools/call",
            "params": {"name": herramienta, "arguments": argumentos}}


def medir(nombre, linea, esperadas, raiz, comprobar=None):
    """Writes one line to a fresh server and waits for its replies."""
    if FILTRO and FILTRO not in nombre:
        return
    datos = linea if isinstance(linea, bytes) else linea.encode()
    entorno = dict(os.environ, TOLVANI_RAIZ=raiz)
    entorno.pop("DISPLAY", None)
    t0 = time.perf_counter()
    # GNU time starts the server from a small process of its own: a child
    # started straight from this script would count the script's own peak.
    medida = os.path.join(raiz, ".pico")
    p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", medida, TOLVANI, "--mcp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, env=entorno, start_new_session=True)
    # A server that never answers is ended with its group, and says so.
    vigia = threading.Timer(LIMITE, lambda: os.killpg(p.pid, signal.SIGKILL))
    vigia.start()
    def escribir():
        try:
            p.stdin.write(datos + b"\n")
            p.stdin.close()
        except BrokenPipeError:
            pass
    hilo = threading.Thread(target=escribir)
    hilo.start()
    salida = p.stdout.read()
    hilo.join()
    p.wait()
    vigia.cancel()
    t = time.perf_counter() - t0
    if p.returncode != 0:
        print(f"FALLA {nombre}: sin terminar en {LIMITE} s (código {p.returncode})", flush=True)
        return
    with open(medida) as f:
        pico = int(f.read().split()[-1]) / 1024
    os.remove(medida)
    lineas = salida.splitlines()
    primera = lineas[0][:150].decode(errors="replace") if lineas else "(nada)"
    extra = ""
    if comprobar:
        extra = comprobar(lineas)
    completas = len(lineas) == esperadas if esperadas else len(lineas) >= 1
    bien = t <= 62 and pico <= 1024 and completas and not extra.startswith("FALLA")
    print(f"{'ok   ' if bien else 'FALLA'} {nombre}: {t:6.1f} s, pico {pico:7.0f} MiB, "
          f"{len(lineas)}/{esperadas or '≥1'} respuestas {extra}\n      {primera}", flush=True)


def main():
    raiz = tempfile.mkdtemp(prefix="extremos-")
    try:
        correr(raiz)
    finally:
        shutil.rmtree(raiz, ignore_errors=True)


def correr(raiz):
    # Files a NUL path would reach: each must stay as it is.
    victimas = {"main.c": "int main;\n", "build.sh": "echo hola\n", "a.tolvani": json.dumps(documento([main_con([])]))}
    for n, t in victimas.items():
        with open(os.path.join(raiz, n), "w") as f:
            f.write(t)
    os.mkdir(os.path.join(raiz, "sub"))

    def intactos(lineas):
        cambiados = [n for n, t in victimas.items() if open(os.path.join(raiz, n)).read() != t]
        nuevos = sorted(set(os.listdir(raiz)) - set(victimas) - {"sub"})
        # Put back for the next case.
        for n in cambiados:
            with open(os.path.join(raiz, n), "w") as f:
                f.write(victimas[n])
        for n in nuevos:
            os.remove(os.path.join(raiz, n))
        if cambiados or nuevos:
            return f"FALLA: cambiados {cambiados}, nuevos {nuevos}"
        return "(archivos intactos)"

    programa = documento([main_con([])])
    rutas = [("tolvani_validar", "ruta", "main.c\0.tolvani", {}),
             ("tolvani_ejecutar", "ruta", "main.c\0.tolvani", {}),
             ("tolvani_probar_casos", "ruta", "main.c\0.tolvani", {"casos": [{"entradas": []}]}),
             ("tolvani_guardar", "ruta", "main.c\0.tolvani", {"programa": programa}),
             ("tolvani_guardar", "ruta", "nuevo.py\0.tolvani", {"programa": programa}),
             ("tolvani_guardar", "ruta", "nuevo\n.tolvani", {"programa": programa}),
             ("tolvani_leer", "ruta", "a.tolvani\0x", {}),
             ("tolvani_listar", "carpeta", "sub\0/..", {}),
             ("tolvani_pseudocodigo", "ruta", "a.tolvani\0.tolvani", {}),
             ("tolvani_svg", "ruta", "a.tolvani\0.tolvani", {"salida": "x.svg"}),
             ("tolvani_svg", "salida", "build.sh\0.svg", {"programa": programa}),
             ("tolvani_svg", "salida", "x\x1f.svg", {"programa": programa}),
             ("tolvani_abrir", "ruta", "a.tolvani\0.tolvani", {})]
    for herramienta, argumento, ruta, otros in rutas:
        args = dict(otros)
        args[argumento] = ruta
        medir(f"ruta con control {herramienta}.{argumento} {json.dumps(ruta)}",
              json.dumps(llamada(1, herramienta, args)), 1, raiz, intactos)

    # Batches.
    medir("lote de 1 000 000 pings", "[" + ",".join(
        '{"jsonrpc":"2.0","id":%d,"method":"ping"}' % i for i in range(MILLON)) + "]", None, raiz,
          lambda l: f"({len(l)} líneas)")
    medir("lote [1,1,…] de 8 M", "[" + ",".join(["1"] * 8 * MILLON) + "]", None, raiz, lambda l: f"({len(l)} líneas)")
    for n in (60_000, 150_000):
        medir(f"lote de {n} tolvani_guia", "[" + ",".join(
            json.dumps(llamada(i, "tolvani_guia", {})) for i in range(n)) + "]", None, raiz,
              lambda l: f"({len(l)} líneas)")
    medir("lote de 300 tolvani_abrir", "[" + ",".join(
        json.dumps(llamada(i, "tolvani_abrir", {"ruta": "a.tolvani"})) for i in range(300)) + "]", 300, raiz)

    # Lists inside one request.
    trivial = documento([main_con([bloque(1, "comment", text="x")])])
    medir("probar_casos con 1 000 000 casos", json.dumps(llamada(1, "tolvani_probar_casos", {
        "programa": trivial, "casos": [{"entradas": []}] * MILLON})), 1, raiz)
    eco = documento([main_con([bloque(1, "declare", names="s", varType="String", isArray=False, size=""),
                               bloque(2, "while", cond="verdadero", body=[
                                   bloque(3, "input", target="s", prompt="", required=False)])])])
    medir("ejecutar con 1 000 000 entradas", json.dumps(llamada(1, "tolvani_ejecutar", {
        "programa": eco, "entradas": ["1"] * MILLON, "max_pasos": 10 * MILLON})), 1, raiz)
    n = 60_000
    funciones = [main_con([bloque(i, "call", name=f"F{i}", args="") for i in range(n)])]
    funciones += [{"id": f"f{i:07d}", "name": f"F{i}", "body": []} for i in range(n)]
    llamadas = documento(funciones)
    medir("validar 60 000 funciones y 60 000 llamadas", json.dumps(llamada(1, "tolvani_validar",
                                                                         {"programa": llamadas})), 1, raiz)
    with open(os.path.join(raiz, "sub", "llamadas.tolvani"), "w") as f:
        json.dump(llamadas, f)
    medir("listar una carpeta con ese programa", json.dumps(llamada(1, "tolvani_listar", {"carpeta": "sub"})), 1, raiz)
    medir("ejecutar ese programa", json.dumps(llamada(1, "tolvani_ejecutar", {"programa": llamadas})), 1, raiz)
    os.remove(os.path.join(raiz, "sub", "llamadas.tolvani"))
    comentarios = documento([main_con([bloque(i, "comment", text="x") for i in range(MILLON)])])
    for h, extra in (("tolvani_validar", {}), ("tolvani_pseudocodigo", {}), ("tolvani_ejecutar", {}),
                     ("tolvani_svg", {"salida": "c.svg"}), ("tolvani_guardar", {"ruta": "c.tolvani"})):
        medir(f"{h} con 1 000 000 bloques", json.dumps(llamada(1, h, dict(extra, programa=comentarios))), 1, raiz)
    for x in ("c.svg", "c.tolvani"):
        if os.path.exists(os.path.join(raiz, x)):
            os.remove(os.path.join(raiz, x))
    salidas = documento([main_con([bloque(i, "output", expr="1", newline=True) for i in range(1_200_000)])])
    for b in salidas["functions"][0]["body"]:
        b["expr"] = "("
    medir("validar 1 200 000 salidas con error", json.dumps(llamada(1, "tolvani_validar", {"programa": salidas})),
          1, raiz)
    nombres = ",".join(f"v{i}" for i in range(MILLON))
    decl = documento([main_con([bloque(1, "declare", names=nombres, varType="Integer", isArray=False, size="")])])
    for h in ("tolvani_validar", "tolvani_ejecutar"):
        medir(f"{h}: Declarar con 1 000 000 nombres", json.dumps(llamada(1, h, {"programa": decl})), 1, raiz)
    args = ",".join(["1"] * MILLON)
    params = [{"name": f"p{i}", "type": "Integer", "isArray": False} for i in range(MILLON)]
    conargs = documento([main_con([bloque(1, "call", name="F", args=args)]),
                         {"id": "ff", "name": "F", "params": params, "body": []}])
    for h in ("tolvani_validar", "tolvani_ejecutar"):
        medir(f"{h}: 1 000 000 parámetros y argumentos", json.dumps(llamada(1, h, {"programa": conargs})), 1, raiz)
    suma = documento([main_con([bloque(1, "output", expr="+".join(["1"] * MILLON), newline=True)])])
    for h in ("tolvani_validar", "tolvani_ejecutar"):
        medir(f"{h}: expresión de 1 000 000 términos", json.dumps(llamada(1, h, {"programa": suma})), 1, raiz)
    cuerpo = [bloque(i, "comment", text="x") for i in range(700_000)]
    for nivel in range(55):
        cuerpo = [bloque(10_000_000 + nivel, "if", cond="verdadero", yes=cuerpo, no=[])]
    anidado = documento([main_con(cuerpo)])
    medir("guardar 700 000 comentarios bajo 55 si", json.dumps(llamada(1, "tolvani_guardar", {
        "programa": anidado, "ruta": "anidado.tolvani"})), 1, raiz)
    if os.path.exists(os.path.join(raiz, "anidado.tolvani")):
        os.remove(os.path.join(raiz, "anidado.tolvani"))
    # "a" doubled 22 times: 4 Mi characters of output.
    salida = documento([main_con([
        bloque(1, "declare", names="s", varType="String", isArray=False, size=""),
        bloque(2, "declare", names="i", varType="Integer", isArray=False, size=""),
        bloque(3, "assign", target="s", expr='"a"'),
        bloque(4, "for", variable="i", **{"from": "1"}, to="22", step="1", body=[bloque(5, "assign", target="s",
                                                                                       expr="s + s")]),
        bloque(6, "output", expr="s", newline=False)])])
    aguja = "a" * (2 * 1024 * 1024 - 1) + "b"
    medir("probar_casos: contiene una aguja de 2 Mi en 4 Mi", json.dumps(llamada(1, "tolvani_probar_casos", {
        "programa": salida, "casos": [{"entradas": [], "contiene": aguja}]})), 1, raiz)

    # Names and texts of a million characters.
    largo = "N" * MILLON
    casos = {
        "nombre de función": documento([main_con([bloque(1, "call", name=largo, args="")]),
                                        {"id": "f1", "name": largo, "body": []}]),
        "nombre de variable": documento([main_con([bloque(1, "declare", names=largo, varType="Integer",
                                                          isArray=False, size=""),
                                                   bloque(2, "assign", target=largo, expr="1")])]),
        "título": documento([main_con([])], titulo=largo),
        "comentario": documento([main_con([bloque(1, "comment", text=largo)])]),
        "texto impreso": documento([main_con([bloque(1, "output", expr='"' + largo + '"', newline=True)])]),
    }
    for que, doc in casos.items():
        for h, extra in (("tolvani_validar", {}), ("tolvani_ejecutar", {}), ("tolvani_pseudocodigo", {}),
                         ("tolvani_svg", {"salida": "n.svg"})):
            medir(f"{h}: {que} de 1 000 000 caracteres", json.dumps(llamada(1, h, dict(extra, programa=doc))), 1,
                  raiz)
    for h, arg in (("tolvani_guia", "seccion"), ("tolvani_leer", "ruta"), ("tolvani_listar", "carpeta"),
                   ("tolvani_ejecutar", "funcion"), ("tolvani_abrir", "ruta")):
        args = {arg: largo}
        if h == "tolvani_ejecutar":
            args["programa"] = programa
        medir(f"{h}: {arg} de 1 000 000 caracteres", json.dumps(llamada(1, h, args)), 1, raiz)


if __name__ == "__main__":
    main()
