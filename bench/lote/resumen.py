#!/usr/bin/env python3
"""Reads the server's replies from stdin and prints one summary: reply
lines, bytes, how many carry a result, how many a tool failure, how many an
error (the codes), whether the ids that came back are in order, and the
start of the last line (where a stopped batch says why)."""
import json, sys

lineas = bytes_ = resultados = fallos = 0
errores = {}
ids = []
ultima = b""
abiertos = 0
for linea in sys.stdin.buffer:
    lineas += 1
    bytes_ += len(linea)
    ultima = linea
    try:
        r = json.loads(linea)
    except ValueError:
        continue
    if "error" in r:
        c = r["error"].get("code")
        errores[c] = errores.get(c, 0) + 1
    else:
        resultados += 1
        res = r.get("result", {})
        if res.get("isError"):
            fallos += 1
        elif '"abierto"' in json.dumps(res):
            abiertos += 1
    if isinstance(r.get("id"), int):
        ids.append(r["id"])
orden = "en orden" if ids == sorted(ids) else "DESORDEN"
extra = f", {abiertos} abiertos" if abiertos else ""
print(f"{lineas} líneas, {bytes_ / 1048576:.1f} MiB; {resultados} resultados ({fallos} fallos{extra}); "
      f"errores {errores or '-'}; ids {orden}; última: {ultima[:230].decode('utf-8', 'replace').strip()}")
