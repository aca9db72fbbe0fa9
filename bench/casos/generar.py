#!/usr/bin/env python3
"""Writes one protocol line (a tools/call, ending in a line feed) that asks
the server for more than one request may take:

  triviales N     tolvani_probar_casos: N cases of a one-block program
  comentarios N C tolvani_probar_casos: C cases of a Main of N empty comments
  contiene        tolvani_probar_casos: an output of 4 Mi characters 'a'
                  and a "contiene" of 2 Mi characters, 'a'…'a' then 'b'
  guardar N P     tolvani_guardar: N empty comments under P nested ifs
  validar N       tolvani_validar: N output blocks without an expression

Usage: generar.py CASO [N [C|P]] RUTA"""
import json, sys


def programa(cuerpo, titulo):
    return {"format": "tolvani", "version": 1, "title": titulo, "functions": [
        {"id": "main0001", "name": "Main", "body": cuerpo}]}


def llamada(herramienta, argumentos):
    return {"jsonrpc": "2.0", "id": 1, "method": "tools/call",
            "params": {"name": herramienta, "arguments": argumentos}}


def triviales(n):
    cuerpo = [{"id": "o1", "type": "output", "expr": "'x'", "newline": True}]
    casos = [{"salida_esperada": ["x"]}] * n
    return llamada("tolvani_probar_casos", {"programa": programa(cuerpo, "Trivial"), "casos": casos})


def comentarios(n, c):
    cuerpo = [{"type": "comment"}] * n
    return llamada("tolvani_probar_casos", {"programa": programa(cuerpo, "Notas"), "casos": [{}] * c})


def contiene():
    # s doubled 22 times: 4 Mi characters.
    cuerpo = [{"id": "d1", "type": "declare", "names": "s", "varType": "String", "isArray": False, "size": ""},
              {"id": "d2", "type": "declare", "names": "i", "varType": "Integer", "isArray": False, "size": ""},
              {"id": "a1", "type": "assign", "target": "s", "expr": "'a'"},
              {"id": "f1", "type": "for", "variable": "i", "from": "1", "to": "22", "step": "",
               "body": [{"id": "a2", "type": "assign", "target": "s", "expr": "s & s"}]},
              {"id": "o1", "type": "output", "expr": "s", "newline": True}]
    aguja = "a" * (2 * 1024 * 1024 - 1) + "b"
    return llamada("tolvani_probar_casos", {"programa": programa(cuerpo, "Contiene"),
                                            "casos": [{"contiene": [aguja]}]})


def guardar(n, p):
    cuerpo = [{"type": "comment"}] * n
    for i in range(p):
        cuerpo = [{"id": f"si{i}", "type": "if", "cond": "verdadero", "yes": cuerpo, "no": []}]
    return llamada("tolvani_guardar", {"programa": programa(cuerpo, "Anidado"), "ruta": "anidado"})


def validar(n):
    return llamada("tolvani_validar", {"programa": programa([{"type": "output"}] * n, "Salidas")})


if __name__ == "__main__":
    caso, numeros, ruta = sys.argv[1], [int(a) for a in sys.argv[2:-1]], sys.argv[-1]
    linea = {"triviales": triviales, "comentarios": comentarios, "contiene": contiene,
             "guardar": guardar, "validar": validar}[caso](*numeros)
    with open(ruta, "w", encoding="utf-8") as f:
        f.write(json.dumps(linea, ensure_ascii=False, separators=(",", ":")) + "\n")
