#!/usr/bin/env python3
"""How long a batch line of the protocol server takes past its 60 s, and the
ping written right behind it: prints, for each batch, when its last reply
came, how many replies it had, the last one's error (where the batch
stopped), when the ping's reply came and the peak RSS.

  lento     9 999 tolvani_ejecutar of a program whose every loop step takes
            about 0.3 s (500 comparisons of two 4 MiB texts);
  ciclo     9 999 tolvani_ejecutar of an endless loop, 1 000 000 steps each;
  validar   10 000 tolvani_validar of a 64 MiB program (comments of 1 000
            characters, about 63 000 blocks).

Usage: plazo.py TOLVANI [LIMITE_S] [lento|ciclo|validar ...]"""
import json, os, signal, subprocess, sys, tempfile, threading, time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "plazo"))
import programas as P  # noqa: E402

tolvani = sys.argv[1]
limite = float(sys.argv[2]) if len(sys.argv) > 2 else 150.0
elegidos = sys.argv[3:] or ["lento", "ciclo", "validar"]


def llamada(i, nombre, argumentos):
    return {"jsonrpc": "2.0", "id": i, "method": "tools/call", "params": {"name": nombre, "arguments": argumentos}}


def escribir_programas(carpeta):
    lento = P.programa(P.duplicar(22) + [P.asignar(7, "t", "s"),
                                         P.bloque(8, "while", cond="1 = 1",
                                                  body=[P.asignar(9, "ok", P.equilibrada("s = t", 500))])],
                       "Pasos lentos")
    with open(os.path.join(carpeta, "lento.tolvani"), "w", encoding="utf-8") as f:
        json.dump(lento, f)
    ciclo = P.programa([P.bloque(1, "while", cond="verdadero", body=[P.bloque(2, "comment", text="sin fin")])],
                       "Ciclo")
    with open(os.path.join(carpeta, "ciclo.tolvani"), "w", encoding="utf-8") as f:
        json.dump(ciclo, f)
    cabeza = b'{"format":"tolvani","version":1,"title":"Grande","functions":[{"name":"Main","body":['
    cola = b"]}]}"
    bloque = b'{"type":"comment","text":"' + b"x" * 1000 + b'"}'
    n = (64 * 1024 * 1024 - len(cabeza) - len(cola) + 1) // (len(bloque) + 1)
    with open(os.path.join(carpeta, "grande.tolvani"), "wb") as f:
        f.write(cabeza + b",".join([bloque] * n) + cola)


LOTES = {
    "lento": ("9 999 tolvani_ejecutar, pasos de 0.3 s",
              lambda: [llamada(i, "tolvani_ejecutar", {"ruta": "lento.tolvani", "max_pasos": 1000000})
                       for i in range(1, 10000)]),
    "ciclo": ("9 999 tolvani_ejecutar de 1 000 000 pasos",
              lambda: [llamada(i, "tolvani_ejecutar", {"ruta": "ciclo.tolvani", "max_pasos": 1000000})
                       for i in range(1, 10000)]),
    "validar": ("10 000 tolvani_validar de 64 MiB",
                lambda: [llamada(i, "tolvani_validar", {"ruta": "grande.tolvani"}) for i in range(1, 10001)]),
}


def medir(carpeta, nombre, mensajes):
    medida = os.path.join(carpeta, "medida.txt")
    p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", medida, tolvani, "--mcp"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         env={**os.environ, "TOLVANI_RAIZ": carpeta}, start_new_session=True)
    linea = (json.dumps(mensajes, separators=(",", ":")) + "\n").encode()
    t0 = time.perf_counter()
    p.stdin.write(linea)
    p.stdin.write(b'{"jsonrpc":"2.0","id":"ping","method":"ping"}\n')
    p.stdin.flush()
    respuestas, t_lote, t_ping = 0, None, None
    ultima = None
    # The server is time's child: the whole group goes at the limit.
    reloj = threading.Timer(limite, lambda: os.killpg(p.pid, signal.SIGKILL))
    reloj.start()
    for l in p.stdout:
        r = json.loads(l)
        if r.get("id") == "ping":
            t_ping = time.perf_counter() - t0
            break
        respuestas += 1
        t_lote = time.perf_counter() - t0
        ultima = r
    reloj.cancel()
    p.stdin.close()
    p.wait()
    if t_ping is None:
        print(f"{nombre:44} sin terminar en {limite:.0f} s ({respuestas} respuestas)")
        return
    with open(medida) as f:
        pico = int(f.read().split()[-1]) // 1024
    error = (ultima or {}).get("error", {}).get("message", "")
    if len(error) > 150:
        error = error[:150] + "…"
    print(f"{nombre:44} lote {t_lote:6.1f} s, {respuestas:5d} respuestas; ping {t_ping:6.1f} s; "
          f"pico RSS {pico:5d} MiB; «{error}»")


with tempfile.TemporaryDirectory() as carpeta:
    escribir_programas(carpeta)
    for clave in elegidos:
        nombre, hacer = LOTES[clave]
        medir(carpeta, nombre, hacer())
