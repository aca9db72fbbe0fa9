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
# A device is refused at once, without a read, also under a memory limit (not
# for a sanitizer build, which reserves far more address space); /dev/ptmx
# would block a read forever (timeout: a watchdog, not a measure).
limite=2000000
if nm "$T" 2>/dev/null | grep -q __asan_init; then limite=unlimited; fi
for dispositivo in /dev/zero /dev/ptmx; do
  [ -e "$dispositivo" ] || continue
  salida=$( (ulimit -v "$limite"; timeout 20 "$T" --validar "$dispositivo") 2>&1 ); rc=$?
  [ "$rc" -eq 1 ] && [ "$salida" = '{"errores":[{"error":"No se pudo leer '"$dispositivo"': No es un archivo regular"}],"valido":false}' ] \
    || { echo "FALLO: --validar $dispositivo -> $rc: $salida"; fallos=1; }
done
# Standard input (a pipe or a redirected file) and process substitution are read.
for forma in tuberia redireccion sustitucion; do
  case $forma in
    tuberia) salida=$(cat "$D/hola.tolvani" | timeout 20 "$T" --validar /dev/stdin 2>&1); rc=$? ;;
    redireccion) salida=$(timeout 20 "$T" --validar /dev/stdin < "$D/hola.tolvani" 2>&1); rc=$? ;;
    sustitucion) salida=$(timeout 20 "$T" --validar <(cat "$D/hola.tolvani") 2>&1); rc=$? ;;
  esac
  [ "$rc" -eq 0 ] && case "$salida" in *'"valido": true'*) true ;; *) false ;; esac \
    || { echo "FALLO: --validar por $forma -> $rc: $salida"; fallos=1; }
done
# A protocol line that is not UTF-8 gets the parse error; the next request is answered.
salida=$(printf '\xff\n{"jsonrpc":"2.0","id":1,"method":"ping"}\n' | "$T" --mcp 2>/dev/null)
esperada=$(printf '%s\n%s' '{"error":{"code":-32700,"message":"JSON inválido: expected value at line 1 column 1"},"id":null,"jsonrpc":"2.0"}' '{"id":1,"jsonrpc":"2.0","result":{}}')
[ "$salida" = "$esperada" ] || { echo "FALLO: línea no UTF-8 -> $salida"; fallos=1; }
# A FIFO with no writer is answered at once by the real executable, from the
# command line and from the protocol server's tools (timeout: a watchdog
# against a hang, not a measure).
tubos=$(mktemp -d); mkfifo "$tubos/tubo.tolvani"
salida=$(timeout 20 "$T" --validar "$tubos/tubo.tolvani" 2>&1); rc=$?
[ "$rc" -eq 1 ] && [ "$salida" = '{"errores":[{"error":"No se pudo leer '"$tubos"'/tubo.tolvani: No es un archivo regular"}],"valido":false}' ] \
  || { echo "FALLO: --validar de una FIFO -> $rc: $salida"; fallos=1; }
for herramienta in tolvani_leer tolvani_abrir; do
  salida=$(printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"'"$herramienta"'","arguments":{"ruta":"tubo.tolvani"}}}' \
    | TOLVANI_RAIZ="$tubos" timeout 20 "$T" --mcp 2>/dev/null); rc=$?
  case "$salida" in
    *'No se pudo leer '*'tubo.tolvani: No es un archivo regular'*'"isError":true'*) ;;
    *) echo "FALLO: $herramienta de una FIFO -> $rc: $salida"; fallos=1 ;;
  esac
done
rm -rf "$tubos"
exit $fallos
