#!/usr/bin/env python3
"""One line about a reply of the protocol server: its error, or what the
tool's result holds (cases run, the note, findings kept, the refusal).

Usage: resumir.py RESPUESTA"""
import json, sys

with open(sys.argv[1], encoding="utf-8") as f:
    texto = f.read()
if not texto.strip():
    print("sin respuesta")
    sys.exit()
try:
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
    v = contenido
if isinstance(v, str):
    print(("falla: " if r["result"].get("isError") else "") + v[:200].replace("\n", " "))
elif "resultados" in v:
    print(f"{len(v['resultados'])} resultados, pasan {v['pasan']} de {v['total']}"
          + (f"; nota: {v['nota']}" if "nota" in v else "")
          + (f"; primera falla: {v['resultados'][0]['fallas'][:1]}"[:200] if v["resultados"] else ""))
elif "errores" in v:
    print(f"valido {v['valido']}, {len(v['errores'])} hallazgos, {len(v.get('funciones', []))} funciones"
          + (f"; nota: {v['nota']}" if "nota" in v else ""))
else:
    print(json.dumps(v)[:200])
