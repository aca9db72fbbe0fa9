#!/usr/bin/env python3
"""Writes programs (.tolvani JSON) that each hold one text of about 1 MB in
one place the editor draws, and the settings that go with them:

  funcion     Main calls a function whose name is 1 000 000 characters long
  parametro   a function with a parameter of that length, called from Main
  variable    Main declares, sets and prints a variable of that name
  titulo      the program's title
  texto       Main stores a 1 000 000-character text and prints it
  comentario  a comment block of that length
  arreglo     an array of texts, one element of that length
  condicion   a breakpoint whose condition is about 1 MB long
  entrada     an input block whose prompt is that long
  reciente    a plain program; the settings' recent files end with a file
              name of that length (written by `ajustes`)

The names mix ASCII with accented letters, so that characters of two and
three bytes are cut too.

Usage: programas.py LUGAR RUTA [LARGO]
       programas.py ajustes RUTA_AJUSTES [LARGO]   (the settings of `reciente`)
LARGO (1 000 000 unless given) is the long text's length in characters."""
import json, sys

LARGO = 1_000_000


def largo(inicio):
    # Letters only (a name must be an identifier): a–j, then "ñ" and "é".
    base = "abcdefghijñé"
    return (inicio + base * (LARGO // len(base) + 1))[:LARGO]


def bloque(n, tipo, **campos):
    return {"id": f"b{n:07d}", "type": tipo, **campos}


def declarar(n, nombres, tipo, arreglo=False, tam=""):
    return bloque(n, "declare", names=nombres, varType=tipo, isArray=arreglo, size=tam)


def asignar(n, destino, expr):
    return bloque(n, "assign", target=destino, expr=expr)


def salida(n, expr, pausa=False):
    # With a breakpoint where a run should stop: the variables, the trace
    # and the values on the diagram are then on show.
    b = bloque(n, "output", expr=expr, newline=True)
    if pausa:
        b["breakpoint"] = True
    return b


def funcion(ident, nombre, cuerpo, params=(), retorno="None", var=""):
    return {"id": ident, "name": nombre, "params": list(params), "returnType": retorno, "returnVar": var,
            "body": cuerpo}


def programa(cuerpo, titulo="Texto largo", otras=()):
    return {"format": "tolvani", "version": 1, "title": titulo, "author": "bench", "description": "",
            "functions": [funcion("main0001", "Main", cuerpo), *otras]}


def p_funcion():
    nombre = largo("f")
    return programa([bloque(1, "call", name=nombre, args="")],
                    otras=[funcion("larga001", nombre, [salida(2, "'hola'", True)])])


def p_parametro():
    nombre = largo("p")
    return programa([bloque(1, "call", name="suma", args="1")],
                    otras=[funcion("suma0001", "suma", [salida(2, nombre, True)],
                                   params=[{"name": nombre, "type": "Integer", "isArray": False}])])


def p_variable():
    nombre = largo("v")
    return programa([declarar(1, nombre, "Integer"), asignar(2, nombre, "41 + 1"), salida(3, nombre, True)])


def p_titulo():
    return programa([salida(1, "'hola'")], titulo=largo("T"))


def p_texto():
    return programa([declarar(1, "s", "String"), asignar(2, "s", "'" + largo("t") + "'"), salida(3, "s"),
                     salida(4, "'fin'", True)])


def p_comentario():
    return programa([bloque(1, "comment", text=largo("c")), salida(2, "'hola'")])


def p_arreglo():
    return programa([declarar(1, "a", "String", True, "3"), asignar(2, "a[1]", "'" + largo("e") + "'"),
                     asignar(3, "a[2]", "'corto'"), salida(4, "a[2]", True)])


def p_condicion():
    cond = " and ".join(["1 < 2"] * (LARGO // 10))
    b = salida(1, "'hola'")
    b.update(breakpoint=True, breakpointCondition=cond)
    return programa([b, salida(2, "'adiós'")])


def p_entrada():
    return programa([declarar(1, "s", "String"),
                     bloque(2, "input", target="s", prompt=largo("Escriba "), required=False), salida(3, "s")])


def p_reciente():
    return programa([salida(1, "'hola'")])


def ajustes():
    return {"velocidad": 4, "fijo_izq": True, "fijo_der": True,
            "recientes": ["/tmp/" + largo("r") + ".tolvani", "/tmp/corto.tolvani"]}


LUGARES = {"funcion": p_funcion, "parametro": p_parametro, "variable": p_variable, "titulo": p_titulo,
           "texto": p_texto, "comentario": p_comentario, "arreglo": p_arreglo, "condicion": p_condicion,
           "entrada": p_entrada, "reciente": p_reciente}

if __name__ == "__main__":
    if len(sys.argv) > 3:
        LARGO = int(sys.argv[3])
    doc = ajustes() if sys.argv[1] == "ajustes" else LUGARES[sys.argv[1]]()
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
