#!/usr/bin/env bash
# The editor window with a program of many functions that call one another
# (bench/validacion/llamadas.py, 60 000 unless FUNCIONES says otherwise;
# ACENTOS=1: names with accents),
# under a virtual X server of its own with Mesa's software renderer: how long
# the window takes to show the program once started, and what one edit costs
# (a click selects the call block of Main, then Ctrl+D duplicates it and
# Ctrl+Z takes it back). For each: the wall time until the window falls idle
# (the last tenth of a second in which it used the processor) and the
# processor time it spent meanwhile, the renderer's threads and the backup
# written 0.8 s after an edit included. Figures, not a test; they vary with
# the machine and its load (printed first); a tenth of a second is the
# resolution.
# Usage: bench/validacion_ventana.sh <tolvani with its window>
# CAPTURA=name.png keeps a screenshot of the end.
set -uo pipefail
TOLVANI=${1:?uso: validacion_ventana.sh <ruta de tolvani con ventana>}
AQUI=$(dirname "$(readlink -f "$0")")
for p in Xvfb xdotool python3 bc; do
  command -v "$p" >/dev/null || { echo "Falta $p: sin cifras"; exit 0; }
done
. "$AQUI/../scripts/xvfb_comun.sh"
arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó"; exit 1; }
n=${FUNCIONES:-60000}
python3 "$AQUI/validacion/llamadas.py" "$n" "$TMP/llamadas.tolvani" ${ACENTOS:+--acentos}
echo "carga: $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'programa: %d funciones y %d llamadas, %d bytes\n' "$n" "$n" "$(stat -c %s "$TMP/llamadas.tolvani")"
mkdir -p "$TMP/config/tolvani"
echo '{"fijo_izq": true, "fijo_der": true}' >"$TMP/config/tolvani/ajustes.json"

ticks() { awk '{print $14 + $15}' "/proc/$APID/stat" 2>/dev/null || echo 0; }
# Seconds since boot: a clock that jumps with no change of the wall clock.
ahora() { cut -d" " -f1 /proc/uptime; }
# From $1 (a time) and $2 (ticks then): waits until the window is idle
# again (1.5 s in a row with at most three ticks, 30 ms, of processor time in
# each tenth of a second: the idle window wakes now and then to draw a
# frame) and prints the time to its last busy tenth and the processor time
# until then. At most LIMITE s (600 unless set).
hasta_quieto() {
  local desde=$1 ticks0=$2 ultimo=$1 ticks_ultimo=$2 previo quietos=0 t c
  previo=$(ticks)
  while [ "$quietos" -lt 15 ]; do
    sleep 0.1
    kill -0 "$APID" 2>/dev/null || { echo "la ventana terminó"; exit 1; }
    t=$(ahora)
    c=$(ticks)
    if [ $((c - previo)) -gt 3 ]; then
      quietos=0
      ultimo=$t
      ticks_ultimo=$c
    else
      quietos=$((quietos + 1))
    fi
    previo=$c
    if [ "$(echo "$t - $desde > ${LIMITE:-600}" | bc)" = 1 ]; then echo "más de ${LIMITE:-600} s"; return; fi
  done
  printf '%6.2f s hasta quedar quieta, %6.2f s de procesador\n' "$(echo "$ultimo - $desde" | bc)" \
    "$(echo "($ticks_ultimo - $ticks0) / $(getconf CLK_TCK)" | bc -l)"
}

t0=$(ahora)
XDG_CONFIG_HOME="$TMP/config" "$TOLVANI" "$TMP/llamadas.tolvani" >"$TMP/app.out" 2>&1 &
APID=$!
WID=$(ventana_de "$APID" 'Tolvani|Llamadas')
[ -n "$WID" ] || { echo "la ventana no apareció"; cat "$TMP/app.out"; exit 1; }
xdotool windowsize --sync "$WID" 1440 900 2>/dev/null || true
printf '%-22s' "abrir:"
hasta_quieto "$t0" 0
xdotool windowfocus --sync "$WID" 2>/dev/null || true
# The call block of Main, in the middle of the canvas at 100 %.
xdotool mousemove 637 275 click 1
sleep 0.5
hasta_quieto "$(ahora)" "$(ticks)" >/dev/null
for tecla in ctrl+d ctrl+z; do
  c=$(ticks)
  t=$(ahora)
  xdotool key "$tecla"
  printf '%-22s' "$tecla (edición):"
  hasta_quieto "$t" "$c"
done
if [ -n "${CAPTURA:-}" ]; then "$FOTO" tomar root "$CAPTURA" >/dev/null 2>&1; fi
