#!/usr/bin/env bash
# Screenshots of the canvas with the fixture that holds every block kind, in
# the light and the dark theme, under a virtual X server of its own (software
# OpenGL): docs/lienzo_claro.png and docs/lienzo_oscuro.png. Then, in both
# themes, a run's overlays: a run paused at a breakpoint with "Depurar" and
# the counts on (docs/lienzo_ejecucion_*.png), a block with a validation
# finding, selected through the status bar's error count
# (docs/lienzo_hallazgo_*.png), and a failed run (docs/lienzo_fallo_*.png).
# Probes flat fills inside the boxes and prints them; exits 1 when one differs.
# Usage: scripts/captura_lienzo.sh [ruta de tolvani] [carpeta de salida]
set -euo pipefail
cd "$(dirname "$0")/.."

TOLVANI=${1:-build/src/main/tolvani}
SALIDA=${2:-docs}
DATOS=$PWD/tests/lienzo/datos
FIXTURE=$DATOS/todos_los_bloques.tolvani
for p in Xvfb xdotool import convert; do
  command -v "$p" >/dev/null || { echo "Falta $p (scripts/instalar_dependencias.sh lo instala)" >&2; exit 1; }
done
[ -x "$TOLVANI" ] || { echo "No existe $TOLVANI: compile primero (scripts/compilar.sh)" >&2; exit 1; }

. scripts/xvfb_comun.sh

arrancar_xvfb 1600x1800x24 || { echo "Xvfb no arrancó" >&2; exit 1; }

# Probes: x y (window pixels, inside flat fills away from captions and
# outlines), what they show, light colour, dark colour.
SONDAS=(
  "690 169 inicio 000000 26302a"
  "690 268 declarar f0f8fc 10282e"
  "690 353 declarar_arreglo f0f8fc 10282e"
  "690 446 si fcf8f0 2c2912"
  "829 512 leer_requerido f1f9f4 132d1c"
  "530 512 leer_opcional f1f9f4 132d1c"
  "829 633 mientras fef5f0 312213"
  "530 881 hacer fef5f0 312213"
  "530 628 para fef5f0 312213"
  "829 728 asignar f0f8fc 10282e"
  "829 892 llamar fdf2f7 2f1b22"
  "530 1072 escribir f1f9f4 132d1c"
  "690 1218 vacio f1f9f4 132d1c"
  "690 1303 comentario ffffff 121914"
  "690 1389 fin 000000 26302a"
  "330 1500 lienzo fafbfa 0e1410"
)


fallos=0
for tema in claro oscuro; do
  mkdir -p "$TMP/$tema/tolvani"
  oscuro=false
  [ "$tema" = oscuro ] && oscuro=true
  printf '{\n  "oscuro": %s\n}' "$oscuro" >"$TMP/$tema/tolvani/ajustes.json"
  XDG_CONFIG_HOME="$TMP/$tema" "$TOLVANI" "$FIXTURE" >"$TMP/salida.txt" 2>&1 &
  APID=$!
  WID=$(ventana_de "$APID" Tolvani)
  [ -n "$WID" ] || { echo "La ventana no apareció:" >&2; cat "$TMP/salida.txt" >&2; exit 1; }
  # Tall enough for the whole diagram at zoom 1 (no window manager: the
  # resize is taken as asked).
  xdotool windowmove "$WID" 0 0 windowsize "$WID" 1440 1700
  sleep 2
  # A frame is drawn on input: the pointer rests on the canvas, left of the
  # diagram, so the insertion handles show and no box is hovered.
  xdotool mousemove 420 700 mousemove 421 701
  sleep 4
  mkdir -p "$SALIDA"
  png="$SALIDA/lienzo_$tema.png"
  import -window "$WID" "$png"
  echo "Captura: $png"
  sondear "$png" "$tema" "${SONDAS[@]}"
  kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null || true
  APID=""
done
# One scene of a run: opens `archivo` in theme `tema` in a 1440 × `alto`
# window, does `accion` (a function name), takes docs/lienzo_`nombre`_`tema`.png
# and probes it with the probes given after the first four arguments.
escena() {
  local nombre=$1 archivo=$2 alto=$3 accion=$4
  shift 4
  local oscuro=false
  [ "$tema" = oscuro ] && oscuro=true
  # The fastest speed reaches the breakpoint at once.
  mkdir -p "$TMP/$tema/tolvani"
  printf '{\n  "oscuro": %s,\n  "velocidad": 4,\n  "depurar": true\n}' "$oscuro" >"$TMP/$tema/tolvani/ajustes.json"
  XDG_CONFIG_HOME="$TMP/$tema" "$TOLVANI" "$archivo" >"$TMP/salida.txt" 2>&1 &
  APID=$!
  WID=$(ventana_de "$APID" Tolvani)
  [ -n "$WID" ] || { echo "La ventana no apareció:" >&2; cat "$TMP/salida.txt" >&2; exit 1; }
  xdotool windowmove "$WID" 0 0 windowsize "$WID" 1440 "$alto"
  sleep 1
  xdotool mousemove 420 500 mousemove 421 501
  sleep 1
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  "$accion"
  # The pointer leaves the canvas for the footer: no handles, no hover.
  xdotool mousemove 400 $((alto - 10)) mousemove 401 $((alto - 11))
  sleep 2
  local png="$SALIDA/lienzo_${nombre}_$tema.png"
  import -window "$WID" "$png"
  echo "Captura: $png"
  sondear "$png" "$tema" "$@"
  kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null || true
  APID=""
}

# F5 runs to the breakpoint in the loop's "yes" branch (i = 2).
correr_hasta_el_punto() {
  xdotool key F5
  sleep 4
}
# A click on the status bar's error count selects the faulty block.
elegir_hallazgo() {
  # Press and release in separate frames, as a hand does.
  xdotool mousemove "$X_ERRORES" "$Y_ERRORES"
  sleep 0.5
  xdotool mousedown 1
  sleep 0.5
  xdotool mouseup 1
  sleep 1
}
correr_hasta_fallar() {
  xdotool key F5
  sleep 3
}

X_ACTUAL=696 Y_ACTUAL=812 X_FALLO=588 Y_FALLO=440 X_ERRORES=1282 Y_ERRORES=682
for tema in claro oscuro; do
  escena ejecucion "$DATOS/depuracion.tolvani" 1100 correr_hasta_el_punto \
    "$X_ACTUAL $Y_ACTUAL actual_en_pausa d3f9de 10341d"
  escena hallazgo "$DATOS/hallazgo.tolvani" 700 elegir_hallazgo
  escena fallo "$DATOS/fallo.tolvani" 700 correr_hasta_fallar \
    "$X_FALLO $Y_FALLO actual_fallido fee2e2 3b1313"
done
[ "$fallos" -eq 0 ]
