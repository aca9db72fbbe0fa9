#!/usr/bin/env bash
# Prints what validating a program of many functions that call one another
# costs (bench/validacion/llamadas.py: 60 000 functions and 60 000 calls
# unless FUNCIONES says otherwise; ACENTOS=1 names them "Función{k}", which
# lower-case through the full Unicode mapping): the whole process of `tolvani --validar`,
# of a protocol line asking tolvani_validar for the file followed by a ping
# on the same input (the ping waits for it), and of tolvani_listar over a
# folder holding only that file. Peak RSS, seconds and the head of the reply.
# With a window build given as the second argument it also runs the window's
# own figures (bench/validacion_ventana.sh and bench_ventana_validacion).
# Usage: bench/validacion.sh [tolvani [tolvani con ventana]]
#   Without arguments: a Release build of this tree in build-bench.
# LIMITE (seconds, 600 unless set) stops a request that takes longer.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${1:-}" ]; then
  tolvani=$(readlink -f "$1")
else
  construccion=build-bench
  cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
  cmake --build "$construccion" --target tolvani -- -j3 >/dev/null
  tolvani="$PWD/$construccion/src/main/tolvani"
fi
limite=${LIMITE:-600}
n=${FUNCIONES:-60000}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/p"
python3 bench/validacion/llamadas.py "$n" "$tmp/p/llamadas.tolvani" ${ACENTOS:+--acentos}
echo "carga: $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'programa: %d funciones y %d llamadas, %d bytes\n' "$n" "$n" "$(stat -c %s "$tmp/p/llamadas.tolvani")"

# One run of `$@` with the input $entrada: peak RSS, seconds, the head of its output.
medir() {
  local nombre=$1 entrada=$2
  shift 2
  set +e
  timeout "$limite" /usr/bin/time -f "%M %e" -o "$tmp/medida" "$@" <"$entrada" >"$tmp/salida" 2>/dev/null
  local rc=$?
  set -e
  if [ "$rc" = 124 ]; then
    printf '%-34s sin terminar en %s s\n' "$nombre" "$limite"
    return
  fi
  read -r kib segundos < <(tail -n 1 "$tmp/medida")
  printf '%-34s pico RSS %5d MiB  %7.2f s  %s\n' "$nombre" $((kib / 1024)) "$segundos" \
    "$(head -c 150 "$tmp/salida" | tr -d '\n' | tr -s ' ')"
}

medir "--validar" /dev/null "$tolvani" --validar "$tmp/p/llamadas.tolvani"
printf '%s\n%s\n' \
  '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"tolvani_validar","arguments":{"ruta":"llamadas.tolvani"}}}' \
  '{"jsonrpc":"2.0","id":2,"method":"ping"}' >"$tmp/validar.txt"
TOLVANI_RAIZ="$tmp/p" medir "tolvani_validar y un ping detrás" "$tmp/validar.txt" "$tolvani" --mcp
printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"tolvani_listar","arguments":{}}}' \
  >"$tmp/listar.txt"
TOLVANI_RAIZ="$tmp/p" medir "tolvani_listar (sólo ese archivo)" "$tmp/listar.txt" "$tolvani" --mcp

if [ -n "${2:-}" ]; then
  ventana=$(readlink -f "$2")
  banco=$(dirname "$ventana")/../../bench/validacion/bench_ventana_validacion
  echo "ventana real (bench/validacion_ventana.sh):"
  FUNCIONES=$n ACENTOS=${ACENTOS:-} bench/validacion_ventana.sh "$ventana"
  if [ -x "$banco" ]; then
    echo "marco a marco (bench_ventana_validacion):"
    # A subshell: the server's trap ends with it.
    (
      . scripts/xvfb_comun.sh
      arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó"; exit 1; }
      "$banco" "$tmp/p/llamadas.tolvani"
    )
  fi
fi
