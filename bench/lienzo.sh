#!/usr/bin/env bash
# Canvas figures: the painter without GL and the layout cache; then, under a
# virtual X server of its own with Mesa's software renderer, the real
# window's frame time and the editor's resident memory at rest with the
# generated 2 000-block function open.
# Usage: bench/lienzo.sh [carpeta de compilación]   (default: a Release build in build-bench-lienzo)
set -euo pipefail
cd "$(dirname "$0")/.."
construccion=${1:-build-bench-lienzo}
if [ -z "${1:-}" ]; then
  cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$construccion" --target bench_pintor bench_ventana_lienzo tolvani -- -j3 >/dev/null
fi
"$construccion"/bench/lienzo/bench_pintor

for p in Xvfb; do
  command -v "$p" >/dev/null || { echo "Falta $p: sin cifras de la ventana"; exit 0; }
done
. scripts/xvfb_comun.sh
arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó" >&2; exit 1; }

"$construccion"/bench/lienzo/bench_ventana_lienzo
# The same with the grid drawn as before, a circle per dot, for comparison.
"$construccion"/bench/lienzo/bench_ventana_lienzo --puntos

# Resident memory of the editor at rest: the example program, then the
# generated 2 000-block function.
"$construccion"/bench/lienzo/bench_ventana_lienzo --escribir "$TMP/grande.tolvani"
rss() {
  mkdir -p "$TMP/config$2"
  XDG_CONFIG_HOME="$TMP/config$2" "$construccion"/src/main/tolvani $1 >/dev/null 2>&1 &
  APID=$!
  sleep 4
  xdotool mousemove 700 450 mousemove 702 452 2>/dev/null || true
  sleep 2
  awk '/^VmRSS/ {printf "%.0f MB", $2 / 1024}' "/proc/$APID/status"
  kill "$APID"; wait "$APID" 2>/dev/null || true
  APID=""
}
echo "Memoria residente en reposo: ventana con \"Mayor de tres\" $(rss "" 1), con la función de 2 000 bloques $(rss "$TMP/grande.tolvani" 2)"
