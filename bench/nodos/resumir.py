#!/usr/bin/env python3
"""One line about a run's reply: its state and error (each case's, for
tolvani_probar_casos), or the protocol's error, or how the process ended.

Usage: resumir.py mcp|cli SALIDA CODIGO"""
import json, sys

modo, ruta, codigo = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(ruta, encoding="utf-8", errors="replace") as f:
    texto = f.read()
if not texto.strip():
    print(f"sin respuesta (código de salida {codigo})")
    sys.exit()


def reporte(v):
    error = v.get("error") or {}
    return f"{v.get('estado')}: {error.get('mensaje', '')}"[:160] if isinstance(error, dict) else str(v)[:160]


try:
    if modo == "cli":
        v = json.loads(texto)
        print(reporte(v) if "estado" in v else json.dumps(v, ensure_ascii=False)[:160])
        sys.exit()
    r = json.loads(texto.splitlines()[0])
except ValueError as e:
    print(f"respuesta ilegible: {e}")
    sys.exit()
if "error" in r:
    print(f"error {r['error'].get('code')}: {r['error'].get('message', '')[:160]}")
    sys.exit()
contenido = r["result"]["content"][0]["text"]
try:
    v = json.loads(contenido)
except ValueError:
    print(("falla: " if r["result"].get("isError") else "") + contenido[:160].replace("\n", " "))
    sys.exit()
if "resultados" in v:
    fallas = [f for c in v["resultados"] for f in c.get("fallas", [])[:1]]
    print(f"pasan {v['pasan']} de {v['total']}; " + " | ".join(fallas)[:160])
elif "estado" in v:
    print(reporte(v))
else:
    print(json.dumps(v, ensure_ascii=False)[:160])
