#!/usr/bin/env bash
# The window stays responsive while a program fills a 1 000 000-element
# array at "Instantáneo" with the Variables tab current, folded as it starts
# and unfolded: after F5, each press of F (wide view on and off) shows on
# screen, at every moment of the run. The bound, 6 s, tells a window that
# stopped answering from one slowed by a busy machine (the suite runs window
# tests side by side on the software renderer); how fast it answers is the
# array window bench's figure (bench/panel_derecho.sh).
# Usage: arreglo_xvfb.sh <tolvani>
set -uo pipefail

TOLVANI=${1:?uso: arreglo_xvfb.sh <ruta de tolvani>}
for p in Xvfb xdotool; do
  command -v "$p" >/dev/null || { echo "falta $p: prueba omitida"; exit 77; }
done
AQUI=$(dirname "$(readlink -f "$0")")
. "$AQUI/../../scripts/xvfb_comun.sh"
fallos=0

arrancar_xvfb 1600x1000x24 || { echo "FALLA: Xvfb no arrancó"; exit 1; }
mkdir -p "$TMP/config/tolvani"
printf '{\n  "velocidad": 4\n}' >"$TMP/config/tolvani/ajustes.json"
XDG_CONFIG_HOME="$TMP/config" "$TOLVANI" "$AQUI/arreglo_grande.tolvani" >"$TMP/app.out" 2>&1 &
APID=$!
WID=$(ventana_de "$APID" 'Arreglo grande')
[ -n "$WID" ] || { echo "FALLA: la ventana no apareció"; cat "$TMP/app.out"; exit 1; }
xdotool windowsize --sync "$WID" 1440 900 2>/dev/null || true
xdotool windowfocus --sync "$WID" 2>/dev/null || true
xdotool mousemove 700 450 mousemove 702 452
sleep 2

# A few pixels where the right panel is, and the canvas in the wide view.
# Only those pixels are read, so that the probe itself is quick.
muestra() {
  "$FOTO" pixeles root 1300 160 1200 300 1380 420 2>/dev/null
}
LIMITE=6.0
# Presses F and waits up to LIMITE for the screen to change; prints the wait.
responde() {
  local antes t0 ahora ahora_se_ve
  antes=$(muestra)
  t0=$(date +%s.%N)
  xdotool key f
  while :; do
    ahora=$(date +%s.%N)
    # The screenshot taken after `ahora` shows the screen as it was then
    # or later: a change seen there came within (its end − t0).
    if ahora_se_ve=$(muestra) && [ "$ahora_se_ve" != "$antes" ]; then
      ahora=$(date +%s.%N)
      awk -v a="$t0" -v b="$ahora" 'BEGIN {printf "%.2f s", b - a}'
      awk -v a="$t0" -v b="$ahora" -v l="$LIMITE" 'BEGIN {exit !(b - a <= l)}'
      return
    fi
    if awk -v a="$t0" -v b="$ahora" -v l="$LIMITE" 'BEGIN {exit !(b - a > l)}'; then
      echo "nada tras $LIMITE s"
      return 1
    fi
  done
}

xdotool key F5
ronda() {
  local que=$1 n=$2 i r
  for i in $(seq "$n"); do
    if r=$(responde); then
      echo "bien: $que, pulsación $i respondida en $r"
    else
      echo "FALLA: $que, pulsación $i: $r"
      fallos=$((fallos + 1))
    fi
    sleep 0.3
  done
}
ronda "arreglo plegado" 8
# Unfold the array: the length and its caret at the right end of its row.
xdotool mousemove 1340 158 click 1
sleep 1
xdotool mousemove 700 450
sleep 1
# The first chips' fill, left of their texts.
chips=$("$FOTO" pixeles root 1073 181 1073 204)
if [ "$chips" = "f2f3f2 f2f3f2" ]; then
  echo "bien: arreglo desplegado"
else
  echo "FALLA: el arreglo no se desplegó ($chips)"
  fallos=$((fallos + 1))
fi
ronda "arreglo desplegado" 8
kill -0 "$APID" 2>/dev/null || { echo "FALLA: el editor terminó"; fallos=$((fallos + 1)); }
[ "$fallos" -eq 0 ] && echo "todo bien" || echo "$fallos fallos"
[ "$fallos" -eq 0 ]
