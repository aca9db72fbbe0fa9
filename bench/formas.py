#!/usr/bin/env python3
"""Protocol inputs at their largest in shapes the other benches do not hold:
deep (blocks nested as far as the reader goes, arguments nested to its
limit), wide (those deep chains side by side, a million functions, huge
arrays, a condition of a million terms), long (a single text of some 60 MB
as a literal, an input, an expected output) and many (batches of 10 000
runs, writes and images, 100 000 cases, a folder of 100 000 programs, a
million argument keys). Each case is one line on a fresh `tolvani --mcp`
(60 s and 1 GiB), measured as in extremos.py.

Usage: formas.py TOLVANI [FILTRO]"""
import json, os, shutil, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from extremos import MILLON, bloque, documento, llamada, main_con, medir  # noqa: E402

LINEA = 64 * 1024 * 1024
# Room left in a line for what surrounds a program or a text.
MARGEN = 4096


def linea(mensaje):
    return json.dumps(mensaje, separators=(",", ":"), ensure_ascii=False)


def cadena_de_si(profundidad, n):
    """`profundidad` ifs, each inside the last one's "yes", the innermost
    holding an output; block ids count from n."""
    cuerpo = [bloque(n, "output", expr="1", newline=True)]
    for k in range(profundidad):
        cuerpo = [bloque(n + k + 1, "if", cond="verdadero", yes=cuerpo, no=[])]
    return cuerpo[0]


def profundidad_maxima():
    """The deepest chain of ifs a program sent in a line may hold: the reader
    refuses more than 127 levels of JSON (the message, its params and
    arguments take three, the document, its functions, a function and its
    body four, each if two more)."""
    return (127 - 3 - 4 - 1) // 2


def programa_hasta(generar, maximo):
    """The program of the most units (generar(n) a document) that stays within
    `maximo` bytes, found by doubling and halving."""
    bajo, alto = 1, 1
    while len(linea(generar(alto))) <= maximo:
        bajo, alto = alto, alto * 2
    while alto - bajo > max(1, bajo // 100):
        medio = (bajo + alto) // 2
        if len(linea(generar(medio))) <= maximo:
            bajo = medio
        else:
            alto = medio
    return bajo, generar(bajo)


def herramientas_de(doc, raiz, nombre, pasos=MILLON):
    for h, extra in (("tolvani_validar", {}), ("tolvani_ejecutar", {"max_pasos": pasos}),
                     ("tolvani_pseudocodigo", {}), ("tolvani_svg", {"salida": "f.svg"}),
                     ("tolvani_guardar", {"ruta": "f.tolvani", "forzar": True}),
                     ("tolvani_probar_casos", {"casos": [{"entradas": []}] * 3})):
        medir(f"{h}: {nombre}", linea(llamada(1, h, dict(extra, programa=doc))), 1, raiz)
    with open(os.path.join(raiz, "f.tolvani"), "w") as f:
        f.write(linea(doc))
    medir(f"tolvani_leer: {nombre}", linea(llamada(1, "tolvani_leer", {"ruta": "f.tolvani"})), 1, raiz)
    for x in ("f.svg", "f.tolvani"):
        if os.path.exists(os.path.join(raiz, x)):
            os.remove(os.path.join(raiz, x))


def correr(raiz):
    hondo = profundidad_maxima()

    # Deep: the deepest chain of ifs alone, and as many side by side as a line holds.
    medir(f"tolvani_ejecutar: {hondo} si anidados", linea(llamada(1, "tolvani_ejecutar", {
        "programa": documento([main_con([cadena_de_si(hondo, 0)])])})), 1, raiz)
    medir(f"tolvani_ejecutar: {hondo + 1} si anidados (uno más)", linea(llamada(1, "tolvani_ejecutar", {
        "programa": documento([main_con([cadena_de_si(hondo + 1, 0)])])})), 1, raiz)
    n, hondos = programa_hasta(lambda k: documento([main_con([cadena_de_si(hondo, i * 100) for i in range(k)])]),
                               LINEA - MARGEN)
    herramientas_de(hondos, raiz, f"{n} cadenas de {hondo} si")

    # Deep loops: the same depth of whiles, each turning forever inside the last.
    cuerpo = [bloque(0, "comment", text="x")]
    for k in range(hondo):
        tipo = ("while", "do", "for")[k % 3]
        campos = {"cond": "verdadero"} if tipo != "for" else {"variable": "i", "from": "1", "to": "1000000000",
                                                              "step": "1"}
        cuerpo = [bloque(k + 1, tipo, body=cuerpo, **campos)]
    ciclos = documento([main_con([bloque(999, "declare", names="i", varType="Integer", isArray=False, size="")]
                                 + cuerpo)])
    medir(f"tolvani_ejecutar: {hondo} ciclos anidados, 1 000 000 pasos", linea(llamada(1, "tolvani_ejecutar", {
        "programa": ciclos, "max_pasos": MILLON})), 1, raiz)

    # Deep arguments: each list a client sends, nested to the reader's limit.
    anidado = "1"
    for _ in range(120):
        anidado = [anidado]
    eco = documento([main_con([bloque(1, "declare", names="s", varType="String", isArray=False, size=""),
                               bloque(2, "input", target="s", prompt="", required=False)])])
    medir("tolvani_ejecutar: entradas anidadas 120 niveles", linea(llamada(1, "tolvani_ejecutar", {
        "programa": eco, "entradas": anidado})), 1, raiz)
    medir("tolvani_probar_casos: casos anidados 120 niveles", linea(llamada(1, "tolvani_probar_casos", {
        "programa": eco, "casos": [{"entradas": anidado, "salida_esperada": anidado, "contiene": anidado}]})), 1, raiz)
    medir("tolvani_guia: sección anidada 120 niveles", linea(llamada(1, "tolvani_guia", {"seccion": anidado})), 1, raiz)

    # Wide: a million functions (and as many as a line holds), a condition of
    # a million terms, arrays of billions of elements.
    n, funciones = programa_hasta(lambda k: documento([main_con([])] + [{"name": f"F{i}", "body": []}
                                                                         for i in range(k)]), LINEA - MARGEN)
    herramientas_de(funciones, raiz, f"{n} funciones vacías")
    terminos = documento([main_con([bloque(1, "if", cond=" or ".join(["1 = 2"] * MILLON),
                                           yes=[bloque(2, "output", expr="1", newline=True)], no=[])])])
    for h in ("tolvani_validar", "tolvani_ejecutar", "tolvani_svg"):
        medir(f"{h}: condición de 1 000 000 términos", linea(llamada(1, h, {"programa": terminos, "salida": "t.svg"})),
              1, raiz)
    for tamano in ("2000000000", "9223372036854775807", "100000 * 100000"):
        arreglo = documento([main_con([bloque(1, "declare", names="a", varType="String", isArray=True, size=tamano),
                                       bloque(2, "assign", target="a[0]", expr='"x"')])])
        medir(f"tolvani_ejecutar: arreglo de {tamano} elementos", linea(llamada(1, "tolvani_ejecutar", {
            "programa": arreglo})), 1, raiz)
    muchos = documento([main_con([bloque(i, "declare", names=f"a{i}", varType="Integer", isArray=True,
                                         size="10000000") for i in range(1000)])])
    medir("tolvani_ejecutar: 1 000 arreglos de 10 000 000", linea(llamada(1, "tolvani_ejecutar", {
        "programa": muchos})), 1, raiz)
    n, variables = programa_hasta(lambda k: documento([main_con(
        [bloque(i, "declare", names=f"v{i}", varType="Integer", isArray=False, size="") for i in range(k)])]),
        LINEA - MARGEN)
    medir(f"tolvani_ejecutar: {n} variables finales", linea(llamada(1, "tolvani_ejecutar", {
        "programa": variables, "max_pasos": MILLON})), 1, raiz)

    # Long: one text of a whole line as a literal, an input and an expected output.
    largo = "x" * (LINEA - 2 * MARGEN)
    literal = documento([main_con([bloque(1, "output", expr='"' + largo + '"', newline=True)])])
    for h in ("tolvani_validar", "tolvani_ejecutar", "tolvani_pseudocodigo", "tolvani_svg"):
        medir(f"{h}: literal de {len(largo) >> 20} MiB", linea(llamada(1, h, {"programa": literal,
                                                                              "salida": "l.svg"})), 1, raiz)
    eco_impreso = documento([main_con([bloque(1, "declare", names="s", varType="String", isArray=False, size=""),
                                       bloque(2, "input", target="s", prompt="", required=False),
                                       bloque(3, "output", expr="s & s", newline=True)])])
    medir(f"tolvani_ejecutar: una entrada de {len(largo) >> 20} MiB, impresa dos veces", linea(llamada(
        1, "tolvani_ejecutar", {"programa": eco_impreso, "entradas": [largo]})), 1, raiz)
    medir(f"tolvani_probar_casos: salida esperada de {len(largo) >> 20} MiB", linea(llamada(
        1, "tolvani_probar_casos", {"programa": eco_impreso, "casos": [{"entradas": ["x"], "salida_esperada": [largo]}]})),
        1, raiz)
    imprime = documento([main_con([
        bloque(1, "declare", names="s", varType="String", isArray=False, size=""),
        bloque(2, "declare", names="i", varType="Integer", isArray=False, size=""),
        bloque(3, "assign", target="s", expr='"a"'),
        bloque(4, "for", variable="i", **{"from": "1"}, to="20", step="1",
               body=[bloque(5, "assign", target="s", expr="s & s")]),
        bloque(6, "while", cond="verdadero", body=[bloque(7, "output", expr="s", newline=True)])])])
    medir("tolvani_ejecutar: un texto de 1 MiB impreso sin fin", linea(llamada(1, "tolvani_ejecutar", {
        "programa": imprime, "max_pasos": MILLON})), 1, raiz)

    # Many: batches of 10 000 runs, writes and images of inline programs, as
    # many cases as a line holds, a folder of 100 000 programs, a million keys.
    pequeno = documento([main_con([bloque(i, "output", expr=f"{i} * 2", newline=True) for i in range(60)])])
    texto_pequeno = linea(pequeno)
    for h, extra in (("tolvani_ejecutar", lambda i: {}), ("tolvani_guardar", lambda i: {"ruta": f"g/{i}.tolvani"}),
                     ("tolvani_svg", lambda i: {"salida": f"s/{i}.svg"}),
                     ("tolvani_probar_casos", lambda i: {"casos": [{"entradas": [], "contiene": "2"}] * 10})):
        mensajes = ",".join(linea(llamada(i, h, dict(extra(i), programa=pequeno))) for i in range(10000))
        medir(f"lote de 10 000 {h} ({len(texto_pequeno) >> 10} KiB cada uno)", "[" + mensajes + "]", None, raiz,
              lambda l: f"({len(l)} líneas)")
    for carpeta in ("g", "s"):
        ruta = os.path.join(raiz, carpeta)
        if os.path.isdir(ruta):
            print(f"      {carpeta}/: {len(os.listdir(ruta))} archivos escritos")
            shutil.rmtree(ruta)
    todas = []
    for i in range(1000):
        todas += [llamada(10 * i, "tolvani_guia", {}), llamada(10 * i + 1, "tolvani_validar", {"programa": pequeno}),
                  llamada(10 * i + 2, "tolvani_ejecutar", {"programa": pequeno}),
                  llamada(10 * i + 3, "tolvani_probar_casos", {"programa": pequeno, "casos": [{"entradas": []}]}),
                  llamada(10 * i + 4, "tolvani_guardar", {"programa": pequeno, "ruta": "m.tolvani"}),
                  llamada(10 * i + 5, "tolvani_leer", {"ruta": "m.tolvani"}),
                  llamada(10 * i + 6, "tolvani_listar", {}),
                  llamada(10 * i + 7, "tolvani_pseudocodigo", {"programa": pequeno}),
                  llamada(10 * i + 8, "tolvani_svg", {"programa": pequeno, "salida": "m.svg"}),
                  {"jsonrpc": "2.0", "id": 10 * i + 9, "method": "ping"}]
    medir("lote de 10 000: las diez herramientas mil veces", "[" + ",".join(linea(m) for m in todas) + "]", None,
          raiz, lambda l: f"({len(l)} líneas)")
    for x in ("m.tolvani", "m.svg"):
        if os.path.exists(os.path.join(raiz, x)):
            os.remove(os.path.join(raiz, x))
    caso = {"entradas": ["1"] * 100, "salida_esperada": ["2"] * 100}
    n, _ = programa_hasta(lambda k: llamada(1, "tolvani_probar_casos", {"programa": pequeno, "casos": [caso] * k}),
                          LINEA - MARGEN)
    medir(f"tolvani_probar_casos: {n} casos de 100 entradas", linea(llamada(1, "tolvani_probar_casos", {
        "programa": pequeno, "casos": [caso] * n})), 1, raiz)
    carpeta = os.path.join(raiz, "muchos")
    os.mkdir(carpeta)
    for i in range(100_000):
        with open(os.path.join(carpeta, f"p{i}.tolvani"), "w") as f:
            f.write(texto_pequeno)
    medir("tolvani_listar: una carpeta de 100 000 programas", linea(llamada(1, "tolvani_listar", {
        "carpeta": "muchos"})), 1, raiz)
    shutil.rmtree(carpeta)
    claves = {f"k{i}": i for i in range(MILLON)}
    for h, args in (("tolvani_ejecutar", {"programa": pequeno}), ("tolvani_guia", {})):
        medir(f"{h}: 1 000 000 claves de más", linea(llamada(1, h, dict(claves, **args))), 1, raiz)
    bloque_raro = documento([main_con([dict(bloque(1, "comment", text="x"), **claves)])])
    medir("tolvani_validar: un bloque con 1 000 000 campos de más", linea(llamada(1, "tolvani_validar", {
        "programa": bloque_raro})), 1, raiz)


def main():
    raiz = tempfile.mkdtemp(prefix="formas-")
    try:
        correr(raiz)
    finally:
        shutil.rmtree(raiz, ignore_errors=True)


if __name__ == "__main__":
    main()
