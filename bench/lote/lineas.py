#!/usr/bin/env python3
"""Writes one protocol line for the batch benchmark.

Usage: lineas.py guia N SALIDA      a batch of N tolvani_guia calls (ids 1..N)
       lineas.py unos N SALIDA      [1,1,…] of N elements (none is a message)
       lineas.py abrir N SALIDA     N tolvani_abrir calls of "hola.tolvani"
       lineas.py hallazgos N SALIDA PROGRAMA
                                    N tolvani_ejecutar calls of PROGRAMA (written
                                    too: 2 000 empty outputs, each a finding, so
                                    each call fails with a report of about 260 kB)
"""
import json, sys

tipo, n, salida = sys.argv[1], int(sys.argv[2]), sys.argv[3]


def llamada(i, nombre, argumentos):
    return json.dumps({"jsonrpc": "2.0", "id": i, "method": "tools/call",
                       "params": {"name": nombre, "arguments": argumentos}}, separators=(",", ":"))


with open(salida, "w", encoding="utf-8") as f:
    if tipo == "guia":
        f.write("[" + ",".join(llamada(i, "tolvani_guia", {}) for i in range(1, n + 1)) + "]\n")
    elif tipo == "unos":
        f.write("[" + ",".join(["1"] * n) + "]\n")
    elif tipo == "abrir":
        f.write("[" + ",".join(llamada(i, "tolvani_abrir", {"ruta": "hola.tolvani"}) for i in range(1, n + 1)) + "]\n")
    elif tipo == "hallazgos":
        ruta = sys.argv[4]
        bloques = [{"id": f"b{i}", "type": "output", "expr": "", "newline": True} for i in range(2000)]
        with open(ruta, "w", encoding="utf-8") as p:
            json.dump({"format": "tolvani", "version": 1, "title": "Hallazgos",
                       "functions": [{"name": "Main", "body": bloques}]}, p)
        nombre = ruta.rsplit("/", 1)[-1]
        f.write("[" + ",".join(llamada(i, "tolvani_ejecutar", {"ruta": nombre}) for i in range(1, n + 1)) + "]\n")
    else:
        sys.exit(f"tipo desconocido: {tipo}")
