#!/usr/bin/env python3
"""Writes the programs whose runs test the time bounds (.tolvani JSON):

  paso_largo  two equal 32 MiB texts, then one assignment whose expression is
              a balanced 'and' of 4 000 comparisons s = t (about 57 KB);
  pasos_cortos  two equal 4 MiB texts, then an endless loop whose every step
                compares them (copying both).

Usage: programas.py paso_largo|pasos_cortos RUTA"""
import json, sys


def equilibrada(termino, n):
    if n == 1:
        return termino
    return "(" + equilibrada(termino, n // 2) + ") and (" + equilibrada(termino, n - n // 2) + ")"


def bloque(n, tipo, **campos):
    return {"id": f"b{n:07d}", "type": tipo, **campos}


def declarar(n, nombres, tipo):
    return bloque(n, "declare", names=nombres, varType=tipo, isArray=False, size="")


def asignar(n, destino, expr):
    return bloque(n, "assign", target=destino, expr=expr)


def duplicar(veces):
    # s: 'a' doubled `veces` times, so 2^veces bytes.
    return [declarar(1, "s, t", "String"), declarar(2, "i", "Integer"), declarar(3, "ok", "Boolean"),
            asignar(4, "s", "'a'"),
            bloque(5, "for", variable="i", **{"from": "1"}, to=str(veces), step="",
                   body=[asignar(6, "s", "s & s")])]


def programa(cuerpo, titulo):
    return {"format": "tolvani", "version": 1, "title": titulo, "author": "bench", "description": "",
            "functions": [{"id": "main0001", "name": "Main", "params": [], "returnType": "None",
                           "returnVar": "", "body": cuerpo}]}


def paso_largo():
    return programa(duplicar(25) + [asignar(7, "t", "s"), asignar(8, "ok", equilibrada("s = t", 4000))],
                    "Un paso largo")


def pasos_cortos():
    return programa(duplicar(22) + [asignar(7, "t", "s"),
                                    bloque(8, "while", cond="1 = 1", body=[asignar(9, "ok", "s = t")])],
                    "Pasos cortos")


if __name__ == "__main__":
    doc = {"paso_largo": paso_largo, "pasos_cortos": pasos_cortos}[sys.argv[1]]()
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
