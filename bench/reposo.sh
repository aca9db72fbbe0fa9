#!/usr/bin/env bash
# The editor at rest: the share of one core the real window takes, idle and
# in front, with (1) the example program, (2) a generated program of about
# 870 000 blocks in one function (a 61 MB document, near the size limit),
# (3) a finished run whose console holds one output of 100 000 characters.
# Under a virtual X server of its own with Mesa's software renderer; the
# process's CPU time over 20 s once it settled. Figures vary with the machine.
# Usage: bench/reposo.sh [carpeta de compilación]   (default: a Release build in build-bench-lienzo)
set -euo pipefail
cd "$(dirname "$0")/.."
construccion=${1:-build-bench-lienzo}
if [ -z "${1:-}" ]; then
  cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$construccion" --target bench_ventana_lienzo tolvani -- -j3 >/dev/null
fi
for p in Xvfb xdotool; do
  command -v "$p" >/dev/null || { echo "Falta $p: sin cifras"; exit 0; }
done
. scripts/xvfb_comun.sh
arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó" >&2; exit 1; }

"$construccion"/bench/lienzo/bench_ventana_lienzo --escribir "$TMP/grande.tolvani" 870000
# One output of 100 000 characters: 1 000 words of 99 letters and a blank.
cat >"$TMP/salida.tolvani" <<'FIN'
{"format":"tolvani","version":1,"title":"Salida larga","functions":[{"id":"fmain","name":"Main","body":[
{"id":"d1","type":"declare","names":"s","varType":"String","isArray":false,"size":""},
{"id":"d2","type":"declare","names":"i","varType":"Integer","isArray":false,"size":""},
{"id":"a0","type":"assign","target":"s","expr":"\"\""},
{"id":"p1","type":"for","variable":"i","from":"1","to":"1000","step":"1","body":[
{"id":"a1","type":"assign","target":"s","expr":"s & \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy \""}]},
{"id":"o1","type":"output","expr":"s"}]}]}
FIN

# $1 document ("" for none), $2 key pressed once it is open ("" for none),
# $3 what it measures.
en_reposo() {
  mkdir -p "$TMP/config$4/tolvani"
  echo '{"velocidad": 4, "fijo_izq": true, "fijo_der": true}' >"$TMP/config$4/tolvani/ajustes.json"
  XDG_CONFIG_HOME="$TMP/config$4" "$construccion"/src/main/tolvani $1 >/dev/null 2>&1 &
  APID=$!
  local wid
  wid=$(ventana_de "$APID" Tolvani)
  [ -n "$wid" ] || { echo "La ventana no apareció" >&2; exit 1; }
  # Opened once the title names the document.
  local nombre
  nombre=$(basename "${1:-Tolvani}" .tolvani)
  for _ in $(seq 600); do xdotool getwindowname "$wid" 2>/dev/null | grep -q "$nombre" && break; sleep 0.2; done
  xdotool windowactivate "$wid" 2>/dev/null || true
  xdotool windowfocus "$wid" 2>/dev/null || true
  xdotool mousemove 700 450
  [ -n "$2" ] && { xdotool key "$2"; sleep 4; }
  xdotool mousemove 720 460
  # Settled: after the load's own work (layout, backup), three seconds in a
  # row under a tenth of a core (two minutes at most).
  local quietos=0 prev cur
  prev=$(awk '{print $14 + $15}' "/proc/$APID/stat")
  for _ in $(seq 120); do
    sleep 1
    cur=$(awk '{print $14 + $15}' "/proc/$APID/stat")
    if [ $((cur - prev)) -lt $(( $(getconf CLK_TCK) / 10 )) ]; then quietos=$((quietos + 1)); else quietos=0; fi
    prev=$cur
    [ $quietos -ge 3 ] && break
  done
  local a b t0 t1
  a=$(awk '{print $14 + $15}' "/proc/$APID/stat"); t0=$(date +%s.%N)
  sleep 20
  b=$(awk '{print $14 + $15}' "/proc/$APID/stat"); t1=$(date +%s.%N)
  awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" -v q="$3" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "En reposo, %s: %.2f %% de un núcleo\n", q, (b - a) / hz / (t1 - t0) * 100 }'
  kill "$APID"; wait "$APID" 2>/dev/null || true
  APID=""
}
en_reposo "" "" "con \"Mayor de tres\"" 1
en_reposo "$TMP/grande.tolvani" "" "con el programa de 870 000 bloques" 2
en_reposo "$TMP/salida.tolvani" F5 "con 100 000 caracteres en la consola" 3
