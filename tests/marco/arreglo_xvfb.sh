#!/usr/bin/env bash
# The window stays responsive while a program fills a 1 000 000-element
# array at "Instantáneo" with the Variables tab current, folded as it starts
# and unfolded: after F5, each press of F (wide view on and off) shows on
# screen while the run is still going (its thread, "interprete", is there
# after the change is seen). The run lasts minutes, the presses seconds:
# each turn of its loop also writes a text of 1 MiB in capitals, or its
# million steps would reach the step limit within seconds, and a run ended
# there lets its thread go. A window held until the run ends never shows a
# press: the suite's timeout ends the test, and the last line printed names
# the press. How fast it answers is the array window bench's figure
# (bench/panel_derecho.sh, with the plain fill): no bound here, which a busy
# machine could break.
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
XDG_CONFIG_HOME="$TMP/config" "$TOLVANI" "$AQUI/arreglo_grande_lento.tolvani" >"$TMP/app.out" 2>&1 &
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
# Whether the run's thread is there: started by F5, gone when it ends.
corre() {
  grep -qx interprete /proc/"$APID"/task/*/comm 2>/dev/null
}
# Presses F and waits for the screen to change, then for as long as the run
# goes on; prints whether the change came while it ran.
responde() {
  local antes ahora_se_ve
  antes=$(muestra)
  xdotool key f
  while :; do
    if ahora_se_ve=$(muestra) && [ "$ahora_se_ve" != "$antes" ]; then
      # The thread there after the change was seen: it came during the run.
      if corre; then
        echo "vista durante la ejecución"
        return
      fi
      echo "vista, pero la ejecución ya había terminado"
      return 1
    fi
    kill -0 "$APID" 2>/dev/null || { echo "el editor terminó"; return 1; }
    corre || { echo "la ejecución terminó sin que se viera"; return 1; }
  done
}

xdotool key F5
# The run started: each press is seen against it.
until corre; do
  kill -0 "$APID" 2>/dev/null || { echo "FALLA: el editor terminó antes de ejecutar"; exit 1; }
  sleep 0.1
done
echo "bien: la ejecución empezó"
ronda() {
  local que=$1 n=$2 i r
  for i in $(seq "$n"); do
    echo "$que, pulsación $i…"
    if r=$(responde); then
      echo "bien: $que, pulsación $i $r"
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
