#!/usr/bin/env python3
"""Writing files through the protocol server, at the edges: a program and an
image saved twice under each name length from 240 to 255 bytes (how many
second saves succeed, and how many files besides the targets are left in the
project), and tolvani_guardar / tolvani_svg aimed at a FIFO, a socket and a
device node (the reply, and whether the node is still that node afterwards;
the device only where mknod is allowed). One fresh `tolvani --mcp` per
executable, on a fresh project folder.

Usage: escritura.py TOLVANI [TOLVANI...]   (an older build to compare, say)"""
import json, os, shutil, socket, stat, subprocess, sys, tempfile

LARGOS = range(240, 256)
PROGRAMA = {"format": "tolvani", "version": 1, "title": "Hola",
            "functions": [{"name": "Main", "body": [
                {"id": "b1", "type": "output", "expr": "\"Hola\"", "newline": True}]}]}


def nombre(largo, extension):
    """A name of exactly `largo` bytes: 'a', then 'ñ' (two bytes), then 'a'."""
    n = "a"
    while len((n + "ñ" + extension).encode()) <= largo:
        n += "ñ"
    while len((n + extension).encode()) < largo:
        n += "a"
    return n + extension


def llamada(id_, herramienta, argumentos):
    return json.dumps({"jsonrpc": "2.0", "id": id_, "method": "tools/call",
                       "params": {"name": herramienta, "arguments": argumentos}}, ensure_ascii=False)


def servir(tolvani, raiz, lineas):
    """Sends the lines to one server and gives each reply's (isError, text) by id."""
    entorno = dict(os.environ, TOLVANI_RAIZ=raiz, XDG_CONFIG_HOME=os.path.join(raiz, "..", "config"))
    entorno.pop("DISPLAY", None)
    p = subprocess.run([tolvani, "--mcp"], input=("\n".join(lineas) + "\n").encode(), stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, env=entorno, timeout=300)
    respuestas = {}
    for linea in p.stdout.splitlines():
        r = json.loads(linea)
        if "result" in r:
            respuestas[r["id"]] = (r["result"].get("isError", False), r["result"]["content"][0]["text"])
        else:
            respuestas[r["id"]] = (True, r.get("error", {}).get("message", "?"))
    return respuestas


def nombres_largos(tolvani, raiz):
    lineas, ids = [], {}
    for largo in LARGOS:
        for herramienta, clave, ext in (("tolvani_guardar", "ruta", ".tolvani"), ("tolvani_svg", "salida", ".svg")):
            for vez in (1, 2):
                id_ = len(lineas) + 1
                ids[(herramienta, largo, vez)] = id_
                lineas.append(llamada(id_, herramienta, {"programa": PROGRAMA, clave: nombre(largo, ext)}))
    r = servir(tolvani, raiz, lineas)
    print("  nombres de 240 a 255 bytes, cada uno guardado dos veces:")
    for herramienta in ("tolvani_guardar", "tolvani_svg"):
        primeras = sum(not r.get(ids[(herramienta, l, 1)], (True, ""))[0] for l in LARGOS)
        segundas = sum(not r.get(ids[(herramienta, l, 2)], (True, ""))[0] for l in LARGOS)
        fallos = sorted({r[ids[(herramienta, l, 2)]][1] for l in LARGOS
                         if ids[(herramienta, l, 2)] in r and r[ids[(herramienta, l, 2)]][0]})
        print(f"    {herramienta:16} primeras {primeras:2}/{len(LARGOS)}, segundas {segundas:2}/{len(LARGOS)}"
              + (f"  ({'; '.join(fallos)})" if fallos else ""))
    objetivos = {nombre(l, e) for l in LARGOS for e in (".tolvani", ".svg")}
    sobrantes = [n for n in os.listdir(raiz) if n not in objetivos]
    print(f"    archivos de más en la carpeta: {len(sobrantes)}")


def crear_nodo(tipo, ruta):
    if tipo == "FIFO":
        os.mkfifo(ruta, 0o600)
    elif tipo == "socket":
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind(ruta)
        s.close()
    else:
        os.mknod(ruta, 0o600 | stat.S_IFCHR, os.makedev(1, 3))


def sigue_siendo(tipo, ruta):
    try:
        m = os.lstat(ruta).st_mode
    except FileNotFoundError:
        return "ya no existe"
    ok = {"FIFO": stat.S_ISFIFO, "socket": stat.S_ISSOCK, "dispositivo": stat.S_ISCHR}[tipo](m)
    return f"sigue siendo {tipo}" if ok else ("reemplazado por un archivo" if stat.S_ISREG(m) else "otro")


def nodos(tolvani, raiz):
    print("  un nodo que no es archivo donde se escribe:")
    for tipo in ("FIFO", "socket", "dispositivo"):
        try:
            crear_nodo(tipo, os.path.join(raiz, "nodo.tolvani"))
            crear_nodo(tipo, os.path.join(raiz, "nodo.svg"))
        except OSError as e:
            print(f"    {tipo:12} no se pudo crear ({e.strerror})")
            continue
        r = servir(tolvani, raiz, [llamada(1, "tolvani_guardar", {"programa": PROGRAMA, "ruta": "nodo"}),
                                   llamada(2, "tolvani_svg", {"programa": PROGRAMA, "salida": "nodo"})])
        for id_, herramienta, ext in ((1, "tolvani_guardar", ".tolvani"), (2, "tolvani_svg", ".svg")):
            error, texto = r.get(id_, (True, "(sin respuesta)"))
            texto = " ".join(texto.split())
            print(f"    {tipo:12} {herramienta:16} {'error' if error else 'éxito'}: {texto[:60]:60} → "
                  f"{sigue_siendo(tipo, os.path.join(raiz, 'nodo' + ext))}")
        for ext in (".tolvani", ".svg"):
            os.remove(os.path.join(raiz, "nodo" + ext))


def main():
    for tolvani in sys.argv[1:]:
        tolvani = os.path.abspath(tolvani)
        print(tolvani)
        base = tempfile.mkdtemp(prefix="escritura-")
        try:
            for parte in (nombres_largos, nodos):
                raiz = os.path.join(base, parte.__name__)
                os.makedirs(raiz)
                parte(tolvani, raiz)
        finally:
            shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main()
