#!/usr/bin/env python3
"""Round trip of a protocol client: tolvani_ejecutar of a program on a running
`tolvani --mcp`, with max_pasos 20000. Prints the median of N calls (ms) and
the reply's size."""
import json, statistics, subprocess, sys, time

tolvani, programa = sys.argv[1], sys.argv[2]
veces = int(sys.argv[3]) if len(sys.argv) > 3 else 5
with open(programa, encoding="utf-8") as f:
    doc = json.load(f)

p = subprocess.Popen([tolvani, "--mcp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                     stderr=subprocess.DEVNULL)

def llamar(mensaje):
    p.stdin.write((json.dumps(mensaje) + "\n").encode())
    p.stdin.flush()
    return p.stdout.readline()

llamar({"jsonrpc": "2.0", "id": 0, "method": "initialize",
        "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                   "clientInfo": {"name": "bench", "version": "1"}}})
p.stdin.write(b'{"jsonrpc":"2.0","method":"notifications/initialized"}\n')
pedido = {"jsonrpc": "2.0", "method": "tools/call",
          "params": {"name": "tolvani_ejecutar", "arguments": {"programa": doc, "max_pasos": 20000}}}
tiempos, tam = [], 0
for n in range(veces + 1):  # the first call warms up
    pedido["id"] = n + 1
    t0 = time.perf_counter()
    respuesta = llamar(pedido)
    t = time.perf_counter() - t0
    tam = len(respuesta)
    if n:
        tiempos.append(t)
    if b'"pasos": 20000' not in respuesta and b'\\"pasos\\": 20000' not in respuesta:
        sys.exit("respuesta inesperada: " + respuesta[:300].decode(errors="replace"))
p.stdin.close()
p.wait()
print(f"tolvani_ejecutar (max_pasos 20000), ida y vuelta: mediana {statistics.median(tiempos) * 1000:.1f} ms "
      f"de {veces}, respuesta {tam / 1024:.0f} KB")
