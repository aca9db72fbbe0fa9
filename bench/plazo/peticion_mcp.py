#!/usr/bin/env python3
"""One tolvani_ejecutar of a program on a fresh `tolvani --mcp`, with a ping
written right behind it: prints when each reply came (s after the request
was written), the run's state, steps and message.

Usage: peticion_mcp.py TOLVANI PROGRAMA.tolvani NOMBRE"""
import json, subprocess, sys, time

tolvani, ruta, nombre = sys.argv[1], sys.argv[2], sys.argv[3]
with open(ruta, encoding="utf-8") as f:
    doc = json.load(f)
p = subprocess.Popen([tolvani, "--mcp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                     stderr=subprocess.DEVNULL)


def escribir(mensaje):
    p.stdin.write((json.dumps(mensaje) + "\n").encode())
    p.stdin.flush()


escribir({"jsonrpc": "2.0", "id": 0, "method": "initialize",
          "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                     "clientInfo": {"name": "bench", "version": "1"}}})
p.stdout.readline()
p.stdin.write(b'{"jsonrpc":"2.0","method":"notifications/initialized"}\n')
t0 = time.perf_counter()
escribir({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
          "params": {"name": "tolvani_ejecutar", "arguments": {"programa": doc, "max_pasos": 1000000}}})
escribir({"jsonrpc": "2.0", "id": 2, "method": "ping"})
respuestas = {}
while len(respuestas) < 2:
    linea = p.stdout.readline()
    if not linea:
        break
    r = json.loads(linea)
    respuestas[r.get("id")] = (time.perf_counter() - t0, r)
p.stdin.close()
p.wait()
t_ej, r = respuestas.get(1, (float("nan"), {}))
t_ping = respuestas.get(2, (float("nan"), {}))[0]
estado = pasos = mensaje = "?"
try:
    reporte = json.loads(r["result"]["content"][0]["text"])
    estado, pasos = reporte.get("estado"), reporte.get("pasos")
    mensaje = (reporte.get("error") or {}).get("mensaje", "")
except (KeyError, TypeError):
    mensaje = json.dumps(r)[:200]
print(f"{nombre}: tolvani_ejecutar respondió a los {t_ej:.1f} s ({estado}, {pasos} pasos, «{mensaje}»); "
      f"ping escrito detrás, a los {t_ping:.1f} s")
