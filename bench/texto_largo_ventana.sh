#!/usr/bin/env bash
# The window's memory around a run of the appending program of
# bench/texto_largo.sh at "Instantáneo" with the Traza tab open, under a
# virtual X server: its resident set before F5, its peak while the run goes,
# once the run has ended, and after ⇧F5 (the stop). Figures, not a test.
# Usage: bench/texto_largo_ventana.sh <tolvani with its window> [foto_ventana]
# CAPTURA=name also keeps name.antes.png and name.fin.png (the screen before
# F5 and once the run has ended). OSCURO=1: the dark theme; ANCHO, ALTO and
# TRAZA_X, TRAZA_Y: another window size and where its Traza tab is.
set -uo pipefail
TOLVANI=${1:?uso: texto_largo_ventana.sh <ruta de tolvani> [foto_ventana]}
[ $# -ge 2 ] && export FOTO_VENTANA=$2
AQUI=$(dirname "$(readlink -f "$0")")
. "$AQUI/../scripts/xvfb_comun.sh"
arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó"; exit 1; }
mkdir -p "$TMP/config/tolvani"
printf '{\n  "oscuro": %s,\n  "velocidad": 4\n}' "$([ -n "${OSCURO:-}" ] && echo true || echo false)" \
  >"$TMP/config/tolvani/ajustes.json"
XDG_CONFIG_HOME="$TMP/config" "$TOLVANI" "$AQUI/memoria/anexar_texto.tolvani" >"$TMP/app.out" 2>&1 &
APID=$!
WID=$(ventana_de "$APID" 'Anexar')
[ -n "$WID" ] || { echo "la ventana no apareció"; cat "$TMP/app.out"; exit 1; }
xdotool windowsize --sync "$WID" "${ANCHO:-1440}" "${ALTO:-900}" 2>/dev/null || true
xdotool windowfocus --sync "$WID" 2>/dev/null || true
sleep 2
# The Traza tab of the right panel.
xdotool mousemove "${TRAZA_X:-1207}" "${TRAZA_Y:-82}" click 1
sleep 1
xdotool mousemove 700 450
[ -n "${CAPTURA:-}" ] && "$FOTO" tomar root "$CAPTURA.antes.png" >/dev/null 2>&1

rss() { awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$APID/status"; }
antes=$(rss)
xdotool key F5
t0=$(date +%s)
# The run has ended once the window spends no processor time for 3 s.
esperar_fin_de_corrida "$APID" "$antes" || { echo "la ventana terminó"; exit 1; }
pico=$PICO
final=$(rss)
[ -n "${CAPTURA:-}" ] && "$FOTO" tomar root "$CAPTURA.fin.png" >/dev/null 2>&1
segundos=$(( $(date +%s) - t0 ))
xdotool key shift+F5
sleep 3
despues=$(rss)
printf 'ventana: antes %d MiB  pico %d MiB  al terminar %d MiB  tras detener %d MiB  (%d s)\n' \
  "$antes" "$pico" "$final" "$despues" "$segundos"
