#!/usr/bin/env bash
# The window's resident set (VmRSS) around runs of a text of 1 MiB carried
# down 250 calls, each adding a character (bench/memoria/
# texto_en_recursion.tolvani), at "Instantáneo" with the Variables tab
# open, under a virtual X server at 1440 × 900: before F5, then once each
# run has ended (the window spends no processor time for 3 s), run after
# run. Figures, not a test.
# Usage: bench/memoria_ventana.sh <tolvani with its window> [runs, 5]
# CAPTURA=name also keeps name.N.png, the screen once run N has ended.
set -uo pipefail
TOLVANI=${1:?uso: memoria_ventana.sh <ruta de tolvani> [corridas]}
CORRIDAS=${2:-5}
AQUI=$(dirname "$(readlink -f "$0")")
. "$AQUI/../scripts/xvfb_comun.sh"
arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó"; exit 1; }
mkdir -p "$TMP/config/tolvani"
printf '{\n  "velocidad": 4\n}' >"$TMP/config/tolvani/ajustes.json"
XDG_CONFIG_HOME="$TMP/config" "$TOLVANI" "$AQUI/memoria/texto_en_recursion.tolvani" >"$TMP/app.out" 2>&1 &
APID=$!
WID=$(ventana_de "$APID" 'Texto en recursión')
[ -n "$WID" ] || { echo "la ventana no apareció"; cat "$TMP/app.out"; exit 1; }
xdotool windowsize --sync "$WID" 1440 900 2>/dev/null || true
xdotool windowfocus --sync "$WID" 2>/dev/null || true
xdotool mousemove 700 450
sleep 2

rss() { awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$APID/status"; }
printf 'ventana: antes %d MiB\n' "$(rss)"
for n in $(seq "$CORRIDAS"); do
  xdotool key F5
  t0=$(date +%s)
  esperar_fin_de_corrida "$APID" || { echo "la ventana terminó"; exit 1; }
  pico=$PICO
  # A frame to draw the end, should the last one have come before it.
  xdotool mousemove 701 451 mousemove 700 450
  sleep 0.5
  [ -n "${CAPTURA:-}" ] && "$FOTO" tomar root "$CAPTURA.$n.png" >/dev/null 2>&1
  printf 'corrida %d: pico %d MiB, al terminar %d MiB (%d s)\n' "$n" "$pico" "$(rss)" $(( $(date +%s) - t0 ))
done
