#!/usr/bin/env python3
"""Writes a program of many functions that call one another (.tolvani JSON,
compact): Main and the functions Funcion1 … Funcion{N-1}; each function holds
one call block naming the next (the last names Main), so there are N
functions and N calls, and every function is reachable from Main. Members
that have a default (parameters, result, arguments) are left out.

Usage: llamadas.py N RUTA [--acentos]
--acentos names the functions "Función{k}" (not ASCII: lower-cased through
the full Unicode mapping) and writes the callee in capitals ("FUNCIÓN{k}")."""
import json, sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    n = int(sys.argv[1])
    acentos = "--acentos" in sys.argv[3:]
    base = "Función" if acentos else "Funcion"
    nombres = ["Main"] + [f"{base}{k}" for k in range(1, n)]
    llamada = (lambda s: s.upper()) if acentos else (lambda s: s)
    partes = []
    for k, nombre in enumerate(nombres):
        siguiente = nombres[(k + 1) % n]
        partes.append(json.dumps(
            {"id": f"f{k}", "name": nombre, "body": [{"id": f"b{k}", "type": "call", "name": llamada(siguiente)}]},
            ensure_ascii=False, separators=(",", ":")))
    cabeza = '{"format":"tolvani","version":1,"title":"Llamadas","functions":['
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(cabeza + ",".join(partes) + "]}")


main()
