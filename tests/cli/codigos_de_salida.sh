#!/usr/bin/env bash
# Exit codes and streams of the real executable.
set -u
T="$1"; D="$2"; fallos=0
espera() {  # espera CODIGO comando...
    local codigo=$1; shift
    "$@" >/dev/null 2>&1; local rc=$?
    if [ "$rc" -ne "$codigo" ]; then echo "FALLO: $* -> $rc (se esperaba $codigo)"; fallos=1; fi
}
espera 0 "$T" --ayuda
espera 0 "$T" --help
espera 2 "$T" --validar
espera 1 "$T" --validar "$D/vacio.tolvani"
espera 0 "$T" --validar "$D/hola.tolvani"
espera 1 "$T" --validar "$D/hallazgos.tolvani"
espera 0 "$T" --ejecutar "$D/hola.tolvani"
espera 1 "$T" --ejecutar "$D/doble.tolvani"
espera 0 "$T" --pseudocodigo "$D/hallazgos.tolvani"
[ "$("$T" --validar 2>&1 >/dev/null)" = "Falta el archivo .tolvani (tolvani --ayuda)" ] || { echo "FALLO: texto de archivo faltante"; fallos=1; }
[ -z "$("$T" --validar 2>/dev/null)" ] || { echo "FALLO: stdout no vacío"; fallos=1; }
exit $fallos
