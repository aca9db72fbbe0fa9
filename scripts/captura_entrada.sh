#!/usr/bin/env bash
# Screenshots of the input box beside a waiting input block and of the
# canvas header, in the light and the dark theme, under a virtual X server
# of its own (software OpenGL). A run of tests/lienzo/datos/entrada_en_funcion
# is started with F5 at the instant speed; it follows into "preguntar" and
# waits at its text input (docs/entrada_texto_TEMA.png, the header in its
# full form); the answer "Ana" and Enter bring the Boolean input
# (docs/entrada_logico_TEMA.png); a narrow window shows the compact header
# (docs/cabecera_compacta_TEMA.png); the smallest window with the block
# near the canvas's bottom keeps the box whole (docs/entrada_abajo_TEMA.png).
# Then probes flat fills and prints them;
# exits 1 when one differs.
# Usage: scripts/captura_entrada.sh [ruta de tolvani] [carpeta de salida]
set -euo pipefail
cd "$(dirname "$0")/.."

TOLVANI=${1:-build/src/main/tolvani}
SALIDA=${2:-docs}
FIXTURE=$PWD/tests/lienzo/datos/entrada_en_funcion.tolvani
for p in Xvfb xdotool import convert; do
  command -v "$p" >/dev/null || { echo "Falta $p (scripts/instalar_dependencias.sh lo instala)" >&2; exit 1; }
done
[ -x "$TOLVANI" ] || { echo "No existe $TOLVANI: compile primero (scripts/compilar.sh)" >&2; exit 1; }

. scripts/xvfb_comun.sh

arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó" >&2; exit 1; }

fallos=0
# Input reaches the window only with the focus; a frame is drawn on input.
despertar() {
  xdotool mousemove 60 860 mousemove 61 861
  sleep 3
}

for tema in claro oscuro; do
  mkdir -p "$TMP/$tema/tolvani"
  oscuro=false
  [ "$tema" = oscuro ] && oscuro=true
  # Speed 4: "Instantáneo", so F5 reaches the input at once.
  printf '{\n  "oscuro": %s,\n  "velocidad": 4\n}' "$oscuro" >"$TMP/$tema/tolvani/ajustes.json"
  XDG_CONFIG_HOME="$TMP/$tema" "$TOLVANI" "$FIXTURE" >"$TMP/salida.txt" 2>&1 &
  APID=$!
  WID=$(ventana_de "$APID" Tolvani)
  [ -n "$WID" ] || { echo "La ventana no apareció:" >&2; cat "$TMP/salida.txt" >&2; exit 1; }
  # Wide enough for the header's full form.
  xdotool windowmove "$WID" 0 0 windowsize "$WID" 1600 1000
  sleep 1
  xdotool windowfocus "$WID"
  despertar
  xdotool key F5
  despertar
  mkdir -p "$SALIDA"

  png="$SALIDA/entrada_texto_$tema.png"
  import -window "$WID" "$png"
  echo "Captura: $png"
  sondear "$png" "$tema" \
    "766 438 bloque_en_espera fef3c7 3a2a08" \
    "1037 455 caja_de_entrada ffffff 121914"

  xdotool type --delay 80 "Ana"
  # Held a moment: a press and release in one event batch never reaches
  # the text field.
  xdotool keydown Return
  sleep 0.3
  xdotool keyup Return
  despertar
  png="$SALIDA/entrada_logico_$tema.png"
  import -window "$WID" "$png"
  echo "Captura: $png"
  sondear "$png" "$tema" \
    "766 524 bloque_en_espera fef3c7 3a2a08" \
    "1140 541 caja_de_entrada ffffff 121914"

  # Narrower: the header's compact form.
  xdotool windowsize "$WID" 1150 900
  despertar
  png="$SALIDA/cabecera_compacta_$tema.png"
  import -window "$WID" "$png"
  echo "Captura: $png"

  # The smallest window, both side bars pinned, the waiting block pushed
  # near the canvas's bottom with the wheel: the box stays whole inside the
  # canvas, above the block (docs/entrada_abajo_TEMA.png).
  xdotool windowsize "$WID" 1100 700
  despertar
  xdotool mousemove 470 300
  for _ in 1 2 3; do xdotool click 4; sleep 0.2; done
  despertar
  png="$SALIDA/entrada_abajo_$tema.png"
  import -window "$WID" "$png"
  echo "Captura: $png"

  kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null || true
  APID=""
done
[ "$fallos" -eq 0 ]
