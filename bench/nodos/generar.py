#!/usr/bin/env python3
"""Writes a program whose expressions are as deep or as wide as the parser
takes, filling about 60 MiB (the protocol's line holds 64 MiB), as one
protocol line or as a .tolvani file:

  menos       output blocks of 256 unary minus signs before a 1
  parentesis  output blocks of a 1 inside 256 pairs of parentheses
  sumas       output blocks of ((…(1+1)+1…)+1), 255 pairs of parentheses
  binaria     output blocks of 1+1+…+1, 256 operators
  indices     output blocks of a[1][1]…[1], 256 indexes
  argumentos  one output block calling max with some 30 M arguments
  llamar      one call block passing some 30 M arguments
  si          if blocks whose condition is 256 "!" before verdadero
  mientras    while blocks with that condition
  para        for blocks whose three bounds are 256 minus signs before a 1

Usage: generar.py FORMA ejecutar|casos|archivo RUTA
(ejecutar: tolvani_ejecutar with max_pasos 10; casos: tolvani_probar_casos
with three cases; archivo: the program alone)"""
import json, sys

LLENO = 60 << 20
PROFUNDO = 256  # the parser's deepest nesting
MENOS = "-" * PROFUNDO + "1"
NEGADA = "!" * PROFUNDO + "verdadero"


def salida(i, expr):
    return {"id": f"o{i:07d}", "type": "output", "expr": expr, "newline": True}


def repetidos(hacer):
    """As many blocks made by hacer(i) as fill LLENO."""
    uno = len(json.dumps(hacer(0), ensure_ascii=False, separators=(",", ":"))) + 1
    return [hacer(i) for i in range(LLENO // uno)]


def unos(bytes_):
    """The text 1,1,…,1 of about bytes_ bytes."""
    return ",".join(["1"] * (bytes_ // 2))


def funciones(forma):
    if forma == "menos":
        return [repetidos(lambda i: salida(i, MENOS))]
    if forma == "parentesis":
        return [repetidos(lambda i: salida(i, "(" * PROFUNDO + "1" + ")" * PROFUNDO))]
    if forma == "sumas":
        return [repetidos(lambda i: salida(i, "(" * (PROFUNDO - 1) + "1" + "+1)" * (PROFUNDO - 1)))]
    if forma == "binaria":
        return [repetidos(lambda i: salida(i, "1" + "+1" * PROFUNDO))]
    if forma == "indices":
        return [repetidos(lambda i: salida(i, "a" + "[1]" * PROFUNDO))]
    if forma == "argumentos":
        return [[salida(0, "max(" + unos(LLENO) + ")")]]
    if forma == "llamar":
        uno = {"id": "funo0001", "name": "Uno", "params": [{"name": "x", "type": "Integer", "isArray": False}],
               "body": []}
        return [[{"id": "l0000001", "type": "call", "name": "Uno", "args": unos(LLENO)}], uno]
    if forma == "si":
        return [repetidos(lambda i: {"id": f"s{i:07d}", "type": "if", "cond": NEGADA, "yes": [], "no": []})]
    if forma == "mientras":
        return [repetidos(lambda i: {"id": f"m{i:07d}", "type": "while", "cond": NEGADA, "body": []})]
    if forma == "para":
        return [repetidos(lambda i: {"id": f"p{i:07d}", "type": "for", "variable": "i", "from": MENOS,
                                     "to": MENOS, "step": MENOS, "body": []})]
    raise SystemExit(f"forma desconocida: {forma}")


def programa(forma):
    cuerpo, *otras = funciones(forma)
    return {"format": "tolvani", "version": 1, "title": forma,
            "functions": [{"id": "main0001", "name": "Main", "body": cuerpo}] + otras}


def llamada(herramienta, argumentos):
    return {"jsonrpc": "2.0", "id": 1, "method": "tools/call",
            "params": {"name": herramienta, "arguments": argumentos}}


if __name__ == "__main__":
    forma, modo, ruta = sys.argv[1:4]
    p = programa(forma)
    if modo == "ejecutar":
        v = llamada("tolvani_ejecutar", {"programa": p, "max_pasos": 10})
    elif modo == "casos":
        v = llamada("tolvani_probar_casos", {"programa": p, "casos": [{}, {}, {}]})
    else:
        v = p
    with open(ruta, "w", encoding="utf-8") as f:
        f.write(json.dumps(v, ensure_ascii=False, separators=(",", ":")) + "\n")
